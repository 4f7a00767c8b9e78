// The two ways the sysop takes the caller away from the game for a while,
// the chat (F10) and the shell (F5). Both save the local screen first and
// repaint it for the caller afterwards, so the game goes on where it was.
#include <string>

#include "door/input.h"
#include "door/state.h"
#include "door/status_line.h"
#include "door/sysop_console.h"
#include "screen/display.h"
#include "screen/scr_save.h"

namespace rb {
namespace {

// Where the caller was when the sysop broke in.
struct CallerPlace {
  SavedScreen screen{};
  int16_t row = 1;
  int16_t col = 1;
  std::string inputText;
};

void SavePlace(Session& s, CallerPlace& place) {
  ScrSave(s.platform.console.Screen(), place.screen, 0, 1);
  place.row = s.display.CursorRow;
  place.col = s.display.CursorCol;
  place.inputText = s.input.InputText;
}

// The input that was interrupted carries on with what had been typed.
void ReturnToPlace(Session& s, const CallerPlace& place) {
  RepaintScreen(s, place.screen);
  s.display.CursorRow = place.row;
  s.display.CursorCol = place.col;
  Display(s.out, "", {.fg = 15, .row = place.row, .col = place.col});
  s.input.InputText = place.inputText;
}

std::string HourMinute(const LocalTime& t) { return TimeText(t).substr(0, 5); }

// Held for a chat or a shell up to its closing Enter, on every way out.
class SysopScreenGuard {
 public:
  explicit SysopScreenGuard(Session& s) : s_(s) { s_.input.SysopScreenActive = true; }
  ~SysopScreenGuard() { s_.input.SysopScreenActive = false; }
  SysopScreenGuard(const SysopScreenGuard&) = delete;
  SysopScreenGuard& operator=(const SysopScreenGuard&) = delete;

 private:
  Session& s_;
};

}  // namespace

void SysopChat(Session& s) {
  if (s.input.ChatActive || s.input.SysopScreenActive) return;
  SysopScreenGuard guard(s);
  TextScreen& scr = s.platform.console.Screen();
  const bool localDisplay = s.caller.LocalDisplay;
  s.caller.LocalDisplay = true;
  s.platform.console.SetHidden(false);
  CallerPlace place;
  SavePlace(s, place);

  ClrScr(s.out);
  const LocalTime started = s.platform.clock.Now();
  Display(s.out, "Sysop CHAT active at " + HourMinute(started),
          {.fg = 15, .row = s.display.CursorRow, .col = s.display.CursorCol, .newLine = true});
  s.input.ChatActive = true;
  s.display.CursorRow = 3;
  s.display.CursorCol = 1;
  for (;;) {
    scr.SetCursor(s.display.CursorRow, s.display.CursorCol);
    if (s.input.InputText == "\x1b") break;
    GetInput(s, {.echoFg = 10, .autoEnter = true, .promptFg = 11, .echo = true});
  }

  s.input.InputText.clear();
  NewLines(s.out, 2);
  const LocalTime ended = s.platform.clock.Now();
  Display(s.out, "Sysop CHAT ended at " + HourMinute(ended),
          {.fg = 15, .row = s.display.CursorRow, .col = s.display.CursorCol, .newLine = true});
  // A chat that runs over midnight still lasted minutes, not minus a day.
  int minutes = MinuteOfDay(ended) - MinuteOfDay(started);
  if (minutes < 0) minutes += 1440;
  AdjustSysopTime(s, -minutes);
  StatusLine(s);

  s.input.ChatActive = false;
  s.caller.LocalDisplay = localDisplay;
  // The sysop's display goes back off; the local screen keeps following.
  s.platform.console.SetHidden(localDisplay == 0);
  PressEnter(s);
  ReturnToPlace(s, place);
}

// The caller's line stays open throughout, and the time in the shell
// counts against the caller.
void SysopShell(Session& s) {
  if (s.input.SysopScreenActive) return;
  SysopScreenGuard guard(s);
  CallerPlace place;
  SavePlace(s, place);
  NewLines(s.out, 1);
  Display(s.out, "Sysop has exited to DOS ...", {.fg = 12, .newLine = true});
  NewLines(s.out, 1);

  TextScreen& scr = s.platform.console.Screen();
  scr.SetWindow(1, TextScreen::kRows);
  scr.ClearWindow();
  // The caller should read the notice while the sysop is away, not after.
  if (!s.caller.LocalOnly) s.platform.com.Flush();
  s.platform.shell.RunShell();
  scr.ClearWindow();

  s.input.LastActivity = ClockSeconds(s.platform.clock);
  ClrScr(s.out);
  NewLines(s.out, 2);
  Display(s.out, "I'm back. Thanks for waiting!", {.fg = 11, .newLine = true, .centre = true});
  PressEnter(s);
  ReturnToPlace(s, place);
}

}  // namespace rb
