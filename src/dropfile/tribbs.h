// TRIBBS.SYS: 18 lines, read as they stand (not trimmed).
#pragma once
#include <string>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

// Locations handed to GuardedStep and the file edge, so a failed TRIBBS.SYS read or write is
// reported at them.
constexpr int kReadTriBbsLine = 73;
constexpr int kWriteTriBbsLine = 9950;
// ParseTriBbs takes exactly this many lines and FormatTriBbs writes this many back.
constexpr size_t kTriBbsLines = 18;

void ParseTriBbs(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                 DropFileHeld& h);
std::string FormatTriBbs(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h);

void ReadTriBbs(const DropFileJob& job);
void WriteTriBbs(const DropFileJob& job);

}  // namespace rb
