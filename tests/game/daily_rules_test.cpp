// The start of a run through the program's entry: the game's files in a
// fresh folder, the Monday reset, the two admission rules (once a day, and
// a score below 10 waits for Monday), how the caller is found on the list,
// and the ANSI check for a terminal that does not answer.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/game_run.h"

namespace rb::gametest {
namespace {

const std::string kWednesdayText = "01-17-2024";
const std::string kTuesdayText = "01-16-2024";

bool OnMenu(const TestSession& ts) { return ts.ScreenText(10, 40, 50) == "B)egin Game"; }

// The line of ratbon.dat that names `name`; "" when none does.
std::string RecordOf(const GameFolder& folder, const std::string& name) {
  for (const std::string& line : FileLines(folder.Read("ratbon.dat"))) {
    if (line.rfind("\"" + name + "\",", 0) == 0) return line;
  }
  return "";
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

TEST(FirstStart, CreatesTheFilesAndTheCallerStartsWith100) {
  GameFolder folder;
  GameRun run(kMonday);
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_TRUE(OnMenu(run.ts));
  EXPECT_EQ(run.ts.s.game.Account, 100);
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile("01-15-2024"));
  EXPECT_EQ(folder.Read("ratbon.dat"), ScoreFile({}, "01-15-2024"));
  std::string seed = "\r\n";
  for (int i = 0; i < 10; ++i) seed += " 0 ,NO NAME\r\n";
  EXPECT_EQ(folder.Read("ratbon.bul"), seed);
}

TEST(FirstStart, TheTitleScreenWaitsForAKeyBeforeTheMenu) {
  GameFolder folder;
  folder.Write("ratbon.sc1", "WELCOME TO THE BONES\r\n");
  GameRun run(kMonday);
  bool titleShown = false;
  run.AtWait([&] {
    titleShown = ScreenHas(run.ts.console.Screen(), "WELCOME TO THE BONES");
    run.Type(" ");
  });
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_TRUE(titleShown);
  EXPECT_TRUE(OnMenu(run.ts));
  EXPECT_FALSE(ScreenHas(run.ts.console.Screen(), "WELCOME"));
}

// ---- the Monday reset ------------------------------------------------------

struct ResetCase {
  const char* what;
  LocalTime start;
  const char* dayFile;  // "" when there is none
  bool resets;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.what; }

class WeeklyResetTest : public ::testing::TestWithParam<ResetCase> {};

// The caller ended last week with 5: without the reset the Monday notice
// keeps them out; after it they are new and start with 100.
TEST_P(WeeklyResetTest, WipesTheListOnlyOnTheFirstStartOfAMonday) {
  const ResetCase& c = GetParam();
  GameFolder folder;
  if (*c.dayFile) folder.Write("ratbon.day", DayFile(c.dayFile));
  const std::string listed = ScoreFile({{"SysOp", 5, "12-01-1990"}}, "12-01-1990");
  folder.Write("ratbon.dat", listed);
  GameRun run(c.start);
  ASSERT_EQ(run.Play(), End::Waiting) << c.what;
  if (c.resets) {
    EXPECT_TRUE(OnMenu(run.ts)) << c.what;
    EXPECT_EQ(run.ts.s.game.Account, 100) << c.what;
    char today[16];
    std::snprintf(today, sizeof today, "%02d-%02d-%04d", c.start.month, c.start.day, c.start.year);
    EXPECT_EQ(folder.Read("ratbon.dat"), ScoreFile({}, today)) << c.what;
  } else {
    EXPECT_EQ(run.ts.ScreenText(10, 18, 58), "You must wait until Monday to play again.") << c.what;
    EXPECT_EQ(folder.Read("ratbon.dat"), listed) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Days, WeeklyResetTest,
    ::testing::Values(
        ResetCase{"Monday after a Sunday close", kMonday, "01-14-2024", true},
        ResetCase{"Monday without a day file", kMonday, "", true},
        ResetCase{"Monday after a close that Monday", kMonday, "01-15-2024", false},
        ResetCase{"Tuesday", kTuesday, "01-15-2024", false},
        ResetCase{"a Monday before 1994", LocalTime{1992, 12, 28, 9, 0, 0, 0}, "12-27-1992", true},
        ResetCase{"a Sunday before 1994", LocalTime{1992, 12, 27, 9, 0, 0, 0}, "12-26-1992", false}));

// The first closing on a Monday stamps the day file; the next start that
// day keeps the list, so the caller who just played is refused.
TEST(WeeklyReset, AfterTheFirstCloseOfAMondayTheListStays) {
  GameFolder folder;
  folder.Write("ratbon.day", DayFile("01-14-2024"));
  folder.Write("ratbon.dat", ScoreFile({{"Jane Roe", 5, "01-14-2024"}}));
  {
    GameRun first(kMonday);
    first.Online(folder, "Jane Roe");
    first.Type("Q");
    ASSERT_EQ(first.Play(), End::Exited);
    EXPECT_EQ(first.ts.s.game.Account, 100);
  }
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile("01-15-2024"));
  LocalTime later = kMonday;
  later.hour = 18;
  GameRun second(later);
  second.Online(folder, "Jane Roe");
  ASSERT_EQ(second.Play(), End::Waiting);
  EXPECT_EQ(second.ts.ScreenText(6, 16, 63), "Rattlebones 1.5 may be played only once per day.");
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Jane Roe\",100,\"01-15-2024\"");
}

// ---- admission -------------------------------------------------------------

struct NoticeLine {
  int row, col;
  const char* text;
  uint8_t attr;
};

struct AdmissionCase {
  const char* what;
  Listed listed;                 // first record of ratbon.dat
  bool admitted;
  int32_t account;               // admitted: the account the caller starts with
  std::vector<NoticeLine> notice;  // refused: what the notice shows
};

const std::vector<NoticeLine> kOncePerDay = {
    {6, 16, "Rattlebones 1.5 may be played only once per day.", 0x0E},
    {8, 21, "Please try Rattlebones again tomorrow.", 0x02},
    {10, 30, "Have a pleasant day.", 0x03}};
const std::vector<NoticeLine> kWaitForMonday = {
    {6, 10, "You ended with a score of less than 10 last time you played.", 0x0E},
    {10, 18, "You must wait until Monday to play again.", 0x0B},
    {14, 20, "Perhaps Monday will be your lucky day!", 0x02}};

void PrintTo(const AdmissionCase& c, std::ostream* os) { *os << c.what; }

class AdmissionTest : public ::testing::TestWithParam<AdmissionCase> {};

// Wednesday: no reset. The local caller is "SysOp".
TEST_P(AdmissionTest, AdmitsOrShowsTheNotice) {
  const AdmissionCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kTuesdayText));
  folder.Write("ratbon.dat", ScoreFile({{"Ann Other", 300, "01-02-2024"}, c.listed}));
  GameRun run(kWednesday);
  TextScreen atWait;
  run.AtWait([&] {
    atWait = run.ts.console.Screen();
    if (!c.admitted) run.Type("\r");
  });
  const End end = run.Play();
  if (c.admitted) {
    ASSERT_EQ(end, End::Waiting) << c.what;
    EXPECT_TRUE(OnMenu(run.ts)) << c.what;
    EXPECT_EQ(run.ts.s.game.Account, c.account) << c.what;
    return;
  }
  ASSERT_EQ(end, End::Exited) << c.what;
  for (const NoticeLine& l : c.notice) {
    const std::string text = l.text;
    EXPECT_EQ(RowText(atWait, l.row, l.col, l.col + static_cast<int>(text.size()) - 1), text) << c.what;
    EXPECT_EQ(atWait.At(l.row, l.col).attr, l.attr) << c.what;
  }
  // The closing steps record the listed score and stamp today's date; the
  // record keeps the name as the list spells it.
  EXPECT_EQ(RecordOf(folder, c.listed.name),
            "\"" + c.listed.name + "\"," + std::to_string(c.listed.score) + ",\"" + kWednesdayText + "\"")
      << c.what;
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile(kWednesdayText)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AdmissionTest,
    ::testing::Values(
        AdmissionCase{"played today", {"SysOp", 500, kWednesdayText}, false, 0, kOncePerDay},
        AdmissionCase{"played today and ended below 10", {"SysOp", 5, kWednesdayText}, false, 0,
                      kOncePerDay},
        AdmissionCase{"ended with 9", {"SysOp", 9, kTuesdayText}, false, 0, kWaitForMonday},
        AdmissionCase{"ended with 10", {"SysOp", 10, kTuesdayText}, true, 10, {}},
        AdmissionCase{"a score of yesterday", {"SysOp", 250, kTuesdayText}, true, 250, {}},
        // The caller is the caller whatever the letter case, and a blank an
        // older run stored after the name hides nobody.
        AdmissionCase{"other letter case ended below 10", {"SYSOP", 5, kTuesdayText}, false, 0,
                      kWaitForMonday},
        AdmissionCase{"other letter case played today", {"sysop", 5, kWednesdayText}, false, 0,
                      kOncePerDay},
        AdmissionCase{"other letter case is found with its score", {"SYSOP", 70, kTuesdayText}, true,
                      70, {}},
        AdmissionCase{"a stored trailing blank played today", {"SysOp ", 9, kWednesdayText}, false, 0,
                      kOncePerDay}));

