// The wait for a key sleeps from one watchdog deadline to the next instead
// of waking every second; each watchdog still acts at its second. On a
// fake clock: every wait ends at its deadline or at a scripted event.
#include "door/key_wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "base/errors.h"
#include "door/input.h"
#include "door/state.h"
#include "support/test_session.h"

namespace rb {
namespace {

class KeyWaitTest : public ::testing::Test {
 protected:
  KeyWaitTest() {
    ts.s.caller.DropFileType = 5;  // nothing to write back
    TimeAccounting(ts.s);
  }
  // A wait for one hot key, as the menu's; true when the run ended in it.
  bool Run(int32_t timeOut = 320) {
    try {
      GetInput(ts.s,
               {.maxLength = 1, .timeOut = timeOut, .echoFg = 3, .autoEnter = true, .promptFg = 3});
    } catch (const DoorExit&) {
      return true;
    }
    return false;
  }
  // The whole seconds at which waits ended.
  std::set<int64_t> WokeSeconds() const {
    std::set<int64_t> out;
    for (int64_t ms : ts.waiter.wokeAt) out.insert(ms / 1000);
    return out;
  }
  TestSession ts;
};

TEST_F(KeyWaitTest, HeadlessIdleWakesAtMostTwiceAMinute) {
  ts.TypeAt(290, "q");
  ASSERT_FALSE(Run());
  EXPECT_EQ(ts.s.input.InputText, "q");
  for (int minute = 0; minute < 5; ++minute) {
    int wakes = 0;
    for (int64_t ms : ts.waiter.wokeAt) wakes += ms / 60000 == minute ? 1 : 0;
    EXPECT_LE(wakes, 2) << "minute " << minute;
  }
}

// When each deadline acts, counted on the clock from the session's start
// to the end of the wait (an ending's own fixed pauses included).
struct DeadlineCase {
  const char* name;
  LocalTime start;
  std::function<void(Session&)> setup;
  int32_t timeOut;
  bool ends;            // the run ends, rather than GetInput returning "-1"
  const char* message;  // sent when it ends
  int64_t atMs;         // the wait is over within 100 ms after this
};

void PrintTo(const DeadlineCase& c, std::ostream* os) { *os << c.name; }

class Deadlines : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(Deadlines, ActAtTheirSecond) {
  const DeadlineCase& c = GetParam();
  TestSession ts(c.start);
  ts.s.caller.DropFileType = 5;
  // The accounting the time limit is checked against is the session's
  // own (60 minutes left) until the wait's first mark.
  if (c.setup) c.setup(ts.s);
  bool ended = false;
  try {
    GetInput(ts.s,
             {.maxLength = 1, .timeOut = c.timeOut, .echoFg = 3, .autoEnter = true, .promptFg = 3});
  } catch (const DoorExit&) {
    ended = true;
  }
  EXPECT_EQ(ended, c.ends);
  if (c.ends) {
    EXPECT_NE(ts.TakeSent().find(c.message), std::string::npos);
  } else {
    EXPECT_EQ(ts.s.input.InputText, "-1");
  }
  EXPECT_GE(ts.waiter.ElapsedMs(), c.atMs);
  EXPECT_LT(ts.waiter.ElapsedMs(), c.atMs + 100);
}

const LocalTime kNoon{2024, 1, 15, 12, 0, 0, 0};
const LocalTime kNoonAnd40s{2024, 1, 15, 12, 0, 40, 0};
const LocalTime kBeforeMidnight{2024, 1, 15, 23, 59, 30, 250};

INSTANTIATE_TEST_SUITE_P(
    Watchdogs, Deadlines,
    ::testing::Values(
        // More than 300 s idle: the pass in second 301 shows the notice,
        // which stands 3 s.
        DeadlineCase{"KeyboardTimeout", kNoon, nullptr, 0, true,
                     "Keyboard timeout after 5.0 minutes", 304000},
        DeadlineCase{"KeyboardTimeoutAcrossMidnight", kBeforeMidnight, nullptr, 0, true,
                     "Keyboard timeout after 5.0 minutes", 304000 - 250},
        DeadlineCase{"KeyboardTimeoutOfTwoMinutes", kNoon,
                     [](Session& s) { s.input.KeyboardTimeout = 120; }, 0, true,
                     "Keyboard timeout after 2.0 minutes", 124000},
        // More than 20 s since the call: "-1" in second 21.
        DeadlineCase{"OwnTimeOut", kNoon, nullptr, 20, false, "", 21000},
        DeadlineCase{"OwnTimeOutAcrossMidnight", kBeforeMidnight, nullptr, 20, false, "",
                     21000 - 250},
        // 3 minutes left at noon: the accounting at the 12:02 mark leaves 1,
        // and the pass a second later ends the run.
        DeadlineCase{"TimeLimit", kNoon, [](Session& s) { s.caller.EntryTimeLeft = 3; }, 0, true,
                     "Sorry, but your time has expired!", 121000},
        DeadlineCase{"TimeLimitFromMidMinute", kNoonAnd40s,
                     [](Session& s) { s.caller.EntryTimeLeft = 3; }, 0, true,
                     "Sorry, but your time has expired!", 81000},
        DeadlineCase{"TimeLimitAfterTheSysopTookTime", kNoon,
                     [](Session& s) { s.input.SysopTimeAdjust = 56; }, 0, true,
                     "Sorry, but your time has expired!", 181000},
        // The door has been in longer than the caller's minutes already: the
        // first mark of the wait ends it.
        DeadlineCase{"TimeLimitAlreadyOver", kNoonAnd40s,
                     [](Session& s) { s.startup.DoorStartMinute = 11 * 60; }, 0, true,
                     "Sorry, but your time has expired!", 21000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyWaitTest, PortRefreshOnceInEachWindow) {
  ts.s.startup.UseFossil = 1;
  ts.waiter.At(49900, [&] { EXPECT_EQ(ts.com.rechecks, 0); });
  ts.waiter.At(50100, [&] { EXPECT_EQ(ts.com.rechecks, 1); });
  ts.waiter.At(109900, [&] { EXPECT_EQ(ts.com.rechecks, 1); });
  ts.waiter.At(110100, [&] { EXPECT_EQ(ts.com.rechecks, 2); });
  ts.TypeAt(200, "q");
  ASSERT_FALSE(Run());
  EXPECT_EQ(ts.com.rechecks, 2);
  EXPECT_FALSE(ts.waiter.Pending());
}

TEST_F(KeyWaitTest, PortRefreshWindowsStartAgainAfterAKey) {
  ts.s.startup.UseFossil = 1;
  ts.TypeAt(80, "x");  // typed: a new idle span begins
  ts.TypeAt(200, "\r");
  ts.waiter.At(129900, [&] { EXPECT_EQ(ts.com.rechecks, 1); });
  ts.waiter.At(130100, [&] { EXPECT_EQ(ts.com.rechecks, 2); });
  GetInput(ts.s, {.echoFg = 3, .promptFg = 3});
  EXPECT_EQ(ts.s.input.InputText, "x");
  EXPECT_EQ(ts.com.rechecks, 3);  // at 50, 80 + 50 and 80 + 110
}

// The half-minute marks wake the wait only while a sysop sees the status
// line; unseen, the mark is served at the next pass, in the same minute.
enum class Viewer { None, Terminal, Watcher, WatchNobody };

// A watch: sees the screen whatever the console hides, while a watcher is
// attached.
class WatchPresenter : public PicturePresenter {
 public:
  explicit WatchPresenter(bool watched) : watched_(watched) {}
  bool ShowsScreen(bool) const override { return watched_; }

 private:
  bool watched_;
};

struct SysopViewCase {
  const char* name;
  Viewer viewer;
  bool hidden;
  int16_t localDisplay;
  bool seen;
};

void PrintTo(const SysopViewCase& c, std::ostream* os) { *os << c.name; }

class StatusMarks : public ::testing::TestWithParam<SysopViewCase> {};

TEST_P(StatusMarks, WakeOnlyWhileSeen) {
  const SysopViewCase& c = GetParam();
  TestSession ts;
  PicturePresenter terminal;
  WatchPresenter watch(c.viewer == Viewer::Watcher);
  if (c.viewer == Viewer::Terminal) ts.console.SetPresenter(&terminal);
  if (c.viewer == Viewer::Watcher || c.viewer == Viewer::WatchNobody) {
    ts.console.SetPresenter(&watch);
  }
  ts.console.SetHidden(c.hidden);
  ts.s.caller.LocalDisplay = c.localDisplay != 0;
  TimeAccounting(ts.s);
  EXPECT_EQ(SysopSeesStatusLine(ts.s.caller, ts.console), c.seen);
  // A second and a half after the 12:01:00 mark the accounting has run
  // only where the mark woke the wait.
  ts.waiter.At(61500, [&] { EXPECT_EQ(ts.s.input.TimeLeft, c.seen ? 59 : 60); });
  ts.TypeAt(100, "q");
  GetInput(ts.s, {.maxLength = 1, .timeOut = 320, .echoFg = 3, .autoEnter = true, .promptFg = 3});
  EXPECT_EQ(ts.s.input.TimeLeft, 59);
  std::set<int64_t> woke;
  for (int64_t ms : ts.waiter.wokeAt) woke.insert(ms / 1000);
  for (int64_t mark : {30, 60, 90}) EXPECT_EQ(woke.count(mark), c.seen ? 1u : 0u) << mark;
}

INSTANTIATE_TEST_SUITE_P(
    Views, StatusMarks,
    ::testing::Values(SysopViewCase{"TerminalShowsIt", Viewer::Terminal, false, -1, true},
                      SysopViewCase{"NoTerminal", Viewer::None, false, -1, false},
                      SysopViewCase{"DisplayHidden", Viewer::Terminal, true, -1, false},
                      SysopViewCase{"LocalDisplayOff", Viewer::Terminal, false, 0, false},
                      SysopViewCase{"WatcherWhileTheConsoleHides", Viewer::Watcher, true, -1, true},
                      SysopViewCase{"WatchWithNobodyAttached", Viewer::WatchNobody, false, -1,
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyWaitTest, HangUpAfterUnseenMarksLeavesTheTimeLeftCurrent) {
  // 12:03:20: three minutes in, the marks at 12:01, 12:02 and 12:03 slept
  // through.
  ts.waiter.At(200000, [&] { ts.com.carrierDown = true; });
  EXPECT_TRUE(Run());
  EXPECT_EQ(ts.s.input.TimeLeft, 57);
}

TEST_F(KeyWaitTest, EverySleepIsBounded) {
  // A clock set back or forward is noticed within a minute.
  ts.s.startup.UseFossil = 1;  // the refresh takes no time of its own
  ts.s.input.KeyboardTimeout = 3600;
  ts.TypeAt(1000, "q");
  ASSERT_FALSE(Run(0));
  int64_t last = 0;
  for (int64_t ms : ts.waiter.wokeAt) {
    EXPECT_LE(ms - last, kLongestKeySleepMs + 10);
    last = ms;
  }
}

}  // namespace
}  // namespace rb
