// The screen routines' port on fakes: see test_screen.h.
#include "support/test_screen.h"

#include <cmath>

namespace rb {

// The constructor opens port 1 with the same arguments as FakeRig and arms the carrier event. It
// then sets the caller's display flags directly.
TestScreen::TestScreen(LocalTime start)
    : clock(start), waiter(clock), out{console, com,    clock,   keyboard,
                                       waiter,  caller, display, events} {
  uint16_t io = 0;
  com.ComOpen(1, io, 8, 0, 38400, 3, 1);
  com.SetCarrierEventArmed(true);
  // `opens` is zeroed so that only the test's own opens are counted.
  com.opens = 0;
  console.Screen().SetWindow(1, 23);
  caller.LocalOnly = 0;
  caller.LocalDisplay = -1;
  caller.AnsiTerminal = -1;
  caller.ColorGraphics = -1;
}

void TestScreen::KeyAt(double seconds, const std::string& key) {
  // The delay 1.5 becomes 1500 ms after the waiter was made, and the key is pushed when a wait
  // reaches that time.
  waiter.At(std::llround(seconds * 1000), [this, key] { keyboard.Push(key); });
}

void TestScreen::TypeAt(double seconds, const std::string& bytes) {
  waiter.At(std::llround(seconds * 1000), [this, bytes] { com.Type(bytes); });
}

std::string TestScreen::TakeSent() {
  std::string out;
  // The swap hands back everything sent so far and leaves com.sent empty.
  out.swap(com.sent);
  return out;
}

std::string TestScreen::ScreenText(int row, int from, int to) const {
  std::string text;
  // The bounds are inclusive, so the text holds to - from + 1 characters.
  for (int col = from; col <= to; ++col) text.push_back(static_cast<char>(At(row, col).ch));
  return text;
}

}  // namespace rb
