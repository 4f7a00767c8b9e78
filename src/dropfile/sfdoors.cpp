// SFDOORS.DAT reader and writer.
#include "dropfile/sfdoors.h"

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

std::string LogonTimeFromSeconds(int32_t seconds) {
  int32_t hours = seconds / 3600;
  int32_t minutes = (seconds % 3600) / 60;
  return NumberText(hours) + ":" + NumberText(minutes);
}

void ParseSfDoors(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                  DropFileHeld& h) {
  std::vector<std::string> L = TakeLines(lines, kSfDoorsLines);
  auto at = [&L](size_t n) -> std::string& { return L[n - 1]; };

  // The file carries no last-call date and no call count.
  c.LocalDisplay = true;
  c.LastCallDate = ShortDateText(now);
  SetLogonClockNow(now, c);
  c.TimesOn = 1;

  c.UserRecordNumber = IntOf(at(1));
  c.UserName = at(2);
  // 3: password
  c.FirstName = at(4);
  c.ConnectSpeed = IntOf(at(5)) == 0 ? std::string("LOCAL") : at(5);
  c.ComPort = IntOf(at(6));
  c.EntryTimeLeft = IntOf(at(7));
  at(8) = HeldLong(at(8));
  // 9: held; 10: "TRUE" for ANSI
  if (UpperCase(at(10)) == "TRUE") {
    c.AnsiTerminal = true;
    c.ColorGraphics = true;
  }
  c.SecurityLevel = LongOf(at(11));
  c.Uploads = LongOf(at(12));
  c.Downloads = LongOf(at(13));
  c.TimeAllowed = IntOf(at(14));
  // 15: logon time in seconds since midnight. Only the shown LogonTime
  // comes from it; LogonMinute stays at now, set above.
  at(15) = HeldLong(at(15));
  c.LogonTime = LogonTimeFromSeconds(LongOf(at(15)));
  // 16: a time quantity whose unit hosts disagree on. The door does not use
  // it, so it is held as the number read and written back as that same
  // number: whatever the unit, the host gets its own value back.
  at(16) = HeldLong(at(16));
  // 17-20: held
  if (UpperCase(at(21)) == "TRUE") c.ErrorCorrecting = true;
  // 22-23: held
  c.NodeNumber = IntOf(at(24));
  for (size_t n = 25; n <= 30; ++n) at(n) = HeldLong(at(n));
  // 31: home phone; 32: city; 33: held when present
  h.lines = std::move(L);
}

std::string FormatSfDoors(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h) {
  auto held = [&h](size_t n) { return LineAt(h.lines, n); };
  std::vector<std::string> out = {
      NumberText(c.UserRecordNumber),
      c.UserName,
      held(3),  // password
      c.FirstName,
      c.ConnectSpeed == "LOCAL" ? std::string("0") : c.ConnectSpeed,
      NumberText(c.ComPort),
      NumberText(in.TimeLeft),
      held(8),
      held(9),
      held(10),
      NumberText(c.SecurityLevel),
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      NumberText(c.TimeAllowed),
      held(15),  // logon seconds
      held(16),  // the value read, unchanged (see ParseSfDoors)
      held(17),
      held(18),
      held(19),
      held(20),
      c.ErrorCorrecting ? "TRUE" : "FALSE",
      held(22),
      held(23),
      NumberText(c.NodeNumber),
      held(25),
      held(26),
      held(27),
      held(28),
      held(29),
      held(30),
      held(31),
      held(32),  // home phone, city
  };
  if (!held(33).empty()) out.push_back(held(33));
  return JoinLines(out, h.lineEnd);
}

void ReadSfDoors(const DropFileJob& job) {
  job.caller.DropFileType = 7;
  GuardedStep(kReadSfDoorsLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadSfDoorsLine);
    ParseSfDoors(lines, job.clock.Now(), job.caller, job.held);
  });
}

void WriteSfDoors(const DropFileJob& job) {
  GuardedStep(kWriteSfDoorsLine, [&] {
    SaveDropFile(job, FormatSfDoors(job.caller, job.times, job.held), kWriteSfDoorsLine);
  });
}

}  // namespace rb
