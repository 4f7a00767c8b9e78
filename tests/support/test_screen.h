// The screen routines' port on fakes, for the screen layer's unit tests:
// the same caller, line and local screen as TestSession, without a door.
//
//   TestScreen ts;                  // ANSI colour caller on an open line
//   Display(ts.out, "Hi", 7, 0, 0, 0, 5, 1);
//   EXPECT_EQ(ts.com.sent, "\x1b[5;1f...");
//   EXPECT_EQ(ts.ScreenText(5, 1, 2), "Hi");
//
// Time moves as support/fake_waiter.h says.
#pragma once
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/output.h"
#include "serial/com.h"
#include "support/fake_waiter.h"

namespace rb {

// Counts what the output path reported.
struct CountedEvents : OutputEvents {
  void CarrierLost() override { ++carrierLost; }
  void OutputSent() override { ++outputSent; }
  void ScreenCleared() override { ++screenCleared; }
  bool CallerGone() override { return callerGone; }
  int carrierLost = 0;
  int outputSent = 0;
  int screenCleared = 0;
  bool callerGone = false;
};

struct TestScreen {
  // Monday 15 January 2024, 12:00:00.000.
  static LocalTime DefaultStart() { return LocalTime{2024, 1, 15, 12, 0, 0, 0}; }

  // The line is open (FakeComLine counters reset to 0 afterwards) and the
  // carrier-lost event armed; the caller record says: a caller on the line
  // (LocalOnly 0) with an ANSI colour terminal (AnsiTerminal -1,
  // ColorGraphics -1), mirrored locally (LocalDisplay -1). The local
  // console's window is rows 1-23.
  explicit TestScreen(LocalTime start = DefaultStart());
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;

  FakeClock clock;
  LocalConsole console;
  ScriptedKeyboard keyboard;
  FakeComLine com;
  FakeWaiter waiter;
  CallerRecord caller;
  DisplayState display;
  CountedEvents events;
  OutputPort out;

  // Scripted input, `seconds` after the port was made.
  void KeyAt(double seconds, const std::string& key);
  void TypeAt(double seconds, const std::string& bytes);

  // What went to the line so far, and cleared.
  std::string TakeSent();

  // The characters of local screen row `row`, columns from..to (1-based).
  std::string ScreenText(int row, int from = 1, int to = TextScreen::kCols) const;
  Cell At(int row, int col) const { return console.Screen().At(row, col); }
};

}  // namespace rb
