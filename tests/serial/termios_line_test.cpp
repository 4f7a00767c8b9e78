// TermiosLine: a serial device driven directly, here the slave of a
// pseudo-terminal named through RATBON_COM<N>, with the master as the caller.
#include "serial/termios_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"
#include "serial/tty_modes.h"

namespace rb {
namespace {

using test::AllBytes;
using test::LineKind;
using test::LinePair;
using test::MakeLinePair;
using test::ReadFar;
using test::ReceiveFromLine;
using test::WriteAll;

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

class TermiosLineOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeLinePair(LineKind::Pty, pair));
    const char* name = ttyname(pair.lineIn);
    ASSERT_NE(name, nullptr);
    env = std::make_unique<ScopedEnv>("RATBON_COM3", name);
  }
  void TearDown() override { ResetHangupForTests(); }

  LinePair pair;
  std::unique_ptr<ScopedEnv> env;
};

// Port 3 selects RATBON_COM3, the pty slave. By the DirectModes cases below, zero data bits,
// parity and speed keep what the line already has, and flow 3 asks for both XON/XOFF and RTS/CTS.
// The `io` argument is passed by reference, yet it must come back unchanged.
TEST_F(TermiosLineOnPty, OpensSendsReceivesAndRestores) {
  // The snapshot is taken before the open, so the checks after the block can tell whether ComClose
  // put every mode back.
  termios before{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &before), 0);
  {
    TermiosLine line;
    uint16_t io = 7;
    line.ComOpen(3, io, 0, 0, 0, 3, 0);
    EXPECT_EQ(io, 7) << "the interrupt line is not the line's business";
    ASSERT_TRUE(line.IsOpen());
    EXPECT_EQ(line.ComCarrierLost(), 0) << "a pty has no CD line; carrier counts as present";

    termios during{};
    ASSERT_EQ(tcgetattr(pair.lineIn, &during), 0);
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(during.c_cflag & HUPCL, 0u);
    EXPECT_EQ(during.c_cflag & (CSIZE | PARENB), before.c_cflag & (CSIZE | PARENB));
    EXPECT_EQ(cfgetospeed(&during), cfgetospeed(&before));

    // OPOST is off, so the far end must get the bytes exactly as sent, with no newline expanded to
    // CR LF.
    line.ComSend(AllBytes());
    line.Flush();
    EXPECT_EQ(ReadFar(pair.farRead, 256), AllBytes());

    // The kernel does XON/XOFF here; neither reaches ComRead.
    ASSERT_TRUE(WriteAll(pair.farWrite, "ab\x13" "c\x11" "d"));
    // Six bytes go in and four come out, because IXON makes the kernel swallow DC3 (XOFF) and DC1
    // (XON) itself.
    EXPECT_EQ(ReceiveFromLine(line, 4), "abcd");
    line.ComClose();
    EXPECT_FALSE(line.IsOpen());
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &after), 0);
  EXPECT_EQ(after.c_cflag & HUPCL, 0u) << "closing must never drop DTR";
  // HUPCL is OR-ed into both sides, so every other cflag bit is compared whether or not the pty
  // had HUPCL set before the open.
  EXPECT_EQ(after.c_cflag | HUPCL, before.c_cflag | HUPCL);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_TRUE(std::equal(after.c_cc, after.c_cc + NCCS, before.c_cc));
}

TEST_F(TermiosLineOnPty, CallerHangingUpIsCarrierLost) {
  TermiosLine line;
  uint16_t io = 0;
  line.ComOpen(3, io, 0, 0, 0, 3, 0);
  line.SetCarrierEventArmed(true);
  ASSERT_EQ(line.ComCarrierLost(), 0);
  // Closing the master is how the caller hangs up; the slave then reads as having lost carrier.
  pair.CloseFar();
  EXPECT_NE(line.ComCarrierLost(), 0);
  line.ComSend("x");
  EXPECT_TRUE(line.TakeCarrierEvent());
  EXPECT_EQ(line.ComDataWaiting(), 0);
  EXPECT_FALSE(line.TakeCarrierEvent());
}

