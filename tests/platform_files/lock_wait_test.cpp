// A node waiting for the score lock while another holds it sleeps: a caller
// who typed ahead, or a line that hung up without the run noticing, must
// not turn the wait into a loop that burns a core for as long as the other
// node takes. The wait's rounds are counted through its `stopped` check,
// which it asks once a round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/dos_files.h"
#include "platform_files/temp_folder.h"

namespace rb {
namespace {

using rb::testing::TempFolderTest;

// Far more than a sleeping wait takes while the holder keeps the lock for
// a fifth of a second (slices of up to 50 ms, a few more on a busy
// machine), far fewer than a wait that never sleeps.
constexpr int kFewRounds = 100;

struct LineCase {
  const char* name;
  bool typedAhead;  // unread keys wait on the line
  bool hungUp;      // the other end is gone
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LockWaitOnLine : public TempFolderTest, public ::testing::WithParamInterface<LineCase> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_EQ(pipe(line_), 0);
  }
  void TearDown() override {
    close(line_[0]);
    if (line_[1] >= 0) close(line_[1]);
    TempFolderTest::TearDown();
  }
  int line_[2] = {-1, -1};
};

TEST_P(LockWaitOnLine, SleepsUntilTheHolderLetsGo) {
  const LineCase& c = GetParam();
  if (c.typedAhead) {
    ASSERT_EQ(write(line_[1], "q\r", 2), 2);
  }
  if (c.hungUp) {
    close(line_[1]);
    line_[1] = -1;
  }
  std::atomic<int> rounds{0};
  LockWaitCut cut;
  cut.hangupFds = {line_[0]};
  // The run has not noticed anything: the wait goes on until the lock is
  // had.
  cut.stopped = [&rounds] {
    ++rounds;
    return false;
  };

  std::optional<FolderLock> other;
  other.emplace();
  std::atomic<bool> released{false};
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    released = true;
    other.reset();
  });
  EXPECT_NO_THROW(FolderLock mine(kFolderLockName, &cut));
  holder.join();
  EXPECT_TRUE(released) << "had the lock while another held it";
  EXPECT_LT(rounds.load(), kFewRounds) << "the wait did not sleep";
  if (c.typedAhead && !c.hungUp) {
    char keys[4] = {};
    EXPECT_EQ(read(line_[0], keys, sizeof keys), 2) << "the caller's keys were taken";
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LockWaitOnLine,
                         ::testing::Values(LineCase{"Quiet", false, false},
                                           LineCase{"KeysTypedAhead", true, false},
                                           LineCase{"HungUp", false, true},
                                           LineCase{"KeysThenHungUp", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that hangs up wakes the wait, which then gives up after its grace
// as the run ends.
TEST_F(LockWaitOnLine, AHangUpCutsTheWaitShort) {
  std::atomic<bool> gone{false};
  LockWaitCut cut;
  cut.hangupFds = {line_[0]};
  cut.stopped = [&gone] { return gone.load(); };
  cut.graceMs = 100;
  FolderLock other;
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gone = true;
    close(line_[1]);
    line_[1] = -1;
  });
  EXPECT_THROW(FolderLock mine(kFolderLockName, &cut), LockNotHad);
  caller.join();
}

}  // namespace
}  // namespace rb
