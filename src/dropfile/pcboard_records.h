// The pure cores of the PCBoard drop files: parsers that turn the bytes of
// PCBOARD.SYS, PCBOARD.DAT, the user file and USERS.SYS into the caller
// record and the held bytes, and patchers that turn the held bytes and the
// caller record back into the bytes to write. No file access here; the
// Read*/Write* edges in pcboard_io.cpp do that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct CallerRecord;
struct PcBoardHeld;

namespace pcb {

constexpr size_t kSysRecordSize = 128;   // PCBOARD.SYS record 1
constexpr size_t kUserRecordSize = 400;  // one user of the BBS user file
constexpr size_t kUsersSysShort = 258;   // USERS.SYS below version 1500
constexpr size_t kUsersSysLong = 285;    // USERS.SYS from version 1500 on
constexpr int16_t kUsersSysLongVersion = 1500;
constexpr size_t kPcBoardDatLines = 119;  // PCBOARD.DAT must have them all
constexpr size_t kUserFileLine = 29;      // PCBOARD.DAT: path of the user file

// DropFileType of the two formats.
constexpr int16_t kTypePcBoardSys = 1;
constexpr int16_t kTypeUsersSys = 2;

// Location numbers the error log shows for each step.
namespace loc {
constexpr int kReadSys = 50;            // ReadPcBoardSys: PCBOARD.SYS
constexpr int kReadDat = 60;            // PCBOARD.DAT, both readers
constexpr int kReadUser = 70;           // ReadPcBoardSys: user file
constexpr int kUsersReadSys = 80;       // ReadUsersSys: PCBOARD.SYS
constexpr int kUsersReadUser = 100;     // ReadUsersSys: user file
constexpr int kUsersShort = 110;        // ReadUsersSys: USERS.SYS, too short
constexpr int kWriteUser = 9920;        // WritePcBoardSys: user file
constexpr int kWriteSys = 9921;         // WritePcBoardSys: PCBOARD.SYS
constexpr int kUsersWriteUser = 9923;   // WriteUsersSys: user file
constexpr int kUsersWriteSys = 180;     // WriteUsersSys: PCBOARD.SYS, layout
constexpr int kUsersWriteShort = 9930;  // WriteUsersSys: USERS.SYS, short
constexpr int kUsersWriteLong = 9935;   // WriteUsersSys: USERS.SYS, long
}  // namespace loc

// PCBOARD.SYS (type 1 or 2). Holds the whole file and fills the caller
// fields of record 1; type 2 leaves UserName, MinutesOnline and the text at
// offset 80 alone (USERS.SYS and the status line own them). Returns false,
// having set only ConnectSpeed and PortSpeed, when the connect speed is
// empty: the BBS wrote no call and the door must end without a word.
// Failure 62 at `location` when the file is shorter than one record.
bool ParsePcBoardSys(std::span<const uint8_t> file, int16_t type, CallerRecord& c, PcBoardHeld& h,
                     int location);

// `path` with its last `n` characters replaced by `tail` (all of it when
// shorter).
std::string ReplaceTail(std::string_view path, size_t n, std::string_view tail);

// Where PCBOARD.DAT is: the PCBDAT environment value when not empty, else
// beside the drop file (type 1: PCBOARD.SYS -> PCBOARD.DAT; type 2:
// USERS.SYS -> PCBOARD.DAT).
std::string PcBoardDatPath(std::string_view dropFilePath, int16_t type, std::string_view pcbdatEnv);

// The user file's path from PCBOARD.DAT's lines: line 29, blanks trimmed.
// Fewer than 119 lines is failure 62 at location 60.
std::string PcBoardDatUserFile(const std::vector<std::string>& lines);

// Record c.UserRecordNumber of the user file. Type 1 takes every field of
// the record; type 2 only the dates (USERS.SYS has the rest). Failure 63 at
// `location` for a record number below 1, 62 when the file ends before the
// record does.
void ParseUserRecord(std::span<const uint8_t> userFile, int16_t type, CallerRecord& c,
                     PcBoardHeld& h, int location);
// The same from the caller's record alone, as read at its place in the
// file; fewer than kUserRecordSize bytes is failure 62 at `location`.
void ParseUserRecordBytes(std::span<const uint8_t> record, int16_t type, CallerRecord& c,
                          PcBoardHeld& h, int location);

// USERS.SYS in the layout its version word chooses. Failure 62 at 110 when
// shorter than the short layout. A long-layout version on a shorter file
// is read as far as the file goes: the fields past its end (the alias)
// read as empty.
void ParseUsersSys(std::span<const uint8_t> file, CallerRecord& c, PcBoardHeld& h);

// Record 1 of PCBOARD.SYS with the door's fields put back, followed by
// every byte the file had after record 1. `timeLeft` is the minutes left
// now. Failure 5 at `location` when no record is held.
std::vector<uint8_t> PatchPcBoardSys(const PcBoardHeld& h, const CallerRecord& c, int16_t timeLeft,
                                     int16_t type, int location);

// The caller's 400-byte user record with the door's fields put back.
// A SecurityLevel outside 0-255 does not fit the record's byte: failure 5
// at `location`, and nothing is produced.
std::vector<uint8_t> PatchUserRecord(const PcBoardHeld& h, const CallerRecord& c, int location);

// The user file as it is now with `record` as record `recordNumber`; every
// other user's bytes as they are. A file that ends before the record is
// extended with NUL bytes up to it. Failure 63 at `location` for a record
// number below 1.
std::vector<uint8_t> SpliceUserRecord(std::span<const uint8_t> userFile,
                                      std::span<const uint8_t> record, int16_t recordNumber,
                                      int location);

// USERS.SYS, in the layout it was read with and at the length it was
// read, with the door's fields put back (none lies past its end).
// `sysopTimeAdjust` is the minutes the sysop took away (negative when
// given); `clockHhMm` is the current time as "HH:MM", padded the way the
// field was. Failure 5 at the layout's location when no record is held.
std::vector<uint8_t> PatchUsersSys(const PcBoardHeld& h, const CallerRecord& c,
                                   int16_t sysopTimeAdjust, std::string_view clockHhMm);

// The day number of an account expiry text YYMMDD (19YY), as USERS.SYS
// stores it; a blank text gives 0.
int32_t ExpiryJulian(std::string_view yymmdd);

}  // namespace pcb
}  // namespace rb
