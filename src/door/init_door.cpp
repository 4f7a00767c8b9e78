#include "door/init_door.h"

#include <algorithm>
#include <cstdlib>

#include "base/caller_names.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "door/drop_files.h"
#include "door/exit_door.h"
#include "door/input.h"
#include "door/line_watch.h"
#include "door/state.h"
#include "door/status_line.h"
#include "door/sysop_report.h"
#include "door/terminal_charset.h"
#include "dropfile/door32.h"
#include "dropfile/getsys.h"
#include "platform/dos_files.h"
#include "screen/display.h"
#include "screen/waits.h"

namespace rb {
namespace {

constexpr int kConfigLocation = 10;
constexpr int kDetectAttempts = 2;
constexpr int kDetectWaitMs = 2000;

// A descriptor number, or -1: what names no descriptor opens no socket.
int SocketNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(text);
}

void LocalMode(Session& s) {
  CallerRecord& c = s.caller;
  const LocalTime now = s.platform.clock.Now();
  c.UserName = c.FirstName = "SysOp";
  c.EntryTimeLeft = 999;
  c.TimesOn = 1;
  s.startup.BoardName = "Local";
  c.ComPort = 1;
  c.NodeNumber = 1;
  c.LocalOnly = true;
  c.LocalDisplay = true;
  c.LogonTime = TimeText(now).substr(0, 5);
  c.LogonMinute = static_cast<int16_t>(MinuteOfDay(now));
  std::string date = DateText(now);  // MM-DD-YYYY
  c.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  c.ConnectSpeed = c.PortSpeed = "LOCAL";
  c.AnsiTerminal = true;
  c.ColorGraphics = true;
}

int16_t ConfigNumber(const std::vector<std::string>& lines, size_t index) {
  if (index >= lines.size()) return 1;
  int64_t v = RoundClamped(LenientValue(lines[index]));
  return static_cast<int16_t>(v < 1 ? 1 : (v > 32767 ? 32767 : v));
}

// The socket DOOR32.SYS names for a telnet caller.
std::optional<int> CallerSocketOf(const Session& s, int16_t kind) {
  if (kind != 11) return std::nullopt;
  return Door32Socket(s.held);
}

void ConfigurationError(Session& s, const std::string& configName) {
  ReportToSysop(s, "line 1 of " + FullDosPath(configName) + " names " + s.caller.DropFilePath +
                       ", which is none of the drop files the door reads (PCBOARD.SYS, "
                       "USERS.SYS, DOOR.SYS, CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT, "
                       "USERINFO.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS)");
  s.platform.speaker.Beep();
  s.platform.console.Bell();
  TextScreen& scr = s.platform.console.Screen();
  scr.SetColor(7, 0);
  s.platform.console.Write(
      "\r\nConfiguration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS\r\n");
  WaitSeconds(s.out, 3);
  throw DoorExit{0};
}

}  // namespace

std::vector<std::string> CommandWords(const std::string& tail) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < tail.size()) {
    while (p < tail.size() && (tail[p] == ' ' || tail[p] == '\t')) ++p;
    size_t e = p;
    while (e < tail.size() && tail[e] != ' ' && tail[e] != '\t') ++e;
    if (e > p) words.push_back(tail.substr(p, e - p));
    p = e;
  }
  return words;
}

