// Shared by the fault and bad-input suites: a game folder holding a good
// copy of every file the door reads, strict checks that a file the door
// rewrote is whole (a torn or garbled file fails them), the way a caller
// gets to the menu, and the knobs of the long form (RATBON_FAULT_TRIALS,
// RATBON_FAULT_SEED) with the figures the soak run prints.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bulletin/bulletin_format.h"
#include "bulletin/top_ten_data.h"
#include "e2e/harness.h"

namespace rb::e2e::kit {

using namespace std::chrono_literals;

inline int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  return (end && *end == '\0' && n > 0 && n < 1000000) ? static_cast<int>(n) : fallback;
}

// Trials per randomised fault test: a short form by default, the soak run
// sets more.
inline int Trials(int shortForm) { return EnvNumber("RATBON_FAULT_TRIALS", shortForm); }
// Doors run side by side in one trial batch.
inline int Parallel() { return EnvNumber("RATBON_FAULT_PARALLEL", 4); }
// The moments of a run are random but reproducible from this seed.
inline unsigned Seed() { return static_cast<unsigned>(EnvNumber("RATBON_FAULT_SEED", 1954)); }

// One line the soak script picks out of the test output.
inline void Figure(const std::string& what) { std::cout << "[ figures  ] " << what << std::endl; }

// Today as the door writes dates.
inline std::string Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
  return buf;
}

// Lines that each end in CR LF; false when anything follows the last CR LF
// or a bare CR or LF stands inside a line.
inline bool CrLfLines(const std::string& bytes, std::vector<std::string>& lines) {
  lines.clear();
  size_t p = 0;
  while (p < bytes.size()) {
    size_t e = bytes.find("\r\n", p);
    if (e == std::string::npos) return false;
    std::string line = bytes.substr(p, e - p);
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    lines.push_back(std::move(line));
    p = e + 2;
  }
  return true;
}

inline bool AllDigits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

inline bool IsDate(const std::string& d) {
  return d.size() == 10 && AllDigits(d, 0, 2) && d[2] == '-' && AllDigits(d, 3, 5) && d[5] == '-' &&
         AllDigits(d, 6, 10);
}

struct ScoreLine {
  std::string name;
  long long score = 0;
  std::string date;
};

// ratbon.dat exactly as the door writes it: ten lines "name",score,"date".
inline bool ParseScoreFileStrict(const std::string& bytes, std::vector<ScoreLine>& out) {
  std::vector<std::string> lines;
  if (!CrLfLines(bytes, lines) || lines.size() != 10) return false;
  out.clear();
  for (const auto& l : lines) {
    if (l.size() < 7 || l.front() != '"' || l.back() != '"') return false;
    size_t q = l.find('"', 1);
    if (q == std::string::npos || q + 1 >= l.size() || l[q + 1] != ',') return false;
    size_t c = l.find(',', q + 2);
    if (c == std::string::npos || c + 1 >= l.size() || l[c + 1] != '"') return false;
    size_t from = q + 2 + (l[q + 2] == '-' ? 1 : 0);
    if (!AllDigits(l, from, c)) return false;
    ScoreLine r{l.substr(1, q - 1), std::stoll(l.substr(q + 2, c - q - 2)), l.substr(c + 2, l.size() - c - 3)};
    if (r.date.find('"') != std::string::npos || (!r.date.empty() && !IsDate(r.date))) return false;
    out.push_back(std::move(r));
  }
  return true;
}

struct TopTenLine {
  long long score = 0;
  std::string name;
};

// RATBON.BUL as the door writes it: the bulletin's name, then ten lines of
// a printed number (" 12 ", "-3 "), a comma and the name.
inline bool ParseTopTenStrict(const std::string& bytes, std::string& bulletin,
                              std::vector<TopTenLine>& out) {
  std::vector<std::string> lines;
  if (!CrLfLines(bytes, lines) || lines.size() != 11) return false;
  bulletin = lines[0];
  out.clear();
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    size_t c = l.find(" ,");
    if (c == std::string::npos || l.empty() || (l[0] != ' ' && l[0] != '-')) return false;
    if (!AllDigits(l, 1, c)) return false;
    long long v = std::stoll(l.substr(1, c - 1));
    out.push_back({l[0] == '-' ? -v : v, l.substr(c + 2)});
  }
  return true;
}

