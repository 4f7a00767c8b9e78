// A Waiter for tests without scripted input: every wait takes its time
// on the fake clock (at least 1 ms), so "wait n seconds or a key" ends.
#pragma once
#include "platform/clock.h"
#include "platform/services.h"

namespace rb {

class ClockWaiter : public Waiter {
 public:
  explicit ClockWaiter(FakeClock& clock) : clock_(clock) {}
  void WaitForInput(int maxMs) override { clock_.Advance(maxMs > 0 ? maxMs : 1); }

 private:
  FakeClock& clock_;
};

}  // namespace rb
