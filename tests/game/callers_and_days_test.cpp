// Rules that hold across runs, played through the program's entry: the
// caller is found whatever the BBS does to the name's letter case or
// blanks; names with commas, quotes or control bytes keep every record in
// place; a score is recorded whole before the top ten is shown; a run
// belongs to the day it started on; the bulletin's name may carry blanks;
// and long names leave the top-ten screen whole.
#include <gtest/gtest.h>

#include "game/game_files.h"
#include "game/game_run.h"

namespace rb::gametest {
namespace {

const std::string kToday = "01-17-2024";  // kWednesday
const std::string kYesterday = "01-16-2024";
const std::string kOncePerDay = "Rattlebones 1.5 may be played only once per day.";

bool OnMenu(const TestSession& ts) { return ts.ScreenText(10, 40, 50) == "B)egin Game"; }
bool ShowsTopTen(const TextScreen& screen) { return ScreenHas(screen, "Last updated on"); }

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

std::string DorInfo(const std::string& first, const std::string& last) {
  return Lines({"Test BBS", "SYSOP", "PERSON", "COM1", "38400 BAUD,N,8,1", "0", first, last,
                "Springfield, IL", "1", "100", "60", "-1"});
}

std::string TriBbs(const std::string& name) {
  return Lines({"17", name, "SECRET", "100", "N", "Y", "60", "555-555-1212", "Springfield, IL",
                "01/01/70", "1", "1", "38400", "38400", "x", "Y", "Test BBS", "Sysop Person"});
}

// ---- the same caller, however the BBS spells the name ------------------------

struct SameCallerCase {
  const char* what;
  const char* dropFile;
  std::string dropBytes;
  std::string listed;  // the name as ratbon.dat spells it
};

void PrintTo(const SameCallerCase& c, std::ostream* os) { *os << c.what; }

class SameCallerTest : public ::testing::TestWithParam<SameCallerCase> {};

// Listed with 250 yesterday: the caller starts with 250, quits, is stamped
// under the list's own spelling and is refused for the rest of the day.
TEST_P(SameCallerTest, IsFoundStampedAndHeldToOncePerDay) {
  const SameCallerCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile({{c.listed, 250, "01-10-2024"}, {"Ann Other", 90, "01-02-2024"}}));
  {
    GameRun first(kWednesday);
    first.OnlineWith(folder, c.dropFile, c.dropBytes);
    first.Type("Q");
    ASSERT_EQ(first.Play(), End::Exited) << c.what;
    EXPECT_EQ(first.ts.s.game.Account, 250) << c.what;
  }
  const std::vector<std::string> dat = FileLines(folder.Read("ratbon.dat"));
  EXPECT_EQ(dat[0], "\"" + c.listed + "\",250,\"" + kToday + "\"") << c.what;
  EXPECT_EQ(dat[1], "\"Ann Other\",90,\"01-02-2024\"") << c.what;
  EXPECT_EQ(dat[2], "\"NO NAME\",0,\"01-01-2024\"") << c.what;  // no second entry

