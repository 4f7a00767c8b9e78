// PCBoard's binary drop files: PCBOARD.SYS with PCBOARD.DAT and the user
// file, and USERS.SYS. Records are held whole and written back changing
// only the fields the door owns. The byte-level work is in
// pcboard_records.h; these are the file edges the reader and writer call.
#pragma once
#include <cstdint>

namespace rb {

struct DropFileJob;

// DropFileType 1: PCBOARD.SYS at DropFilePath, then PCBOARD.DAT, then the
// caller's user record.
void ReadPcBoardSys(const DropFileJob& job);
// DropFileType 2: PCBOARD.SYS beside DropFilePath, PCBOARD.DAT, the user
// record, then USERS.SYS at DropFilePath.
void ReadUsersSys(const DropFileJob& job);
// Write back the user record and PCBOARD.SYS (and USERS.SYS for type 2).
void WritePcBoardSys(const DropFileJob& job);
void WriteUsersSys(const DropFileJob& job);

// PCBoard's day number: (year - 1900) x 365.25 with the fraction dropped,
// plus the days before the month in a year without a leap day, plus the
// day; 1 January 1900 is day 1. `year` has four digits. A month outside
// 1-12 adds no days, so a zero date "000000" gives 0.
int32_t JulianDate(int year, int month, int day);

}  // namespace rb
