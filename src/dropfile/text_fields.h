// The conventions every text drop-file reader and writer shares: lines taken
// leniently (missing lines read empty), numbers read the lenient way and
// clamped to their field, the port text, the logon clock, and the file's
// line-end convention. Pure functions: no file or clock access here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace rb {

struct CallerRecord;

// Exactly `count` lines: the file's first `count` lines, missing ones empty,
// blanks trimmed on both sides unless `trim` is false (TRIBBS.SYS).
std::vector<std::string> TakeLines(const std::vector<std::string>& lines, size_t count,
                                   bool trim = true);

// Line n (1-based) of a held or taken set; "" when there is no such line, so
// a writer never reads past what a reader held.
const std::string& LineAt(const std::vector<std::string>& lines, size_t n);

// A number too large for its field is clamped to the field's range rather
// than ending the run: a drop file is outside input, and a BBS that writes
// 99999 minutes left means "plenty", not "stop the door".
int16_t IntOf(std::string_view text);
int32_t LongOf(std::string_view text);

// Held numbers go back as the number the reader took, so they are kept in
// that form from the start ("08" and " 8" both become "8", "" becomes "0").
std::string HeldInt(std::string_view text);
std::string HeldLong(std::string_view text);

// True when the text is exactly "Y" (case matters).
bool FlagY(std::string_view text);
// "Y" / "N" for a flag that is true when non-zero.
std::string YesNo(bool on);

// The port text ("COM1", "COM2:", or a bare "1"): ComPort is the number
// after the first three characters, or the whole text's number when it
// starts with a digit; outside 1-15 the run is local (ComPort 0, LocalOnly
// 1, ConnectSpeed "LOCAL"). Returns true for a port of 1 to 15. Any other
// text of fewer than three characters raises failure 5 at `location`.
bool ReadPortText(std::string_view text, CallerRecord& c, int location);

// LogonTime = `hhmm`, LogonMinute = number of its first two characters x 60
// + number of its last two.
void SetLogonClock(std::string_view hhmm, CallerRecord& c);
// The same from the current time of day ("HH:MM").
void SetLogonClockNow(const LocalTime& now, CallerRecord& c);
std::string HourMinuteText(const LocalTime& t);
// "MM-DD-YY".
std::string ShortDateText(const LocalTime& t);

// Writers: decimal without blanks ("-3", "45"), or with a leading blank for
// non-negative values (" 45").
std::string NumberText(int64_t v);
std::string SignBlankText(int64_t v);

// The line end the file used: that of its first line ("\r\n" or "\n"),
// CR LF when no line had one.
std::string DetectLineEnd(std::string_view bytes);
// Every line followed by `lineEnd`.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd);

}  // namespace rb
