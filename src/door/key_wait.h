// How a wait for a key sleeps. The watchdogs' pass runs whenever the
// caller or the sysop types, and otherwise only at the next moment when a
// pass would change something: the status line's half-minute redraw (only
// while a sysop actually sees it), the accounting mark at which the time
// limit runs out, the keyboard timeout, the port refresh windows, the
// wait's own time-out. Between those moments the door sleeps, so an idle
// node costs the machine nothing; each of them still comes at its second.
#pragma once
#include <cstdint>

namespace rb {

struct CallerRecord;
class Clock;
class LocalConsole;
struct InputState;
struct Session;

// What one wait for a key remembers between its passes.
struct KeyWait {
  explicit KeyWait(Session& s);
  // ClockSeconds when the wait began.
  int32_t entry;
  // The 30-second mark (ClockSeconds) whose status line this wait has
  // drawn; -1 before the first.
  int32_t servedMark = -1;
  // The wait's own time-out in seconds (0: none): it ends once more than
  // this has passed since `entry`.
  int64_t timeOut = 0;
};

// True when the status line reaches a person: the local display is on and
// a sysop's terminal or a watcher shows the screen. Otherwise its redraw changes nothing
// anyone sees and needs no wake-up of its own.
bool SysopSeesStatusLine(const CallerRecord& caller, const LocalConsole& console);

// The 30-second mark this pass of `wait` must serve, or -1: the latest
// mark at or before now that came during the wait and was not served yet.
// A mark that passed while the door slept (nobody saw the status line)
// is served late, at the next pass, with the same minute.
int32_t MarkDue(Clock& clock, const KeyWait& wait);

// Milliseconds from now to the next moment a pass of the watchdogs has
// something to do, at least 1 and at most kLongestKeySleepMs. A moment
// already due gives 1; a time limit found due by the last accounting gives
// the start of the next second (its pass ends the run).
int MsToNextWatchdog(Session& s, const KeyWait& wait);

// The port refresh: which window an idle span (seconds) lies in, 1 for
// 50-55 and 2 for 110-115, 0 for none; whether the refresh is done on
// this run's line at all; whether it was done already in `window` of the
// idle span that began at `lastActivity`. One refresh per window re-checks
// the line; more would only wake the node again.
int PortRefreshWindow(int32_t idle);
bool PortRefreshApplies(const CallerRecord& caller);
bool PortRefreshDone(const InputState& input, int32_t lastActivity, int window);

// The longest single sleep: a clock set forward or back, or a change of
// daylight-saving time, is noticed within this.
constexpr int kLongestKeySleepMs = 60000;

}  // namespace rb
