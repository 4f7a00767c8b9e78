// The sysop breaking in on the caller: the chat (F10) and the shell (F5),
// driven through GetInput with scripted keys on the fake clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "door/input.h"
#include "door/state.h"
#include "door/status_line.h"
#include "screen/display.h"
#include "support/test_session.h"

namespace rb {
namespace {

std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }
const std::string kF5 = Ext(0x3F), kF9 = Ext(0x43), kF10 = Ext(0x44);

void SetUpCaller(Session& s, int16_t startMinute) {
  s.program.ProgramTitle = "Rattlebones";
  s.program.ProgramVersion = " Ver. 1.5";
  s.caller.NodeNumber = 2;
  s.caller.EntryTimeLeft = 60;
  s.caller.LogonMinute = startMinute;
  s.caller.DropFileType = 3;
  s.startup.DoorStartMinute = startMinute;
}

// The game's screen before the sysop breaks in.
void DrawGameScreen(Session& s) {
  ClrScr(s.out);
  Display(s.out, "{Rattlebones{", {.fg = 6, .row = 1, .col = 1, .centre = true, .markup = true});
  Display(s.out, "Account: 120", {.fg = 11, .bg = 1, .row = 5, .col = 10});
  Display(s.out, "Your bet? ", {.fg = 14, .row = 10, .col = 5});
}

bool RowsEqual(const TextScreen& a, const TextScreen& b, int from, int to) {
  for (int row = from; row <= to; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      if (!(a.At(row, col) == b.At(row, col))) return false;
    }
  }
  return true;
}

std::string RowText(const TextScreen& scr, int row) {
  std::string out;
  for (int col = 1; col <= TextScreen::kCols; ++col) out.push_back(static_cast<char>(scr.At(row, col).ch));
  return out;
}

struct SysopChatFixture : ::testing::Test {
  TestSession ts;
  Session& s = ts.s;
  TextScreen before, during;
  void SetUp() override {
    SetUpCaller(s, 720);
    DrawGameScreen(s);
    before = ts.console.Screen();
    ts.TakeSent();
  }
  void SnapshotAt(double seconds) {
    ts.waiter.At(static_cast<int64_t>(seconds * 1000), [this] { during = ts.console.Screen(); });
  }
  // The game waits for a hot key; the caller's B ends the wait.
  void WaitForBet(double betAt) {
    ts.TypeAt(betAt, "B");
    GetInput(s, {.maxLength = 1, .echoFg = 7, .autoEnter = true, .promptFg = 7});
  }
};

using SysopChatTest = SysopChatFixture;

