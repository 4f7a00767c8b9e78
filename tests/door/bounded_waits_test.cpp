// Every wait of the door has a bound whatever the caller does: output that
// waits for a stalled line runs out with the inactivity or time limit, a
// slow reader plays on, and terminal detection ends on time under a flood.
// (After a hang-up no wait lingers: game/hang_up_waits_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>

#include "base/errors.h"
#include "door/init_door.h"
#include "door/input.h"
#include "door/line_watch.h"
#include "door/score_lock.h"
#include "door/show_file.h"
#include "door/state.h"
#include "platform/dos_files.h"
#include "screen/display.h"
#include "screen/waits.h"
#include "serial/hangup_signals.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

constexpr int64_t kNever = -1;

// A caller's line that takes each send only `takesAfterMs` after it was
// handed over (kNever: not at all), with the fake clock running meanwhile
// and the door's watch asked every second, as the real line does.
class StalledLine : public FakeComLine {
 public:
  StalledLine(FakeClock& clock, int64_t takesAfterMs) : clock_(clock), takesAfterMs_(takesAfterMs) {}
  void ComSend(std::string_view text) override {
    ++sends;
    for (int64_t waited = 0; takesAfterMs_ == kNever || waited < takesAfterMs_; waited += 1000) {
      if (Watch() && Watch()->StopWaiting()) {
        dropped.append(text);
        return;
      }
      clock_.Advance(1000);
    }
    if (Watch()) Watch()->OutputTaken();
    FakeComLine::ComSend(text);
  }
  std::string dropped;
  int sends = 0;

 private:
  FakeClock& clock_;
  int64_t takesAfterMs_;
};

// A caller sending without end (until `budget` bytes), the clock running
// 1 ms for every 100 bytes.
class FloodLine : public FakeComLine {
 public:
  FloodLine(FakeClock& clock, size_t budget, size_t bracketAt)
      : clock_(clock), budget_(budget), bracketAt_(bracketAt) {}
  int16_t ComDataWaiting() override { return read_ < budget_ ? -1 : 0; }
  uint8_t ComRead() override {
    if (read_ >= budget_) return 0;
    if (++read_ % 100 == 0) clock_.Advance(1);
    return read_ == bracketAt_ ? '[' : 'a';
  }
  void ComPurge() override {}
  size_t read_ = 0;

 private:
  FakeClock& clock_;
  size_t budget_;
  size_t bracketAt_;
};

// A session like TestSession's on a line of the test's choosing.
template <typename Line>
struct OnLine {
  template <typename... Args>
  explicit OnLine(Args&&... args)
      : line(clock, std::forward<Args>(args)...),
        waiter(clock),
        s(Platform{clock, console, keyboard, line, speaker, waiter, shell}) {
    uint16_t io = 0;
    line.ComOpen(1, io, 0, 0, 0, 3, 1);
    line.SetCarrierEventArmed(true);
    console.Screen().SetWindow(1, 23);
    s.caller.LocalDisplay = true;
    s.caller.AnsiTerminal = true;
    s.caller.ConnectSpeed = "38400";
    s.caller.DropFileType = 5;  // nothing to write back
    s.caller.EntryTimeLeft = 60;
    s.caller.LogonMinute = s.startup.DoorStartMinute =
        static_cast<int16_t>(MinuteOfDay(clock.Now()));
    s.input.TimeLeft = 60;
    s.input.LastActivity = ClockSeconds(s.platform.clock);
  }
  std::string ScreenText() const {
    std::string all;
    for (int r = 1; r <= TextScreen::kRows; ++r) {
      for (int c = 1; c <= TextScreen::kCols; ++c) all.push_back(static_cast<char>(console.Screen().At(r, c).ch));
    }
    return all;
  }
  FakeClock clock{TestSession::DefaultStart()};
  Line line;
  LocalConsole console;
  ScriptedKeyboard keyboard;
  RecordingSpeaker speaker;
  NoShell shell;
  FakeWaiter waiter;
  Session s;
};

// ------------------------------------------------------------ the watch

struct WatchCase {
  const char* what;
  int16_t entryMinutes;
  int64_t outputTakenAtMs;  // the line last took output (kNever: only the key counts)
  int64_t askedAtMs;
  bool stops;
};

