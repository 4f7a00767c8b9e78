// Waits of whole seconds: output is pushed out first, and once the caller
// is gone no wait lasts longer than a moment.
#pragma once
#include <cstdint>

#include "screen/output.h"

namespace rb {

// Waits n whole seconds on the clock.
void WaitSeconds(OutputPort& out, int16_t n);
// Waits up to n seconds, returning early when a local key is pressed (the
// key is consumed).
void WaitSecondsOrKey(OutputPort& out, int16_t n);

}  // namespace rb
