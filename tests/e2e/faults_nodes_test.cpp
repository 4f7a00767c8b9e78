// Faults of the shared game folder: eight doors on eight nodes ending
// their games at the same moment, and a disk that fills up (or a file-size
// limit that bites) while the door rewrites its files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

// ------------------------------------------------------------ eight nodes

struct NodeCaller {
  std::string name;
  bool listed;
};

const std::vector<NodeCaller>& EightCallers() {
  static const std::vector<NodeCaller> c = {
      {"Lena One", true},  {"Nina New", false}, {"Luke Two", true},  {"Ned New", false},
      {"Lars Three", true}, {"Nora New", false}, {"Lily Four", true}, {"Nils New", false},
  };
  return c;
}

// Four of the callers are on the list already; two other players too.
std::vector<Player> EightNodeList() {
  return {{"Lena One", 500, "01-02-2020"},   {"Luke Two", 300, "01-02-2020"},
          {"Olga Other", 250, "01-03-2020"}, {"Lars Three", 150, "01-02-2020"},
          {"Lily Four", 50, "01-02-2020"},   {"Otto Other", 40, "01-05-2020"},
          {"NO NAME", 0, "01-01-2020"},      {"NO NAME", 0, "01-01-2020"},
          {"NO NAME", 0, "01-01-2020"},      {"NO NAME", 0, "01-01-2020"}};
}

void SetUpNodes(const TempFolder& f) {
  auto files = GoodGameFiles(EightNodeList());
  files.erase("door.cfg");
  files.erase("DOOR.SYS");
  files.erase("ratbon.sc1");
  WriteAll(f, files);
  for (size_t i = 0; i < EightCallers().size(); ++i) {
    const std::string node = "NODE" + std::to_string(i + 1);
    std::filesystem::create_directory(f.File(node));
    f.Write(node + "/DOOR.SYS", DoorSys52(EightCallers()[i].name, 60, static_cast<int>(i + 1)));
    f.Write(node + ".CFG", DoorConfig(node + "\\DOOR.SYS", "Node " + std::to_string(i + 1)));
  }
}

TEST(FaultsEightNodes, AllScoresAndDatesSurviveEightDoorsEndingAtOnce) {
  const int rounds = std::max(1, Trials(10) / 10);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempFolder f;
    SetUpNodes(f);
    std::vector<std::unique_ptr<DoorRun>> runs;
    for (size_t i = 0; i < EightCallers().size(); ++i) {
      runs.push_back(std::make_unique<DoorRun>(RunIn(f, "NODE" + std::to_string(i + 1) + ".CFG")));
    }
    for (auto& r : runs) ASSERT_TRUE(ReachMenu(*r, 20s)) << r->Received();
    for (auto& r : runs) r->Send("q");
    for (auto& r : runs) EXPECT_EQ(r->WaitExit(30s), 0);
    EXPECT_FALSE(f.Exists("LINTEL.ERR")) << f.Read("LINTEL.ERR");

    std::string bulletin;
    std::vector<TopTenLine> top;
    ASSERT_TRUE(ParseTopTenStrict(f.Read("RATBON.BUL"), bulletin, top)) << f.Read("RATBON.BUL");
    // Where each belongs: the listed callers keep their scores, the four
    // newcomers' 100 go below 150 and above 50 (in the order they
    // arrived), the empty places are gone.
    const std::vector<std::pair<long long, std::string>> fixed = {
        {500, "Lena One"}, {300, "Luke Two"}, {250, "Olga Other"}, {150, "Lars Three"}};
    for (size_t i = 0; i < fixed.size(); ++i) {
      EXPECT_EQ(top[i].score, fixed[i].first);
      EXPECT_EQ(top[i].name, fixed[i].second);
    }
    std::set<std::string> newcomers;
    for (size_t i = 4; i < 8; ++i) {
      EXPECT_EQ(top[i].score, 100);
      newcomers.insert(top[i].name);
    }
    EXPECT_EQ(newcomers, (std::set<std::string>{"Nina New", "Ned New", "Nora New", "Nils New"}));
    EXPECT_EQ(top[8].name, "Lily Four");
    EXPECT_EQ(top[8].score, 50);
    EXPECT_EQ(top[9].name, "Otto Other");

    std::vector<ScoreLine> dat;
    ASSERT_TRUE(ParseScoreFileStrict(f.Read("ratbon.dat"), dat)) << f.Read("ratbon.dat");
    const std::string today = Today();
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(dat[i].name, top[i].name) << "place " << i + 1;
      EXPECT_EQ(dat[i].score, top[i].score) << "place " << i + 1;
      const bool caller = dat[i].name != "Olga Other" && dat[i].name != "Otto Other";
      EXPECT_EQ(dat[i].date, caller ? today : std::string(i == 2 ? "01-03-2020" : "01-05-2020"))
          << dat[i].name;
    }
    EXPECT_TRUE(IsPlainBulletin(f.Read("SCORES.TXT")));
    EXPECT_TRUE(IsAnsiBulletin(f.Read("SCORESG.TXT")));
    for (size_t i = 0; i < EightCallers().size(); ++i) {
      EXPECT_TRUE(IsDoorSys(f.Read("NODE" + std::to_string(i + 1) + "/DOOR.SYS"), EightCallers()[i].name));
    }
    EXPECT_TRUE(Leftovers(f).empty());

    // Nobody plays twice in a day: a newcomer and a listed caller try again.
    for (int node : {2, 7}) {
      const std::string listBefore = f.Read("RATBON.BUL");
      DoorRun again(RunIn(f, "NODE" + std::to_string(node) + ".CFG"));
      EXPECT_TRUE(again.WaitFor("may be played only once per day", 10s)) << again.Received();
      again.Send("\r");
      EXPECT_EQ(again.WaitExit(10s), 0);
      std::vector<TopTenLine> after;
      ASSERT_TRUE(ParseTopTenStrict(f.Read("RATBON.BUL"), bulletin, after));
      for (size_t i = 0; i < 10; ++i) EXPECT_EQ(after[i].score, top[i].score);
    }
  }
}

