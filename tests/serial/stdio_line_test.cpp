// StdioLine against real descriptors: a pseudo-terminal (the slave is the
// door's standard input/output, the master plays the caller), a socket pair
// and a pair of pipes.
#include "serial/stdio_line.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"

namespace rb {
namespace {

using test::AllBytes;
using test::FarQuiet;
using test::LineKind;
using test::LinePair;
using test::MakeLinePair;
using test::ReadFar;
using test::ReceiveFromLine;
using test::WriteAll;

// The flow argument to ComOpen. The flow rows below show that with 1 and 3 the line treats
// XON/XOFF as commands, and with 0 and 2 as data.
constexpr int16_t kFlowBoth = 3;

// Every byte value except kXon and kXoff, 254 in all. With flow control on, those two would be
// taken as commands and never reach ComRead, so leaving them out lets the received bytes be
// compared one for one.
std::string CallerBytesWithoutFlowControl() {
  std::string s;
  for (int b = 0; b < 256; ++b) {
    if (b != kXon && b != kXoff) s.push_back(static_cast<char>(b));
  }
  return s;
}

// A line opened in FOSSIL mode on a fresh pair of the given kind.
class OpenLine {
 public:
  // The last ComOpen argument selects FOSSIL mode, in which io receives kFossilSignature on a
  // usable line. ok is false only when the pair could not be made, and then line stays null, so
  // each test asserts ok before touching it.
  explicit OpenLine(LineKind kind, int16_t flow = kFlowBoth) {
    ok = MakeLinePair(kind, pair);
    if (!ok) return;
    line = std::make_unique<StdioLine>(pair.lineIn, pair.lineOut);
    line->ComOpen(1, io, 0, 0, 0, flow, 1);
  }
  // ResetHangupForTests clears the hang-up state that a lost carrier or a raised SIGHUP leaves
  // behind, so the next test starts with the carrier present.
  ~OpenLine() {
    line.reset();  // gives the descriptors back before the pair closes them
    ResetHangupForTests();
  }
  LinePair pair;
  std::unique_ptr<StdioLine> line;
  uint16_t io = 0;
  bool ok = false;
};

class StdioLineKinds : public ::testing::TestWithParam<LineKind> {};

// Input is checked first, then output. All 256 values go out unchanged, XON and XOFF included:
// only received bytes are sorted into commands.
TEST_P(StdioLineKinds, BytesBothWaysInOrder) {
  OpenLine t(GetParam());
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.io, kFossilSignature);

  const std::string fromCaller = CallerBytesWithoutFlowControl();
  ASSERT_TRUE(WriteAll(t.pair.farWrite, fromCaller));
  EXPECT_EQ(ReceiveFromLine(*t.line, fromCaller.size()), fromCaller);

  t.line->ComSend(AllBytes());
  t.line->Flush();
  EXPECT_EQ(ReadFar(t.pair.farRead, 256), AllBytes());
  EXPECT_EQ(t.line->ComCarrierLost(), 0);
}

TEST_P(StdioLineKinds, LargeOutputArrivesWholeAndInOrder) {
  OpenLine t(GetParam());
  ASSERT_TRUE(t.ok);
  // Far more than the send threshold and the kernel's buffers, so the line
  // must wait for room and resume after partial writes.
  std::string big;
  // The i/256 term shifts the pattern by one for each 256-byte block, so a repeated or reordered
  // block shows up. For example, i=0 gives 0 while i=256 gives (131*256+1)&0xff = 1.
  for (size_t i = 0; i < 300000; ++i) big.push_back(static_cast<char>((i * 131 + i / 256) & 0xff));

  std::string got;
  // The reader runs on its own thread because Flush blocks once the kernel's buffers are full.
  // ReadFar gives up after 2 s without data, so a stall fails the size check rather than hanging.
  std::thread caller([&] { got = ReadFar(t.pair.farRead, big.size()); });
  for (size_t pos = 0; pos < big.size();) {
    // Chunk sizes cycle from 1 to 997 with the position. For example, pos 0 sends 1 byte, pos 1
    // sends 2 and pos 3 sends 4, giving sends of many odd lengths.
    const size_t n = std::min<size_t>(1 + pos % 997, big.size() - pos);
    t.line->ComSend(std::string_view(big).substr(pos, n));
    pos += n;
  }
  t.line->Flush();
  caller.join();
  ASSERT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big) << "output reordered or corrupted";
}

