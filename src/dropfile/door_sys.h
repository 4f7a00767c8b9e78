// DOOR.SYS, the most common text drop file: up to 52 lines, read into the
// caller record and written back with the door's changes.
#pragma once
#include <string>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

// Error-log locations of the reader and the writer.
constexpr int kReadDoorSysLine = 30;
constexpr int kWriteDoorSysLine = 9919;
constexpr size_t kDoorSysLines = 52;

// Fills `c` from the file's lines and keeps all 52 lines in h.lines for the
// writer (held numbers already in their written form).
void ParseDoorSys(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                  DropFileHeld& h);
// The file's bytes: 32 lines, 33 when held line 33 is set, 52 when held
// lines 33 and 34 are both set; each ended by h.lineEnd.
std::string FormatDoorSys(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h);

void ReadDoorSys(const DropFileJob& job);
void WriteDoorSys(const DropFileJob& job);

}  // namespace rb