inline const std::string& Rule() {
  static const std::string r(79, '=');
  return r;
}

// A plain bulletin: title, date line, rule, the ten entries (a long name
// is shown cut, so each keeps one line), closing rule.
inline bool IsPlainBulletin(const std::string& bytes) {
  std::vector<std::string> lines;
  if (!CrLfLines(bytes, lines) || lines.size() != 14) return false;
  return lines[0].find("Top Ten Scores") != std::string::npos &&
         lines[1].find("Last updated on ") != std::string::npos && lines[2] == Rule() &&
         lines.back() == Rule();
}

inline bool IsAnsiBulletin(const std::string& bytes) {
  std::vector<std::string> lines;
  if (!CrLfLines(bytes, lines) || lines.size() != 14) return false;
  const std::string rule = "\x1b[1;33;40m" + std::string(79, '\xCD');
  return lines[0].find("Top Ten Scores") != std::string::npos && lines[2] == rule &&
         lines[13] == rule + "\x1b[0m";
}

inline bool IsDayFile(const std::string& bytes) {
  return bytes.size() == 14 && bytes[0] == '"' && bytes[11] == '"' && bytes.substr(12) == "\r\n" &&
         IsDate(bytes.substr(1, 10));
}

// DOOR.SYS as written back for the 52-line files the suites hand the door.
inline bool IsDoorSys(const std::string& bytes, const std::string& userName) {
  std::vector<std::string> lines;
  return CrLfLines(bytes, lines) && lines.size() == 52 && lines[9] == userName;
}

// The files of a game folder in play, with the check each must pass when
// the door has rewritten it. Files the door only reads have no check: they
// must keep their bytes.
enum class Kind { ReadOnly, DayFile, ScoreFile, TopTen, Plain, Ansi, DoorSys };

struct GameFile {
  std::string name;
  Kind kind;
};

inline const std::vector<GameFile>& GameFiles() {
  static const std::vector<GameFile> files = {
      {"door.cfg", Kind::ReadOnly},   {"ratbon.cfg", Kind::ReadOnly},
      {"ratbon.sc1", Kind::ReadOnly}, {"ratbon.sc2", Kind::ReadOnly},
      {"ratbon.day", Kind::DayFile},  {"ratbon.dat", Kind::ScoreFile},
      {"RATBON.BUL", Kind::TopTen},   {"SCORES.TXT", Kind::Plain},
      {"SCORESG.TXT", Kind::Ansi},    {"DOOR.SYS", Kind::DoorSys},
  };
  return files;
}

inline bool WellFormed(Kind kind, const std::string& bytes, const std::string& userName) {
  std::vector<ScoreLine> score;
  std::vector<TopTenLine> top;
  std::string bulletin;
  switch (kind) {
    case Kind::ReadOnly: return false;
    case Kind::DayFile: return IsDayFile(bytes);
    case Kind::ScoreFile: return ParseScoreFileStrict(bytes, score);
    case Kind::TopTen: return ParseTopTenStrict(bytes, bulletin, top);
    case Kind::Plain: return IsPlainBulletin(bytes);
    case Kind::Ansi: return IsAnsiBulletin(bytes);
    case Kind::DoorSys: return IsDoorSys(bytes, userName);
  }
  return false;
}

// A player already on the list when a test starts.
struct Player {
  std::string name;
  int score;
  std::string date;
};

inline std::string ScoreFileBytes(const std::vector<Player>& players) {
  std::string out;
  for (const auto& p : players) {
    out += "\"" + p.name + "\"," + std::to_string(p.score) + ",\"" + p.date + "\"\r\n";
  }
  return out;
}

inline TopTen ListOf(const std::vector<Player>& players, const std::string& bulletin) {
  TopTen t;
  t.bulletinPath = bulletin;
  for (size_t i = 0; i < 10 && i < players.size(); ++i) t.entries[i] = {players[i].score, players[i].name};
  return t;
}

// Three players with scores, seven empty places, every date long past.
inline std::vector<Player> UsualPlayers() {
  std::vector<Player> p = {{"Bob Roller", 500, "01-02-2020"},
                           {"Carol Dice", 300, "01-03-2020"},
                           {"Dan Bones", 200, "01-04-2020"}};
  while (p.size() < 10) p.push_back({"NO NAME", 0, "01-01-2020"});
  return p;
}