INSTANTIATE_TEST_SUITE_P(Kinds, StdioLineKinds,
                         ::testing::Values(LineKind::Pty, LineKind::Socket, LineKind::Pipe),
                         [](const auto& info) { return std::string(test::KindName(info.param)); });

// The caller hangs up; the event is armed or not.
class StdioLineHangUp : public ::testing::TestWithParam<std::tuple<LineKind, bool>> {};

// Closing the far end must show as carrier lost whether or not the event is armed.
// TakeCarrierEvent reports true only when armed, and only once.
TEST_P(StdioLineHangUp, FarEndClosedIsCarrierLost) {
  const auto [kind, armed] = GetParam();
  OpenLine t(kind);
  ASSERT_TRUE(t.ok);
  t.line->SetCarrierEventArmed(armed);
  EXPECT_EQ(t.line->ComCarrierLost(), 0);
  EXPECT_FALSE(t.line->TakeCarrierEvent());

  t.pair.CloseFar();
  EXPECT_NE(t.line->ComCarrierLost(), 0);
  // A send after the hang-up. Whichever call notices the loss, the event is taken exactly once
  // here.
  t.line->ComSend("anyone there?");
  EXPECT_EQ(t.line->TakeCarrierEvent(), armed);

  // Finding it again neither reports data nor raises the event a second time.
  EXPECT_EQ(t.line->ComDataWaiting(), 0);
  // A lost line's ComRead returns 0 rather than waiting for a byte.
  EXPECT_EQ(t.line->ComRead(), 0);
  // This is twice the send threshold, so the output has to go out to the closed end, not only be
  // queued. Even so, the event stays taken.
  t.line->ComSend(std::string(2 * kSendThreshold, 'x'));
  t.line->Flush();
  EXPECT_FALSE(t.line->TakeCarrierEvent());
  EXPECT_NE(t.line->ComCarrierLost(), 0);
}

// Here the loss is found by ComDataWaiting, before any send. The event is raised there, and a
// later ComSend does not raise it again.
TEST_P(StdioLineHangUp, DataWaitingFindsItFirst) {
  const auto [kind, armed] = GetParam();
  OpenLine t(kind);
  ASSERT_TRUE(t.ok);
  t.line->SetCarrierEventArmed(armed);
  t.pair.CloseFar();
  EXPECT_EQ(t.line->ComDataWaiting(), 0);
  EXPECT_EQ(t.line->TakeCarrierEvent(), armed);
  t.line->ComSend("x");
  EXPECT_FALSE(t.line->TakeCarrierEvent());
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndArming, StdioLineHangUp,
    ::testing::Combine(::testing::Values(LineKind::Pty, LineKind::Socket, LineKind::Pipe),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(test::KindName(std::get<0>(info.param))) +
             (std::get<1>(info.param) ? "Armed" : "NotArmed");
    });

// With only the caller's read end closed, the door's input is still open. A failed write alone
// must count as carrier lost and raise the armed event.
TEST(StdioLineOutput, WriteToVanishedReaderIsCarrierLost) {
  OpenLine t(LineKind::Pipe);
  ASSERT_TRUE(t.ok);
  t.line->SetCarrierEventArmed(true);
  close(t.pair.farRead);  // only the direction towards the caller is gone
  t.pair.farRead = -1;
  t.line->ComSend("hello");
  t.line->Flush();
  EXPECT_NE(t.line->ComCarrierLost(), 0);
  EXPECT_TRUE(t.line->TakeCarrierEvent());
}

