// BoxIt: the frame, title, fill and shadow, as the caller's terminal
// receives them and as the local screen shows them.
#include "screen/box.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_screen.h"

namespace rb {
namespace {

// Prefixes ESC to an ANSI control sequence.
std::string E(const std::string& seq) { return "\x1b" + seq; }
// Builds the cursor-position sequence ESC[row;colf. For example, Pos(2, 3) is ESC[2;3f.
std::string Pos(int row, int col) {
  return E("[" + std::to_string(row) + ";" + std::to_string(col) + "f");
}
// Returns n copies of one byte. Values above 127, such as the CP437 frame byte 0xCD, are narrowed
// to char.
std::string Rep(int ch, int n) { return std::string(static_cast<size_t>(n), static_cast<char>(ch)); }
// One Display of a piece: position, colour, text, reset.
std::string Piece(int row, int col, const std::string& sgr, const std::string& text) {
  // This matches how BoxIt sends each run of cells: position, colour, text, then reset. Comparing
  // whole pieces therefore checks both the order and the colour of the runs.
  return Pos(row, col) + E(sgr) + text + E("[0m");
}
// Packs the foreground into the low nibble and the background into the high nibble, as in the
// local screen's cell attribute. For example, Attr(14, 1) is 0x1E.
uint8_t Attr(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }

// Fills rows top..bottom, columns left..right of the local screen.
void Paint(TestScreen& ts, int top, int left, int bottom, int right, Cell c) {
  // Both ranges are inclusive, so Paint(ts, 6, 1, 6, 12, c) sets the 12 cells of row 6.
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) ts.console.Screen().Put(row, col, c);
  }
}

// Worked layout: the title is shown with one extra space on each side, giving 17 cells. The 77
// inner columns minus 17 and the two brackets leave 58 horizontals, 29 per side. So the title
// spans columns 32..48. The right shadow would take columns 80..81 but only 80 exists. The bottom
// shadow runs from column 3 to 80.
TEST(BoxIt, MainMenuOuterBoxByteForByte) {
  TestScreen ts;
  BoxIt(ts.out, {.top = 1,
                 .left = 1,
                 .bottom = 22,
                 .right = 79,
                 .style = 2,
                 .frameFg = 6,
                 .fillChar = 32,
                 .shadow = 0,
                 .title = "  Rattlebones  ",
                 .titleFg = 14});

  const std::string brown = "[0;33;40m";
  const std::string shadow = "[1;30;40m";  // dark grey: what was behind was light grey
  std::string want = Piece(1, 1, brown, "\xC9" + Rep(0xCD, 29) + "\xB5") +
                     Piece(1, 32, "[1;33;40m", "   Rattlebones   ") +
                     Piece(1, 49, brown, "\xC6" + Rep(0xCD, 29) + "\xBB");
  // Each middle row sends only the two borders and the shadow cell. The inside is not sent,
  // because no fill colours are given.
  for (int row = 2; row <= 21; ++row) {
    want += Piece(row, 1, brown, "\xBA") + Piece(row, 79, brown, "\xBA") +
            Piece(row, 80, shadow, " ");
  }
  // The bottom shadow on row 23 is offset two columns right (3..80), and it is sent as a single
  // 78-cell piece.
  want += Piece(22, 1, brown, "\xC8" + Rep(0xCD, 77) + "\xBC") + Piece(22, 80, shadow, " ") +
          Piece(23, 3, shadow, Rep(' ', 78));
  // The whole byte stream is compared, so any change in the order of pieces fails this test.
  EXPECT_EQ(ts.com.sent, want);
}