class LineWatchAsks : public ::testing::TestWithParam<WatchCase> {};

TEST_P(LineWatchAsks, StopsWhenTheInactivityOrTimeLimitIsDue) {
  const WatchCase& c = GetParam();
  TestSession ts;
  ts.s.caller.EntryTimeLeft = c.entryMinutes;
  ts.s.input.LastActivity = ClockSeconds(ts.s.platform.clock);  // the caller's last key
  InstallLineWatch(ts.s);
  OutputWatch* watch = ts.com.Watch();
  ASSERT_NE(watch, nullptr);
  if (c.outputTakenAtMs != kNever) {
    ts.clock.Advance(c.outputTakenAtMs);
    watch->OutputTaken();
    ts.clock.Advance(c.askedAtMs - c.outputTakenAtMs);
  } else {
    ts.clock.Advance(c.askedAtMs);
  }
  EXPECT_EQ(watch->StopWaiting(), c.stops);
  EXPECT_EQ(ts.s.input.OutputWaitExpired, c.stops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineWatchAsks,
    ::testing::Values(WatchCase{"QuietForLessThanTheLimit", 60, kNever, 299000, false},
                      WatchCase{"QuietPastTheLimit", 60, kNever, 301000, true},
                      WatchCase{"OutputTakenSinceTheLastKey", 60, 200000, 400000, false},
                      WatchCase{"OutputTakenLongAgo", 60, 50000, 400000, true},
                      WatchCase{"TimeStillLeft", 3, kNever, 30000, false},
                      WatchCase{"TimeRunsOut", 3, kNever, 150000, true}),
    [](const auto& info) { return std::string(info.param.what); });

// ------------------------------------------------------------ a stalled line

struct StallCase {
  const char* what;
  int16_t entryMinutes;
  int64_t takesAfterMs;
  bool ends;
  const char* notice;  // what the sysop's screen shows at the end
};

class StalledScreen : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledScreen, TheWatchdogsEndTheRunInTheMiddleOfAScreen) {
  const StallCase& c = GetParam();
  InTempFolder folder;
  InTempFolder::Write("art.ans", std::string(20 * 256, 'z'));
  OnLine<StalledLine> t(c.takesAfterMs);
  t.s.caller.EntryTimeLeft = c.entryMinutes;
  InstallLineWatch(t.s);
  bool ended = false;
  try {
    ShowFile(t.s, "art.ans", 0, 0);
  } catch (const DoorExit&) {
    ended = true;
  }
  EXPECT_EQ(ended, c.ends);
  if (c.ends) {
    EXPECT_NE(t.ScreenText().find(c.notice), std::string::npos) << t.ScreenText();
    EXPECT_LT(t.line.sends, 20) << "the screen went on after the watchdog fired";
    EXPECT_TRUE(t.s.input.WatchdogEnding);
  } else {
    EXPECT_EQ(t.line.sent, std::string(20 * 256, 'z'));
    EXPECT_EQ(t.line.dropped, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledScreen,
    ::testing::Values(
        StallCase{"StoppedReading", 60, kNever, true, "Keyboard timeout after 5.0 minutes"},
        StallCase{"StoppedReadingWithLittleTimeLeft", 3, kNever, true, "Sorry, but your time has expired!"},
        // Twenty blocks a minute and a half apart: half an hour in all.
        StallCase{"ReadsSlowlyButSteadily", 600, 90000, false, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// ------------------------------------------------------------ detection

TEST(DetectTerminalFlood, TwoAttemptsOfTwoSecondsWhateverArrives) {
  struct Case {
    size_t bracketAt;  // 0: never
    int16_t expect;
    int64_t upToMs;
  } cases[] = {{0, 0, 4000}, {150000, -1, 2000}};
  for (const Case& c : cases) {
    OnLine<FloodLine> t(size_t{1} << 20, c.bracketAt);
    t.s.caller.AnsiTerminal = false;
    DetectTerminal(t.s);
    EXPECT_EQ(t.s.caller.AnsiTerminal, c.expect != 0);
    // One batch more than the bound at most, on the fake clock.
    EXPECT_LE(t.waiter.ElapsedMs(), c.upToMs + 50);
    EXPECT_LT(t.line.read_, size_t{1} << 20) << "read on past the bound";
  }
}

}  // namespace
}  // namespace rb
