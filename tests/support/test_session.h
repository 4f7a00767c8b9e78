// A whole door session on fakes, for the unit tests of the door and the
// layers above it.
//
//   TestSession ts;                 // ANSI colour caller on an open line
//   Display(ts.s.out, "Hi", {.fg = 7, .row = 5, .col = 1});
//   EXPECT_EQ(ts.com.sent, "\x1b[5;1f...");
//   EXPECT_EQ(ts.ScreenText(5, 1, 2), "Hi");
//   ts.KeyAt(3, "Q");               // the sysop presses Q 3 s into the test
//   ts.TypeAt(1.5, "B");            // the caller types B 1.5 s in
//
// The game's tests run a GameSession the same way (TestSessionOf<GameSession>).
#pragma once
#include "door/state.h"
#include "platform/services.h"
#include "support/fake_rig.h"

namespace rb {

// Fills in what every test session starts with: SetAnsiCallerOnLine's
// caller on port 1 at 38400, named "Test Caller", with 60 minutes left,
// who logged on and entered the door at `start`.
void SetTestCaller(Session& s, LocalTime start);

template <class S>
struct TestSessionOf : FakeRig {
  explicit TestSessionOf(LocalTime start = DefaultStart())
      : FakeRig(start), s(Platform{clock, console, keyboard, com, speaker, waiter, shell}) {
    SetTestCaller(s, start);
  }

  RecordingSpeaker speaker;
  NoShell shell;
  S s;
};

using TestSession = TestSessionOf<Session>;

}  // namespace rb
