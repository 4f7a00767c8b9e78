// Whole games through the real binary: a caller plays from the menu to the
// closing screen, comes back the same day, is held back or let in by the
// weekly rules, quits early, hangs up mid-game or types line noise. Every
// run is pinned to a chosen day with faketime so the dates the door writes
// into its files are known; the dice are read off the caller's screen.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr const char* kCaller = "Alice Caller";
constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBetPrompt = "Amount of bet: $";
constexpr const char* kKeyPrompt = "To Continue";  // both "Press Any Key" prompts
constexpr const char* kEnterPrompt = ") to Continue";  // " Press (ENTER) to Continue "
constexpr const char* kCompleted = "You have completed the game.";
constexpr const char* kTopTenTitle = "Rattlebones Top Ten Scores";
constexpr const char* kClosing = "Thank you for using";

struct Day {
  const char* faketime;  // what the door's clock starts at
  const char* date;      // the same day as the door writes it
};
constexpr Day kMonday{"2026-12-14 10:00:00", "12-14-2026"};
constexpr Day kTuesday{"2026-12-15 10:00:00", "12-15-2026"};
// A whole game is mostly its tunes' time; the games that do not time them
// run the door's clock this much faster.
constexpr int kTuneSpeed = 10;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One ratbon.dat line: "name",score,"date" CR LF.
std::string ScoreLine(const std::string& name, int32_t score, const std::string& date) {
  return Quoted(name) + "," + std::to_string(score) + "," + Quoted(date) + "\r\n";
}

std::string NoNameLines(int count, const std::string& date) {
  std::string out;
  for (int i = 0; i < count; ++i) out += ScoreLine("NO NAME", 0, date);
  return out;
}

std::string ToUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> SplitCrLf(const std::string& all) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < all.size()) {
    size_t e = all.find("\r\n", p);
    if (e == std::string::npos) e = all.size();
    lines.push_back(all.substr(p, e - p));
    p = e + 2;
  }
  return lines;
}

// A game folder as the sysop sets it up: the door configuration, the game's
// ratbon.cfg (naming RATBON.BLT) and the DOOR.SYS the BBS has just written.
struct GameFolder : TempFolder {
  explicit GameFolder(int minutesLeft = 60) {
    Write("door.cfg", DoorConfig("DOOR.SYS"));
    Write("DOOR.SYS", DoorSys52(kCaller, minutesLeft));
    std::filesystem::copy_file(SourceDir() + "/demo/ratbon.cfg", File("ratbon.cfg"));
  }

  // `speed` > 1 for games whose tunes the test does not time.
  DoorOptions Options(const Day& day, int speed = 1) const {
    DoorOptions o;
    o.args = {"door.cfg", "/FD"};
    o.folder = path();
    EXPECT_TRUE(SetFakeTime(o, day.faketime, speed)) << "libfaketime is not installed";
    return o;
  }

  // The door resolves names without regard to letter case; so does the
  // test, and it insists that there is exactly one file of that name.
  std::string NameOf(const std::string& name) const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(path())) {
      const std::string n = e.path().filename().string();
      if (ToUpper(n) == ToUpper(name)) found.push_back(n);
    }
    EXPECT_LE(found.size(), 1u) << "several spellings of " << name;
    return found.empty() ? "" : found.front();
  }
  bool Has(const std::string& name) const { return !NameOf(name).empty(); }
  std::string ReadAny(const std::string& name) const {
    const std::string n = NameOf(name);
    EXPECT_FALSE(n.empty()) << name << " missing";
    return n.empty() ? "" : Read(n);
  }
  std::vector<std::string> Lines(const std::string& name) const { return SplitCrLf(ReadAny(name)); }
};

// DOOR.SYS came back from the door: 52 lines, the last-call date rewritten
// in the door's MM-DD-YY form, the caller's minutes left on line 19.
void ExpectDoorSysWrittenBack(const GameFolder& f, int minutesLeft) {
  const std::vector<std::string> lines = f.Lines("DOOR.SYS");
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[9], kCaller);
  EXPECT_EQ(lines[16], "12-01-26") << "DOOR.SYS not rewritten";
  const std::string left = lines[18];
  EXPECT_TRUE(left == std::to_string(minutesLeft) || left == std::to_string(minutesLeft - 1))
      << left;
}

