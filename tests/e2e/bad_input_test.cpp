// Damaged input files against the real door: every file it reads, spoiled
// in the ways such files get spoiled (emptied, cut short, lines lost, a
// megabyte on one line, binary garbage, numbers nobody meant, a quote
// gone). Each run must end in the error trap (the error screen and a
// LINTEL.ERR line with the right number) or in the documented recovery,
// with exit code 0, in bounded time, and without any good file overwritten
// by garbage.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/drop_samples.h"
#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

// ------------------------------------------------------------ damage

enum class Damage {
  Empty,
  Truncated,      // the first half of the bytes
  FewLines,       // the first line only
  HugeFirstLine,  // most of a megabyte in front of line 1
  HugeLastLine,   // most of a megabyte after the last line, without a line end
  OverLimit,      // two megabytes after the last line: past what the door reads whole
  Binary,         // 4 KB of garbage
  WrongNumbers,   // every number too large for any field
  MissingQuote,   // the closing quote of the first quoted item gone
  WrongPath,      // the bulletin named in a folder that does not exist
};

const char* DamageName(Damage d) {
  switch (d) {
    case Damage::Empty: return "Empty";
    case Damage::Truncated: return "Truncated";
    case Damage::FewLines: return "FewLines";
    case Damage::HugeFirstLine: return "HugeFirstLine";
    case Damage::HugeLastLine: return "HugeLastLine";
    case Damage::OverLimit: return "OverLimit";
    case Damage::Binary: return "Binary";
    case Damage::WrongNumbers: return "WrongNumbers";
    case Damage::MissingQuote: return "MissingQuote";
    case Damage::WrongPath: return "WrongPath";
  }
  return "?";
}

constexpr size_t kMegabyte = 1 << 20;
// A huge line that leaves the file within the megabyte the door reads
// whole (kWholeFileLimit), whatever good bytes are around it.
constexpr size_t kHugeLine = kMegabyte - 64 * 1024;

