// The game's data files: the item reader, the score-file layout, the
// start-up steps (day file, Monday reset, ratbon.cfg, ratbon.dat, the
// top-ten seed) and the closing bookkeeping.
#include "game/game_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bulletin/test_session.h"
#include "bulletin/top_ten.h"
#include "door/errors.h"
#include "game/item_reader.h"

namespace rb {
namespace {

using filetest::kMonday;
using filetest::kWednesday;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::TestSession;
using filetest::WriteFile;

// ---- the item reader --------------------------------------------------------

struct ItemsCase {
  const char* what;
  std::string bytes;
  size_t count;
  std::vector<std::string> items;
};

class ReadItemsTest : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(ReadItemsTest, SplitsLikeTheGameWroteIt) {
  EXPECT_EQ(ReadItems(GetParam().bytes, GetParam().count, 99), GetParam().items) << GetParam().what;
}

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

TEST(ReadItems, TooFewItemsIsInputPastEndAtTheGivenLocation) {
  const struct {
    std::string bytes;
    size_t count;
  } cases[] = {{"", 1}, {"   ", 1}, {"a\r\n", 2}, {"a,b\x1a,c", 3}, {"\"x\",1,\"d\"\r\n", 30}};
  for (const auto& c : cases) {
    try {
      ReadItems(c.bytes, c.count, 4321);
      ADD_FAILURE() << "no failure for " << c.bytes;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), fail::kInputPastEnd);
      EXPECT_EQ(e.location(), 4321);
    }
  }
}

TEST(ScoreItemValue, RoundsHalvesToEvenAndClamps) {
  EXPECT_EQ(ScoreItemValue(" 100 "), 100);
  EXPECT_EQ(ScoreItemValue("-5 "), -5);
  EXPECT_EQ(ScoreItemValue("2.5"), 2);
  EXPECT_EQ(ScoreItemValue("NO NAME"), 0);
  EXPECT_EQ(ScoreItemValue("1e30"), INT32_MAX);
  EXPECT_EQ(ScoreItemValue("-99999999999"), INT32_MIN);
}

// ---- layouts ----------------------------------------------------------------

TEST(FormatScoreFile, QuotesNamesAndDatesAndWritesEmptyDatesAsTwoQuotes) {
  const ScoreRecord records[] = {{"John Doe", 150, "03-06-2024"}, {"Low", -20, ""}};
  EXPECT_EQ(FormatScoreFile(records), "\"John Doe\",150,\"03-06-2024\"\r\n\"Low\",-20,\"\"\r\n");
}

TEST(ClosingScoreList, CarriesTheLastMatchingDateAndStampsTheCaller) {
  TenScores fromTopTen;
  fromTopTen.fill({"NO NAME", 0, "ignored"});
  fromTopTen[0] = {"Twice", 50, ""};
  fromTopTen[1] = {"JOHN DOE", 40, ""};
  fromTopTen[2] = {"John Doe", 30, ""};  // other letter case than UserName
  fromTopTen[3] = {"Unknown", 20, ""};
  const ScoreRecord previous[] = {{"Twice", 1, "01-01-2024"}, {"NO NAME", 0, "02-02-2024"},
                                  {"John Doe", 9, "03-03-2024"}, {"Twice", 2, "02-29-2024"}};
  const TenScores out = ClosingScoreList(fromTopTen, previous, "JOHN DOE", "03-06-2024");
  EXPECT_EQ(out[0].date, "02-29-2024");  // the later of two records
  EXPECT_EQ(out[1].date, "03-06-2024");  // exactly UserName: today
  EXPECT_EQ(out[2].date, "03-03-2024");  // carried, not today
  EXPECT_EQ(out[3].date, "");            // no old record
  EXPECT_EQ(out[4].date, "02-02-2024");
  EXPECT_EQ(out[1].score, 40);
}

// ---- start-up and closing in a folder ----------------------------------------

class GameFilesTest : public ::testing::Test {
 protected:
  TempFolder folder;

  static std::string DefaultDat(const std::string& date) {
    std::string out;
    for (int i = 0; i < 10; ++i) out += "\"NO NAME\",0,\"" + date + "\"\r\n";
    return out;
  }
  static void WriteCfg(const std::string& bulletin) {
    WriteFile("ratbon.cfg", "item1\r\nitem2\r\nitem3\r\nitem4\r\n" + bulletin + "\r\n");
  }
};

TEST_F(GameFilesTest, StartupInAnEmptyFolderCreatesTheFiles) {
  TestSession t(kWednesday);
  StartupFiles(t.s);
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-06-2024\"\r\n");
  EXPECT_EQ(ReadFile("ratbon.dat"), DefaultDat("03-06-2024"));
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
  PostScore(t.s, 850);
  ClosingFiles(t.s);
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
  PostScore(t.s, 100);
  std::filesystem::remove("ratbon.dat");
  ClosingFiles(t.s);
  EXPECT_FALSE(std::filesystem::exists("ratbon.dat"));
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-06-2024\"\r\n");
}

TEST_F(GameFilesTest, TopTenFileWithTooFewItemsFailsTheClose) {
  WriteFile("RATBON.BUL", "RATBON.BLT\r\n 1 ,A\r\n 2 ,B\r\n");
  WriteFile("ratbon.day", "\"03-05-2024\"\r\n");
  TestSession t(kWednesday);
  try {
    ClosingFiles(t.s);
    FAIL() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kInputPastEnd);
    EXPECT_EQ(e.location(), loc::kClosingTopTen);
  }
  EXPECT_EQ(ReadFile("ratbon.day"), "\"03-05-2024\"\r\n");
}

}  // namespace
}  // namespace rb
