// What a drop-file reader keeps for its writer: the lines and bytes the
// door does not interpret but must give back unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dropfile/pcboard_held.h"

namespace rb {

struct DropFileHeld {
  std::vector<std::string> lines;  // the file's lines as read (no line ends)
  std::string lineEnd = "\r\n";    // the convention the file used
  PcBoardHeld pcboard;             // the binary PCBoard files
};

}  // namespace rb
