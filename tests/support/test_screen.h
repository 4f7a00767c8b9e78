// The screen routines' port on fakes, for the screen layer's unit tests:
// the same caller, line and local screen as TestSession, without a door.
//
//   TestScreen ts;                  // ANSI colour caller on an open line
//   Display(ts.out, "Hi", {.fg = 7, .row = 5, .col = 1});
//   EXPECT_EQ(ts.com.sent, "\x1b[5;1f...");
//   EXPECT_EQ(ts.ScreenText(5, 1, 2), "Hi");
#pragma once
#include "screen/output.h"
#include "support/fake_rig.h"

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

// The caller is SetAnsiCallerOnLine's.
struct TestScreen : FakeRig {
  explicit TestScreen(LocalTime start = DefaultStart())
      : FakeRig(start), out{console, com, clock, keyboard, waiter, caller, display, events} {
    SetAnsiCallerOnLine(caller);
  }

  CallerRecord caller;
  DisplayState display;
  CountedEvents events;
  OutputPort out;
};

}  // namespace rb
