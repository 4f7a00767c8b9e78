// The sysop's terminal itself: `ratbon LOCAL` in tmux, its window resized,
// drawn over from outside, its display switched off and on. Whatever the
// terminal went through, the door's screen comes back whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBetPrompt = "Amount of bet: $";
constexpr const char* kSmallNotice = "screen needs 80 x 25;";

// Rows 1-25 of a capture, each cut or padded to what tmux shows.
std::vector<std::string> Rows(const std::string& capture) {
  std::vector<std::string> rows;
  std::istringstream in(capture);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

bool Blank(const std::string& capture) {
  return capture.find_first_not_of(" \n") == std::string::npos;
}

class SysopScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  void Start(int cols = 80, int rows = 25) {
    const std::string command = "'" + DoorBinary() + "' LOCAL";
    tmux_ = std::make_unique<TmuxSession>(command, folder_.path(),
                                          std::map<std::string, std::string>{}, cols, rows);
  }

  template <typename Pred>
  bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return pred();
  }

  bool Shows(const std::string& text) {
    return WaitUntil([&] { return tmux_->Capture().find(text) != std::string::npos; });
  }

  // The menu with the status line under it: the door's whole screen.
  bool WholeMenu() {
    return WaitUntil([&] {
      const std::string c = tmux_->Capture();
      return c.find("Q)uit to BBS") != std::string::npos &&
             c.find(kMenuPrompt) != std::string::npos && c.find("HOME=Help") != std::string::npos &&
             c.find(kSmallNotice) == std::string::npos;
    });
  }

  TempFolder folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

// Too small a window says so instead of drawing the status line over the
// game; once it is big enough the screen is drawn whole, and every change
// of size draws it whole again.
TEST_F(SysopScreen, SmallWindowIsToldAndEveryResizeRepaintsWhole) {
  Start(70, 20);
  ASSERT_TRUE(Shows(kSmallNotice)) << tmux_->Capture();
  EXPECT_TRUE(Shows("this terminal is 70 x 20.")) << tmux_->Capture();
  EXPECT_EQ(tmux_->Capture().find("HOME=Help"), std::string::npos) << tmux_->Capture();

  tmux_->Resize(80, 25);
  ASSERT_TRUE(WholeMenu()) << tmux_->Capture();
  const std::vector<std::string> whole = Rows(tmux_->Capture());

  tmux_->Resize(60, 20);
  ASSERT_TRUE(Shows("this terminal is 60 x 20.")) << tmux_->Capture();
  tmux_->Resize(100, 30);
  ASSERT_TRUE(WholeMenu()) << tmux_->Capture();
  tmux_->Resize(80, 25);
  ASSERT_TRUE(WaitUntil([&] { return Rows(tmux_->Capture()) == whole; })) << tmux_->Capture();
}

// Something else wrote over the sysop's terminal; the R)edraw at the bet
// prompt puts the whole screen back, not just what the door changed.
TEST_F(SysopScreen, RedrawRepaintsWhatSomethingElseWroteOver) {
  Start();
  ASSERT_TRUE(Shows(kMenuPrompt)) << tmux_->Capture();
  tmux_->SendLiteral("b");
  ASSERT_TRUE(Shows(kBetPrompt)) << tmux_->Capture();
  const std::vector<std::string> board = Rows(tmux_->Capture());

  const int tty = open(tmux_->PaneTty().c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(tty, 0) << tmux_->PaneTty();
  const std::string garbage = "\x1b[2J\x1b[5;5HWALL MESSAGE FROM ROOT";
  ASSERT_EQ(write(tty, garbage.data(), garbage.size()), static_cast<ssize_t>(garbage.size()));
  close(tty);
  ASSERT_TRUE(Shows("WALL MESSAGE")) << tmux_->Capture();

  tmux_->SendLiteral("r");
  tmux_->SendKeys({"Enter"});
  EXPECT_TRUE(WaitUntil([&] {
    const std::string c = tmux_->Capture();
    return c.find("WALL MESSAGE") == std::string::npos && c.find(kBetPrompt) != std::string::npos &&
           c.find("HOME=Help") != std::string::npos && Rows(c).size() == board.size() &&
           Rows(c)[0] == board[0];
  })) << tmux_->Capture();
}

// F9 stops the drawing, not the screen: the game goes on behind a blank
// terminal, and F9 again shows all of it at once.
TEST_F(SysopScreen, DisplayOffKeepsTheScreenAndOnShowsItWhole) {
  Start();
  ASSERT_TRUE(WholeMenu()) << tmux_->Capture();
  tmux_->SendKeys({"F9"});
  ASSERT_TRUE(WaitUntil([&] { return Blank(tmux_->Capture()); })) << tmux_->Capture();
  tmux_->SendLiteral("b");  // the game starts behind the blank terminal
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Blank(tmux_->Capture())) << tmux_->Capture();

  tmux_->SendKeys({"F9"});
  EXPECT_TRUE(WaitUntil([&] {
    const std::string c = tmux_->Capture();
    return c.find(kBetPrompt) != std::string::npos && c.find("R)edraw") != std::string::npos &&
           c.find("HOME=Help") != std::string::npos;
  })) << tmux_->Capture();
}

}  // namespace
}  // namespace rb::e2e
