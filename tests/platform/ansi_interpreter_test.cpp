// The console's ANSI driver: a table of byte streams and what each must
// leave on the screen, then the window, split-feed and junk-input cases.
#include "platform/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rb {
namespace {

// Glyphs expected from (row, col) rightwards; attr -1 leaves colours unchecked.
struct Glyphs {
  // Rows and columns are 1-based, as the fresh screen's cursor at 1,1 shows.
  int row;
  int col;
  std::string text;
  int attr = -1;
};

struct AnsiCase {
  const char* name;
  std::string input;
  // This is the cursor expected once the whole input has been fed.
  int cursorRow;
  int cursorCol;
  uint8_t attr;  // the current colour afterwards
  std::vector<Glyphs> expect;
};

std::ostream& operator<<(std::ostream& os, const AnsiCase& c) { return os << c.name; }

const std::string kEsc = "\x1b";
std::string Csi(const std::string& body) { return kEsc + "[" + body; }

// Each case starts on a fresh 80 x 25 screen, with the cursor at 1,1 and colour 0x07. Colours are
// PC attribute bytes: 0x80 is blink, bits 4-6 are the background, 0x08 is bright and bits 0-2 are
// the foreground. ANSI numbers reach them with red and blue swapped, so 30-37 give 0,4,2,6,1,5,3,7
// and 31;44 gives 0x14. Bold set once survives a later 5;33;40, making 0x0E | 0x80 = 0x8E. Reverse
// swaps the nibbles, so 0x71 becomes 0x17. One parameter more than the accepted case drops the
// whole sequence, leaving 0x07.
const AnsiCase kCases[] = {
    {"PlainTextAdvances", "AB", 1, 3, 0x07, {{1, 1, "AB", 0x07}}},
    {"CursorPositionH", Csi("5;10H") + "X", 5, 11, 0x07, {{5, 10, "X"}}},
    {"CursorPositionF", Csi("3;4f") + "Y", 3, 5, 0x07, {{3, 4, "Y"}}},
    {"PositionMissingIsOne", Csi("H") + "Z", 1, 2, 0x07, {{1, 1, "Z"}}},
    {"PositionMissingRow", Csi(";7H") + "Z", 1, 8, 0x07, {{1, 7, "Z"}}},
    {"PositionMissingCol", Csi("7H") + "Z", 7, 2, 0x07, {{7, 1, "Z"}}},
    {"PositionZeroIsOne", Csi("0;0H") + "Q", 1, 2, 0x07, {{1, 1, "Q"}}},
    {"PositionClamped", Csi("99;200H") + "Q", 25, 80, 0x07, {{25, 80, "Q"}}},
    {"PositionHugeNumber", Csi("99999999999999;5H") + "Q", 25, 6, 0x07, {{25, 5, "Q"}}},
    {"Moves", Csi("10;10H") + Csi("2A") + Csi("3C") + Csi("B") + Csi("D"), 9, 12, 0x07, {}},
    {"MoveZeroMeansOne", Csi("10;10H") + Csi("0A"), 9, 10, 0x07, {}},
    {"MovesStopAtTopLeft", Csi("2;2H") + Csi("5A") + Csi("9D"), 1, 1, 0x07, {}},
    {"MovesStopAtBottomRight", Csi("24;79H") + Csi("9B") + Csi("9C"), 25, 80, 0x07, {}},
    {"SaveRestore", Csi("4;5H") + Csi("s") + Csi("10;10H") + "X" + Csi("u") + "Y", 4, 6, 0x07,
     {{4, 5, "Y"}, {10, 10, "X"}}},
    {"ForegroundBackground", Csi("0;31;44m") + "R", 1, 2, 0x14, {{1, 1, "R", 0x14}}},
    {"BoldIsBright", Csi("1;33;40m") + "Y", 1, 2, 0x0E, {{1, 1, "Y", 0x0E}}},
    {"Blink", Csi("5;37;40m") + "B", 1, 2, 0x87, {{1, 1, "B", 0x87}}},
    // The door's own blinking yellow: bold from the first sequence stays.
    {"BoldStaysUntilReset", Csi("1;33;40m") + Csi("5;33;40m") + "X", 1, 2, 0x8E, {{1, 1, "X", 0x8E}}},
    {"AllAnsiColours",
     Csi("30m") + "0" + Csi("31m") + "1" + Csi("32m") + "2" + Csi("33m") + "3" + Csi("34m") + "4" +
         Csi("35m") + "5" + Csi("36m") + "6" + Csi("37m") + "7",
     1, 9, 0x07,
     {{1, 1, "0", 0}, {1, 2, "1", 4}, {1, 3, "2", 2}, {1, 4, "3", 6},
      {1, 5, "4", 1}, {1, 6, "5", 5}, {1, 7, "6", 3}, {1, 8, "7", 7}}},
    {"ResetZero", Csi("1;5;32;41m") + Csi("0m") + "N", 1, 2, 0x07, {{1, 1, "N", 0x07}}},
    {"ResetEmpty", Csi("1;32m") + Csi("m") + "N", 1, 2, 0x07, {{1, 1, "N", 0x07}}},
    {"Reverse", Csi("0;34;47m") + Csi("7m") + "V", 1, 2, 0x17, {{1, 1, "V", 0x17}}},
    {"UnknownAttributeIgnored", Csi("0;32;4;49m") + "U", 1, 2, 0x02, {{1, 1, "U", 0x02}}},
    {"ClearHomesAndPaints", Csi("0;37;44m") + "ABC" + Csi("9;9H") + Csi("2J"), 1, 1, 0x17,
     {{1, 1, "   ", 0x17}, {9, 9, " ", 0x17}}},
    {"ClearToEndOfLine", "ABCDEF" + Csi("1;3H") + Csi("0;37;41m") + Csi("K"), 1, 3, 0x47,
     {{1, 1, "AB", 0x07}, {1, 3, "    ", 0x47}, {1, 80, " ", 0x47}, {2, 1, " ", 0x07}}},
    {"ClearToEndOfLineZero", "ABCDEF" + Csi("1;3H") + Csi("0K"), 1, 3, 0x07, {{1, 1, "AB    "}}},
    {"CarriageReturn", "AB\rC", 1, 2, 0x07, {{1, 1, "CB"}}},
    {"LineFeedKeepsColumn", "AB\nC", 2, 4, 0x07, {{2, 3, "C"}}},
    {"Backspace", "ABC\b\bX", 1, 3, 0x07, {{1, 1, "AXC"}}},
    {"BackspaceStopsAtColumnOne", "\b\bA", 1, 2, 0x07, {{1, 1, "A"}}},
    {"TabToNextStop", "A\tB", 1, 10, 0x07, {{1, 1, "A       B"}}},
    {"TabFromStop", Csi("1;9H") + "\tB", 1, 18, 0x07, {{1, 17, "B"}}},
    {"TabAtLineEnd", Csi("1;75H") + "\tX", 2, 2, 0x07, {{1, 75, "      "}, {2, 1, "X"}}},
    {"BellDrawsNothing", "A\aB", 1, 3, 0x07, {{1, 1, "AB"}}},
    {"ControlBytesAreGlyphs", std::string("\x01\x0c\x1a\x7f", 4), 1, 5, 0x07,
     {{1, 1, std::string("\x01\x0c\x1a\x7f", 4)}}},
    {"NulIsAGlyph", std::string("A\0B", 3), 1, 4, 0x07, {{1, 1, std::string("A\0B", 3)}}},
    {"HighBytesAreGlyphs", "\xc9\xcd\xbb", 1, 4, 0x07, {{1, 1, "\xc9\xcd\xbb"}}},
    {"WrapAfterColumn80", Csi("1;79H") + "ABC", 2, 2, 0x07, {{1, 79, "AB"}, {2, 1, "C"}}},
    {"LastColumnWaitsToWrap", Csi("1;80H") + "A", 1, 80, 0x07, {{1, 80, "A"}, {2, 1, " "}}},
    // Dropped whole: nothing of them is drawn, the text after them is.
    {"PrivateModeDropped", Csi("?25l") + "A", 1, 2, 0x07, {{1, 1, "A "}}},
    {"AnsiSysModeDropped", Csi("=7h") + "A", 1, 2, 0x07, {{1, 1, "A "}}},
    {"UnknownFinalDropped", Csi("6n") + "A", 1, 2, 0x07, {{1, 1, "A "}}},
    {"OtherEraseDropped", "X" + Csi("3J") + Csi("1K") + "A", 1, 3, 0x07, {{1, 1, "XA"}}},
    {"EscNotBracketDropped", kEsc + "XA", 1, 2, 0x07, {{1, 1, "A "}}},
    {"EscEscRestarts", kEsc + Csi("3;3H") + "A", 3, 4, 0x07, {{3, 3, "A"}}},
    {"IntermediateDropped", Csi("1 q") + "A", 1, 2, 0x07, {{1, 1, "A "}}},
    {"TooManyParams", Csi("0;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31m") + "A", 1, 2, 0x07, {{1, 1, "A", 0x07}}},
    {"SixteenParamsAccepted", Csi("0;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31m") + "A", 1, 2, 0x0C,
     {{1, 1, "A", 0x0C}}},
    {"OverlongSequenceSkipped", Csi(std::string(100, '1') + "H") + "A", 1, 2, 0x07, {{1, 1, "A "}}},
    // A byte that cannot belong to a sequence ends it and counts by itself.
    {"ControlBreaksSequence", Csi("5;") + "\rX", 1, 2, 0x07, {{1, 1, "X"}}},
    {"HighByteBreaksSequence", Csi("12") + "\xb0" + "A", 1, 3, 0x07, {{1, 1, "\xb0" "A"}}},
    {"LineFeedBreaksEscape", "AB" + kEsc + "\nC", 2, 4, 0x07, {{2, 3, "C"}}},
};

class AnsiTable : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiTable, LeavesScreenAsExpected) {
  const AnsiCase& c = GetParam();
  TextScreen screen;
  AnsiInterpreter ansi(screen);
  ansi.Feed(c.input);
  EXPECT_EQ(screen.CursorRow(), c.cursorRow);
  EXPECT_EQ(screen.CursorCol(), c.cursorCol);
  // This is the current colour, which later glyphs would take, and not the colour of any one cell.
  EXPECT_EQ(screen.Attr(), c.attr);
  for (const Glyphs& g : c.expect) {
    for (size_t i = 0; i < g.text.size(); ++i) {
      // Expected bytes are compared cell by cell, moving right from the case's start column.
      const Cell cell = screen.At(g.row, g.col + static_cast<int>(i));
      // Both sides are compared as unsigned bytes, so high glyphs such as 0xC9 match the cell's
      // uint8_t.
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(g.text[i])) << "row " << g.row << " col " << g.col + i;
      if (g.attr >= 0) {
        EXPECT_EQ(cell.attr, g.attr) << "row " << g.row << " col " << g.col + i;
      }
    }
  }
}

