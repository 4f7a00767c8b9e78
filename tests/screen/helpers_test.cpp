// The small screen helpers: ClrEol, ScrSave, BigText, LocalBackspace, the
// waits, the file tests and colour attribute packing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_queries.h"
#include "platform/font8x8.h"
#include "screen/clr_eol.h"
#include "screen/local_screen.h"
#include "screen/scr_save.h"
#include "screen/waits.h"
#include "support/test_screen.h"

namespace rb {
namespace {

// Prefixes ESC so the expected output reads as the ANSI sequences the line should carry.
std::string E(const std::string& seq) { return "\x1b" + seq; }
// Builds a cursor-position sequence, so Pos(5, 10) gives ESC "[5;10f".
std::string Pos(int row, int col) {
  return E("[" + std::to_string(row) + ";" + std::to_string(col) + "f");
}
// Foreground goes in the low nibble and background in the high one, so Attr(15, 1) is 0x1F and
// Attr(14, 0) is 14.
uint8_t Attr(int fg, int bg) { return static_cast<uint8_t>(fg | (bg << 4)); }

// Writes straight into the console's screen buffer across all 80 columns, so any cell a helper
// later changes or leaves alone can be told apart.
void PaintRow(TestScreen& ts, int row, Cell c) {
  for (int col = 1; col <= 80; ++col) ts.console.Screen().Put(row, col, c);
}

// --- ClrEol --------------------------------------------------------------------

class ClrEolOutside : public ::testing::TestWithParam<std::pair<int16_t, int16_t>> {};

// Each parameter lies outside rows 1-23 or columns 1-80. ClrEol must then send nothing, leave
// every local cell as it was and keep the tracked cursor at 7,9.
TEST_P(ClrEolOutside, DoesNothingAtAll) {
  TestScreen ts;
  PaintRow(ts, 23, Cell{'x', Attr(14, 0)});
  ts.display.CursorRow = 7;
  ts.display.CursorCol = 9;
  // A full copy, so the check below compares all 25 rows rather than only the painted one.
  const TextScreen before = ts.console.Screen();
  // The third argument is the background colour of the blanked cells.
  ClrEol(ts.out, GetParam().first, GetParam().second, 1);
  EXPECT_EQ(ts.com.sent, "");
  EXPECT_TRUE(ts.console.Screen() == before);
  EXPECT_EQ(ts.display.CursorRow, 7);
  EXPECT_EQ(ts.display.CursorCol, 9);
}

INSTANTIATE_TEST_SUITE_P(ClrEol, ClrEolOutside,
                         ::testing::Values(std::pair<int16_t, int16_t>{24, 1},
                                           std::pair<int16_t, int16_t>{0, 5},
                                           std::pair<int16_t, int16_t>{-1, 5},
                                           std::pair<int16_t, int16_t>{5, 0},
                                           std::pair<int16_t, int16_t>{5, 81},
                                           std::pair<int16_t, int16_t>{23, -3}));

TEST(ClrEol, ClearsTheRestOfTheLineOnBothScreens) {
  TestScreen ts;
  PaintRow(ts, 5, Cell{'x', Attr(14, 0)});
  PaintRow(ts, 6, Cell{'y', Attr(14, 0)});
  ClrEol(ts.out, 5, 10, 1);

  // Black on black followed by a reset brackets the clear on both sides in the expected stream.
  const std::string blackReset = E("[0;30;40m") + E("[0m");
  // The line gets: go to the start column, reset, bright white on the chosen background, erase to
  // end of line, then go back to the start column and reset again.
  EXPECT_EQ(ts.com.sent, Pos(5, 10) + blackReset + E("[1;37;44m") + E("[0K") + Pos(5, 10) +
                             blackReset);
  EXPECT_EQ(ts.ScreenText(5, 1, 9), std::string(9, 'x'));
  // Columns 10-80 become blanks in colour 15 on background 1, while columns 1-9 keep their 'x'.
  for (int col = 10; col <= 80; ++col) EXPECT_EQ(ts.At(5, col), (Cell{' ', Attr(15, 1)})) << col;
  EXPECT_EQ(ts.ScreenText(6, 1, 80), std::string(80, 'y'));
  // The tracked cursor and the local screen's cursor both end at the column where clearing began.
  EXPECT_EQ(ts.display.CursorRow, 5);
  EXPECT_EQ(ts.display.CursorCol, 10);
  EXPECT_EQ(ts.console.Screen().CursorRow(), 5);
  EXPECT_EQ(ts.console.Screen().CursorCol(), 10);
}

TEST(ClrEol, OnTheLastRowTheWindowDoesNotScroll) {
  TestScreen ts;
  PaintRow(ts, 1, Cell{'t', Attr(7, 0)});
  PaintRow(ts, 22, Cell{'u', Attr(7, 0)});
  PaintRow(ts, 23, Cell{'v', Attr(7, 0)});
  // Row 23 is the last row ClrEol accepts. Clearing it must not push rows 1 and 22 up, as writing
  // to the bottom of a scrolling window could.
  ClrEol(ts.out, 23, 1, 0);
  EXPECT_EQ(ts.ScreenText(1, 1, 80), std::string(80, 't'));
  EXPECT_EQ(ts.ScreenText(22, 1, 80), std::string(80, 'u'));
  EXPECT_EQ(ts.ScreenText(23, 1, 80), std::string(80, ' '));
}

TEST(ClrEol, LocalOnlyKeepsTheTrackedPosition) {
  TestScreen ts;
  // With LocalOnly set, the clear happens only on the local screen.
  ts.caller.LocalOnly = true;
  ts.display.CursorRow = 3;
  ts.display.CursorCol = 7;
  PaintRow(ts, 10, Cell{'x', Attr(7, 0)});
  // Clearing from 10,5 with background 2 must neither send bytes nor move either cursor away from
  // 3,7.
  ClrEol(ts.out, 10, 5, 2);
  EXPECT_EQ(ts.com.sent, "");
  EXPECT_EQ(ts.ScreenText(10, 1, 4), "xxxx");
  for (int col = 5; col <= 80; ++col) EXPECT_EQ(ts.At(10, col), (Cell{' ', Attr(15, 2)})) << col;
  EXPECT_EQ(ts.display.CursorRow, 3);
  EXPECT_EQ(ts.display.CursorCol, 7);
  EXPECT_EQ(ts.console.Screen().CursorRow(), 3);
  EXPECT_EQ(ts.console.Screen().CursorCol(), 7);
}

// --- ScrSave -------------------------------------------------------------------

TEST(ScrSave, CharacterLowByteAttributeHighByteRowByRow) {
  // Cell (row, col) lands at index (row-1)*80 + (col-1), so 2,1 is 80 and 25,80 is 1999. Each word
  // holds the attribute in its high byte and the character in its low one, so 'A' in 0x1E reads
  // 0x1E41.
  TestScreen ts;
  ts.console.Screen().Put(1, 1, Cell{'A', 0x1E});
  ts.console.Screen().Put(2, 1, Cell{'B', 0x07});
  ts.console.Screen().Put(25, 80, Cell{'Z', 0xCF});
  SavedScreen saved{};
  ScrSave(ts.console.Screen(), saved);
  EXPECT_EQ(saved[0], 0x1E41);
  // Cell 1,2 was never written, and a fresh screen holds a blank in attribute 7 there.
  EXPECT_EQ(saved[1], 0x0720);
  EXPECT_EQ(saved[80], 0x0742);
  EXPECT_EQ(saved[1999], 0xCF5A);
}

// --- BigText -------------------------------------------------------------------

// Rows 1-25 painted with dots, so every cell BigText leaves alone shows.
TestScreen& Dotted(TestScreen& ts) {
  // Fills all 25 rows, including the status row that PaintRow callers elsewhere leave alone.
  for (int row = 1; row <= 25; ++row) PaintRow(ts, row, Cell{'.', Attr(7, 0)});
  return ts;
}

// Each letter is an 8x8 glyph placed 8 columns after the one before. Glyph row r goes to screen
// row 8+r, and bit b, counted from the high bit, goes to column 20 + i*8 + b. Only set bits are
// written, so the dots show through the gaps.
TEST(BigText, ErrorBannerSetsTheFontsBitsOnly) {
  TestScreen ts;
  Dotted(ts);
  const std::string text = "ERROR!";
  BigText(ts.console.Screen(), text, "#", 8, 20, 0x8C);
  const Cell ink{'#', 0x8C};
  const Cell dot{'.', Attr(7, 0)};
  for (size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = Font8x8Glyph(static_cast<uint8_t>(text[i]));
    int inked = 0;
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        const bool set = (glyph[r] & (0x80 >> b)) != 0;
        const int col = 20 + static_cast<int>(i) * 8 + b;
        EXPECT_EQ(ts.At(8 + r, col), set ? ink : dot) << text[i] << " row " << r << " bit " << b;
        inked += set;
      }
    }
    // Guards against a blank glyph, which would let the cell check above pass without drawing
    // anything.
    EXPECT_GT(inked, 0) << "the font has no glyph for " << text[i];
  }
  EXPECT_EQ(ts.ScreenText(7, 1, 80), std::string(80, '.'));
  EXPECT_EQ(ts.ScreenText(16, 1, 80), std::string(80, '.'));
  // Six letters cover columns 20-67, so columns 1-19 and 68-80 of a glyph row, and rows 7 and 16,
  // must stay dotted.
  EXPECT_EQ(ts.ScreenText(10, 1, 19), std::string(19, '.'));
  EXPECT_EQ(ts.ScreenText(10, 68, 80), std::string(13, '.'));
  EXPECT_EQ(ts.com.sent, "");  // the caller never sees it
}