// A game folder as a sysop leaves it after some days of play: the door's
// configuration naming DOOR.SYS, the game's configuration naming
// SCORES.TXT, today's day file (so no weekly reset moves the list while a
// test runs), the score list, the top-ten file and both bulletins as the
// door wrote them, and both prepared screens.
inline std::map<std::string, std::string> GoodGameFiles(const std::vector<Player>& players = UsualPlayers(),
                                                        const std::string& caller = "Alice Caller") {
  const TopTen list = ListOf(players, "SCORES.TXT");
  const BulletinStamp stamp{"01-04-2020", "21:15"};
  return {
      {"door.cfg", DoorConfig("DOOR.SYS")},
      {"DOOR.SYS", DoorSys52(caller)},
      {"ratbon.cfg", "\"Rattlebones\"\r\n\"1.5\"\r\n\"reserved\"\r\n\"reserved\"\r\n\"SCORES.TXT\"\r\n"},
      {"ratbon.day", "\"" + Today() + "\"\r\n"},
      {"ratbon.dat", ScoreFileBytes(players)},
      {"RATBON.BUL", FormatTopTenData(list)},
      {"SCORES.TXT", FormatPlainBulletin(list, "Rattlebones", stamp)},
      {"SCORESG.TXT", FormatAnsiBulletin(list, "Rattlebones", stamp)},
      {"ratbon.sc1", "\x1b[2J\x1b[1;33mRATTLEBONES\x1b[0m\r\nthe title screen\r\n\x1a" "SAUCE00"},
      {"ratbon.sc2", "\x1b[2JHow to play: bet, roll, win.\r\n"},
  };
}

inline void WriteAll(const TempFolder& f, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) f.Write(name, bytes);
}

inline std::map<std::string, std::string> Snapshot(const TempFolder& f) {
  std::map<std::string, std::string> out;
  for (const auto& gf : GameFiles()) {
    if (f.Exists(gf.name)) out[gf.name] = f.Read(gf.name);
  }
  return out;
}

constexpr const char* kMenuPrompt = "Choose One:";

// Gets a caller past whatever stands before the menu (the title screen
// waits for a blank). Returns whether the menu came; false when the door
// ended or never showed it within `timeout`.
inline bool ReachMenu(DoorRun& run, std::chrono::milliseconds timeout = 10s) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (run.WaitFor(kMenuPrompt, 400ms)) return true;
    if (!run.Running()) return run.WaitFor(kMenuPrompt, 0ms);
    run.Send(" ");
  }
  return false;
}

// A terminal for the sysop (RATBON_CONSOLE), to read the error screen and
// to press the key that cuts its wait short.
class ConsolePty {
 public:
  ConsolePty() {
    struct winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    char name[256];  // ttyname's own buffer is shared by every thread
    if (ttyname_r(slave_, name, sizeof name) == 0) path_ = name;
  }
  ~ConsolePty() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  ConsolePty(const ConsolePty&) = delete;
  ConsolePty& operator=(const ConsolePty&) = delete;

  const std::string& path() const { return path_; }
  // Everything drawn so far, as the terminal received it.
  const std::string& Text() const { return text_; }
  void Poll(int timeoutMs) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) text_.append(buf, static_cast<size_t>(n));
  }
  void Press(const std::string& key) {
    if (master_ >= 0 && write(master_, key.data(), key.size()) < 0) {
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string text_;
};

using Steady = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

inline Ms Since(Steady::time_point t) { return std::chrono::duration_cast<Ms>(Steady::now() - t); }

// Temporary files a replacement left beside its target: only a door that
// was killed inside a write may leave one.
inline std::vector<std::string> Leftovers(const TempFolder& f) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    const std::string n = e.path().filename().string();
    if (n.size() > 1 && n[0] == '.' && n.find(".tmp") != std::string::npos) out.push_back(n);
  }
  return out;
}

// A file replaced by rename gets a new inode; one left alone keeps its own.
inline ino_t Inode(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The end of a long text, for failure messages.
inline std::string Tail(const std::string& s) { return s.size() > 300 ? s.substr(s.size() - 300) : s; }

inline DoorOptions RunIn(const TempFolder& f, const std::string& config = "door.cfg") {
  DoorOptions o;
  o.args = {config, "/FD"};
  o.folder = f.path();
  return o;
}

}  // namespace rb::e2e::kit
