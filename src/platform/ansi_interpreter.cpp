// The console device's ANSI driver: bytes written to the local console
// become changes of the TextScreen, the way ANSI.SYS rendered them on the PC.
//
// The parser is data. A transition table says, for each parser state and
// byte range, what to do and which state follows; the final byte of a
// control sequence is looked up in a sorted command table. Anything that
// does not fit (a private-mode sequence, an unknown final byte, too many
// parameters) is swallowed whole, so no part of it is drawn.
#include "platform/ansi_interpreter.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rb {

namespace {

// Caps that keep a runaway or hostile sequence from growing without bound.
constexpr int kMaxParams = 16;            // more parameters: the sequence is dropped
constexpr int kMaxParamValue = 9999;      // larger numbers are taken as this
constexpr size_t kMaxSequenceBytes = 64;  // longer: the rest is skipped to the final byte
constexpr int kTabWidth = 8;

enum State : uint8_t { kGround, kEscape, kCsi, kCsiSkip, kStateCount };

enum class Act : uint8_t {
  kPrint,      // draw the byte's CP437 glyph at the cursor
  kNone,       // consume the byte
  kBackspace,  // cursor one column left
  kTab,        // blanks up to the next tab stop
  kLineFeed,   // next row, scrolling the window at its bottom
  kReturn,     // column 1
  kStartCsi,   // "ESC [" seen: forget old parameters
  kCollect,    // parameter or intermediate byte of a sequence
  kDispatch,   // final byte: run the command
  kAbort,      // the byte cannot belong to the sequence: drop it, then act on the byte
};

struct Transition {
  State state;
  uint8_t first;
  uint8_t last;
  Act act;
  State next;
};

// Every state covers all 256 bytes in ascending ranges (checked below).
constexpr Transition kTransitions[] = {
    {kGround, 0x00, 0x06, Act::kPrint, kGround},      // blank and the PC pictures ☺..♠
    {kGround, 0x07, 0x07, Act::kNone, kGround},       // BEL: the console does not draw it
    {kGround, 0x08, 0x08, Act::kBackspace, kGround},  // BS
    {kGround, 0x09, 0x09, Act::kTab, kGround},        // TAB
    {kGround, 0x0A, 0x0A, Act::kLineFeed, kGround},   // LF
    {kGround, 0x0B, 0x0C, Act::kPrint, kGround},      // ♂ ♀
    {kGround, 0x0D, 0x0D, Act::kReturn, kGround},     // CR
    {kGround, 0x0E, 0x1A, Act::kPrint, kGround},      // ♫ .. →
    {kGround, 0x1B, 0x1B, Act::kNone, kEscape},       // ESC starts a sequence
    {kGround, 0x1C, 0xFF, Act::kPrint, kGround},      // text, line drawing, the rest of CP437

    {kEscape, 0x00, 0x1A, Act::kAbort, kGround},  // a control byte ends the broken sequence
    {kEscape, 0x1B, 0x1B, Act::kNone, kEscape},   // ESC ESC: the second one starts afresh
    {kEscape, 0x1C, 0x1F, Act::kAbort, kGround},
    {kEscape, 0x20, 0x5A, Act::kNone, kGround},   // ESC + anything but "[": dropped
    {kEscape, 0x5B, 0x5B, Act::kStartCsi, kCsi},  // ESC [
    {kEscape, 0x5C, 0x7E, Act::kNone, kGround},
    {kEscape, 0x7F, 0xFF, Act::kAbort, kGround},

    {kCsi, 0x00, 0x1A, Act::kAbort, kGround},
    {kCsi, 0x1B, 0x1B, Act::kNone, kEscape},
    {kCsi, 0x1C, 0x1F, Act::kAbort, kGround},
    {kCsi, 0x20, 0x3F, Act::kCollect, kCsi},      // digits ; and private or intermediate bytes
    {kCsi, 0x40, 0x7E, Act::kDispatch, kGround},  // final byte
    {kCsi, 0x7F, 0xFF, Act::kAbort, kGround},

    {kCsiSkip, 0x00, 0x1A, Act::kAbort, kGround},  // an over-long sequence, skipped
    {kCsiSkip, 0x1B, 0x1B, Act::kNone, kEscape},
    {kCsiSkip, 0x1C, 0x1F, Act::kAbort, kGround},
    {kCsiSkip, 0x20, 0x3F, Act::kNone, kCsiSkip},
    {kCsiSkip, 0x40, 0x7E, Act::kNone, kGround},
    {kCsiSkip, 0x7F, 0xFF, Act::kAbort, kGround},
};

struct Entry {
  Act act;
  State next;
};
using Lookup = std::array<std::array<Entry, 256>, kStateCount>;

constexpr bool TransitionsCoverEveryByte() {
  for (int s = 0; s < kStateCount; ++s) {
    int expect = 0;
    for (const Transition& t : kTransitions) {
      if (t.state != s) continue;
      if (t.first != expect || t.last < t.first) return false;
      expect = t.last + 1;
    }
    if (expect != 256) return false;
  }
  return true;
}
static_assert(TransitionsCoverEveryByte(), "each parser state must cover bytes 0-255 in order");

constexpr Lookup BuildLookup() {
  Lookup table{};
  for (const Transition& t : kTransitions) {
    for (int b = t.first; b <= t.last; ++b) table[t.state][b] = Entry{t.act, t.next};
  }
  return table;
}
constexpr Lookup kLookup = BuildLookup();

// The numeric parameters of one sequence; -1 marks one left out.
struct Params {
  std::array<int, kMaxParams> value{};
  int count = 0;
  // Left out or 0 both mean `fallback` for the counts and positions.
  int CountOr1(int i) const { return i < count && value[i] > 0 ? value[i] : 1; }
  int Or(int i, int fallback) const { return i < count && value[i] >= 0 ? value[i] : fallback; }
};

// Only plain "digits;digits" parameters are ours; private-mode and
// intermediate bytes, or too many parameters, make the sequence unknown.
bool ParseParams(const std::string& text, Params& out) {
  out = Params{};
  if (text.empty()) return true;
  int current = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      current = std::min(kMaxParamValue, std::max(current, 0) * 10 + (c - '0'));
    } else if (c == ';') {
      if (out.count == kMaxParams) return false;
      out.value[out.count++] = current;
      current = -1;
    } else {
      return false;
    }
  }
  if (out.count == kMaxParams) return false;
  out.value[out.count++] = current;
  return true;
}