TEST(BigText, EmptyFillIsTheSolidBlock) {
  TestScreen ts;
  // An empty fill string makes BigText use character 219 for set bits.
  BigText(ts.console.Screen(), "I", "", 1, 1, 0x0F);
  bool any = false;
  for (int row = 1; row <= 8; ++row) {
    for (int col = 1; col <= 8; ++col) {
      const Cell c = ts.At(row, col);
      // A fresh screen holds blanks, so any non-blank cell was drawn and must carry the block in
      // colour 0x0F.
      if (c.ch != ' ') {
        EXPECT_EQ(c, (Cell{219, 0x0F}));
        any = true;
      }
    }
  }
  EXPECT_TRUE(any);
}

TEST(BigText, EmptyTextDrawsNothing) {
  TestScreen ts;
  Dotted(ts);
  const TextScreen before = ts.console.Screen();
  BigText(ts.console.Screen(), "", "#", 8, 20, 0x0C);
  EXPECT_TRUE(ts.console.Screen() == before);
}

TEST(BigText, LettersBeyondTheEdgesAreCutNotWrapped) {
  TestScreen ts;
  Dotted(ts);
  // At 20,75 only glyph rows 0-5 and bits 0-5 of the first letter fit on screen. The rest must be
  // dropped, not wrapped to the left edge or to the top.
  BigText(ts.console.Screen(), "MWMW", "#", 20, 75, 0x0C);  // right and bottom edges
  BigText(ts.console.Screen(), "MW", "#", -4, -5, 0x0C);    // left and top edges
  // Starting far past column 80 must draw nothing, and column arithmetic must not wrap around into
  // the visible area.
  BigText(ts.console.Screen(), "MW", "#", 1, 32000, 0x0C);
  // Only the visible parts of the first letters changed.
  for (int row = 21; row <= 25; ++row) EXPECT_EQ(ts.ScreenText(row, 1, 74), std::string(74, '.'));
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(ts.ScreenText(row, 12, 80), std::string(69, '.'));
  // None of the three calls may touch rows 5-19, which a wrapped letter would reach.
  for (int row = 5; row <= 19; ++row) EXPECT_EQ(ts.ScreenText(row, 1, 80), std::string(80, '.'));
  const auto& m = Font8x8Glyph('M');
  // Row 20 holds the top row of 'M', cut to the six bits that fit in columns 75-80.
  for (int b = 0; b < 6; ++b) {
    const bool set = (m[0] & (0x80 >> b)) != 0;
    EXPECT_EQ(ts.At(20, 75 + b).ch, set ? '#' : '.') << b;
  }
}

