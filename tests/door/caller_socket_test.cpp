// Where the caller's line is when a host hands over a socket: "/FD" always
// means standard input/output; otherwise DOOR32.SYS comm type 2 or
// /SOCKET=N names the socket, which must be one or the caller is sent back
// as when the line under /FD is unusable.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "door/init_door.h"
#include "door/state.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

// The command tail to parse.
struct SocketWordCase {
  const char* tail;
  // nullopt when no socket word is present; -1 when the word is present but carries no usable
  // number.
  std::optional<int> socket;
  // Whether /FD was seen.
  bool fossil;
};

class SocketWord : public ::testing::TestWithParam<SocketWordCase> {};

TEST_P(SocketWord, IsAWholeWordWithADescriptorNumber) {
  // Parsed on its own, with no start-up run around it.
  const CommandLine cl = ParseCommandTail(GetParam().tail, nullptr);
  EXPECT_EQ(cl.socket, GetParam().socket) << GetParam().tail;
  EXPECT_EQ(cl.fossil, GetParam().fossil) << GetParam().tail;
}

// Both words match in any letter case. An empty, non-numeric or negative number gives -1.
// "X/SOCKET=5" is no whole word, so no socket is taken from it.
INSTANTIATE_TEST_SUITE_P(
    Tails, SocketWord,
    ::testing::Values(SocketWordCase{"door.cfg /SOCKET=5", 5, false},
                      SocketWordCase{"door.cfg /socket=12 /fd", 12, true},
                      SocketWordCase{"door.cfg /SOCKET=", -1, false},
                      SocketWordCase{"door.cfg /SOCKET=x3", -1, false},
                      SocketWordCase{"door.cfg /SOCKET=-3", -1, false},
                      SocketWordCase{"door.cfg X/SOCKET=5", std::nullopt, false},
                      SocketWordCase{"door.cfg /FD", std::nullopt, true}));

std::string Door32(const std::string& comm, const std::string& handle) {
  return comm + "\r\n" + handle + "\r\n38400\r\nHost 1.0\r\n3\r\nAnn Bell\r\nDice Queen\r\n" +
         "20\r\n50\r\n1\r\n4\r\n";
}

struct StartCase {
  const char* name;
  const char* dropFile;  // DOOR32.SYS or DORINFO1.DEF
  const char* comm;      // DOOR32.SYS line 1
  const char* tail;
  std::optional<int> socket;  // what start-up opens
  // The expected LocalOnly flag, compared as != 0.
  int16_t localOnly;
};

class SocketStartup : public ::testing::TestWithParam<StartCase> {};

TEST_P(SocketStartup, OpensTheLineTheHostMeant) {
  const StartCase& c = GetParam();
  InTempFolder folder;
  // Both drop files are written in every case, so only this first line decides which one start-up
  // reads.
  InTempFolder::Write("door.cfg", std::string(c.dropFile) + "\r\nBBS\r\nSy\r\nSop\r\n");
  InTempFolder::Write("DOOR32.SYS", Door32(c.comm, "7"));
  InTempFolder::Write("DORINFO1.DEF",
                      "BBS\r\nSY\r\nSOP\r\nCOM1\r\n19200 BAUD,N,8,1\r\n0\r\nANN\r\nBELL\r\n"
                      "TOWN\r\n1\r\n20\r\n50\r\n");
  TestSession ts;
  ts.s.caller = {};
  // Both the session's startup record and the fake port must agree on the socket opened.
  InitDoor(ts.s, c.tail);
  EXPECT_EQ(ts.s.startup.CallerSocket, c.socket);
  EXPECT_EQ(ts.com.CallerSocket(), c.socket);
  EXPECT_EQ(ts.s.caller.LocalOnly, c.localOnly != 0);
}

// /SOCKET=N overrides the DOOR32.SYS handle and works with a DORINFO file too. /FD cancels either
// source, and comm types 1 and 0 open no socket; type 0 also sets LocalOnly.
INSTANTIATE_TEST_SUITE_P(
    Hosts, SocketStartup,
    ::testing::Values(
        StartCase{"Door32Telnet", "DOOR32.SYS", "2", "door.cfg", 7, 0},
        // Under /FD the socket number names nothing the door inherited.
        StartCase{"Door32TelnetUnderFd", "DOOR32.SYS", "2", "door.cfg /FD", std::nullopt, 0},
        StartCase{"Door32Serial", "DOOR32.SYS", "1", "door.cfg", std::nullopt, 0},
        StartCase{"Door32Local", "DOOR32.SYS", "0", "door.cfg", std::nullopt, 1},
        StartCase{"SocketWordWins", "DOOR32.SYS", "2", "door.cfg /SOCKET=9", 9, 0},
        StartCase{"SocketWordOtherFile", "DORINFO1.DEF", "", "door.cfg /socket=4", 4, 0},
        StartCase{"SocketWordUnderFd", "DORINFO1.DEF", "", "door.cfg /socket=4 /fd",
                  std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SocketStartupFailure, NoSocketSendsTheCallerBack) {
  InTempFolder folder;
  InTempFolder::Write("door.cfg", "DOOR32.SYS\r\nBBS\r\nSy\r\nSop\r\n");
  InTempFolder::Write("DOOR32.SYS", Door32("2", "77"));
  TestSession ts;
  ts.s.caller = {};
  // The fake port refuses, as a descriptor that is no socket would.
  ts.com.fossilAnswer = 0;  // the descriptor is no socket
  EXPECT_THROW(InitDoor(ts.s, "door.cfg"), DoorExit);
  EXPECT_EQ(ts.com.CallerSocket(), 77);
  EXPECT_NE(ts.ScreenText(10).find("Fossil driver not initialized!"), std::string::npos)
      << ts.ScreenText(10);
}

}  // namespace
}  // namespace rb
