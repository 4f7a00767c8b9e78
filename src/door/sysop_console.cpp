// The help line, the local display switch and the repaint of a saved
// screen: the parts of the sysop's console that work on the screens
// themselves.
#include "door/sysop_console.h"

#include <algorithm>
#include <string>

#include "door/state.h"
#include "door/status_line.h"
#include "door/sysop_rows.h"
#include "screen/display.h"
#include "screen/local_screen.h"

namespace rb {
namespace {

struct CellColour {
  int16_t fg = 0;
  int16_t bg = 0;
  bool blink = false;
  bool operator==(const CellColour&) const = default;
};

CellColour ColourOf(uint16_t cell) {
  CellColour c;
  int16_t fg = 0;
  UnpackAttr(fg, c.bg, static_cast<int16_t>(cell >> 8));
  c.blink = fg > 15;
  c.fg = static_cast<int16_t>(c.blink ? fg - 16 : fg);
  return c;
}

void ShowRun(Session& s, const std::string& run, const CellColour& c, bool newLine) {
  Display(s.out, run, {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newLine = newLine});
}

}  // namespace

void AdjustSysopTime(Session& s, int32_t delta) {
  const int32_t sum = static_cast<int32_t>(s.input.SysopTimeAdjust) + delta;
  s.input.SysopTimeAdjust = static_cast<int16_t>(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
}

void HelpLine(Session& s) {
  if (!s.input.HelpShown) {
    s.input.HelpShown = true;
    if (s.caller.LocalDisplay) ShowSysopRows(s.platform.console, s.display, HelpRows(s.caller));
    return;
  }
  s.input.HelpShown = false;
  if (s.caller.LocalDisplay) StatusLine(s);
}

// The local screen keeps following the caller's while the display is off;
// only the drawing on the sysop's terminal stops, so turning it on again
// shows the whole current screen at once.
void LocalDisplaySwitch(Session& s) {
  TextScreen& scr = s.platform.console.Screen();
  if (!s.caller.LocalDisplay) {
    s.caller.LocalDisplay = true;
    scr.SetWindow(1, TextScreen::kRows);
    scr.SetColor(0, 7);
    scr.ClearRows(24, 25);
    scr.SetColor(7, 0);
    scr.SetWindow(1, 23);
    StatusLine(s);
    s.platform.console.SetHidden(false);
    return;
  }
  s.caller.LocalDisplay = false;
  s.platform.console.SetHidden(true);
}

// A run goes out when the colour changes; the changed cell then goes out
// on its own and starts no run, so a colour that lasts a single cell costs
// no more than one Display. Empty runs are displayed too: they position
// the caller's cursor like every other piece.
void RepaintScreen(Session& s, const SavedScreen& buffer) {
  constexpr int kRows = 23;
  constexpr int kCols = TextScreen::kCols;
  ClrScr(s.out);
  CellColour previous = ColourOf(buffer[0]);
  previous.blink = false;
  std::string run;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const uint16_t cell = buffer[static_cast<size_t>(row * kCols + col)];
      const char ch = static_cast<char>(cell & 0xFF);
      const CellColour colour = ColourOf(cell);
      if (colour == previous) {
        run.push_back(ch);
        continue;
      }
      ShowRun(s, run, previous, false);
      ShowRun(s, std::string(1, ch), colour, false);
      run.clear();
      previous = colour;
    }
    ShowRun(s, run, previous, row != kRows - 1);
    run.clear();
  }
}

}  // namespace rb
