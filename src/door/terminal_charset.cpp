#include "door/terminal_charset.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "door/input.h"
#include "door/state.h"
#include "screen/display.h"

namespace rb {
namespace {

// Bytes taken from the line between two looks at the clock.
constexpr int kReportBatch = 4096;
// "é" in UTF-8: one glyph on a UTF-8 terminal, "├⌐" on a CP437 one. Neither
// byte is a C1 control, so a terminal in an 8-bit Latin mode only draws too.
constexpr char kProbeChar[] = "\xC3\xA9";
// The column a UTF-8 terminal reports after drawing the probe from column 1.
constexpr int kUtf8Column = 2;
constexpr int kCp437Cells = 2;
// A terminal that answered the first request answers the second as fast;
// the wait allows for a slower second answer on a busy link, never more
// than the ANSI check's own.
constexpr int kProbeWaitFloorMs = 500;
constexpr int kProbeWaitMaxMs = 2000;

}  // namespace

void CursorReport::Feed(uint8_t byte) {
  if (complete_) return;
  if (byte == '[') {
    bracket_ = true;
    part_ = Part::kRow;
    row_ = col_ = digits_ = 0;
    return;
  }
  if (!bracket_) return;
  if (byte == 'R') {
    complete_ = true;
    // Only ESC [ digits ; digits R says where the cursor is.
    if (part_ != Part::kCol || digits_ == 0 || row_ == 0) row_ = col_ = 0;
    return;
  }
  if (byte >= '0' && byte <= '9' && part_ != Part::kNone) {
    int& n = part_ == Part::kRow ? row_ : col_;
    if (n < 10000) n = n * 10 + (byte - '0');
    ++digits_;
    return;
  }
  if (byte == ';' && part_ == Part::kRow && digits_ > 0) {
    part_ = Part::kCol;
    digits_ = 0;
    return;
  }
  part_ = Part::kNone;
}

CharsetChoice CharsetSetting(const char* value) {
  const std::string v = value ? value : "";
  std::string lower;
  for (char ch : v)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  if (lower == "utf8" || lower == "utf-8") return CharsetChoice::kUtf8;
  if (lower == "cp437") return CharsetChoice::kCp437;
  return CharsetChoice::kAuto;
}

void AwaitCursorReport(Session& s, CursorReport& report, int maxMs) {
  ComLine& com = s.platform.com;
  // A caller who keeps sending holds neither the clock nor memory: the
  // clock is read between batches, and of the bytes only what they said
  // is kept.
  const int64_t startMs = AbsoluteMs(s.platform.clock.Now());
  for (;;) {
    for (int n = 0; n < kReportBatch && !report.complete() && com.ComDataWaiting() != 0; ++n) {
      report.Feed(com.ComRead());
    }
    CheckCarrierEvent(s);
    const int64_t left = maxMs - (AbsoluteMs(s.platform.clock.Now()) - startMs);
    if (report.complete() || left <= 0) break;
    if (com.ComDataWaiting() != 0) continue;
    s.platform.console.Present();
    s.platform.waiter.WaitForInput(static_cast<int>(left));
  }
}

void DetectCallerCharset(Session& s, const CursorReport& first, int answerMs) {
  ComLine& com = s.platform.com;
  const CharsetChoice choice = CharsetSetting(std::getenv("RATBON_CHARSET"));
  if (choice != CharsetChoice::kAuto) {
    com.SetCallerUtf8(choice == CharsetChoice::kUtf8);
    return;
  }
  // Only a terminal that said where its cursor was can be put back there.
  if (!first.complete() || first.row() < 1 || first.col() < 1) return;
  com.ComPurge();
  // From column 1 the probe cannot reach the right margin and wrap.
  SendToCaller(s.out, "\r" + std::string(kProbeChar) + s.display.EscChar + "[6n");
  CursorReport probe;
  const int waitMs = std::min(kProbeWaitMaxMs, kProbeWaitFloorMs + 2 * std::max(answerMs, 0));
  AwaitCursorReport(s, probe, waitMs);
  const bool utf8 = probe.complete() && probe.col() == kUtf8Column;
  const int drawn = utf8 ? 1 : kCp437Cells;
  SendToCaller(s.out, "\r" + std::string(static_cast<size_t>(drawn), ' ') + s.display.EscChar +
                          "[" + std::to_string(first.row()) + ";" + std::to_string(first.col()) +
                          "H");
  com.ComPurge();
  if (utf8) com.SetCallerUtf8(true);
}

}  // namespace rb
