// The fakes under the screen routines and the door, and the scripted
// input: the clock, the local console and keyboard, the caller's line and
// the waiter that moves time (support/fake_waiter.h).
#pragma once
#include <string>

#include "base/caller_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "serial/com.h"
#include "support/fake_waiter.h"

namespace rb {

struct FakeRig {
  // Monday 15 January 2024, 12:00:00.000.
  static LocalTime DefaultStart() { return LocalTime{2024, 1, 15, 12, 0, 0, 0}; }

  // The line is open (FakeComLine counters reset to 0 afterwards) and the
  // carrier-lost event armed; the local console's window is rows 1-23.
  explicit FakeRig(LocalTime start);
  FakeRig(const FakeRig&) = delete;
  FakeRig& operator=(const FakeRig&) = delete;

  FakeClock clock;
  LocalConsole console;
  ScriptedKeyboard keyboard;
  FakeComLine com;
  FakeWaiter waiter;

  // Scripted input, `seconds` after the rig was made.
  void KeyAt(double seconds, const std::string& key);
  void TypeAt(double seconds, const std::string& bytes);

  // What went to the line so far, and cleared.
  std::string TakeSent();

  // The characters of local screen row `row`, columns from..to (1-based).
  std::string ScreenText(int row, int from = 1, int to = TextScreen::kCols) const;
  Cell At(int row, int col) const { return console.Screen().At(row, col); }
};

// The tests' usual caller: on the line (not LocalOnly) with an ANSI colour
// terminal (AnsiTerminal, ColorGraphics), mirrored locally (LocalDisplay).
void SetAnsiCallerOnLine(CallerRecord& caller);

}  // namespace rb
