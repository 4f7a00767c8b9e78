// CALLINFO.BBS reader and writer.
#include "dropfile/callinfo.h"

#include <array>
#include <utility>

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

namespace {
constexpr std::array<std::pair<const char*, const char*>, 6> kSpeedCodes = {{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};
}  // namespace

std::string SpeedFromCode(const std::string& code) {
  for (const auto& [c, speed] : kSpeedCodes) {
    if (code == c) return speed;
  }
  return code;
}

// A speed with no code of its own (the reader keeps an unknown code's text
// as the speed, e.g. "6" for a faster modem the format never listed) is
// written as that text: the host gets back the code it wrote, and every
// later line stays where it belongs.
std::string CodeFromSpeed(const std::string& speed) {
  for (const auto& [code, s] : kSpeedCodes) {
    if (speed == s) return code;
  }
  return speed;
}

void ParseCallInfo(const std::vector<std::string>& lines, const LocalTime& /*now*/, CallerRecord& c,
                   DropFileHeld& h) {
  std::vector<std::string> L = TakeLines(lines, kCallInfoLines);
  auto at = [&L](size_t n) -> std::string& { return L[n - 1]; };

  c.NodeNumber = 1;  // older hosts write 30 lines and no node
  c.UserName = at(1);
  c.ConnectSpeed = SpeedFromCode(at(2));
  if (c.ConnectSpeed == "LOCAL") c.LocalOnly = true;
  // 3: city
  c.SecurityLevel = LongOf(at(4));
  c.EntryTimeLeft = IntOf(at(5));
  c.ColorGraphics = at(6) == "COLOR";
  // 7: password
  c.UserRecordNumber = IntOf(at(8));
  c.MinutesOnline = IntOf(at(9));
  // 10: held; 11: logon time, "HH:MM" first
  SetLogonClock(TrimBlanks(at(11).substr(0, 5)), c);
  // 12: held
  for (size_t n = 13; n <= 16; ++n) at(n) = HeldLong(at(n));
  // 17: home phone; 18: last call date, MM/DD/YY first
  {
    std::string d = at(18).substr(0, 8);
    for (char& ch : d) {
      if (ch == '/') ch = '-';
    }
    c.LastCallDate = d;
  }
  // 19-21: expert mode, protocol, last new-files scan
  c.TimesOn = IntOf(at(22));
  at(23) = HeldInt(at(23));  // page length
  // 24: held
  c.Uploads = LongOf(at(25));
  c.Downloads = LongOf(at(26));
  // 27: held; 28: "LOCAL" for a local login
  if (UpperCase(at(28)) == "LOCAL") {
    c.ConnectSpeed = "LOCAL";
    c.LocalOnly = true;
  }
  ReadPortText(at(29), c, kReadCallInfoLine);
  // 30: birth date. 31-36 only exist in the newer, 36-line form.
  if (!at(31).empty()) c.PortSpeed = at(31);
  if (!at(33).empty() && at(33).find("MNP") != std::string::npos) c.ErrorCorrecting = true;
  if (!at(35).empty()) {
    int16_t node = IntOf(at(35));
    c.NodeNumber = node < 1 ? 1 : node;
  }
  c.LocalDisplay = true;
  h.lines = std::move(L);
}

std::string FormatCallInfo(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h) {
  auto held = [&h](size_t n) { return LineAt(h.lines, n); };
  std::vector<std::string> out = {
      c.UserName,
      CodeFromSpeed(c.ConnectSpeed),
      held(3),  // city
      NumberText(c.SecurityLevel),
      NumberText(in.TimeLeft),
      held(6),
      held(7),  // colour line, password
      NumberText(c.UserRecordNumber),
      NumberText(c.MinutesOnline),
      held(10),
      held(11),
      held(12),
      held(13),
      held(14),
      held(15),
      held(16),
      held(17),
      held(18),
      held(19),
      held(20),
      held(21),
      NumberText(c.TimesOn),
      held(23),
      held(24),
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      held(27),
      held(28),
      held(29),
      held(30),
      c.PortSpeed,
      held(32),
      held(33),
      held(34),
      NumberText(c.NodeNumber),
      held(36),
  };
  return JoinLines(out, h.lineEnd);
}

void ReadCallInfo(const DropFileJob& job) {
  job.caller.DropFileType = 4;
  GuardedStep(kReadCallInfoLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadCallInfoLine);
    ParseCallInfo(lines, job.clock.Now(), job.caller, job.held);
  });
}

void WriteCallInfo(const DropFileJob& job) {
  GuardedStep(kWriteCallInfoLine, [&] {
    SaveDropFile(job, FormatCallInfo(job.caller, job.times, job.held), kWriteCallInfoLine);
  });
}

}  // namespace rb