TEST_F(SysopChatTest, SevenMinutesAreGivenBack) {
  ts.KeyAt(1, kF10);
  ts.KeyAt(2, "H");
  ts.KeyAt(3, "i");
  ts.KeyAt(4, "\r");
  ts.TypeAt(200, "Hello\r");
  ts.TypeAt(250, "\x1b");  // the caller's escape is an ignored control
  ts.KeyAt(260, kF10);     // a second chat does not start inside the first
  SnapshotAt(300);
  ts.KeyAt(421, "\x1b");   // 12:07:01
  ts.TypeAt(425, "\r");    // the continue prompt
  WaitForBet(430);

  EXPECT_EQ(s.input.InputText, "B");
  EXPECT_EQ(s.input.SysopTimeAdjust, -7);
  EXPECT_EQ(s.input.TimeLeft, 60);  // 60 on entry, 7 used, 7 given back
  EXPECT_EQ(s.input.ChatActive, 0);
  EXPECT_TRUE(s.caller.LocalDisplay);

  EXPECT_EQ(RowText(during, 1).substr(0, 27), "Sysop CHAT active at 12:00 ");
  EXPECT_EQ(RowText(during, 3).substr(0, 3), "Hi ");
  EXPECT_EQ(RowText(during, 4).substr(0, 6), "Hello ");
  EXPECT_EQ(during.At(3, 1).attr, 0x0A);  // light green on both sides
  EXPECT_EQ(during.At(4, 5).attr, 0x0A);

  EXPECT_TRUE(RowsEqual(ts.console.Screen(), before, 1, 23));
  const std::string& sent = ts.com.sent;
  EXPECT_NE(sent.find("Sysop CHAT active at 12:00"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[1;32;40mH\x1b[0m"), std::string::npos);
  EXPECT_NE(sent.find("Sysop CHAT ended at 12:07"), std::string::npos);
  EXPECT_NE(sent.find("our bet? "), std::string::npos);  // repainted
  EXPECT_EQ(sent.find("HOME=Help"), std::string::npos);
  EXPECT_EQ(ts.ScreenText(25).substr(70, 3), " 60");
}

TEST_F(SysopChatTest, ChatOverMidnightGivesItsMinutesBack) {
  TestSession late(LocalTime{2024, 1, 15, 23, 58, 0, 0});
  SetUpCaller(late.s, 1438);
  DrawGameScreen(late.s);
  late.KeyAt(1, kF10);
  late.KeyAt(301, "\x1b");  // 00:03:01
  late.TypeAt(305, "\r");
  late.TypeAt(310, "B");
  GetInput(late.s, {.maxLength = 1, .echoFg = 7, .autoEnter = true, .promptFg = 7});
  EXPECT_EQ(late.s.input.SysopTimeAdjust, -5);
  EXPECT_EQ(late.s.input.TimeLeft, 60);
  EXPECT_NE(late.com.sent.find("Sysop CHAT ended at 00:03"), std::string::npos);
}

// The chat shows on the sysop's terminal with the display off; afterwards
// the terminal is blank again while the local screen, repainted with the
// caller's, keeps following it.
TEST_F(SysopChatTest, LocalDisplayOffComesBackOffAndFollowing) {
  PicturePresenter terminal;
  ts.console.SetPresenter(&terminal);
  TextScreen drawnDuring;
  ts.KeyAt(1, kF9);
  ts.KeyAt(2, kF10);
  ts.KeyAt(3, "x");
  ts.waiter.At(4000, [&] { drawnDuring = terminal.shown; });
  ts.KeyAt(5, "\x1b");
  ts.TypeAt(6, "\r");
  WaitForBet(8);
  EXPECT_EQ(RowText(drawnDuring, 3).substr(0, 2), "x ");  // the sysop sees the chat
  EXPECT_FALSE(s.caller.LocalDisplay);
  ts.console.Present();
  EXPECT_TRUE(terminal.shown.Cells() == TextScreen().Cells());
  EXPECT_TRUE(RowsEqual(ts.console.Screen(), before, 1, 23));
  ts.console.SetPresenter(nullptr);
}

// The Enter that closes a chat reads keys like any prompt: F10 or F5 there
// used to open a chat inside the chat, deeper with every press, until the
// stack ran out.
TEST_F(SysopChatTest, NoChatOrShellStartsInsideTheClosingPrompt) {
  ts.KeyAt(1, kF10);
  ts.KeyAt(2, "\x1b");
  for (int i = 0; i < 50; ++i) ts.KeyAt(3 + i * 0.01, i % 2 ? kF5 : kF10);
  ts.TypeAt(5, "\r");
  WaitForBet(6);
  EXPECT_EQ(s.input.InputText, "B");
  size_t chats = 0;
  for (size_t p = ts.com.sent.find("Sysop CHAT active"); p != std::string::npos;
       p = ts.com.sent.find("Sysop CHAT active", p + 1)) {
    ++chats;
  }
  EXPECT_EQ(chats, 1u);
  EXPECT_EQ(ts.com.sent.find("Sysop has exited"), std::string::npos);
  EXPECT_FALSE(s.input.SysopScreenActive);
}

// A shell that reports what the world looked like while it ran.
class RecordingShell : public ShellRunner {
 public:
  void RunShell() override {
    ++runs;
    if (during) during();
  }
  std::function<void()> during;
  int runs = 0;
};

struct SysopShellFixture : ::testing::Test {
  TestSession ts;
  RecordingShell shell;
  Session s{Platform{ts.clock, ts.console, ts.keyboard, ts.com, ts.speaker, ts.waiter, shell}};
  void SetUp() override {
    s.caller = ts.s.caller;
    SetUpCaller(s, 720);
    DrawGameScreen(s);
    ts.TakeSent();
  }
};

using SysopShellTest = SysopShellFixture;

TEST_F(SysopShellTest, CallerWaitsAndComesBackToTheSameScreen) {
  std::string sentDuringShell;
  TextScreen screenDuringShell, typed, repainted;
  shell.during = [&] {
    sentDuringShell = ts.com.sent;
    screenDuringShell = ts.console.Screen();
    ts.clock.Advance(120 * 1000);  // two minutes in the shell
  };
  ts.TypeAt(1, "Bo");
  ts.waiter.At(1500, [&] { typed = ts.console.Screen(); });
  ts.KeyAt(2, kF5);
  ts.TypeAt(125, "\r");
  ts.waiter.At(126000, [&] { repainted = ts.console.Screen(); });
  ts.TypeAt(127, "b\r");
  GetInput(s, {.maxLength = 20, .echoFg = 15, .promptFg = 7, .echo = true});

  EXPECT_EQ(shell.runs, 1);
  EXPECT_NE(sentDuringShell.find("Sysop has exited to DOS ..."), std::string::npos);
  EXPECT_EQ(sentDuringShell.find("I'm back"), std::string::npos);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(screenDuringShell, row), std::string(80, ' '));
  EXPECT_EQ(screenDuringShell.WindowBottom(), 25);

  EXPECT_NE(ts.com.sent.find("I'm back. Thanks for waiting!"), std::string::npos);
  EXPECT_TRUE(RowsEqual(repainted, typed, 1, 23));
  EXPECT_EQ(RowText(repainted, 10).substr(4, 12), "Your bet? Bo");
  EXPECT_EQ(repainted.CursorRow(), 10);
  EXPECT_EQ(repainted.CursorCol(), 17);
  EXPECT_EQ(s.input.InputText, "Bob");
  EXPECT_EQ(s.input.TimeLeft, 58);  // the shell's time counts against the caller
  EXPECT_EQ(ts.ScreenText(25).substr(70, 3), " 58");
}

}  // namespace
}  // namespace rb