// Test names come from the case names, so every name in the table must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Sequences, AnsiTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The door's text window: rows 1-23 scroll, the status rows stay.
class AnsiWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window covers rows 1 to 23; rows 24 and 25 lie outside it and must never move.
    screen.SetWindow(1, 23);
    // Row n's first cell holds the nth letter, A on row 1 through Y on row 25, so a one-row scroll
    // shows up as each letter moving up a row.
    for (int row = 1; row <= 25; ++row) screen.Put(row, 1, Cell{static_cast<uint8_t>('A' + row - 1), 0x07});
  }
  TextScreen screen;
  AnsiInterpreter ansi{screen};
};

TEST_F(AnsiWindow, LineFeedOnBottomRowScrollsOnlyTheWindow) {
  // A line feed on row 23, the window's bottom, shifts rows 1-23 up by one: B reaches row 1 and W
  // reaches row 22. Row 23 is blanked in the current 0x17 (37 on 44), while X and Y stay on rows
  // 24 and 25.
  ansi.Feed(Csi("0;37;44m") + Csi("23;1H") + "\r\n");
  EXPECT_EQ(screen.At(1, 1).ch, 'B');
  EXPECT_EQ(screen.At(22, 1).ch, 'W');
  EXPECT_EQ(screen.At(23, 1), (Cell{' ', 0x17}));  // new line in the current colour
  EXPECT_EQ(screen.At(24, 1).ch, 'X');
  EXPECT_EQ(screen.At(25, 1).ch, 'Y');
  EXPECT_EQ(screen.CursorRow(), 23);
}

