// The scripted waiter: see fake_waiter.h.
#include "support/fake_waiter.h"

#include <algorithm>

namespace rb {

FakeWaiter::FakeWaiter(FakeClock& clock) : clock_(clock), start_(AbsoluteMs(clock.Now())) {}

int64_t FakeWaiter::ElapsedMs() const { return AbsoluteMs(clock_.Now()) - start_; }

void FakeWaiter::At(int64_t ms, std::function<void()> action) {
  // upper_bound puts a new event after any others at the same time, so equal times run in the
  // order they were scripted.
  auto pos = std::upper_bound(events_.begin(), events_.end(), ms,
                              [](int64_t t, const Event& e) { return t < e.at; });
  events_.insert(pos, Event{ms, std::move(action)});
}

void FakeWaiter::WaitForInput(int maxMs) {
  ++waits;
  const int64_t now = ElapsedMs();
  // A negative maxMs counts as 0, so the clock never moves backwards.
  const int64_t until = now + std::max(maxMs, 0);
  // With nothing due in the window, the wait runs its full length: a 1000 ms wait at 0 with an
  // event at 1500 leaves the clock at 1000.
  if (events_.empty() || events_.front().at > until) {
    clock_.Advance(until - now);
    wokeAt.push_back(ElapsedMs());
    return;
  }
  // An event at 300 during that wait advances the clock only to 300. An overdue event advances
  // nothing.
  if (events_.front().at > now) clock_.Advance(events_.front().at - now);
  wokeAt.push_back(ElapsedMs());
  // Run everything due by now; an action may script further events.
  while (!events_.empty() && events_.front().at <= ElapsedMs()) {
    // The action is moved out and erased before it runs, because it may call At and insert into
    // events_.
    auto action = std::move(events_.front().action);
    events_.erase(events_.begin());
    action();
  }
}

}  // namespace rb