// Every byte value, NUL, CR, LF, ESC and the end-of-file marker included.
std::string Garbage(size_t n) {
  std::string out(n, '\0');
  uint32_t x = 2463534242u;
  for (auto& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return out;
}

std::string Damaged(const std::string& good, Damage d) {
  switch (d) {
    case Damage::Empty: return "";
    case Damage::Truncated: return good.substr(0, good.size() / 2);
    case Damage::FewLines: {
      size_t e = good.find('\n');
      return e == std::string::npos ? good : good.substr(0, e + 1);
    }
    case Damage::HugeFirstLine: return std::string(kHugeLine, 'A') + good;
    case Damage::HugeLastLine: return good + std::string(kHugeLine, '7');
    case Damage::OverLimit: return good + std::string(2 * kMegabyte, '7');
    case Damage::Binary: return Garbage(4096);
    case Damage::WrongNumbers: {
      // Every number becomes one no field can hold.
      std::string out;
      for (size_t i = 0; i < good.size(); ++i) {
        if (good[i] >= '0' && good[i] <= '9') {
          while (i + 1 < good.size() && good[i + 1] >= '0' && good[i + 1] <= '9') ++i;
          out += "99999999999999999999";
        } else {
          out += good[i];
        }
      }
      return out;
    }
    case Damage::MissingQuote: {
      size_t q = good.find('"', good.find('"') + 1);
      return q == std::string::npos ? good : good.substr(0, q) + good.substr(q + 1);
    }
    case Damage::WrongPath: {
      const std::string name = "SCORES.TXT";
      std::string out = good;
      size_t p = out.find(name);
      return p == std::string::npos ? out : out.replace(p, name.size(), "NOWHERE\\" + name);
    }
  }
  return good;
}

// ------------------------------------------------------------ the table

enum class Ends {
  Menu,            // the caller reaches the menu and quits from there
  Itself,          // the door ends on its own without an error (a documented path)
  Logged,          // the error trap at start-up: a LINTEL.ERR line with `failure`
  MenuThenLogged,  // the caller plays; writing the drop file back fails
};

enum class When {
  AtStart,      // damaged before the door starts
  WhilePlaying  // damaged while the caller is at the menu (another node, a hand edit)
};

struct Row {
  const char* drop;  // the kind of drop file the folder is set up for
  const char* file;  // the file damaged
  Damage damage;
  Ends ends;
  int failure;        // a logged failure's number
  const char* shows;  // a text the caller must see, or ""
  When when = When::AtStart;
};

using D = Damage;
using E = Ends;
constexpr When kPlaying = When::WhilePlaying;

// What each damage leads to, file by file. A file the door rebuilds from
// others (the top-ten file, the bulletins) or creates afresh is recovered;
// a short or empty configuration or score file is "Input Past End" (62);
// one past the megabyte the door reads whole is "Out of Memory" (7), while
// prepared screens and the PCBoard user file are never read whole;
// a drop file always gives a caller record (missing lines read empty), and
// one that leaves the caller without minutes ends with the time-limit
// notice, or with a local run when the port text names no port.
const Row kRows[] = {
    // ratbon.day: only its first item counts; any item will do.
    {"DOOR.SYS", "ratbon.day", D::Empty, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.day", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.day", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.day", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.day", D::OverLimit, E::Logged, 7, ""},
    {"DOOR.SYS", "ratbon.day", D::Binary, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.day", D::WrongNumbers, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.day", D::MissingQuote, E::Menu, 0, ""},
    // ratbon.cfg: five items are needed, the fifth names the bulletin.
    {"DOOR.SYS", "ratbon.cfg", D::Empty, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.cfg", D::Truncated, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.cfg", D::FewLines, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.cfg", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.cfg", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.cfg", D::OverLimit, E::Logged, 7, ""},
    {"DOOR.SYS", "ratbon.cfg", D::Binary, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.cfg", D::WrongNumbers, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.cfg", D::MissingQuote, E::Logged, 62, ""},
    // A bulletin that cannot be written fails the closing steps.
    {"DOOR.SYS", "ratbon.cfg", D::WrongPath, E::MenuThenLogged, 76, ""},
    // ratbon.dat: thirty items are needed.
    {"DOOR.SYS", "ratbon.dat", D::Empty, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.dat", D::Truncated, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.dat", D::FewLines, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.dat", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.dat", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.dat", D::OverLimit, E::Logged, 7, ""},
    {"DOOR.SYS", "ratbon.dat", D::Binary, E::Logged, 62, ""},
    {"DOOR.SYS", "ratbon.dat", D::WrongNumbers, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.dat", D::MissingQuote, E::Logged, 62, ""},
    // The top-ten file and the bulletins are rebuilt from the score list.
    {"DOOR.SYS", "RATBON.BUL", D::Empty, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::FewLines, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::OverLimit, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::Binary, E::Menu, 0, ""},
    {"DOOR.SYS", "RATBON.BUL", D::WrongNumbers, E::Menu, 0, ""},
    // Damaged under a caller's feet, the top-ten file is read back at the
    // close: too short to be a list is made anew, short of eleven lines is
    // "Input Past End", a bulletin name no file can have is a bad name.
    {"DOOR.SYS", "RATBON.BUL", D::Empty, E::Menu, 0, "", kPlaying},
    {"DOOR.SYS", "RATBON.BUL", D::Truncated, E::MenuThenLogged, 62, "", kPlaying},
    {"DOOR.SYS", "RATBON.BUL", D::FewLines, E::MenuThenLogged, 62, "", kPlaying},
    {"DOOR.SYS", "RATBON.BUL", D::HugeFirstLine, E::MenuThenLogged, 64, "", kPlaying},
    {"DOOR.SYS", "RATBON.BUL", D::OverLimit, E::MenuThenLogged, 7, "", kPlaying},
    {"DOOR.SYS", "RATBON.BUL", D::Binary, E::MenuThenLogged, 62, "", kPlaying},
    {"DOOR.SYS", "RATBON.BUL", D::WrongNumbers, E::Menu, 0, "", kPlaying},
    // The score file read back at the close only lends the dates.
    {"DOOR.SYS", "ratbon.dat", D::Empty, E::Menu, 0, "", kPlaying},
    {"DOOR.SYS", "ratbon.dat", D::Truncated, E::Menu, 0, "", kPlaying},
    {"DOOR.SYS", "ratbon.dat", D::Binary, E::Menu, 0, "", kPlaying},
    {"DOOR.SYS", "SCORES.TXT", D::Empty, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORES.TXT", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORES.TXT", D::FewLines, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORES.TXT", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORES.TXT", D::OverLimit, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORES.TXT", D::Binary, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORESG.TXT", D::Empty, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORESG.TXT", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "SCORESG.TXT", D::Binary, E::Menu, 0, ""},
    // Prepared screens are sent as they are; the caller can cut them short.
    {"DOOR.SYS", "ratbon.sc1", D::Empty, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc1", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc1", D::FewLines, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc1", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc1", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc1", D::OverLimit, E::Menu, 0, ""},  // sent, never held whole
    {"DOOR.SYS", "ratbon.sc1", D::Binary, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc2", D::Empty, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc2", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc2", D::HugeFirstLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc2", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc2", D::OverLimit, E::Menu, 0, ""},
    {"DOOR.SYS", "ratbon.sc2", D::Binary, E::Menu, 0, ""},
    // The door's configuration: four lines are needed, line 1 must name a
    // drop file of a known kind.
    {"DOOR.SYS", "door.cfg", D::Empty, E::Logged, 62, ""},
    {"DOOR.SYS", "door.cfg", D::Truncated, E::Logged, 62, ""},
    {"DOOR.SYS", "door.cfg", D::FewLines, E::Logged, 62, ""},
    {"DOOR.SYS", "door.cfg", D::HugeFirstLine, E::Logged, 53, ""},  // still ends in DOOR.SYS
    {"DOOR.SYS", "door.cfg", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "door.cfg", D::OverLimit, E::Logged, 7, ""},
    {"DOOR.SYS", "door.cfg", D::Binary, E::Logged, 62, ""},
    // DOOR.SYS: missing lines read empty; no minutes left ends the call.
    {"DOOR.SYS", "DOOR.SYS", D::Empty, E::Logged, 5, ""},
    {"DOOR.SYS", "DOOR.SYS", D::Truncated, E::Menu, 0, ""},
    {"DOOR.SYS", "DOOR.SYS", D::FewLines, E::Itself, 0, "Sorry, but your time has expired!"},
    {"DOOR.SYS", "DOOR.SYS", D::HugeFirstLine, E::Menu, 0, ""},  // no port: a local login
    {"DOOR.SYS", "DOOR.SYS", D::HugeLastLine, E::Menu, 0, ""},
    {"DOOR.SYS", "DOOR.SYS", D::OverLimit, E::Logged, 7, ""},
    {"DOOR.SYS", "DOOR.SYS", D::Binary, E::Itself, 0, ""},
    {"DOOR.SYS", "DOOR.SYS", D::WrongNumbers, E::Menu, 0, ""},
    // The other text drop files.
    {"CALLINFO.BBS", "CALLINFO.BBS", D::Empty, E::Logged, 5, ""},
    {"CALLINFO.BBS", "CALLINFO.BBS", D::Truncated, E::Logged, 5, ""},  // no port text
    {"CALLINFO.BBS", "CALLINFO.BBS", D::FewLines, E::Logged, 5, ""},
    {"CALLINFO.BBS", "CALLINFO.BBS", D::HugeFirstLine, E::Menu, 0, ""},
    {"CALLINFO.BBS", "CALLINFO.BBS", D::HugeLastLine, E::Menu, 0, ""},
    {"CALLINFO.BBS", "CALLINFO.BBS", D::OverLimit, E::Logged, 7, ""},
    {"CALLINFO.BBS", "CALLINFO.BBS", D::Binary, E::Logged, 5, ""},
    {"CALLINFO.BBS", "CALLINFO.BBS", D::WrongNumbers, E::Menu, 0, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::Empty, E::Logged, 5, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::Truncated, E::Itself, 0, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::FewLines, E::Logged, 5, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::HugeFirstLine, E::Menu, 0, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::HugeLastLine, E::Menu, 0, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::OverLimit, E::Logged, 7, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::Binary, E::Logged, 5, ""},
    {"DORINFO1.DEF", "DORINFO1.DEF", D::WrongNumbers, E::Menu, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::Empty, E::Itself, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::Truncated, E::Menu, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::FewLines, E::Itself, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::HugeFirstLine, E::Menu, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::HugeLastLine, E::Menu, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::OverLimit, E::Logged, 7, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::Binary, E::Itself, 0, ""},
    {"SFDOORS.DAT", "SFDOORS.DAT", D::WrongNumbers, E::Menu, 0, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::Empty, E::Itself, 0, ""},
    // Port 0: under /FD the line is standard input/output all the same.
    {"TRIBBS.SYS", "TRIBBS.SYS", D::Truncated, E::Menu, 0, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::FewLines, E::Itself, 0, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::HugeFirstLine, E::Menu, 0, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::HugeLastLine, E::Menu, 0, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::OverLimit, E::Logged, 7, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::Binary, E::Itself, 0, ""},
    {"TRIBBS.SYS", "TRIBBS.SYS", D::WrongNumbers, E::Menu, 0, ""},
    {"USERINFO.DAT", "USERINFO.DAT", D::Empty, E::Itself, 0, "Sorry, but your time has expired!"},
    {"USERINFO.DAT", "USERINFO.DAT", D::Truncated, E::Menu, 0, ""},
    {"USERINFO.DAT", "USERINFO.DAT", D::FewLines, E::Itself, 0, "Sorry, but your time has expired!"},
    {"USERINFO.DAT", "USERINFO.DAT", D::HugeFirstLine, E::Menu, 0, ""},
    {"USERINFO.DAT", "USERINFO.DAT", D::HugeLastLine, E::Menu, 0, ""},
    {"USERINFO.DAT", "USERINFO.DAT", D::OverLimit, E::Logged, 7, ""},
    {"USERINFO.DAT", "USERINFO.DAT", D::Binary, E::Itself, 0, ""},
    {"USERINFO.DAT", "USERINFO.DAT", D::WrongNumbers, E::Menu, 0, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::Empty, E::Logged, 5, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::Truncated, E::Logged, 5, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::HugeFirstLine, E::Menu, 0, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::HugeLastLine, E::Menu, 0, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::OverLimit, E::Logged, 7, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::Binary, E::Logged, 5, ""},
    {"GTUSER.BBS", "GTUSER.BBS", D::WrongNumbers, E::Menu, 0, ""},
    // The PCBoard files are binary records and a text file of the BBS's.
    {"PCBOARD.SYS", "PCBOARD.SYS", D::Empty, E::Logged, 62, ""},
    {"PCBOARD.SYS", "PCBOARD.SYS", D::Truncated, E::Logged, 62, ""},
    {"PCBOARD.SYS", "PCBOARD.SYS", D::HugeLastLine, E::Menu, 0, ""},
    {"PCBOARD.SYS", "PCBOARD.SYS", D::OverLimit, E::Logged, 7, ""},
    {"PCBOARD.SYS", "PCBOARD.SYS", D::Binary, E::Logged, 63, ""},  // a record beyond the user file
    {"PCBOARD.SYS", "PCBOARD.SYS", D::WrongNumbers, E::Logged, 62, ""},  // fields shifted
    {"PCBOARD.SYS", "PCBOARD.DAT", D::Empty, E::Logged, 62, ""},
    {"PCBOARD.SYS", "PCBOARD.DAT", D::Truncated, E::Logged, 62, ""},
    {"PCBOARD.SYS", "PCBOARD.DAT", D::FewLines, E::Logged, 62, ""},
    {"PCBOARD.SYS", "PCBOARD.DAT", D::HugeFirstLine, E::Menu, 0, ""},
    {"PCBOARD.SYS", "PCBOARD.DAT", D::OverLimit, E::Logged, 7, ""},
    {"PCBOARD.SYS", "PCBOARD.DAT", D::WrongNumbers, E::Menu, 0, ""},
    {"PCBOARD.SYS", "PCBOARD.DAT", D::Binary, E::Logged, 62, ""},
    {"PCBOARD.SYS", "USERS.DAT", D::Empty, E::Logged, 62, ""},
    {"PCBOARD.SYS", "USERS.DAT", D::Truncated, E::Logged, 62, ""},
    {"PCBOARD.SYS", "USERS.DAT", D::HugeLastLine, E::Menu, 0, ""},
    {"PCBOARD.SYS", "USERS.DAT", D::OverLimit, E::Menu, 0, ""},  // read by record, any size
    {"PCBOARD.SYS", "USERS.DAT", D::Binary, E::Menu, 0, ""},
    {"USERS.SYS", "USERS.SYS", D::Empty, E::Logged, 62, ""},
    {"USERS.SYS", "USERS.SYS", D::Truncated, E::Logged, 62, ""},
    {"USERS.SYS", "USERS.SYS", D::HugeLastLine, E::Menu, 0, ""},
    {"USERS.SYS", "USERS.SYS", D::OverLimit, E::Logged, 7, ""},
    // A security level beyond the user file's byte fails the write-back.
    {"USERS.SYS", "USERS.SYS", D::Binary, E::MenuThenLogged, 5, ""},
};

// ------------------------------------------------------------ one run

struct Observed {
  int status = -2;
  bool menu = false;
  bool stuck = false;  // neither ended nor reached the menu in time
  std::string received;
  std::string console;  // what the sysop's terminal showed
  std::map<std::string, std::string> before, after;
};

// The error screen's text for the failures the table expects.
const char* FailureText(int number) {
  switch (number) {
    case 5: return "Illegal Function Call";
    case 7: return "Out of Memory";
    case 53: return "File not found";
    case 61: return "Disk Full";
    case 62: return "Input Past End";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 76: return "Path not found";
    default: return "?";
  }
}

// Waits for the door to end, pressing a key on the sysop's terminal as
// soon as a notice that waits for one stands there.
int EndWatchingConsole(DoorRun& run, ConsolePty& console, const char* failureText) {
  const auto start = Steady::now();
  bool pressedNotice = false, pressedError = false;
  while (run.Running() && Steady::now() - start < 12s) {
    run.Poll(10);
    console.Poll(10);
    if (!pressedNotice && console.Text().find("Error reading System File!!") != std::string::npos) {
      console.Press(" ");
      pressedNotice = true;
    }
    if (!pressedError && console.Text().find(failureText) != std::string::npos) {
      console.Press(" ");
      pressedError = true;
    }
  }
  return run.WaitExit(1s);
}

std::map<std::string, std::string> AllFiles(const TempFolder& f) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    if (e.is_regular_file()) out[e.path().filename().string()] = f.Read(e.path().filename().string());
  }
  return out;
}

Observed RunRow(const Row& row) {
  Observed o;
  TempFolder f;
  auto files = FolderFor(row.drop);
  const std::string damaged = Damaged(files.at(row.file), row.damage);
  if (row.when == When::AtStart) files[row.file] = damaged;
  WriteAll(f, files);
  o.before = AllFiles(f);
  // The error screen is the sysop's: runs that end in it get a terminal
  // for the sysop, the others run headless as a remote call does.
  ConsolePty console;
  DoorOptions options = RunIn(f);
  const bool logs = row.ends == Ends::Logged || row.ends == Ends::MenuThenLogged;
  if (logs) options.env["RATBON_CONSOLE"] = console.path();
  DoorRun run(options);
  if (row.when == When::WhilePlaying) {
    o.menu = ReachMenu(run, 12s);
    f.Write(row.file, damaged);
    o.before = AllFiles(f);  // start-up has rewritten the top-ten file
  } else if (row.ends == Ends::Logged) {
    o.status = EndWatchingConsole(run, console, FailureText(row.failure));
    o.menu = run.WaitFor(kMenuPrompt, 0ms);
    o.stuck = o.status == -1;
  } else {
    o.menu = ReachMenu(run, 12s);
  }
  if (o.status == -2) {  // not ended yet
    if (o.menu) {
      run.Mark();
      run.Send("q");
      o.status = logs ? EndWatchingConsole(run, console, FailureText(row.failure)) : run.WaitExit(15s);
    } else {
      o.status = run.WaitExit(1s);
      o.stuck = o.status == -1;
    }
  }
  if (o.stuck) {
    run.Signal(SIGHUP);
    run.HangUp();
    o.status = run.WaitExit(5s);
  }
  o.received = run.Received();
  console.Poll(0);
  o.console = console.Text();
  o.after = AllFiles(f);
  return o;
}

// The kind of check a file the door rewrote must pass.
const GameFile* Known(const std::string& name) {
  for (const auto& gf : GameFiles()) {
    if (gf.name == name) return &gf;
  }
  return nullptr;
}

// A drop file the door wrote back: the binary PCBoard records keep their
// size, the text files are whole lines.
bool WrittenBackWhole(const std::string& name, const std::string& old, const std::string& now) {
  if (name == "PCBOARD.SYS" || name == "USERS.DAT" || name == "USERS.SYS") return now.size() == old.size();
  std::vector<std::string> lines;
  return CrLfLines(now, lines) && !lines.empty();
}

std::string Summary(const Observed& o) {
  std::string log;
  if (auto l = o.after.find("LINTEL.ERR"); l != o.after.end()) log = l->second.substr(0, 36);
  return "observed: exit " + std::to_string(o.status) + (o.menu ? ", menu" : ", no menu") +
         (o.stuck ? ", stuck" : "") + (log.empty() ? ", nothing logged" : ", logged \"" + log + "\"");
}

void Check(const Row& row, const Observed& o) {
  SCOPED_TRACE(Summary(o));
  EXPECT_EQ(o.status, 0) << (o.stuck ? "stuck, and not ended by a hang-up either" : "ended badly")
                         << "; received: " << Tail(o.received);
  EXPECT_FALSE(o.stuck) << "neither reached the menu nor ended; received: " << Tail(o.received);
  const auto log = o.after.find("LINTEL.ERR");
  EXPECT_EQ(o.menu, row.ends == Ends::Menu || row.ends == Ends::MenuThenLogged)
      << "received: " << Tail(o.received);
  if (row.ends == Ends::Logged || row.ends == Ends::MenuThenLogged) {
    ASSERT_NE(log, o.after.end()) << "no error logged; received: " << Tail(o.received);
    const std::string want = "Lintelkit: ERROR #  " + std::to_string(row.failure) + "  in Line";
    EXPECT_EQ(log->second.rfind(want, 0), 0u) << log->second;
    // The error screen, for the sysop alone.
    EXPECT_NE(o.console.find(FailureText(row.failure)), std::string::npos) << Tail(o.console);
    EXPECT_NE(o.console.find("Aborting......."), std::string::npos) << Tail(o.console);
    EXPECT_EQ(o.received.find(FailureText(row.failure)), std::string::npos);
  } else {
    EXPECT_EQ(log, o.after.end()) << log->second;
  }
  if (*row.shows) {
    EXPECT_NE(o.received.find(row.shows), std::string::npos) << Tail(o.received);
  }

  const auto dropFiles = DropFiles(row.drop);
  for (const auto& [name, old] : o.before) {
    if (name == row.file) continue;  // garbage in; what comes back is the reader's business
    const auto now = o.after.find(name);
    ASSERT_NE(now, o.after.end()) << name << " was deleted";
    if (now->second == old) continue;
    EXPECT_NE(row.ends, Ends::Logged) << name << " changed although start-up failed";
    if (dropFiles.count(name)) {
      EXPECT_TRUE(WrittenBackWhole(name, old, now->second)) << name << " written back badly";
      continue;
    }
    const GameFile* gf = Known(name);
    ASSERT_TRUE(gf && gf->kind != Kind::ReadOnly) << name << " was rewritten";
    EXPECT_TRUE(WellFormed(gf->kind, now->second, "Alice Caller"))
        << name << " rewritten badly: " << Tail(now->second);
  }
  for (const auto& [name, bytes] : o.after) {
    EXPECT_FALSE(name.size() > 1 && name[0] == '.' && name.find(".tmp") != std::string::npos)
        << "temporary file left: " << name;
  }
}

std::string RowName(const Row& r) {
  std::string n = std::string(r.file) + "_" + DamageName(r.damage) +
                  (r.when == When::WhilePlaying ? "_WhilePlaying" : "");
  for (char& c : n) {
    if (c == '.') c = '_';
  }
  return n;
}

// One test per damaged file; its rows run side by side, each door in a
// folder of its own.
class BadInputFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(BadInputFiles, EndsInTheErrorTrapOrRecoversNeverCrashesOrHangs) {
  std::vector<const Row*> rows;
  for (const Row& r : kRows) {
    if (GetParam() == r.file) rows.push_back(&r);
  }
  ASSERT_FALSE(rows.empty());
  std::vector<Observed> seen(rows.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < rows.size(); ++i) threads.emplace_back([&, i] { seen[i] = RunRow(*rows[i]); });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(RowName(*rows[i]));
    Check(*rows[i], seen[i]);
  }
}

std::vector<std::string> DamagedFiles() {
  std::vector<std::string> files;
  for (const Row& r : kRows) {
    if (std::find(files.begin(), files.end(), r.file) == files.end()) files.push_back(r.file);
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadInputFiles, ::testing::ValuesIn(DamagedFiles()),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n) {
                             if (c == '.') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace rb::e2e
