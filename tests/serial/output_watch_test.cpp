// Output that waits for the caller's line under the door's watch: a line
// that stops taking bytes, or an XOFF never followed by XON, is waited for
// exactly as long as the watch allows; a slow reader is waited for as long
// as it keeps reading.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"
#include "serial/stdio_line.h"

namespace rb {
namespace {

using test::FarQuiet;
using test::LineKind;
using test::LinePair;
using test::MakeLinePair;
using test::ReadFar;
using test::WriteAll;

// Counts what the line tells it; says stop once it has been asked more
// than `allowedAsks` times (never when negative).
class ScriptedWatch : public OutputWatch {
 public:
  explicit ScriptedWatch(int allowedAsks) : allowed_(allowedAsks) {}
  void OutputTaken() override { ++taken; }
  bool StopWaiting() override {
    ++asks;
    return allowed_ >= 0 && asks > allowed_;
  }
  std::atomic<int> taken{0};
  std::atomic<int> asks{0};

 private:
  int allowed_;
};

// A socket pair with buffers as small as the kernel allows, as a telnet
// connection whose far end stopped reading looks: the door's writes block
// after a few kilobytes.
class WatchedLine {
 public:
  WatchedLine(LineKind kind, ScriptedWatch& watch) {
    ok = MakeLinePair(kind, pair);
    if (!ok) return;
    if (kind == LineKind::Socket) {
      const int small = 4096;
      for (int fd : {pair.lineOut, pair.farRead}) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      }
    }
    line = std::make_unique<StdioLine>(pair.lineIn, pair.lineOut);
    uint16_t io = 0;
    line->ComOpen(1, io, 0, 0, 0, 3, 1);
    line->SetOutputWatch(&watch);
  }
  ~WatchedLine() {
    line.reset();
    ResetHangupForTests();
  }
  LinePair pair;
  std::unique_ptr<StdioLine> line;
  bool ok = false;
};

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + i / 251) % 26));
  return s;
}

TEST(OutputWatch, ALineThatTakesNothingIsGivenUpWhenTheWatchSaysSo) {
  ScriptedWatch watch(0);
  WatchedLine t(LineKind::Socket, watch);
  ASSERT_TRUE(t.ok);
  const std::string big = Pattern(1 << 20);
  t.line->ComSend(big);
  t.line->Flush();  // without a watch this would take the 30-second stall limit
  EXPECT_GT(watch.asks, 0);
  EXPECT_EQ(t.line->ComCarrierLost(), 0) << "a full line is not a lost one";
  const std::string got = ReadFar(t.pair.farRead, big.size(), 200);
  EXPECT_LT(got.size(), big.size());
  EXPECT_EQ(got, big.substr(0, got.size())) << "what went out is the start, in order";
  // The rest was dropped; once the caller reads again the line carries on.
  t.line->ComSend("after");
  t.line->Flush();
  EXPECT_EQ(ReadFar(t.pair.farRead, 5), "after");
}

TEST(OutputWatch, ASlowReaderGetsEverythingAndCountsAsActivity) {
  ScriptedWatch watch(-1);
  WatchedLine t(LineKind::Socket, watch);
  ASSERT_TRUE(t.ok);
  const std::string big = Pattern(200000);
  std::string got;
  std::thread caller([&] {
    char buf[4096];
    while (got.size() < big.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::string piece = ReadFar(t.pair.farRead, std::min(sizeof buf, big.size() - got.size()), 2000);
      if (piece.empty()) break;
      got += piece;
    }
  });
  t.line->ComSend(big);
  t.line->Flush();
  caller.join();
  EXPECT_TRUE(got == big) << got.size() << " of " << big.size() << " bytes, or out of order";
  EXPECT_GT(watch.asks, 0) << "the line never had to wait: not a slow reader";
  EXPECT_GT(watch.taken, 1);
}

TEST(OutputWatch, XoffHoldsOutputUntilTheWatchSaysStop) {
  ScriptedWatch watch(1);
  WatchedLine t(LineKind::Pty, watch);
  ASSERT_TRUE(t.ok);
  // Without the watch a missing XON would be assumed at once.
  t.line->SetFlowHoldLimitMs(0);
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "\x13"));
  pollfd p{t.line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  t.line->ComSend("held back");
  t.line->Flush();
  EXPECT_EQ(watch.asks, 2);
  EXPECT_TRUE(FarQuiet(t.pair.farRead, 100)) << "output went out while paused";
}

TEST(OutputWatch, XonResumesAHeldLineWhileTheWatchAllows) {
  ScriptedWatch watch(-1);
  WatchedLine t(LineKind::Pty, watch);
  ASSERT_TRUE(t.ok);
  t.line->SetFlowHoldLimitMs(0);
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "\x13"));
  pollfd p{t.line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  t.line->ComSend("resumed");
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    WriteAll(t.pair.farWrite, "\x11");
  });
  t.line->Flush();
  caller.join();
  EXPECT_EQ(ReadFar(t.pair.farRead, 7), "resumed");
  EXPECT_GT(watch.taken, 0);
}

}  // namespace
}  // namespace rb