// --- Software flow control on a raw terminal (the kernel's IXON is off) ---

TEST(StdioLineFlow, XoffPausesSendingUntilXon) {
  // With flow control on, a received XOFF holds output until XON comes.
  OpenLine t(LineKind::Pty);
  ASSERT_TRUE(t.ok);
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "\x13"));
  // Waits until the XOFF byte is readable on the door's descriptor, so the next ComDataWaiting
  // surely sees it instead of racing the terminal.
  pollfd p{t.line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_EQ(t.line->ComDataWaiting(), 0) << "XOFF must not reach ComRead";

  t.line->ComSend("held back");
  std::atomic<bool> quietWhilePaused{false};
  std::thread caller([&] {
    // The caller first checks 150 ms of silence while Flush blocks on the main thread, then sends
    // the XON that releases it.
    quietWhilePaused = FarQuiet(t.pair.farRead, 150);
    WriteAll(t.pair.farWrite, "\x11");
  });
  t.line->Flush();  // returns once the XON is in
  caller.join();
  EXPECT_TRUE(quietWhilePaused) << "output went out while paused";
  EXPECT_EQ(ReadFar(t.pair.farRead, 9), "held back");
  EXPECT_EQ(t.line->ComDataWaiting(), 0) << "XON must not reach ComRead";
}

TEST(StdioLineFlow, MissingXonIsAssumedAfterTheHoldLimit) {
  OpenLine t(LineKind::Pty);
  ASSERT_TRUE(t.ok);
  // A hold limit of 0 ms makes a pause end at once, so Flush sends "late" without any XON.
  t.line->SetFlowHoldLimitMs(0);
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "\x13"));
  pollfd p{t.line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  t.line->ComSend("late");
  t.line->Flush();
  EXPECT_EQ(ReadFar(t.pair.farRead, 4), "late");
}

// A SIGHUP raised in the process must wake a Flush held by XOFF. The carrier is then lost, and the
// held bytes are discarded, not sent.
TEST(StdioLineFlow, HangUpWhilePausedEndsTheWaitAndDropsOutput) {
  OpenLine t(LineKind::Pty);
  ASSERT_TRUE(t.ok);
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "\x13"));
  pollfd p{t.line->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_EQ(t.line->ComDataWaiting(), 0);
  t.line->ComSend("never sent");
  raise(SIGHUP);
  t.line->Flush();  // the full hold limit would be 30 s
  EXPECT_NE(t.line->ComCarrierLost(), 0);
  EXPECT_TRUE(FarQuiet(t.pair.farRead, 50));
}

struct FlowCase {
  int16_t flow;
  const char* expectRead;
};

class StdioLineFlowSetting : public ::testing::TestWithParam<FlowCase> {};

// The byte stream ends on XON, and with flow 0 or 2 the XOFF was never a command, so in every row
// output must not be left paused. The 50 ms read checks that no extra byte remains.
TEST_P(StdioLineFlowSetting, FlowBytesAreCommandsOnlyWithXonXoff) {
  OpenLine t(LineKind::Pty, GetParam().flow);
  ASSERT_TRUE(t.ok);
  const std::string expect = GetParam().expectRead;
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "a\x13" "b\x11" "c"));
  EXPECT_EQ(ReceiveFromLine(*t.line, expect.size()), expect);
  EXPECT_EQ(ReceiveFromLine(*t.line, 1, 50), "");
  // Whatever was received, sending is not left paused.
  t.line->ComSend("ok");
  t.line->Flush();
  EXPECT_EQ(ReadFar(t.pair.farRead, 2), "ok");
}

INSTANTIATE_TEST_SUITE_P(Flows, StdioLineFlowSetting,
                         ::testing::Values(FlowCase{0, "a\x13" "b\x11" "c"}, FlowCase{1, "abc"},
                                           FlowCase{2, "a\x13" "b\x11" "c"}, FlowCase{3, "abc"}));