CommandLine ParseCommandTail(const std::string& rawTail, const char* irqEnv) {
  CommandLine cl;
  cl.tail = TrimLeft(UpperCase(rawTail));
  const std::string& t = cl.tail;
  size_t slash = t.find('/');
  if (slash != std::string::npos) {
    if (t.find("%IRQ%") != std::string::npos) {
      cl.irq = static_cast<int>(RoundClamped(LenientValue(irqEnv ? irqEnv : "")));
    } else {
      std::string two = t.substr(slash + 1, 2);
      int v = 0;
      for (char ch : two) {
        if (ch < '0' || ch > '9') break;
        v = v * 10 + (ch - '0');
      }
      cl.irq = v;
    }
  }
  size_t blank = t.find(' ');
  cl.configName = blank == std::string::npos ? t : t.substr(0, blank + 1);
  // The words count whole, never as letters inside a path: a door installed
  // under /usr/local is not a local run. A configuration file whose own
  // name says LOCAL (LOCAL.CFG) still asks for one, as it did on DOS; its
  // folders never do.
  const std::vector<std::string> words = CommandWords(t);
  for (const std::string& w : words) {
    if (w == "/FD") cl.fossil = true;
    if (w == "LOCAL") cl.local = true;
    if (w.rfind("/SOCKET=", 0) == 0) cl.socket = SocketNumber(w.substr(8));
  }
  if (!words.empty()) {
    const std::string& first = words.front();
    const size_t sep = first.find_last_of("/\\:");
    const std::string own = sep == std::string::npos ? first : first.substr(sep + 1);
    if (own.find("LOCAL") != std::string::npos) cl.local = true;
  }
  return cl;
}

std::string ExpandPlaceholders(std::string path) {
  static const char* const kNames[][2] = {{"%PCBDRIVE%", "PCBDRIVE"},
                                          {"%PCBDIR%", "PCBDIR"},
                                          {"%PCBNODE%", "PCBNODE"},
                                          {"%WCNODEID%", "WCNODEID"}};
  for (const auto& n : kNames) {
    size_t p = path.find(n[0]);
    if (p == std::string::npos) continue;
    const char* v = std::getenv(n[1]);
    path.replace(p, std::string(n[0]).size(), v ? v : "");
  }
  return path;
}

void InitDoor(Session& s, const std::string& commandTail) {
  s.input.SysopTimeAdjust = 0;
  s.input.CrLf = "\r\n";
  s.display.EscChar = "\x1b";
  s.startup.DoorStartMinute = static_cast<int16_t>(MinuteOfDay(s.platform.clock.Now()));
  s.input.LastActivity = ClockSeconds(s.platform.clock);
  s.display.CursorRow = 1;
  s.display.CursorCol = 1;

  const CommandLine cl = ParseCommandTail(commandTail, std::getenv("IRQ"));
  s.startup.CommandTail = cl.tail;
  s.startup.IrqNumber = static_cast<int16_t>(cl.irq);
  if (cl.fossil) s.startup.UseFossil = 1;
  s.startup.LocalRun = cl.local;

  if (cl.local) {
    LocalMode(s);
  } else {
    const std::string configName = TrimBlanks(cl.configName);
    if (configName.empty()) {
      ReportToSysop(s,
                    "no configuration file named on the command line "
                    "(ratbon --help shows how a BBS starts the door)");
      ErrorBannerScreen(s, "No Configuration file has been specified!", 3);
      throw DoorExit{0};
    }
    std::vector<std::string> lines = SplitTextLines(ReadDosFile(configName, kConfigLocation));
    if (lines.size() < 4) {
      throw RunError(
          fail::kInputPastEnd, kConfigLocation,
          FileTrouble{"read", FullDosPath(configName),
                      "it has " + std::to_string(lines.size()) + " lines, not the 4 it must have"});
    }
    s.startup.ConfigLines = lines;
    CallerRecord& c = s.caller;
    c.DropFilePath = ExpandPlaceholders(UpperCase(TrimBlanks(lines[0])));
    s.startup.BoardName = TrimBlanks(lines[1]);
    c.SysopFirst = TrimBlanks(lines[2]);
    c.SysopLast = TrimBlanks(lines[3]);
    c.SysopName = c.SysopFirst + " " + c.SysopLast;
    const int16_t kind = DropFileKind(c.DropFilePath);
    if (kind == 0) ConfigurationError(s, configName);
    if (kind == 9) {
      c.ComPort = ConfigNumber(lines, 4);
      c.NodeNumber = ConfigNumber(lines, 5);
    }
    LoadDropFile(s, kind);
    RemoveDropFileTemporaries(DropFileJobOf(s));
    // "/FD" always means standard input/output: hosts write a socket number
    // into DOOR32.SYS that the door never inherited.
    if (!cl.fossil) s.startup.CallerSocket = cl.socket ? cl.socket : CallerSocketOf(s, kind);
    // A drop file that says the local screen is off: the sysop's terminal
    // stays blank until F9, while the local screen follows in memory.
    s.platform.console.SetHidden(!s.caller.LocalDisplay);
  }

  CallerRecord& c = s.caller;
  if (c.FirstName.empty()) {
    size_t blank = c.UserName.find(' ');
    if (blank != std::string::npos) c.FirstName = c.UserName.substr(0, blank);
  }
  CleanCallerNames(s.caller, s.held);
  // Under /FD standard input and output are the caller's line whatever the
  // drop file says (a host that marks telnet callers local, or a forged
  // file, must not make the caller's keys the sysop's); the drop file's
  // values are still held and written back as read.
  // A socket handed over is the caller's line in the same way.
  c.LocalOnly = c.ConnectSpeed == "LOCAL" && s.startup.UseFossil != 1 && !s.startup.CallerSocket;
  StatusLine(s);
  const TextScreen& scr = s.platform.console.Screen();
  s.display.CursorRow = static_cast<int16_t>(std::clamp(scr.CursorRow(), 1, 23));
  s.display.CursorCol = static_cast<int16_t>(std::clamp(scr.CursorCol(), 1, 80));

  if (!c.LocalOnly) {
    InstallLineWatch(s);
    OpenCallerLine(s);
    s.platform.com.SetCarrierEventArmed(true);
  }
}

