// The game's data files: the item reader, the score-file layout, the
// start-up steps (day file, Monday reset, ratbon.cfg, ratbon.dat, the
// top-ten seed) and the closing bookkeeping.
#include "game/game_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "base/errors.h"
#include "bulletin/test_session.h"
#include "bulletin/top_ten.h"
#include "game/item_reader.h"

namespace rb {
namespace {

using filetest::kMonday;
using filetest::kWednesday;
using filetest::ReadFile;
using filetest::TempFolder;
using TestSession = filetest::SessionOnFakes<GameSession>;
using filetest::WriteFile;

// Returns the file's inode number, or 0 when stat fails, the same value the inode map below gives
// a missing file. A file rewritten in place keeps its inode, while one replaced by a new file gets
// a new inode, so comparing inodes tells which files a run replaced.
ino_t InodeOf(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 ? st.st_ino : 0;
}

// ---- the item reader --------------------------------------------------------

struct ItemsCase {
  // `what` names the case in failure output, `count` is how many items ReadItems is asked for, and
  // `items` is what it must return.
  const char* what;
  std::string bytes;
  size_t count;
  std::vector<std::string> items;
};

class ReadItemsTest : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(ReadItemsTest, SplitsLikeTheGameWroteIt) {
  // The location 99 would only show up in a RunError, and none of these cases is short of items,
  // so its value is never checked here.
  EXPECT_EQ(ReadItems(GetParam().bytes, GetParam().count, 99), GetParam().items) << GetParam().what;
}

// Worked example, the top-ten case: the leading CR LF is an empty first line and so an empty item.
// " 0 " loses only its leading blank and gives "0 ". The next line gives "NO NAME", and "-5 " and
// "Low" follow, which makes five items. An unclosed quote keeps CR LF inside its item, and the
// 0x1A byte ends reading even mid-line.
INSTANTIATE_TEST_SUITE_P(
    Items, ReadItemsTest,
    ::testing::Values(
        ItemsCase{"a score record", "\"NO NAME\",0,\"03-06-2024\"\r\n", 3, {"NO NAME", "0", "03-06-2024"}},
        ItemsCase{"records across CR LF lines", "\"A\",1,\"d1\"\r\n\"B\",2,\"d2\"\r\n", 6,
                  {"A", "1", "d1", "B", "2", "d2"}},
        ItemsCase{"LF-only lines", "one\ntwo\nthree", 3, {"one", "two", "three"}},
        ItemsCase{"a lone CR ends a line too", "one\rtwo", 2, {"one", "two"}},
        ItemsCase{"commas inside quotes belong to the item", "\"Smith, John\",5", 2, {"Smith, John", "5"}},
        ItemsCase{"blanks before items are skipped, a number's blanks kept for the number reader",
                  "   \"A\",   12   ,  x y  \r\n", 3, {"A", "12   ", "x y  "}},
        ItemsCase{"display-form scores of the top-ten file", "\r\n 0 ,NO NAME\r\n-5 ,Low\r\n", 5,
                  {"", "0 ", "NO NAME", "-5 ", "Low"}},
        ItemsCase{"an empty line is an empty item", "a\r\n\r\nb", 3, {"a", "", "b"}},
        ItemsCase{"text after a closing quote is dropped", "\"ab\"cd,e", 2, {"ab", "e"}},
        ItemsCase{"an unclosed quote runs to the end", "\"ab,\r\ncd", 1, {"ab,\r\ncd"}},
        ItemsCase{"reading stops at the end-of-file marker", "a,b\x1a,c", 2, {"a", "b"}},
        ItemsCase{"only what is asked for is read", "a,b,c,d", 2, {"a", "b"}},
        ItemsCase{"a comma before the line end leaves an empty item", "a,\r\nb", 3, {"a", "", "b"}}));

// Each input holds fewer items than asked for: nothing, only blanks, one line asked for two, two
// items before the end-of-file marker asked for three, and a three-item record asked for thirty.
TEST(ReadItems, TooFewItemsIsInputPastEndAtTheGivenLocation) {
  const struct {
    std::string bytes;
    size_t count;
  } cases[] = {{"", 1}, {"   ", 1}, {"a\r\n", 2}, {"a,b\x1a,c", 3}, {"\"x\",1,\"d\"\r\n", 30}};
  for (const auto& c : cases) {
    try {
      ReadItems(c.bytes, c.count, 4321);
      // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases after a missing
      // throw.
      ADD_FAILURE() << "no failure for " << c.bytes;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), fail::kInputPastEnd);
      // The location passed in is the one the error carries, so callers can tell which file step
      // ran short.
      EXPECT_EQ(e.location(), 4321);
    }
  }
}