// --- Opening, closing and the terminal's modes ---

bool SameModes(const termios& a, const termios& b) {
  // Compares field by field, including both speeds, which tcgetattr reports and tcsetattr
  // restores.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// ComOpen makes the terminal raw with 8-bit bytes. ComClose must send what is queued, restore the
// earlier modes and file flags exactly, and leave the descriptor open.
TEST(StdioLineModes, RawWhileOpenAndRestoredExactlyOnClose) {
  LinePair pair;
  ASSERT_TRUE(MakeLinePair(LineKind::Pty, pair));
  termios before{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &before), 0);
  // File status flags are checked again while open and after close, so O_NONBLOCK is never left
  // set on the host's descriptor.
  const int flagsBefore = fcntl(pair.lineIn, F_GETFL);

  StdioLine line(pair.lineIn, pair.lineOut);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, kFlowBoth, 1);
  termios during{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &during), 0);
  // No echo, line editing, signal keys or extended processing, no CR-to-NL mapping, no kernel
  // XON/XOFF and no stripping of the eighth bit.
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

  // LF goes out as LF: no output processing.
  line.ComSend("a\nb\r\n");
  line.Flush();
  EXPECT_EQ(ReadFar(pair.farRead, 5), "a\nb\r\n");
  EXPECT_EQ(fcntl(pair.lineIn, F_GETFL), flagsBefore) << "O_NONBLOCK left on the shared line";

  line.ComSend("bye");
  line.ComClose();
  EXPECT_EQ(ReadFar(pair.farRead, 3), "bye") << "ComClose must send what is pending";
  termios after{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &after), 0);
  EXPECT_TRUE(SameModes(before, after));
  EXPECT_EQ(fcntl(pair.lineIn, F_GETFL), flagsBefore);
  // F_GETFD succeeds only on an open descriptor.
  EXPECT_NE(fcntl(pair.lineIn, F_GETFD), -1) << "the BBS's descriptor was closed";
  ResetHangupForTests();
}

// ComClose followed by ComOpen on the same line keeps the call. Input already received but unread
// ("b") is still there afterwards, and io gets the signature again.
TEST(StdioLineModes, PortRefreshKeepsTheCallAndUnreadInput) {
  OpenLine t(LineKind::Pty);
  ASSERT_TRUE(t.ok);
  ASSERT_TRUE(WriteAll(t.pair.farWrite, "ab"));
  EXPECT_EQ(ReceiveFromLine(*t.line, 1), "a");

  t.line->ComClose();
  EXPECT_EQ(t.line->ComCarrierLost(), 0) << "a closed line reports no lost carrier";
  uint16_t io = 0;
  t.line->ComOpen(1, io, 0, 0, 0, kFlowBoth, 1);
  EXPECT_EQ(io, kFossilSignature);
  EXPECT_EQ(t.line->ComCarrierLost(), 0);
  EXPECT_EQ(ReceiveFromLine(*t.line, 1), "b");
  t.line->ComSend("still here");
  t.line->Flush();
  EXPECT_EQ(ReadFar(t.pair.farRead, 10), "still here");
}

// Port 0 makes ComOpen do nothing: io keeps its value, the line stays closed, sends are dropped,
// and PollFd is -1.
TEST(StdioLineModes, PortZeroOpensNothing) {
  LinePair pair;
  ASSERT_TRUE(MakeLinePair(LineKind::Pty, pair));
  StdioLine line(pair.lineIn, pair.lineOut);
  uint16_t io = 42;
  line.ComOpen(0, io, 0, 0, 0, kFlowBoth, 1);
  EXPECT_EQ(io, 42);
  EXPECT_FALSE(line.IsOpen());
  line.ComSend("x");
  line.Flush();
  EXPECT_TRUE(FarQuiet(pair.farRead, 20));
  EXPECT_EQ(line.ComCarrierLost(), 0);
  EXPECT_EQ(line.PollFd(), -1);
}