// ---- the ANSI check --------------------------------------------------------

struct AnsiCase {
  const char* what;
  std::vector<Listed> listed;
  std::vector<std::string> keys;  // one per wait
  End end;
  int32_t account;
  std::string janeRecord;  // her line in ratbon.dat afterwards; "" when not listed
};

void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.what; }

class AnsiCheckTest : public ::testing::TestWithParam<AnsiCase> {};

// Jane Roe's terminal never answers the cursor-position request.
TEST_P(AnsiCheckTest, AsksUntilYesOrNo) {
  const AnsiCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kTuesdayText));
  folder.Write("ratbon.dat", ScoreFile(c.listed));
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe", false);
  for (const std::string& k : c.keys) run.TypeAtWait(k);
  ASSERT_EQ(run.Play(), c.end) << c.what;

  const std::string& sent = run.ts.com.sent;
  EXPECT_EQ(Count(sent, "This Door requires ANSI.SYS compatibility for cursor positioning."),
            c.keys.size())
      << c.what;
  EXPECT_EQ(Count(sent, "Yes, play the game.  No, return to BBS.  (Y/N)"), c.keys.size()) << c.what;
  EXPECT_EQ(run.ts.s.game.Account, c.account) << c.what;
  if (c.end == End::Waiting) {
    EXPECT_NE(sent.find("Choose One:"), std::string::npos) << c.what;
    return;
  }
  EXPECT_EQ(RecordOf(folder, "Jane Roe"), c.janeRecord) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnsiCheckTest,
    ::testing::Values(
        // A caller who declines keeps the listed score instead of a 0.
        AnsiCase{"N keeps the listed score",
                 {{"Bob Smith", 900, "01-01-2024"}, {"Jane Roe", 250, "01-10-2024"}},
                 {"N"},
                 End::Exited,
                 250,
                 "\"Jane Roe\",250,\"01-17-2024\""},
        AnsiCase{"n, not listed, is recorded with 0", {}, {"n"}, End::Exited, 0, ""},
        AnsiCase{"other keys ask again", {}, {"x", "5", "N"}, End::Exited, 0, ""},
        AnsiCase{"Y plays anyway", {}, {"Y"}, End::Waiting, 100, ""},
        AnsiCase{"y plays anyway with the listed score", {{"Jane Roe", 70, "01-10-2024"}}, {"y"},
                 End::Waiting, 70, ""}));

// A declining caller recorded with 0 enters a list whose last place is
// below 0.
TEST(AnsiCheck, DecliningUnlistedCallerEntersTheListWithZero) {
  GameFolder folder;
  folder.Write("ratbon.day", DayFile(kTuesdayText));
  std::vector<Listed> low;
  for (int i = 0; i < 10; ++i) low.push_back({"Low " + std::to_string(i), -5 - i, "01-01-2024"});
  folder.Write("ratbon.dat", ScoreFile(low));
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe", false);
  run.TypeAtWait("N");
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Jane Roe\",0,\"" + kWednesdayText + "\"");
}

}  // namespace
}  // namespace rb::gametest
