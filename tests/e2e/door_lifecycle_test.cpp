// The door as a BBS runs it: started with a configuration file and "/FD",
// a DOOR.SYS in the game folder, a pseudo-terminal as the caller's line.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The menu's prompt: the first thing a caller waits at in a folder without
// a title screen.
constexpr const char* kMenuPrompt = "Choose One:";

struct Folder : TempFolder {
  explicit Folder(int minutesLeft = 60) {
    Write("door.cfg", DoorConfig("DOOR.SYS"));
    Write("DOOR.SYS", DoorSys52("Alice Caller", minutesLeft));
  }
  DoorOptions Options(bool answer = true) const {
    DoorOptions o;
    o.args = {"door.cfg", "/FD"};
    o.folder = path();
    o.answerCursorRequest = answer;
    return o;
  }
  std::vector<std::string> DropLines() const { return SplitLines(Read("DOOR.SYS")); }
};

TEST(DoorLifecycle, AnsweringTerminalIsDetectedAtOnceAndQuitWritesDoorSysBack) {
  Folder f;
  auto start = Steady::now();
  DoorRun run(f.Options());
  ASSERT_TRUE(run.WaitFor(kMenuPrompt, 10s)) << run.Received();
  // Detection stops at the report instead of waiting two seconds.
  EXPECT_LT(Steady::now() - start, 1900ms);
  // One detection attempt: the only other cursor request is the one that
  // asks whether the terminal decodes UTF-8.
  const size_t probe = run.Received().find("\r\xC3\xA9\x1b[6n");
  ASSERT_NE(probe, std::string::npos);
  EXPECT_EQ(run.Received().find("\x1b[6n", run.Received().find("\x1b[6n") + 1), probe + 3);
  EXPECT_EQ(run.Received().find("\x1b[6n", probe + 4), std::string::npos);
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_NE(run.Received().find("Thank you for using"), std::string::npos);
  auto lines = f.DropLines();
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[9], "Alice Caller");
  EXPECT_TRUE(lines[18] == "60" || lines[18] == "59") << lines[18];
}

TEST(DoorLifecycle, SilentTerminalFallsBackAfterBothAttempts) {
  Folder f;
  auto start = Steady::now();
  DoorRun run(f.Options(false));
  // The drop file says nothing of ANSI: the caller is asked whether to
  // play anyway.
  ASSERT_TRUE(run.WaitFor("Do you want to try anyway?", 15s)) << run.Received();
  EXPECT_GE(Steady::now() - start, 3900ms);
  run.Send("n");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(f.DropLines().size(), 52u);
}

struct HangupCase {
  const char* name;
  int signal;  // 0: the caller's line is closed
};

class DoorHangup : public ::testing::TestWithParam<HangupCase> {};

TEST_P(DoorHangup, WritesDoorSysBackAndEndsPromptly) {
  Folder f(45);
  DoorRun run(f.Options());
  ASSERT_TRUE(run.WaitFor(kMenuPrompt, 10s));
  std::string before = f.Read("DOOR.SYS");
  f.Write("DOOR.SYS", before + "");  // unchanged, the door rewrites it
  auto start = Steady::now();
  if (GetParam().signal == 0) {
    run.HangUp();
  } else {
    run.Signal(GetParam().signal);
  }
  EXPECT_EQ(run.WaitExit(5s), 0);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start);
  RecordProperty("exit_ms", static_cast<int>(took.count()));
  EXPECT_LT(took, 3s);
  auto lines = f.DropLines();
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_TRUE(lines[18] == "45" || lines[18] == "44") << lines[18];
  EXPECT_EQ(run.Received().find("Thank you for using"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, DoorHangup,
                         ::testing::Values(HangupCase{"LineClosed", 0},
                                           HangupCase{"Sighup", SIGHUP},
                                           HangupCase{"Sigterm", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoorLifecycle, MissingConfigurationFileIsLoggedAndEndsWithZero) {
  TempFolder f;
  DoorOptions o;
  o.args = {"nothere.cfg", "/FD"};
  o.folder = f.path();
  DoorRun run(o);
  EXPECT_EQ(run.WaitExit(10s), 0);
  std::string log = f.Read("LINTEL.ERR");
  EXPECT_EQ(log.substr(0, 35), "Lintelkit: ERROR #  53  in Line 10 ");
  EXPECT_EQ(run.Received().find("File not found"), std::string::npos);  // sysop only
}

}  // namespace
}  // namespace rb::e2e
