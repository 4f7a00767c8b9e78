// GTUSER.BBS (GT Power): one line of blank-separated words. Read only: the
// host does not expect it back. Port and node come from the door's own
// configuration file, which start-up reads before this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

constexpr int kReadGtUserLine = 45;

// The security level a GT Power access letter stands for: "0"-"9" 62-53,
// "A"-"Z" 52-27, "a"-"z" 26-1, anything else 63.
int32_t GtSecurityLevel(char access);

// A line with too few blanks to hold its nine words raises failure 5 at
// kReadGtUserLine. Nothing is held (h.lines is emptied).
void ParseGtUser(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                 DropFileHeld& h);

void ReadGtUser(const DropFileJob& job);

}  // namespace rb
