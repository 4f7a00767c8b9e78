// USERS.SYS, the caller's user record as PCBoard hands it to doors that
// run through it: one record, 258 bytes before version 1500 and 285 bytes
// (with the alias) from 1500 on. Some hosts state a long-layout version on
// a file of the short layout's length; what is there is read, the rest
// reads as empty, and the file goes back at the length it came. Parse and
// patch.
#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/pcboard_held.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard_fields.h"
#include "dropfile/pcboard_records.h"

namespace rb::pcb {

namespace {

// Offsets in USERS.SYS.
constexpr size_t kVersion = 0;        // int16: 1500 and above = long layout
constexpr size_t kUpdated = 39;       // byte: 1 = record changed by the door
constexpr size_t kName = 40;          // NUL-padded text 26: full name
constexpr size_t kCity = 66;          // NUL-padded text 25
constexpr size_t kDataPhone = 104;    // text 14
constexpr size_t kHomePhone = 118;    // text 14
constexpr size_t kLastTime = 134;     // text 6: time of last call "HH:MM"
constexpr size_t kExpert = 140;       // byte: expert mode, 1 = on
constexpr size_t kProtocol = 141;     // character: protocol letter
constexpr size_t kSecurity = 145;     // int16: security level
constexpr size_t kTimesOn = 147;      // int16: calls made
constexpr size_t kPageLength = 149;   // byte: lines per page
constexpr size_t kUploads = 150;      // int16: files uploaded
constexpr size_t kDownloads = 152;    // int16: files downloaded
constexpr size_t kComment = 158;      // NUL-padded text 31
constexpr size_t kMinutesUsed = 220;  // int16: minutes used today
constexpr size_t kExpiry = 222;       // int16 julian: account expiry
constexpr size_t kAliasFlag = 258;    // character: "0" = no alias (long layout)
constexpr size_t kAlias = 259;        // NUL-padded text 26 (long layout)
// Bytes 154-157 (downloaded today), 226-257 (conference, totals, delete
// flag, message counts) are the BBS's counters: held in the record, never
// touched.

bool IsLongVersion(int16_t version) { return version >= kUsersSysLongVersion; }

std::string AliasOf(ByteView r) {
  if (GetByte(r, kAliasFlag) == '0') return "";
  return GetAliasText(r, kAlias, 26);
}

}  // namespace

void ParseUsersSys(std::span<const uint8_t> file, CallerRecord& c, PcBoardHeld& h) {
  if (file.size() < kUsersSysShort) throw RunError(fail::kInputPastEnd, loc::kUsersShort);
  bool longLayout = IsLongVersion(GetInt16(file, kVersion));
  h.usersFile.assign(file.begin(), file.end());
  h.usersLongLayout = longLayout;
  ByteView r = file.first(std::min(file.size(), longLayout ? kUsersSysLong : kUsersSysShort));

  c.UserName = GetText(r, kName, 26);
  h.city = GetText(r, kCity, 25);
  h.dataPhone = GetText(r, kDataPhone, 14);
  h.homePhone = GetText(r, kHomePhone, 14);
  h.expertMode = GetByte(r, kExpert) == 1 ? "Y" : "N";
  h.protocol = GetRaw(r, kProtocol, 1);
  c.SecurityLevel = GetInt16(r, kSecurity);
  c.TimesOn = GetInt16(r, kTimesOn);
  h.pageLength = GetByte(r, kPageLength);
  c.Uploads = GetInt16(r, kUploads);
  c.Downloads = GetInt16(r, kDownloads);
  h.comment = GetText(r, kComment, 31);
  h.minutesUsed = GetInt16(r, kMinutesUsed);
  h.alias = longLayout ? AliasOf(r) : "";
}

std::vector<uint8_t> PatchUsersSys(const PcBoardHeld& h, const CallerRecord& c,
                                   int16_t sysopTimeAdjust, std::string_view clockHhMm) {
  int location = h.usersLongLayout ? loc::kUsersWriteLong : loc::kUsersWriteShort;
  if (h.usersFile.size() < kUsersSysShort) throw RunError(fail::kIllegalFunctionCall, location);
  Bytes out = h.usersFile;
  PutByte(out, kUpdated, 1);
  PutFieldText(out, kLastTime, 6, clockHhMm);
  PutText(out, kProtocol, 1, h.protocol);
  PutInt16(out, kSecurity, c.SecurityLevel);  // low 16 bits
  PutByte(out, kPageLength, h.pageLength);
  PutInt16(out, kUploads, c.Uploads);
  PutInt16(out, kDownloads, c.Downloads);
  // Minutes used plus what the sysop took away. A sum beyond the field is
  // held at its limit: a wrapped count would turn a caller who used too
  // much time into one with time to spare, and failing here would leave
  // USERS.SYS unwritten after the user file and PCBOARD.SYS were.
  int32_t used = int32_t{h.minutesUsed} + sysopTimeAdjust;
  PutInt16(out, kMinutesUsed, std::clamp<int32_t>(used, INT16_MIN, INT16_MAX));
  PutInt16(out, kExpiry, ExpiryJulian(h.expiryDate));  // low 16 bits
  // The alias is written back as held. It is only rewritten when its text
  // differs from what the bytes read as, so PCBoard's NUL terminator and
  // whatever follows it stay as they were.
  if (h.usersLongLayout && AliasOf(out) != h.alias) PutNulText(out, kAlias, 26, h.alias);
  return out;
}

}  // namespace rb::pcb
