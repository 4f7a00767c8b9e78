// The door under the faults of a caller's line and of the machine: the
// line dropped at any moment of a game (also while output is held), and
// the door killed outright while it rewrites its files. Randomised moments
// come from RATBON_FAULT_SEED; RATBON_FAULT_TRIALS sets how many
// (scripts/soak runs the long form and collects the figures).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;
// Every file of the folder is the one it was, or one the door wrote whole.
void ExpectOldOrWhole(const std::map<std::string, std::string>& before,
                      const std::map<std::string, std::string>& after, const std::string& caller) {
  for (const auto& gf : GameFiles()) {
    auto b = before.find(gf.name);
    auto a = after.find(gf.name);
    if (b == before.end()) continue;
    ASSERT_NE(a, after.end()) << gf.name << " disappeared";
    if (a->second == b->second) continue;
    EXPECT_TRUE(WellFormed(gf.kind, a->second, caller))
        << gf.name << " is neither the old file nor a whole new one (" << a->second.size()
        << " bytes)";
  }
}

std::string Median(std::vector<long long> v) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  return std::to_string(v[v.size() / 2]);
}

// Runs `trial(i)` for i in [0, n) with up to Parallel() at once.
template <class Trial>
void RunBatched(int n, Trial trial) {
  for (int first = 0; first < n; first += Parallel()) {
    std::vector<std::thread> threads;
    for (int i = first; i < std::min(n, first + Parallel()); ++i) threads.emplace_back(trial, i);
    for (auto& t : threads) t.join();
  }
}

// ------------------------------------------------------------ line dropped

// The caller's side of a short game: past the title, three bets, quit at
// the bet prompt, look at the list, Enter. The door ends by itself after.
struct Step {
  const char* waitFor;
  const char* send;
};
constexpr Step kShortGame[] = {
    {"the title screen", " "}, {kMenuPrompt, "b"},         {"Amount of bet: $", "10\r"},
    {"To Continue", " "},      {"Amount of bet: $", "10\r"}, {"To Continue", " "},
    {"Amount of bet: $", "10\r"}, {"To Continue", " "},    {"Amount of bet: $", "q\r"},
    {") to Continue", "\r"},
};

struct DropOutcome {
  bool dropped = false;
  int stepsDone = 0;
  int status = -2;      // after the drop, within the bound
  int finalStatus = -2;  // however long it took
  long long exitMs = 0;  // drop to exit
  long long runMs = 0;   // start to exit, undisturbed
  std::map<std::string, std::string> before, after;
  std::vector<std::string> leftovers;
  bool errorLogged = false;
  bool doorSysReplaced = false;  // a new file, not the BBS's one left alone
};

Ms ExitBound() { return Ms(EnvNumber("RATBON_FAULT_EXIT_MS", 2000)); }

DropOutcome PlayAndDrop(Ms dropAt, bool withSighup) {
  DropOutcome out;
  TempFolder f;
  WriteAll(f, GoodGameFiles());
  out.before = Snapshot(f);
  const ino_t dropFile = Inode(f.File("DOOR.SYS"));
  DoorRun run(RunIn(f));
  const auto start = Steady::now();
  const auto deadline = start + dropAt;
  auto beforeDrop = [&](const std::string& text) {
    // 1 seen, 0 the moment of the drop came, -1 the door is gone or stuck.
    const auto stepStart = Steady::now();
    for (;;) {
      if (Steady::now() >= deadline) return 0;
      Ms left = std::min<Ms>(std::chrono::duration_cast<Ms>(deadline - Steady::now()), 100ms);
      if (run.WaitFor(text, left)) return 1;
      if (!run.Running() || Since(stepStart) > 15s) return -1;
    }
  };
  int r = 1;
  for (const Step& s : kShortGame) {
    if ((r = beforeDrop(s.waitFor)) != 1) break;
    run.Mark();
    run.Send(s.send);
    ++out.stepsDone;
  }
  if (r == 1) {
    while (Steady::now() < deadline && run.Running()) run.Poll(20);
    r = run.Running() ? 0 : -1;
  }
  if (r == 0) {
    out.dropped = true;
    const auto dropped = Steady::now();
    if (withSighup) run.Signal(SIGHUP);
    run.HangUp();
    out.status = run.WaitExit(ExitBound());
    out.exitMs = Since(dropped).count();
    out.finalStatus = out.status == -1 ? run.WaitExit(10s) : out.status;
  } else {
    out.status = out.finalStatus = run.WaitExit(15s);
    out.runMs = Since(start).count();
  }
  out.after = Snapshot(f);
  out.leftovers = Leftovers(f);
  out.errorLogged = f.Exists("LINTEL.ERR");
  out.doorSysReplaced = Inode(f.File("DOOR.SYS")) != dropFile;
  return out;
}

