// The fake session shared by the unit tests: see test_session.h.
#include "support/test_session.h"

#include <algorithm>
#include <cmath>

namespace rb {

FakeWaiter::FakeWaiter(FakeClock& clock) : clock_(clock), start_(AbsoluteMs(clock.Now())) {}

int64_t FakeWaiter::ElapsedMs() const { return AbsoluteMs(clock_.Now()) - start_; }

void FakeWaiter::At(int64_t ms, std::function<void()> action) {
  auto pos = std::upper_bound(events_.begin(), events_.end(), ms,
                              [](int64_t t, const Event& e) { return t < e.at; });
  events_.insert(pos, Event{ms, std::move(action)});
}

void FakeWaiter::WaitForInput(int maxMs) {
  ++waits;
  const int64_t now = ElapsedMs();
  const int64_t until = now + std::max(maxMs, 0);
  if (events_.empty() || events_.front().at > until) {
    clock_.Advance(until - now);
    wokeAt.push_back(ElapsedMs());
    return;
  }
  if (events_.front().at > now) clock_.Advance(events_.front().at - now);
  wokeAt.push_back(ElapsedMs());
  // Run everything due by now; an action may script further events.
  while (!events_.empty() && events_.front().at <= ElapsedMs()) {
    auto action = std::move(events_.front().action);
    events_.erase(events_.begin());
    action();
  }
}

TestSession::TestSession(LocalTime start)
    : clock(start), waiter(clock), s(Platform{clock, console, keyboard, com, speaker, waiter, shell}) {
  uint16_t io = 0;
  com.ComOpen(1, io, 8, 0, 38400, 3, 1);
  com.SetCarrierEventArmed(true);
  com.opens = 0;
  console.Screen().SetWindow(1, 23);

  s.caller.LocalOnly = 0;
  s.caller.LocalDisplay = -1;
  s.caller.AnsiTerminal = -1;
  s.caller.ColorGraphics = -1;
  s.caller.ComPort = 1;
  s.caller.ConnectSpeed = "38400";
  s.caller.UserName = "Test Caller";
  s.caller.FirstName = "Test";
  const int startMinute = MinuteOfDay(start);
  s.caller.EntryTimeLeft = 60;
  s.caller.TimeAllowed = 60;
  s.caller.LogonMinute = static_cast<int16_t>(startMinute);
  s.caller.LogonTime = TimeText(start).substr(0, 5);
  s.startup.DoorStartMinute = static_cast<int16_t>(startMinute);
  s.input.TimeLeft = 60;
}

void TestSession::KeyAt(double seconds, const std::string& key) {
  waiter.At(std::llround(seconds * 1000), [this, key] { keyboard.Push(key); });
}

void TestSession::TypeAt(double seconds, const std::string& bytes) {
  waiter.At(std::llround(seconds * 1000), [this, bytes] { com.Type(bytes); });
}

std::string TestSession::TakeSent() {
  std::string out;
  out.swap(com.sent);
  return out;
}

std::string TestSession::ScreenText(int row, int from, int to) const {
  std::string out;
  for (int col = from; col <= to; ++col) out.push_back(static_cast<char>(At(row, col).ch));
  return out;
}

}  // namespace rb