TEST(ScoreItemValue, RoundsHalvesToEvenAndClamps) {
  EXPECT_EQ(ScoreItemValue(" 100 "), 100);
  EXPECT_EQ(ScoreItemValue("-5 "), -5);
  // 2.5 lies exactly between 2 and 3 and goes to the even one, 2. Text that is no number gives 0,
  // and values beyond the 32-bit range stick at its ends.
  EXPECT_EQ(ScoreItemValue("2.5"), 2);
  EXPECT_EQ(ScoreItemValue("NO NAME"), 0);
  EXPECT_EQ(ScoreItemValue("1e30"), INT32_MAX);
  EXPECT_EQ(ScoreItemValue("-99999999999"), INT32_MIN);
}

// ---- layouts ----------------------------------------------------------------

TEST(FormatScoreFile, QuotesNamesAndDatesAndWritesEmptyDatesAsTwoQuotes) {
  const ScoreRecord records[] = {{"John Doe", 150, "03-06-2024"}, {"Low", -20, ""}};
  // Name and date go in quotes and the score bare, with each record ending in CR LF, so the empty
  // date is written as "".
  EXPECT_EQ(FormatScoreFile(records), "\"John Doe\",150,\"03-06-2024\"\r\n\"Low\",-20,\"\"\r\n");
}

TEST(ClosingScoreList, CarriesTheLastMatchingDateAndStampsTheCaller) {
  TenScores fromTopTen;
  // Every incoming date is set to "ignored", and none survives in the output: dates come only from
  // `previous`, matched by name, or from today for the caller.
  fromTopTen.fill({"NO NAME", 0, "ignored"});
  fromTopTen[0] = {"Twice", 50, ""};
  fromTopTen[1] = {"JOHN DOE", 40, ""};
  fromTopTen[2] = {"John Doe", 30, ""};  // the caller in other letter case
  fromTopTen[3] = {"Unknown", 20, ""};
  fromTopTen[4] = {"Jane Roe", 10, ""};
  // "Twice" appears twice, and the later entry (02-29) wins. "JANE ROE" differs in case from "Jane
  // Roe", and unlike the caller's name it does not match.
  const ScoreRecord previous[] = {{"Twice", 1, "01-01-2024"}, {"NO NAME", 0, "02-02-2024"},
                                  {"John Doe", 9, "03-03-2024"}, {"Twice", 2, "02-29-2024"},
                                  {"JANE ROE", 5, "03-01-2024"}};
  // The caller is "JOHN DOE" and today is 03-06-2024. Both spellings of that name in the list get
  // today's date, and the spelling already stored is kept.
  const TenScores out = ClosingScoreList(fromTopTen, previous, "JOHN DOE", "03-06-2024");
  EXPECT_EQ(out[0].date, "02-29-2024");  // the later of two records
  EXPECT_EQ(out[1].date, "03-06-2024");  // exactly UserName: today
  EXPECT_EQ(out[2].date, "03-06-2024");  // the same caller whatever the letter case
  EXPECT_EQ(out[3].date, "");            // no old record
  EXPECT_EQ(out[4].date, "");            // dates travel with the name as stored
  // Index 5 is one of the "NO NAME" fillers, and it takes the only "NO NAME" date in `previous`.
  EXPECT_EQ(out[5].date, "02-02-2024");
  EXPECT_EQ(out[1].score, 40);
  EXPECT_EQ(out[2].name, "John Doe");  // stored names keep their spelling
}

// ---- reading ratbon.dat anchored at each line's fixed items ---------------

struct ScoreLineCase {
  const char* what;
  std::string line;  // the first record's line, without its line end
  ScoreRecord record;
};

// gtest prints a parameter through this, so a failing case is named by `what` instead of a byte
// dump.
void PrintTo(const ScoreLineCase& c, std::ostream* os) { *os << c.what; }

