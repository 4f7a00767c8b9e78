// DOOR.SYS reader and writer. Each line's row below names what it carries.
#include "dropfile/door_sys.h"

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

void ParseDoorSys(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                  DropFileHeld& h) {
  std::vector<std::string> L = TakeLines(lines, kDoorSysLines);
  auto at = [&L](size_t n) -> std::string& { return L[n - 1]; };

  // Port: some hosts write "LOCAL" (any case) instead of a COM name.
  if (UpperCase(at(1)) == "LOCAL") at(1) = "COM0:";
  c.ConnectSpeed = at(2);  // kept in h as read; a local port overrides below
  at(3) = HeldInt(at(3));  // data bits
  c.NodeNumber = IntOf(at(4));
  c.PortSpeed = at(5);
  c.LocalDisplay = FlagY(at(6));
  c.PrinterOn = FlagY(at(7));
  c.PageBell = FlagY(at(8));
  c.CallerAlarm = FlagY(at(9));
  // The port test comes after line 2, so a local port wins over any speed.
  ReadPortText(at(1), c, kReadDoorSysLine);
  c.UserName = at(10);
  // 11-14: city, home phone, data phone, password (held)
  c.SecurityLevel = LongOf(at(15));
  c.TimesOn = IntOf(at(16));
  {
    // MM/DD/YY (or MM-DD-YY) in, always MM-DD-YY out.
    const std::string& d = at(17);
    std::string mm = d.substr(0, 2);
    std::string dd = d.size() > 3 ? d.substr(3, 2) : "";
    std::string yy = d.size() > 2 ? d.substr(d.size() - 2) : d;
    c.LastCallDate = mm + "-" + dd + "-" + yy;
  }
  // 18: seconds left (held)
  c.EntryTimeLeft = IntOf(at(19));
  at(20) = UpperCase(at(20));  // graphics mode
  c.ColorGraphics = at(20) == "GR" || at(20) == "RIP";
  at(21) = HeldInt(at(21));  // page length
  // 22-25: expert mode, conferences, conference entered from, expiration
  c.UserRecordNumber = IntOf(at(26));
  // 27: protocol
  c.Uploads = LongOf(at(28));
  c.Downloads = LongOf(at(29));
  at(30) = HeldLong(at(30));  // kilobytes downloaded today
  at(31) = HeldLong(at(31));  // daily download limit
  // 32: birth date; 33-34: directory paths; 35-37: sysop name, alias, event
  c.ErrorCorrecting = at(38) == "Y";
  // 39-40: ANSI in plain mode, record locking
  at(41) = HeldInt(at(41));  // default colour
  at(42) = HeldInt(at(42));  // time credits
  // 43: last new-files scan date
  if (at(44).empty()) {
    SetLogonClockNow(now, c);
  } else {
    SetLogonClock(at(44), c);
  }
  // 45: time of last call
  for (size_t n = 46; n <= 49; ++n) at(n) = HeldLong(at(n));  // file and KB counts
  // 50: comment
  at(51) = HeldInt(at(51));   // doors opened
  at(52) = HeldLong(at(52));  // messages left
  h.lines = std::move(L);
}

std::string FormatDoorSys(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h) {
  auto held = [&h](size_t n) { return LineAt(h.lines, n); };
  std::vector<std::string> out = {
      held(1),  // port text ("COM0:" for a local login)
      held(2),  // connect speed as read
      held(3),  // data bits
      NumberText(c.NodeNumber),
      c.PortSpeed,
      YesNo(c.LocalDisplay),
      YesNo(c.PrinterOn),
      YesNo(c.PageBell),
      YesNo(c.CallerAlarm),
      c.UserName,
      held(11),
      held(12),
      held(13),
      held(14),  // city, phones, password
      NumberText(c.SecurityLevel),
      NumberText(c.TimesOn),
      c.LastCallDate,
      held(18),  // seconds left: the BBS recomputes it from line 19
      NumberText(in.TimeLeft),
      held(20),
      held(21),
      held(22),
      held(23),
      TrimLeft(held(24)),
      held(25),
      NumberText(c.UserRecordNumber),
      held(27),
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      held(30),
      held(31),
      held(32),
  };
  // A 32-line host gets 32 lines back, a 52-line host 52.
  bool has33 = !held(33).empty();
  bool hasRest = has33 && !held(34).empty();
  if (has33) out.push_back(held(33));
  if (hasRest) {
    out.push_back(held(34));
    for (size_t n = 35; n <= 37; ++n) out.push_back(held(n));
    out.push_back(c.ErrorCorrecting ? "Y" : "N");
    for (size_t n = 39; n <= 43; ++n) out.push_back(held(n));
    out.push_back(c.LogonTime);
    for (size_t n = 45; n <= 52; ++n) out.push_back(held(n));
  }
  return JoinLines(out, h.lineEnd);
}

void ReadDoorSys(const DropFileJob& job) {
  job.caller.DropFileType = 3;
  GuardedStep(kReadDoorSysLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadDoorSysLine);
    ParseDoorSys(lines, job.clock.Now(), job.caller, job.held);
  });
}

void WriteDoorSys(const DropFileJob& job) {
  GuardedStep(kWriteDoorSysLine, [&] {
    SaveDropFile(job, FormatDoorSys(job.caller, job.times, job.held), kWriteDoorSysLine);
  });
}

}  // namespace rb
