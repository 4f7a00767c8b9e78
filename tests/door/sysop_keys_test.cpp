// The sysop's keys, pressed on the local keyboard while GetInput waits:
// time and level, the switches, the PCBoard next-action flag, the local
// display switch and the end of the door.
#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "door/input.h"
#include "door/state.h"
#include "door/status_line.h"
#include "screen/display.h"
#include "support/test_session.h"

namespace rb {
namespace {

// The PC's key text of an extended key: 0 and the scan code.
std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

const std::string kUp = Ext(0x48), kDown = Ext(0x50), kLeft = Ext(0x4B), kRight = Ext(0x4D);
const std::string kHome = Ext(0x47), kF3 = Ext(0x3D), kF4 = Ext(0x3E), kF7 = Ext(0x41);
const std::string kF8 = Ext(0x42), kF9 = Ext(0x43), kAltX = Ext(0x2D), kAltN = Ext(0x31);

struct SysopKeysFixture : ::testing::Test {
  TestSession ts;
  Session& s = ts.s;
  void SetUp() override {
    s.program.ProgramTitle = "Rattlebones";
    s.program.ProgramVersion = " Ver. 1.5";
    s.caller.NodeNumber = 1;
    s.caller.EntryTimeLeft = 60;
    s.caller.LogonMinute = 720;
    s.caller.SecurityLevel = 100;
    s.caller.DropFileType = 3;
    s.startup.DoorStartMinute = 720;
    StatusLine(s);
  }
  // Presses the keys one second apart inside a GetInput that the sysop's
  // Enter then ends.
  void Press(const std::vector<std::string>& keys) {
    double at = 1;
    for (const auto& k : keys) ts.KeyAt(at++, k);
    ts.KeyAt(at, "\r");
    GetInput(s, {.maxLength = 10, .echoFg = 7, .promptFg = 7, .echo = true});
  }
  // Runs one key straight through the handler.
  void Key(const std::string& key) {
    SetKeyCode(s.input, key);
    SysopKeys(s);
  }
  std::string Row(int row) const { return ts.ScreenText(row); }
};

using SysopKeyPress = SysopKeysFixture;

std::string ScreenRowText(const TextScreen& screen, int row) {
  std::string out;
  for (int col = 1; col <= TextScreen::kCols; ++col) out.push_back(static_cast<char>(screen.At(row, col).ch));
  return out;
}

TEST_F(SysopKeyPress, UpTwiceGivesTenMinutes) {
  Press({kUp, kUp});
  EXPECT_EQ(s.input.SysopTimeAdjust, -10);
  EXPECT_EQ(s.input.TimeLeft, 70);
  EXPECT_EQ(Row(25).substr(70, 3), " 70");
}

TEST_F(SysopKeyPress, TimeAndLevelKeys) {
  struct Case {
    std::string key;
    int16_t adjust;
    int32_t level;
  };
  const std::vector<Case> cases = {
      {kUp, -5, 100}, {kDown, 5, 100}, {kLeft, 0, 99}, {kRight, 0, 101}};
  for (const auto& c : cases) {
    s.input.SysopTimeAdjust = 0;
    s.caller.SecurityLevel = 100;
    Key(c.key);
    EXPECT_EQ(s.input.SysopTimeAdjust, c.adjust);
    EXPECT_EQ(s.caller.SecurityLevel, c.level);
    const std::string sec = "Sec(0)=" + std::to_string(c.level) + " ";
    EXPECT_EQ(Row(25).substr(14, sec.size()), sec);
    EXPECT_EQ(Row(25).substr(70, 3), " " + std::to_string(60 - c.adjust));
  }
}

TEST_F(SysopKeyPress, ArithmeticStopsAtTheEndsOfItsRange) {
  s.input.SysopTimeAdjust = -32766;
  Key(kUp);
  EXPECT_EQ(s.input.SysopTimeAdjust, -32768);
  EXPECT_EQ(s.input.TimeLeft, 32767);
  s.input.SysopTimeAdjust = 32765;
  Key(kDown);
  EXPECT_EQ(s.input.SysopTimeAdjust, 32767);
  EXPECT_EQ(s.input.TimeLeft, 0);
  s.caller.SecurityLevel = INT32_MAX;
  Key(kRight);
  EXPECT_EQ(s.caller.SecurityLevel, INT32_MAX);
  s.caller.SecurityLevel = INT32_MIN;
  Key(kLeft);
  EXPECT_EQ(s.caller.SecurityLevel, INT32_MIN);
  // The level runs on under "Times On=", which is written after it.
  EXPECT_EQ(Row(25).substr(14, 13), "Sec(0)=-2147T");
}

// 'H', 'P', 'K' and 'M' carry the arrows' scan codes as character codes.
TEST_F(SysopKeyPress, OrdinaryKeysActOnNothing) {
  for (const char* key : {"H", "P", "K", "M", "G", "D", "-", "1"}) Key(key);
  EXPECT_EQ(s.input.SysopTimeAdjust, 0);
  EXPECT_EQ(s.caller.SecurityLevel, 100);
  EXPECT_EQ(s.input.HelpShown, 0);
  EXPECT_TRUE(s.caller.LocalDisplay);
}

TEST_F(SysopKeyPress, SwitchKeysShowTheHelpLineWithTheNewValue) {
  struct Case {
    std::string key;
    bool CallerRecord::*flag;
    int col;
  };
  const std::vector<Case> cases = {{kF3, &CallerRecord::PrinterOn, 12},
                                   {kF4, &CallerRecord::PageBell, 24},
                                   {kF7, &CallerRecord::CallerAlarm, 47}};
  for (const auto& c : cases) {
    StatusLine(s);
    Key(c.key);
    EXPECT_TRUE(s.caller.*c.flag);
    EXPECT_EQ(s.input.HelpShown, 1);
    EXPECT_EQ(ts.At(25, c.col).ch, 'Y');
    Key(c.key);  // from the help line too: it stays, showing the change
    EXPECT_FALSE(s.caller.*c.flag);
    EXPECT_EQ(s.input.HelpShown, 1);
    EXPECT_EQ(ts.At(25, c.col).ch, 'N');
  }
  Key(kHome);
  EXPECT_EQ(s.input.HelpShown, 0);
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");
}

TEST_F(SysopKeyPress, NextFlagOnPcboard) {
  s.caller.DropFileType = 1;
  struct Step {
    std::string key;
    const char* after;
  };
  s.caller.SysopNextFlag = "";
  const std::vector<Step> steps = {
      {kAltX, "X"}, {kAltX, " "}, {kAltN, "N"}, {kAltX, "X"}, {kAltN, "N"}, {kAltN, " "}};
  for (const auto& st : steps) {
    Key(st.key);
    EXPECT_EQ(s.caller.SysopNextFlag, st.after);
    EXPECT_EQ(ts.At(24, 74).ch, st.after[0]);
  }
}

TEST_F(SysopKeyPress, AltXOnOtherDropFilesOnlyRedraws) {
  for (int16_t type : {0, 3, 4, 5, 9, 10}) {
    s.caller.DropFileType = type;
    s.caller.SysopNextFlag = "N";
    Key(kHome);
    ASSERT_EQ(s.input.HelpShown, 1);
    Key(kAltX);
    Key(kAltN);
    EXPECT_EQ(s.caller.SysopNextFlag, "N") << type;
    EXPECT_EQ(s.input.HelpShown, 0) << type;
    EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help") << type;
    EXPECT_EQ(ts.At(24, 74).ch, ' ') << type;
  }
}

// F9 stops only the drawing on the sysop's terminal: the local screen keeps
// following the caller's, and F9 again shows all of it at once.
TEST_F(SysopKeyPress, DisplayOffKeepsTimeAccountingAndKeys) {
  PicturePresenter terminal;
  ts.console.SetPresenter(&terminal);
  Display(s.out, "On the caller's screen", {.fg = 7, .row = 3, .col = 1});
  Key(kF9);
  EXPECT_FALSE(s.caller.LocalDisplay);
  ts.console.Present();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(ScreenRowText(terminal.shown, row), std::string(80, ' ')) << row;
  }
  EXPECT_FALSE(terminal.shown.CursorVisible());

