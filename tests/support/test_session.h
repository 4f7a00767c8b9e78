// A whole door session on fakes, for the unit tests of the door and the
// layers above it.
//
//   TestSession ts;                 // ANSI colour caller on an open line
//   Display(ts.s.out, "Hi", 7, 0, 0, 0, 5, 1);
//   EXPECT_EQ(ts.com.sent, "\x1b[5;1f...");
//   EXPECT_EQ(ts.ScreenText(5, 1, 2), "Hi");
//   ts.KeyAt(3, "Q");               // the sysop presses Q 3 s into the test
//   ts.TypeAt(1.5, "B");            // the caller types B 1.5 s in
//
// Time moves as support/fake_waiter.h says.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "serial/com.h"
#include "support/fake_waiter.h"

namespace rb {

struct TestSession {
  // Monday 15 January 2024, 12:00:00.000.
  static LocalTime DefaultStart() { return LocalTime{2024, 1, 15, 12, 0, 0, 0}; }

  // The line is open (FakeComLine counters reset to 0 afterwards) and the
  // carrier-lost event armed; the caller record says: a caller on the line
  // (LocalOnly 0) with an ANSI colour terminal (AnsiTerminal -1,
  // ColorGraphics -1), mirrored locally (LocalDisplay -1), on port 1 at
  // 38400, named "Test Caller", with 60 minutes left who logged on and
  // entered the door at the start time. The local console's window is
  // rows 1-23.
  explicit TestSession(LocalTime start = DefaultStart());
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  FakeClock clock;
  LocalConsole console;
  ScriptedKeyboard keyboard;
  FakeComLine com;
  RecordingSpeaker speaker;
  NoShell shell;
  FakeWaiter waiter;
  Session s;

  // Scripted input, `seconds` after the session was made.
  void KeyAt(double seconds, const std::string& key);
  void TypeAt(double seconds, const std::string& bytes);

  // What went to the line so far, and cleared.
  std::string TakeSent();

  // The characters of local screen row `row`, columns from..to (1-based).
  std::string ScreenText(int row, int from = 1, int to = TextScreen::kCols) const;
  Cell At(int row, int col) const { return console.Screen().At(row, col); }
};

}  // namespace rb
