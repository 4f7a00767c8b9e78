// GTUSER.BBS reader.
#include "dropfile/gtuser.h"

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"
#include "platform/clock.h"

namespace rb {

int32_t GtSecurityLevel(char access) {
  if (access >= '0' && access <= '9') return 110 - access;
  if (access >= 'A' && access <= 'Z') return 117 - access;
  if (access >= 'a' && access <= 'z') return 123 - access;
  return 63;
}

void ParseGtUser(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                 DropFileHeld& h) {
  const std::string line = TrimBlanks(LineAt(lines, 1));

  // b[k] is the index of the k-th separating blank. The 7th is looked for
  // from two characters past the 6th: the date word may begin with a blank
  // (" 1/05/94") and must not end there.
  std::array<size_t, 10> b{};
  for (size_t k = 1; k <= 9; ++k) {
    size_t from = k == 1 ? 0 : b[k - 1] + (k == 7 ? 2 : 1);
    size_t at = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (at == std::string::npos) throw RunError(fail::kIllegalFunctionCall, kReadGtUserLine);
    b[k] = at;
  }
  auto word = [&](size_t k) { return TrimBlanks(line.substr(b[k - 1] + 1, b[k] - b[k - 1] - 1)); };

  c.SecurityLevel = GtSecurityLevel(line[0]);
  c.FirstName = word(2);
  std::string last = word(3);
  if (last == ";") last = " ";  // GT Power's mark for "no last name"
  // word 4 is not used
  std::string speeds = word(5);
  if (size_t comma = speeds.find(','); comma != std::string::npos) {
    c.PortSpeed = TrimLeft(speeds.substr(0, comma));
    c.ConnectSpeed = TrimRight(speeds.substr(comma + 1));
  } else {
    c.ConnectSpeed = speeds;
  }
  if (speeds.find("LOCAL") != std::string::npos) {
    c.ConnectSpeed = "LOCAL";
    c.LocalOnly = true;
  }
  if (word(6) == "ANSI") c.ColorGraphics = true;
  c.LastCallDate = word(7);
  int limitA = IntOf(word(8));
  int limitB = IntOf(word(9));
  SetLogonClock(line.substr(line.size() >= 5 ? line.size() - 5 : 0), c);

  c.UserName = c.FirstName + " " + last;
  // Minutes since logon, across midnight when the call began the day before.
  int since = MinuteOfDay(now) - c.LogonMinute;
  if (since < 0) since += 1440;
  int left = std::min(limitA, limitB) - since;
  c.EntryTimeLeft = static_cast<int16_t>(std::clamp(left, -32768, 32767));
  c.LocalDisplay = true;
  h.lines.clear();
}

void ReadGtUser(const DropFileJob& job) {
  job.caller.DropFileType = 9;
  GuardedStep(kReadGtUserLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadGtUserLine);
    ParseGtUser(lines, job.clock.Now(), job.caller, job.held);
  });
}

}  // namespace rb