class ScoreLineTest : public ::testing::TestWithParam<ScoreLineCase> {};

// The name is everything before the comma that precedes the score, so no
// comma or quote inside it moves the score, the date or the next record.
TEST_P(ScoreLineTest, ReadsTheNameAroundTheScoreAndTheDate) {
  const ScoreLineCase& c = GetParam();
  std::string bytes = c.line + "\r\n";
  // Nine filler records after the case's line make ten. The checks on list[1] and list[9] then
  // show that the first line neither swallowed nor shifted the records after it.
  for (int i = 0; i < 9; ++i) bytes += "\"NO NAME\",0,\"03-01-2024\"\r\n";
  const TenScores list = ParseScoreFile(bytes, 99);
  EXPECT_EQ(list[0].name, c.record.name) << c.what;
  EXPECT_EQ(list[0].score, c.record.score) << c.what;
  EXPECT_EQ(list[0].date, c.record.date) << c.what;
  EXPECT_EQ(list[1].name, "NO NAME") << c.what;
  EXPECT_EQ(list[9].date, "03-01-2024") << c.what;
  // ParseScoreRecordsUpTo returns whatever records it can read. Here every line is a record, so it
  // finds all ten.
  EXPECT_EQ(ParseScoreRecordsUpTo(bytes).size(), 10u) << c.what;
}

// Worked example, "a name that looks like a record": the date is the last quoted item and the
// score the item before it (100). Everything before that score's comma, a",5,"b, is the name. In
// the hand-edited case, blanks before "Ann" are dropped, but the blank before the comma stays in
// the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScoreLineTest,
    ::testing::Values(
        // As today's files hold them: read exactly as before.
        ScoreLineCase{"a plain record", "\"Ann Lee\",120,\"03-01-2024\"", {"Ann Lee", 120, "03-01-2024"}},
        ScoreLineCase{"a negative score and no date", "\"Low\",-20,\"\"", {"Low", -20, ""}},
        ScoreLineCase{"NO NAME", "\"NO NAME\",0,\"03-06-2024\"", {"NO NAME", 0, "03-06-2024"}},
        ScoreLineCase{"a comma inside the quotes", "\"Smith, John\",5,\"03-02-2024\"",
                      {"Smith, John", 5, "03-02-2024"}},
        ScoreLineCase{"blanks and a hand-edited unquoted name", "  Ann , 12 ,  \"03-01-2024\"  ",
                      {"Ann ", 12, "03-01-2024"}},
        ScoreLineCase{"text after a closing quote is dropped", "\"ab\"cd,1,\"03-01-2024\"",
                      {"ab", 1, "03-01-2024"}},
        // Names today's reader cut short or shifted.
        ScoreLineCase{"quotes inside the name", "\"Bob \"Ace\" Smith\",7,\"03-01-2024\"",
                      {"Bob \"Ace\" Smith", 7, "03-01-2024"}},
        ScoreLineCase{"a name in quotes of its own", "\"\"Quoted\"\",9,\"\"", {"\"Quoted\"", 9, ""}},
        ScoreLineCase{"a name that looks like a record", "\"a\",5,\"b\",100,\"03-01-2024\"",
                      {"a\",5,\"b", 100, "03-01-2024"}},
        ScoreLineCase{"an unquoted name with a comma", "Smith, John,5,\"03-02-2024\"",
                      {"Smith, John", 5, "03-02-2024"}}));

TEST(ScoreFile, LfOnlyLinesBlankLinesAndTheEndOfFileMark) {
  // The blank line takes no slot, so P0 still lands at index 0.
  std::string bytes = "\r\n";  // a blank line holds no record
  for (int i = 0; i < 10; ++i) bytes += "\"P" + std::to_string(i) + "\"," + std::to_string(i) + ",\"03-01-2024\"\n";
  // Nothing after the 0x1A marker is read, so "Late" never enters the list.
  bytes += "\x1a\"Late\",1,\"\"\r\n";
  const TenScores list = ParseScoreFile(bytes, 99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list[static_cast<size_t>(i)].name, "P" + std::to_string(i));
  EXPECT_EQ(list[9].score, 9);
}

