// The fake session shared by the unit tests: see test_session.h.
#include "support/test_session.h"

#include <algorithm>
#include <cmath>

namespace rb {

TestSession::TestSession(LocalTime start)
    : clock(start), waiter(clock), s(Platform{clock, console, keyboard, com, speaker, waiter, shell}) {
  uint16_t io = 0;
  com.ComOpen(1, io, 8, 0, 38400, 3, 1);
  com.SetCarrierEventArmed(true);
  com.opens = 0;
  console.Screen().SetWindow(1, 23);

  s.caller.LocalOnly = 0;
  s.caller.LocalDisplay = -1;
  s.caller.AnsiTerminal = -1;
  s.caller.ColorGraphics = -1;
  s.caller.ComPort = 1;
  s.caller.ConnectSpeed = "38400";
  s.caller.UserName = "Test Caller";
  s.caller.FirstName = "Test";
  const int startMinute = MinuteOfDay(start);
  s.caller.EntryTimeLeft = 60;
  s.caller.TimeAllowed = 60;
  s.caller.LogonMinute = static_cast<int16_t>(startMinute);
  s.caller.LogonTime = TimeText(start).substr(0, 5);
  s.startup.DoorStartMinute = static_cast<int16_t>(startMinute);
  s.input.TimeLeft = 60;
}

void TestSession::KeyAt(double seconds, const std::string& key) {
  waiter.At(std::llround(seconds * 1000), [this, key] { keyboard.Push(key); });
}

void TestSession::TypeAt(double seconds, const std::string& bytes) {
  waiter.At(std::llround(seconds * 1000), [this, bytes] { com.Type(bytes); });
}

std::string TestSession::TakeSent() {
  std::string out;
  out.swap(com.sent);
  return out;
}

std::string TestSession::ScreenText(int row, int from, int to) const {
  std::string out;
  for (int col = from; col <= to; ++col) out.push_back(static_cast<char>(At(row, col).ch));
  return out;
}

}  // namespace rb
