// Waits of whole seconds on the clock, handing the sysop's terminal and the
// caller's line everything shown so far before waiting.
#include "screen/waits.h"

#include <algorithm>

namespace rb {
namespace {

constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;
// How long one piece of a wait lasts before the deadline and the caller's
// line are looked at again; the waiter returns earlier as soon as a key may
// be there.
constexpr int kKeyWaitSliceMs = 250;

int64_t MsOfDay(const LocalTime& t) {
  return ((static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millis;
}

void FlushOutput(OutputPort& out) {
  out.console.Present();
  out.com.Flush();
  out.events.OutputSent();
}

}  // namespace

void WaitSeconds(OutputPort& out, int16_t n) {
  FlushOutput(out);
  // Once the caller has hung up nobody is there to read a notice, and the
  // host allows the door only moments to write the drop file back.
  for (int64_t left = static_cast<int64_t>(n) * 1000; left > 0 && !out.events.CallerGone();
       left -= kKeyWaitSliceMs) {
    out.clock.SleepMs(static_cast<int>(std::min<int64_t>(left, kKeyWaitSliceMs)));
  }
}

void WaitSecondsOrKey(OutputPort& out, int16_t n) {
  FlushOutput(out);
  if (!out.keyboard.ReadKey().empty() || n <= 0) return;
  const int64_t total = static_cast<int64_t>(n) * 1000;
  int64_t waited = 0;
  int64_t last = MsOfDay(out.clock.Now());
  while (waited < total && !out.events.CallerGone()) {
    out.waiter.WaitForInput(static_cast<int>(std::min<int64_t>(total - waited, kKeyWaitSliceMs)));
    const int64_t now = MsOfDay(out.clock.Now());
    waited += (now - last + kMsPerDay) % kMsPerDay;  // across midnight too
    last = now;
    if (!out.keyboard.ReadKey().empty()) return;
  }
}

}  // namespace rb
