// A caller on a telnet connection (loopback TCP only), handed to the door
// as a socket descriptor named in DOOR32.SYS, or as standard input/output
// the way inetd does: the door offers what puts a telnet client in
// character mode, a single key acts without Enter, 0xFF in a screen
// arrives doubled on the wire and whole to the caller, commands in the
// caller's input never reach the game, CR NUL is Enter, and the game plays
// through to its close.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;

std::string S(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A title screen with two 0xFF bytes (CP437's no-break blank) in it.
constexpr char kTitle[] = "\x1b[2J\x1b[1;1HRattle\xFF\xFF" "bones\r\n\x1a";
constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBetPrompt = "Amount of bet: $";

struct TelnetRow {
  const char* name;
  std::vector<std::string> args;
  int lineFd;           // the socket's descriptor in the door; -1: standard input/output
  const char* dropFile;  // as the configuration names it
  std::string drop;
  const char* listed;    // the caller on the top-ten list
};

void PrintTo(const TelnetRow& r, std::ostream* os) { *os << r.name; }

class TelnetCaller : public ::testing::TestWithParam<TelnetRow> {};

TEST_P(TelnetCaller, PlaysThroughWithKeysAtOnceAndBytesIntact) {
  const TelnetRow& row = GetParam();
  TempFolder f;
  f.Write("door.cfg", DoorConfig(row.dropFile));
  f.Write(row.dropFile, row.drop);
  f.Write("ratbon.sc1", std::string(kTitle, sizeof kTitle - 1));
  std::filesystem::copy_file(SourceDir() + "/demo/ratbon.cfg", f.File("ratbon.cfg"));

  DoorOptions o;
  o.args = row.args;
  o.folder = f.path();
  o.tcp = true;
  o.lineFd = row.lineFd;
  o.telnetClient = true;
  ASSERT_TRUE(SetFakeTime(o, "2026-12-15 10:00:00")) << "libfaketime is not installed";
  DoorRun run(o);

  // The title, 0xFF doubled on the wire and single for the caller.
  ASSERT_TRUE(run.WaitFor("bones")) << run.Received();
  EXPECT_NE(run.Received().find("Rattle\xFF\xFF\xFF\xFF" "bones"), std::string::npos);
  EXPECT_NE(run.TelnetData().find("Rattle\xFF\xFF" "bones"), std::string::npos);
  // Offered at once: the door echoes, suppresses go-ahead, binary both ways.
  const std::vector<std::string>& offers = run.TelnetOffers();
  for (const std::string& want : {S({255, 251, 1}), S({255, 251, 3}), S({255, 251, 0}),
                                  S({255, 253, 0})}) {
    EXPECT_NE(std::find(offers.begin(), offers.end(), want), offers.end())
        << ::testing::PrintToString(want);
  }

  run.Send(" ");
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.TelnetData();
  run.Mark();
  run.Send("b");  // one key, no Enter
  ASSERT_TRUE(run.WaitFor(kBetPrompt)) << run.TelnetData();

  // The client's window size arrives in the middle of the bet; Enter is
  // CR NUL.
  run.Mark();
  run.SendRaw("1" + S({255, 250, 31, 0, 80, 0, 25, 255, 240}) + "0" + S({'\r', 0}));
  ASSERT_TRUE(run.WaitFor("To Continue")) << run.ScreenText();
  const std::string outcome = run.ScreenRow(20).substr(11, 12);
  EXPECT_TRUE(outcome == "You Won:  10" || outcome == "You Won:  20" ||
              outcome == "You Lost: 10" || outcome == "You Lost: 20" ||
              outcome.substr(0, 10) == "It's A Tie")
      << run.ScreenText();

  run.Mark();
  run.Send(" ");
  ASSERT_TRUE(run.WaitFor(kBetPrompt)) << run.ScreenText();
  run.Mark();
  run.Send("q\r\n");  // Enter as CR LF
  ASSERT_TRUE(run.WaitFor(") to Continue")) << run.ScreenText();
  run.Mark();
  run.Send(std::string("\r\0", 2));
  EXPECT_TRUE(run.WaitFor("Thank you for using")) << run.ScreenText();
  EXPECT_EQ(run.WaitExit(), 0);

  std::string scores;
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    const std::string name = e.path().filename().string();
    if (name == "ratbon.dat" || name == "RATBON.DAT") scores = f.Read(name);
  }
  EXPECT_NE(scores.find(std::string("\"") + row.listed + "\""), std::string::npos) << scores;
}

std::string Door32Telnet() {
  return "2\r\n5\r\n115200\r\nHost 1.0\r\n17\r\nJohn Q Public\r\nDice Man\r\n50\r\n45\r\n1\r\n"
         "3\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TelnetCaller,
    ::testing::Values(
        TelnetRow{"Door32Socket", {"door.cfg"}, 5, "DOOR32.SYS", Door32Telnet(), "Dice Man"},
        TelnetRow{"SocketWord", {"door.cfg", "/SOCKET=6"}, 6, "DOOR.SYS", DoorSys52("Ann Bell"),
                  "Ann Bell"},
        TelnetRow{"InetdStandardInputOutput", {"door.cfg", "/FD"}, -1, "DOOR.SYS",
                  DoorSys52("Ann Bell"), "Ann Bell"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
