// Time and memory stay bounded whatever a caller or a file sends: a flood
// while the door asks the terminal about ANSI, a hang-up while another
// node holds the score lock, and files far larger than any the door reads
// whole. Bounds here are generous and only catch a hang; the figures are
// printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "e2e/drop_samples.h"
#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

constexpr long kMiB = 1024;  // KiB

// ------------------------------------------------------------ flood

TEST(BadInputFlood, DetectionEndsWithinItsBoundsAndKeepsMemorySmall) {
  TempFolder f;
  WriteAll(f, GoodGameFiles());
  DoorOptions options = RunIn(f);
  options.answerCursorRequest = false;
  // The door's clock runs four times as fast: its two attempts of 2 s take
  // one real second.
  constexpr int kSpeed = 4;
  if (!SetFakeSpeed(options, kSpeed)) GTEST_SKIP() << "libfaketime is not installed";
  DoorRun run(options);
  ASSERT_TRUE(run.WaitFor("\x1b[6n", 10s));
  const auto start = Steady::now();

  // 10 MB/s offered: 64 KiB every 6.4 ms, bytes that are no answer. When
  // detection is over the door asks whether to play without ANSI.
  const std::string chunk(64 * 1024, 'a');
  size_t offered = 0, taken = 0;
  bool asked = false;
  while (run.Running() && Since(start) < 20s) {
    const auto due = start + std::chrono::microseconds(offered / 10);
    if (Steady::now() < due) {
      run.Poll(1);
    } else {
      taken += run.TrySend(chunk);
      offered += chunk.size();
    }
    if (run.WaitFor("Do you want to try anyway?", 0ms)) {
      asked = true;
      break;
    }
  }
  const long long detectMs = Since(start).count();
  const long peak = run.PeakMemoryKiB();
  EXPECT_TRUE(asked) << "detection still going after " << detectMs << " ms of flood";
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 8 * kMiB) << "peak memory " << peak << " KiB";
  Figure("flood during detection: over after " + std::to_string(detectMs * kSpeed) +
         " ms on the door's clock (two attempts of 2 s), " +
         std::to_string(taken / 1024 / 1024) + " MiB taken of " + std::to_string(offered / 1024 / 1024) +
         " MiB offered, peak memory " + std::to_string(peak) + " KiB");
  run.HangUp();
  EXPECT_EQ(run.WaitExit(10s), 0);
}

// ------------------------------------------------------------ foreign lock

// Another node holding the score lock, as a process of its own would.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ForeignLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

enum class Moment { StartUp, Closing };
enum class Ending { Sigterm, LineDropped };

struct LockCase {
  const char* what;
  Moment moment;
  Ending ending;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.what; }

class FaultsForeignLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(FaultsForeignLock, HangUpEndsTheDoorLongBeforeTheLockIsFreed) {
  const LockCase& c = GetParam();
  TempFolder f;
  WriteAll(f, GoodGameFiles());
  const ino_t dropFile = Inode(f.File("DOOR.SYS"));
  DoorOptions options = RunIn(f);
  TempFolder out;
  options.stderrPath = out.File("stderr.txt");
  // A dropped telnet line comes without any signal.
  if (c.ending == Ending::LineDropped) options.socketBuffer = 64 * 1024;
  std::optional<ForeignLock> lock;
  if (c.moment == Moment::StartUp) lock.emplace(f.File("RATBON.LCK"));
  DoorRun run(options);
  if (c.moment == Moment::Closing) {
    ASSERT_TRUE(ReachMenu(run, 20s));
    lock.emplace(f.File("RATBON.LCK"));
    run.Send("q");
  }
  ASSERT_TRUE(lock->held());
  const auto before = Snapshot(f);
  // The door is waiting for the lock (held 15 s, if it came to that).
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(run.Running());
  const auto hungUp = Steady::now();
  if (c.ending == Ending::Sigterm) {
    run.Signal(SIGTERM);
  } else {
    run.HangUp();
  }
  const int status = c.ending == Ending::Sigterm ? run.WaitExit(15s) : run.WaitExitUnread(15s);
  const long long ms = Since(hungUp).count();
  lock.reset();
  EXPECT_EQ(status, 0);
  EXPECT_LT(ms, 10000) << "ended only when the lock was nearly free";
  Figure(std::string("foreign lock (") + c.what + "): ended " + std::to_string(ms) +
         " ms after the hang-up, the lock still held");
  EXPECT_NE(Inode(f.File("DOOR.SYS")), dropFile) << "DOOR.SYS not written back";
  EXPECT_TRUE(IsDoorSys(f.Read("DOOR.SYS"), "Alice Caller"));
  EXPECT_FALSE(f.Exists("LINTEL.ERR")) << f.Read("LINTEL.ERR");
  // The sysop learns that the score went unrecorded, and why.
  const std::string report = out.Read("stderr.txt");
  EXPECT_EQ(report.rfind("ratbon[node 1]: the caller hung up while another node held " +
                             f.File("RATBON.LCK") +
                             "; the door gave up waiting for it, so the score files hold nothing "
                             "of this run (Alice Caller, account ",
                         0),
            0u)
      << report;
  // The score step was given up whole: the shared files are as they were.
  for (const char* name : {"ratbon.dat", "RATBON.BUL", "SCORES.TXT", "ratbon.day"}) {
    EXPECT_EQ(f.Read(name), before.at(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultsForeignLock,
    ::testing::Values(LockCase{"SigtermAtStartUp", Moment::StartUp, Ending::Sigterm},
                      LockCase{"LineDroppedAtStartUp", Moment::StartUp, Ending::LineDropped},
                      LockCase{"SigtermAtTheClose", Moment::Closing, Ending::Sigterm},
                      LockCase{"LineDroppedAtTheClose", Moment::Closing, Ending::LineDropped}),
    [](const auto& info) { return std::string(info.param.what); });

// ------------------------------------------------------------ huge files

constexpr off_t kHuge = off_t{100} << 20;

// Grows `name` to `size` bytes without taking room for them.
void Sparse(const TempFolder& f, const std::string& name, off_t size) {
  ASSERT_EQ(truncate(f.File(name).c_str(), size), 0) << name;
}

// Which file each name is and when it was last written: a file replaced
// or written to shows a new stamp, without reading 100 MB to compare.
struct Stamp {
  ino_t inode;
  off_t size;
  long long mtimeNs;
  bool operator==(const Stamp&) const = default;
};

std::map<std::string, Stamp> Stamps(const TempFolder& f) {
  std::map<std::string, Stamp> out;
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    struct stat st {};
    if (!e.is_regular_file() || stat(e.path().c_str(), &st) != 0) continue;
    out[e.path().filename().string()] = {st.st_ino, st.st_size,
                                         st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return out;
}

enum class Outcome { OutOfMemory, Plays };

struct HugeCase {
  const char* what;
  const char* dropKind;  // the drop file the folder is set up for
  const char* file;      // grown to 100 MB
  Outcome outcome;
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.what; }

class BadInputHugeFiles : public ::testing::TestWithParam<HugeCase> {};

TEST_P(BadInputHugeFiles, RefusedAsOutOfMemoryOrNeverHeldWhole) {
  const HugeCase& c = GetParam();
  TempFolder f;
  auto files = FolderFor(c.dropKind);
  if (std::string(c.dropKind) == "PCBOARD.SYS") {
    // The caller far into a board of a quarter of a million users.
    const int record = 30000;
    files["PCBOARD.SYS"] = pcbtest::RemotePcBoardSys().Int16(23, record).bytes;
    files["USERS.DAT"] = std::string(static_cast<size_t>(record - 1) * 400, '\0') +
                         pcbtest::CallerUserRecord().bytes;
  }
  // A prepared screen without an end-of-file marker is sent whole.
  if (std::string(c.file) == "ratbon.sc1") files["ratbon.sc1"] = "";
  WriteAll(f, files);
  Sparse(f, c.file, kHuge);
  const auto before = Stamps(f);

  ConsolePty console;  // the error screen is the sysop's
  DoorOptions options = RunIn(f);
  options.env["RATBON_CONSOLE"] = console.path();
  DoorRun run(options);
  long peak = -1;
  if (c.outcome == Outcome::OutOfMemory) {
    const auto start = Steady::now();
    while (run.Running() && console.Text().find("Out of Memory") == std::string::npos && Since(start) < 15s) {
      run.Poll(10);
      console.Poll(10);
    }
    peak = run.PeakMemoryKiB();
    console.Press(" ");
    EXPECT_EQ(run.WaitExit(10s), 0);
    EXPECT_NE(console.Text().find("Out of Memory"), std::string::npos) << "no error screen";
    ASSERT_TRUE(f.Exists("LINTEL.ERR"));
    EXPECT_EQ(f.Read("LINTEL.ERR").rfind("Lintelkit: ERROR #  7  in Line", 0), 0u) << f.Read("LINTEL.ERR");
    // Nothing overwritten: every file as it was, the huge one included.
    const auto after = Stamps(f);
    for (const auto& [name, stamp] : before) {
      EXPECT_TRUE(after.count(name) && after.at(name) == stamp) << name << " was written";
    }
  } else {
    // A prepared screen streams: the caller stops it after a megabyte.
    if (std::string(c.file) == "ratbon.sc1") {
      ASSERT_TRUE(run.WaitFor("\x1b[6n", 10s));
      const auto start = Steady::now();
      while (run.Received().size() < (size_t{1} << 20) && run.Running() && Since(start) < 15s) run.Poll(10);
      run.Send(" ");
    }
    ASSERT_TRUE(ReachMenu(run, 20s));
    peak = run.PeakMemoryKiB();
    run.Send("q");
    EXPECT_EQ(run.WaitExit(15s), 0);
    EXPECT_FALSE(f.Exists("LINTEL.ERR")) << f.Read("LINTEL.ERR");
  }
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 16 * kMiB) << "peak memory " << peak << " KiB";
  Figure(std::string("huge file (") + c.what + "): peak memory " + std::to_string(peak) + " KiB");
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, BadInputHugeFiles,
    ::testing::Values(HugeCase{"DropFile", "DOOR.SYS", "DOOR.SYS", Outcome::OutOfMemory},
                      HugeCase{"DoorConfiguration", "DOOR.SYS", "door.cfg", Outcome::OutOfMemory},
                      HugeCase{"ScoreFile", "DOOR.SYS", "ratbon.dat", Outcome::OutOfMemory},
                      HugeCase{"GameConfiguration", "DOOR.SYS", "ratbon.cfg", Outcome::OutOfMemory},
                      HugeCase{"PcBoardUserFile", "PCBOARD.SYS", "USERS.DAT", Outcome::Plays},
                      HugeCase{"TitleScreen", "DOOR.SYS", "ratbon.sc1", Outcome::Plays}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rb::e2e
