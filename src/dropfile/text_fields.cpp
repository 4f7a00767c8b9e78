// Shared conventions of the text drop-file readers and writers.
#include "dropfile/text_fields.h"

#include <algorithm>
#include <cstdio>

#include "base/errors.h"
#include "base/numbers.h"
#include "dropfile/drop_file_job.h"

namespace rb {

std::vector<std::string> TakeLines(const std::vector<std::string>& lines, size_t count, bool trim) {
  std::vector<std::string> out(count);
  size_t n = std::min(count, lines.size());
  for (size_t i = 0; i < n; ++i) out[i] = trim ? TrimBlanks(lines[i]) : lines[i];
  return out;
}

const std::string& LineAt(const std::vector<std::string>& lines, size_t n) {
  static const std::string kEmpty;
  if (n < 1 || n > lines.size()) return kEmpty;
  return lines[n - 1];
}

int16_t IntOf(std::string_view text) {
  int64_t v = RoundClamped(LenientValue(text));
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int32_t LongOf(std::string_view text) {
  return static_cast<int32_t>(RoundClamped(LenientValue(text)));
}

std::string HeldInt(std::string_view text) { return NumberText(IntOf(text)); }
std::string HeldLong(std::string_view text) { return NumberText(LongOf(text)); }

bool FlagY(std::string_view text) { return text == "Y"; }

std::string YesNo(bool on) { return on ? "Y" : "N"; }

bool ReadPortText(std::string_view text, CallerRecord& c, int location) {
  // Hosts write "COM1:", "COM1", or the bare number ("1", "0"); a text that
  // starts with a digit is that number whatever its length.
  const bool bare = !text.empty() && text[0] >= '0' && text[0] <= '9';
  if (!bare && text.size() < 3) throw RunError(fail::kIllegalFunctionCall, location);
  int16_t port = IntOf(bare ? text : text.substr(3));
  if (port < 1 || port > 15) {
    c.ComPort = 0;
    c.LocalOnly = true;
    c.ConnectSpeed = "LOCAL";
    return false;
  }
  c.ComPort = port;
  return true;
}

void SetLogonClock(std::string_view hhmm, CallerRecord& c) {
  c.LogonTime = std::string(hhmm);
  std::string_view first = hhmm.substr(0, std::min<size_t>(2, hhmm.size()));
  std::string_view last = hhmm.size() > 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  // Two characters each cannot leave the 16-bit range, even as "-9".
  c.LogonMinute = static_cast<int16_t>(IntOf(first) * 60 + IntOf(last));
}

std::string HourMinuteText(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour % 100, t.minute % 100);
  return buf;
}

void SetLogonClockNow(const LocalTime& now, CallerRecord& c) {
  SetLogonClock(HourMinuteText(now), c);
}

std::string ShortDateText(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", t.month % 100, t.day % 100,
                ((t.year % 100) + 100) % 100);
  return buf;
}

std::string NumberText(int64_t v) { return DecimalText(v); }

std::string SignBlankText(int64_t v) { return v < 0 ? DecimalText(v) : " " + DecimalText(v); }

std::string DetectLineEnd(std::string_view bytes) {
  size_t end = bytes.find('\x1a');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  // Only a file whose first line ends in a lone LF is an LF file; a lone
  // CR (or no line end at all) is answered with the DOS convention.
  size_t first = bytes.find_first_of("\r\n");
  return first != std::string_view::npos && bytes[first] == '\n' ? "\n" : "\r\n";
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += lineEnd;
  }
  return out;
}

}  // namespace rb
