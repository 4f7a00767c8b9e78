// Whole game runs on fakes for the game's tests: a temporary game folder
// that is the current folder while it lives, dice from a script, and a
// caller whose keys are queued up front or handed over, step by step, each
// time the door waits for input with nothing left to read.
//
//   GameFolder folder;
//   GameRun run;                       // the sysop playing locally
//   run.dice.Turn(3, 3, 5, 6);
//   run.Type("B20\r");                 // begin, bet 20
//   ASSERT_EQ(run.Play(), End::Waiting);  // stopped at "Press Any Key"
//   EXPECT_EQ(run.ts.ScreenText(20, 12, 21), "You Lost: ");
//
// A run that waits once more after its last step stops there (End::Waiting)
// with the screen as the waiting door left it, so a test can look at any
// prompt without playing the game to its end.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "game/game_state.h"
#include "game/ratbon.h"
#include "platform/music.h"
#include "support/test_session.h"

namespace rb::gametest {

// The game runs on a GameSession: the door's session and the game's state.
using TestSession = TestSessionOf<GameSession>;

inline constexpr LocalTime kMonday{2024, 1, 15, 12, 0, 0, 0};     // 01-15-2024
inline constexpr LocalTime kTuesday{2024, 1, 16, 12, 0, 0, 0};    // 01-16-2024
inline constexpr LocalTime kWednesday{2024, 1, 17, 12, 0, 0, 0};  // 01-17-2024

// Dice faces in the order the game draws them: per turn the player's
// first and second, then the house's first and second.
class ScriptedDice : public Session::Random {
 public:
  void Turn(int p1, int p2, int h1, int h2) {
    for (int f : {p1, p2, h1, h2}) faces_.push_back(f);
  }
  // Reseeding keeps the queue: the script decides, not the time of day.
  void Reseed(int32_t) override { ++reseeds; }
  double Next() override {
    ++draws;
    if (faces_.empty()) {
      ADD_FAILURE() << "the game rolled more dice than scripted";
      return 0.0;
    }
    const int face = faces_.front();
    faces_.pop_front();
    return (face - 0.5) / 6.0;
  }
  size_t Left() const { return faces_.size(); }

  int reseeds = 0;
  int draws = 0;

 private:
  std::deque<int> faces_;
};

// mkdtemp + chdir; the old folder comes back and the new one goes when the
// test ends. Names are found without regard to letter case, as the door
// finds them.
class GameFolder {
 public:
  GameFolder() : old_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ratbon-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~GameFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream f(path_ / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  bool Exists(const std::string& name) const { return !Find(name).empty(); }
  // The file's bytes; "" when there is no such file.
  std::string Read(const std::string& name) const {
    const std::filesystem::path p = Find(name);
    if (p.empty()) return "";
    std::ifstream f(p, std::ios::binary);
    std::ostringstream out;
    out << f.rdbuf();
    return out.str();
  }

 private:
  static std::string Lower(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  }
  std::filesystem::path Find(const std::string& name) const {
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      if (Lower(e.path().filename().string()) == Lower(name)) return e.path();
    }
    return {};
  }