TEST_F(AnsiWindow, TextPastBottomRightScrollsWhenTheNextGlyphComes) {
  // "ab" fills columns 79 and 80 of the bottom row. Only the third glyph forces the scroll, after
  // which both letters sit on row 22.
  ansi.Feed(Csi("23;79H") + "ab");
  EXPECT_EQ(screen.At(1, 1).ch, 'A') << "filling the last cell must not scroll yet";
  ansi.Feed("c");
  EXPECT_EQ(screen.At(1, 1).ch, 'B');
  EXPECT_EQ(screen.At(22, 79).ch, 'a');
  EXPECT_EQ(screen.At(22, 80).ch, 'b');
  EXPECT_EQ(screen.At(23, 1).ch, 'c');
  EXPECT_EQ(screen.At(24, 1).ch, 'X');
}

TEST_F(AnsiWindow, ClearScreenClearsOnlyTheWindow) {
  // Even when the clear is sent from row 24, outside the window, it blanks only rows 1-23 and
  // homes the cursor to 1,1.
  ansi.Feed(Csi("24;5H") + Csi("2J"));
  EXPECT_EQ(screen.At(23, 1).ch, ' ');
  EXPECT_EQ(screen.At(24, 1).ch, 'X');
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(AnsiWindow, LineFeedsBelowTheWindowNeverScrollIt) {
  // From row 24, the first line feed reaches row 25 and the next two stay there instead of
  // scrolling.
  ansi.Feed(Csi("24;1H") + "\n\n\n");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.At(1, 1).ch, 'A');
}

