// A whole door session on fakes, for unit tests of every subsystem.
//
//   TestSession ts;                 // ANSI colour caller on an open line
//   Display(ts.s, "Hi", 7, 0, 0, 0, 5, 1);
//   EXPECT_EQ(ts.com.sent, "\x1b[5;1f...");
//   EXPECT_EQ(ts.ScreenText(5, 1, 2), "Hi");
//   ts.KeyAt(3, "Q");               // the sysop presses Q 3 s into the test
//   ts.TypeAt(1.5, "B");            // the caller types B 1.5 s in
//
// Time only moves when the door sleeps (FakeClock) or waits for input
// (FakeWaiter): a wait advances the clock by its full length, or up to the
// next scripted event, which then runs and ends the wait early, as input
// arriving would.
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

namespace rb {

class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock);

  // Runs `action` once the clock stands `ms` after the waiter was made.
  // Events run in time order (same time: order of scripting), each once,
  // from inside WaitForInput; one already due runs at the next wait.
  void At(int64_t ms, std::function<void()> action);

  void WaitForInput(int maxMs) override;

  // Milliseconds on the clock since the waiter was made.
  int64_t ElapsedMs() const;
  bool Pending() const { return !events_.empty(); }

  int waits = 0;  // WaitForInput calls so far
  std::vector<int64_t> wokeAt;  // ElapsedMs as each of them ended

 private:
  struct Event {
    int64_t at;
    std::function<void()> action;
  };
  FakeClock& clock_;
  int64_t start_;
  std::vector<Event> events_;  // sorted by `at`, stable
};

// Stands for the sysop's terminal: what it was last asked to show.
class PicturePresenter : public ScreenPresenter {
 public:
  void Present(const TextScreen& screen) override { shown = screen; }
  void Invalidate() override { ++invalidations; }
  TextScreen shown;
  int invalidations = 0;
};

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
