// The fake session shared by the unit tests: see test_session.h.
#include "support/test_session.h"

namespace rb {

void SetTestCaller(Session& s, LocalTime start) {
  SetAnsiCallerOnLine(s.caller);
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

}  // namespace rb
