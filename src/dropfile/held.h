// What a drop-file reader keeps for its writer: the lines and bytes the
// door does not interpret but must give back unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rb {

struct DropFileHeld {
  std::vector<std::string> lines;  // the file's lines as read (no line ends)
  std::string lineEnd = "\r\n";    // the convention the file used
  bool endMarker = false;          // a 1Ah followed the last line
  std::vector<uint8_t> record;     // binary formats: the record as read
  std::vector<uint8_t> extra;      // binary formats: bytes after the record
};

}  // namespace rb
