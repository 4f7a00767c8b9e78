// The local PC text screen as a value: 80 x 25 cells of character and
// attribute, a cursor, a current colour and a text window. Everything the
// sysop sees is drawn here first; the sysop's terminal only mirrors it.
#pragma once
#include <array>
#include <cstdint>

namespace rb {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // bits 0-3 fg, 4-6 bg, 7 blink
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TextScreen();

  // 1-based. Reading outside the screen gives a blank cell; writing outside
  // is ignored.
  Cell At(int row, int col) const;
  void Put(int row, int col, Cell c);

  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  // Clamped to the screen (not the window).
  void SetCursor(int row, int col);
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool v) { cursorVisible_ = v; }

  uint8_t Attr() const { return attr_; }
  void SetAttr(uint8_t a) { attr_ = a; }
  // fg 0-15, 16-31 = blinking; bg 0-7.
  void SetColor(int fg, int bg);

  int WindowTop() const { return winTop_; }
  int WindowBottom() const { return winBottom_; }
  // Rows top..bottom take teletype output and scroll; clamped to 1-25.
  void SetWindow(int top, int bottom);

  // Blank the window in the current colour and home the cursor to its
  // top-left corner.
  void ClearWindow();
  // Blank rows top..bottom (whole lines) in the current colour.
  void ClearRows(int top, int bottom);

  // Teletype output of one glyph at the cursor in the current colour; the
  // cursor advances, wraps after column 80 and scrolls the window at its
  // bottom row.
  void WriteGlyph(uint8_t ch);
  void CarriageReturn();
  void LineFeed();         // next row, scrolling the window at its bottom
  void BackspaceCursor();  // one column left, not past column 1
  void ScrollWindowUp();

  // A glyph written in column 80 leaves the cursor there with the wrap
  // pending, as if it stood in a column 81: the next glyph wraps first. So
  // filling the window's last cell (a box shadow on row 23) does not scroll
  // the window, and a backspace from that point stays on column 80. Any
  // cursor movement cancels it.
  bool WrapPending() const { return wrapPending_; }

  const std::array<Cell, kRows * kCols>& Cells() const { return cells_; }
  bool operator==(const TextScreen&) const = default;

 private:
  std::array<Cell, kRows * kCols> cells_;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorVisible_ = true;
  uint8_t attr_ = 0x07;
  int winTop_ = 1;
  int winBottom_ = kRows;
  bool wrapPending_ = false;
};

}  // namespace rb
