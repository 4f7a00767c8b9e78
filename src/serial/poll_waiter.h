// The door's real wait between passes of its input loop: pending output is
// sent, then the process sleeps in poll() on the caller's line, the sysop's
// keyboard and the hang-up pipe until one of them stirs or the time is up.
// Idle CPU stays near zero and a hang-up signal ends the wait at once.
#pragma once
#include "platform/keyboard.h"
#include "platform/services.h"
#include "serial/com.h"

namespace rb {

// How long one wait may last: `maxMs` (negative counts as 0), cut short to
// `pendingMs` when the keyboard holds back a lone ESC (pendingMs >= 0).
int WaitBudgetMs(int maxMs, int pendingMs);

class PollWaiter : public Waiter {
 public:
  PollWaiter(ComLine& line, LocalKeyboard& keyboard);
  void WaitForInput(int maxMs) override;

 private:
  ComLine& line_;
  LocalKeyboard& keyboard_;
};

}  // namespace rb