// A line that is no record (an opening quote never closed, a line without
// its score and date) is damage: with fewer than ten records the file is
// reported, as a short one always was.
TEST(ScoreFile, DamagedRecordsAreReportedNotGuessed) {
  const std::string good = "\"NO NAME\",0,\"03-01-2024\"\r\n";
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += good;
  const std::string cases[] = {
      "\"Bob Roller,500,\"01-02-2020\"\r\n" + nine,  // the name's closing quote lost
      "Bob Roller 500\r\n" + nine,
      nine,
  };
  for (const std::string& bytes : cases) {
    try {
      ParseScoreFile(bytes, 4321);
      ADD_FAILURE() << "no failure for " << bytes;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), fail::kInputPastEnd);
      EXPECT_EQ(e.location(), 4321);
    }
    // In every case, the nine good records are still found. The damaged line counts as no record,
    // and it does not consume the lines after it.
    EXPECT_EQ(ParseScoreRecordsUpTo(bytes).size(), 9u);
  }
}

// Names go out as today (in quotes, inner quotes as they are) and come
// back whole.
TEST(ScoreFile, AnyNameSurvivesTheRoundTrip) {
  // Names with commas, with quotes, made only of quotes, empty, shaped like a whole record, or
  // with a trailing comma or blank. The last one holds a byte outside ASCII.
  const std::string names[] = {"Smith, John",  "Bob \"Ace\" Smith", "\"",     "\"\"", "",
                               "a\",5,\"b",     "Ends with,",       ",",      "Ann Lee ",
                               "J\x81rgen, Sr."};
  for (const std::string& name : names) {
    TenScores list = DefaultScoreList("03-06-2024");
    list[3] = {name, 42, "03-05-2024"};
    // A second odd record right after the first shows that the first name did not bleed into the
    // next line.
    list[4] = {"After " + name, -7, ""};
    const TenScores back = ParseScoreFile(FormatScoreFile(list), 99);
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(back[i].name, list[i].name) << name;
      EXPECT_EQ(back[i].score, list[i].score) << name;
      EXPECT_EQ(back[i].date, list[i].date) << name;
    }
  }
}

// ---- the day file at the close ----------------------------------------------

struct StampCase {
  const char* what;
  // Each case feeds `stored`, `runDate` and `today` to ClosingDayStamp and expects `written`.
  const char* stored;  // the day file's date when the run closes
  const char* runDate;  // the day start-up decided for
  const char* today;    // the clock's date at the close
  const char* written;
};

TEST(ClosingDayStamp, IsTheRunsDayAndNeverGoesBack) {
  // Worked examples: before midnight, stored 03-03 and run 03-03 give 03-03 even though the clock
  // reads 03-04. 12-31-2023 against 01-01-2024 gives the 2024 date, so dates compare by year
  // first, not as text. A stored date after today, or no date at all, yields the run's date.
  const StampCase cases[] = {
      {"an older date", "03-05-2024", "03-06-2024", "03-06-2024", "03-06-2024"},
      {"the same day", "03-06-2024", "03-06-2024", "03-06-2024", "03-06-2024"},
      {"a run from before midnight", "03-03-2024", "03-03-2024", "03-04-2024", "03-03-2024"},
      {"another node stamped the new day", "03-04-2024", "03-03-2024", "03-04-2024", "03-04-2024"},
      {"across a new year", "12-31-2023", "01-01-2024", "01-01-2024", "01-01-2024"},
      {"the stored date is no date", "yesterday", "03-06-2024", "03-06-2024", "03-06-2024"},
      {"no date at all", "", "03-06-2024", "03-06-2024", "03-06-2024"},
      // A clock that once ran wild must not freeze the file.
      {"a date after today", "01-01-2099", "03-06-2024", "03-06-2024", "03-06-2024"},
  };
  for (const StampCase& c : cases) {
    EXPECT_EQ(ClosingDayStamp(c.stored, c.runDate, c.today), c.written) << c.what;
  }
}

// ---- start-up and closing in a folder ----------------------------------------

class GameFilesTest : public ::testing::Test {
 protected:
  TempFolder folder;

