// What the screen routines write to and wait on: the caller's line, the
// local console and keyboard, the clock, the tracked cursor, and the few
// flags of the caller record that decide what goes where. The door hands
// its own events in, so the output path reports a lost carrier or a
// cleared screen instead of deciding itself what happens next.
#pragma once
#include <cstdint>
#include <string>

#include "base/caller_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "serial/com.h"

namespace rb {

// The tracked output position shared by Display, ClrScr and NewLines.
struct DisplayState {
  int16_t CursorRow = 1;       // 1-23
  int16_t CursorCol = 1;       // 1-80
  bool LiteralOutput = false;  // the next Display shows its text without markup
  std::string EscChar = "\x1b";
};

// What the output path tells the program running it.
class OutputEvents {
 public:
  virtual ~OutputEvents() = default;
  // The line's carrier-lost event fired while sending. The door ends the
  // run here; output goes on only where it does not.
  virtual void CarrierLost() {}
  // Output was sent or flushed: the moment to act on a watchdog that cut a
  // wait for the line short.
  virtual void OutputSent() {}
  // ClrScr cleared the screen with the local display on (the sysop's
  // status line is drawn again).
  virtual void ScreenCleared() {}
  // True once nobody is on the line any more: waits then end early.
  virtual bool CallerGone() { return false; }
};

struct OutputPort {
  LocalConsole& console;
  ComLine& com;
  Clock& clock;
  LocalKeyboard& keyboard;
  Waiter& waiter;
  // Read for LocalOnly, LocalDisplay, AnsiTerminal and ColorGraphics.
  const CallerRecord& caller;
  DisplayState& display;
  OutputEvents& events;
};

}  // namespace rb