TEST(BoxIt, MainMenuOuterBoxCellForCell) {
  TestScreen ts;
  BoxIt(ts.out, {.top = 1,
                 .left = 1,
                 .bottom = 22,
                 .right = 79,
                 .style = 2,
                 .frameFg = 6,
                 .fillChar = 32,
                 .shadow = 0,
                 .title = "  Rattlebones  ",
                 .titleFg = 14});

  const std::string top = "\xC9" + Rep(0xCD, 29) + "\xB5" + "   Rattlebones   " + "\xC6" +
                          Rep(0xCD, 29) + "\xBB";
  EXPECT_EQ(ts.ScreenText(1, 1, 79), top);
  for (int col = 1; col <= 79; ++col) {
    // Columns 32..48 hold the spaces, the title and the padding, all in the title colour 14. Every
    // other top-row cell has the frame colour 6.
    const bool title = col >= 32 && col <= 48;
    EXPECT_EQ(ts.At(1, col).attr, title ? Attr(14, 0) : Attr(6, 0)) << col;
  }
  EXPECT_EQ(ts.At(1, 80), Cell{});  // the shadow starts a row down
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(ts.At(row, 1), (Cell{0xBA, Attr(6, 0)})) << row;
    EXPECT_EQ(ts.At(row, 79), (Cell{0xBA, Attr(6, 0)})) << row;
    EXPECT_EQ(ts.ScreenText(row, 2, 78), Rep(' ', 77)) << row;
    EXPECT_EQ(ts.At(row, 2).attr, Attr(7, 0)) << "no fill, row " << row;
    EXPECT_EQ(ts.At(row, 80), (Cell{' ', Attr(8, 0)})) << row;
  }
  EXPECT_EQ(ts.ScreenText(22, 1, 79), "\xC8" + Rep(0xCD, 77) + "\xBC");
  EXPECT_EQ(ts.At(22, 80), (Cell{' ', Attr(8, 0)}));
  // Columns 1 and 2 of row 23 stay untouched because the bottom shadow starts at left + 2.
  EXPECT_EQ(ts.At(23, 1), Cell{});
  EXPECT_EQ(ts.At(23, 2), Cell{});
  for (int col = 3; col <= 80; ++col) EXPECT_EQ(ts.At(23, col), (Cell{' ', Attr(8, 0)})) << col;
}

// The box covers rows 4..7 and columns 10..20. Its right shadow covers columns 21..22 on rows
// 5..8, and its bottom shadow covers row 8, columns 12..22. Shadow cells keep their characters and
// only lose brightness.
TEST(BoxIt, ShadowRepaintsWhatIsBehindDimmed) {
  TestScreen ts;
  // Behind the box's bottom shadow: yellow letters, the last one light blue.
  for (int col = 12; col <= 22; ++col) {
    ts.console.Screen().Put(8, col, Cell{static_cast<uint8_t>('A' + col - 12), Attr(14, 0)});
  }
  ts.console.Screen().Put(8, 22, Cell{'K', Attr(9, 0)});
  // Behind the right shadow of row 5: a white Q, then a light grey blank.
  ts.console.Screen().Put(5, 21, Cell{'Q', Attr(15, 0)});

  BoxIt(ts.out, {.top = 4,
                 .left = 10,
                 .bottom = 7,
                 .right = 20,
                 .style = 1,
                 .frameFg = 7,
                 .fillChar = 32,
                 .shadow = 0});

  // A segment takes the dimmed colour of its last cell: blue (9 - 8).
  EXPECT_EQ(ts.ScreenText(8, 12, 22), "ABCDEFGHIJK");
  // Even A..J, which were yellow (14), end with attribute 1 and not 14 - 8 = 6.
  for (int col = 12; col <= 22; ++col) EXPECT_EQ(ts.At(8, col).attr, Attr(1, 0)) << col;
  // The caller's terminal gets the eleven letters as one piece in dark blue.
  EXPECT_NE(ts.com.sent.find(Piece(8, 12, "[0;34;40m", "ABCDEFGHIJK")), std::string::npos);
  // Light grey (7) has nothing to lose: dark grey.
  EXPECT_EQ(ts.At(5, 21), (Cell{'Q', Attr(8, 0)}));
  EXPECT_EQ(ts.At(5, 22), (Cell{' ', Attr(8, 0)}));
  // Columns 11 and 23 lie just outside the bottom shadow's span of 12..22.
  EXPECT_EQ(ts.At(8, 11), Cell{});
  EXPECT_EQ(ts.At(8, 23), Cell{});
}

struct ShadowCase {
  // The value passed as BoxOptions::shadow.
  int16_t shadow;
  // Whether the cells behind are expected to be repainted.
  bool drawn;
};

class ShadowColour : public ::testing::TestWithParam<ShadowCase> {};

