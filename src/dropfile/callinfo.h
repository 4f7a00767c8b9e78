// CALLINFO.BBS (Wildcat!): 36 lines, the speed as a one-digit code.
#pragma once
#include <string>
#include <vector>

#include "door/state.h"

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
std::string FormatCallInfo(const CallerRecord& c, const InputState& in, const DropFileHeld& h);

void ReadCallInfo(Session& s);
void WriteCallInfo(Session& s);

}  // namespace rb
