// Nodes killed while they rewrite their files leave temporaries beside
// them: the score files in the game folder, the bulletins wherever the
// sysop put them under whatever names, the node's own drop file. The next
// start-up removes every one of them that no live run can be writing, and
// nothing of another node's.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <random>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;
namespace fs = std::filesystem;

// Every temporary below the folder, by its path inside it.
std::vector<std::string> AllLeftovers(const TempFolder& f) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(f.path())) {
    const std::string n = e.path().filename().string();
    if (n.size() > 1 && n[0] == '.' && n.find(".tmp") != std::string::npos) {
      out.push_back(fs::relative(e.path(), f.path()).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The bulletins in a folder of their own under names of the sysop's, and
// lists long enough that rewriting them takes a while.
std::map<std::string, std::string> FolderWithBulletinsElsewhere() {
  std::vector<Player> players;
  for (int i = 0; i < 10; ++i) {
    players.push_back({"Player " + std::string(20000, static_cast<char>('a' + i)), 900 - 50 * i, "01-02-2020"});
  }
  const TopTen list = ListOf(players, "BLT\\DAILY.TXT");
  const BulletinStamp stamp{"01-04-2020", "21:15"};
  auto files = GoodGameFiles(players);
  files["ratbon.cfg"] = "\"Rattlebones\"\r\n\"1.5\"\r\n\"reserved\"\r\n\"reserved\"\r\n\"BLT\\DAILY.TXT\"\r\n";
  files["RATBON.BUL"] = FormatTopTenData(list);
  files.erase("SCORES.TXT");
  files.erase("SCORESG.TXT");
  files["BLT/DAILY.TXT"] = FormatPlainBulletin(list, "Rattlebones", stamp);
  files["BLT/DAILYG.TXT"] = FormatAnsiBulletin(list, "Rattlebones", stamp);
  return files;
}

TEST(FaultsKilledNodes, NextStartUpLeavesNoTemporariesOfAnyNameInAnyFolder) {
  TempFolder f;
  fs::create_directory(f.File("BLT"));
  fs::create_directory(f.File("NODE2"));
  WriteAll(f, FolderWithBulletinsElsewhere());

  // One node ends undisturbed, to time the closing steps; then nodes are
  // killed at random moments of theirs. Each is a new caller, who may play.
  long long closingMs = 0;
  std::mt19937 rng(Seed() + 14);
  const int trials = Trials(3);
  for (int i = 0; i <= trials; ++i) {
    f.Write("DOOR.SYS", DoorSys52("Caller " + std::to_string(i)));
    DoorRun run(RunIn(f));
    ASSERT_TRUE(ReachMenu(run, 20s));
    run.Send("q");
    const auto t = Steady::now();
    if (i == 0) {
      ASSERT_EQ(run.WaitExit(15s), 0);
      closingMs = Since(t).count();
      continue;
    }
    const Ms at(std::uniform_int_distribution<long long>(0, closingMs)(rng));
    while (Since(t) < at && run.Running()) run.Poll(1);
    run.Signal(SIGKILL);
    run.WaitExit(10s);
  }
  f.Write("DOOR.SYS", DoorSys52("Alice Caller"));
  const size_t leftByKills = AllLeftovers(f).size();

  // What killed writers leave, to be sure there is something of each kind.
  struct Planted {
    const char* path;
    bool stays;
  } planted[] = {
      {"BLT/.DAILY.TXT.tmpAbCd12", false},  // the plain bulletin, another folder
      {"BLT/.DAILYG.TXT.tmpEfGh34", false},  // the ANSI bulletin beside it
      {".ratbon.dat.tmpIjKl56", false},      // a score file
      {".RATBON.BUL.tmpMnOp78", false},      // the top-ten file
      {".DOOR.SYS.tmpQrSt90", false},        // this node's own drop file
      {".DORINFO2.DEF.tmpUvWx12", true},     // another node's drop file beside it
      {"NODE2/.DOOR.SYS.tmpYzAb34", true},   // another node's drop file elsewhere
      {"BLT/.NOTICES.TXT.tmpCdEf56", true},  // some other file of the sysop's
  };
  for (const Planted& p : planted) f.Write(p.path, "half a file");

  DoorRun run(RunIn(f));
  ASSERT_TRUE(ReachMenu(run, 20s));  // start-up is over
  std::vector<std::string> expected;
  for (const Planted& p : planted) {
    if (p.stays) expected.push_back(p.path);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(AllLeftovers(f), expected);
  run.Send("q");
  EXPECT_EQ(run.WaitExit(15s), 0);
  EXPECT_EQ(AllLeftovers(f), expected);
  EXPECT_TRUE(IsPlainBulletin(f.Read("BLT/DAILY.TXT")));
  EXPECT_TRUE(IsAnsiBulletin(f.Read("BLT/DAILYG.TXT")));
  Figure("killed nodes: " + std::to_string(trials) + " killed in closing steps of " + std::to_string(closingMs) +
         " ms left " + std::to_string(leftByKills) + " temporaries; none after the next start-up");
}

}  // namespace
}  // namespace rb::e2e
