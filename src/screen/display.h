// Every text the door shows goes through Display: one piece of text at a
// row and column, in a colour, with the colour-code markup, sent to the
// caller's line (ANSI or plain) and mirrored on the local console. ClrScr
// and NewLines share the tracked cursor (CursorRow, CursorCol).
#pragma once
#include <cstdint>
#include <string>

#include "screen/output.h"

namespace rb {

// How Display shows a text; a call names only what it sets:
//   Display(out, "You Won:  ", {.fg = 15, .row = 20, .col = 12, .markup = true});
struct DisplayOptions {
  int16_t fg = 0;
  int16_t bg = 0;
  bool blink = false;
  bool bell = false;     // a bell for the caller after the text
  int16_t row = 0;       // 0: the tracked cursor's row
  int16_t col = 0;       // 0: the tracked cursor's column
  bool newLine = false;  // NewLines(1) after the text
  bool centre = false;   // the column that centres the text on 80
  int16_t caseMode = 0;  // 1 upper case, -1 lower case, 0 as it is
  bool markup = false;   // the colour codes @ ^ | { } ~ ` with * and %
};

// With caseMode 1 / -1 the caller's variable receives the converted text.
void Display(OutputPort& out, std::string& text, const DisplayOptions& o = {});
void Display(OutputPort& out, const std::string& text, const DisplayOptions& o = {});

// Normalises `colour` in the caller's variable (8-15 -8, 16-23 -16,
// 24-31 -24, 32 and above 0).
void ClrScr(OutputPort& out, int16_t& colour);
void ClrScr(OutputPort& out);

void NewLines(OutputPort& out, int16_t count);

void AnsiColor(const OutputPort& out, int16_t fg, int16_t bg, std::string& fgPiece,
               std::string& bgPiece);

// The two pieces joined, with the blink rule applied (doubled when fg > 7).
std::string ColorSequence(const OutputPort& out, int16_t fg, int16_t bg, bool blink);

// The output side shared by the screen routines: bytes to the caller's line
// unless LocalOnly (a carrier-lost event is reported to out.events),
// and bytes to the local console device, always: with the sysop's display
// off (LocalDisplay false) the local screen still follows the caller's, only
// the sysop's terminal is not drawn on.
void SendToCaller(OutputPort& out, const std::string& bytes);
void WriteLocal(OutputPort& out, const std::string& bytes);

}  // namespace rb
