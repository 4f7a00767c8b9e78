/*
 * Builds the drop-file job from the session, and through DoorDropFileReport puts a reader's
 * trouble on the local screen; LoadDropFile ties the two together for one read.
 */
#include "door/drop_files.h"

#include "dropfile/getsys.h"
#include "screen/waits.h"
#include "serial/hangup_signals.h"

namespace rb {

DropFileJob DropFileJobOf(Session& s, DropFileReport* report) {
  return DropFileJob{s.caller, s.held, s.platform.clock,
                     DropFileTimes{s.input.TimeLeft, s.input.SysopTimeAdjust}, report};
}

void LoadDropFile(Session& s, int16_t kind) {
  DoorDropFileReport report(s);
  // The report is a local here, so the job's pointer to it is valid only during this ReadDropFile
  // call.
  ReadDropFile(DropFileJobOf(s, &report), kind);
}

void DoorDropFileReport::Missing(const FileTrouble& /*trouble*/) {
  TextScreen& scr = s_.platform.console.Screen();
  scr.SetWindow(1, 25);
  scr.SetColor(7, 0);
  scr.ClearWindow();
  scr.SetCursor(19, 20);
  scr.SetColor(12, 0);
  s_.platform.console.Write("Error reading System File!!");
  scr.SetColor(15, 0);
  WaitSecondsOrKey(s_.out, 4);
}

void DoorDropFileReport::PcBoardSysNotReady() {
  LocalConsole& console = s_.platform.console;
  console.Screen().SetColor(7, 0);
  console.Screen().ClearWindow();
  console.Write("Error reading PCBOARD.SYS");
  // Present runs before the wait loop, so the message is on screen while the loop sleeps.
  console.Present();
  constexpr int kWaitMs = 4000;
  constexpr int kStepMs = 100;
  // At most 40 sleeps of 100 ms; a key or a hang-up request ends the wait early.
  for (int waited = 0; waited < kWaitMs; waited += kStepMs) {
    if (!s_.platform.keyboard.ReadKey().empty() || HangupRequested()) break;
    s_.platform.clock.SleepMs(kStepMs);
  }
}

}  // namespace rb