// The box spans rows 2..5 and columns 2..10. Its right shadow is rows 3..5, columns 11..12, and
// its bottom shadow is row 6, columns 4..12. The shadow value 0..7 becomes the background of those
// cells. Values 8 and -1 leave them as they were.
TEST_P(ShadowColour, BackgroundOrNone) {
  const ShadowCase& c = GetParam();
  TestScreen ts;
  const Cell behind{'m', Attr(12, 0)};
  Paint(ts, 2, 11, 6, 12, behind);  // right of the box
  Paint(ts, 6, 1, 6, 12, behind);   // below it
  BoxIt(ts.out, {.top = 2,
                 .left = 2,
                 .bottom = 5,
                 .right = 10,
                 .style = 1,
                 .frameFg = 7,
                 .fillChar = 32,
                 .shadow = c.shadow});

  // The light red (12) 'm' dims to red (4) on a background of shadow & 7.
  const Cell dimmed{'m', Attr(4, c.shadow & 7)};
  for (int row = 3; row <= 5; ++row) {
    for (int col = 11; col <= 12; ++col) {
      EXPECT_EQ(ts.At(row, col), c.drawn ? dimmed : behind) << row << "," << col;
    }
  }
  for (int col = 4; col <= 12; ++col) EXPECT_EQ(ts.At(6, col), c.drawn ? dimmed : behind) << col;
  // These two cells sit outside the shadow: it starts one row below the top and two columns right
  // of the left edge.
  EXPECT_EQ(ts.At(6, 3), behind);
  EXPECT_EQ(ts.At(2, 11), behind);
  if (!c.drawn) {
    const std::string bottom = Piece(5, 2, "[0;37;40m", "\xC0" + Rep(0xC4, 7) + "\xD9");
    // With no shadow drawn, the bottom frame row is the last thing sent.
    EXPECT_EQ(ts.com.sent.substr(ts.com.sent.size() - bottom.size()), bottom);
  }
}

INSTANTIATE_TEST_SUITE_P(BoxIt, ShadowColour,
                         ::testing::Values(ShadowCase{0, true}, ShadowCase{3, true},
                                           ShadowCase{7, true}, ShadowCase{8, false},
                                           ShadowCase{-1, false}));

TEST(BoxIt, AtTheRightEdgeOnlyExistingColumnsGetAShadow) {
  TestScreen ts;
  BoxIt(ts.out, {.top = 3,
                 .left = 70,
                 .bottom = 6,
                 .right = 80,
                 .style = 1,
                 .frameFg = 7,
                 .fillChar = 32,
                 .shadow = 0});
  // Nothing spills over the right side: the frame keeps column 80.
  for (int row = 4; row <= 5; ++row) EXPECT_EQ(ts.At(row, 80), (Cell{0xB3, Attr(7, 0)})) << row;
  EXPECT_EQ(ts.At(6, 80), (Cell{0xD9, Attr(7, 0)}));
  EXPECT_EQ(ts.At(7, 71), Cell{});
  for (int col = 72; col <= 80; ++col) EXPECT_EQ(ts.At(7, col), (Cell{' ', Attr(8, 0)})) << col;
  // No shadow colour is ever sent for column 80 on the box's side rows.
  EXPECT_EQ(ts.com.sent.find(Pos(4, 80) + E("[1;30;40m")), std::string::npos);
}

TEST(BoxIt, InColumn79TheShadowHasOneColumn) {
  TestScreen ts;
  BoxIt(ts.out, {.top = 3,
                 .left = 70,
                 .bottom = 6,
                 .right = 79,
                 .style = 1,
                 .frameFg = 7,
                 .fillChar = 32,
                 .shadow = 0});
  // With right = 79, the right shadow has only column 80, on rows 4..6. The bottom shadow still
  // covers 72..80.
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(ts.At(row, 80), (Cell{' ', Attr(8, 0)})) << row;
  for (int col = 72; col <= 80; ++col) EXPECT_EQ(ts.At(7, col), (Cell{' ', Attr(8, 0)})) << col;
}

// --- Title ---------------------------------------------------------------------

struct TitleCase {
  std::string title;
  // The horizontal runs share what is left of the inner width 18 after the two brackets and the
  // title with its spaces.
  int leftRun, rightRun;  // horizontals before and after the bracketed title
};

class Title : public ::testing::TestWithParam<TitleCase> {};

// Worked splits: "Odd" is shown as 5 cells, 18 - 2 - 5 = 11, giving 5 left and 6 right. "Even" is
// shown as 6 cells, leaving 10, split 5/5. A 14-letter title fills the width with no horizontals.
// A 13-letter title leaves one, which goes to the right.
TEST_P(Title, CentredWithTheOddHorizontalOnTheRight) {
  const TitleCase& c = GetParam();
  TestScreen ts;
  BoxOptions box{.top = 2,
                 .left = 1,
                 .bottom = 6,
                 .right = 20,
                 .style = 1,
                 .frameFg = 7,
                 .fillChar = 32,
                 .title = c.title,
                 .titleFg = 14,
                 .titleBg = 1};  // inner width 18
  BoxIt(ts.out, box);
  // A title that fits is left unchanged in the caller's BoxOptions.
  EXPECT_EQ(box.title, c.title);
  const std::string shown = " " + c.title + " ";
  EXPECT_EQ(ts.ScreenText(2, 1, 20),
            "\xDA" + Rep(0xC4, c.leftRun) + "\xB4" + shown + "\xC3" + Rep(0xC4, c.rightRun) + "\xBF");
  EXPECT_EQ(ts.At(2, 21), Cell{});
  // The corner is column 1, then leftRun horizontals, then the bracket at 2 + leftRun, so the
  // first shown cell is 3 + leftRun.
  const int first = 3 + c.leftRun;
  for (int col = first; col < first + static_cast<int>(shown.size()); ++col) {
    EXPECT_EQ(ts.At(2, col).attr, Attr(14, 1)) << col;
  }
}