  std::filesystem::path old_;
  std::filesystem::path path_;
};

// One line of ratbon.dat.
struct Listed {
  std::string name;
  int32_t score;
  std::string date;
};

// ratbon.dat with `records` first and "NO NAME" records (score 0, dated
// `fillDate`) after them, ten in all.
inline std::string ScoreFile(const std::vector<Listed>& records,
                             const std::string& fillDate = "01-01-2024") {
  std::string out;
  for (size_t i = 0; i < 10; ++i) {
    const Listed r = i < records.size() ? records[i] : Listed{"NO NAME", 0, fillDate};
    out += "\"" + r.name + "\"," + std::to_string(r.score) + ",\"" + r.date + "\"\r\n";
  }
  return out;
}

inline std::string DayFile(const std::string& date) { return "\"" + date + "\"\r\n"; }

// A DOOR.SYS for a remote caller on COM1 with 60 minutes left.
inline std::string DoorSys(const std::string& userName, bool colour = true) {
  const std::vector<std::string> lines = {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "N", "N", userName, "Anytown",
      "555-0100", "555-0101", "PASSWORD", "50", "7", "01/14/24", "3600", "60",
      colour ? "GR" : "NG", "24", "N", "1", "1", "12/31/99", "3", "Z", "0", "0", "0", "999",
      "01/01/70", "C:\\BBS\\", "C:\\BBS\\FILES\\", "Sysop", "Sysop", "00:00", "Y", "N", "Y",
      "7", "0", "01/14/24", "12:00", "12:00", "99", "0", "0", "0", "", "0", "0"};
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The notes a tune plays, to compare with what the speaker heard.
inline std::vector<std::pair<int, int>> TuneNotes(std::initializer_list<std::string_view> tunes) {
  std::vector<std::pair<int, int>> out;
  for (std::string_view t : tunes) {
    for (const Note& n : ParseTune(t)) out.emplace_back(n.hz, n.ms);
  }
  return out;
}
inline std::vector<std::pair<int, int>> Heard(const RecordingSpeaker& speaker) {
  std::vector<std::pair<int, int>> out;
  for (const auto& n : speaker.notes) out.emplace_back(n.hz, n.ms);
  return out;
}

inline constexpr const char* kBetTune = "t110 l8 ms mn o1 f d";
inline constexpr const char* kWinTune = "t110 l8 ms mn o3 c l6 g l8 e";
inline constexpr const char* kLossTune = "t110 l8 ms mn o1 d c";

// Characters of a screen row, columns from..to.
inline std::string RowText(const TextScreen& screen, int row, int from = 1,
                           int to = TextScreen::kCols) {
  std::string out;
  for (int col = from; col <= to; ++col) out.push_back(static_cast<char>(screen.At(row, col).ch));
  return out;
}

// Whether any of rows 1-23 holds `text`.
inline bool ScreenHas(const TextScreen& screen, std::string_view text) {
  for (int row = 1; row <= 23; ++row) {
    if (RowText(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A file's lines without their CR LF ends.
inline std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Rows 1-23 of the screen, one text per row, for comparing what the caller
// saw at two moments.
inline std::vector<std::string> ProgramRows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 23; ++row) rows.push_back(RowText(screen, row));
  return rows;
}

enum class End {
  Exited,   // the run ended (DoorExit)
  Waiting,  // the door waited for input after the script's last step
  Failed,   // a run-time failure reached the top (error holds it)
};

class GameRun {
 public:
  explicit GameRun(LocalTime start = kMonday) : ts(start) { ts.s.random = &dice; }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The run comes from the BBS ("door.cfg /FD") for `userName` instead of
  // being local; the folder gets door.cfg and DOOR.SYS. `answersAnsi`: the
  // terminal answers the cursor-position request.
  void Online(const GameFolder& folder, const std::string& userName, bool answersAnsi = true) {
    OnlineWith(folder, "DOOR.SYS", DoorSys(userName), answersAnsi);
  }

  // The same with a drop file of any kind: `dropFile` names it (and its
  // kind) in door.cfg and holds `bytes`.
  void OnlineWith(const GameFolder& folder, const std::string& dropFile, const std::string& bytes,
                  bool answersAnsi = true) {
    folder.Write("door.cfg", dropFile + "\r\nTest BBS\r\nSam\r\nSysop\r\n");
    folder.Write(dropFile, bytes);
    // Start from an empty caller record, as the program does: only the
    // drop file and the ANSI check fill it.
    ts.s.caller = CallerRecord{};
    online_ = true;
    answersAnsi_ = answersAnsi;
  }

  // Keys the caller types: every byte is one key. Before the run starts
  // they wait for the first prompt (a line's input would otherwise be
  // purged by the ANSI check).
  void Type(std::string_view keys) {
    if (!started_) {
      preTyped_ += keys;
    } else if (online_) {
      ts.com.Type(keys);
    } else {
      for (char c : keys) ts.keyboard.Push(std::string(1, c));
    }
  }

  // Runs at the next wait for input once everything typed so far is used;
  // steps run one per wait, in order.
  void AtWait(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // A step that types keys.
  void TypeAtWait(std::string keys) {
    AtWait([this, keys] { Type(keys); });
  }

  End Play() {
    started_ = true;
    const std::string typed = std::exchange(preTyped_, "");
    int64_t firstStepAt = 0;
    if (online_ && answersAnsi_) {
      // Like a terminal, it answers every cursor-position request at once
      // (the ANSI check's and the one asking whether it decodes UTF-8).
      ts.com.cursorAnswer = "\x1b[1;1R";
      firstStepAt = 1;
    } else if (online_) {
      firstStepAt = 5000;  // after both unanswered cursor-position requests
    }
    if (online_) {
      if (!typed.empty()) steps_.push_front([this, typed] { Type(typed); });
    } else {
      Type(typed);
    }
    ts.waiter.At(firstStepAt, [this] { NextStep(); });
    try {
      RunRattlebones(ts.s, online_ ? "door.cfg /FD" : "LOCAL");
    } catch (const DoorExit&) {
      return End::Exited;
    } catch (const ScriptEnded&) {
      return End::Waiting;
    } catch (const RunError& e) {
      error = e;
      return End::Failed;
    }
    ADD_FAILURE() << "RunRattlebones returned";
    return End::Exited;
  }

  TestSession ts;
  ScriptedDice dice;
  std::optional<RunError> error;

 private:
  struct ScriptEnded {};

  void NextStep() {
    if (steps_.empty()) throw ScriptEnded{};
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
    ts.waiter.At(ts.waiter.ElapsedMs() + 1, [this] { NextStep(); });
  }

  bool online_ = false;
  bool answersAnsi_ = true;
  bool started_ = false;
  std::string preTyped_;
  std::deque<std::function<void()>> steps_;
};

inline std::ostream& operator<<(std::ostream& os, End e) {
  return os << (e == End::Exited ? "Exited" : e == End::Waiting ? "Waiting" : "Failed");
}

}  // namespace rb::gametest
