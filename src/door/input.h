// Everything the caller or the sysop types comes in through GetInput,
// which runs the watchdogs while it waits: inactivity, the time limit, the
// carrier, the periodic port refresh, the status line every 30 seconds and
// the sysop's keys.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

struct Session;
struct InputState;
class Clock;
struct KeyWait;

// What GetInput asks and how; a call names only what it sets:
//   GetInput(s, {.maxLength = 1, .timeOut = 320, .echoFg = 3, .autoEnter = true,
//                .prompt = "Choose One:", .promptFg = 2, .promptRow = 10, .promptCol = 27});
struct InputOptions {
  int16_t maxLength = 0;  // characters taken at most; 0: no limit
  int32_t timeOut = 0;    // seconds without a key before the answer is "-1"
  int16_t echoFg = 0;     // the colours typed characters are echoed in
  int16_t echoBg = 0;
  bool autoEnter = false;  // the answer is complete at maxLength, no Enter
  std::string prompt{};    // shown first, with the colour-code markup
  int16_t promptFg = 0;
  int16_t promptBg = 0;
  int16_t promptRow = 0;  // 0: the tracked cursor's row
  int16_t promptCol = 0;  // 0: the tracked cursor's column
  bool echo = false;      // typed characters are shown
};

// The answer is left in s.input.InputText ("-1" after the call's own
// time-out, the escape character when the sysop ends a chat).
void GetInput(Session& s, const InputOptions& o);

void PressEnter(Session& s);

// One watchdog check; may end the run.
void TimeCheck(Session& s, int32_t& lastActivity);

// Ends the run for a dropped carrier. Never returns.
[[noreturn]] void CarrierLost(Session& s);

int32_t ClockSeconds(Clock& clock);

// Seconds from the ClockSeconds value `mark` to now, counted forward across
// midnight (the clock restarts there; a span never goes negative).
int32_t SecondsSince(Clock& clock, int32_t mark);

// LastCharCode from the key: first byte low, second byte high.
void SetKeyCode(InputState& input, const std::string& keyText);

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
