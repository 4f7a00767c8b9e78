// The local text screen's own rules: bounds, colours, the window, teletype
// output and its deferred wrap at column 80.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace rb {
namespace {

// Rows labelled 'A'.. in column 1, so scrolling shows where each went.
TextScreen Labelled() {
  // Each row is labelled in column 1: row 1 holds 'A' and row 25 holds 'Y'.
  TextScreen s;
  for (int row = 1; row <= TextScreen::kRows; ++row) s.Put(row, 1, Cell{static_cast<uint8_t>('A' + row - 1), 0x07});
  return s;
}

TEST(TextScreen, StartsBlankLightGreyHomeVisible) {
  const TextScreen s;
  EXPECT_EQ(s.At(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 0x07}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), 25);
}

TEST(TextScreen, OutsideCellsReadBlankAndIgnoreWrites) {
  TextScreen s;
  const TextScreen before = s;
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}, {-5, -5}}) {
    s.Put(row, col, Cell{'X', 0x4F});
    // Cells outside the 25 × 80 screen read as a default Cell, not as a blank light-grey one.
    EXPECT_EQ(s.At(row, col), Cell{});
  }
  EXPECT_TRUE(s == before);
}

// The cursor is clamped to the whole screen, not to the window, so row 25 stays reachable under a
// 1–23 window.
TEST(TextScreen, SetCursorClampsToTheScreen) {
  TextScreen s;
  s.SetWindow(1, 23);
  s.SetCursor(25, 0);
  EXPECT_EQ(s.CursorRow(), 25);
  EXPECT_EQ(s.CursorCol(), 1);
  s.SetCursor(-3, 200);
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 80);
}

// The attribute packs background into bits 4–6 and foreground into bits 0–3, with 16 added to the
// foreground as the blink bit 7. For 17 on 1: 0x80 | 0x10 | 0x01 = 145. For 15 on 9: the
// background is masked to 1, giving 0x1F.
TEST(TextScreen, SetColorPacksLikeThePc) {
  TextScreen s;
  s.SetColor(17, 1);  // blinking blue on blue
  EXPECT_EQ(s.Attr(), 145);
  s.SetColor(14, 4);
  EXPECT_EQ(s.Attr(), 0x4E);
  s.SetColor(15, 9);  // backgrounds are 0-7
  EXPECT_EQ(s.Attr(), 0x1F);
}

TEST(TextScreen, WindowIsClampedAndOrdered) {
  TextScreen s;
  s.SetWindow(0, 30);
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), 25);
  // A reversed pair is swapped rather than rejected.
  s.SetWindow(23, 5);
  EXPECT_EQ(s.WindowTop(), 5);
  EXPECT_EQ(s.WindowBottom(), 23);
}

TEST(TextScreen, ClearWindowLeavesOtherRowsAndHomesToWindowTop) {
  TextScreen s = Labelled();
  s.SetWindow(3, 5);
  s.SetColor(7, 1);
  s.ClearWindow();
  EXPECT_EQ(s.At(2, 1).ch, 'B');
  // The cleared rows take the current attribute: 7 on 1 gives 0x17.
  EXPECT_EQ(s.At(3, 1), (Cell{' ', 0x17}));
  EXPECT_EQ(s.At(5, 80), (Cell{' ', 0x17}));
  EXPECT_EQ(s.At(6, 1).ch, 'F');
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreen, ClearRowsClampsAndKeepsTheCursor) {
  TextScreen s = Labelled();
  s.SetCursor(10, 10);
  // The range end 40 is clamped to row 25. The cursor stays where it was.
  s.ClearRows(24, 40);
  EXPECT_EQ(s.At(23, 1).ch, 'W');
  EXPECT_EQ(s.At(24, 1).ch, ' ');
  EXPECT_EQ(s.At(25, 1).ch, ' ');
  EXPECT_EQ(s.CursorRow(), 10);
  s.ClearRows(5, 4);  // empty range
  EXPECT_EQ(s.At(5, 1).ch, 'E');
}

TEST(TextScreen, ScrollMovesOnlyWindowRows) {
  TextScreen s = Labelled();
  s.SetWindow(2, 4);
  s.SetColor(0, 2);
  s.ScrollWindowUp();
  EXPECT_EQ(s.At(1, 1).ch, 'A');
  EXPECT_EQ(s.At(2, 1).ch, 'C');
  EXPECT_EQ(s.At(3, 1).ch, 'D');
  // The row freed at the window's bottom is filled in the current colour: 0 on 2 gives 0x20.
  EXPECT_EQ(s.At(4, 1), (Cell{' ', 0x20}));
  EXPECT_EQ(s.At(5, 1).ch, 'E');
}

