#include "door/score_lock.h"

#include "door/input.h"
#include "door/state.h"
#include "door/sysop_report.h"
#include "serial/hangup_signals.h"

namespace rb {
namespace {

constexpr int kAfterHangupMs = 1000;

}  // namespace

ScoreLock::ScoreLock(Session& s, int32_t account) {
  LockWaitCut cut;
  // A hang-up signal writes to its pipe; a caller who drops without one
  // hangs the line up.
  cut.wakeFds = {HangupPipeFd()};
  cut.hangupFds = {!s.caller.LocalOnly ? s.platform.com.PollFd() : -1};
  cut.stopped = [&s] { return CallerGone(s); };
  cut.graceMs = kAfterHangupMs;
  try {
    lock_.emplace(kFolderLockName, &cut);
  } catch (const LockNotHad& notHad) {
    ReportToSysop(s, ScoreGivenUpMessage(s.caller, account, notHad.path));
    CarrierLost(s);
  }
}

}  // namespace rb
