// DORINFOx.DEF (RBBS-PC and many others): 12 or 13 lines; the node is the
// digit in the file's own name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/drop_file_job.h"

namespace rb {

constexpr int kReadDorInfoLine = 40;
constexpr int kWriteDorInfoLine = 9920;
constexpr size_t kDorInfoLines = 13;

// The node a DORINFO path names: the 8th of its last 12 characters (the
// "1" of DORINFO1.DEF), 1 when that is no number of 1 or more.
int16_t DorInfoNode(std::string_view path);

// Uses c.DropFilePath for the node number.
void ParseDorInfo(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                  DropFileHeld& h);
std::string FormatDorInfo(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h);

void ReadDorInfo(const DropFileJob& job);
void WriteDorInfo(const DropFileJob& job);

}  // namespace rb
