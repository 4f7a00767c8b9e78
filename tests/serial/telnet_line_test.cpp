// Telnet on the caller's line: what the door offers and answers, what it
// takes out of the caller's bytes, 0xFF doubled, Enter as CR NUL or CR LF;
// a socket handed over by its descriptor, checked; and which lines speak
// telnet at all.
#include "serial/telnet_codec.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"
#include "serial/socket_line.h"
#include "serial/system_line.h"
#include "support/loopback_tcp.h"

namespace rb {
namespace {

std::string S(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY.
const std::string kOffers =
    S({255, 251, 1, 255, 251, 3, 255, 253, 3, 255, 251, 0, 255, 253, 0});

TEST(TelnetCodecTest, OffersEchoGoAheadAndBinary) {
  TelnetCodec t;
  EXPECT_EQ(t.Start(), kOffers);
}

TEST(TelnetCodecTest, DoubledIacOnOutputOnly) {
  TelnetCodec t;
  t.Start();
  EXPECT_EQ(t.Encode("a\xFF" "b\xFF\xFF"), "a\xFF\xFF" "b\xFF\xFF\xFF\xFF");
  EXPECT_EQ(t.Encode("\x1b[0m\r\n\xDB"), "\x1b[0m\r\n\xDB");
}

// A client that asks for an option again and again and never reads: the
// refusals waiting to go stop growing at the limit, the data still comes.
TEST(TelnetCodecTest, AnswersToAClientThatDoesNotReadStayBounded) {
  TelnetCodec t;
  std::string wire = t.Start();
  std::string data;
  std::string asks;
  for (int i = 0; i < 4096; ++i) asks += S({255, 253, 24});  // DO TERMINAL-TYPE
  for (int round = 0; round < 64; ++round) t.Receive(asks, data, wire);
  t.Receive("x", data, wire);
  EXPECT_LE(wire.size(), TelnetCodec::kAnswerBacklogLimit + 3);
  EXPECT_GE(wire.size(), TelnetCodec::kAnswerBacklogLimit);
  EXPECT_EQ(data, "x");
}

struct InCase {
  const char* name;
  std::vector<std::string> chunks;  // as they arrive
  std::string data;                 // what the door reads
  std::string answers;              // what goes back on the wire
};

class TelnetInput : public ::testing::TestWithParam<InCase> {};

TEST_P(TelnetInput, CommandsTakenOutAnswersGiven) {
  const InCase& c = GetParam();
  TelnetCodec t;
  t.Start();
  std::string data, wire;
  for (const std::string& chunk : c.chunks) t.Receive(chunk, data, wire);
  EXPECT_EQ(data, c.data);
  EXPECT_EQ(wire, c.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetInput,
    ::testing::Values(
        InCase{"PlainKeys", {"b10"}, "b10", ""},
        InCase{"EnterAsCrNul", {std::string("10\r\0", 4)}, "10\r", ""},
        InCase{"EnterAsCrLf", {"10\r\n"}, "10\r", ""},
        InCase{"EnterSplitAcrossReads", {"10\r", std::string("\0q", 2)}, "10\rq", ""},
        InCase{"CrAloneAndLfAlone", {"\r\r\n\n"}, "\r\r\n", ""},
        InCase{"DoubledIacIsOneByte", {S({'a', 255, 255, 'b'})}, "a\xFF" "b", ""},
        // The client agrees: nothing more to say.
        InCase{"AgreedOptions",
               {S({255, 253, 1, 255, 253, 3, 255, 251, 3, 255, 253, 0, 255, 251, 0})}, "", ""},
        // Window size and terminal type offered, a subnegotiation split in
        // the middle: refused, and none of it is data.
        InCase{"OthersRefused",
               {S({'1', 255, 251, 31, 255, 250, 31, 0}), S({80, 0, 25, 255, 240, '0'}),
                S({255, 253, 24})},
               "10", S({255, 254, 31, 255, 252, 24})},
        InCase{"CommandsVanish", {S({'x', 255, 241, 'y', 255, 246, 'z'})}, "xyz", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A loopback TCP connection: the door's end and the caller's.
struct TcpPair {
  int door = -1, caller = -1;
  TcpPair() { LoopbackTcp(door, caller); }
  ~TcpPair() {
    if (door >= 0) close(door);
    if (caller >= 0) close(caller);
  }
};

class SocketLineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("RATBON_TELNET");
    ResetHangupForTests();
  }
};

TEST_F(SocketLineTest, NamedSocketSpeaksTelnetAndHangsUpWhenClosed) {
  TcpPair tcp;
  ASSERT_GE(tcp.door, 0);
  SystemComLine line(-1, -1);  // standard input/output are not the line
  line.SetCallerSocket(tcp.door);
  line.SetCarrierEventArmed(true);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);
  EXPECT_EQ(io, kFossilSignature);
  EXPECT_NE(dynamic_cast<const SocketLine*>(line.Backend()), nullptr);
  EXPECT_EQ(line.PollFd(), tcp.door);

  line.ComSend("dice\xFF");
  line.Flush();
  EXPECT_EQ(test::ReadFar(tcp.caller, kOffers.size() + 6), kOffers + "dice\xFF\xFF");
  ASSERT_TRUE(test::WriteAll(tcp.caller, S({'q', 255, 251, 31, '\r', 0})));
  EXPECT_EQ(test::ReceiveFromLine(line, 2), "q\r");
  line.Flush();
  EXPECT_EQ(test::ReadFar(tcp.caller, 3, 500), S({255, 254, 31}));

  close(tcp.caller);
  tcp.caller = -1;
  EXPECT_EQ(test::ReceiveFromLine(line, 1, 500), "");
  EXPECT_NE(line.ComCarrierLost(), 0);
  EXPECT_TRUE(line.TakeCarrierEvent());
  line.ComClose();
}

TEST_F(SocketLineTest, OnlyAConnectedSocketIsTheCallersLine) {
  test::LinePair pipes;
  ASSERT_TRUE(test::MakeLinePair(test::LineKind::Pipe, pipes));
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int closedFd = dup(listener);
  close(closedFd);
  // Standard input/output is a usable pipe here: a socket named but not
  // one must not fall back to it (it may be the sysop's keyboard).
  for (int fd : {pipes.lineIn, listener, closedFd, -1}) {
    SystemComLine line(pipes.lineIn, pipes.lineOut);
    line.SetCallerSocket(fd);
    uint16_t io = 0;
    line.ComOpen(1, io, 0, 0, 0, 3, 1);
    EXPECT_EQ(io, 0) << fd;
  }
  close(listener);
}

struct TelnetWhere {
  const char* name;
  test::LineKind kind;  // for standard input/output; TCP when Socket and tcp
  bool tcp;
  const char* setting;
  bool telnet;
};

class TelnetOnStdio : public SocketLineTest, public ::testing::WithParamInterface<TelnetWhere> {};

TEST_P(TelnetOnStdio, OnlyTheCallersOwnConnectionUnlessSetOtherwise) {
  const TelnetWhere& w = GetParam();
  if (w.setting) setenv("RATBON_TELNET", w.setting, 1);
  TcpPair tcp;
  test::LinePair pair;
  int in = -1, out = -1, far = -1;
  if (w.tcp) {
    ASSERT_GE(tcp.door, 0);
    in = out = tcp.door;
    far = tcp.caller;
  } else {
    ASSERT_TRUE(test::MakeLinePair(w.kind, pair));
    in = pair.lineIn;
    out = pair.lineOut;
    far = pair.farRead;
  }
  SystemComLine line(in, out);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);
  ASSERT_EQ(io, kFossilSignature);
  line.ComSend("x");
  line.Flush();
  const std::string want = w.telnet ? kOffers + "x" : "x";
  EXPECT_EQ(test::ReadFar(far, want.size()), want);
  line.ComClose();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TelnetOnStdio,
    ::testing::Values(TelnetWhere{"Tcp", test::LineKind::Socket, true, nullptr, true},
                      TelnetWhere{"TcpOff", test::LineKind::Socket, true, "off", false},
                      TelnetWhere{"UnixSocket", test::LineKind::Socket, false, nullptr, false},
                      TelnetWhere{"UnixSocketOn", test::LineKind::Socket, false, "ON", true},
                      TelnetWhere{"Pipe", test::LineKind::Pipe, false, "auto", false},
                      TelnetWhere{"Pty", test::LineKind::Pty, false, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb
