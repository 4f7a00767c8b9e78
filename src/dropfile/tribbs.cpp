// TRIBBS.SYS reader and writer. This format's lines keep their blanks: a
// name line's trailing blanks are the host's and go back unchanged.
#include "dropfile/tribbs.h"

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

void ParseTriBbs(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                 DropFileHeld& h) {
  std::vector<std::string> L = TakeLines(lines, kTriBbsLines, /*trim=*/false);
  auto at = [&L](size_t n) -> std::string& { return L[n - 1]; };

  c.UserRecordNumber = IntOf(at(1));
  c.UserName = at(2);
  if (size_t b = at(2).find(' '); b != std::string::npos) c.FirstName = at(2).substr(0, b);
  // 3: password
  c.SecurityLevel = LongOf(at(4));
  at(5) = TrimBlanks(at(5));  // expert mode
  c.AnsiTerminal = TrimBlanks(at(6)) == "Y";
  c.EntryTimeLeft = IntOf(at(7));
  // 8-10: phone, city, birth date
  c.NodeNumber = IntOf(at(11));
  c.ComPort = IntOf(at(12));
  // 13-14: "0" means local / same as the connect speed. Compared without
  // blanks: "0 " is still a local login, never a call on a port.
  c.ConnectSpeed = TrimBlanks(at(13)) == "0" ? std::string("LOCAL") : at(13);
  c.PortSpeed = TrimBlanks(at(14)) == "0" ? c.ConnectSpeed : at(14);
  // 15: held
  c.ErrorCorrecting = TrimBlanks(at(16)) == "Y";
  // 17: BBS name; 18: the sysop's name replaces the configured one.
  c.SysopName = TrimBlanks(at(18));
  if (size_t b = c.SysopName.find(' '); b != std::string::npos) {
    c.SysopFirst = c.SysopName.substr(0, b);
    c.SysopLast = c.SysopName.substr(b + 1);
  }
  c.LocalDisplay = true;
  SetLogonClockNow(now, c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";  // the format does not carry it
  h.lines = std::move(L);
}

std::string FormatTriBbs(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h) {
  auto held = [&h](size_t n) { return LineAt(h.lines, n); };
  auto speed = [](const std::string& v) { return v == "LOCAL" ? std::string("0") : v; };
  std::vector<std::string> out = {
      NumberText(c.UserRecordNumber),
      c.UserName,
      held(3),  // password
      NumberText(c.SecurityLevel),
      held(5),  // expert mode
      YesNo(c.AnsiTerminal),
      NumberText(in.TimeLeft),
      held(8),
      held(9),
      held(10),  // phone, city, birth date
      NumberText(c.NodeNumber),
      NumberText(c.ComPort),
      speed(c.ConnectSpeed),
      speed(c.PortSpeed),
      held(15),
      c.ErrorCorrecting ? "Y" : "N",
      held(17),  // BBS name
      c.SysopName,
  };
  return JoinLines(out, h.lineEnd);
}

void ReadTriBbs(const DropFileJob& job) {
  job.caller.DropFileType = 10;
  GuardedStep(kReadTriBbsLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadTriBbsLine);
    ParseTriBbs(lines, job.clock.Now(), job.caller, job.held);
  });
}

void WriteTriBbs(const DropFileJob& job) {
  GuardedStep(kWriteTriBbsLine, [&] {
    SaveDropFile(job, FormatTriBbs(job.caller, job.times, job.held), kWriteTriBbsLine);
  });
}

}  // namespace rb