  ts.clock.Advance(3 * 60 * 1000);
  Key(kUp);
  Key(kRight);
  Key(kHome);
  Key(kF3);
  Display(s.out, "Followed, not drawn", {.fg = 7, .row = 5, .col = 1});
  EXPECT_EQ(s.input.SysopTimeAdjust, -5);
  EXPECT_EQ(s.input.TimeLeft, 62);
  EXPECT_EQ(s.caller.SecurityLevel, 101);
  EXPECT_TRUE(s.caller.PrinterOn);
  ts.console.Present();
  EXPECT_TRUE(terminal.shown.Cells() == TextScreen().Cells());
  EXPECT_EQ(Row(5).substr(0, 19), "Followed, not drawn");

  Key(kF9);
  EXPECT_TRUE(s.caller.LocalDisplay);
  EXPECT_EQ(ts.console.Screen().WindowBottom(), 23);
  EXPECT_TRUE(ts.console.Screen().CursorVisible());
  EXPECT_EQ(Row(25).substr(14, 10), "Sec(0)=101");
  EXPECT_EQ(Row(25).substr(70, 3), " 62");
  ts.console.Present();
  EXPECT_EQ(terminal.shown, ts.console.Screen());
  EXPECT_EQ(ScreenRowText(terminal.shown, 3).substr(0, 22), "On the caller's screen");
  EXPECT_EQ(ScreenRowText(terminal.shown, 5).substr(0, 19), "Followed, not drawn");
  ts.console.SetPresenter(nullptr);
}

TEST_F(SysopKeyPress, F8EndsTheDoorWithTheClosingScreen) {
  s.startup.BoardName = "Test BBS";
  s.caller.DropFileType = 5;  // nothing to write back
  ts.KeyAt(1, kF8);
  EXPECT_THROW(GetInput(s, {.maxLength = 10, .echoFg = 7, .promptFg = 7, .echo = true}), DoorExit);
  EXPECT_NE(ts.com.sent.find("Rattlebones"), std::string::npos);
  EXPECT_NE(ts.com.sent.find("reloads."), std::string::npos);
}

// Whatever the sysop does with rows 24-25, the caller's line carries
// exactly what the same input carries without the sysop.
TEST_F(SysopKeyPress, NothingOfTheSysopRowsReachesTheCaller) {
  Press({"a"});
  const std::string without = ts.TakeSent();

  TestSession other;
  other.s.caller = s.caller;
  other.s.program = s.program;
  other.s.startup = s.startup;
  double at = 1;
  for (const auto& k : {kUp, kDown, kLeft, kRight, kHome, kF3, kF4, kF7, kHome, kAltX, kAltN,
                        kF9, kF9, std::string("a")}) {
    other.KeyAt(at++, k);
  }
  other.KeyAt(at, "\r");
  GetInput(other.s, {.maxLength = 10, .echoFg = 7, .promptFg = 7, .echo = true});
  EXPECT_EQ(other.com.sent, without);
  EXPECT_EQ(other.com.sent.find("HOME=Help"), std::string::npos);
}

}  // namespace
}  // namespace rb