// --- LocalBackspace ---------------------------------------------------------------

struct BackspaceCase {
  // Each case gives a starting cursor and where the backspace should land. The target cell is
  // pre-set to 'x' so the blanking shows.
  const char* name;
  int row, col;
  bool wrapPending;  // a glyph was just written in column 80
  int wantRow, wantCol;
};

class Backspace : public ::testing::TestWithParam<BackspaceCase> {};

TEST_P(Backspace, BlanksTheCellOneBack) {
  const BackspaceCase& c = GetParam();
  TestScreen ts;
  Dotted(ts);
  ts.console.Screen().Put(c.wantRow, c.wantCol, Cell{'x', Attr(14, 1)});
  // Writing in columns 79 and 80 leaves the cursor held at column 80 with a wrap pending. A
  // backspace then blanks column 80 itself, not column 79.
  if (c.wrapPending) {
    ts.console.Screen().SetCursor(c.row, 79);
    ts.console.Screen().SetColor(14, 1);
    ts.console.Screen().WriteGlyph('.');
    ts.console.Screen().WriteGlyph('x');
  } else {
    ts.console.Screen().SetCursor(c.row, c.col);
  }
  // Starts at zero so the checks prove LocalBackspace wrote both outputs.
  int16_t row = 0, col = 0;
  LocalBackspace(ts.console.Screen(), row, col);
  EXPECT_EQ(row, c.wantRow);
  EXPECT_EQ(col, c.wantCol);
  EXPECT_EQ(ts.At(c.wantRow, c.wantCol), (Cell{' ', Attr(14, 1)}));
  EXPECT_EQ(ts.console.Screen().CursorRow(), c.wantRow);
  EXPECT_EQ(ts.console.Screen().CursorCol(), c.wantCol);
  EXPECT_EQ(ts.com.sent, "");
}

