// Any text through Display's colour markup, to a caller with and without
// ANSI and colour, with the echo flag set or not: never a crash, and the
// tracked cursor stays on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/display.h"
#include "screen/output.h"
#include "serial/com.h"

namespace {

// A Waiter whose WaitForInput returns at once, so any wait Display makes during output never
// stalls the fuzz run.
class NoWait : public rb::Waiter {
 public:
  void WaitForInput(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four header bytes are needed (flags, foreground, row, column); shorter inputs are skipped.
  if (size < 4) return 0;
  rb::FakeClock clock;
  rb::LocalConsole console;
  rb::ScriptedKeyboard keyboard;
  rb::FakeComLine com;
  NoWait waiter;
  rb::CallerRecord caller;
  rb::DisplayState display;
  rb::OutputEvents events;
  rb::OutputPort out{console, com, clock, keyboard, waiter, caller, display, events};
  uint16_t io = 0;
  com.ComOpen(1, io, 0, 0, 0, 3, 1);
  const uint8_t flags = data[0];
  // The low four flag bits switch ANSI, colour, local display and literal output on or off
  // independently.
  caller.AnsiTerminal = (flags & 1) != 0;
  caller.ColorGraphics = (flags & 2) != 0;
  caller.LocalDisplay = (flags & 4) != 0;
  display.LiteralOutput = (flags & 8) != 0;
  // Each byte is read as signed, so foreground, row and column span -128..127 (0xFF gives -1),
  // reaching positions off the screen.
  const int16_t fg = static_cast<int16_t>(static_cast<int8_t>(data[1]));
  const int16_t row = static_cast<int16_t>(static_cast<int8_t>(data[2]));
  const int16_t col = static_cast<int16_t>(static_cast<int8_t>(data[3]));
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  // Bits 4-6 are read twice: inside the background value (flags >> 4, 0-15) and as blink, new line
  // and centring.
  rb::Display(out, text,
              {.fg = fg,
               .bg = static_cast<int16_t>(flags >> 4),
               .blink = (flags & 16) != 0,
               .row = row,
               .col = col,
               .newLine = (flags & 32) != 0,
               .centre = (flags & 64) != 0,
               .markup = true});
  // Whatever position was asked for, the tracked cursor must stay within rows 1-23 and columns
  // 1-80.
  if (display.CursorRow < 1 || display.CursorRow > 23 || display.CursorCol < 1 ||
      display.CursorCol > 80) {
    std::abort();
  }
  return 0;
}