INSTANTIATE_TEST_SUITE_P(BoxIt, Title,
                         ::testing::Values(TitleCase{"Odd", 5, 6}, TitleCase{"Even", 5, 5},
                                           TitleCase{"ABCDEFGHIJKLMN", 0, 0},
                                           TitleCase{"ABCDEFGHIJKLM", 0, 1}));

// 15 letters plus two spaces plus two brackets make 19, which is more than 18. The title is not
// drawn, the caller's field is cleared, and the top row becomes plain horizontals.
TEST(BoxIt, TitleThatDoesNotFitIsEmptiedInTheCallersVariable) {
  TestScreen ts;
  BoxOptions box{.top = 2,
                 .left = 1,
                 .bottom = 6,
                 .right = 20,
                 .style = 1,
                 .frameFg = 7,
                 .fillChar = 32,
                 .title = "ABCDEFGHIJKLMNO",  // inner width 18 holds 14
                 .titleFg = 14,
                 .titleBg = 1};
  BoxIt(ts.out, box);
  EXPECT_EQ(box.title, "");
  EXPECT_EQ(ts.ScreenText(2, 1, 20), "\xDA" + Rep(0xC4, 18) + "\xBF");
}

// The boxes have zero width, lie off the screen, or have negative corners. The test only requires
// that BoxIt returns and leaves the tracked cursor within rows 1..23 and columns 1..80. The
// one-cell box also clears its title.
TEST(BoxIt, DegenerateBoxesDoNotBreak) {
  TestScreen ts;
  BoxOptions box{.top = 5,
                 .left = 10,
                 .bottom = 5,
                 .right = 10,  // right < left + 1
                 .style = 1,
                 .frameFg = 7,
                 .fillFg = 1,
                 .fillBg = 1,
                 .fillChar = 65,
                 .shadow = 0,
                 .title = "T",
                 .titleFg = 7};
  BoxIt(ts.out, box);
  EXPECT_EQ(box.title, "");
  BoxIt(ts.out, {.top = 30,
                 .left = 90,
                 .bottom = 40,
                 .right = 100,
                 .style = 2,
                 .frameFg = 7,
                 .fillFg = 1,
                 .fillBg = 1,
                 .fillChar = 65,
                 .shadow = 0,
                 .titleFg = 7});  // off the screen
  BoxIt(ts.out, {.top = -5,
                 .left = -5,
                 .bottom = 2,
                 .right = 3,
                 .style = 3,
                 .frameFg = 7,
                 .fillFg = 1,
                 .fillBg = 1,
                 .fillChar = 65,
                 .shadow = 0,
                 .titleFg = 7});
  EXPECT_TRUE(ts.display.CursorRow >= 1 && ts.display.CursorRow <= 23);
  EXPECT_TRUE(ts.display.CursorCol >= 1 && ts.display.CursorCol <= 80);
}

// --- Styles and fill -------------------------------------------------------------

struct StyleCase {
  int16_t style;
  // Eight frame bytes in the order the test indexes them: k[0]..k[3] are corners, k[4] is
  // vertical, k[5] is horizontal, k[6]/k[7] are brackets.
  std::string chars;  // corners tl tr bl br, vertical, horizontal, brackets left right
};

class Style : public ::testing::TestWithParam<StyleCase> {};

