// Prepared screens sent to the caller byte for byte, and the top-ten
// bulletin shown line by line.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

struct Session;

// The file goes out in blocks of 256 bytes, the last one the rest, up to
// the first end-of-file marker (1Ah); it is read a block at a time.
// afterText 1: PressEnter after the text; 2: wait for a key; other: return.
// stoppable 1: the caller's Q, X or blank, or any local key, stops it; the
// caller's other bytes are taken one per block and lost.
void ShowFile(Session& s, std::string& fileName, int16_t afterText, int16_t stoppable);
void ShowFile(Session& s, const std::string& fileName, int16_t afterText, int16_t stoppable);

// askFirst "Y" (either case) asks the caller first.
void ShowTopTen(Session& s, const std::string& askFirst);

}  // namespace rb