struct Context {
  TextScreen& screen;
  int& savedRow;
  int& savedCol;
};

void CursorUp(Context& c, const Params& p) {
  c.screen.SetCursor(c.screen.CursorRow() - p.CountOr1(0), c.screen.CursorCol());
}
void CursorDown(Context& c, const Params& p) {
  c.screen.SetCursor(c.screen.CursorRow() + p.CountOr1(0), c.screen.CursorCol());
}
void CursorForward(Context& c, const Params& p) {
  c.screen.SetCursor(c.screen.CursorRow(), c.screen.CursorCol() + p.CountOr1(0));
}
void CursorBack(Context& c, const Params& p) {
  c.screen.SetCursor(c.screen.CursorRow(), c.screen.CursorCol() - p.CountOr1(0));
}
void CursorPosition(Context& c, const Params& p) {
  c.screen.SetCursor(p.CountOr1(0), p.CountOr1(1));
}

// Only the whole-screen erase; it clears the text window, not the sysop's
// status rows below it.
void EraseDisplay(Context& c, const Params& p) {
  if (p.Or(0, 0) == 2) c.screen.ClearWindow();
}

void EraseLine(Context& c, const Params& p) {
  if (p.Or(0, 0) != 0) return;
  const Cell blank{' ', c.screen.Attr()};
  for (int col = c.screen.CursorCol(); col <= TextScreen::kCols; ++col) {
    c.screen.Put(c.screen.CursorRow(), col, blank);
  }
}