  LocalTime later = kWednesday;
  later.hour = 20;
  GameRun second(later);
  second.OnlineWith(folder, c.dropFile, c.dropBytes);
  ASSERT_EQ(second.Play(), End::Waiting) << c.what;
  EXPECT_EQ(second.ts.ScreenText(6, 16, 63), kOncePerDay) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameCallerTest,
    ::testing::Values(
        SameCallerCase{"a host that writes capitals", "DOOR.SYS", DoorSys("DIGITALMAN"), "Digitalman"},
        SameCallerCase{"a list that holds capitals", "DOOR.SYS", DoorSys("Jane Roe"), "JANE ROE"},
        SameCallerCase{"DORINFO without a first name", "DORINFO1.DEF", DorInfo("", "CALLER"),
                       "Caller"},
        SameCallerCase{"TRIBBS keeps blanks around the name", "TRIBBS.SYS",
                       TriBbs("  Alice Caller  "), "Alice Caller"},
        SameCallerCase{"a blank an older run stored", "DOOR.SYS", DoorSys("Jane Roe"), "Jane Roe "}));

// ---- names with commas and quotes ----------------------------------------------

struct OddNameCase {
  const char* what;
  std::string name;    // as the BBS writes it
  std::string stored;  // as the list stores a newcomer (name case)
};

void PrintTo(const OddNameCase& c, std::ostream* os) { *os << c.what; }

class OddNameTest : public ::testing::TestWithParam<OddNameCase> {};

// The newcomer quits with 100 and enters fifth: every other record keeps
// its name, score and date, and the newcomer is held to once a day.
TEST_P(OddNameTest, KeepsEveryRecordInItsPlace) {
  const OddNameCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kYesterday));
  const std::vector<Listed> before = {{"Ann", 900, "01-11-2024"},
                                      {"Bea", 800, "01-12-2024"},
                                      {"Cal", 700, "01-13-2024"},
                                      {"Dan", 600, "01-14-2024"},
                                      {"Eve", 50, "01-15-2024"}};
  folder.Write("ratbon.dat", ScoreFile(before));
  {
    GameRun first(kWednesday);
    first.Online(folder, c.name);
    first.Type("Q");
    ASSERT_EQ(first.Play(), End::Exited) << c.what;
  }
  std::vector<Listed> after(before.begin(), before.begin() + 4);
  after.push_back({c.stored, 100, kToday});
  after.push_back(before[4]);
  EXPECT_EQ(folder.Read("ratbon.dat"), ScoreFile(after)) << c.what;

  LocalTime later = kWednesday;
  later.hour = 20;
  GameRun second(later);
  second.Online(folder, c.name);
  ASSERT_EQ(second.Play(), End::Waiting) << c.what;
  EXPECT_EQ(second.ts.ScreenText(6, 16, 63), kOncePerDay) << c.what;
  EXPECT_EQ(folder.Read("ratbon.dat"), ScoreFile(after)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, OddNameTest,
    ::testing::Values(OddNameCase{"a comma", "Smith, John", "Smith, John"},
                      OddNameCase{"two commas", "Doe, Jane, Jr", "Doe, Jane, Jr"},
                      OddNameCase{"quotes", "Bob \"Ace\" Smith", "Bob \"Ace\" Smith"},
                      OddNameCase{"a name like a record", "Al\",1,\"x", "Al\",1,\"X"}));

// ---- control bytes never reach the other callers ------------------------------

TEST(ControlBytesInAName, StayOutOfTheListsAndGoBackToTheBbs) {
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile({}));
  const std::string raw = "Eve\x1b[2J Hack\x07";
  GameRun run(kWednesday);
  run.Online(folder, raw);
  run.Type("Q");
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Eve?[2J Hack?\",100,\"" + kToday + "\"");
  EXPECT_EQ(FileLines(folder.Read("ratbon.bul"))[1], " 100 ,Eve?[2J Hack?");
  EXPECT_EQ(folder.Read("ratbon.bul").find_first_of("\x1b\x07"), std::string::npos);
  EXPECT_EQ(folder.Read("RATBON.BLT").find_first_of("\x1b\x07"), std::string::npos);
  const std::string ansi = folder.Read("RATBONG.BLT");
  EXPECT_NE(ansi.find(" 1. Eve?[2J Hack?\x1b[1;31;40m"), std::string::npos);
  EXPECT_EQ(ansi.find("\x1b[2J"), std::string::npos);
  // The BBS gets its own bytes back.
  EXPECT_EQ(FileLines(folder.Read("DOOR.SYS"))[9], raw);
}

// ---- the score is recorded whole before the top ten is shown ---------------------

struct HangUpCase {
  const char* what;
  std::string upFront;                 // typed before the first prompt
  std::vector<std::string> atWaits;    // one step per wait before the top ten
  std::string record;                  // Jane's line afterwards; "" = as before
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.what; }

class HangUpAtTheTopTenTest : public ::testing::TestWithParam<HangUpCase> {};

