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

#include "base/errors.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_records.h"
#include "dropfile/text_file_io.h"
#include "platform/dos_files.h"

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
void ReadUserRecord(const DropFileJob& job, int location) {
  CallerRecord& c = job.caller;
  const std::string& path = job.held.pcboard.userFilePath;
  if (path.empty()) throw RunError(fail::kBadFileName, location);
  const bool numbered = c.UserRecordNumber >= 1;
  const uint64_t offset =
      numbered ? static_cast<uint64_t>(c.UserRecordNumber - 1) * pcb::kUserRecordSize : 0;
  // Opened even without a record to read, so a missing file is reported first.
  const std::string record =
      ReadDosFileAt(path, offset, numbered ? pcb::kUserRecordSize : 0, location);
  if (!numbered) throw RunError(fail::kBadRecordNumber, location);
  pcb::ParseUserRecordBytes(
      std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()), c.DropFileType, c,
      job.held.pcboard, location);
}

// PCBOARD.SYS beside USERS.SYS.
std::string SiblingSysPath(const DropFileJob& job) {
  return pcb::ReplaceTail(job.caller.DropFilePath, 9, "PCBOARD.SYS");
}

void ReadUserFilePath(const DropFileJob& job) {
  const char* env = std::getenv("PCBDAT");
  std::string path = pcb::PcBoardDatPath(job.caller.DropFilePath, job.caller.DropFileType,
                                         env ? std::string_view(env) : std::string_view());
  std::string text = ReadDosFile(path, pcb::loc::kReadDat);
  job.held.pcboard.userFilePath = pcb::PcBoardDatUserFile(SplitTextLines(text));
}

// USERS.SYS doors are started with a PCBOARD.SYS that may not have been
// written yet; the door goes back to the BBS without touching anything.
[[noreturn]] void PcBoardSysUnreadable(const DropFileJob& job) {
  if (job.report) job.report->PcBoardSysNotReady();
  throw DoorExit{0};
}

// The user file is the BBS's own, open on every node: only the caller's
// record is overwritten in place, so the others' handles stay on the file
// and their changes to other records are kept.
void WriteUserRecord(const DropFileJob& job, int location) {
  const PcBoardHeld& h = job.held.pcboard;
  Bytes record = pcb::PatchUserRecord(h, job.caller, location);
  if (h.userFilePath.empty()) throw RunError(fail::kBadFileName, location);
  if (job.caller.UserRecordNumber < 1) throw RunError(fail::kBadRecordNumber, location);
  const uint64_t offset =
      static_cast<uint64_t>(job.caller.UserRecordNumber - 1) * pcb::kUserRecordSize;
  WriteDosFileAt(h.userFilePath, offset,
                 std::string_view(reinterpret_cast<const char*>(record.data()), record.size()),
                 location);
}

std::string ClockHhMm(const DropFileJob& job) {
  LocalTime t = job.clock.Now();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour % 100, t.minute % 100);
  return buf;
}

}  // namespace

void ReadPcBoardSys(const DropFileJob& job) {
  CallerRecord& c = job.caller;
  PcBoardHeld& h = job.held.pcboard;
  c.DropFileType = pcb::kTypePcBoardSys;
  CheckDropFile(job, pcb::loc::kReadSys);
  Bytes sys = ReadBytes(c.DropFilePath, pcb::loc::kReadSys);
  // No connect speed: the BBS wrote no call. End without a word.
  if (!pcb::ParsePcBoardSys(sys, c.DropFileType, c, h, pcb::loc::kReadSys)) throw DoorExit{0};
  ReadUserFilePath(job);
  ReadUserRecord(job, pcb::loc::kReadUser);
}

void ReadUsersSys(const DropFileJob& job) {
  CallerRecord& c = job.caller;
  PcBoardHeld& h = job.held.pcboard;
  c.DropFileType = pcb::kTypeUsersSys;
  Bytes sys = ReadBytes(SiblingSysPath(job), pcb::loc::kUsersReadSys);
  if (sys.size() < pcb::kSysRecordSize) PcBoardSysUnreadable(job);
  if (!pcb::ParsePcBoardSys(sys, c.DropFileType, c, h, pcb::loc::kUsersReadSys)) {
    throw DoorExit{0};
  }
  ReadUserFilePath(job);
  ReadUserRecord(job, pcb::loc::kUsersReadUser);
  Bytes usersSys = ReadBytes(c.DropFilePath, pcb::loc::kUsersShort);
  pcb::ParseUsersSys(usersSys, c, h);
}

void WritePcBoardSys(const DropFileJob& job) {
  WriteUserRecord(job, pcb::loc::kWriteUser);
  Bytes sys = pcb::PatchPcBoardSys(job.held.pcboard, job.caller, job.times.TimeLeft,
                                   pcb::kTypePcBoardSys, pcb::loc::kWriteSys);
  WriteBytes(job.caller.DropFilePath, sys, pcb::loc::kWriteSys);
}

void WriteUsersSys(const DropFileJob& job) {
  const PcBoardHeld& h = job.held.pcboard;
  WriteUserRecord(job, pcb::loc::kUsersWriteUser);
  Bytes sys = pcb::PatchPcBoardSys(h, job.caller, job.times.TimeLeft, pcb::kTypeUsersSys,
                                   pcb::loc::kUsersWriteSys);
  WriteBytes(SiblingSysPath(job), sys, pcb::loc::kUsersWriteSys);
  int location = h.usersLongLayout ? pcb::loc::kUsersWriteLong : pcb::loc::kUsersWriteShort;
  Bytes users = pcb::PatchUsersSys(h, job.caller, job.times.SysopTimeAdjust, ClockHhMm(job));
  WriteBytes(job.caller.DropFilePath, users, location);
}

}  // namespace rb
