#include "door/line_watch.h"

#include <memory>

#include "door/input.h"
#include "door/state.h"

namespace rb {
namespace {

class LineWatch : public OutputWatch {
 public:
  explicit LineWatch(Session& s) : s_(s) {}

  void OutputTaken() override { s_.input.LastActivity = ClockSeconds(s_.platform.clock); }

  bool StopWaiting() override {
    // Held output (the caller's XOFF, a line that takes nothing) must not
    // shut out a watching sysop.
    s_.platform.waiter.ServeOthers();
    InputState& in = s_.input;
    if (in.WatchdogEnding || in.OutputWaitExpired) return true;
    // No status line is drawn while output waits, so the time accounting
    // the time limit reads is brought up to date here.
    TimeAccounting(s_);
    if (DueWatchdog(s_, in.LastActivity) != Watchdog::None) in.OutputWaitExpired = true;
    return in.OutputWaitExpired;
  }

 private:
  Session& s_;
};

}  // namespace

void InstallLineWatch(Session& s) {
  if (!s.lineWatch) s.lineWatch = std::make_unique<LineWatch>(s);
  s.platform.com.SetOutputWatch(s.lineWatch.get());
}

}  // namespace rb
