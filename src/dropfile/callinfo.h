// CALLINFO.BBS (Wildcat!): 36 lines, the speed as a one-digit code.
#pragma once
#include <string>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

constexpr int kReadCallInfoLine = 20;
constexpr int kWriteCallInfoLine = 9917;
constexpr size_t kCallInfoLines = 36;

// Speed code <-> ConnectSpeed: "0" 2400, "1" 300, "2" 1200, "3" 9600,
// "4" 19200, "5" LOCAL. Any other text stands for itself both ways.
std::string SpeedFromCode(const std::string& code);
std::string CodeFromSpeed(const std::string& speed);

void ParseCallInfo(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                   DropFileHeld& h);
// Always 36 lines, the missing ones empty.
std::string FormatCallInfo(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h);

void ReadCallInfo(const DropFileJob& job);
void WriteCallInfo(const DropFileJob& job);

}  // namespace rb
