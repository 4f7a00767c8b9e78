#include "door/remote_keys.h"

#include "door/state.h"

namespace rb {

CallerKey ReadCallerKey(Session& s) {
  CallerKeyDecoder& decoder = s.input.CallerKeys;
  ComLine& com = s.platform.com;
  const int64_t now = AbsoluteMs(s.platform.clock.Now());
  for (;;) {
    if (auto key = decoder.Next(now)) return *key;
    if (com.ComDataWaiting() == 0) return {};
    decoder.Feed(com.ComRead(), now);
  }
}

int CallerKeyWaitMs(Session& s, int maxMs) {
  const int pending = s.input.CallerKeys.PendingMs(AbsoluteMs(s.platform.clock.Now()));
  // A held byte that can already be decided is taken by the next pass at once.
  if (pending >= 0 && pending < maxMs) return pending == 0 ? 1 : pending;
  return maxMs;
}

}  // namespace rb
