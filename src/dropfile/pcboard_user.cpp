// The caller's record in PCBoard's user file (400 bytes a user) and the
// day numbers PCBoard uses for dates: parse, patch, splice.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/pcboard_held.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_fields.h"
#include "dropfile/pcboard_records.h"

namespace rb {

namespace {

// Offsets in a user record.
constexpr size_t kCity = 25;         // text 24
constexpr size_t kDataPhone = 61;    // text 13
constexpr size_t kHomePhone = 74;    // text 13
constexpr size_t kLastCall = 87;     // text 6: date of last call, YYMMDD
constexpr size_t kExpert = 98;       // character: expert mode
constexpr size_t kProtocol = 99;     // character: protocol letter
constexpr size_t kNewFiles = 101;    // text 6: last new-files scan, YYMMDD
constexpr size_t kSecurity = 107;    // byte: security level
constexpr size_t kTimesOn = 108;     // int16: calls made
constexpr size_t kPageLength = 110;  // byte: lines per page
constexpr size_t kUploads = 111;     // int16: files uploaded
constexpr size_t kDownloads = 113;   // int16: files downloaded
constexpr size_t kComment = 123;     // text 30
constexpr size_t kExpiry = 185;      // text 6: account expiry, YYMMDD

// Days before each month; PCBoard counts no leap day within a year.
constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

int64_t NumberOf(std::string_view text) { return RoundClamped(LenientValue(text)); }

// The record's date of last call, YYMMDD, as the door shows it: MM-DD-YY.
std::string LastCallOf(pcb::ByteView r) {
  std::string last = pcb::GetText(r, kLastCall, 6);
  return pcb::Mid(last, 3, 2) + "-" + pcb::Mid(last, 5, 2) + "-" + pcb::Mid(last, 1, 2);
}

}  // namespace

int32_t JulianDate(int year, int month, int day) {
  int64_t days = (int64_t{year} - 1900) * 36525 / 100 + day;
  if (month >= 1 && month <= 12) days += kDaysBefore[month - 1];
  return static_cast<int32_t>(days);
}

namespace pcb {

int32_t ExpiryJulian(std::string_view yymmdd) {
  if (TrimBlanks(yymmdd).empty()) return 0;
  auto year = 1900 + NumberOf(Mid(yymmdd, 1, 2));
  auto month = NumberOf(Mid(yymmdd, 3, 2));
  auto day = NumberOf(Mid(yymmdd, 5, 2));
  return JulianDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

void ParseUserRecord(std::span<const uint8_t> userFile, int16_t type, CallerRecord& c,
                     PcBoardHeld& h, int location) {
  if (c.UserRecordNumber < 1) throw RunError(fail::kBadRecordNumber, location);
  size_t start = (static_cast<size_t>(c.UserRecordNumber) - 1) * kUserRecordSize;
  if (userFile.size() < start + kUserRecordSize) throw RunError(fail::kInputPastEnd, location);
  ParseUserRecordBytes(userFile.subspan(start, kUserRecordSize), type, c, h, location);
}

void ParseUserRecordBytes(std::span<const uint8_t> record, int16_t type, CallerRecord& c,
                          PcBoardHeld& h, int location) {
  if (record.size() < kUserRecordSize) throw RunError(fail::kInputPastEnd, location);
  ByteView r = record.first(kUserRecordSize);
  h.userRecord.assign(r.begin(), r.end());

  c.LastCallDate = LastCallOf(r);
  h.newFilesScanDate = GetText(r, kNewFiles, 6);
  h.expiryDate = GetText(r, kExpiry, 6);
  if (type != kTypePcBoardSys) return;

  h.city = GetText(r, kCity, 24);
  h.dataPhone = GetText(r, kDataPhone, 13);
  h.homePhone = GetText(r, kHomePhone, 13);
  h.expertMode = GetRaw(r, kExpert, 1);
  h.protocol = GetRaw(r, kProtocol, 1);
  c.SecurityLevel = GetByte(r, kSecurity);
  c.TimesOn = GetInt16(r, kTimesOn);
  h.pageLength = GetByte(r, kPageLength);
  c.Uploads = GetInt16(r, kUploads);
  c.Downloads = GetInt16(r, kDownloads);
  h.comment = GetText(r, kComment, 30);
}

std::vector<uint8_t> PatchUserRecord(const PcBoardHeld& h, const CallerRecord& c, int location) {
  // The record keeps the level in one byte; a level the sysop's keys pushed
  // outside it cannot be stored, and storing a wrapped level would hand the
  // caller a different level on the BBS.
  if (c.SecurityLevel < 0 || c.SecurityLevel > 255) {
    throw RunError(fail::kIllegalFunctionCall, location);
  }
  if (h.userRecord.size() != kUserRecordSize) throw RunError(fail::kIllegalFunctionCall, location);
  // Texts go in only where they differ from what the record says: the
  // user file is the BBS's own, and a field the door did not change keeps
  // the bytes the BBS wrote (NUL padding, a leading blank).
  Bytes out = h.userRecord;
  PutChangedText(out, kCity, 24, h.city);
  PutChangedText(out, kDataPhone, 13, h.dataPhone);
  PutChangedText(out, kHomePhone, 13, h.homePhone);
  // "MM-DD-YY" back to YYMMDD. A date the door still holds as read stays
  // as it was, so a blank one (a caller's first call) is not made "--".
  const std::string& d = c.LastCallDate;
  if (d != LastCallOf(out)) {
    PutFieldText(out, kLastCall, 6, Mid(d, 7, 2) + Mid(d, 1, 2) + Mid(d, 4, 2));
  }
  PutChangedText(out, kExpert, 1, h.expertMode);
  PutChangedText(out, kProtocol, 1, h.protocol);
  PutChangedText(out, kNewFiles, 6, h.newFilesScanDate);
  PutByte(out, kSecurity, static_cast<uint8_t>(c.SecurityLevel));
  PutInt16(out, kTimesOn, c.TimesOn);
  PutByte(out, kPageLength, h.pageLength);
  PutInt16(out, kUploads, c.Uploads);  // low 16 bits: the field holds no more
  PutInt16(out, kDownloads, c.Downloads);
  PutChangedText(out, kComment, 30, h.comment);
  PutChangedText(out, kExpiry, 6, h.expiryDate);
  return out;
}

std::vector<uint8_t> SpliceUserRecord(std::span<const uint8_t> userFile,
                                      std::span<const uint8_t> record, int16_t recordNumber,
                                      int location) {
  if (recordNumber < 1) throw RunError(fail::kBadRecordNumber, location);
  size_t start = (static_cast<size_t>(recordNumber) - 1) * kUserRecordSize;
  Bytes out(userFile.begin(), userFile.end());
  if (out.size() < start + record.size()) out.resize(start + record.size(), 0);
  std::copy(record.begin(), record.end(), out.begin() + static_cast<std::ptrdiff_t>(start));
  return out;
}

}  // namespace pcb
}  // namespace rb
