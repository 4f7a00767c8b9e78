// SystemComLine: "/FD" takes standard input/output, otherwise the serial
// device; the carrier-lost event is raised on the outer line.
#include "serial/system_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"

namespace rb {
namespace {

using test::FarQuiet;
using test::LineKind;
using test::LinePair;
using test::MakeLinePair;
using test::ReadFar;
using test::ReceiveFromLine;
using test::WriteAll;

// Each test gets a fresh pseudo-terminal pair. TearDown unsets RATBON_COM3 and resets hang-up
// state so a device path or a lost carrier cannot carry over to the next test.
class SystemLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeLinePair(LineKind::Pty, pair)); }
  void TearDown() override {
    unsetenv("RATBON_COM3");
    ResetHangupForTests();
  }
  LinePair pair;
};

// Port 1 in FOSSIL mode gives a StdioLine backend on the descriptors passed in. XON/XOFF are
// removed from the input, and after ComClose PollFd is -1.
TEST_F(SystemLineTest, FossilModeUsesTheStandardLine) {
  SystemComLine line(pair.lineIn, pair.lineOut);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);
  EXPECT_EQ(io, kFossilSignature);
  EXPECT_NE(dynamic_cast<const StdioLine*>(line.Backend()), nullptr);
  EXPECT_EQ(line.PollFd(), pair.lineIn);

  ASSERT_TRUE(WriteAll(pair.farWrite, "hi\x13\x11"));
  EXPECT_EQ(ReceiveFromLine(line, 2), "hi");
  line.ComSend("hello");
  line.Flush();
  EXPECT_EQ(ReadFar(pair.farRead, 5), "hello");
  line.ComPurge();
  EXPECT_EQ(line.ComDataWaiting(), 0);
  line.ComClose();
  EXPECT_EQ(line.PollFd(), -1);
}

// RATBON_COM3 names the pty slave's path, and port 3 without FOSSIL mode opens it as a
// TermiosLine. The -1 descriptors show that standard input/output are not needed, and io is left
// as given.
TEST_F(SystemLineTest, DirectModeUsesTheSerialDevice) {
  setenv("RATBON_COM3", ttyname(pair.lineIn), 1);
  SystemComLine line(-1, -1);  // standard input/output must not be touched
  uint16_t io = 4;
  line.ComOpen(3, io, 0, 0, 0, 3, 0);
  EXPECT_EQ(io, 4);
  EXPECT_NE(dynamic_cast<const TermiosLine*>(line.Backend()), nullptr);
  EXPECT_EQ(line.ComCarrierLost(), 0);
  line.ComSend("direct");
  line.Flush();
  EXPECT_EQ(ReadFar(pair.farRead, 6), "direct");
  ASSERT_TRUE(WriteAll(pair.farWrite, "z"));
  EXPECT_EQ(ReceiveFromLine(line, 1), "z");
}

// Before any ComOpen there is no backend: each call returns 0 or does nothing, and nothing reaches
// the far end.
TEST_F(SystemLineTest, NothingHappensBeforeAnyOpen) {
  SystemComLine line(pair.lineIn, pair.lineOut);
  EXPECT_EQ(line.Backend(), nullptr);
  EXPECT_EQ(line.ComCarrierLost(), 0);
  EXPECT_EQ(line.ComDataWaiting(), 0);
  EXPECT_EQ(line.ComRead(), 0);
  line.ComSend("x");
  line.Flush();
  line.ComPurge();
  line.ComClose();
  EXPECT_EQ(line.PollFd(), -1);
  EXPECT_TRUE(FarQuiet(pair.farRead, 20));
}

class SystemLineEvent : public SystemLineTest, public ::testing::WithParamInterface<bool> {};

// The event is armed after the open. The first send after the hang-up raises it once, and a later
// send does not raise it again.
TEST_P(SystemLineEvent, CarrierEventFiresOnTheOuterLineOnlyWhenArmed) {
  const bool armed = GetParam();
  SystemComLine line(pair.lineIn, pair.lineOut);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);
  line.SetCarrierEventArmed(armed);
  pair.CloseFar();
  line.ComSend("x");
  EXPECT_EQ(line.TakeCarrierEvent(), armed);
  EXPECT_EQ(line.ComDataWaiting(), 0);
  line.ComSend("y");
  EXPECT_FALSE(line.TakeCarrierEvent());
  EXPECT_NE(line.ComCarrierLost(), 0);
}

INSTANTIATE_TEST_SUITE_P(Arming, SystemLineEvent, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "Armed" : "NotArmed");
                         });

// Opening port 3 after port 1 replaces the StdioLine, which restores the terminal's local modes.
// It does so even though the new device path cannot be opened, and that failure leaves the carrier
// reported lost.
TEST_F(SystemLineTest, SwitchingBackendGivesTheStandardLineBack) {
  termios before{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &before), 0);
  SystemComLine line(pair.lineIn, pair.lineOut);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);
  setenv("RATBON_COM3", "/nonexistent/ratbon-tty", 1);
  line.ComOpen(3, io, 0, 0, 0, 3, 0);
  termios after{};
  ASSERT_EQ(tcgetattr(pair.lineIn, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_NE(line.ComCarrierLost(), 0);
}

}  // namespace
}  // namespace rb