// Jane Roe is listed with 12 from yesterday. The line drops while the top
// ten waits for Enter.
TEST_P(HangUpAtTheTopTenTest, KeepsWhatTheClosingStepsRecorded) {
  const HangUpCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile({{"Jane Roe", 12, kYesterday}}));
  const std::string datBefore = folder.Read("ratbon.dat");
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  run.dice.Turn(1, 2, 3, 3);  // loses 10: the game ends at turn 2's start
  run.dice.Turn(1, 2, 2, 1);
  run.Type(c.upFront);
  for (const std::string& keys : c.atWaits) run.TypeAtWait(keys);
  bool topTen = false;
  run.AtWait([&] {
    topTen = ShowsTopTen(run.ts.console.Screen());
    run.ts.com.carrierDown = true;
  });
  ASSERT_EQ(run.Play(), End::Exited) << c.what;
  EXPECT_TRUE(topTen) << c.what;
  if (c.record.empty()) {
    EXPECT_EQ(folder.Read("ratbon.dat"), datBefore) << c.what;
    EXPECT_EQ(folder.Read("ratbon.day"), DayFile(kYesterday)) << c.what;
  } else {
    EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], c.record) << c.what;
    EXPECT_EQ(folder.Read("ratbon.day"), DayFile(kToday)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, HangUpAtTheTopTenTest,
    ::testing::Values(
        HangUpCase{"Q at the bet prompt", "BQ\r", {}, "\"Jane Roe\",12,\"" + kToday + "\""},
        HangUpCase{"L on the completion screen", "B10\r ", {"L"}, "\"Jane Roe\",2,\"" + kToday + "\""},
        // Looking at the scores from the menu posts the score and nothing
        // more: no date is stamped, the score file stays.
        HangUpCase{"L)ook at Scores from the menu", "L", {}, ""}));

// Another node starting while this caller looks at the top ten seeds the
// top-ten file from the score file, which already holds the score.
TEST(ClosingSteps, ANodeStartingDuringTheTopTenKeepsTheScore) {
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile({}));
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  run.dice.Turn(1, 2, 3, 4);
  run.Type("BQ\r");
  std::string seeded;
  run.AtWait([&] {
    TestSession other(kWednesday);
    other.s.program.ProgramTitle = "Rattlebones";
    other.s.program.ProgramStem = "RATBON";
    StartupFiles(other.s);
    seeded = folder.Read("ratbon.bul");
    run.Type("\r");
  });
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_EQ(FileLines(seeded).at(1), " 100 ,Jane Roe");
  EXPECT_EQ(FileLines(folder.Read("ratbon.bul")).at(1), " 100 ,Jane Roe");
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Jane Roe\",100,\"" + kToday + "\"");
}

// ---- a run belongs to the day it started on -------------------------------------

struct MidnightCase {
  const char* what;
  LocalTime start;               // half a minute before midnight
  std::string dayFileMeanwhile;  // another node's close while the caller sits at the menu
  std::string dayFile;           // ratbon.day after the close
  std::string recordDate;        // the caller's date in ratbon.dat
  int32_t nextDayAccount;        // at a start ten minutes after midnight
};

void PrintTo(const MidnightCase& c, std::ostream* os) { *os << c.what; }

class MidnightTest : public ::testing::TestWithParam<MidnightCase> {};

// Jane Roe, listed with 50, quits a minute after midnight.
TEST_P(MidnightTest, TheCloseWritesTheStartingDay) {
  const MidnightCase& c = GetParam();
  GameFolder folder;
  LocalTime dayBefore = c.start;
  dayBefore.day -= 1;
  folder.Write("ratbon.day", DayFile(DateText(dayBefore)));
  folder.Write("ratbon.dat", ScoreFile({{"Jane Roe", 50, "01-10-2024"}}));
  {
    GameRun run(c.start);
    run.Online(folder, "Jane Roe");
    run.AtWait([&] {
      run.ts.clock.Advance(60000);
      if (!c.dayFileMeanwhile.empty()) folder.Write("ratbon.day", DayFile(c.dayFileMeanwhile));
      run.Type("Q");
    });
    ASSERT_EQ(run.Play(), End::Exited) << c.what;
  }
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile(c.dayFile)) << c.what;
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Jane Roe\",50,\"" + c.recordDate + "\"")
      << c.what;

  LocalTime next = c.start;
  next.day += 1;
  next.hour = 0;
  next.minute = 10;
  next.second = 0;
  GameRun again(next);
  again.Online(folder, "Jane Roe");
  ASSERT_EQ(again.Play(), End::Waiting) << c.what;
  EXPECT_TRUE(OnMenu(again.ts)) << c.what;
  EXPECT_EQ(again.ts.s.game.Account, c.nextDayAccount) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Nights, MidnightTest,
    ::testing::Values(
        // Monday's first start still finds Sunday in the day file and
        // resets the week: Jane starts anew with 100.
        MidnightCase{"Sunday night into Monday", LocalTime{2024, 1, 14, 23, 59, 30, 0}, "",
                     "01-14-2024", "01-14-2024", 100},
        MidnightCase{"Tuesday night into Wednesday", LocalTime{2024, 1, 16, 23, 59, 30, 0}, "",
                     "01-16-2024", "01-16-2024", 50},
        // Monday's reset has happened and another node has closed on
        // Monday: the day file keeps Monday, so no second reset wipes it.
        MidnightCase{"Sunday night after another node closed on Monday",
                     LocalTime{2024, 1, 14, 23, 59, 30, 0}, "01-15-2024", "01-15-2024", "01-14-2024",
                     50}));

