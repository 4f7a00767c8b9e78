// DORINFOx.DEF reader and writer.
#include "dropfile/dorinfo.h"

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

int16_t DorInfoNode(std::string_view path) {
  std::string_view tail = path.size() > 12 ? path.substr(path.size() - 12) : path;
  // DORINFO.DEF (no digit) lands on a letter here and so means node 1.
  int16_t node = tail.size() >= 8 ? IntOf(tail.substr(7, 1)) : 0;
  return node < 1 ? 1 : node;
}

void ParseDorInfo(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                  DropFileHeld& h) {
  std::vector<std::string> L = TakeLines(lines, kDorInfoLines);
  auto at = [&L](size_t n) -> std::string& { return L[n - 1]; };

  // 1-3: BBS name, sysop first and last name (held)
  // 5: "2400 BAUD,N,8,1"; a line with no blank leaves the speed unset.
  size_t blank = at(5).find(' ');
  if (blank != std::string::npos) c.ConnectSpeed = at(5).substr(0, blank);
  // 4: the port, tested after line 5 so "COM0" wins over any speed.
  if (ReadPortText(at(4), c, kReadDorInfoLine)) c.LocalOnly = false;
  // 6: held
  c.FirstName = at(7);
  // 8: last name; 9: city
  c.ColorGraphics = TrimLeft(at(10)) != "0";
  c.SecurityLevel = LongOf(at(11));
  c.EntryTimeLeft = IntOf(at(12));
  // 13: held when present
  c.UserName = at(7) + " " + at(8);
  c.NodeNumber = DorInfoNode(c.DropFilePath);
  c.LocalDisplay = true;
  c.PortSpeed = c.ConnectSpeed;
  SetLogonClockNow(now, c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";  // the format does not carry it
  h.lines = std::move(L);
}

std::string FormatDorInfo(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h) {
  auto held = [&h](size_t n) { return LineAt(h.lines, n); };
  std::vector<std::string> out = {
      TrimBlanks(held(1)),  // BBS name
      held(2),
      held(3),  // sysop first and last name
      c.LocalOnly ? std::string("COM0") : held(4),
      held(5),
      held(6),
      c.FirstName,
      held(8),
      held(9),
      held(10),  // last name, city, graphics
      SignBlankText(c.SecurityLevel),
      SignBlankText(in.TimeLeft),
  };
  if (!held(13).empty()) out.push_back(held(13));
  return JoinLines(out, h.lineEnd);
}

void ReadDorInfo(const DropFileJob& job) {
  job.caller.DropFileType = 6;
  GuardedStep(kReadDorInfoLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadDorInfoLine);
    ParseDorInfo(lines, job.clock.Now(), job.caller, job.held);
  });
}

void WriteDorInfo(const DropFileJob& job) {
  GuardedStep(kWriteDorInfoLine, [&] {
    SaveDropFile(job, FormatDorInfo(job.caller, job.times, job.held), kWriteDorInfoLine);
  });
}

}  // namespace rb
