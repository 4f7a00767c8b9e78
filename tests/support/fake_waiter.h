// Fakes shared by the unit tests of every layer from the platform up.
//
// Time only moves when the code under test sleeps (FakeClock) or waits
// for input (FakeWaiter): a wait advances the clock by its full length, or
// up to the next scripted event, which then runs and ends the wait early,
// as input arriving would.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/services.h"

namespace rb {

class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock);

  // Runs `action` once the clock stands `ms` after the waiter was made.
  // Events run in time order (same time: order of scripting), each once,
  // from inside WaitForInput; one already due runs at the next wait.
  void At(int64_t ms, std::function<void()> action);

  void WaitForInput(int maxMs) override;

  // Milliseconds on the clock since the waiter was made.
  int64_t ElapsedMs() const;
  bool Pending() const { return !events_.empty(); }

  int waits = 0;  // WaitForInput calls so far
  std::vector<int64_t> wokeAt;  // ElapsedMs as each of them ended

 private:
  struct Event {
    int64_t at;
    std::function<void()> action;
  };
  FakeClock& clock_;
  int64_t start_;
  std::vector<Event> events_;  // sorted by `at`, stable
};

// Stands for the sysop's terminal: what it was last asked to show.
class PicturePresenter : public ScreenPresenter {
 public:
  void Present(const TextScreen& screen) override { shown = screen; }
  void Invalidate() override { ++invalidations; }
  TextScreen shown;
  int invalidations = 0;
};

}  // namespace rb
