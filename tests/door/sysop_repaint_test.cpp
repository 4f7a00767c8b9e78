// Putting a saved screen back: the local cells come back as they were, and
// the caller gets one Display per run of equal colour, without markup.
#include <gtest/gtest.h>

#include <string>

#include "door/state.h"
#include "door/sysop_console.h"
#include "screen/display.h"
#include "screen/scr_save.h"
#include "support/test_session.h"

namespace rb {
namespace {

// The escape character that begins every ANSI sequence the tests expect.
const std::string E = "\x1b";

// Each saved cell is 16 bits: the character in the low byte and the attribute in the high byte.
SavedScreen BlankSaved(uint8_t attr = 0x07) {
  SavedScreen b;
  b.fill(static_cast<uint16_t>(' ' | (attr << 8)));
  return b;
}

// Writes row by row with no clipping, at index (row - 1) * 80 + col - 1. Row 24, column 1 is index
// 1840, so 160 characters fill rows 24 and 25.
void PutSaved(SavedScreen& b, int row, int col, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    b[static_cast<size_t>((row - 1) * 80 + col - 1) + i] =
        static_cast<uint16_t>(static_cast<uint8_t>(text[i]) | (attr << 8));
  }
}

// The exact stream expected for a blank row in attribute 0x07: move to the row's first column,
// select the colour, send 80 spaces and reset. A CRLF follows every row except row 23.
std::string BlankRowStream(int row, bool newLine) {
  return E + "[" + std::to_string(row) + ";1f" + E + "[0;37;40m" + std::string(80, ' ') + E +
         "[0m" + (newLine ? "\r\n" : "");
}

struct SysopRepaint : ::testing::Test {
  TestSession ts;
  Session& s = ts.s;
};

TEST_F(SysopRepaint, ReproducesTheSavedScreen) {
  ClrScr(s.out);
  Display(s.out, "{Rattlebones{", {.fg = 6, .row = 1, .col = 1, .centre = true, .markup = true});
  Display(s.out, "Blinking", {.fg = 12, .blink = true, .row = 4, .col = 70});
  Display(s.out, "dim blink", {.fg = 3, .bg = 4, .blink = true, .row = 5, .col = 1});
  Display(s.out, "50% @off@ *{x{", {.fg = 7, .row = 7, .col = 1});
  Display(s.out, "\xc9\xcd\xcd\xbb", {.fg = 14, .bg = 1, .row = 12, .col = 77});
  Display(s.out, std::string(80, '='), {.fg = 9, .bg = 1, .row = 23, .col = 1});
  SavedScreen saved;
  ScrSave(s.platform.console.Screen(), saved);
  const TextScreen before = ts.console.Screen();

  ClrScr(s.out);
  Display(s.out, "something else entirely", {.fg = 13, .bg = 2, .row = 4, .col = 1});
  ts.TakeSent();
  RepaintScreen(s, saved);

  // Only rows 1 to 23 are compared; the two status rows below them are left out.
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(ts.At(row, col), before.At(row, col)) << row << "," << col;
    }
  }
  // Markup characters went out as they stood on the screen (the row's
  // first cell changes the colour, so it goes out on its own).
  EXPECT_NE(ts.com.sent.find("0% @off@ *{x{"), std::string::npos);
}

TEST_F(SysopRepaint, SendsOneDisplayPerColourRun) {
  SavedScreen saved = BlankSaved();
  PutSaved(saved, 1, 1, "AB", 0x0E);
  RepaintScreen(s, saved);
  // Attribute 0x0E is sent as "1;33;40" and 0x07 as "0;37;40". The space in column 3 goes out as
  // its own run before the remaining 77 spaces.
  std::string expected = E + "[1;37;40m" + E + "[2J";
  expected += E + "[1;1f" + E + "[1;33;40mAB" + E + "[0m";
  expected += E + "[1;3f" + E + "[0;37;40m " + E + "[0m";
  expected += E + "[1;4f" + E + "[0;37;40m" + std::string(77, ' ') + E + "[0m\r\n";
  for (int row = 2; row <= 23; ++row) expected += BlankRowStream(row, row < 23);
  EXPECT_EQ(ts.com.sent, expected);
  // After the repaint, the tracked cursor is left on row 23, the last row repainted.
  EXPECT_EQ(s.display.CursorRow, 23);
}

// The first run starts in the first cell's colour without its blink, so a
// blinking first cell is preceded by an empty run.
TEST_F(SysopRepaint, BlinkingCellsGoOutOnTheirOwn) {
  SavedScreen saved = BlankSaved();
  // Attribute 0x87 is 0x07 with the blink bit set, and it goes out as "5;37;40".
  PutSaved(saved, 1, 1, "X", 0x87);
  RepaintScreen(s, saved);
  const std::string expected = E + "[1;37;40m" + E + "[2J" +  //
                               E + "[1;1f" + E + "[0;37;40m" + E + "[0m" +  //
                               E + "[1;1f" + E + "[5;37;40mX" + E + "[0m" +  //
                               E + "[1;2f" + E + "[5;37;40m" + E + "[0m" +  //
                               E + "[1;2f" + E + "[0;37;40m " + E + "[0m" +  //
                               E + "[1;3f" + E + "[0;37;40m" + std::string(78, ' ');
  EXPECT_EQ(ts.com.sent.substr(0, expected.size()), expected);
  EXPECT_EQ(ts.At(1, 1).ch, 'X');
  EXPECT_NE(ts.At(1, 1).attr & 0x80, 0);
}

TEST_F(SysopRepaint, StatusRowsAreNotRepainted) {
  SavedScreen saved = BlankSaved();
  // Rows 24 and 25 are filled with 'Z'. None of it may reach the caller or the local rows.
  PutSaved(saved, 24, 1, std::string(160, 'Z'), 0x70);
  RepaintScreen(s, saved);
  EXPECT_EQ(ts.com.sent.find('Z'), std::string::npos);
  EXPECT_NE(ts.ScreenText(24)[0], 'Z');
}

TEST_F(SysopRepaint, PlainCallerGetsPlainText) {
  s.caller.AnsiTerminal = false;
  SavedScreen saved = BlankSaved();
  PutSaved(saved, 1, 1, "Hi", 0x0E);
  RepaintScreen(s, saved);
  // A caller without ANSI gets a form feed, then the characters with no colour at all, in
  // 80-column rows joined by CRLF.
  std::string expected = "\fHi " + std::string(77, ' ') + "\r\n";
  for (int row = 2; row <= 23; ++row) expected += std::string(80, ' ') + (row < 23 ? "\r\n" : "");
  EXPECT_EQ(ts.com.sent, expected);
}

}  // namespace
}  // namespace rb