// ------------------------------------------------------------ disk full

// A small tmpfs mounted over a test folder; unmounted again at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& at) : at_(at) {
    mounted_ = geteuid() == 0 && mount("ratbon-test", at.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Fills the disk, then frees `leave` bytes again.
  void Fill(const std::string& filler, off_t leave) const {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'F');
    while (out.write(block.data(), block.size())) {
    }
    out.close();
    const off_t size = static_cast<off_t>(std::filesystem::file_size(filler));
    if (truncate(filler.c_str(), std::max<off_t>(0, size - leave)) != 0) ADD_FAILURE() << "truncate";
  }

 private:
  std::string at_;
  bool mounted_ = false;
};

struct DiskCase {
  const char* name;
  bool tmpfs;          // a real small disk, filled while the caller plays
  long fileSizeLimit;  // else RLIMIT_FSIZE from the start (-1: none)
  bool hangUp;         // the caller hangs up at the menu instead of quitting
  const char* where;   // the location the failure is logged at
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class FaultsDiskFull : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FaultsDiskFull, RewriteFailsAsDiskFullAndTheOldFilesStayWhole) {
  const DiskCase& c = GetParam();
  TempFolder f;
  SmallDisk disk(f.path());
  DoorOptions o = RunIn(f);
  o.fileSizeLimit = c.fileSizeLimit;
  auto files = GoodGameFiles();
  if (c.tmpfs) {
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    // Long names make the list files larger than the room left (the
    // bulletins show them cut and stay small; the top-ten file keeps them
    // whole and is the first that does not fit).
    std::vector<Player> players = UsualPlayers();
    for (auto& p : players) p.name += " " + std::string(1500, 'z');
    files = GoodGameFiles(players);
  }
  if (c.hangUp) {
    // A drop file larger than the limit: its write-back is what fails.
    std::string& drop = files["DOOR.SYS"];
    const std::string city = "Springfield, IL";
    drop.replace(drop.find(city), city.size(), "Springfield " + std::string(2000, 'x'));
  }
  WriteAll(f, files);
  DoorRun run(o);
  ASSERT_TRUE(ReachMenu(run)) << run.Received();
  if (c.tmpfs) disk.Fill(f.File("FILLER"), 8192);
  const auto before = Snapshot(f);
  run.Mark();
  if (c.hangUp) {
    run.Signal(SIGHUP);
    run.HangUp();
  } else {
    run.Send("q");
  }
  EXPECT_EQ(run.WaitExit(15s), 0);
  const std::string log = f.Read("LINTEL.ERR");
  EXPECT_EQ(log.rfind(std::string("Lintelkit: ERROR #  61  in Line ") + c.where, 0), 0u) << log;
  EXPECT_EQ(Snapshot(f), before) << "a file was changed by a failed rewrite";
  EXPECT_TRUE(Leftovers(f).empty());
}

// Start-up's small top-ten file fits under the file-size limit, the
// closing steps' bulletins do not; the door must take the refusal as a
// full disk rather than die of SIGXFSZ.
INSTANTIATE_TEST_SUITE_P(Faults, FaultsDiskFull,
                         ::testing::Values(DiskCase{"SmallTmpfs", true, -1, false, "522"},
                                           DiskCase{"FileSizeLimit", false, 700, false, "521"},
                                           DiskCase{"DropFileOnHangUp", false, 700, true, "9919"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
