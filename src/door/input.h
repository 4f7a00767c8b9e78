// Everything the caller or the sysop types comes in through GetInput,
// which runs the watchdogs while it waits: inactivity, the time limit, the
// carrier, the periodic port refresh, the status line every 30 seconds and
// the sysop's keys.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

struct Session;
struct KeyWait;

// The answer is left in s.input.InputText ("-1" after the call's own
// time-out, the escape character when the sysop ends a chat).
void GetInput(Session& s, int16_t maxLength, int32_t timeOut, int16_t echoFg, int16_t echoBg,
              int16_t autoEnter, const std::string& prompt, int16_t promptFg, int16_t promptBg,
              int16_t promptRow, int16_t promptCol, int16_t echo);

void PressEnter(Session& s);

// One watchdog check; may end the run.
void TimeCheck(Session& s, int32_t& lastActivity);

// Ends the run for a dropped carrier. Never returns.
[[noreturn]] void CarrierLost(Session& s);

int32_t ClockSeconds(Session& s);

// Seconds from the ClockSeconds value `mark` to now, counted forward across
// midnight (the clock restarts there; a span never goes negative).
int32_t SecondsSince(Session& s, int32_t mark);

void SetKeyCode(Session& s, const std::string& keyText);

// TimeLeft, MinutesInDoor and MinutesOnline from the clock.
void TimeAccounting(Session& s);

// Runs CarrierLost when the line signalled the carrier-lost event.
void CheckCarrierEvent(Session& s);
// One pass of the watchdogs every wait for a key runs: inactivity, the time
// limit (kept current: the status line is redrawn at each half-minute mark
// of the wait, which updates the time left), and a local run's hang-up.
// Between passes the wait sleeps for MsToNextWatchdog (door/key_wait.h).
void KeyWaitWatchdogs(Session& s, KeyWait& wait);

// The two watchdogs that end a run by themselves.
enum class Watchdog { None, Inactivity, TimeLimit };

// Which of them is due now (inactivity first, as TimeCheck tests them),
// with `lastActivity` the inactivity clock's mark.
Watchdog DueWatchdog(Session& s, int32_t& lastActivity);

// Ends the run when a watchdog stopped output that waited for the line:
// runs the watchdog's own ending (message, ExitDoor("Y")). Called at the
// door's next step after such a wait.
void CheckOutputWait(Session& s);

// True once the caller is gone: a hang-up signal came, or (with a caller on
// the line) the line is found lost. After that no wait of the door may last
// more than about a second: the host kills a door that lingers.
bool CallerGone(Session& s);

}  // namespace rb