// ---------------------------------------------------------------- screen

constexpr uint8_t kPip = 0xDC;
constexpr uint8_t kPipAttr = 0x70;  // black on light grey

struct DieBox {
  int row, col;  // top-left corner
};
constexpr DieBox kPlayerFirst{5, 20}, kPlayerSecond{10, 20}, kHouseFirst{5, 50},
    kHouseSecond{10, 50};

// The face shown in a die box: 0 for an empty box, -1 for pips that are no
// face.
int DieFace(const DoorRun& run, DieBox box) {
  using Pips = std::set<std::pair<int, int>>;
  static const std::array<Pips, 7> kFaces = {
      Pips{},
      Pips{{2, 5}},
      Pips{{2, 3}, {2, 7}},
      Pips{{2, 2}, {2, 5}, {2, 8}},
      Pips{{1, 2}, {1, 8}, {3, 2}, {3, 8}},
      Pips{{1, 2}, {1, 8}, {2, 5}, {3, 2}, {3, 8}},
      Pips{{1, 2}, {1, 5}, {1, 8}, {3, 2}, {3, 5}, {3, 8}},
  };
  Pips seen;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c <= 10; ++c) {
      const Cell cell = run.Screen().At(box.row + r, box.col + c);
      if (cell.ch == kPip && cell.attr == kPipAttr) seen.insert({r, c});
    }
  }
  for (int face = 0; face <= 6; ++face) {
    if (kFaces[static_cast<size_t>(face)] == seen) return face;
  }
  return -1;
}

// The text from `col` up to the next blank.
std::string WordAt(const DoorRun& run, int row, int col) {
  const std::string r = run.ScreenRow(row).substr(static_cast<size_t>(col - 1));
  return r.substr(0, r.find(' '));
}

std::string Cols(const DoorRun& run, int row, int col, size_t n) {
  return run.ScreenRow(row).substr(static_cast<size_t>(col - 1), n);
}
std::string ColsFor(const DoorRun& run, int row, int col, const std::string& like) {
  return Cols(run, row, col, like.size());
}

std::string AccountShown(const DoorRun& run) { return WordAt(run, 19, 28); }

// "Turn    of 20." with " N" written over it from column 16.
std::string TurnLine(int turn) {
  return "Turn " + std::to_string(turn) + (turn < 10 ? "  " : " ") + "of 20.";
}

// The outcome line from column 12 through 39 for a stake against four dice.
struct Outcome {
  int64_t change;    // to the account
  std::string line;  // row 20, columns 12-39
};
Outcome Expected(int bet, int p1, int p2, int h1, int h2) {
  const int64_t stake = p1 == p2 ? 2 * bet : bet;
  const std::string pad = std::string(18, ' ');
  auto line = [&](const std::string& head, const std::string& amount) {
    return head + (amount + pad).substr(0, 18);
  };
  if (p1 + p2 > h1 + h2) return {stake, line("You Won:  ", std::to_string(stake))};
  if (p1 + p2 < h1 + h2) return {-stake, line("You Lost: ", std::to_string(stake))};
  return {0, line("It's A Tie", "")};
}

// One turn from its bet prompt: checks the board, bets `betText`, checks the
// reveal and the new account. Returns the account after the outcome.
int64_t PlayTurn(DoorRun& run, int turn, int64_t account, const std::string& betText, int bet) {
  EXPECT_EQ(Cols(run, 18, 12, 14), TurnLine(turn));
  EXPECT_EQ(AccountShown(run), std::to_string(account)) << "turn " << turn;
  const int p1 = DieFace(run, kPlayerFirst), h1 = DieFace(run, kHouseFirst);
  EXPECT_GE(p1, 1);
  EXPECT_GE(h1, 1);
  // The second dice stay hidden until the bet is placed.
  EXPECT_EQ(DieFace(run, kPlayerSecond), 0) << run.ScreenText();
  EXPECT_EQ(DieFace(run, kHouseSecond), 0);

  run.Mark();
  run.Send(betText + "\r");
  EXPECT_TRUE(run.WaitFor(kKeyPrompt)) << "turn " << turn;
  const int p2 = DieFace(run, kPlayerSecond), h2 = DieFace(run, kHouseSecond);
  EXPECT_GE(p2, 1);
  EXPECT_GE(h2, 1);
  // The first dice stay as they were.
  EXPECT_EQ(DieFace(run, kPlayerFirst), p1);
  EXPECT_EQ(DieFace(run, kHouseFirst), h1);
  const Outcome o = Expected(bet, p1, p2, h1, h2);
  EXPECT_EQ(Cols(run, 20, 12, 28), o.line)
      << "turn " << turn << " dice " << p1 << p2 << " vs " << h1 << h2;
  const int64_t after = account + o.change;
  EXPECT_EQ(AccountShown(run), std::to_string(after));
  EXPECT_EQ(run.Screen().At(19, 28).attr, 0x0E);  // the amount in yellow
  return after;
}