// ---- the bulletin's name in ratbon.cfg ------------------------------------------

struct BulletinNameCase {
  const char* what;
  std::string item5;  // the fifth item as ratbon.cfg holds it
  std::string plain;  // the bulletin files written
  std::string ansi;
  std::string line1;  // the top-ten file's first line
};

void PrintTo(const BulletinNameCase& c, std::ostream* os) { *os << c.what; }

class BulletinNameTest : public ::testing::TestWithParam<BulletinNameCase> {};

TEST_P(BulletinNameTest, BlanksAroundItAreIgnoredLikeDosDid) {
  const BulletinNameCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.cfg", "\"Rattlebones\"\r\n\"1.5\"\r\n\"x\"\r\n\"x\"\r\n" + c.item5 + "\r\n");
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile({}));
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  run.dice.Turn(1, 2, 3, 4);
  run.Type("BQ\r");
  bool shown = false;
  run.AtWait([&] {
    shown = ShowsTopTen(run.ts.console.Screen()) && ScreenHas(run.ts.console.Screen(), "1. Jane Roe");
    run.Type("\r");
  });
  ASSERT_EQ(run.Play(), End::Exited) << c.what << (run.error ? " failed" : "");
  EXPECT_TRUE(shown) << c.what;
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Jane Roe\",100,\"" + kToday + "\"") << c.what;
  EXPECT_TRUE(folder.Exists(c.plain)) << c.what;
  EXPECT_TRUE(folder.Exists(c.ansi)) << c.what;
  EXPECT_EQ(FileLines(folder.Read("ratbon.bul"))[0], c.line1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Items, BulletinNameTest,
    ::testing::Values(
        BulletinNameCase{"a blank inside the quotes", "\"RATBON.BLT \"", "RATBON.BLT", "RATBONG.BLT",
                         "RATBON.BLT "},
        BulletinNameCase{"blanks after an unquoted name", "SCORES.TXT   ", "SCORES.TXT",
                         "SCORESG.TXT", "SCORES.TXT   "},
        BulletinNameCase{"blanks before it inside the quotes", "\"  BULLETIN.TXT\"", "BULLETIN.TXT",
                         "BULLETIG.TXT", "  BULLETIN.TXT"},
        BulletinNameCase{"no blanks", "\"RATBON.BLT\"", "RATBON.BLT", "RATBONG.BLT", "RATBON.BLT"}));

// ---- long names on the top-ten screen ----------------------------------------

TEST(TopTenScreen, ALongNameIsCutAndTheListKeepsItsFourteenLines) {
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile({{"Ann", 50, "01-10-2024"}}));
  const std::string name = "Bartholomew Fitzgerald-Hawthorne Montgomery Smythe";  // 50
  ASSERT_EQ(name.size(), 50u);
  GameRun run(kWednesday);
  run.Online(folder, name);
  run.Type("L");
  TextScreen shot;
  run.AtWait([&] {
    shot = run.ts.console.Screen();
    run.Type("\r");
  });
  run.TypeAtWait("Q");
  ASSERT_EQ(run.Play(), End::Exited);
  const std::vector<std::string> rows = ProgramRows(shot);
  std::string first = "           1. " + name.substr(0, 42) + "       100";
  first.resize(80, ' ');
  EXPECT_EQ(rows[3], first);
  EXPECT_EQ(rows[4].substr(0, 24), "           2. Ann       ");
  EXPECT_EQ(rows[12].substr(0, 21), "          10. NO NAME");
  EXPECT_EQ(rows[13], std::string(79, '=') + " ");
  EXPECT_EQ(shot.At(14, 1).attr, 0x0E);   // the closing rule in its own colour
  EXPECT_EQ(shot.At(13, 11).attr, 0x0B);  // place 10 in the places' colour
  // The records keep the whole name.
  EXPECT_EQ(FileLines(folder.Read("ratbon.bul"))[1], " 100 ," + name);
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"" + name + "\",100,\"" + kToday + "\"");
}

}  // namespace
}  // namespace rb::gametest