TEST(FaultsLineDrop, DoorEndsPromptlyAndLeavesWholeFilesAtAnyMoment) {
  // An undisturbed game first: it must end by itself, and its length sets
  // the span the drops are spread over.
  DropOutcome calm = PlayAndDrop(120s, false);
  ASSERT_FALSE(calm.dropped);
  ASSERT_EQ(calm.stepsDone, static_cast<int>(std::size(kShortGame)));
  ASSERT_EQ(calm.status, 0);
  ASSERT_TRUE(WellFormed(Kind::ScoreFile, calm.after["ratbon.dat"], "Alice Caller"));
  ASSERT_NE(calm.after["ratbon.dat"].find("\"Alice Caller\","), std::string::npos);
  const long long span = calm.runMs + calm.runMs / 10;

  const int trials = Trials(10);
  std::mt19937 rng(Seed());
  std::vector<Ms> moments;
  // From a few milliseconds on: before that the door has not even been
  // started, and a hang-up would only end the test's own child.
  std::uniform_int_distribution<long long> moment(5, span);
  for (int i = 0; i < trials; ++i) moments.push_back(Ms(moment(rng)));
  std::vector<DropOutcome> outcomes(trials);
  RunBatched(trials, [&](int i) { outcomes[i] = PlayAndDrop(moments[i], i % 2 == 1); });

  std::vector<long long> exitMs;
  int dropped = 0;
  for (int i = 0; i < trials; ++i) {
    const DropOutcome& o = outcomes[i];
    SCOPED_TRACE("trial " + std::to_string(i) + ", drop at " + std::to_string(moments[i].count()) +
                 " ms after " + std::to_string(o.stepsDone) + " steps");
    if (o.dropped) {
      ++dropped;
      exitMs.push_back(o.exitMs);
      EXPECT_EQ(o.status, 0) << "not ended within " << ExitBound().count() << " ms of the drop (ended: "
                             << o.finalStatus << " after " << o.exitMs << " ms)";
    } else {
      EXPECT_EQ(o.status, 0);
    }
    EXPECT_FALSE(o.errorLogged);
    EXPECT_TRUE(o.leftovers.empty()) << o.leftovers.front();
    ASSERT_TRUE(o.after.count("DOOR.SYS"));
    EXPECT_TRUE(o.doorSysReplaced) << "DOOR.SYS not written back";
    EXPECT_TRUE(IsDoorSys(o.after.at("DOOR.SYS"), "Alice Caller")) << "DOOR.SYS not whole";
    ExpectOldOrWhole(o.before, o.after, "Alice Caller");
  }
  Figure("line drop: " + std::to_string(dropped) + " of " + std::to_string(trials) +
         " trials dropped within a " + std::to_string(span) + " ms game; exit after drop: median " +
         Median(exitMs) + " ms, max " +
         (exitMs.empty() ? "-" : std::to_string(*std::max_element(exitMs.begin(), exitMs.end()))) +
         " ms");
}

// A line that stopped taking output when it dropped: the caller's terminal
// had sent XOFF, or stopped reading while a large screen went out.
enum class Stall { Xoff, NotReading };

void PrintTo(Stall s, std::ostream* os) { *os << (s == Stall::Xoff ? "Xoff" : "NotReading"); }

class FaultsStalledLine : public ::testing::TestWithParam<Stall> {};

TEST_P(FaultsStalledLine, DropWhileOutputIsHeldEndsPromptly) {
  TempFolder f;
  auto files = GoodGameFiles();
  files["ratbon.sc1"] = std::string(1 << 20, 'R');  // far more than the line buffers
  files["ratbon.sc2"] = std::string(1 << 20, 'I');
  WriteAll(f, files);
  const ino_t dropFile = Inode(f.File("DOOR.SYS"));
  DoorRun run(RunIn(f));
  if (GetParam() == Stall::Xoff) {
    ASSERT_TRUE(ReachMenu(run, 20s));
    run.Send("\x13i");  // XOFF, then the instructions the door may not send
  } else {
    ASSERT_TRUE(run.WaitFor("\x1b[6n"));  // answered; from here on nothing is read
  }
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(run.Running());
  const auto dropped = Steady::now();
  run.HangUp();
  EXPECT_EQ(run.WaitExit(ExitBound()), 0);
  Figure(std::string("stalled line (") + (GetParam() == Stall::Xoff ? "XOFF" : "not reading") +
         "): exit " + std::to_string(Since(dropped).count()) + " ms after the drop");
  EXPECT_NE(Inode(f.File("DOOR.SYS")), dropFile) << "DOOR.SYS not written back";
  EXPECT_TRUE(IsDoorSys(f.Read("DOOR.SYS"), "Alice Caller"));
  EXPECT_FALSE(f.Exists("LINTEL.ERR"));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultsStalledLine, ::testing::Values(Stall::Xoff, Stall::NotReading),
                         [](const auto& info) {
                           return std::string(info.param == Stall::Xoff ? "Xoff" : "NotReading");
                         });