// The top-ten list is on the screen and waits for Enter.
void ExpectTopTenShown(DoorRun& run) {
  ASSERT_TRUE(run.WaitFor(kEnterPrompt)) << run.ScreenText();
  EXPECT_NE(run.ScreenRow(1).find(kTopTenTitle), std::string::npos) << run.ScreenText();
  EXPECT_EQ(run.ScreenRow(3), std::string(79, '=') + " ");
}

void FinishWithEnter(DoorRun& run) {
  run.Mark();
  run.Send("\r");
  EXPECT_TRUE(run.WaitFor(kClosing));
  EXPECT_EQ(run.WaitExit(), 0);
}

// ---------------------------------------------------------------- files

// A line of the plain bulletin for place `place` (1-10).
std::string PlainEntry(int place, const std::string& name, int32_t score) {
  std::string line(place < 10 ? 10 : 9, ' ');
  line += " " + std::to_string(place) + ". " + name;
  line.resize(56, ' ');
  const std::string s = std::to_string(score);
  return line + std::string(10 - s.size(), ' ') + s;
}

struct Entry {
  std::string name;
  int32_t score;
};

void ExpectBulletins(const GameFolder& f, const std::vector<Entry>& top, const Day& day) {
  std::string data = "RATBON.BLT\r\n";
  for (const Entry& e : top) {
    data += (e.score < 0 ? "-" : " ") + std::to_string(e.score < 0 ? -e.score : e.score) + " ," +
            e.name + "\r\n";
  }
  EXPECT_EQ(f.ReadAny("RATBON.BUL"), data);

  const std::vector<std::string> plain = f.Lines("RATBON.BLT");
  ASSERT_EQ(plain.size(), 14u);
  EXPECT_EQ(plain[0], std::string(27, ' ') + kTopTenTitle);
  EXPECT_EQ(plain[1].rfind(std::string(22, ' ') + "Last updated on " + day.date + " at 10:0", 0),
            0u)
      << plain[1];
  EXPECT_EQ(plain[2], std::string(79, '='));
  for (size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(plain[3 + i], PlainEntry(static_cast<int>(i + 1), top[i].name, top[i].score));
  }
  EXPECT_EQ(plain[13], std::string(79, '='));

  const std::vector<std::string> ansi = f.Lines("RATBONG.BLT");
  ASSERT_EQ(ansi.size(), 14u);
  EXPECT_EQ(ansi[0], "\x1b[1;37;40m\x1b[27C" + std::string(kTopTenTitle));
  const std::string first = " 1. " + top[0].name;
  const std::string score = std::to_string(top[0].score);
  EXPECT_EQ(ansi[3], "\x1b[1;31;40m\x1b[11C" + first + "\x1b[1;31;40m\x1b[" +
                         std::to_string(49 - static_cast<int>(first.size())) + "C" +
                         std::string(10 - score.size(), ' ') + score);
  EXPECT_EQ(ansi[13], "\x1b[1;33;40m" + std::string(79, '\xCD') + "\x1b[0m");
}

// ---------------------------------------------------------------- 1. whole game

