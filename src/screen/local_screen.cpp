// Large letters and the local backspace on the local text screen, and the
// PC's colour attribute packing.
#include "screen/local_screen.h"

#include "platform/font8x8.h"

namespace rb {
namespace {

constexpr uint8_t kSolidBlock = 219;

}  // namespace

void BigText(TextScreen& screen, const std::string& text, const std::string& fill, int16_t row,
             int16_t col, uint8_t attribute) {
  const Cell ink{fill.empty() ? kSolidBlock : static_cast<uint8_t>(fill[0]), attribute};
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t left = col + static_cast<int64_t>(i) * 8;
    if (left > TextScreen::kCols) break;  // the rest of the text is off the screen
    const auto& glyph = Font8x8Glyph(static_cast<uint8_t>(text[i]));
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        if ((glyph[r] & (0x80 >> b)) != 0) screen.Put(row + r, static_cast<int>(left) + b, ink);
      }
    }
  }
}

// The blank goes in as teletype output does in a text mode: the character
// changes, the cell keeps its colour. A cursor whose wrap is pending stands
// just past column 80, so the cell one back is column 80 itself: the
// character typed last.
void LocalBackspace(TextScreen& screen, int16_t& row, int16_t& col) {
  int r = screen.CursorRow();
  int c = screen.CursorCol();
  if (screen.WrapPending()) {
    // stays on column 80
  } else if (c > 1) {
    --c;
  } else if (r > 1) {
    --r;
    c = TextScreen::kCols;
  }
  screen.Put(r, c, Cell{' ', screen.At(r, c).attr});
  screen.SetCursor(r, c);
  row = static_cast<int16_t>(r);
  col = static_cast<int16_t>(c);
}

void PackAttr(int16_t fg, int16_t bg, int16_t& attribute) {
  attribute = static_cast<int16_t>((fg & 15) | ((bg & 15) * 16) | ((fg & 16) != 0 ? 128 : 0));
}

void UnpackAttr(int16_t& fg, int16_t& bg, int16_t attribute) {
  fg = static_cast<int16_t>((attribute & 15) + ((attribute & 128) != 0 ? 16 : 0));
  bg = static_cast<int16_t>((attribute / 16) & 7);
}

}  // namespace rb
