// The file edges of the PCBoard drop files: which file is where, reading
// them through the DOS-name layer (the small ones whole, the user file by
// record), and replacing them atomically.
// The bytes themselves are handled by the cores in pcboard_records.h.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/check_drop_file.h"
#include "door/errors.h"
#include "door/state.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_records.h"
#include "platform/dos_files.h"
#include "serial/hangup_signals.h"

namespace rb {

using Bytes = std::vector<uint8_t>;

namespace {



Bytes ReadBytes(std::string_view dosName, int location) {
  // An empty name (a blank line 29 in PCBOARD.DAT) is no file at all.
  if (dosName.empty()) throw RunError(fail::kBadFileName, location);
  std::string raw = ReadDosFile(dosName, location);
  return Bytes(raw.begin(), raw.end());
}

void WriteBytes(std::string_view dosName, const Bytes& bytes, int location) {
  if (dosName.empty()) throw RunError(fail::kBadFileName, location);
  ReplaceDosFile(dosName,
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 location);
}

// The caller's record of the user file, read at its place: the file grows
// with the board (400 bytes a user) and is never read whole.
void ReadUserRecord(Session& s, int location) {
  CallerRecord& c = s.caller;
  const std::string& path = s.held.pcboard.userFilePath;
  if (path.empty()) throw RunError(fail::kBadFileName, location);
  const bool numbered = c.UserRecordNumber >= 1;
  const uint64_t offset = numbered ? static_cast<uint64_t>(c.UserRecordNumber - 1) * pcb::kUserRecordSize : 0;
  // Opened even without a record to read, so a missing file is reported first.
  const std::string record = ReadDosFileAt(path, offset, numbered ? pcb::kUserRecordSize : 0, location);
  if (!numbered) throw RunError(fail::kBadRecordNumber, location);
  pcb::ParseUserRecordBytes(
      std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()), c.DropFileType, c,
      s.held.pcboard, location);
}

// PCBOARD.SYS beside USERS.SYS.
std::string SiblingSysPath(const Session& s) {
  return pcb::ReplaceTail(s.caller.DropFilePath, 9, "PCBOARD.SYS");
}

void ReadUserFilePath(Session& s) {
  const char* env = std::getenv("PCBDAT");
  std::string path = pcb::PcBoardDatPath(s.caller.DropFilePath, s.caller.DropFileType,
                                         env ? std::string_view(env) : std::string_view());
  std::string text = ReadDosFile(path, pcb::loc::kReadDat);
  s.held.pcboard.userFilePath = pcb::PcBoardDatUserFile(SplitTextLines(text));
}

// USERS.SYS doors are started with a PCBOARD.SYS that may not have been
// written yet; the sysop is told so on the local screen and the door goes
// back to the BBS without touching anything.
[[noreturn]] void PcBoardSysUnreadable(Session& s) {
  LocalConsole& console = s.platform.console;
  console.Screen().SetColor(7, 0);
  console.Screen().ClearWindow();
  console.Write("Error reading PCBOARD.SYS");
  console.Present();
  constexpr int kWaitMs = 4000;
  constexpr int kStepMs = 100;
  for (int waited = 0; waited < kWaitMs; waited += kStepMs) {
    if (!s.platform.keyboard.ReadKey().empty() || HangupRequested()) break;
    s.platform.clock.SleepMs(kStepMs);
  }
  throw DoorExit{0};
}

// The user file is the BBS's own, open on every node: only the caller's
// record is overwritten in place, so the others' handles stay on the file
// and their changes to other records are kept.
void WriteUserRecord(Session& s, int location) {
  const PcBoardHeld& h = s.held.pcboard;
  Bytes record = pcb::PatchUserRecord(h, s.caller, location);
  if (h.userFilePath.empty()) throw RunError(fail::kBadFileName, location);
  if (s.caller.UserRecordNumber < 1) throw RunError(fail::kBadRecordNumber, location);
  const uint64_t offset =
      static_cast<uint64_t>(s.caller.UserRecordNumber - 1) * pcb::kUserRecordSize;
  WriteDosFileAt(h.userFilePath, offset,
                 std::string_view(reinterpret_cast<const char*>(record.data()), record.size()),
                 location);
}

std::string ClockHhMm(Session& s) {
  LocalTime t = s.platform.clock.Now();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour % 100, t.minute % 100);
  return buf;
}

}  // namespace

void ReadPcBoardSys(Session& s) {
  CallerRecord& c = s.caller;
  PcBoardHeld& h = s.held.pcboard;
  c.DropFileType = pcb::kTypePcBoardSys;
  CheckDropFile(s, pcb::loc::kReadSys);
  Bytes sys = ReadBytes(c.DropFilePath, pcb::loc::kReadSys);
  // No connect speed: the BBS wrote no call. End without a word.
  if (!pcb::ParsePcBoardSys(sys, c.DropFileType, c, h, pcb::loc::kReadSys)) throw DoorExit{0};
  ReadUserFilePath(s);
  ReadUserRecord(s, pcb::loc::kReadUser);
}

void ReadUsersSys(Session& s) {
  CallerRecord& c = s.caller;
  PcBoardHeld& h = s.held.pcboard;
  c.DropFileType = pcb::kTypeUsersSys;
  Bytes sys = ReadBytes(SiblingSysPath(s), pcb::loc::kUsersReadSys);
  if (sys.size() < pcb::kSysRecordSize) PcBoardSysUnreadable(s);
  if (!pcb::ParsePcBoardSys(sys, c.DropFileType, c, h, pcb::loc::kUsersReadSys)) {
    throw DoorExit{0};
  }
  ReadUserFilePath(s);
  ReadUserRecord(s, pcb::loc::kUsersReadUser);
  Bytes usersSys = ReadBytes(c.DropFilePath, pcb::loc::kUsersShort);
  pcb::ParseUsersSys(usersSys, c, h);
}

void WritePcBoardSys(Session& s) {
  WriteUserRecord(s, pcb::loc::kWriteUser);
  Bytes sys = pcb::PatchPcBoardSys(s.held.pcboard, s.caller, s.input.TimeLeft,
                                   pcb::kTypePcBoardSys, pcb::loc::kWriteSys);
  WriteBytes(s.caller.DropFilePath, sys, pcb::loc::kWriteSys);
}

void WriteUsersSys(Session& s) {
  const PcBoardHeld& h = s.held.pcboard;
  WriteUserRecord(s, pcb::loc::kUsersWriteUser);
  Bytes sys = pcb::PatchPcBoardSys(h, s.caller, s.input.TimeLeft, pcb::kTypeUsersSys,
                                   pcb::loc::kUsersWriteSys);
  WriteBytes(SiblingSysPath(s), sys, pcb::loc::kUsersWriteSys);
  int location = h.usersLongLayout ? pcb::loc::kUsersWriteLong : pcb::loc::kUsersWriteShort;
  Bytes users = pcb::PatchUsersSys(h, s.caller, s.input.SysopTimeAdjust, ClockHhMm(s));
  WriteBytes(s.caller.DropFilePath, users, location);
}

}  // namespace rb
