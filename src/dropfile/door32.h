// DOOR32.SYS: the eleven-line drop file of today's hosts. Read only: the
// hosts that write it never read it back, so the door leaves it as it was.
//
//  1 comm type: 0 local, 1 serial, 2 telnet   7 handle (alias)
//  2 comm handle or socket descriptor          8 security level
//  3 baud rate                                 9 minutes left
//  4 BBS software name and version            10 emulation: 0 ASCII, 1 ANSI,
//  5 user record number                           2 Avatar, 3 RIP, 4 max graphics
//  6 real name                                11 node number
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "door/state.h"

namespace rb {

constexpr int kReadDoor32Line = 77;
constexpr size_t kDoor32Lines = 11;
constexpr int kDoor32CommLocal = 0;
constexpr int kDoor32CommTelnet = 2;

void ParseDoor32Sys(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                    DropFileHeld& h);

// The socket the host handed over, as lines 1 and 2 say: nothing unless
// line 1 says telnet; then the descriptor on line 2, or -1 when line 2 is
// no descriptor number (no socket can be opened by it).
std::optional<int> Door32Socket(const DropFileHeld& h);

void ReadDoor32Sys(Session& s);

}  // namespace rb