  // The bytes start-up writes for a new or reset ratbon.dat: ten "NO NAME" records with score 0
  // and the given date.
  static std::string DefaultDat(const std::string& date) {
    std::string out;
    for (int i = 0; i < 10; ++i) out += "\"NO NAME\",0,\"" + date + "\"\r\n";
    return out;
  }
  static void WriteCfg(const std::string& bulletin) {
    // The bulletin name is the fifth line, so four filler items come first. A file holding only
    // four items fails start-up (see the failures case).
    WriteFile("ratbon.cfg", "item1\r\nitem2\r\nitem3\r\nitem4\r\n" + bulletin + "\r\n");
  }
};

TEST_F(GameFilesTest, StartupInAnEmptyFolderCreatesTheFiles) {
  TestSession t(kWednesday);
  StartupFiles(t.s);
  // In an empty folder, the day file gets today's date while LastDayDate stays empty, since there
  // was no earlier day to read.
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-06-2024\"\r\n");
  EXPECT_EQ(ReadFile("ratbon.dat"), DefaultDat("03-06-2024"));
  // With no ratbon.cfg there is no bulletin name, so the top-ten seed starts with an empty line.
  // The ten display-form entries follow it.
  EXPECT_EQ(ReadFile("RATBON.BUL"),
            "\r\n"
            " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
            " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n");
  EXPECT_EQ(t.s.game.LastDayDate, "");
  EXPECT_EQ(t.s.game.BulletinName, "");
  EXPECT_EQ(t.s.game.ScoreList[9].name, "NO NAME");
  EXPECT_EQ(t.s.game.ScoreList[9].date, "03-06-2024");
}

TEST_F(GameFilesTest, StartupReadsTheListAndSeedsTheTopTenFile) {
  WriteCfg("C:\\BBS\\TOP.BLT");
  WriteFile("RATBON.DAY", "\"03-05-2024\"\r\n");  // any letter case finds it
  // The second record has a comma in its name, a negative score and an empty date, all of which
  // must come through start-up unchanged.
  std::string dat = "\"Ann\",120,\"03-01-2024\"\r\n\"Smith, Bob\",-3,\"\"\r\n";
  for (int i = 0; i < 8; ++i) dat += "\"NO NAME\",0,\"03-01-2024\"\r\n";
  WriteFile("ratbon.dat", dat);
  TestSession t(kWednesday);
  StartupFiles(t.s);
  EXPECT_EQ(t.s.game.LastDayDate, "03-05-2024");
  EXPECT_EQ(t.s.game.BulletinName, "C:\\BBS\\TOP.BLT");
  EXPECT_EQ(t.s.game.ScoreList[1].name, "Smith, Bob");
  EXPECT_EQ(t.s.game.ScoreList[1].score, -3);
  EXPECT_EQ(t.s.game.ScoreList[1].date, "");
  EXPECT_EQ(ReadFile("ratbon.dat"), dat);  // not a Monday: left alone
  // The seed's first line is the bulletin name. Each score is written before its name, a positive
  // one with a leading blank and a negative one with its minus sign, and names are not quoted.
  const std::string seedStart = "C:\\BBS\\TOP.BLT\r\n 120 ,Ann\r\n-3 ,Smith, Bob\r\n 0 ,NO NAME\r\n";
  EXPECT_EQ(ReadFile("RATBON.BUL").substr(0, seedStart.size()), seedStart);
}

struct ResetCase {
  const char* what;
  LocalTime today;
  const char* dayFile;
  bool reset;
};

class MondayResetTest : public GameFilesTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(MondayResetTest, ResetsOnlyOnTheFirstStartOfAMonday) {
  std::string dat = "\"Ann\",5,\"03-01-2024\"\r\n";
  for (int i = 0; i < 9; ++i) dat += "\"NO NAME\",0,\"03-01-2024\"\r\n";
  WriteFile("ratbon.dat", dat);
  WriteFile("ratbon.day", GetParam().dayFile);
  TestSession t(GetParam().today);
  StartupFiles(t.s);
  // The reset file is dated with the run's own day, so the expected bytes are built from the
  // case's date.
  const std::string today = DateText(GetParam().today);
  EXPECT_EQ(ReadFile("ratbon.dat"), GetParam().reset ? DefaultDat(today) : dat) << GetParam().what;
  EXPECT_EQ(t.s.game.ScoreList[0].name, GetParam().reset ? "NO NAME" : "Ann") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Days, MondayResetTest,
    ::testing::Values(ResetCase{"Monday, day file from last week", kMonday, "\"02-28-2024\"\r\n", true},
                      ResetCase{"Monday, closed already today", kMonday, "\"03-04-2024\"\r\n", false},
                      ResetCase{"Wednesday, day file from last week", kWednesday, "\"02-28-2024\"\r\n", false},
                      ResetCase{"a Monday before 1994", LocalTime{1993, 12, 27, 9, 0, 0, 0},
                                "\"12-20-1993\"\r\n", true}));

