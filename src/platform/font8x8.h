// Our own 8 x 8 glyphs for the large-letter banner, characters 32-127.
// Row 0 is the top; bit 7 of a row byte is the leftmost column.
#pragma once
#include <array>
#include <cstdint>

namespace rb {

// Blank glyph for characters outside 32-127.
const std::array<uint8_t, 8>& Font8x8Glyph(uint8_t ch);

}  // namespace rb
