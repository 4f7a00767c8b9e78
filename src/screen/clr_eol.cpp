// Clearing the rest of a line on both screens: the caller's terminal gets
// the clear-to-end-of-line sequence after the cursor is put there, the local
// console clears through its ANSI interpreter.
#include "screen/clr_eol.h"

#include <algorithm>

#include "screen/display.h"

namespace rb {

void ClrEol(OutputPort& out, int16_t row, int16_t col, int16_t bg) {
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  std::string fgPiece, bgPiece;
  AnsiColor(out, 15, bg, fgPiece, bgPiece);
  const std::string clear = fgPiece + bgPiece + out.display.EscChar + "[0K";
  TextScreen& screen = out.console.Screen();

  // The local screen follows whether or not the sysop's display is on.
  screen.SetCursor(row, col);
  // The console device's line end moves down over the whole screen, not
  // inside the output window: on row 23 it must not scroll rows 1-23, so
  // the line feed is a plain cursor move here.
  out.console.Write(clear + "\r");
  screen.SetCursor(std::min(screen.CursorRow() + 1, TextScreen::kRows), 1);
  if (!out.caller.LocalOnly) {
    Display(out, "", {.row = row, .col = col});
    SendToCaller(out, clear);
  }
  Display(out, "", {.row = out.display.CursorRow, .col = out.display.CursorCol});
  screen.SetCursor(out.display.CursorRow, out.display.CursorCol);
}

}  // namespace rb
