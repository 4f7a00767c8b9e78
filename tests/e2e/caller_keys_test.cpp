// The caller's keys at the real door, as the caller's terminal sends them:
// cursor and function keys type nothing, "Press any key" screens go on at
// any key, a drop file with a bare port number plays, and the closing words
// stand on a clean screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

constexpr const char* kBetPrompt = "Amount of bet: $";
constexpr const char* kTitleWait = "Press any key to roll";
constexpr const char* kInstructionsWait = "Press any key to return";

// The good game folder with the demo title and instruction screens.
struct DemoFolder : TempFolder {
  explicit DemoFolder(const std::string& doorSys = DoorSys52("Alice Caller")) {
    std::map<std::string, std::string> files = GoodGameFiles();
    files["DOOR.SYS"] = doorSys;
    for (const char* screen : {"ratbon.sc1", "ratbon.sc2"}) {
      std::ifstream in(SourceDir() + "/demo/" + screen, std::ios::binary);
      files[screen] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    WriteAll(*this, files);
  }
};

// Reads the line until `done` holds or a few seconds pass.
bool ReadUntil(DoorRun& run, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    run.Poll(20);
  }
  return true;
}

TEST(CallerKeysEndToEnd, ArrowKeysAtTheBetPromptTypeNothing) {
  DemoFolder f;
  DoorRun run(RunIn(f));
  ASSERT_TRUE(run.WaitFor(kTitleWait)) << Tail(run.Received());
  run.Send("\r");
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << Tail(run.Received());
  run.Send("b");
  ASSERT_TRUE(run.WaitFor(kBetPrompt)) << Tail(run.Received());
  run.Mark();
  run.Send("\x1b[A" "1" "\x1b[D" "\x1bOB" "2");
  ASSERT_TRUE(ReadUntil(run, [&] { return run.ScreenRow(20).find("$12") != std::string::npos; }))
      << run.ScreenRow(20);
  EXPECT_EQ(run.ScreenRow(20).find('['), std::string::npos) << run.ScreenRow(20);
  run.Send("\r");
  EXPECT_EQ(run.WaitForAny({"You Won", "You Lost", "It's A Tie", "Bet must be"}, 10s) >= 0, true);
  EXPECT_EQ(run.Received().find("Bet must be", run.MarkPos()), std::string::npos)
      << "12 was bet";
  run.HangUp();
  EXPECT_EQ(run.WaitExit(), 0);
}

struct AnyKeyCase {
  const char* name;
  bool instructions;  // the instruction screen, else the title
  std::string key;
};

void PrintTo(const AnyKeyCase& c, std::ostream* os) { *os << c.name; }

class AnyKeyScreens : public ::testing::TestWithParam<AnyKeyCase> {};