void OpenCallerLine(Session& s) {
  // A socket handed over is opened like the line under /FD: it answers
  // 1954h only when it is one.
  const bool socket = s.startup.CallerSocket.has_value();
  const bool handedOver = s.startup.UseFossil == 1 || socket;
  uint16_t io = handedOver ? s.startup.FossilStatus : static_cast<uint16_t>(s.startup.IrqNumber);
  // Under /FD the port number names no device (hosts without serial ports
  // write 0 or COM0:STDIO): the line is standard input/output.
  const int16_t port = handedOver ? 1 : s.caller.ComPort;
  s.platform.com.SetCallerSocket(s.startup.CallerSocket);
  s.platform.com.ComOpen(port, io, 0, 0, 0, 3, handedOver ? 1 : 0);
  if (!handedOver) return;
  s.startup.FossilStatus = io;
  if (io != kFossilSignature) {
    ReportToSysop(s, socket ? "descriptor " + std::to_string(*s.startup.CallerSocket) +
                                  ", which the drop file or /SOCKET names as the caller's "
                                  "socket, is no connected socket the door inherited; the caller "
                                  "was sent back (Fossil driver not initialized!)"
                            : "standard input and output are not a line the door can use (a "
                              "terminal, socket or pipe from the BBS); the caller was sent back "
                              "(Fossil driver not initialized!)");
    ClrScr(s.out);
    Display(s.out, "Fossil driver not initialized!",
            {.fg = 12, .blink = true, .row = 10, .col = 1, .newLine = true, .centre = true});
    WaitSeconds(s.out, 5);
    ExitDoor(s, "Y");
  }
}

void DetectTerminal(Session& s) {
  if (s.caller.LocalOnly) {
    s.caller.AnsiTerminal = true;
    return;
  }
  ComLine& com = s.platform.com;
  for (int attempt = 0; attempt < kDetectAttempts; ++attempt) {
    com.ComPurge();
    SendToCaller(s.out, s.display.EscChar + "[6n");
    // Stop waiting as soon as the terminal's whole cursor-position report
    // (ESC [ digits ; digits R) is in; what counts is whether a "[" came.
    CursorReport reply;
    const int64_t sentMs = AbsoluteMs(s.platform.clock.Now());
    AwaitCursorReport(s, reply, kDetectWaitMs);
    if (reply.bracket()) {
      s.caller.AnsiTerminal = true;
      com.ComPurge();
      DetectCallerCharset(s, reply, static_cast<int>(AbsoluteMs(s.platform.clock.Now()) - sentMs));
      return;
    }
  }
  DetectCallerCharset(s, CursorReport{}, 0);
}

}  // namespace rb