TEST(GameWhole, TwentyTurnsScoreListedBulletinsAndDropFileWritten) {
  GameFolder f;
  f.Write("ratbon.day", "\"12-14-2026\"\r\n");  // yesterday: the close must restamp it
  auto start = Steady::now();
  DoorRun run(f.Options(kTuesday, kTuneSpeed));
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  run.Mark();
  run.Send("b");

  int64_t account = 100;
  std::string shown = "100";  // the last account the board showed
  int played = 0;
  for (;;) {
    // What the door must do at this turn's start.
    const bool twentyDone = played == 20;
    if (!twentyDone && account < 0) account = 0;
    const bool expectEnd = twentyDone || account < 10;
    const int got = run.WaitForAny({kBetPrompt, kCompleted});
    ASSERT_NE(got, -1) << run.ScreenText();
    ASSERT_EQ(got == 1, expectEnd) << "after " << played << " turns, account " << account << "\n"
                                   << run.ScreenText();
    if (expectEnd) break;
    ++played;
    account = PlayTurn(run, played, account, "10", 10);
    ASSERT_FALSE(testing::Test::HasFailure()) << run.ScreenText();
    shown = std::to_string(account);
    run.Mark();
    run.Send(" ");
  }
  // After the 20th turn no 21st turn line; an early end shows the turn that
  // found the account too low. The completion screen blanks it either way.
  EXPECT_EQ(run.Received().find("of 20.", run.MarkPos()) == std::string::npos, played == 20);
  EXPECT_EQ(Cols(run, 18, 9, 52), std::string(52, ' '));
  const std::string completed = std::string(" ") + kCompleted;
  EXPECT_EQ(ColsFor(run, 19, 9, completed), completed);
  EXPECT_EQ(Cols(run, 19, 44, 8), " Score: ");
  EXPECT_EQ(WordAt(run, 19, 52), shown);
  const int32_t score = static_cast<int32_t>(account);

  run.Mark();
  run.Send("L");
  ExpectTopTenShown(run);
  const bool listed = score > 0;
  if (listed) {
    EXPECT_EQ(run.ScreenRow(4), PlainEntry(1, kCaller, score) + std::string(14, ' '));
  }
  FinishWithEnter(run);
  RecordProperty("game_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 Steady::now() - start)
                                                 .count()));

  const std::string today = kTuesday.date;
  EXPECT_EQ(f.ReadAny("ratbon.day"), Quoted(today) + "\r\n");
  std::vector<Entry> top;
  if (listed) {
    EXPECT_EQ(f.ReadAny("ratbon.dat"), ScoreLine(kCaller, score, today) + NoNameLines(9, today));
    top.push_back({kCaller, score});
  } else {
    EXPECT_EQ(f.ReadAny("ratbon.dat"), NoNameLines(10, today));
  }
  while (top.size() < 10) top.push_back({"NO NAME", 0});
  ExpectBulletins(f, top, kTuesday);
  ExpectDoorSysWrittenBack(f, 60);
  EXPECT_FALSE(f.Has("LINTEL.ERR"));
}

// ---------------------------------------------------------------- 2-4. admission

struct AdmissionCase {
  const char* name;
  Day day;
  const char* dayFile;     // the date ratbon.day holds at the start
  int32_t listedScore;     // the caller's record in ratbon.dat
  const char* listedDate;
  const char* notice;      // nullptr: admitted
  int32_t account;         // what the caller plays with, or keeps when refused
  bool listReset;          // the weekly reset wiped the other records
};

void PrintTo(const AdmissionCase& c, std::ostream* os) { *os << c.name; }

class GameAdmission : public ::testing::TestWithParam<AdmissionCase> {};

TEST_P(GameAdmission, DailyAndWeeklyRules) {
  const AdmissionCase& c = GetParam();
  GameFolder f;
  f.Write("ratbon.day", Quoted(c.dayFile) + "\r\n");
  f.Write("ratbon.dat", ScoreLine("Bob Roller", 50, "12-10-2026") +
                            ScoreLine(kCaller, c.listedScore, c.listedDate) +
                            NoNameLines(8, "12-07-2026"));
  DoorRun run(f.Options(c.day));
  const int got = run.WaitForAny({kMenuPrompt, kEnterPrompt});
  ASSERT_NE(got, -1) << run.ScreenText();
  if (c.notice != nullptr) {
    ASSERT_EQ(got, 1) << run.ScreenText();
    EXPECT_NE(run.ScreenText().find(c.notice), std::string::npos) << run.ScreenText();
    FinishWithEnter(run);
  } else {
    ASSERT_EQ(got, 0) << run.ScreenText();
    EXPECT_EQ(run.Received().find("Monday"), std::string::npos);
    run.Mark();
    run.Send("b");
    ASSERT_TRUE(run.WaitFor(kBetPrompt));
    EXPECT_EQ(AccountShown(run), std::to_string(c.account));
    run.Mark();
    run.Send("q\r");
    ExpectTopTenShown(run);
    FinishWithEnter(run);
  }

  const std::string today = c.day.date;
  EXPECT_EQ(f.ReadAny("ratbon.day"), Quoted(today) + "\r\n");
  const std::string dat = f.ReadAny("ratbon.dat");
  EXPECT_NE(dat.find(ScoreLine(kCaller, c.account, today)), std::string::npos) << dat;
  const std::string bob = ScoreLine("Bob Roller", 50, "12-10-2026");
  EXPECT_EQ(dat.find(bob) != std::string::npos, !c.listReset) << dat;
  ExpectDoorSysWrittenBack(f, 60);
}

