// Display, ClrScr and NewLines: the bytes the caller's terminal receives
// and the cells the local console shows.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_screen.h"

namespace rb {
namespace {

// Prefixes ESC to an ANSI control sequence.
std::string E(const std::string& seq) { return "\x1b" + seq; }
std::string Pos(int row, int col) {
  return E("[" + std::to_string(row) + ";" + std::to_string(col) + "f");
}
// R is the reset that ends each Display. Grey is the call colour 7 on 0.
const std::string R = E("[0m");
const std::string Grey = E("[0;37;40m");  // fg 7 on 0

// Foreground in the low nibble, background in the high nibble, bit 7 for blink. For example,
// Attr(15, 0) is 0x0F.
uint8_t Attr(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }

// --- The markup, byte for byte ------------------------------------------

TEST(Display, WorkedExampleMenuKey) {
  TestScreen ts;
  // A pair of } marks a bright-white span. The call colour is sent first, then reset, white for Q,
  // reset, and the call colour again for ")uit". The tracked column is 5 plus the 5 plain
  // characters, giving 10.
  Display(ts.out, "}Q})uit", {.fg = 7, .row = 20, .col = 5, .markup = true});
  EXPECT_EQ(ts.com.sent, Pos(20, 5) + Grey + R + E("[1;37;40m") + "Q" + R + Grey + ")uit" + R);
  EXPECT_EQ(ts.display.CursorRow, 20);
  EXPECT_EQ(ts.display.CursorCol, 10);
  EXPECT_EQ(ts.ScreenText(20, 5, 10), "Q)uit ");
  EXPECT_EQ(ts.At(20, 5).attr, Attr(15, 0));
  for (int col = 6; col <= 9; ++col) EXPECT_EQ(ts.At(20, col).attr, Attr(7, 0)) << col;
}

struct MarkupCase {
  const char* name;
  std::string text;
  // Kept as integers and turned into bools when passed to Display.
  int16_t fg, bg, blink, markup;
  std::string coloured;  // between the positioning and the final reset
  std::string plain;     // what a caller without colour sees
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

// The same text is sent once to a colour caller and once with ColorGraphics off. The second run
// gets only the position, the plain text and the reset.
TEST_P(Markup, ColourAndPlainCopies) {
  const MarkupCase& c = GetParam();
  TestScreen colour;
  Display(
      colour.out, c.text,
      {.fg = c.fg, .bg = c.bg, .blink = c.blink != 0, .row = 1, .col = 1, .markup = c.markup != 0});
  EXPECT_EQ(colour.com.sent, Pos(1, 1) + c.coloured + R);
  // Lengths and the tracked column follow the plain copy.
  EXPECT_EQ(colour.display.CursorCol, static_cast<int>(1 + c.plain.size()));

  TestScreen mono;
  mono.caller.ColorGraphics = false;
  Display(
      mono.out, c.text,
      {.fg = c.fg, .bg = c.bg, .blink = c.blink != 0, .row = 1, .col = 1, .markup = c.markup != 0});
  EXPECT_EQ(mono.com.sent, Pos(1, 1) + c.plain + R);
}

const std::string White = E("[1;37;40m");
const std::string Cyan = E("[0;36;40m");

// Marker pairs: { gives bright yellow, ` preceded by * gives dark green, and @ gives cyan. Prefix
// * darkens the span and % makes it blink, in either order. A closing marker returns to the call
// colour, not to an enclosing span, as in "{a}b}c{". Markers without a partner and prefixes not
// before a marker print as text.
INSTANTIATE_TEST_SUITE_P(
    Display, Markup,
    ::testing::Values(
        MarkupCase{"BrightSpan", "{Rattlebones{", 7, 0, 0, 1,
                   Grey + R + E("[1;33;40m") + "Rattlebones" + R + Grey, "Rattlebones"},
        MarkupCase{"DarkPrefix", "*`Player Dice`", 7, 0, 0, 1,
                   Grey + R + E("[0;32;40m") + "Player Dice" + R + Grey, "Player Dice"},
        MarkupCase{"BlinkPrefixBrightSpan", "%@Hi@", 7, 0, 0, 1,
                   Grey + R + E("[1;36;40m") + E("[5;36;40m") + "Hi" + R + Grey, "Hi"},
        MarkupCase{"BlinkDarkPrefix", "%*@Hi@", 7, 0, 0, 1,
                   Grey + R + E("[5;36;40m") + "Hi" + R + Grey, "Hi"},
        MarkupCase{"DarkBlinkPrefix", "*%@Hi@", 7, 0, 0, 1,
                   Grey + R + E("[5;36;40m") + "Hi" + R + Grey, "Hi"},
        MarkupCase{"SpanKeepsCallBackground", "}Q})uit", 7, 1, 0, 1,
                   E("[0;37;44m") + R + E("[1;37;44m") + "Q" + R + E("[0;37;44m") + ")uit",
                   "Q)uit"},
        MarkupCase{"BlinkingCallSpanSteady", "}Q})uit", 7, 0, 1, 1,
                   E("[5;37;40m") + R + White + "Q" + R + E("[5;37;40m") + ")uit", "Q)uit"},
        MarkupCase{"UnpairedMarkerIsText", "a@b", 7, 0, 0, 1, Grey + "a@b", "a@b"},
        MarkupCase{"StrayPrefixesAreText", "5*3%", 7, 0, 0, 1, Grey + "5*3%", "5*3%"},
        MarkupCase{"PrefixOnUnpairedMarkerLeavesPlainCopy", "x*@y", 7, 0, 0, 1, Grey + "x*@y",
                   "xy"},
        MarkupCase{"LaterLoneMarkerLeavesPlainCopy", "*@Hi@ x@", 7, 0, 0, 1,
                   Grey + R + Cyan + "Hi" + R + Grey + " x@", "Hi x"},
        MarkupCase{"InnerSpanThenCallColour", "{a}b}c{", 7, 0, 0, 1,
                   Grey + R + E("[1;33;40m") + "a" + R + White + "b" + R + Grey + "c" + R + Grey,
                   "abc"},
        MarkupCase{"MarkupOffIsLiteral", "}Q})uit", 7, 0, 0, 0, Grey + "}Q})uit", "}Q})uit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Display, LiteralOutputLastsOneCall) {
  TestScreen ts;
  ts.display.LiteralOutput = true;
  Display(ts.out, "}Q})uit", {.fg = 7, .row = 1, .col = 1, .markup = true});
  EXPECT_EQ(ts.TakeSent(), Pos(1, 1) + Grey + "}Q})uit" + R);
  // The flag is cleared after one call, so the second call interprets the same markup.
  EXPECT_EQ(ts.display.LiteralOutput, 0);
  Display(ts.out, "}Q})uit", {.fg = 7, .row = 1, .col = 1, .markup = true});
  EXPECT_EQ(ts.TakeSent(), Pos(1, 1) + Grey + R + White + "Q" + R + Grey + ")uit" + R);
}

// --- Blink ---------------------------------------------------------------

struct BlinkCase {
  int16_t fg;
  std::string lead;  // the colour sequence(s) before the text
  uint8_t attr;      // what the local console shows
};

class Blink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(Blink, LeadingSequenceAndLocalAttribute) {
  const BlinkCase& c = GetParam();
  TestScreen ts;
  // Some output first, so the console's colour is what Display leaves.
  Display(ts.out, "before", {.fg = 15, .row = 2, .col = 1});
  ts.TakeSent();
  Display(ts.out, "Hi", {.fg = c.fg, .blink = true, .row = 3, .col = 1});
  EXPECT_EQ(ts.com.sent, Pos(3, 1) + c.lead + "Hi" + R);
  // Blink sets bit 7 over the foreground, for example 0x80 | 7 = 0x87. A bright foreground first
  // sends its bright sequence, then the blink sequence.
  EXPECT_EQ(ts.At(3, 1).attr, c.attr);
  EXPECT_EQ(ts.At(3, 2).attr, c.attr);
}

INSTANTIATE_TEST_SUITE_P(Display, Blink,
                         ::testing::Values(BlinkCase{7, E("[5;37;40m"), 0x87},
                                           BlinkCase{2, E("[5;32;40m"), 0x82},
                                           BlinkCase{15, White + E("[5;37;40m"), 0x8F},
                                           BlinkCase{14, E("[1;33;40m") + E("[5;33;40m"), 0x8E}),
                         [](const auto& info) { return "Fg" + std::to_string(info.param.fg); });

// --- Position --------------------------------------------------------------

struct ClampCase {
  int16_t row, col;
  int wantRow, wantCol;
};

class Clamp : public ::testing::TestWithParam<ClampCase> {};

// Rows are kept within 1..23 and columns within 1..80. So 24 and 32767 become row 23, negatives
// become 1, and 81 or 200 become column 80.
TEST_P(Clamp, PositionKeptOnRows1To23AndColumns1To80) {
  const ClampCase& c = GetParam();
  TestScreen ts;
  Display(ts.out, "X", {.fg = 7, .row = c.row, .col = c.col});
  EXPECT_EQ(ts.com.sent.substr(0, Pos(c.wantRow, c.wantCol).size()), Pos(c.wantRow, c.wantCol));
  EXPECT_EQ(ts.At(c.wantRow, c.wantCol).ch, 'X');
  EXPECT_EQ(ts.display.CursorRow, c.wantRow);
}

INSTANTIATE_TEST_SUITE_P(Display, Clamp,
                         ::testing::Values(ClampCase{24, 5, 23, 5}, ClampCase{32767, 1, 23, 1},
                                           ClampCase{-3, -7, 1, 1}, ClampCase{5, 81, 5, 80},
                                           ClampCase{5, 200, 5, 80}, ClampCase{23, 80, 23, 80}));

// Row and column 0 mean the tracked cursor. After "ab" at (4, 10) the cursor is at column 12.
// Giving only a row keeps the tracked column, which is 14 after "cd".
TEST(Display, RowAndColumnZeroContinueAfterThePreviousOutput) {
  TestScreen ts;
  Display(ts.out, "ab", {.fg = 7, .row = 4, .col = 10});
  ts.TakeSent();
  Display(ts.out, "cd", {.fg = 7});
  EXPECT_EQ(ts.com.sent, Pos(4, 12) + Grey + "cd" + R);
  EXPECT_EQ(ts.ScreenText(4, 10, 13), "abcd");
  Display(ts.out, "e", {.fg = 7, .row = 6});  // new row, same column
  EXPECT_EQ(ts.At(6, 14).ch, 'e');
}

TEST(Display, TrackedColumnStopsAt80) {
  TestScreen ts;
  // 78 + 6 would be 84; the tracked column stops at 80.
  Display(ts.out, "abcdef", {.fg = 7, .row = 5, .col = 78});
  EXPECT_EQ(ts.display.CursorCol, 80);
  EXPECT_EQ(ts.display.CursorRow, 5);
}

struct CentreCase {
  size_t length;
  int16_t centre;
  int wantCol;
};

class Centre : public ::testing::TestWithParam<CentreCase> {};

// Worked starts: 20 characters begin at (80 - 20) / 2 = 30. Lengths of 78..80 begin at column 1.
// An 81-character text, or centre values other than 1, keep the given column 5.
TEST_P(Centre, StartColumn) {
  const CentreCase& c = GetParam();
  TestScreen ts;
  Display(ts.out, std::string(c.length, 'a'),
          {.fg = 7, .row = 10, .col = 5, .centre = c.centre == 1});
  EXPECT_EQ(ts.com.sent.substr(0, Pos(10, c.wantCol).size()), Pos(10, c.wantCol));
  EXPECT_EQ(ts.At(10, c.wantCol).ch, 'a');
}

INSTANTIATE_TEST_SUITE_P(Display, Centre,
                         ::testing::Values(CentreCase{79, 1, 1}, CentreCase{80, 1, 1},
                                           CentreCase{78, 1, 1}, CentreCase{20, 1, 30},
                                           CentreCase{81, 1, 5}, CentreCase{20, 2, 5}));

TEST(Display, CentresOnThePlainLength) {
  TestScreen ts;
  // Only the 11 plain characters count, so centring gives (80 - 11) / 2 = 34.
  Display(ts.out, "{Rattlebones{", {.fg = 7, .row = 1, .centre = true, .markup = true});
  EXPECT_EQ(ts.display.CursorCol, 34 + 11);
  EXPECT_EQ(ts.ScreenText(1, 34, 44), "Rattlebones");
}

// --- Who gets what ----------------------------------------------------------

TEST(Display, TerminalWithoutAnsiGetsThePlainCopyOnly) {
  TestScreen ts;
  ts.caller.AnsiTerminal = false;
  // Without ANSI, the caller gets no positioning or colour, only the plain text and the bell byte.
  // The local screen still places the text at (20, 5).
  Display(ts.out, "}Q})uit", {.fg = 7, .bell = true, .row = 20, .col = 5, .markup = true});
  EXPECT_EQ(ts.com.sent, "Q)uit\a");
  EXPECT_EQ(ts.ScreenText(20, 5, 9), "Q)uit");
  EXPECT_EQ(ts.display.CursorCol, 10);
}

TEST(Display, BellFollowsTheOutputOnTheLineOnly) {
  TestScreen ts;
  Display(ts.out, "Ring", {.fg = 7, .bell = true, .row = 2, .col = 1});
  // The bell byte is sent after the reset and leaves no cell on the local screen.
  EXPECT_EQ(ts.com.sent, Pos(2, 1) + Grey + "Ring" + R + "\a");
  EXPECT_EQ(ts.ScreenText(2, 1, 5), "Ring ");
}

TEST(Display, LocalOnlySendsNothingButShowsLocally) {
  TestScreen ts;
  ts.caller.LocalOnly = true;
  // Nothing is sent for Display, ClrScr, the bell or NewLines. The local screen is still updated,
  // and three scrolls move "Again" from row 23 up to row 20.
  Display(ts.out, "Ring", {.fg = 7, .bell = true, .row = 2, .col = 1, .newLine = true});
  int16_t colour = 0;
  ClrScr(ts.out, colour);
  Display(ts.out, "Again", {.fg = 7, .bell = true, .row = 23, .col = 1});
  NewLines(ts.out, 3);  // three local scrolls of the window
  EXPECT_EQ(ts.com.sent, "");
  EXPECT_EQ(ts.ScreenText(20, 1, 5), "Again");
}

// With the sysop's display off the local screen still follows the caller's;
// only the sysop's terminal stays blank.
TEST(Display, LocalDisplayOffStillFollowsTheCallersScreen) {
  TestScreen ts;
  PicturePresenter terminal;
  ts.console.SetPresenter(&terminal);
  ts.caller.LocalDisplay = false;
  ts.console.SetHidden(true);
  Display(ts.out, "Hello", {.fg = 7, .row = 2, .col = 1, .newLine = true});
  EXPECT_EQ(ts.com.sent, Pos(2, 1) + Grey + "Hello" + R + "\r\n");
  EXPECT_EQ(ts.ScreenText(2, 1, 5), "Hello");
  ts.console.Present();
  // The hidden console presents a blank screen, while its TextScreen holds "Hello".
  EXPECT_TRUE(terminal.shown.Cells() == TextScreen().Cells());
  ts.console.SetPresenter(nullptr);
}

struct CaseModeCase {
  int16_t mode;
  std::string want;
};

class CaseMode : public ::testing::TestWithParam<CaseModeCase> {};

TEST_P(CaseMode, ConvertsTheCallersVariable) {
  TestScreen ts;
  std::string text = "Hello, World 1 \x82";
  // caseMode 1 upper-cases and -1 lower-cases the caller's string in place. Other values leave it
  // unchanged. Byte 0x82 is never changed.
  Display(ts.out, text, {.fg = 7, .row = 1, .col = 1, .caseMode = GetParam().mode});
  EXPECT_EQ(text, GetParam().want);
  EXPECT_EQ(ts.com.sent, Pos(1, 1) + Grey + GetParam().want + R);
}

INSTANTIATE_TEST_SUITE_P(Display, CaseMode,
                         ::testing::Values(CaseModeCase{1, "HELLO, WORLD 1 \x82"},
                                           CaseModeCase{-1, "hello, world 1 \x82"},
                                           CaseModeCase{0, "Hello, World 1 \x82"},
                                           CaseModeCase{2, "Hello, World 1 \x82"}));

// --- ClrScr -------------------------------------------------------------------

TEST(ClrScr, ClearsBothScreensToTheNormalisedBackground) {
  TestScreen ts;
  Display(ts.out, "old text", {.fg = 7, .row = 12, .col = 30});
  ts.TakeSent();
  int16_t colour = 12;
  // The colour is kept to its low three bits, so 12 becomes 4. The clear is sent as bright white
  // on red, and every local cell becomes 15 on 4.
  ClrScr(ts.out, colour);
  EXPECT_EQ(colour, 4);
  EXPECT_EQ(ts.com.sent, E("[1;37;41m") + E("[2J"));
  EXPECT_EQ(ts.display.CursorRow, 1);
  EXPECT_EQ(ts.display.CursorCol, 1);
  EXPECT_EQ(ts.ScreenText(12, 30, 37), std::string(8, ' '));
  EXPECT_EQ(ts.At(1, 1).attr, Attr(15, 4));
  EXPECT_EQ(ts.At(23, 80).attr, Attr(15, 4));
}

TEST(ClrScr, TerminalWithoutAnsiGetsAFormFeed) {
  TestScreen ts;
  ts.caller.AnsiTerminal = false;
  Display(ts.out, "old", {.fg = 7, .row = 5, .col = 5});
  ts.TakeSent();
  ClrScr(ts.out);
  // A terminal without ANSI gets a form feed, and the local screen is still cleared.
  EXPECT_EQ(ts.com.sent, "\f");
  EXPECT_EQ(ts.ScreenText(5, 5, 7), "   ");
}

TEST(ClrScr, WithoutColourTheClearIsWhiteOnBlack) {
  TestScreen ts;
  ts.caller.ColorGraphics = false;
  int16_t colour = 4;
  ClrScr(ts.out, colour);
  // Without colour graphics the clear is white on black whatever colour is asked for.
  EXPECT_EQ(ts.com.sent, White + E("[2J"));
}

class ClrScrColour : public ::testing::TestWithParam<std::pair<int16_t, int16_t>> {};

TEST_P(ClrScrColour, Normalised) {
  TestScreen ts;
  int16_t colour = GetParam().first;
  ClrScr(ts.out, colour);
  EXPECT_EQ(colour, GetParam().second);
}

// Worked values: 15 becomes 7, 16 becomes 0, and 1000 becomes 0 (1000 & 7). A negative value such
// as -1 is left as it is.
INSTANTIATE_TEST_SUITE_P(ClrScr, ClrScrColour,
                         ::testing::Values(std::pair<int16_t, int16_t>{0, 0}, std::pair<int16_t, int16_t>{7, 7},
                                           std::pair<int16_t, int16_t>{8, 0}, std::pair<int16_t, int16_t>{15, 7},
                                           std::pair<int16_t, int16_t>{16, 0}, std::pair<int16_t, int16_t>{23, 7},
                                           std::pair<int16_t, int16_t>{24, 0}, std::pair<int16_t, int16_t>{31, 7},
                                           std::pair<int16_t, int16_t>{32, 0}, std::pair<int16_t, int16_t>{1000, 0},
                                           std::pair<int16_t, int16_t>{-1, -1}));

// --- NewLines ------------------------------------------------------------------

TEST(NewLines, BottomRowSendsTwoLineEndsAndScrollsLocally) {
  TestScreen ts;
  Display(ts.out, "bottom", {.fg = 7, .row = 23, .col = 10});
  ts.TakeSent();
  NewLines(ts.out, 1);
  // On row 23 a single new line sends two line ends. Locally the window scrolls one row, so
  // "bottom" moves to row 22 and the cursor stays on row 23 at column 1.
  EXPECT_EQ(ts.com.sent, "\r\n\r\n");
  EXPECT_EQ(ts.display.CursorRow, 23);
  EXPECT_EQ(ts.display.CursorCol, 1);
  EXPECT_EQ(ts.ScreenText(22, 10, 15), "bottom");
  EXPECT_EQ(ts.ScreenText(23, 10, 15), "      ");
}

TEST(NewLines, AboveTheBottomOneLineEndEach) {
  TestScreen ts;
  Display(ts.out, "x", {.fg = 7, .row = 5, .col = 10});
  ts.TakeSent();
  NewLines(ts.out, 2);
  // Above the bottom row each new line sends one line end and moves the cursor down one row.
  EXPECT_EQ(ts.com.sent, "\r\n\r\n");
  EXPECT_EQ(ts.display.CursorRow, 7);
  EXPECT_EQ(ts.display.CursorCol, 1);
}

TEST(NewLines, CountBelowOneDoesNothing) {
  TestScreen ts;
  Display(ts.out, "x", {.fg = 7, .row = 5, .col = 10});
  ts.TakeSent();
  NewLines(ts.out, 0);
  NewLines(ts.out, -4);
  EXPECT_EQ(ts.com.sent, "");
  // Counts of zero or less leave the tracked column where "x" left it: 10 + 1 = 11.
  EXPECT_EQ(ts.display.CursorCol, 11);
}

TEST(NewLines, DisplayWithNewLineEndsOnTheNextRow) {
  TestScreen ts;
  Display(ts.out, "line", {.fg = 7, .row = 3, .col = 1, .newLine = true});
  // newLine adds the line end after the reset and moves the tracked cursor to column 1 of the next
  // row.
  EXPECT_EQ(ts.com.sent, Pos(3, 1) + Grey + "line" + R + "\r\n");
  EXPECT_EQ(ts.display.CursorRow, 4);
  EXPECT_EQ(ts.display.CursorCol, 1);
}

}  // namespace
}  // namespace rb
