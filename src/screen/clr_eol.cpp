// Clearing the rest of a line on both screens: the caller's terminal gets
// the clear-to-end-of-line sequence after the cursor is put there, the local
// console clears through its ANSI interpreter.
#include <algorithm>

#include "door/state.h"
#include "screen/display.h"
#include "screen/helpers.h"

namespace rb {

void ClrEol(Session& s, int16_t row, int16_t col, int16_t bg) {
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  std::string fgPiece, bgPiece;
  AnsiColor(s, 15, bg, fgPiece, bgPiece);
  const std::string clear = fgPiece + bgPiece + s.display.EscChar + "[0K";
  TextScreen& screen = s.platform.console.Screen();

  // The local screen follows whether or not the sysop's display is on.
  screen.SetCursor(row, col);
  // The console device's line end moves down over the whole screen, not
  // inside the output window: on row 23 it must not scroll rows 1-23, so
  // the line feed is a plain cursor move here.
  s.platform.console.Write(clear + "\r");
  screen.SetCursor(std::min(screen.CursorRow() + 1, TextScreen::kRows), 1);
  if (s.caller.LocalOnly != 1) {
    Display(s, "", 0, 0, 0, 0, row, col);
    SendToCaller(s, clear);
  }
  Display(s, "", 0, 0, 0, 0, s.display.CursorRow, s.display.CursorCol);
  screen.SetCursor(s.display.CursorRow, s.display.CursorCol);
}

}  // namespace rb