// The '.' background shows exactly which cells BoxIt writes. Inner width 9 minus two brackets and
// " T " leaves 4 horizontals, 2 per side. So the title cells are columns 6..8.
TEST_P(Style, FrameCharactersInTheFrameColours) {
  const StyleCase& c = GetParam();
  const std::string& k = c.chars;
  TestScreen ts;
  Paint(ts, 1, 1, 7, 14, Cell{'.', Attr(7, 0)});
  BoxIt(ts.out, {.top = 2,
                 .left = 2,
                 .bottom = 5,
                 .right = 12,
                 .style = c.style,
                 .frameFg = 14,
                 .frameBg = 1,
                 .fillChar = 32,
                 .title = "T",
                 .titleFg = 15,
                 .titleBg = 4});  // inner width 9
  const uint8_t frame = Attr(14, 1);

  EXPECT_EQ(ts.ScreenText(2, 1, 13),
            "." + k.substr(0, 1) + Rep(k[5], 2) + k[6] + " T " + k[7] + Rep(k[5], 2) + k[1] + ".");
  for (int row = 3; row <= 4; ++row) {
    // The inside keeps its dots because no fill colours are given.
    EXPECT_EQ(ts.ScreenText(row, 1, 13), "." + k.substr(4, 1) + Rep('.', 9) + k[4] + ".") << row;
    EXPECT_EQ(ts.At(row, 2).attr, frame);
    EXPECT_EQ(ts.At(row, 12).attr, frame);
  }
  EXPECT_EQ(ts.ScreenText(5, 1, 13), "." + k.substr(2, 1) + Rep(k[5], 9) + k[3] + ".");
  for (int col = 2; col <= 12; ++col) {
    EXPECT_EQ(ts.At(5, col).attr, frame) << col;
    EXPECT_EQ(ts.At(2, col).attr, col >= 6 && col <= 8 ? Attr(15, 4) : frame) << col;
  }
  EXPECT_EQ(ts.ScreenText(6, 1, 14), Rep('.', 14));
  // The first bytes sent position the top-left corner and set bright yellow on blue. Frame colour
  // 14 maps to 1;33 and background 1 maps to 44. The colour sequence is 10 bytes long.
  EXPECT_EQ(ts.com.sent.substr(0, Pos(2, 2).size() + 10),
            Pos(2, 2) + E("[1;33;44m"));
}

// Styles 0 and 5, outside 1..4, draw a space for every frame character.
INSTANTIATE_TEST_SUITE_P(
    BoxIt, Style,
    ::testing::Values(StyleCase{1, "\xDA\xBF\xC0\xD9\xB3\xC4\xB4\xC3"},
                      StyleCase{2, "\xC9\xBB\xC8\xBC\xBA\xCD\xB5\xC6"},
                      StyleCase{3, "\xD6\xB7\xD3\xBD\xBA\xC4\xB4\xC3"},
                      StyleCase{4, "\xD5\xB8\xD4\xBE\xB3\xCD\xB5\xC6"},
                      StyleCase{0, "        "}, StyleCase{5, "        "}),
    [](const auto& info) { return "Style" + std::to_string(info.param.style); });

TEST(BoxIt, FillPaintsTheInsideAndLeavesItsColourCurrent) {
  TestScreen ts;
  BoxIt(ts.out, {.top = 2,
                 .left = 2,
                 .bottom = 5,
                 .right = 12,
                 .style = 1,
                 .frameFg = 7,
                 .fillFg = 14,
                 .fillBg = 1,
                 .fillChar = 177});
  for (int row = 3; row <= 4; ++row) {
    EXPECT_EQ(ts.ScreenText(row, 3, 11), Rep(177, 9)) << row;
    for (int col = 3; col <= 11; ++col) EXPECT_EQ(ts.At(row, col).attr, Attr(14, 1));
  }
  // Each inner row is sent as left border, fill run, right border, with each fill run positioned
  // and reset on its own.
  EXPECT_NE(ts.com.sent.find(Piece(3, 2, "[0;37;40m", "\xB3") + Pos(3, 3) + E("[1;33;44m") +
                             Rep(177, 9) + E("[0m") + Piece(3, 12, "[0;37;40m", "\xB3")),
            std::string::npos);
  // The console is left in the fill colour after the box is drawn.
  EXPECT_EQ(ts.console.Screen().Attr(), Attr(14, 1));
}

// A fill character without fillFg and fillBg does not repaint the inside. The dots painted
// beforehand survive.
TEST(BoxIt, NoFillColoursMeansNoFillWhateverTheCharacter) {
  TestScreen ts;
  Paint(ts, 3, 3, 4, 11, Cell{'.', Attr(7, 0)});
  BoxIt(ts.out,
        {.top = 2, .left = 2, .bottom = 5, .right = 12, .style = 1, .frameFg = 7, .fillChar = 177});
  EXPECT_EQ(ts.ScreenText(3, 3, 11), Rep('.', 9));
  EXPECT_EQ(ts.console.Screen().Attr(), Attr(15, 0));
}

}  // namespace
}  // namespace rb
