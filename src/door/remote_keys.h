// Keys from the caller's line, read through the caller's key decoder so a
// cursor or function key the caller's terminal sends as a sequence comes
// in as one key. Such a key is the caller's: nothing here or in GetInput
// ever hands it to the sysop's keys.
#pragma once
#include "platform/caller_keys.h"

namespace rb {

struct Session;

using CallerKey = CallerKeyDecoder::Key;

// The next key from the caller's line without waiting: byte 0 when none
// is complete. Takes from the line only the bytes that key needs.
CallerKey ReadCallerKey(Session& s);

// `maxMs`, or less when the decoder holds a lone Escape (or a sequence's
// start) that the time alone will decide: how long the next wait for
// input may last.
int CallerKeyWaitMs(Session& s, int maxMs);

}  // namespace rb