TEST_P(AnyKeyScreens, GoOnAtTheKeyAndTakeAllOfIt) {
  const AnyKeyCase& c = GetParam();
  DemoFolder f;
  DoorRun run(RunIn(f));
  ASSERT_TRUE(run.WaitFor(kTitleWait)) << Tail(run.Received());
  if (c.instructions) {
    run.Send(" ");
    ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << Tail(run.Received());
    run.Mark();
    run.Send("i");
    ASSERT_TRUE(run.WaitFor(kInstructionsWait)) << Tail(run.Received());
  }
  run.Mark();
  run.Send(c.key);
  ASSERT_TRUE(run.WaitFor(kMenuPrompt, 5s)) << Tail(run.Received());
  // Nothing of the key is left for the menu: "[B" there would begin a game.
  run.Mark();
  EXPECT_FALSE(run.WaitFor(kBetPrompt, 300ms));
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_FALSE(f.Exists("LINTEL.ERR"));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AnyKeyScreens,
    ::testing::Values(AnyKeyCase{"EnterAtTheTitle", false, "\r"},
                      AnyKeyCase{"CrLfAtTheTitle", false, "\r\n"},
                      AnyKeyCase{"LetterAtTheTitle", false, "n"},
                      AnyKeyCase{"DownArrowAtTheTitle", false, "\x1b[B"},
                      AnyKeyCase{"EnterAtTheInstructions", true, "\r"},
                      AnyKeyCase{"F1AtTheInstructions", true, "\x1bOP"},
                      AnyKeyCase{"SyncTermEndAtTheInstructions", true, "\x1b[K"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hosts write the port line as "COM1:", "COM1" or a bare number.
class PortLines : public ::testing::TestWithParam<const char*> {};

TEST_P(PortLines, PlayAndGoBackAsWritten) {
  std::string doorSys = DoorSys52("Alice Caller");
  doorSys.replace(0, doorSys.find("\r\n"), GetParam());
  DemoFolder f(doorSys);
  DoorRun run(RunIn(f));
  ASSERT_TRUE(ReachMenu(run)) << Tail(run.Received());
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_FALSE(f.Exists("LINTEL.ERR")) << f.Read("LINTEL.ERR");
  const std::string back = f.Read("DOOR.SYS");
  EXPECT_EQ(back.substr(0, back.find("\r\n")), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Hosts, PortLines, ::testing::Values("1", "0", "COM1", "COM2:"),
                         [](const auto& info) {
                           std::string name = info.param;
                           if (name.back() == ':') name.pop_back();
                           return "Port" + name;
                         });

// The door's closing words for a caller who went idle or ran out of time:
// drawn on a cleared screen, so nothing of the board is left around them.
struct ClosingCase {
  const char* name;
  int minutesLeft;
  const char* startAt;  // the door's clock
  int speed;
  const char* words;
  int row;  // where the words stand; the closing lines follow two rows apart
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ClosingWords : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingWords, StandOnACleanScreen) {
  const ClosingCase& c = GetParam();
  DemoFolder f(DoorSys52("Alice Caller", c.minutesLeft));
  DoorOptions o = RunIn(f);
  if (!SetFakeTime(o, c.startAt, c.speed)) GTEST_SKIP() << "libfaketime is not installed";
  DoorRun run(o);
  ASSERT_TRUE(ReachMenu(run)) << Tail(run.Received());
  run.Send("b");
  ASSERT_TRUE(run.WaitFor(kBetPrompt)) << Tail(run.Received());
  ASSERT_TRUE(run.WaitFor(c.words, 15s)) << Tail(run.Received());
  EXPECT_EQ(run.WaitExit(), 0);
  const std::vector<int> texts = {c.row, c.row + 2, c.row + 4};
  for (int row = 1; row <= 24; ++row) {
    const std::string text = run.ScreenRow(row);
    if (std::find(texts.begin(), texts.end(), row) != texts.end()) {
      EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << "row " << row;
    } else {
      EXPECT_EQ(text, std::string(80, ' '))
          << "left over on row " << row << "\n" << run.ScreenText();
    }
  }
  EXPECT_NE(run.ScreenRow(c.row).find(c.words), std::string::npos) << run.ScreenText();
  EXPECT_NE(run.ScreenRow(c.row + 2).find("Thank you for using Rattlebones"), std::string::npos);
  EXPECT_NE(run.ScreenRow(c.row + 4).find("Please wait while"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Watchdogs, ClosingWords,
    ::testing::Values(
        // 300 idle seconds at 150 times the speed: two seconds.
        ClosingCase{"KeyboardTimeout", 60, "2026-12-15 10:00:00", 150,
                    "Keyboard timeout after 5.0 minutes . . .", 3},
        // Two minutes left: the limit is counted at the status line's
        // half-minute marks, so the game is on the board long before the
        // 10:01:00 mark finds a minute gone (fifty seconds at 30 times).
        ClosingCase{"TimeExpired", 2, "2026-12-15 10:00:10", 30,
                    "Sorry, but your time has expired!", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
