// What a drop-file reader keeps for its writer: the lines and bytes the
// door does not interpret but must give back unchanged.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/pcboard_held.h"

namespace rb {

struct DropFileHeld {
  std::vector<std::string> lines;  // the file's lines as read (no line ends)
  std::string lineEnd = "\r\n";    // the convention the file used
  PcBoardHeld pcboard;             // the binary PCBoard files
  // The caller's names as the reader took them, before start-up cleaned
  // the record's copies; the writer gives these back. Unset when nothing
  // was cleaned (the record's names are then the file's own).
  std::optional<std::string> userName;
  std::optional<std::string> firstName;
};

}  // namespace rb
