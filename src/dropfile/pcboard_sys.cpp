// PCBOARD.SYS record 1 and the PCBOARD.DAT line lookup: parse and patch.
#include <algorithm>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/pcboard_held.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard_fields.h"
#include "dropfile/pcboard_records.h"

namespace rb::pcb {

namespace {

// Offsets in PCBOARD.SYS record 1.
constexpr size_t kDisplay = 0;        // flag2: local screen on
constexpr size_t kPrinter = 2;        // flag2: printer on
constexpr size_t kPageBell = 4;       // flag2: page bell
constexpr size_t kAlarm = 6;          // flag2: caller alarm
constexpr size_t kSysopNext = 8;      // text 1: " ", "N" or "X"
constexpr size_t kErrorCorrect = 9;   // flag2: error-correcting link
constexpr size_t kGraphics = 11;      // character: "Y" for graphics
constexpr size_t kPortSpeed = 13;     // text 5: locked port speed
constexpr size_t kConnectSpeed = 18;  // text 5: caller's speed or "Local"
constexpr size_t kUserRecord = 23;    // int16: record in the user file
constexpr size_t kFirstName = 25;     // text 15
constexpr size_t kLogonMinute = 52;   // int16: logon, minutes since midnight
constexpr size_t kMinutesUsed = 54;   // int16: minutes on line so far
constexpr size_t kLogonTime = 56;     // text 5: logon "HH:MM"
constexpr size_t kTimeAllowed = 61;   // int16: minutes allowed
constexpr size_t kDownloadKb = 63;    // int16: download allowance in KB
constexpr size_t kText80 = 80;        // text 4: kept for the BBS
constexpr size_t kFullName = 84;      // text 25
constexpr size_t kMinutesLeft = 109;  // int16: minutes left
constexpr size_t kNode = 111;         // byte: node number
constexpr size_t kComPort = 125;      // character: serial port digit

// The port is a digit ("2" for COM2); some hosts store the number itself
// as a byte (2). A control byte cannot be a digit, so it is taken as that
// number; anything else is read as a digit, a non-digit giving 0.
int16_t ComPortOf(ByteView r) {
  const uint8_t b = GetByte(r, kComPort);
  if (b < ' ') return b;
  return static_cast<int16_t>(RoundClamped(LenientValue(GetRaw(r, kComPort, 1))));
}

}  // namespace

bool ParsePcBoardSys(std::span<const uint8_t> file, int16_t type, CallerRecord& c, PcBoardHeld& h,
                     int location) {
  if (file.size() < kSysRecordSize) throw RunError(fail::kInputPastEnd, location);
  h.sysFile.assign(file.begin(), file.end());
  ByteView r = file.first(kSysRecordSize);

  c.PortSpeed = GetText(r, kPortSpeed, 5);
  c.ConnectSpeed = UpperCase(GetText(r, kConnectSpeed, 5));
  if (c.ConnectSpeed.empty()) return false;

  c.LocalDisplay = GetFlag2(r, kDisplay);
  c.PrinterOn = GetFlag2(r, kPrinter);
  c.PageBell = GetFlag2(r, kPageBell);
  c.CallerAlarm = GetFlag2(r, kAlarm);
  c.SysopNextFlag = GetText(r, kSysopNext, 1);
  c.ErrorCorrecting = GetFlag2(r, kErrorCorrect);
  bool graphics = GetByte(r, kGraphics) == 'Y';
  h.graphics = graphics ? "Y" : "N";
  c.ColorGraphics = graphics;
  c.UserRecordNumber = GetInt16(r, kUserRecord);
  c.FirstName = GetText(r, kFirstName, 15);
  c.LogonMinute = GetInt16(r, kLogonMinute);
  c.LogonTime = GetText(r, kLogonTime, 5);
  c.TimeAllowed = GetInt16(r, kTimeAllowed);
  h.downloadBytes = int32_t{GetInt16(r, kDownloadKb)} * 1024;
  c.EntryTimeLeft = GetInt16(r, kMinutesLeft);
  c.NodeNumber = GetByte(r, kNode);
  c.ComPort = ComPortOf(r);
  if (type == kTypePcBoardSys) {
    c.UserName = GetText(r, kFullName, 25);
    c.MinutesOnline = GetInt16(r, kMinutesUsed);
    h.sysText80 = GetText(r, kText80, 4);
  }
  return true;
}

std::string ReplaceTail(std::string_view path, size_t n, std::string_view tail) {
  return std::string(path.substr(0, path.size() - std::min(n, path.size()))) + std::string(tail);
}

std::string PcBoardDatPath(std::string_view dropFilePath, int16_t type,
                           std::string_view pcbdatEnv) {
  if (!pcbdatEnv.empty()) return std::string(pcbdatEnv);
  if (type == kTypePcBoardSys) return ReplaceTail(TrimBlanks(dropFilePath), 3, "DAT");
  return ReplaceTail(dropFilePath, 9, "PCBOARD.DAT");
}

// PCBoard keeps a "sysop next" default on line 78 of PCBOARD.DAT, and
// doors of this family compared the sysop-next flag with a single blank
// before applying it. The flag is read trimmed, so that comparison never
// held and line 78 never changed anything. We keep it that way on purpose:
// the door reads the flag the BBS wrote and gives back exactly that (a
// blank stays a blank); deciding the sysop-next state for the BBS from its
// own configuration is the BBS's business, not the door's.
std::string PcBoardDatUserFile(const std::vector<std::string>& lines) {
  if (lines.size() < kPcBoardDatLines) throw RunError(fail::kInputPastEnd, loc::kReadDat);
  return TrimBlanks(lines[kUserFileLine - 1]);
}

std::vector<uint8_t> PatchPcBoardSys(const PcBoardHeld& h, const CallerRecord& c, int16_t timeLeft,
                                     int16_t type, int location) {
  if (h.sysFile.size() < kSysRecordSize) throw RunError(fail::kIllegalFunctionCall, location);
  // Switches and texts go in only where their value changed: what the
  // sysop left alone comes back in the host's own bytes.
  Bytes out = h.sysFile;
  PutChangedFlag2(out, kDisplay, c.LocalDisplay);
  PutChangedFlag2(out, kPrinter, c.PrinterOn);
  PutChangedFlag2(out, kPageBell, c.PageBell);
  PutChangedFlag2(out, kAlarm, c.CallerAlarm);
  PutChangedText(out, kSysopNext, 1, c.SysopNextFlag);
  // The graphics text is "Y" or "N"; a byte that reads the same way ("N",
  // "y", a blank or a NUL for no graphics) stays.
  if ((GetByte(out, kGraphics) == 'Y') != (h.graphics == "Y")) {
    PutText(out, kGraphics, 1, h.graphics);
  }
  PutInt16(out, kMinutesUsed, c.MinutesOnline);
  // The allowance went in as KB x 1024 and comes back as whole KB.
  PutInt16(out, kDownloadKb, h.downloadBytes / 1024);
  if (type == kTypePcBoardSys) PutChangedText(out, kText80, 4, h.sysText80);
  PutInt16(out, kMinutesLeft, timeLeft);
  return out;
}

}  // namespace rb::pcb
