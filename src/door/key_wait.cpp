#include "door/key_wait.h"

#include <algorithm>

#include "door/input.h"
#include "door/state.h"
#include "platform/clock.h"

namespace rb {
namespace {

constexpr int32_t kMarkSeconds = 30;
constexpr int16_t kDefaultKeyboardTimeout = 300;
// A wake-up aimed at the start of a second lands a little after it, so the
// clock read by the pass already shows that second.
constexpr int64_t kWakeMarginMs = 5;

struct RefreshWindow {
  int32_t from, to;  // idle seconds, both included
};
constexpr RefreshWindow kRefreshWindows[] = {{50, 55}, {110, 115}};

}  // namespace

KeyWait::KeyWait(Session& s) : entry(ClockSeconds(s.platform.clock)) {}

bool SysopSeesStatusLine(const CallerRecord& caller, const LocalConsole& console) {
  return caller.LocalDisplay && console.Shown();
}

int PortRefreshWindow(int32_t idle) {
  for (size_t i = 0; i < std::size(kRefreshWindows); ++i) {
    if (idle >= kRefreshWindows[i].from && idle <= kRefreshWindows[i].to) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool PortRefreshApplies(const CallerRecord& caller) {
  return caller.ConnectSpeed != "LOCAL" || !caller.LocalOnly;
}

bool PortRefreshDone(const InputState& input, int32_t lastActivity, int window) {
  return input.RefreshedMark == lastActivity && input.RefreshedWindow == window;
}

int32_t MarkDue(Clock& clock, const KeyWait& wait) {
  const int32_t now = ClockSeconds(clock);
  const int32_t sinceMark = now % kMarkSeconds;
  const int32_t mark = now - sinceMark;
  if (mark == wait.servedMark) return -1;
  // A mark before the wait began was the business of whatever ran then.
  if (sinceMark > SecondsSince(clock, wait.entry)) return -1;
  return mark;
}

int MsToNextWatchdog(Session& s, const KeyWait& wait) {
  const LocalTime t = s.platform.clock.Now();
  const int32_t now = SecondsOfDay(t);
  int64_t best = kLongestKeySleepMs;
  // `seconds` whole seconds on from the start of the current one; 0 or
  // less: due now.
  const auto in = [&](int64_t seconds) {
    best = std::min(best, seconds <= 0 ? 0 : seconds * 1000 - t.millis + kWakeMarginMs);
  };
  const int32_t toNextMark = kMarkSeconds - now % kMarkSeconds;

  if (MarkDue(s.platform.clock, wait) >= 0) {
    in(0);
  } else if (SysopSeesStatusLine(s.caller, s.platform.console)) {
    in(toNextMark);
  }

  // The keyboard timeout: TimeCheck ends the run once idle is over it.
  const int32_t lastActivity = s.input.LastActivity < 1 ? now : s.input.LastActivity;
  const int32_t idle = SecondsSince(s.platform.clock, lastActivity);
  const int16_t keyboardLimit =
      s.input.KeyboardTimeout < 60 ? kDefaultKeyboardTimeout : s.input.KeyboardTimeout;
  in(int64_t{keyboardLimit} + 1 - idle);

  // The time limit is checked against the accounting of the last mark
  // served; the mark that brings it down is a deadline, and once it is
  // down the next pass, a second on, ends the run.
  if (s.input.TimeLeft < 2) {
    in(1);
  } else {
    int minute = MinuteOfDay(t);
    if (minute < s.startup.DoorStartMinute) minute += 1440;
    const int64_t inDoor = minute - s.startup.DoorStartMinute;
    const int64_t crossing =
        int64_t{s.caller.EntryTimeLeft} - s.input.SysopTimeAdjust - 1;  // minutes in the door
    const int64_t minutesToGo = crossing - inDoor;
    // A minute starts at a mark; when it has already begun, the next mark
    // served does the accounting.
    in(minutesToGo <= 0 ? toNextMark : minutesToGo * 60 - t.second);
  }

  if (PortRefreshApplies(s.caller)) {
    for (size_t i = 0; i < std::size(kRefreshWindows); ++i) {
      const RefreshWindow& w = kRefreshWindows[i];
      if (idle < w.from) {
        in(w.from - idle);
        break;
      }
      if (idle <= w.to && !PortRefreshDone(s.input, lastActivity, static_cast<int>(i) + 1)) {
        in(0);
        break;
      }
    }
  }

  if (wait.timeOut != 0) in(wait.timeOut + 1 - SecondsSince(s.platform.clock, wait.entry));

  return static_cast<int>(std::clamp<int64_t>(best, 1, kLongestKeySleepMs));
}

}  // namespace rb
