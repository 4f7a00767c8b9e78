// The sysop's console on a real terminal: `ratbon LOCAL` in tmux at
// 80 x 25, keys sent as the sysop would press them, the screen read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMenuPrompt = "Choose One:";
// The tmux command echoes this marker followed by the door's exit status once the door ends, so a
// test can read on the screen that it ended and with which code, e.g. "door-ended-0".
constexpr const char* kEndMarker = "door-ended-";

// Single quotes make the shell inside tmux take a path holding spaces as one word.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Rows 1-23 of a capture: what the program (not the status line) drew.
std::string ProgramRows(const std::string& capture) {
  std::istringstream in(capture);
  std::string line, out;
  // Reading stops after row 23 or at the end of the capture. Rows 24 and 25 hold the status and
  // help lines, whose minutes-left count changes on its own, so including them would make
  // before-and-after comparisons fail.
  for (int row = 1; row <= 23 && std::getline(in, line); ++row) out += line + "\n";
  return out;
}

// The minutes left, right-aligned in columns 70-73 of row 25.
int TimeLeftShown(const TmuxSession& t) {
  const std::string row = t.Row(25);
  // A row too short to reach column 73 gives -1 rather than reading past its end, which fails the
  // later check of more than 900 minutes.
  if (row.size() < 73) return -1;
  // Zero-based offset 69 is column 70. atoi skips the leading spaces of the right-aligned field,
  // so " 957" gives 957.
  return std::atoi(row.substr(69, 4).c_str());
}

class SysopConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the door in its own game folder and waits for the main menu.
  void Start(const std::map<std::string, std::string>& env = {}) {
    // The door runs in LOCAL mode. Once it exits, the shell prints the marker joined to $?.
    const std::string command = Quoted(DoorBinary()) + " LOCAL; echo " + kEndMarker + "$?";
    tmux_ = std::make_unique<TmuxSession>(command, folder_.path(), env);
    ASSERT_TRUE(tmux_->WaitForText(kMenuPrompt)) << tmux_->Capture();
    // The help line is waited for as well, so tests that read rows 24 and 25 never see them before
    // they are drawn.
    ASSERT_TRUE(tmux_->WaitForText("HOME=Help")) << tmux_->Capture();
  }

  // Waits until `pred` holds for the screen, or a few seconds pass.
  template <typename Pred>
  bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(100ms);
    }
    // One last check after the deadline still counts a condition that turned true during the final
    // sleep.
    return pred();
  }

  TempFolder folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(SysopConsole, StatusLineAndHelpLineOnTheLastTwoRows) {
  Start();
  TmuxSession& t = *tmux_;
  EXPECT_EQ(t.Row(24).substr(0, 16), "1 (LOCAL) SysOp ");
  EXPECT_NE(t.Row(24).find("Rattlebones Ver. 1.5"), std::string::npos);
  EXPECT_EQ(t.Row(25).substr(59, 9), "HOME=Help");

  t.SendKeys({"Home"});
  ASSERT_TRUE(t.WaitForText("F3=Print[N]")) << t.Capture();
  EXPECT_NE(t.Row(24).find("= Add Time"), std::string::npos);
  EXPECT_NE(t.Row(25).find("F10=Chat"), std::string::npos);

  // A second Home brings the short help line back. The wait allows for the redraw to land after
  // the key.
  t.SendKeys({"Home"});
  ASSERT_TRUE(WaitUntil([&] { return t.Row(25).find("HOME=Help") != std::string::npos; }))
      << t.Capture();
}

TEST_F(SysopConsole, UpArrowGivesTimeOnTheStatusLine) {
  Start();
  TmuxSession& t = *tmux_;
  const int before = TimeLeftShown(t);
  ASSERT_GT(before, 900) << t.Capture();
  t.SendKeys({"Up"});
  // A minute may turn meanwhile: 5 given, at most 1 used.
  EXPECT_TRUE(WaitUntil([&] { return TimeLeftShown(t) >= before + 4; })) << t.Capture();
}

TEST_F(SysopConsole, ChatShowsBothSidesAndEscapeBringsTheScreenBack) {
  Start();
  TmuxSession& t = *tmux_;
  // The menu is taken before chat so that after Escape the program rows must match it exactly.
  const std::string menu = ProgramRows(t.Capture());

  t.SendKeys({"F10"});
  ASSERT_TRUE(t.WaitForText("Sysop CHAT active at")) << t.Capture();
  t.SendLiteral("hello from the sysop");
  t.SendKeys({"Enter"});
  ASSERT_TRUE(WaitUntil([&] { return t.Row(3).find("hello from the sysop") == 0; }))
      << t.Capture();

  t.SendKeys({"Escape"});
  ASSERT_TRUE(t.WaitForText("Sysop CHAT ended at")) << t.Capture();
  ASSERT_TRUE(t.WaitForText("to Continue")) << t.Capture();
  t.SendKeys({"Enter"});
  EXPECT_TRUE(WaitUntil([&] { return ProgramRows(t.Capture()) == menu; }))
      << "before:\n" << menu << "after:\n" << t.Capture();
  EXPECT_NE(t.Row(25).find("HOME=Help"), std::string::npos);
}

TEST_F(SysopConsole, ShellRunsAndTheSameScreenReturns) {
  // The script only writes this marker file, so its existence proves F5 ran it.
  const std::string marker = folder_.File("shell-ran");
  folder_.Write("fake-shell.sh", "#!/bin/sh\necho ran > " + Quoted(marker) + "\n");
  std::filesystem::permissions(folder_.File("fake-shell.sh"), std::filesystem::perms::owner_all);
  // Both COMSPEC and SHELL name the script, so whichever of the two the door reads, F5 runs the
  // script.
  Start({{"COMSPEC", folder_.File("fake-shell.sh")}, {"SHELL", folder_.File("fake-shell.sh")}});
  TmuxSession& t = *tmux_;
  const std::string menu = ProgramRows(t.Capture());

  t.SendKeys({"F5"});
  ASSERT_TRUE(t.WaitForText("I'm back. Thanks for waiting!")) << t.Capture();
  EXPECT_TRUE(folder_.Exists("shell-ran"));
  t.SendKeys({"Enter"});
  EXPECT_TRUE(WaitUntil([&] { return ProgramRows(t.Capture()) == menu; }))
      << "before:\n" << menu << "after:\n" << t.Capture();
  EXPECT_NE(t.Row(25).find("HOME=Help"), std::string::npos);
}

TEST_F(SysopConsole, F8EndsTheDoor) {
  Start();
  TmuxSession& t = *tmux_;
  t.SendKeys({"F8"});
  // The marker followed by 0 shows the door exited with status 0 after F8.
  EXPECT_TRUE(t.WaitForText(std::string(kEndMarker) + "0")) << t.Capture();
}

}  // namespace
}  // namespace rb::e2e
