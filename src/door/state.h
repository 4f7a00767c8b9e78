// The program-wide state of one run, in plain structs named after their
// groups, and the Session that reaches them and the platform. One run
// serves one caller. The door's routines take the Session; the layers
// below see only their part of it (s.out for the screen routines, a
// DropFileJob for the drop files); the game adds its own state on top
// (game/game_state.h).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/caller_record.h"
#include "base/drop_file_held.h"
#include "platform/caller_keys.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "platform/sysop_log.h"
#include "screen/output.h"
#include "serial/com.h"

namespace rb {

// Input, watchdogs and time accounting.
struct InputState {
  std::string InputText;
  int16_t LastCharCode = 0;
  int32_t LastActivity = 0;
  int16_t KeyboardTimeout = 0;
  int16_t TimeLeft = 0;
  int16_t MinutesInDoor = 0;
  int16_t SysopTimeAdjust = 0;
  bool NoEnterNewLine = false;
  std::string CrLf = "\r\n";
  bool ChatActive = false;
  bool HelpShown = false;
  // A chat or a shell is on (up to the Enter that closes it): neither key
  // starts another inside it.
  bool SysopScreenActive = false;
  // A watchdog stopped output that waited for the line; the run ends at
  // its next step (CheckOutputWait).
  bool OutputWaitExpired = false;
  // A watchdog's ending is under way: output never waits any more.
  bool WatchdogEnding = false;
  // What the caller's terminal has sent of a key not yet complete.
  CallerKeyDecoder CallerKeys;
  // The port refresh last done: the LastActivity of its idle span and its
  // window (1 or 2; 0 for none yet).
  int32_t RefreshedMark = -1;
  int16_t RefreshedWindow = 0;
};

// What start-up learned from the command line and configuration file.
struct StartupSettings {
  int16_t UseFossil = 0;
  bool LocalRun = false;  // LOCAL on the command line: no drop file, no BBS
  // The socket descriptor the host handed the caller's line over as
  // (DOOR32.SYS or /SOCKET=N, never under /FD); -1 when it names none.
  std::optional<int> CallerSocket;
  int16_t IrqNumber = 0;
  uint16_t FossilStatus = 0;
  std::string BoardName;
  int16_t DoorStartMinute = 0;
  std::string CommandTail;               // upper-cased, leading blanks removed
  std::vector<std::string> ConfigLines;  // the configuration file as read
};

// The program's names for itself, set first thing at start-up.
struct ProgramIdentity {
  std::string ProgramTitle;
  std::string ProgramStem;
  std::string ProgramVersion;
  std::string BulletinPath;  // plain top-ten bulletin, line 1 of the data file
};

// The services a run uses, all reached through interfaces.
struct Platform {
  Clock& clock;
  LocalConsole& console;
  LocalKeyboard& keyboard;
  ComLine& com;
  Speaker& speaker;
  Waiter& waiter;
  ShellRunner& shell;
  // Where failures are reported for a sysop who was not watching; none in
  // most tests.
  SysopLog* log = nullptr;
};

struct Session;

// The door's answers to the output path's events: a lost carrier ends the
// run, a cut output wait ends it the watchdog's way, a cleared screen gets
// the status line back.
class DoorOutputEvents : public OutputEvents {
 public:
  explicit DoorOutputEvents(Session& s) : s_(s) {}
  void CarrierLost() override;
  void OutputSent() override;
  void ScreenCleared() override;
  bool CallerGone() override;

 private:
  Session& s_;
};

struct Session {
  explicit Session(Platform p)
      : platform(p),
        outputEvents(*this),
        out{.console = platform.console,
            .com = platform.com,
            .clock = platform.clock,
            .keyboard = platform.keyboard,
            .waiter = platform.waiter,
            .caller = caller,
            .display = display,
            .events = outputEvents} {}
  ~Session() {
    if (lineWatch) platform.com.SetOutputWatch(nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Platform platform;
  CallerRecord caller;
  DisplayState display;
  InputState input;
  StartupSettings startup;
  ProgramIdentity program;
  DropFileHeld held;  // what the drop-file reader keeps for the writer
  DoorOutputEvents outputEvents;
  // The screen routines' view of this run: Display(s.out, ...).
  OutputPort out;
  // Random source for the dice; tests replace it with fixed dice.
  // Returns a value uniform in [0, 1) after Reseed.
  struct Random {
    virtual ~Random() = default;
    virtual void Reseed(int32_t seed) = 0;
    virtual double Next() = 0;
  };
  Random* random = nullptr;
  // The door's watch over output waiting for the caller's line; start-up
  // installs it on the line.
  std::unique_ptr<OutputWatch> lineWatch;
};

}  // namespace rb
