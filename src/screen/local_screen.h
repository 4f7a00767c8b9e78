// Work on the local text screen alone: large letters from the 8 x 8 font,
// the local backspace, and colour attribute packing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace rb {

// Large letters on the local screen from the 8 x 8 font.
void BigText(TextScreen& screen, const std::string& text, const std::string& fill, int16_t row,
             int16_t col, uint8_t attribute);

// One cell back on the local screen, blanked; row and col receive its
// 1-based position.
void LocalBackspace(TextScreen& screen, int16_t& row, int16_t& col);

void PackAttr(int16_t fg, int16_t bg, int16_t& attribute);
void UnpackAttr(int16_t& fg, int16_t& bg, int16_t attribute);

}  // namespace rb
