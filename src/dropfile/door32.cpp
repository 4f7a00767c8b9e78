// DOOR32.SYS reader. The handle is the name the game uses and shows: the
// top-ten list is public, and a caller who chose a handle chose it for
// that. The real name stands in only when the host wrote no handle.
#include "dropfile/door32.h"

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

void ParseDoor32Sys(const std::vector<std::string>& lines, const LocalTime& now, CallerRecord& c,
                    DropFileHeld& h) {
  std::vector<std::string> L = TakeLines(lines, kDoor32Lines);
  auto at = [&L](size_t n) -> const std::string& { return L[n - 1]; };

  const int comm = IntOf(at(1));
  // 2: the comm handle; start-up takes a socket from it.
  if (comm == kDoor32CommLocal) {
    c.ComPort = 0;
    c.ConnectSpeed = "LOCAL";
  } else {
    // A serial handle (type 1) is a Windows file handle, meaningless here:
    // the caller is on port 1. A telnet caller's port is the socket.
    c.ComPort = 1;
    c.ConnectSpeed = at(3);
  }
  c.PortSpeed = c.ConnectSpeed;
  // 4: BBS software
  c.UserRecordNumber = IntOf(at(5));
  c.UserName = at(7).empty() ? at(6) : at(7);
  c.SecurityLevel = LongOf(at(8));
  c.EntryTimeLeft = IntOf(at(9));
  // ANSI, Avatar, RIP and beyond all draw ANSI screens in colour; the
  // cursor-position request still goes out, as for every other file.
  const bool ansi = IntOf(at(10)) >= 1;
  c.AnsiTerminal = ansi;
  c.ColorGraphics = ansi;
  const int16_t node = IntOf(at(11));
  c.NodeNumber = node < 1 ? 1 : node;

  // What the file does not carry.
  c.LocalDisplay = true;
  SetLogonClockNow(now, c);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  h.lines = std::move(L);
}

std::optional<int> Door32Socket(const DropFileHeld& h) {
  if (IntOf(LineAt(h.lines, 1)) != kDoor32CommTelnet) return std::nullopt;
  const std::string& handle = LineAt(h.lines, 2);
  // Only a plain descriptor number: a handle the line does not hold whole
  // names no socket this door inherited.
  if (handle.empty() || handle.find_first_not_of("0123456789") != std::string::npos ||
      handle.size() > 9) {
    return -1;
  }
  return std::stoi(handle);
}

void ReadDoor32Sys(const DropFileJob& job) {
  job.caller.DropFileType = 11;
  GuardedStep(kReadDoor32Line, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadDoor32Line);
    ParseDoor32Sys(lines, job.clock.Now(), job.caller, job.held);
  });
}

}  // namespace rb