// Column 1 steps back to column 80 of the row above, even from the status row 25. At 1,1 there is
// nowhere to go, so that cell is blanked in place.
INSTANTIATE_TEST_SUITE_P(LocalBackspace, Backspace,
                         ::testing::Values(BackspaceCase{"MidLine", 5, 10, false, 5, 9},
                                           BackspaceCase{"Column1", 5, 1, false, 4, 80},
                                           BackspaceCase{"TopLeftStays", 1, 1, false, 1, 1},
                                           BackspaceCase{"StatusRow", 25, 1, false, 24, 80},
                                           BackspaceCase{"AfterColumn80", 3, 80, true, 3, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Attributes and version -------------------------------------------------------

struct AttrCase {
  // Foreground 16-31 means the blinking colour; its extra bit becomes bit 7 of the byte. So 17 on
  // 1 packs to 0x80 + 0x10 + 1 = 145, and 31 on 7 packs to 255.
  int16_t fg, bg, attribute;
};

class Attribute : public ::testing::TestWithParam<AttrCase> {};

TEST_P(Attribute, PackAndUnpack) {
  const AttrCase& c = GetParam();
  // Preset to -1 so a PackAttr that writes nothing cannot pass.
  int16_t attribute = -1;
  PackAttr(c.fg, c.bg, attribute);
  EXPECT_EQ(attribute, c.attribute);
  int16_t fg = -1, bg = -1;
  // UnpackAttr takes its outputs first and the packed byte last, the reverse of PackAttr.
  UnpackAttr(fg, bg, c.attribute);
  EXPECT_EQ(fg, c.fg);
  EXPECT_EQ(bg, c.bg);
}

INSTANTIATE_TEST_SUITE_P(PackAttr, Attribute,
                         ::testing::Values(AttrCase{17, 1, 145}, AttrCase{7, 0, 7},
                                           AttrCase{15, 7, 127}, AttrCase{31, 7, 255},
                                           AttrCase{16, 0, 128}, AttrCase{0, 0, 0}));

TEST(PackAttr, EveryColourRoundTrips) {
  // The 32 foregrounds times 8 backgrounds are exactly the 256 byte values, so each pair must fall
  // in 0-255 and come back unchanged.
  for (int16_t fg = 0; fg <= 31; ++fg) {
    for (int16_t bg = 0; bg <= 7; ++bg) {
      int16_t attribute = 0, f = 0, b = 0;
      PackAttr(fg, bg, attribute);
      EXPECT_GE(attribute, 0);
      EXPECT_LE(attribute, 255);
      UnpackAttr(f, b, attribute);
      EXPECT_EQ(f, fg);
      EXPECT_EQ(b, bg);
    }
  }
}

TEST(PackAttr, OutOfRangeValuesStayInAByte) {
  int16_t attribute = 0;
  // Packing -1, -1 must still give a value inside one byte.
  PackAttr(-1, -1, attribute);
  EXPECT_EQ(attribute, 255);
  // 8 << 4 is 0x80, so an out-of-range background collides with the blink bit.
  PackAttr(0, 8, attribute);  // a background of 8 lands on the blink bit
  EXPECT_EQ(attribute, 128);
  int16_t fg = 0, bg = 0;
  // 0xF0 splits into blink bit plus foreground 0, read as 16, and background bits 4-6, read as 7.
  UnpackAttr(fg, bg, 0xF0);  // the background keeps three bits
  EXPECT_EQ(fg, 16);
  EXPECT_EQ(bg, 7);
}

TEST(DosVersion, ThreeOrLater) {
  int16_t major = 0, minor = -1;
  DosVersion(major, minor);
  EXPECT_GE(major, 3);
  EXPECT_GE(minor, 0);
}

// --- Waits ---------------------------------------------------------------------------

class CountingPresenter : public ScreenPresenter {
 public:
  // Counts screen refreshes, to show that a wait first shows the screen to the local sysop.
  void Present(const TextScreen&) override { ++presents; }
  int presents = 0;
};

TEST(WaitSeconds, ZeroReturnsAtOnce) {
  TestScreen ts;
  CountingPresenter presenter;
  ts.console.SetPresenter(&presenter);
  WaitSeconds(ts.out, 0);
  // A negative count is handled like zero: no sleep, but still one refresh per call.
  WaitSeconds(ts.out, -5);
  EXPECT_EQ(ts.clock.SleptMs(), 0);
  EXPECT_EQ(presenter.presents, 2);  // the sysop still sees the screen first
}

TEST(WaitSeconds, SleepsWholeSecondsIgnoringKeys) {
  TestScreen ts;
  CountingPresenter presenter;
  ts.console.SetPresenter(&presenter);
  // A queued key must neither shorten this wait nor be used up by it.
  ts.keyboard.Push("x");
  WaitSeconds(ts.out, 3);
  EXPECT_EQ(ts.clock.SleptMs(), 3000);
  // The test clock advanced by exactly the three seconds slept.
  EXPECT_EQ(ts.clock.Now().second, 3);
  EXPECT_EQ(presenter.presents, 1);
  EXPECT_FALSE(ts.keyboard.Empty());
}

TEST(WaitSecondsOrKey, KeyEndsTheWaitAndIsConsumed) {
  TestScreen ts;
  // Schedules a key to arrive 1.2 s into the wait, so the wait must end at 1200 ms and take that
  // key.
  ts.KeyAt(1.2, "x");
  WaitSecondsOrKey(ts.out, 2);
  EXPECT_EQ(ts.waiter.ElapsedMs(), 1200);
  EXPECT_TRUE(ts.keyboard.Empty());
}

TEST(WaitSecondsOrKey, WithoutAKeyTheFullTime) {
  TestScreen ts;
  // The key comes after the two-second wait has run out, so it is still pending afterwards.
  ts.KeyAt(5, "late");
  WaitSecondsOrKey(ts.out, 2);
  EXPECT_EQ(ts.waiter.ElapsedMs(), 2000);
  EXPECT_TRUE(ts.waiter.Pending());
}

TEST(WaitSecondsOrKey, KeyAlreadyWaitingReturnsAtOnce) {
  TestScreen ts;
  ts.keyboard.Push("x");
  WaitSecondsOrKey(ts.out, 2);
  EXPECT_EQ(ts.waiter.ElapsedMs(), 0);
  EXPECT_TRUE(ts.keyboard.Empty());
}

TEST(WaitSecondsOrKey, RunsAcrossMidnight) {
  // The wait starts half a second before midnight. It must still last 2000 ms even though the
  // clock's seconds of the day wrap to zero partway.
  TestScreen ts(LocalTime{2024, 1, 15, 23, 59, 59, 500});
  WaitSecondsOrKey(ts.out, 2);
  EXPECT_EQ(ts.waiter.ElapsedMs(), 2000);
}

// --- File tests ------------------------------------------------------------------------

class FileTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp makes a fresh directory, so each test gets its own Door.Sys and no left-over files.
    char pattern[] = "/tmp/rbscreenXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Mixed case on disk, so the lookups below must ignore case to find it.
    std::ofstream(dir_ + "/Door.Sys") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(FileTests, ExistingFileAnyCase) {
  // -1 means true and 0 means false for both functions.
  EXPECT_EQ(FileExists(dir_ + "/DOOR.SYS"), -1);
  EXPECT_EQ(FileExists(dir_ + "/door.sys"), -1);
  EXPECT_EQ(FileMissing(dir_ + "/DOOR.SYS"), 0);
}

TEST_F(FileTests, MissingFile) {
  EXPECT_EQ(FileExists(dir_ + "/NOFILE.DAT"), 0);
  EXPECT_EQ(FileMissing(dir_ + "/NOFILE.DAT"), -1);
  EXPECT_EQ(FileExists(dir_ + "/nodir/DOOR.SYS"), 0);
  EXPECT_EQ(FileMissing(dir_ + "/nodir/DOOR.SYS"), -1);
}

TEST_F(FileTests, EmptyNames) {
  EXPECT_EQ(FileExists(""), 0);
  EXPECT_EQ(FileMissing(""), -1);
  // A name that is only a zero byte is an empty name.
  EXPECT_EQ(FileMissing(std::string(1, '\0')), -1);
}

TEST_F(FileTests, NameEndsAtAZeroByte) {
  // Everything after the zero byte is ignored, so the trailing junk below still finds Door.Sys.
  const std::string name = dir_ + "/DOOR.SYS" + std::string(1, '\0');
  EXPECT_EQ(FileMissing(name), 0);
  EXPECT_EQ(FileExists(name + "junk"), -1);
}

TEST_F(FileTests, AFolderIsNotAFileButIsNotMissing) {
  // A directory is neither a file that exists nor a missing path, so both calls return 0.
  EXPECT_EQ(FileExists(dir_), 0);
  EXPECT_EQ(FileMissing(dir_), 0);
}

TEST_F(FileTests, FileExistsLooksAtTheFirst79Characters) {
  std::string name = dir_ + "/";
  // Pads the path with 'a' up to 79 characters. This relies on the directory from SetUp being
  // shorter than that.
  name += std::string(79 - name.size(), 'a');
  ASSERT_EQ(name.size(), 79u);
  std::ofstream(name) << "x";
  // FileExists finds the file from its first 79 characters, while FileMissing checks the whole
  // longer name and reports it missing.
  EXPECT_EQ(FileExists(name + ".EXTRA"), -1);
  EXPECT_EQ(FileMissing(name + ".EXTRA"), -1);
}

TEST_F(FileTests, DriveWithoutADiskIsNotThere) {
  // With no RATBON_DRIVE_Q in the environment, drive Q: leads nowhere, so the path is absent.
  unsetenv("RATBON_DRIVE_Q");
  EXPECT_EQ(FileExists("Q:\\NODISK\\FILE.DAT"), 0);
  EXPECT_EQ(FileMissing("Q:\\NODISK\\FILE.DAT"), -1);
}

}  // namespace
}  // namespace rb