// ------------------------------------------------------------ killed outright

// Files big enough that writing them takes a while: long names in every
// list file and a long held line in DOOR.SYS.
std::map<std::string, std::string> BigGameFiles() {
  std::vector<Player> players;
  for (int i = 0; i < 10; ++i) {
    players.push_back({"Player " + std::string(20000, static_cast<char>('a' + i)), 900 - 100 * i,
                       "01-0" + std::to_string(1 + i % 9) + "-2020"});
  }
  auto files = GoodGameFiles(players);
  std::string& drop = files["DOOR.SYS"];
  const std::string city = "Springfield, IL";
  drop.replace(drop.find(city), city.size(), "Springfield " + std::string(200000, 'x'));
  return files;
}

struct KillOutcome {
  bool duringStartup = false;
  int status = -2;
  std::map<std::string, std::string> before, after;
  size_t leftovers = 0;
};

// Kills the door `after` the start (during start-up) or after Q at the
// menu (during the closing steps).
KillOutcome KillWhileWriting(bool duringStartup, Ms after, long long* startupMs = nullptr,
                             long long* closingMs = nullptr) {
  KillOutcome out;
  out.duringStartup = duringStartup;
  TempFolder f;
  WriteAll(f, BigGameFiles());
  out.before = Snapshot(f);
  DoorRun run(RunIn(f));
  auto t = Steady::now();
  if (!duringStartup) {
    // Start-up's files are written before the terminal is asked about ANSI.
    if (!run.WaitFor("\x1b[6n", 20s)) return out;
    if (startupMs) *startupMs = Since(t).count();
    if (!ReachMenu(run, 20s)) return out;
    out.before = Snapshot(f);  // start-up has rewritten the top-ten file
    run.Mark();
    t = Steady::now();
    run.Send("q");
  }
  while (Since(t) < after && run.Running()) run.Poll(1);
  run.Signal(SIGKILL);
  out.status = run.WaitExit(10s);
  if (closingMs) *closingMs = Since(t).count();
  out.after = Snapshot(f);
  out.leftovers = Leftovers(f).size();
  return out;
}

TEST(FaultsKill, EveryFileIsTheOldOrTheNewOneNeverTorn) {
  // How long the closing steps and the start-up take here, undisturbed.
  long long startupMs = 0, closingMs = 0;
  KillOutcome calm = KillWhileWriting(false, 60s, &startupMs, &closingMs);
  ASSERT_EQ(calm.status, 0) << "the door did not finish its closing steps";
  ASSERT_NE(calm.after["ratbon.dat"], calm.before["ratbon.dat"]);
  ASSERT_TRUE(WellFormed(Kind::ScoreFile, calm.after["ratbon.dat"], "Alice Caller"));
  ExpectOldOrWhole(calm.before, calm.after, "Alice Caller");
  const auto original = BigGameFiles();

  const int trials = Trials(10);
  std::mt19937 rng(Seed() + 1);
  std::vector<std::pair<bool, Ms>> plan;
  for (int i = 0; i < trials; ++i) {
    const bool startup = i % 3 == 2;
    const long long span = startup ? startupMs : closingMs + closingMs / 5;
    plan.push_back({startup, Ms(std::uniform_int_distribution<long long>(0, span)(rng))});
  }
  std::vector<KillOutcome> outcomes(trials);
  RunBatched(trials, [&](int i) { outcomes[i] = KillWhileWriting(plan[i].first, plan[i].second); });

  int killed = 0, insideWrite = 0;
  for (int i = 0; i < trials; ++i) {
    const KillOutcome& o = outcomes[i];
    SCOPED_TRACE("trial " + std::to_string(i) + (o.duringStartup ? ", start-up" : ", closing") +
                 ", kill at " + std::to_string(plan[i].second.count()) + " ms");
    EXPECT_TRUE(o.status == 0 || o.status == 128 + SIGKILL) << o.status;
    if (o.status == 128 + SIGKILL) ++killed;
    if (o.leftovers > 0) ++insideWrite;
    ExpectOldOrWhole(o.before, o.after, "Alice Caller");
  }
  Figure("kill: " + std::to_string(killed) + " of " + std::to_string(trials) +
         " doors killed, " + std::to_string(insideWrite) + " of them inside a file write; closing steps take " +
         std::to_string(closingMs) + " ms");
}

}  // namespace
}  // namespace rb::e2e
