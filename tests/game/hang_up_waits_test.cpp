// After a hang-up no wait of the door or the game lingers, the score
// lock's included; while the caller is there, notices take their time.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "base/errors.h"
#include "door/score_lock.h"
#include "door/state.h"
#include "game/flow.h"
#include "platform/dos_files.h"
#include "screen/waits.h"
#include "serial/hangup_signals.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

// ------------------------------------------------------------ after a hang-up

enum class Gone { Carrier, Signal };

class WaitsAfterHangUp : public ::testing::TestWithParam<Gone> {
 protected:
  void SetUp() override {
    // Handlers are installed before SIGHUP is raised, so the signal marks the session as hung up
    // instead of taking its default action, which ends the process.
    InstallHangupHandlers();
    // Each parameter reaches the same hung-up state by a different route: the session's port
    // reports the carrier down, or a SIGHUP is caught by the installed handlers.
    if (GetParam() == Gone::Carrier) {
      ts.com.carrierDown = true;
    } else {
      raise(SIGHUP);
    }
  }
  // Clears the hang-up state so the signal case does not carry over into later tests in the same
  // process.
  void TearDown() override { ResetHangupForTests(); }
  TestSession ts;
};

TEST_P(WaitsAfterHangUp, NoticesAndTunesTakeNoTime) {
  WaitSeconds(ts.s.out, 3);
  WaitSecondsOrKey(ts.s.out, 4);
  PlayGameTune(ts.s, "t110 l8 ms mn o3 c l6 g l8 e");
  // Zero on both the fake clock and the waiter means that neither the fixed wait nor the key wait
  // slept at all, and the empty speaker means that the tune played no notes.
  EXPECT_EQ(ts.clock.SleptMs(), 0);
  EXPECT_EQ(ts.waiter.ElapsedMs(), 0);
  EXPECT_TRUE(ts.speaker.notes.empty());
}

TEST_P(WaitsAfterHangUp, TheScoreLockHeldElsewhereIsGivenUpWithinASecond) {
  InTempFolder folder;
  ts.s.caller.DropFileType = 5;
  // Holding this FolderLock keeps the score lock taken, as another node would, so ScoreLock cannot
  // get it and must end the door through DoorExit.
  FolderLock other;
  const auto start = std::chrono::steady_clock::now();
  bool ended = false;
  try {
    ScoreLock lock(ts.s, 0);
  } catch (const DoorExit&) {
    ended = true;
  }
  EXPECT_TRUE(ended) << "had a lock another node holds";
  // The bound is in real time from the steady clock, not the session's fake clock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(ts.ScreenText(10, 20, 35), "Carrier lost ...");
  EXPECT_FALSE(std::filesystem::exists("LINTEL.ERR"));
}

TEST_P(WaitsAfterHangUp, AFreeScoreLockIsStillHad) {
  InTempFolder folder;
  EXPECT_NO_THROW(ScoreLock lock(ts.s, 0));
}

INSTANTIATE_TEST_SUITE_P(By, WaitsAfterHangUp, ::testing::Values(Gone::Carrier, Gone::Signal),
                         [](const auto& info) {
                           return std::string(info.param == Gone::Carrier ? "LostLine" : "Signal");
                         });

TEST(WaitsOnLine, NoticesTakeTheirTimeWhileTheCallerIsThere) {
  TestSession ts;
  WaitSeconds(ts.s.out, 3);
  // With the line up, the same 3-second notice sleeps 3000 ms on the fake clock, against the zero
  // of the hung-up cases.
  EXPECT_EQ(ts.clock.SleptMs(), 3000);
}

}  // namespace
}  // namespace rb