// --- FOSSIL status ---

struct FossilCase {
  // Used as the test's parameter name.
  const char* name;
  // The input descriptor to try; extra descriptors to close go to `owned`.
  int (*input)(LinePair& pair, std::vector<int>& owned);
  bool usable;
};

int UsableInput(LinePair& pair, std::vector<int>&) { return pair.lineIn; }
// A descriptor far above anything the test opens, so that no later open
// (the hang-up pipe, say) can take its number.
int ClosedInput(LinePair&, std::vector<int>&) {
  // Scans upward from 900 to the first number that F_GETFD rejects, that is, a descriptor that is
  // not open.
  int fd = 900;
  while (fcntl(fd, F_GETFD) != -1) ++fd;
  return fd;
}
int DirectoryInput(LinePair&, std::vector<int>& owned) {
  int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  owned.push_back(fd);
  return fd;
}
int WriteOnlyInput(LinePair&, std::vector<int>& owned) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  owned.push_back(p[0]);
  owned.push_back(p[1]);
  return p[1];
}
int NegativeInput(LinePair&, std::vector<int>&) { return -1; }
// What a host's closed standard input becomes: a character device that is
// no terminal carries no caller.
int DevNullInput(LinePair&, std::vector<int>& owned) {
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  owned.push_back(fd);
  return fd;
}

class FossilStatus : public ::testing::TestWithParam<FossilCase> {};

// For every unusable input, ComOpen overwrites io with 0 instead of leaving 0x1234, reports
// carrier lost with no data, and raises the armed event during the open itself.
TEST_P(FossilStatus, AnswersSignatureOnlyForAUsableLine) {
  LinePair pair;
  ASSERT_TRUE(MakeLinePair(LineKind::Pty, pair));
  std::vector<int> owned;
  const int in = GetParam().input(pair, owned);
  {
    // The line is scoped so that it is destroyed before the extra descriptors are closed.
    StdioLine line(in, pair.lineOut);
    uint16_t io = 0x1234;
    line.SetCarrierEventArmed(true);
    line.ComOpen(1, io, 0, 0, 0, kFlowBoth, 1);
    if (GetParam().usable) {
      EXPECT_EQ(io, kFossilSignature);
      EXPECT_EQ(line.ComCarrierLost(), 0);
    } else {
      EXPECT_EQ(io, 0);
      EXPECT_NE(line.ComCarrierLost(), 0);
      EXPECT_EQ(line.ComDataWaiting(), 0);
      EXPECT_TRUE(line.TakeCarrierEvent());
    }
  }
  for (int fd : owned) close(fd);
  ResetHangupForTests();
}

INSTANTIATE_TEST_SUITE_P(Inputs, FossilStatus,
                         ::testing::Values(FossilCase{"Terminal", UsableInput, true},
                                           FossilCase{"ClosedFd", ClosedInput, false},
                                           FossilCase{"Directory", DirectoryInput, false},
                                           FossilCase{"WriteOnly", WriteOnlyInput, false},
                                           FossilCase{"Negative", NegativeInput, false},
                                           FossilCase{"DevNull", DevNullInput, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the FOSSIL argument 0, io keeps the value it was given, yet the line still opens.
TEST(FossilStatusDirect, WithoutFossilIoIsLeftAlone) {
  OpenLine t(LineKind::Pty);
  ASSERT_TRUE(t.ok);
  uint16_t io = 4;  // the interrupt line from the command line
  t.line->ComClose();
  t.line->ComOpen(1, io, 0, 0, 0, kFlowBoth, 0);
  EXPECT_EQ(io, 4);
  EXPECT_TRUE(t.line->IsOpen());
}

}  // namespace
}  // namespace rb