TEST_F(GameFilesTest, StartupFailuresAreRunErrorsAtTheirStep) {
  const struct {
    const char* what;
    const char* file;
    const char* bytes;
    int location;
  } cases[] = {{"a day file without an item", "ratbon.day", "", loc::kDayFile},
               {"a configuration file with four items", "ratbon.cfg", "a\r\nb\r\nc\r\nd\r\n", loc::kGameConfig},
               {"a score file with nine records", "ratbon.dat", "\"A\",1,\"\"\r\n\"B\",1,\"\"\r\n",
                loc::kScoreFile}};
  for (const auto& c : cases) {
    // The folder is emptied before each case, so no file from an earlier case changes which step
    // fails.
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
    WriteFile(c.file, c.bytes);
    TestSession t(kWednesday);
    try {
      StartupFiles(t.s);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), fail::kInputPastEnd) << c.what;
      EXPECT_EQ(e.location(), c.location) << c.what;
    }
  }
}

TEST_F(GameFilesTest, CallerListedFifthMovingToSecondCarriesTheDates) {
  WriteCfg("RATBON.BLT");
  WriteFile("ratbon.day", "\"03-05-2024\"\r\n");
  WriteFile("ratbon.dat",
            "\"Ann\",900,\"03-01-2024\"\r\n\"Bea\",800,\"03-02-2024\"\r\n\"Cal\",700,\"02-27-2024\"\r\n"
            "\"Dan\",600,\"02-26-2024\"\r\n\"JOHN DOE\",500,\"02-25-2024\"\r\n\"Eve\",400,\"\"\r\n"
            "\"NO NAME\",0,\"02-20-2024\"\r\n\"NO NAME\",0,\"02-20-2024\"\r\n\"NO NAME\",0,\"02-20-2024\"\r\n"
            "\"NO NAME\",0,\"02-21-2024\"\r\n");
  TestSession t(kWednesday);
  StartupFiles(t.s);
  // The caller, JOHN DOE, was fifth with 500 and now scores 850. They move to second with today's
  // date and appear only once, so Eve moves up. The four NO NAME records all take 02-21-2024, the
  // last of their old dates.
  RecordAndClose(t.s, 850);
  EXPECT_EQ(ReadFile("ratbon.dat"),
            "\"Ann\",900,\"03-01-2024\"\r\n\"JOHN DOE\",850,\"03-06-2024\"\r\n\"Bea\",800,\"03-02-2024\"\r\n"
            "\"Cal\",700,\"02-27-2024\"\r\n\"Dan\",600,\"02-26-2024\"\r\n\"Eve\",400,\"\"\r\n"
            "\"NO NAME\",0,\"02-21-2024\"\r\n\"NO NAME\",0,\"02-21-2024\"\r\n\"NO NAME\",0,\"02-21-2024\"\r\n"
            "\"NO NAME\",0,\"02-21-2024\"\r\n");
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-06-2024\"\r\n");
  EXPECT_EQ(t.s.game.BulletinName, "RATBON.BLT");
}

TEST_F(GameFilesTest, DeletedScoreFileIsNotRecreatedAtTheClose) {
  WriteCfg("RATBON.BLT");
  TestSession t(kWednesday);
  StartupFiles(t.s);
  // The score file disappears between start-up and close. The close writes the day file but does
  // not bring ratbon.dat back.
  std::filesystem::remove("ratbon.dat");
  RecordAndClose(t.s, 100);
  EXPECT_FALSE(std::filesystem::exists("ratbon.dat"));
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-06-2024\"\r\n");
}