TEST(AnsiFeed, SequenceSplitAcrossCalls) {
  TextScreen screen;
  AnsiInterpreter ansi(screen);
  // The splits fall after ESC, inside a number ("5;1" then "0" make 10) and inside a parameter
  // list, yet the result must be position 5;10 in bold red, 0x0C.
  for (const char* part : {"\x1b", "[", "5;1", "0", "H", "\x1b[1;3", "1mX"}) ansi.Feed(part);
  EXPECT_EQ(screen.At(5, 10), (Cell{'X', 0x0C}));
}

TEST(AnsiFeed, ByteByByteMatchesWholeFeed) {
  std::string stream;
  // The whole table runs as one stream, so the state left by one case (colour, saved cursor,
  // cut-off sequences) carries into the next.
  for (const AnsiCase& c : kCases) stream += c.input;
  TextScreen whole;
  AnsiInterpreter(whole).Feed(stream);
  TextScreen bytewise;
  AnsiInterpreter ansi(bytewise);
  for (char ch : stream) ansi.Feed(std::string_view(&ch, 1));
  // The two screens must match as wholes.
  EXPECT_TRUE(whole == bytewise);
}

TEST(AnsiFeed, RandomBytesKeepTheCursorOnScreen) {
  // The fixed seed gives the same byte stream on every run, so any failure repeats.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  const char alphabet[] = "\x1b[;0123456789HfABCDJKmsu\r\n\b\t";
  TextScreen screen;
  screen.SetWindow(1, 23);
  AnsiInterpreter ansi(screen);
  for (int i = 0; i < 20000; ++i) {
    const int b = byte(rng);
    // Mostly sequence material, so deep parser paths are reached.
    const char ch = b < 200 ? alphabet[b % (sizeof alphabet - 1)] : static_cast<char>(b);
    ansi.Feed(std::string_view(&ch, 1));
    // The cursor bounds are checked after every single byte, not only at the end.
    ASSERT_GE(screen.CursorRow(), 1);
    ASSERT_LE(screen.CursorRow(), TextScreen::kRows);
    ASSERT_GE(screen.CursorCol(), 1);
    ASSERT_LE(screen.CursorCol(), TextScreen::kCols);
  }
}

}  // namespace
}  // namespace rb
