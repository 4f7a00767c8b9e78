// Prepared screens sent to the caller byte for byte, and the top-ten
// bulletin shown line by line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rb {

struct Session;

// afterText 1: PressEnter after the text; 2: wait for a key; other: return.
// stoppable 1: the caller's Q, X or blank, or any local key, stops it.
void ShowFile(Session& s, std::string& fileName, int16_t afterText, int16_t stoppable);
void ShowFile(Session& s, const std::string& fileName, int16_t afterText, int16_t stoppable);

// The blocks a file's bytes go out in: 256 bytes each, the last one the
// rest, everything up to the first end-of-file marker (1Ah).
std::vector<std::string> ShowFileBlocks(const std::string& bytes);

// askFirst "Y" (either case) asks the caller first.
void ShowTopTen(Session& s, const std::string& askFirst);

}  // namespace rb
