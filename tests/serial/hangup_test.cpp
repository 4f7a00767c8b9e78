// Hang-up signals and the real waiter: SIGHUP/SIGTERM are a lost carrier,
// and the waiter sends pending output first, then sleeps until the line,
// the keyboard or a hang-up stirs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "platform/keyboard.h"
#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"
#include "serial/poll_waiter.h"
#include "serial/stdio_line.h"

namespace rb {
namespace {

using namespace std::chrono_literals;
using test::FarQuiet;
using test::LineKind;
using test::LinePair;
using test::MakeLinePair;
using test::ReadFar;
using test::WriteAll;

// Waits below run with a one-minute budget; only a waiter that never wakes
// gets anywhere near this guard.
constexpr int kLongWaitMs = 60000;
// Far below the one-minute wait, so a wait that ends within 20 s was woken by the poke and did not
// time out.
constexpr auto kNeverWokeGuard = 20s;

class PtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is reset after handlers are installed, so a signal raised by an earlier test cannot
    // leak in.
    InstallHangupHandlers();
    ResetHangupForTests();
    ASSERT_TRUE(MakeLinePair(LineKind::Pty, pair));
    line = std::make_unique<StdioLine>(pair.lineIn, pair.lineOut);
    uint16_t io = 0;
    line->ComOpen(1, io, 0, 0, 0, 3, 1);
    // ComOpen must report the FOSSIL signature through io, or the line is not usable.
    ASSERT_EQ(io, kFossilSignature);
  }
  void TearDown() override {
    // The line is destroyed first, then the flag is cleared for the next test.
    line.reset();
    ResetHangupForTests();
  }

  // Runs WaitForInput(kLongWaitMs) on another thread, calls `poke`, and
  // reports whether the wait ended.
  template <class Poke>
  bool WaitEndsAfter(Waiter& waiter, Poke poke) {
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread sleeper([&] {
      waiter.WaitForInput(kLongWaitMs);
      done.set_value();
    });
    // Gives the sleeper time to block before the poke, so the test covers waking rather than
    // returning early.
    std::this_thread::sleep_for(100ms);
    poke();
    const bool woke = finished.wait_for(kNeverWokeGuard) == std::future_status::ready;
    // Join runs either way, so a waiter that never wakes still holds the test for its full 60 s.
    sleeper.join();
    return woke;
  }

  LinePair pair;
  std::unique_ptr<StdioLine> line;
};

class HangupSignal : public PtyLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(HangupSignal, IsCarrierLost) {
  // Armed, the hang-up also queues a carrier event, which TakeCarrierEvent hands out below.
  line->SetCarrierEventArmed(true);
  EXPECT_EQ(line->ComCarrierLost(), 0);
  raise(GetParam());
  EXPECT_TRUE(HangupRequested());
  // After the signal the line reports carrier lost and no waiting data, and output sent now never
  // reaches the far end.
  EXPECT_NE(line->ComCarrierLost(), 0);
  EXPECT_EQ(line->ComDataWaiting(), 0);
  EXPECT_TRUE(line->TakeCarrierEvent());
  line->ComSend("gone");
  line->Flush();
  EXPECT_TRUE(FarQuiet(pair.farRead, 20));
}

INSTANTIATE_TEST_SUITE_P(Signals, HangupSignal, ::testing::Values(SIGHUP, SIGTERM),
                         [](const auto& info) {
                           return std::string(info.param == SIGHUP ? "Sighup" : "Sigterm");
                         });

TEST_F(PtyLineTest, HangupWakesTheWaiterAndKeepsTheFlag) {
  NoKeyboard keyboard;
  PollWaiter waiter(*line, keyboard);
  // The hang-up signal must wake the waiter, and the flag must still be set once it returns.
  EXPECT_TRUE(WaitEndsAfter(waiter, [] { kill(getpid(), SIGHUP); }));
  EXPECT_TRUE(HangupRequested());
  EXPECT_NE(line->ComCarrierLost(), 0);
  // The waiter read the byte left in the hang-up pipe, so a later wait does not wake on the same
  // signal.
  EXPECT_TRUE(FarQuiet(HangupPipeFd(), 0)) << "the hang-up pipe was not drained";
}

TEST_F(PtyLineTest, CallerByteWakesTheWaiter) {
  NoKeyboard keyboard;
  PollWaiter waiter(*line, keyboard);
  EXPECT_TRUE(WaitEndsAfter(waiter, [&] { WriteAll(pair.farWrite, "k"); }));
  // Waking leaves the byte in place for ComRead to return.
  EXPECT_NE(line->ComDataWaiting(), 0);
  EXPECT_EQ(line->ComRead(), 'k');
}

// A keyboard whose keys arrive on a pipe.
class PipeKeyboard : public LocalKeyboard {
 public:
  // ReadKey returns nothing; only PollFd matters, so the waiter watches the pipe's read end.
  explicit PipeKeyboard(int fd) : fd_(fd) {}
  std::string ReadKey() override { return ""; }
  int PollFd() const override { return fd_; }

 private:
  int fd_;
};

TEST_F(PtyLineTest, KeyboardWakesTheWaiter) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  PipeKeyboard keyboard(keys[0]);
  PollWaiter waiter(*line, keyboard);
  // A byte written to the pipe must wake the waiter.
  EXPECT_TRUE(WaitEndsAfter(waiter, [&] { WriteAll(keys[1], "x"); }));
  close(keys[0]);
  close(keys[1]);
}

TEST_F(PtyLineTest, InputAlreadyBufferedEndsTheWaitAtOnce) {
  ASSERT_TRUE(WriteAll(pair.farWrite, "xy"));
  pollfd p{line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  ASSERT_NE(line->ComDataWaiting(), 0);
  // The kernel now holds nothing, so polling the descriptor alone would block. The waiter must
  // first check the line's own buffer and return at once.
  EXPECT_EQ(line->ComRead(), 'x');  // 'y' now sits in the line's buffer, not the kernel's
  NoKeyboard keyboard;
  PollWaiter waiter(*line, keyboard);
  EXPECT_TRUE(WaitEndsAfter(waiter, [] {}));
  EXPECT_EQ(line->ComRead(), 'y');
}

TEST_F(PtyLineTest, PendingOutputIsSentBeforeWaiting) {
  NoKeyboard keyboard;
  PollWaiter waiter(*line, keyboard);
  line->ComSend("prompt> ");
  // With a zero timeout the waiter still sends the queued prompt before looking for input.
  waiter.WaitForInput(0);
  EXPECT_EQ(ReadFar(pair.farRead, 8), "prompt> ");
}

TEST(HangupHandlers, ResetForgetsAnEarlierSignal) {
  InstallHangupHandlers();
  raise(SIGTERM);
  EXPECT_TRUE(HangupRequested());
  ASSERT_GE(HangupPipeFd(), 0);
  // The signal also wrote to the hang-up pipe, so a waiter would wake on it until the pipe is
  // drained.
  EXPECT_FALSE(FarQuiet(HangupPipeFd(), 0));
  // Clears both the flag and the pipe.
  ResetHangupForTests();
  EXPECT_FALSE(HangupRequested());
  EXPECT_TRUE(FarQuiet(HangupPipeFd(), 0));
}

TEST(HangupHandlers, SigpipeDoesNotKillTheDoor) {
  InstallHangupHandlers();
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  errno = 0;
  // Writing to a pipe whose read end is closed must fail with EPIPE rather than end the process by
  // SIGPIPE.
  EXPECT_EQ(write(p[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(p[1]);
}

}  // namespace
}  // namespace rb
