// USERINFO.DAT: 19 lines read on top of the DOOR.SYS beside it (start-up
// reads that DOOR.SYS first); only USERINFO.DAT is written back.
#pragma once
#include <string>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

constexpr int kReadUserInfoLine = 75;
constexpr int kWriteUserInfoLine = 9923;
constexpr size_t kUserInfoLines = 19;

// Sets only what USERINFO.DAT carries; the DOOR.SYS values stand elsewhere.
// Replaces h.lines (DOOR.SYS is not written back).
void ParseUserInfo(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                   DropFileHeld& h);
std::string FormatUserInfo(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h);

void ReadUserInfo(const DropFileJob& job);
void WriteUserInfo(const DropFileJob& job);

}  // namespace rb
