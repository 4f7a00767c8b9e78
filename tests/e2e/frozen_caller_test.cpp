// A caller who is there and yet is not: a terminal that stopped reading (a
// dead connection nobody hung up, on a telnet socket whose buffers fill
// after a few kilobytes), or that said XOFF and never XON. The inactivity
// limit and the time limit run on while the door waits to send, so such a
// caller is let go with the drop file written back; a caller who reads
// slowly but steadily plays on. The door's clock runs fast (libfaketime),
// so five minutes of inactivity take under a second.
#include <gtest/gtest.h>

#include <thread>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

constexpr int kSpeed = 400;         // the door's seconds per real second
constexpr int kSmallSocket = 4096;  // bytes of buffer at each end of the line

enum class Caller { StopsReading, SaysXoff, ReadsSlowly };

struct FrozenCase {
  const char* what;
  Caller caller;
  int minutesLeft;
  bool letGo;            // the door ends by itself; otherwise the caller plays on
  int maxMinutesBack;    // written back at most this many minutes left (-1: any)
};

void PrintTo(const FrozenCase& c, std::ostream* os) { *os << c.what; }

class FaultsFrozenCaller : public ::testing::TestWithParam<FrozenCase> {};

// DOOR.SYS line 19: the minutes left, as written back.
int MinutesBack(const std::string& doorSys) {
  std::vector<std::string> lines;
  if (!CrLfLines(doorSys, lines) || lines.size() < 19) return -1;
  return std::atoi(lines[18].c_str());
}

TEST_P(FaultsFrozenCaller, LetGoByTheWatchdogsOrPlaysOn) {
  const FrozenCase& c = GetParam();
  TempFolder f;
  auto files = GoodGameFiles();
  files["DOOR.SYS"] = DoorSys52("Alice Caller", c.minutesLeft);
  // A title screen far larger than the line's buffers, and instructions
  // likewise: large enough that giving up a batch at a time, whatever
  // each batch is given, would not let the caller go within the bound
  // below. The slow reader's title is one it reads in a dozen batches.
  if (c.caller == Caller::StopsReading) files["ratbon.sc1"] = std::string(4 << 20, 'T');
  if (c.caller == Caller::ReadsSlowly) files["ratbon.sc1"] = std::string(24 * 1024, 'T') + "the title screen\r\n";
  files["ratbon.sc2"] = std::string(4 << 20, 'I');
  WriteAll(f, files);
  const ino_t dropFile = Inode(f.File("DOOR.SYS"));
  DoorOptions options = RunIn(f);
  options.socketBuffer = kSmallSocket;
  if (!SetFakeSpeed(options, kSpeed)) GTEST_SKIP() << "libfaketime is not installed";
  DoorRun run(options);

  const auto start = Steady::now();
  long long readBatches = 0;
  switch (c.caller) {
    case Caller::StopsReading:
      ASSERT_TRUE(run.WaitFor("\x1b[6n", 10s));  // answered; from here on nothing is read
      break;
    case Caller::SaysXoff:
      ASSERT_TRUE(ReachMenu(run, 20s));
      run.Send("\x13i");  // XOFF, then the instructions the door may not send
      break;
    case Caller::ReadsSlowly:
      // The terminal answers at once (two of the door's seconds are a few
      // milliseconds here); then a batch now and then, each well inside the inactivity limit (a
      // tenth of a real second is 40 of the door's seconds here), the
      // screen taking longer than the limit in all.
      ASSERT_TRUE(run.WaitFor("\x1b[6n", 10s));
      while (run.Running() && !run.WaitFor("the title screen", 0ms) && Since(start) < 30s) {
        std::this_thread::sleep_for(100ms);
        if (run.ReadSome(2048, 100) > 0) ++readBatches;
      }
      ASSERT_TRUE(run.WaitFor("the title screen", 0ms)) << "cut off after " << readBatches << " batches";
      run.Mark();
      run.Send(" ");
      break;
  }

  const auto stalled = Steady::now();
  if (c.letGo) {
    EXPECT_EQ(run.WaitExitUnread(30s), 0) << "still holding the node";
    const long long ms = Since(stalled).count();
    Figure(std::string("frozen caller (") + c.what + "): let go after " + std::to_string(ms) +
           " ms, about " + std::to_string(ms * kSpeed / 1000) + " s on the door's clock");
    EXPECT_NE(Inode(f.File("DOOR.SYS")), dropFile) << "DOOR.SYS not written back";
    const std::string back = f.Read("DOOR.SYS");
    EXPECT_TRUE(IsDoorSys(back, "Alice Caller"));
    if (c.maxMinutesBack >= 0) {
      EXPECT_LE(MinutesBack(back), c.maxMinutesBack);
    }
    EXPECT_FALSE(f.Exists("LINTEL.ERR"));
  } else {
    EXPECT_TRUE(run.WaitFor(kMenuPrompt, 10s)) << "no menu after the slow screen";
    const long long ms = Since(start).count();
    Figure(std::string("frozen caller (") + c.what + "): read the screen in " + std::to_string(readBatches) +
           " batches over about " + std::to_string(ms * kSpeed / 1000) + " s on the door's clock, and plays on");
    EXPECT_TRUE(run.Running());
    run.Send("q");
    EXPECT_EQ(run.WaitExit(10s), 0);
    EXPECT_NE(f.Read("ratbon.dat").find("\"Alice Caller\","), std::string::npos) << "the game was not recorded";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultsFrozenCaller,
    ::testing::Values(FrozenCase{"StopsReadingDuringALargeScreen", Caller::StopsReading, 600, true, -1},
                      FrozenCase{"PausedByXoffForGood", Caller::SaysXoff, 600, true, -1},
                      FrozenCase{"StopsReadingAsTimeRunsOut", Caller::StopsReading, 3, true, 1},
                      FrozenCase{"ReadsSlowlyButSteadily", Caller::ReadsSlowly, 600, false, -1}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rb::e2e