TEST_F(GameFilesTest, TopTenFileWithTooFewLinesFailsTheCloseAndRecordsNothing) {
  // A bulletin-name line plus only two entries is short of ten. RecordAndClose fails reading it,
  // before it has touched the day file or the score file.
  WriteFile("RATBON.BUL", "RATBON.BLT\r\n 1 ,A\r\n 2 ,B\r\n");
  WriteFile("ratbon.day", "\"03-05-2024\"\r\n");
  const std::string dat = DefaultDat("03-05-2024");
  WriteFile("ratbon.dat", dat);
  TestSession t(kWednesday);
  try {
    RecordAndClose(t.s, 100);
    FAIL() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kInputPastEnd);
    EXPECT_EQ(e.location(), loc::kTopTenRead);
  }
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-05-2024\"\r\n");
  EXPECT_EQ(ReadFile("ratbon.dat"), dat);
}

// The closing steps write the day start-up decided for, even when the
// clock has passed midnight since; and a day file another node has already
// moved on is left as it is.
TEST_F(GameFilesTest, TheCloseWritesTheDayTheRunBelongsTo) {
  WriteCfg("RATBON.BLT");
  WriteFile("ratbon.day", "\"03-02-2024\"\r\n");  // Saturday
  // A Sunday start with a Saturday day file: not a Monday, so no reset. The close then runs on
  // Monday's clock, yet it stamps Sunday, 03-03-2024, on both files.
  TestSession t(LocalTime{2024, 3, 3, 23, 59, 50, 0});  // Sunday night
  StartupFiles(t.s);
  t.clock.Set(LocalTime{2024, 3, 4, 0, 0, 20, 0});  // Monday
  RecordAndClose(t.s, 150);
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-03-2024\"\r\n");
  EXPECT_EQ(ParseScoreFile(ReadFile("ratbon.dat"), 0)[0].date, "03-03-2024");

  TestSession late(LocalTime{2024, 3, 3, 23, 59, 55, 0});
  StartupFiles(late.s);
  // The day file already holds a later day than this run's, and it is not after the clock's date,
  // so the close keeps it.
  WriteFile("ratbon.day", "\"03-04-2024\"\r\n");  // another node closed on Monday
  late.clock.Set(LocalTime{2024, 3, 4, 0, 1, 0, 0});
  RecordAndClose(late.s, 150);
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-04-2024\"\r\n");
}

// In a steady folder nothing is rewritten that would come out the same: a
// start-up and a close that change no byte replace no file (each keeps
// its inode), and a close a minute later replaces only the bulletins,
// whose "last updated" time moved.
TEST_F(GameFilesTest, OnlyFilesWhoseBytesChangeAreReplaced) {
  WriteCfg("RATBON.BLT");
  const char* names[] = {"ratbon.day", "ratbon.dat", "RATBON.BUL", "RATBON.BLT", "RATBONG.BLT"};
  // Gives each name's inode, or 0 when the file is absent, looked up fresh each time so runs can
  // be compared.
  const auto inodes = [&] {
    std::map<std::string, ino_t> out;
    for (const char* n : names) out[n] = std::filesystem::exists(n) ? InodeOf(n) : 0;
    return out;
  };
  {
    TestSession first(kWednesday);
    StartupFiles(first.s);
    // The first run creates or rewrites the files. What it leaves behind is the steady state the
    // later runs are measured against.
    RecordAndClose(first.s, 150);
  }
  const std::map<std::string, ino_t> steady = inodes();
  {
    TestSession again(kWednesday);
    StartupFiles(again.s);
    // The same day and the same clock produce the same bytes, so start-up replaces no file.
    EXPECT_EQ(inodes(), steady);
    RecordAndClose(again.s, 150);
    EXPECT_EQ(inodes(), steady);
  }
  LocalTime later = kWednesday;
  // Only the clock's minute moves, and the date stays the same, so only the bulletins' "last
  // updated" text differs.
  later.minute += 1;
  TestSession next(later);
  StartupFiles(next.s);
  RecordAndClose(next.s, 150);
  const std::map<std::string, ino_t> now = inodes();
  for (const char* n : names) {
    // Only RATBON.BLT and RATBONG.BLT contain ".BLT". RATBON.BUL, the day file and the score file
    // must keep their inodes.
    const bool bulletin = std::string(n).find(".BLT") != std::string::npos;
    EXPECT_EQ(now.at(n) != steady.at(n), bulletin) << n;
  }
}

}  // namespace
}  // namespace rb
