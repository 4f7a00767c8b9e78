// Whether the caller's terminal decodes UTF-8. A terminal that has answered
// the cursor-position request is sent a character whose two bytes a UTF-8
// terminal draws as one glyph and a CP437 terminal as two, and asked for the
// cursor again: the column it reports tells which. What the probe drew is
// blanked and the cursor put back. RATBON_CHARSET (auto, utf8, cp437)
// overrides it, for hosts that convert on their own.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace rb {

struct Session;

// A terminal's cursor-position report, ESC "[" row ";" column "R", picked
// out of whatever else arrives with it. `bracket` is whether a "[" came at
// all (what ANSI detection asks); `complete` whether a whole report did.
class CursorReport {
 public:
  void Feed(uint8_t byte);
  bool bracket() const { return bracket_; }
  bool complete() const { return complete_; }
  int row() const { return row_; }
  int col() const { return col_; }

 private:
  enum class Part { kNone, kRow, kCol };
  bool bracket_ = false;
  bool complete_ = false;
  Part part_ = Part::kNone;
  int row_ = 0;
  int col_ = 0;
  int digits_ = 0;
};

enum class CharsetChoice { kAuto, kUtf8, kCp437 };
// The setting's value; anything unknown is auto.
CharsetChoice CharsetSetting(const char* value);

// Reads the line into `report` until it is complete, at most `maxMs` on the
// door's clock; stops at once when the report is in. Keeps the watchdogs'
// carrier check running.
void AwaitCursorReport(Session& s, CursorReport& report, int maxMs);

// After the terminal answered the ANSI check with `first` (its cursor
// position then, answered within `answerMs`): asks whether it decodes
// UTF-8 and switches the line to UTF-8 when it does. `first` not complete
// (or no answer at all) means no probe: CP437 unless the setting says utf8.
void DetectCallerCharset(Session& s, const CursorReport& first, int answerMs);

}  // namespace rb
