// Fuzz target for the two byte parsers of the local console: whatever
// arrives, the ANSI interpreter keeps its cursor on the screen and the key
// decoder gives only PC key texts. The first byte picks the window and
// spreads the rest over several calls, so parsing resumed across calls is
// exercised too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ansi_interpreter.h"
#include "platform/key_decoder.h"
#include "platform/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t chunk = 1 + (control & 0x0F);

  rb::TextScreen screen;
  if (control & 0x10) screen.SetWindow(1, 23);
  rb::AnsiInterpreter ansi(screen);
  rb::KeyDecoder keys(50);
  int64_t now = 0;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    const std::string_view part = bytes.substr(at, chunk);
    ansi.Feed(part);
    if (screen.CursorRow() < 1 || screen.CursorRow() > rb::TextScreen::kRows ||
        screen.CursorCol() < 1 || screen.CursorCol() > rb::TextScreen::kCols) {
      std::abort();
    }
    now += (control & 0x20) ? 60 : 1;
    keys.Feed(part, now);
    while (auto key = keys.Next(now)) {
      if (!(key->size() == 1 || (key->size() == 2 && (*key)[0] == '\0'))) std::abort();
    }
    if (keys.PendingMs(now) > 50) std::abort();
  }
  while (auto key = keys.Next(now + 1000)) {
  }
  return 0;
}