// A failed open must not throw. The line behaves as a lost carrier: no data, reads give 0, sends
// and flushes do nothing, and PollFd is -1. The lost carrier clears again once ComClose runs.
TEST(TermiosLineMissing, DeviceThatCannotBeOpenedIsCarrierLost) {
  ScopedEnv env("RATBON_COM4", "/nonexistent/ratbon-tty");
  TermiosLine line;
  line.SetCarrierEventArmed(true);
  uint16_t io = 0;
  EXPECT_NO_THROW(line.ComOpen(4, io, 8, 0, 9600, 3, 0));
  EXPECT_NE(line.ComCarrierLost(), 0);
  EXPECT_EQ(line.ComDataWaiting(), 0);
  EXPECT_TRUE(line.TakeCarrierEvent());
  EXPECT_EQ(line.ComRead(), 0);
  EXPECT_NO_THROW(line.ComSend("nobody"));
  EXPECT_NO_THROW(line.Flush());
  EXPECT_EQ(line.PollFd(), -1);
  EXPECT_NO_THROW(line.ComClose());
  EXPECT_EQ(line.ComCarrierLost(), 0) << "a closed line reports no lost carrier";
  // This suite has no fixture TearDown, so it resets the hangup state itself after its carrier
  // loss.
  ResetHangupForTests();
}

struct PathCase {
  int port;
  const char* env;  // RATBON_COM<port>, nullptr for unset
  const char* expect;
};

class SerialDevice : public ::testing::TestWithParam<PathCase> {};

TEST_P(SerialDevice, PathFromEnvironmentOrTtyS) {
  const PathCase& c = GetParam();
  const std::string var = "RATBON_COM" + std::to_string(c.port);
  if (c.env) {
    setenv(var.c_str(), c.env, 1);
  } else {
    unsetenv(var.c_str());
  }
  EXPECT_EQ(SerialDevicePath(c.port), c.expect);
  // The variable is removed again so that no case leaks into the next.
  unsetenv(var.c_str());
}

// An unset or empty variable gives /dev/ttyS(port-1), so port 4 gives /dev/ttyS3. Any non-empty
// value is used as it stands.
INSTANTIATE_TEST_SUITE_P(Ports, SerialDevice,
                         ::testing::Values(PathCase{1, nullptr, "/dev/ttyS0"},
                                           PathCase{4, nullptr, "/dev/ttyS3"},
                                           PathCase{2, "/dev/ttyUSB0", "/dev/ttyUSB0"},
                                           PathCase{2, "", "/dev/ttyS1"}));

// --- The modes a direct open asks for (pure) ---

struct ModesCase {
  const char* name;
  int16_t dataBits, parity;
  int32_t speed;
  int16_t flow;
  tcflag_t expectSize;
  tcflag_t expectParity;  // PARENB | PARODD bits
  speed_t expectSpeed;
  bool expectSoft, expectHard;
};

class DirectModes : public ::testing::TestWithParam<ModesCase> {};

TEST_P(DirectModes, KeepOrSetFormatSpeedAndFlow) {
  const ModesCase& c = GetParam();
  // The line as the BBS left it: 7E1 at 2400, cooked, HUPCL on.
  termios found{};
  found.c_iflag = ICRNL | IXON | ISTRIP;
  found.c_oflag = OPOST | ONLCR;
  found.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  found.c_cflag = CS7 | PARENB | CREAD | HUPCL | CRTSCTS;
  cfsetispeed(&found, B2400);
  cfsetospeed(&found, B2400);

  // In KeepEverything, dataBits 0 with parity 0 leaves the found 7E1 whole. Any non-zero dataBits
  // makes parity 0 mean none; even 9, whose size is ignored, clears PARENB. Parity 1 is odd and 2
  // is even. Speed 19200 becomes B19200, while 0 or an unlisted value such as 12345 keeps B2400.
  // In flow, bit 1 is XON/XOFF and bit 2 is RTS/CTS.
  const termios t = DirectLineModes(found, c.dataBits, c.parity, c.speed, c.flow);
  EXPECT_EQ(t.c_cflag & CSIZE, c.expectSize);
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.expectParity);
  EXPECT_EQ(cfgetospeed(&t), c.expectSpeed);
  EXPECT_EQ(cfgetispeed(&t), c.expectSpeed);
  EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.expectSoft);
  EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.expectHard);
  EXPECT_EQ(t.c_cflag & HUPCL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // With VMIN and VTIME both 0, a read returns at once with whatever is there, possibly nothing.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

// The lambda names each case from `name`, so every name must be a valid test identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectModes,
    ::testing::Values(
        ModesCase{"KeepEverything", 0, 0, 0, 3, CS7, PARENB, B2400, true, true},
        ModesCase{"Set8N1At19200NoFlow", 8, 0, 19200, 0, CS8, 0, B19200, false, false},
        ModesCase{"Set7EvenRtsOnly", 7, 2, 0, 2, CS7, PARENB, B2400, false, true},
        ModesCase{"OddParityKeepsSize", 0, 1, 0, 1, CS7, PARENB | PARODD, B2400, true, false},
        ModesCase{"UnknownSpeedKept", 8, 0, 12345, 3, CS8, 0, B2400, true, true},
        ModesCase{"OddDataBitsIgnored", 9, 0, 0, 3, CS7, 0, B2400, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb
