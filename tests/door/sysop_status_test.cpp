// The sysop's rows 24-25: every field of the status line at its column,
// the help line and its switches, and the rule that none of it ever goes
// to the caller.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "door/state.h"
#include "door/status_line.h"
#include "door/sysop_console.h"
#include "door/sysop_rows.h"
#include "support/test_session.h"

namespace rb {
namespace {

// Attributes use the text-mode layout, with the background in the high nibble and the foreground
// in the low; only the node number carries kNodeAttr.
constexpr uint8_t kGround = 0x70;     // black on light grey
constexpr uint8_t kNodeAttr = 0x4E;   // yellow on red
constexpr uint8_t kBlinkBlack = 0xF0; // blinking black on light grey

// An 80-column row of blanks with texts placed at 1-based columns.
std::string RowWith(const std::vector<std::pair<int, std::string>>& fields) {
  // Each replace overwrites exactly the text's length, so the row stays 80 wide; a later field
  // that overlaps an earlier one overwrites it.
  std::string row(80, ' ');
  for (const auto& [col, text] : fields) row.replace(col - 1, text.size(), text);
  return row;
}

// A caller at 12:00 who logged on at 11:50 and entered the door at noon.
struct StatusFixture : ::testing::Test {
  TestSession ts;
  // A reference into ts, so the fixture and the tests change the same session the status line
  // reads.
  Session& s = ts.s;
  // LogonMinute 710 and DoorStartMinute 720 are 11:50 and 12:00 in minutes since midnight; with
  // the clock at noon the caller has been online 720 - 710 = 10 minutes, shown as " 10" beside the
  // logon time.
  void SetUp() override {
    s.program.ProgramTitle = "Rattlebones";
    s.program.ProgramVersion = " Ver. 1.5";
    CallerRecord& c = s.caller;
    c.NodeNumber = 3;
    c.ConnectSpeed = "38400";
    c.ErrorCorrecting = true;
    c.UserName = "Test Caller";
    c.LogonTime = "11:50";
    c.LogonMinute = 710;
    c.EntryTimeLeft = 60;
    c.DropFileType = 3;
    c.LastCallDate = "01-10-24";
    c.SecurityLevel = 110;
    c.TimesOn = 7;
    c.Uploads = 2;
    c.Downloads = 15;
    s.startup.DoorStartMinute = 720;
    s.display.CursorRow = 5;
    s.display.CursorCol = 9;
  }
  std::string Row(int row) const { return ts.ScreenText(row); }
};

using SysopStatusLine = StatusFixture;

// Row 24 carries the node, the speed with E for error correction, the name, the title, minutes
// online and logon time; row 25 carries the last call date, security level, call and transfer
// counts, EntryTimeLeft 60 and the door start time.
TEST_F(SysopStatusLine, EveryFieldAtItsColumn) {
  StatusLine(s);
  EXPECT_EQ(Row(24), RowWith({{1, "3 (38400E) Test Caller"},
                              {30, "Rattlebones Ver. 1.5"},
                              {71, " 10"},
                              {75, "11:50"}}));
  EXPECT_EQ(Row(25), RowWith({{1, "G"},
                              {3, "(01-10-24)"},
                              {15, "Sec(0)=110"},
                              {27, "Times On= 7   Up:Dn=2:15"},
                              {60, "HOME=Help"},
                              {71, " 60"},
                              {75, "12:00"}}));
  // Only columns 1 and 2, the node number's width, take the red node colour; every other cell of
  // both rows is the grey ground.
  EXPECT_EQ(ts.At(24, 1).attr, kNodeAttr);
  EXPECT_EQ(ts.At(24, 2).attr, kNodeAttr);
  for (int col = 3; col <= 80; ++col) EXPECT_EQ(ts.At(24, col).attr, kGround) << col;
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(ts.At(25, col).attr, kGround) << col;
}

// The program's state is set away from what the status line leaves: a full 25-row window, another
// colour and a hidden cursor.
TEST_F(SysopStatusLine, GivesTheProgramItsWindowBack) {
  TextScreen& scr = ts.console.Screen();
  scr.SetWindow(1, 25);
  scr.SetColor(4, 1);
  scr.SetCursorVisible(false);
  StatusLine(s);
  // The window ends at row 23, keeping program output off the two sysop rows; the colour comes
  // back as 0x0F, not as the colour set before, while the cursor returns to the display's saved
  // 5,9.
  EXPECT_EQ(scr.WindowTop(), 1);
  EXPECT_EQ(scr.WindowBottom(), 23);
  EXPECT_EQ(scr.Attr(), 0x0F);
  EXPECT_EQ(scr.CursorRow(), 5);
  EXPECT_EQ(scr.CursorCol(), 9);
  EXPECT_TRUE(scr.CursorVisible());
  // Drawing the status line marks the help line as not shown.
  EXPECT_EQ(s.input.HelpShown, 0);
}

// Two help toggles and a status line together send nothing down the caller's line.
TEST_F(SysopStatusLine, NothingGoesToTheCaller) {
  StatusLine(s);
  HelpLine(s);
  HelpLine(s);
  EXPECT_EQ(ts.com.sent, "");
}

TEST_F(SysopStatusLine, LocalDisplayOffStillCountsTime) {
  s.caller.LocalDisplay = false;
  // After fifteen minutes, TimeLeft is 60 - 15 = 45, MinutesInDoor is 735 - 720 = 15 and
  // MinutesOnline is 735 - 710 = 25, while the screen is left exactly as it was.
  ts.clock.Advance(15 * 60 * 1000);
  const TextScreen before = ts.console.Screen();
  StatusLine(s);
  EXPECT_EQ(s.input.TimeLeft, 45);
  EXPECT_EQ(s.input.MinutesInDoor, 15);
  EXPECT_EQ(s.caller.MinutesOnline, 25);
  EXPECT_EQ(ts.console.Screen(), before);
}

TEST_F(SysopStatusLine, LocalCallerHasNoErrorCorrectionMark) {
  s.caller.LocalOnly = true;
  s.caller.ConnectSpeed = "LOCAL";
  s.caller.AnsiTerminal = false;
  StatusLine(s);
  // Without error correction the speed text ends at the parenthesis, and the name follows after
  // one blank.
  EXPECT_EQ(Row(24).substr(0, 22), "3 (LOCAL) Test Caller ");
  EXPECT_EQ(Row(25)[0], 'A');
}

TEST_F(SysopStatusLine, PcboardShowsTheNextFlagBlinking) {
  s.caller.DropFileType = 1;
  s.caller.SysopNextFlag = "X";
  StatusLine(s);
  // The flag sits in column 74, just before the logon time at column 75, which substr(74, 5) reads
  // in 0-based terms.
  EXPECT_EQ(ts.At(24, 74).ch, 'X');
  EXPECT_EQ(ts.At(24, 74).attr, kBlinkBlack);
  EXPECT_EQ(Row(24).substr(74, 5), "11:50");
}

TEST_F(SysopStatusLine, LongNamePushesTheTitle) {
  // The name ends in column 37; the title starts two columns after the
  // column that follows it.
  s.caller.UserName = "Bartholomew Q. Longnamesen";
  StatusLine(s);
  // Only the first 60 columns are compared, which keeps the minutes and time fields at the right
  // out of the check.
  EXPECT_EQ(Row(24).substr(0, 60),
            RowWith({{1, "3 (38400E) Bartholomew Q. Longnamesen"}, {40, "Rattlebones Ver. 1.5"}})
                .substr(0, 60));
}

TEST_F(SysopStatusLine, NameBeyondTheRowIsCutNotWrapped) {
  s.caller.UserName = std::string(120, 'N');
  StatusLine(s);
  // Columns 12 to 70 are all name; row 25 still starts with its own letter, so the overflow did
  // not wrap.
  EXPECT_EQ(Row(24).substr(11, 59), std::string(59, 'N'));
  EXPECT_EQ(Row(25)[0], 'G');
}

// One field at a time: what the caller record holds, where it shows.
struct FieldCase {
  const char* name;
  // node, timesOn, entryTimeLeft and logonMinute go into the caller record; row, col and text say
  // where the expected text starts, 1-based.
  int16_t node;
  int16_t timesOn;
  int16_t entryTimeLeft;
  int16_t logonMinute;
  int row;
  int col;
  std::string text;
};

class SysopStatusField : public StatusFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SysopStatusField, ShowsAtItsColumn) {
  const FieldCase& f = GetParam();
  s.caller.NodeNumber = f.node;
  s.caller.TimesOn = f.timesOn;
  s.caller.EntryTimeLeft = f.entryTimeLeft;
  s.caller.LogonMinute = f.logonMinute;
  StatusLine(s);
  // ScreenText's end column is inclusive, hence the -1.
  EXPECT_EQ(ts.ScreenText(f.row, f.col, f.col + static_cast<int>(f.text.size()) - 1), f.text);
}

// Up:Dn= moves right as the TimesOnText grows, comma included; the last two cases count minutes
// online from the door start at 720: 720 - (-400) = 1120 needs four digits, and 720 - 1430 = -710
// shows as 730, one day of 1440 minutes later.
INSTANTIATE_TEST_SUITE_P(
    Fields, SysopStatusField,
    ::testing::Values(
        FieldCase{"Node3HasATrailingBlank", 3, 7, 60, 710, 24, 1, "3 (38400E)"},
        FieldCase{"Node12HasNone", 12, 7, 60, 710, 24, 1, "12(38400E)"},
        FieldCase{"TimesOn7", 3, 7, 60, 710, 25, 27, "Times On= 7   Up:Dn="},
        FieldCase{"TimesOn42", 3, 42, 60, 710, 25, 27, "Times On=42  Up:Dn="},
        FieldCase{"TimesOn123", 3, 123, 60, 710, 25, 27, "Times On=123  Up:Dn="},
        FieldCase{"TimesOn1234", 3, 1234, 60, 710, 25, 27, "Times On=1,234  Up:Dn="},
        FieldCase{"TimesOn12345", 3, 12345, 60, 710, 25, 27, "Times On=12,345  Up:Dn="},
        FieldCase{"TimeLeft53", 3, 7, 53, 710, 25, 69, "   53 12:00"},
        FieldCase{"TimeLeft1000", 3, 7, 1000, 710, 25, 69, " 1000 12:00"},
        FieldCase{"TimeLeftNone", 3, 7, 0, 710, 25, 69, "    0 12:00"},
        FieldCase{"OnlineOver999", 3, 7, 60, -400, 24, 69, " 1120 11:50"},
        FieldCase{"OnlineSinceYesterday", 3, 7, 60, 1430, 24, 69, "  730 11:50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SysopStatusFormat, TimesOnText) {
  // Counts below 10 are padded with a blank on each side, two and three digits stand bare, and
  // from 1,000 a thousands comma is added; -5 gets only the trailing blank.
  const std::vector<std::pair<int16_t, std::string>> cases = {
      {0, " 0 "},     {7, " 7 "},       {10, "10"},         {99, "99"},   {100, "100"},
      {999, "999"},   {1000, "1,000"},  {9999, "9,999"},    {10000, "10,000"},
      {32767, "32,767"}, {-5, "-5 "}};
  for (const auto& [value, text] : cases) EXPECT_EQ(TimesOnText(value), text) << value;
}

TEST(SysopStatusFormat, TitleColumnRoundsHalvesToEven) {
  // The halves 29.5 and 28.5 in the comments round to the even 30 and 28; a second argument past
  // the centre, 31, puts the title two columns after it at 33, and so does a title wider than the
  // row, at 3.
  EXPECT_EQ(TitleColumn(20, 10), 30);  // 29.5
  EXPECT_EQ(TitleColumn(22, 10), 28);  // 28.5
  EXPECT_EQ(TitleColumn(21, 10), 29);
  EXPECT_EQ(TitleColumn(20, 30), 30);  // the name ends just before it
  EXPECT_EQ(TitleColumn(20, 31), 33);
  EXPECT_EQ(TitleColumn(200, 1), 3);   // wider than the row: after the name
}

using SysopHelpLine = StatusFixture;

// HOME toggles: the first HelpLine draws the legend and sets HelpShown to 1, and the second puts
// the status line back and clears it.
TEST_F(SysopHelpLine, HomeTogglesBetweenHelpAndStatus) {
  StatusLine(s);
  HelpLine(s);
  EXPECT_EQ(s.input.HelpShown, 1);
  // The bytes 0x18 to 0x1B are the CP437 arrow glyphs up, down, right and left, standing for the
  // arrow keys the legend describes.
  EXPECT_EQ(Row(24), "3  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
                     "\x1b = Subtract Level  ");
  EXPECT_EQ(Row(25), "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  "
                     "F10=Chat ");
  EXPECT_EQ(ts.At(24, 1).attr, kNodeAttr);
  EXPECT_EQ(ts.At(24, 79).attr, kGround);
  // The legend keeps the program's window at rows 1 to 23, as the status line does.
  EXPECT_EQ(ts.console.Screen().WindowBottom(), 23);
  HelpLine(s);
  EXPECT_EQ(s.input.HelpShown, 0);
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");
}

TEST_F(SysopHelpLine, PcboardLegend) {
  s.caller.DropFileType = 2;
  s.caller.NodeNumber = 12;
  HelpLine(s);
  // With a two-digit node there is no gap before the legend.
  EXPECT_EQ(Row(24), "12ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
                     "\x1a = Level+   \x1b = Level- ");
}

TEST_F(SysopHelpLine, SwitchesShowYesOrNo) {
  const std::vector<std::pair<bool, char>> values = {{true, 'Y'}, {false, 'N'}};
  for (const auto& [flag, letter] : values) {
    s.caller.PrinterOn = flag;
    s.caller.PageBell = flag;
    s.caller.CallerAlarm = flag;
    // HelpShown is reset on each pass so HelpLine draws the legend instead of toggling back;
    // columns 12, 24 and 47 are the letters inside Print[], Page[] and Alarm[].
    s.input.HelpShown = false;
    HelpLine(s);
    EXPECT_EQ(ts.At(25, 12).ch, letter) << flag;
    EXPECT_EQ(ts.At(25, 24).ch, letter) << flag;
    EXPECT_EQ(ts.At(25, 47).ch, letter) << flag;
  }
}

// With the local display off, HelpLine still toggles the flag both ways but draws nothing.
TEST_F(SysopHelpLine, DisplayOffOnlyFlipsTheFlag) {
  s.caller.LocalDisplay = false;
  const TextScreen before = ts.console.Screen();
  HelpLine(s);
  EXPECT_EQ(s.input.HelpShown, 1);
  HelpLine(s);
  EXPECT_EQ(s.input.HelpShown, 0);
  EXPECT_EQ(ts.console.Screen(), before);
}

}  // namespace
}  // namespace rb
