// SFDOORS.DAT (Spitfire): 32 or 33 lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

constexpr int kReadSfDoorsLine = 120;
constexpr int kWriteSfDoorsLine = 9922;
constexpr size_t kSfDoorsLines = 33;

// "H:M" of a count of seconds since midnight, no leading zeros ("9:5").
std::string LogonTimeFromSeconds(int32_t seconds);

void ParseSfDoors(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                  DropFileHeld& h);
std::string FormatSfDoors(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h);

void ReadSfDoors(const DropFileJob& job);
void WriteSfDoors(const DropFileJob& job);

}  // namespace rb
