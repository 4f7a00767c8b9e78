// The small routines that on a PC went straight to the BIOS and DOS: waits
// of whole seconds, the two file tests, large letters and the local
// backspace on the text screen, colour attribute packing and the DOS
// version. Here they work on the session's clock, keyboard and local text
// screen, and on DOS names resolved against the Linux file system.
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "door/input.h"
#include "door/state.h"
#include "platform/dos_files.h"
#include "platform/font8x8.h"
#include "screen/helpers.h"

namespace rb {
namespace {

constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;
// How long one piece of a wait lasts before the deadline and the caller's
// line are looked at again; the waiter returns earlier as soon as a key may
// be there.
constexpr int kKeyWaitSliceMs = 250;
// DOS opened at most this many characters of a name given to FileExists.
constexpr size_t kMaxOpenName = 79;
constexpr uint8_t kSolidBlock = 219;

int64_t MsOfDay(const LocalTime& t) {
  return ((static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millis;
}

// Everything before the first zero byte: a DOS name ends there.
std::string_view UpToZero(std::string_view name) { return name.substr(0, name.find('\0')); }

void FlushOutput(Session& s) {
  s.platform.console.Present();
  s.platform.com.Flush();
  CheckOutputWait(s);
}

}  // namespace

void WaitSeconds(Session& s, int16_t n) {
  FlushOutput(s);
  // Once the caller has hung up nobody is there to read a notice, and the
  // host allows the door only moments to write the drop file back.
  for (int64_t left = static_cast<int64_t>(n) * 1000; left > 0 && !CallerGone(s);
       left -= kKeyWaitSliceMs) {
    s.platform.clock.SleepMs(static_cast<int>(std::min<int64_t>(left, kKeyWaitSliceMs)));
  }
}

void WaitSecondsOrKey(Session& s, int16_t n) {
  FlushOutput(s);
  if (!s.platform.keyboard.ReadKey().empty() || n <= 0) return;
  const int64_t total = static_cast<int64_t>(n) * 1000;
  int64_t waited = 0;
  int64_t last = MsOfDay(s.platform.clock.Now());
  while (waited < total && !CallerGone(s)) {
    s.platform.waiter.WaitForInput(static_cast<int>(std::min<int64_t>(total - waited, kKeyWaitSliceMs)));
    const int64_t now = MsOfDay(s.platform.clock.Now());
    waited += (now - last + kMsPerDay) % kMsPerDay;  // across midnight too
    last = now;
    if (!s.platform.keyboard.ReadKey().empty()) return;
  }
}

int16_t FileExists(const std::string& name) {
  std::string_view dosName = UpToZero(name);
  if (dosName.size() > kMaxOpenName) dosName = dosName.substr(0, kMaxOpenName);
  if (dosName.empty()) return 0;
  try {
    return DosFileExists(dosName) ? -1 : 0;
  } catch (...) {
    return 0;  // whatever goes wrong, the file is not there for us
  }
}

// The attribute query succeeds for folders too, so a folder is not
// "missing" even though FileExists cannot open it.
int16_t FileMissing(const std::string& name) {
  const std::string_view dosName = UpToZero(name);
  if (dosName.empty()) return -1;
  try {
    struct stat st {};
    return stat(ResolveDosPath(dosName).c_str(), &st) == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

void BigText(Session& s, const std::string& text, const std::string& fill, int16_t row,
             int16_t col, uint8_t attribute) {
  TextScreen& screen = s.platform.console.Screen();
  const Cell ink{fill.empty() ? kSolidBlock : static_cast<uint8_t>(fill[0]), attribute};
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t left = col + static_cast<int64_t>(i) * 8;
    if (left > TextScreen::kCols) break;  // the rest of the text is off the screen
    const auto& glyph = Font8x8Glyph(static_cast<uint8_t>(text[i]));
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        if ((glyph[r] & (0x80 >> b)) != 0) screen.Put(row + r, static_cast<int>(left) + b, ink);
      }
    }
  }
}

// The blank goes in as teletype output does in a text mode: the character
// changes, the cell keeps its colour. A cursor whose wrap is pending stands
// just past column 80, so the cell one back is column 80 itself: the
// character typed last.
void LocalBackspace(Session& s, int16_t& row, int16_t& col) {
  TextScreen& screen = s.platform.console.Screen();
  int r = screen.CursorRow();
  int c = screen.CursorCol();
  if (screen.WrapPending()) {
    // stays on column 80
  } else if (c > 1) {
    --c;
  } else if (r > 1) {
    --r;
    c = TextScreen::kCols;
  }
  screen.Put(r, c, Cell{' ', screen.At(r, c).attr});
  screen.SetCursor(r, c);
  row = static_cast<int16_t>(r);
  col = static_cast<int16_t>(c);
}

void PackAttr(int16_t fg, int16_t bg, int16_t& attribute) {
  attribute = static_cast<int16_t>((fg & 15) | ((bg & 15) * 16) | ((fg & 16) != 0 ? 128 : 0));
}

void UnpackAttr(int16_t& fg, int16_t& bg, int16_t attribute) {
  fg = static_cast<int16_t>((attribute & 15) + ((attribute & 128) != 0 ? 16 : 0));
  bg = static_cast<int16_t>((attribute / 16) & 7);
}

// Every system this runs on is newer than the 3.0 the door requires.
void DosVersion(int16_t& major, int16_t& minor) {
  major = 5;
  minor = 0;
}

}  // namespace rb