// The colour state is read back from the screen's current attribute each
// time, so a colour set directly on the screen and one set by a sequence
// are the same thing. Bold is the bright bit of the foreground and stays
// until a reset, so "1;33" then "5;33" is still yellow.
void SelectGraphics(Context& c, const Params& p) {
  // ANSI colour order (black red green yellow blue magenta cyan white) to
  // PC colour numbers; the mapping is its own inverse.
  static constexpr std::array<int, 8> kPcColor = {0, 4, 2, 6, 1, 5, 3, 7};
  const uint8_t attr = c.screen.Attr();
  int fg = attr & 0x07;
  bool bold = (attr & 0x08) != 0;
  int bg = (attr >> 4) & 0x07;
  bool blink = (attr & 0x80) != 0;
  const int count = std::max(p.count, 1);  // "ESC[m" is a reset
  for (int i = 0; i < count; ++i) {
    const int v = p.Or(i, 0);
    if (v == 0) {
      fg = 7;
      bg = 0;
      bold = false;
      blink = false;
    } else if (v == 1) {
      bold = true;
    } else if (v == 5) {
      blink = true;
    } else if (v == 7) {
      std::swap(fg, bg);
    } else if (v >= 30 && v <= 37) {
      fg = kPcColor[v - 30];
    } else if (v >= 40 && v <= 47) {
      bg = kPcColor[v - 40];
    }
  }
  c.screen.SetAttr(static_cast<uint8_t>(fg | (bold ? 0x08 : 0) | (bg << 4) | (blink ? 0x80 : 0)));
}

void SaveCursor(Context& c, const Params&) {
  c.savedRow = c.screen.CursorRow();
  c.savedCol = c.screen.CursorCol();
}
void RestoreCursor(Context& c, const Params&) { c.screen.SetCursor(c.savedRow, c.savedCol); }

struct Command {
  char final;
  void (*run)(Context&, const Params&);
};

// Sorted by final byte.
constexpr Command kCommands[] = {
    {'A', CursorUp},        // ESC[nA      cursor up n rows (default 1)
    {'B', CursorDown},      // ESC[nB      cursor down n rows
    {'C', CursorForward},   // ESC[nC      cursor right n columns
    {'D', CursorBack},      // ESC[nD      cursor left n columns
    {'H', CursorPosition},  // ESC[r;cH    cursor to row r, column c (default 1)
    {'J', EraseDisplay},    // ESC[2J      clear the window, cursor to its top-left
    {'K', EraseLine},       // ESC[K       clear to the end of the line
    {'f', CursorPosition},  // ESC[r;cf    same as H
    {'m', SelectGraphics},  // ESC[...m    colours, bold, blink, reverse
    {'s', SaveCursor},      // ESC[s       remember the cursor position
    {'u', RestoreCursor},   // ESC[u       return to the remembered position
};

constexpr bool CommandsSorted() {
  for (size_t i = 1; i < std::size(kCommands); ++i) {
    if (kCommands[i - 1].final >= kCommands[i].final) return false;
  }
  return true;
}
static_assert(CommandsSorted(), "kCommands must stay sorted by final byte");

const Command* FindCommand(char final) {
  const auto* end = std::end(kCommands);
  const auto* it = std::lower_bound(std::begin(kCommands), end, final,
                                    [](const Command& c, char f) { return c.final < f; });
  return it != end && it->final == final ? it : nullptr;
}

void Tab(TextScreen& screen) {
  // DOS expanded a tab into blanks on the console, so the blanks overwrite
  // what was there. At the end of a line it stops in column 80.
  do {
    screen.WriteGlyph(' ');
  } while (!screen.WrapPending() && (screen.CursorCol() - 1) % kTabWidth != 0);
}

}  // namespace

void AnsiInterpreter::Feed(std::string_view bytes) {
  for (char c : bytes) Step(static_cast<unsigned char>(c));
}

void AnsiInterpreter::Step(unsigned char b) {
  const Entry step = kLookup[state_][b];
  state_ = step.next;
  switch (step.act) {
    case Act::kPrint: screen_.WriteGlyph(b); break;
    case Act::kNone: break;
    case Act::kBackspace: screen_.BackspaceCursor(); break;
    case Act::kTab: Tab(screen_); break;
    case Act::kLineFeed: screen_.LineFeed(); break;
    case Act::kReturn: screen_.CarriageReturn(); break;
    case Act::kStartCsi: params_.clear(); break;
    case Act::kCollect:
      if (params_.size() < kMaxSequenceBytes) {
        params_.push_back(static_cast<char>(b));
      } else {
        state_ = kCsiSkip;
      }
      break;
    case Act::kDispatch: {
      Params p;
      const Command* cmd = FindCommand(static_cast<char>(b));
      if (cmd != nullptr && ParseParams(params_, p)) {
        Context ctx{screen_, savedRow_, savedCol_};
        cmd->run(ctx, p);
      }
      params_.clear();
      break;
    }
    case Act::kAbort:
      params_.clear();
      state_ = kGround;
      Step(b);
      break;
  }
}

}  // namespace rb