TEST(TextScreen, OneRowWindowScrollsToBlank) {
  TextScreen s = Labelled();
  s.SetWindow(7, 7);
  s.SetCursor(7, 1);
  s.LineFeed();
  EXPECT_EQ(s.At(7, 1).ch, ' ');
  EXPECT_EQ(s.At(8, 1).ch, 'H');
  EXPECT_EQ(s.CursorRow(), 7);
}

TEST(TextScreen, GlyphInColumn80WrapsOnlyWhenTheNextComes) {
  TextScreen s = Labelled();
  s.SetWindow(1, 23);
  // With the cursor at the window's bottom right, 'x' sets the pending wrap but does not scroll
  // yet.
  s.SetCursor(23, 80);
  s.WriteGlyph('x');
  EXPECT_TRUE(s.WrapPending());
  EXPECT_EQ(s.CursorRow(), 23);
  EXPECT_EQ(s.CursorCol(), 80);
  EXPECT_EQ(s.At(1, 1).ch, 'A');
  // 'y' performs the wrap. The window scrolls up, so 'x' moves to row 22 and row 24 outside the
  // window stays as it was.
  s.WriteGlyph('y');
  EXPECT_FALSE(s.WrapPending());
  EXPECT_EQ(s.At(1, 1).ch, 'B');
  EXPECT_EQ(s.At(22, 80).ch, 'x');
  EXPECT_EQ(s.At(23, 1).ch, 'y');
  EXPECT_EQ(s.At(24, 1).ch, 'X');
}

TEST(TextScreen, BackspaceFromPendingWrapStaysOnColumn80) {
  TextScreen s;
  s.SetCursor(4, 80);
  s.WriteGlyph('x');
  // The first backspace only cancels the pending wrap; the second moves left. Column 1 is a floor.
  s.BackspaceCursor();
  EXPECT_FALSE(s.WrapPending());
  EXPECT_EQ(s.CursorCol(), 80);
  s.BackspaceCursor();
  EXPECT_EQ(s.CursorCol(), 79);
  s.SetCursor(4, 1);
  s.BackspaceCursor();
  EXPECT_EQ(s.CursorCol(), 1);
}

TEST(TextScreen, CursorMovesCancelPendingWrap) {
  TextScreen s;
  s.SetCursor(4, 80);
  s.WriteGlyph('x');
  s.CarriageReturn();
  EXPECT_FALSE(s.WrapPending());
  s.WriteGlyph('y');
  EXPECT_EQ(s.At(4, 1).ch, 'y');
  s.SetCursor(5, 80);
  s.WriteGlyph('z');
  s.SetCursor(5, 80);
  s.WriteGlyph('w');
  // Setting the cursor again cancelled the wrap left by 'z', so 'w' overwrites column 80 and
  // nothing spills onto row 6.
  EXPECT_EQ(s.At(5, 80).ch, 'w');
  EXPECT_EQ(s.At(6, 1).ch, ' ');
}

TEST(TextScreen, TeletypeBelowTheWindowNeverScrollsIt) {
  TextScreen s = Labelled();
  s.SetWindow(1, 23);
  s.SetCursor(25, 79);
  s.WriteGlyph('p');
  s.WriteGlyph('q');
  // The cursor is on row 25, below the 1–23 window. 'q' fills column 80, and 'r' wraps to column 1
  // of the same row with no scroll, overwriting the 'Y' label.
  s.WriteGlyph('r');  // wraps, but row 25 is the last: it stays there
  EXPECT_EQ(s.At(1, 1).ch, 'A');
  EXPECT_EQ(s.At(25, 1).ch, 'r');
  EXPECT_EQ(s.CursorRow(), 25);
}

TEST(TextScreen, TeletypeAboveTheWindowMovesDownIntoIt) {
  TextScreen s = Labelled();
  s.SetWindow(10, 20);
  s.SetCursor(9, 1);
  // A line feed above the window simply moves down into it without scrolling.
  s.LineFeed();
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_EQ(s.At(10, 1).ch, 'J');
}

}  // namespace
}  // namespace rb
