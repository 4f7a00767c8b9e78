// The local PC text screen: cells, cursor, colour and the text window, with
// the teletype rules the console output relies on (wrap after column 80,
// scrolling only inside the window).
#include "platform/text_screen.h"

#include <algorithm>

namespace rb {

namespace {

int Index(int row, int col) { return (row - 1) * TextScreen::kCols + (col - 1); }

bool OnScreen(int row, int col) {
  return row >= 1 && row <= TextScreen::kRows && col >= 1 && col <= TextScreen::kCols;
}

}  // namespace

TextScreen::TextScreen() { cells_.fill(Cell{}); }

Cell TextScreen::At(int row, int col) const {
  if (!OnScreen(row, col)) return Cell{};
  return cells_[Index(row, col)];
}

void TextScreen::Put(int row, int col, Cell c) {
  if (!OnScreen(row, col)) return;
  cells_[Index(row, col)] = c;
}

void TextScreen::SetCursor(int row, int col) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorCol_ = std::clamp(col, 1, kCols);
  wrapPending_ = false;
}

void TextScreen::SetColor(int fg, int bg) {
  attr_ = static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | ((fg & 0x10) != 0 ? 0x80 : 0));
}

void TextScreen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  if (top > bottom) std::swap(top, bottom);
  winTop_ = top;
  winBottom_ = bottom;
}

void TextScreen::ClearRows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  const Cell blank{' ', attr_};
  for (int row = top; row <= bottom; ++row) {
    std::fill_n(cells_.begin() + Index(row, 1), kCols, blank);
  }
}

void TextScreen::ClearWindow() {
  ClearRows(winTop_, winBottom_);
  SetCursor(winTop_, 1);
}

void TextScreen::ScrollWindowUp() {
  if (winBottom_ > winTop_) {
    std::copy(cells_.begin() + Index(winTop_ + 1, 1), cells_.begin() + Index(winBottom_ + 1, 1),
              cells_.begin() + Index(winTop_, 1));
  }
  ClearRows(winBottom_, winBottom_);
}

void TextScreen::WriteGlyph(uint8_t ch) {
  if (wrapPending_) {
    CarriageReturn();
    LineFeed();
  }
  cells_[Index(cursorRow_, cursorCol_)] = Cell{ch, attr_};
  if (cursorCol_ < kCols) {
    ++cursorCol_;
  } else {
    wrapPending_ = true;
  }
}

void TextScreen::CarriageReturn() {
  cursorCol_ = 1;
  wrapPending_ = false;
}

// Inside the window the bottom row scrolls it. Outside the window (the
// status rows below it, or rows above it) the cursor just moves down and
// stops on the last screen row: the window's contents are never disturbed
// by output that strays outside it.
void TextScreen::LineFeed() {
  wrapPending_ = false;
  if (cursorRow_ == winBottom_) {
    ScrollWindowUp();
  } else if (cursorRow_ < kRows) {
    ++cursorRow_;
  }
}

void TextScreen::BackspaceCursor() {
  if (wrapPending_) {
    wrapPending_ = false;
    return;
  }
  if (cursorCol_ > 1) --cursorCol_;
}

}  // namespace rb
