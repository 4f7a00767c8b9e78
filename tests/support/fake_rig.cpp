// The fakes under the screen routines and the door: see fake_rig.h.
#include "support/fake_rig.h"

#include <cmath>

namespace rb {

// The header declares `clock` before `waiter`, so the clock is built first, and FakeWaiter takes
// its start time from it.
FakeRig::FakeRig(LocalTime start) : clock(start), waiter(clock) {
  uint16_t io = 0;
  com.ComOpen(1, io, 8, 0, 38400, 3, 1);
  com.SetCarrierEventArmed(true);
  // The open above counted once; zeroing `opens` lets tests count only their own opens.
  com.opens = 0;
  console.Screen().SetWindow(1, 23);
}

void FakeRig::KeyAt(double seconds, const std::string& key) {
  // Seconds become whole milliseconds after the waiter's start: 1.5 gives 1500.
  waiter.At(std::llround(seconds * 1000), [this, key] { keyboard.Push(key); });
}

void FakeRig::TypeAt(double seconds, const std::string& bytes) {
  waiter.At(std::llround(seconds * 1000), [this, bytes] { com.Type(bytes); });
}

std::string FakeRig::TakeSent() {
  std::string out;
  // Swapping leaves com.sent empty, so the next call returns only what was sent after this one.
  out.swap(com.sent);
  return out;
}

std::string FakeRig::ScreenText(int row, int from, int to) const {
  std::string text;
  // The range is inclusive: from 1 to 2 gives two characters.
  for (int col = from; col <= to; ++col) text.push_back(static_cast<char>(At(row, col).ch));
  return text;
}

void SetAnsiCallerOnLine(CallerRecord& caller) {
  caller.LocalOnly = false;
  caller.LocalDisplay = true;
  caller.AnsiTerminal = true;
  caller.ColorGraphics = true;
}

}  // namespace rb