INSTANTIATE_TEST_SUITE_P(
    GameRules, GameAdmission,
    ::testing::Values(
        // Listed with today's date: once a day, whatever the score.
        AdmissionCase{"SecondRunSameDayRefused", kTuesday, "12-15-2026", 120, "12-15-2026",
                      "Rattlebones 1.5 may be played only once per day.", 120, false},
        // The first start on a Monday wipes last week's list, 5 included.
        AdmissionCase{"MondayResetAdmitsLastWeeksLowScorer", kMonday, "12-07-2026", 5,
                      "12-10-2026", nullptr, 100, true},
        AdmissionCase{"NineWaitsForMonday", kTuesday, "12-14-2026", 9, "12-14-2026",
                      "You must wait until Monday to play again.", 9, false},
        AdmissionCase{"TenIsAdmitted", kTuesday, "12-14-2026", 10, "12-14-2026", nullptr, 10,
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller who just played is turned away on the same day: the whole road,
// from the closing steps of one run to the start of the next.
TEST(GameSameDay, QuitterComesBackTheSameDayAndIsRefused) {
  GameFolder f;
  {
    DoorRun run(f.Options(kTuesday));
    ASSERT_TRUE(run.WaitFor(kMenuPrompt));
    run.Send("q");
    ASSERT_EQ(run.WaitExit(), 0);
  }
  DoorRun again(f.Options(kTuesday));
  ASSERT_TRUE(again.WaitFor(kEnterPrompt)) << again.ScreenText();
  const std::string notice = "Rattlebones 1.5 may be played only once per day.";
  EXPECT_EQ(ColsFor(again, 6, 16, notice), notice);
  FinishWithEnter(again);
}

// ---------------------------------------------------------------- 5. quitting

struct QuitCase {
  const char* name;
  bool fromBetPrompt;  // else from the menu
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class GameQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(GameQuit, RecordsTheStartingAccountAndReturns) {
  GameFolder f;  // first start in this folder: every game file is new
  DoorRun run(f.Options(kTuesday));
  ASSERT_TRUE(run.WaitFor(kMenuPrompt));
  run.Mark();
  if (GetParam().fromBetPrompt) {
    run.Send("b");
    ASSERT_TRUE(run.WaitFor(kBetPrompt));
    run.Mark();
    run.Send("Q\r");
    ExpectTopTenShown(run);
    EXPECT_EQ(run.ScreenRow(4), PlainEntry(1, kCaller, 100) + std::string(14, ' '));
    FinishWithEnter(run);
  } else {
    run.Send("q");
    EXPECT_TRUE(run.WaitFor(kClosing));
    EXPECT_EQ(run.WaitExit(), 0);
    EXPECT_EQ(run.Received().find(kTopTenTitle), std::string::npos);
  }
  const std::string today = kTuesday.date;
  EXPECT_EQ(f.ReadAny("ratbon.day"), Quoted(today) + "\r\n");
  EXPECT_EQ(f.ReadAny("ratbon.dat"), ScoreLine(kCaller, 100, today) + NoNameLines(9, today));
  std::vector<Entry> top = {{kCaller, 100}};
  while (top.size() < 10) top.push_back({"NO NAME", 0});
  ExpectBulletins(f, top, kTuesday);
  ExpectDoorSysWrittenBack(f, 60);
}

INSTANTIATE_TEST_SUITE_P(GameQuits, GameQuit,
                         ::testing::Values(QuitCase{"AtMenu", false},
                                           QuitCase{"AtBetPrompt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- 6. hang-up

TEST(GameHangup, MidGameLeavesScoresAndDayAlone) {
  GameFolder f(45);
  f.Write("ratbon.day", "\"12-14-2026\"\r\n");
  DoorRun run(f.Options(kTuesday));
  ASSERT_TRUE(run.WaitFor(kMenuPrompt));
  run.Mark();
  run.Send("b");
  ASSERT_TRUE(run.WaitFor(kBetPrompt));
  PlayTurn(run, 1, 100, "10", 10);
  run.Mark();
  run.Send(" ");
  ASSERT_TRUE(run.WaitFor(kBetPrompt));
  run.Send("1");  // half a bet typed when the line drops

  auto start = Steady::now();
  run.HangUp();
  EXPECT_EQ(run.WaitExit(5s), 0);
  EXPECT_LT(Steady::now() - start, 3s);

  ExpectDoorSysWrittenBack(f, 45);
  EXPECT_EQ(f.ReadAny("ratbon.day"), "\"12-14-2026\"\r\n");
  EXPECT_EQ(f.ReadAny("ratbon.dat"), NoNameLines(10, kTuesday.date));
  EXPECT_EQ(f.ReadAny("RATBON.BUL").find("Alice"), std::string::npos);
  EXPECT_FALSE(f.Has("LINTEL.ERR"));
}

// The caller hangs up while the top ten waits for Enter: the score, the
// score file and the day file were written before the list was shown.
TEST(GameHangup, AtTheTopTenTheGameIsAlreadyRecorded) {
  GameFolder f;
  f.Write("ratbon.day", "\"12-14-2026\"\r\n");
  DoorRun run(f.Options(kTuesday));
  ASSERT_TRUE(run.WaitFor(kMenuPrompt));
  run.Mark();
  run.Send("b");
  ASSERT_TRUE(run.WaitFor(kBetPrompt));
  run.Mark();
  run.Send("q\r");
  ExpectTopTenShown(run);
  run.HangUp();
  EXPECT_EQ(run.WaitExit(5s), 0);

  EXPECT_EQ(f.ReadAny("ratbon.day"), Quoted(kTuesday.date) + "\r\n");
  EXPECT_EQ(f.ReadAny("ratbon.dat"), ScoreLine(kCaller, 100, kTuesday.date) + NoNameLines(9, kTuesday.date));
  ExpectDoorSysWrittenBack(f, 60);
  EXPECT_FALSE(f.Has("LINTEL.ERR"));
}

// ---------------------------------------------------------------- 7. names

// A PCBoard-style host hands the name over in capitals; the list stores a
// newcomer in name case. It is the same caller all the same: stamped, and
// turned away for the rest of the day. The BBS gets its capitals back.
TEST(GameNames, CapitalsFromTheBbsAreTheCallerOnTheList) {
  GameFolder f;
  f.Write("DOOR.SYS", DoorSys52(ToUpper(kCaller)));
  {
    DoorRun run(f.Options(kTuesday));
    ASSERT_TRUE(run.WaitFor(kMenuPrompt));
    run.Send("q");
    ASSERT_EQ(run.WaitExit(), 0);
  }
  EXPECT_EQ(f.ReadAny("ratbon.dat"), ScoreLine(kCaller, 100, kTuesday.date) + NoNameLines(9, kTuesday.date));
  EXPECT_EQ(f.Lines("DOOR.SYS").at(9), ToUpper(kCaller));

  DoorRun again(f.Options(kTuesday));
  ASSERT_TRUE(again.WaitFor(kEnterPrompt)) << again.ScreenText();
  const std::string notice = "Rattlebones 1.5 may be played only once per day.";
  EXPECT_EQ(ColsFor(again, 6, 16, notice), notice);
  FinishWithEnter(again);
}

// ---------------------------------------------------------------- 8. line noise

// Bytes no key prompt takes as a key: control bytes (no CR, no BS, no DEL,
// XOFF only with its XON after it), bytes above 127, a lone escape.
std::string NoiseWithoutKeys() {
  std::string s;
  for (int b = 0; b < 32; ++b) {
    if (b == '\r' || b == '\b' || b == 0x11 || b == 0x13) continue;
    s.push_back(static_cast<char>(b));
  }
  s += "\x13\x11";
  for (int b = 128; b < 256; b += 7) s.push_back(static_cast<char>(b));
  s += "\x9b\xff\x1b";
  return s;
}

// Escape sequences a terminal sends for arrows, F-keys and reports; their
// printable tails avoid the menu's letters.
const std::string kEscapes = "\x1b[A\x1b[1;5D\x1bOP\x1b[15~\x1b[2J\x1b[6n\x1b[24;80R";

std::string LongLine(const std::string& unit, size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  return s.substr(0, n);
}

TEST(GameNoise, GarbageAtEveryPromptKeepsTheGameGoing) {
  GameFolder f;
  DoorRun run(f.Options(kTuesday, kTuneSpeed));
  ASSERT_TRUE(run.WaitFor(kMenuPrompt));

  // Menu: nothing here is a choice.
  run.Send(NoiseWithoutKeys() + kEscapes + LongLine("xyz0123456789 ", 200) + "\r");
  run.Mark();
  run.Send("b");
  ASSERT_TRUE(run.WaitFor(kBetPrompt)) << run.ScreenText();

  struct Refusal {
    std::string typed;
    const char* message;
    std::string betShown;  // the amount echoed after "You Don't Have"
  };
  const std::vector<Refusal> refusals = {
      {NoiseWithoutKeys(), "Bet must be", ""},
      {kEscapes, "Bet must be", ""},
      // Only 15 characters are taken; far beyond any account.
      {LongLine("1234567890", 200), "You Don't Have", "123456789012345"},
      {"99999999999999999999", "You Don't Have", "999999999999999"},
      {"-99999999999999999999", "Bet must be", ""},
      {"9", "Bet must be", ""},
      {"101", "You Don't Have", "101"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::PrintToString(r.typed));
    run.Mark();
    run.Send(r.typed + "\r");
    ASSERT_TRUE(run.WaitFor(kKeyPrompt)) << run.ScreenText();
    EXPECT_NE(run.ScreenRow(21).find(r.message), std::string::npos) << run.ScreenText();
    if (!r.betShown.empty()) {
      EXPECT_EQ(WordAt(run, 21, 28), r.betShown);
    }
    // The key prompt: noise first, then a key.
    run.Mark();
    run.Send(NoiseWithoutKeys() + "k");
    ASSERT_TRUE(run.WaitFor(kBetPrompt)) << run.ScreenText();
    // Still turn 1, the first dice unchanged, nothing revealed.
    EXPECT_EQ(Cols(run, 18, 12, 14), TurnLine(1));
    EXPECT_EQ(DieFace(run, kPlayerSecond), 0);
    EXPECT_EQ(Cols(run, 21, 12, 30), std::string(30, ' '));
  }

  // A fraction is rounded, halves to even: 12.5 bets 12.
  int64_t account = PlayTurn(run, 1, 100, "12.5", 12);
  run.Mark();
  run.Send(NoiseWithoutKeys() + "\x7f" + "k");
  ASSERT_TRUE(run.WaitFor(kBetPrompt));
  // Backspaced noise, then a plain bet.
  account = PlayTurn(run, 2, account, std::string("\x01\x1b") + "55\x7f\x08" + "10", 10);
  run.Mark();
  run.Send(" ");
  ASSERT_TRUE(run.WaitFor(kBetPrompt));
  run.Mark();
  run.Send("q\r");
  ExpectTopTenShown(run);
  // The Enter prompt takes a whole line of anything before its Enter.
  run.Mark();
  run.Send(NoiseWithoutKeys() + kEscapes + LongLine("garbage ", 200) + "\r");
  EXPECT_TRUE(run.WaitFor(kClosing));
  EXPECT_EQ(run.WaitExit(), 0);

  EXPECT_NE(f.ReadAny("ratbon.dat").find(ScoreLine(kCaller, static_cast<int32_t>(account),
                                                   kTuesday.date)),
            std::string::npos);
  EXPECT_FALSE(f.Has("LINTEL.ERR"));
}

}  // namespace
}  // namespace rb::e2e
