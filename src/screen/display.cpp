/*
 * Turns one text into bytes for the caller's line and the local console. It can change the case,
 * puts a colour sequence in front and, with markup on, rewrites marker spans into ANSI colour runs
 * while a plain copy loses the markers. Display keeps DisplayState's CursorRow and CursorCol
 * inside 23 rows by 80 columns and moves the column on by the plain length. NewLines and ClrScr
 * move the same cursor. Caller bytes go through SendToCaller, local bytes through WriteLocal, and
 * LiteralOutput lasts one Display call only.
 */
#include "screen/display.h"

#include <algorithm>

#include "base/numbers.h"

namespace rb {
namespace {

// The tracked cursor is clamped to these bounds, and NewLines holds the row at kLastRow.
constexpr int kLastRow = 23;
constexpr int kLastCol = 80;

// Returns the SGR head without the escape character: codes 8-15 add intensity 1, and any value
// above 14 or below 0 gives bright white.
const char* ForegroundPiece(int16_t fg) {
  switch (fg) {
    case 0: return "[0;30;";
    case 1: return "[0;34;";
    case 2: return "[0;32;";
    case 3: return "[0;36;";
    case 4: return "[0;31;";
    case 5: return "[0;35;";
    case 6: return "[0;33;";
    case 7: return "[0;37;";
    case 8: return "[1;30;";
    case 9: return "[1;34;";
    case 10: return "[1;32;";
    case 11: return "[1;36;";
    case 12: return "[1;31;";
    case 13: return "[1;35;";
    case 14: return "[1;33;";
    default: return "[1;37;";
  }
}

// Only 1-7 map to a colour; 0 and any other value give black.
const char* BackgroundPiece(int16_t bg) {
  switch (bg) {
    case 1: return "44m";
    case 2: return "42m";
    case 3: return "46m";
    case 4: return "41m";
    case 5: return "45m";
    case 6: return "43m";
    case 7: return "47m";
    default: return "40m";
  }
}

// The markup's colour for a marker character, 0 when it is none.
int16_t MarkerColour(char c) {
  switch (c) {
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    case '~': return 9;
    case '`': return 10;
    default: return 0;
  }
}

bool IsMarker(char c) { return MarkerColour(c) != 0; }

// Prefix groups ("%*", "*%", "*", "%" directly before a marker) leave the
// plain copy together with their marker, whether or not the marker has a
// partner; the position scan covers the text's original length.
void DeletePrefixGroups(std::string& plain) {
  // Erasing shifts later characters left and i still advances, so the character after an erased
  // group is not examined.
  const size_t firstLength = plain.size();
  for (size_t i = 0; i < firstLength && i < plain.size(); ++i) {
    if (i + 3 <= plain.size()) {
      std::string_view two(plain.data() + i, 2);
      if ((two == "%*" || two == "*%") && IsMarker(plain[i + 2])) plain.erase(i, 3);
    }
    if (i + 2 <= plain.size() && (plain[i] == '*' || plain[i] == '%') && IsMarker(plain[i + 1])) {
      plain.erase(i, 2);
    }
  }
}

void EraseFirst(std::string& s, char c) {
  size_t p = s.find(c);
  if (p != std::string::npos) s.erase(p, 1);
}

// Rebuilds the coloured copy span by span. The rescan starts right after
// the previous span's opening marker, which now lies inside the colour
// sequences inserted for that span, so markers inside a span's text open
// spans of their own.
void ProcessSpans(const OutputPort& out, std::string& coloured, std::string& plain, int16_t fg,
                  int16_t bg, bool blink) {
  const std::string esc = out.display.EscChar;
  size_t from = 0;
  for (;;) {
    size_t open = std::string::npos;
    size_t close = std::string::npos;
    for (size_t k = from; k < coloured.size(); ++k) {
      if (!IsMarker(coloured[k])) continue;
      // A marker only opens a span when the same character appears again later; an unpaired marker
      // stays in the coloured copy as text.
      size_t c = coloured.find(coloured[k], k + 1);
      if (c != std::string::npos) {
        open = k;
        close = c;
        break;
      }
    }
    if (open == std::string::npos) return;
    const char marker = coloured[open];
    int16_t colour = MarkerColour(marker);
    bool spanBlink = false;
    // A '*' prefix turns the span's colour 8 lower: '@' (11) becomes 3. A '%' prefix makes the
    // span blink. Both prefixes are dropped together with the marker.
    size_t prefixStart = open;
    if (open >= 2 &&
        (coloured.compare(open - 2, 2, "%*") == 0 || coloured.compare(open - 2, 2, "*%") == 0)) {
      colour = static_cast<int16_t>(colour - 8);
      spanBlink = true;
      prefixStart = open - 2;
    } else if (open >= 1 && coloured[open - 1] == '*') {
      colour = static_cast<int16_t>(colour - 8);
      prefixStart = open - 1;
    } else if (open >= 1 && coloured[open - 1] == '%') {
      spanBlink = true;
      prefixStart = open - 1;
    }
    // This removes the first two occurrences of the marker character in plain, which need not be
    // the pair just handled.
    EraseFirst(plain, marker);
    EraseFirst(plain, marker);
    std::string rebuilt = coloured.substr(0, prefixStart);
    rebuilt += esc + "[0m";
    rebuilt += ColorSequence(out, colour, bg, spanBlink);
    rebuilt += coloured.substr(open + 1, close - open - 1);
    rebuilt += esc + "[0m";
    rebuilt += ColorSequence(out, fg, bg, blink);
    rebuilt += coloured.substr(close + 1);
    coloured = std::move(rebuilt);
    // The span's text is kept as it stands, so from here the search finds markers inside it too.
    from = open + 1;
  }
}

}  // namespace

void AnsiColor(const OutputPort& out, int16_t fg, int16_t bg, std::string& fgPiece,
               std::string& bgPiece) {
  // A caller without colour graphics always gets bright white on black, whatever fg and bg are
  // asked for.
  if (!out.caller.ColorGraphics) {
    fgPiece = out.display.EscChar + "[1;37;";
    bgPiece = "40m";
    return;
  }
  fgPiece = out.display.EscChar + ForegroundPiece(fg);
  bgPiece = BackgroundPiece(bg);
}

std::string ColorSequence(const OutputPort& out, int16_t fg, int16_t bg, bool blink) {
  std::string f, b;
  AnsiColor(out, fg, bg, f, b);
  std::string seq = f + b;
  if (!blink) return seq;
  // With a one-character EscChar, a bright fg such as 14 gives "[1;33;40m" followed by
  // "[5;33;40m". The intensity is kept and blink is added. A dark fg has its leading 0 replaced
  // instead, giving "[5;3x;...".
  if (fg > 7) {
    seq += seq;
    if (seq.size() > 12) seq[12] = '5';
  } else if (seq.size() > 2) {
    seq[2] = '5';
  }
  return seq;
}

void SendToCaller(OutputPort& out, const std::string& bytes) {
  // Nothing is sent and no events fire for a local-only session.
  if (out.caller.LocalOnly) return;
  out.com.ComSend(bytes);
  if (out.com.TakeCarrierEvent()) out.events.CarrierLost();
  out.events.OutputSent();
}

// The local screen follows the caller's whether or not the sysop's display
// is on: turning it off only stops the drawing on the sysop's terminal.
void WriteLocal(OutputPort& out, const std::string& bytes) { out.console.Write(bytes); }

void Display(OutputPort& out, const std::string& text, const DisplayOptions& o) {
  std::string copy = text;
  Display(out, copy, o);
}

void Display(OutputPort& out, std::string& text, const DisplayOptions& o) {
  const auto [fg, bg, blink, bell, row, col, newLine, centre, caseMode, markup] = o;
  DisplayState& d = out.display;
  // Passing text by reference lets the caller's variable receive the converted case.
  if (caseMode == 1) text = UpperCase(text);
  if (caseMode == -1) text = LowerCase(text);
  if (row != 0) d.CursorRow = row;
  if (col != 0) d.CursorCol = col;

  std::string coloured = ColorSequence(out, fg, bg, blink) + text;
  std::string plain = text;
  // Prefix groups leave plain even when LiteralOutput stops span processing, so plain can differ
  // from the text that is sent.
  if (markup && plain.find_first_of("*%") != std::string::npos) DeletePrefixGroups(plain);
  if (markup && !d.LiteralOutput) ProcessSpans(out, coloured, plain, fg, bg, blink);

  // Clamping comes after row/col options are applied, so a row of 30 is shown on row 23.
  d.CursorRow = std::clamp<int16_t>(d.CursorRow, 1, kLastRow);
  d.CursorCol = std::clamp<int16_t>(d.CursorCol, 1, kLastCol);
  // Example: 20 plain characters give diff 60 and column 30. 79 or 80 characters give column 1.
  // Text longer than 80 keeps the current column.
  if (centre && plain.size() <= 80) {
    int diff = 80 - static_cast<int>(plain.size());
    d.CursorCol = static_cast<int16_t>(diff > 1 ? diff / 2 : 1);
  }

  std::string sent;
  // Only ANSI callers get cursor positioning; a plain caller's text goes out wherever its cursor
  // is.
  if (out.caller.AnsiTerminal) {
    sent = d.EscChar + "[" + std::to_string(d.CursorRow) + ";" + std::to_string(d.CursorCol) + "f";
    sent += out.caller.ColorGraphics ? coloured : plain;
    sent += d.EscChar + "[0m";
  } else {
    sent = plain;
  }
  TextScreen& scr = out.console.Screen();
  scr.SetCursor(d.CursorRow, d.CursorCol);
  // The console driver's colour is the one the reset at the end of the
  // last output string left, not the 15 on 0 set below for direct screen
  // output: a blinking dark colour ("[5;37;40m") builds on it and would
  // otherwise come out bright.
  if (out.caller.AnsiTerminal) scr.SetColor(7, 0);
  WriteLocal(out, sent);
  // The bell is added only to the caller's copy, never to the local one.
  if (!out.caller.LocalOnly) SendToCaller(out, bell ? sent + "\a" : sent);

  // Column 12 plus 10 plain characters gives 22. The column never goes past 80 and never wraps to
  // a new row.
  d.CursorCol = static_cast<int16_t>(
      std::min<size_t>(kLastCol, static_cast<size_t>(d.CursorCol) + plain.size()));
  if (newLine) NewLines(out, 1);
  scr.SetColor(15, 0);
  // Every call ends literal mode, so it has to be set again before each Display that needs it.
  d.LiteralOutput = false;
}

void ClrScr(OutputPort& out) {
  int16_t zero = 0;
  ClrScr(out, zero);
}

void ClrScr(OutputPort& out, int16_t& colour) {
  out.display.CursorRow = 1;
  out.display.CursorCol = 1;
  // Example: 20 becomes 4, 9 becomes 1, and 40 becomes 0. Values below 8, negatives included, are
  // kept.
  if (colour >= 32)
    colour = 0;
  else if (colour >= 24)
    colour = static_cast<int16_t>(colour - 24);
  else if (colour >= 16)
    colour = static_cast<int16_t>(colour - 16);
  else if (colour >= 8)
    colour = static_cast<int16_t>(colour - 8);

  std::string f, b;
  AnsiColor(out, 15, colour, f, b);
  const std::string clear = f + b + out.display.EscChar + "[2J";
  // A non-ANSI caller gets a form feed in place of the colour and clear sequence.
  if (!out.caller.LocalOnly) SendToCaller(out, out.caller.AnsiTerminal ? clear : "\f");
  TextScreen& scr = out.console.Screen();
  scr.SetCursor(1, 1);
  if (out.caller.AnsiTerminal) {
    out.console.Write(clear + "\r\n");
  } else {
    scr.SetColor(15, colour & 7);
    scr.ClearWindow();
  }
  // The event is raised only when LocalDisplay is on, but the local screen is cleared either way.
  if (out.caller.LocalDisplay) out.events.ScreenCleared();
}

void NewLines(OutputPort& out, int16_t count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    if (!out.caller.LocalOnly) SendToCaller(out, "\r\n");
    WriteLocal(out, "\r\n");
    ++out.display.CursorRow;
    // At the last row the tracked row stays at 23, and the caller gets an extra CRLF for each such
    // line.
    if (out.display.CursorRow > kLastRow) {
      out.display.CursorRow = kLastRow;
      if (!out.caller.LocalOnly) SendToCaller(out, "\r\n");
    }
  }
  // Every line break puts the column back to 1. A count below 1 returns before this and leaves the
  // column as it was.
  out.display.CursorCol = 1;
}

}  // namespace rb
