// The main menu, the completion screen and the closing steps, run through
// the program's entry: the menu's keys in either case, keys that are no
// choice, the instructions and the top ten from the menu, the keys of the
// completion screen, and what the closing steps leave for the next run.
#include <gtest/gtest.h>

#include "game/game_run.h"

namespace rb::gametest {
namespace {

const std::string kToday = "01-17-2024";  // kWednesday
const std::string kYesterday = "01-16-2024";

// The menu counts as shown when row 10, columns 40 to 50, holds exactly the 11 characters of its
// first choice.
bool OnMenu(const TestSession& ts) { return ts.ScreenText(10, 40, 50) == "B)egin Game"; }
bool ShowsTopTen(const TextScreen& screen) { return ScreenHas(screen, "Last updated on"); }

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // Each search restarts one character past the last match, so overlapping matches count: "aaa"
  // holds "aa" twice.
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

std::string RecordOf(const GameFolder& folder, const std::string& name) {
  for (const std::string& line : FileLines(folder.Read("ratbon.dat"))) {
    // rfind at position 0 is a starts-with test on the quoted name plus comma, so a search for
    // "Jo" does not match a line for "Joe".
    if (line.rfind("\"" + name + "\",", 0) == 0) return line;
  }
  // An empty result means that no record line belongs to the name.
  return "";
}

// A Wednesday folder (no reset) with the given records.
void Prepare(const GameFolder& folder, const std::vector<Listed>& listed) {
  folder.Write("ratbon.day", DayFile(kYesterday));
  folder.Write("ratbon.dat", ScoreFile(listed));
}

// ---- the menu --------------------------------------------------------------

enum class Leads { Game, Instructions, TopTen, Quit };

struct MenuKeyCase {
  const char* key;
  Leads leads;
};

void PrintTo(const MenuKeyCase& c, std::ostream* os) { *os << "key " << c.key; }

class MenuKeyTest : public ::testing::TestWithParam<MenuKeyCase> {};

TEST_P(MenuKeyTest, EitherCaseChooses) {
  const MenuKeyCase& c = GetParam();
  GameFolder folder;
  Prepare(folder, {{"SysOp", 40, kYesterday}});
  folder.Write("ratbon.sc2", "HOW TO PLAY\r\n");
  GameRun run(kWednesday);
  run.dice.Turn(1, 2, 2, 1);
  run.Type(c.key);
  const End end = run.Play();
  const TextScreen& screen = run.ts.console.Screen();
  // Every choice except quit leaves the run waiting on input, so those cases check the screen;
  // quit ends the run and is checked through the SysOp record, which keeps its 40 and takes
  // today's date.
  switch (c.leads) {
    case Leads::Game:
      ASSERT_EQ(end, End::Waiting) << c.key;
      EXPECT_EQ(run.ts.ScreenText(20, 12, 27), "Amount of bet: $") << c.key;
      break;
    case Leads::Instructions:
      ASSERT_EQ(end, End::Waiting) << c.key;
      EXPECT_TRUE(ScreenHas(screen, "HOW TO PLAY")) << c.key;
      break;
    case Leads::TopTen:
      ASSERT_EQ(end, End::Waiting) << c.key;
      EXPECT_TRUE(ShowsTopTen(screen)) << c.key;
      break;
    case Leads::Quit:
      ASSERT_EQ(end, End::Exited) << c.key;
      EXPECT_EQ(RecordOf(folder, "SysOp"), "\"SysOp\",40,\"" + kToday + "\"") << c.key;
      break;
  }
}

// Each of the four choices appears once in lower case and once in upper case.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyTest,
                         ::testing::Values(MenuKeyCase{"b", Leads::Game}, MenuKeyCase{"B", Leads::Game},
                                           MenuKeyCase{"i", Leads::Instructions},
                                           MenuKeyCase{"I", Leads::Instructions},
                                           MenuKeyCase{"l", Leads::TopTen},
                                           MenuKeyCase{"L", Leads::TopTen},
                                           MenuKeyCase{"q", Leads::Quit},
                                           MenuKeyCase{"Q", Leads::Quit}));

TEST(Menu, AKeyThatIsNoChoiceLeavesTheMenuAsItWas) {
  GameFolder folder;
  Prepare(folder, {});
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  std::vector<TextScreen> shots;
  std::vector<std::string> sentAfter;
  for (const char* key : {"x", "5", "Z"}) {
    // The key is captured by value because the lambda runs after the loop has ended. Each wait
    // snapshots the screen, throws away what was sent so far, then types the next key that is no
    // choice.
    run.AtWait([&, key] {
      shots.push_back(run.ts.console.Screen());
      run.ts.TakeSent();
      run.Type(key);
    });
  }
  // This fourth wait, after the last key, keeps only what the third key caused to be sent.
  run.AtWait([&] {
    shots.push_back(run.ts.console.Screen());
    sentAfter.push_back(run.ts.TakeSent());
  });
  ASSERT_EQ(run.Play(), End::Waiting);
  // There are four snapshots: the menu before any key, then one after each of the three keys.
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_TRUE(OnMenu(run.ts));
  for (size_t i = 1; i < shots.size(); ++i) {
    EXPECT_EQ(ProgramRows(shots[i]), ProgramRows(shots[0])) << "after key " << i;
  }
  // Only the prompt is asked again: no clearing, no menu drawn anew.
  ASSERT_EQ(sentAfter.size(), 1u);
  // "[2J" is the body of the ANSI clear-screen sequence, so a count of zero means that the screen
  // was never cleared.
  EXPECT_EQ(Count(sentAfter[0], "[2J"), 0u);
  EXPECT_EQ(Count(sentAfter[0], "egin Game"), 0u);
  EXPECT_EQ(Count(sentAfter[0], "Choose One:"), 1u);
}

TEST(Menu, InstructionsWithoutTheirFileClearTwiceAndShowTheMenuAgain) {
  GameFolder folder;
  Prepare(folder, {});
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  TextScreen menu;
  std::string sent;
  run.AtWait([&] {
    menu = run.ts.console.Screen();
    run.ts.TakeSent();
    run.Type("I");
  });
  run.AtWait([&] { sent = run.ts.TakeSent(); });
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_TRUE(OnMenu(run.ts));
  EXPECT_EQ(ProgramRows(run.ts.console.Screen()), ProgramRows(menu));
  const size_t menuDrawn = sent.find("egin Game");
  ASSERT_NE(menuDrawn, std::string::npos);
  // Exactly two clears come before the menu text is drawn again, and no not-found notice appears,
  // even though this folder has no ratbon.sc2.
  EXPECT_EQ(Count(sent.substr(0, menuDrawn), "[2J"), 2u);
  EXPECT_EQ(sent.find("File not found!"), std::string::npos);
}

TEST(Menu, LookingAtScoresPutsANewCallerOnTheListBeforeAnyGame) {
  GameFolder folder;
  Prepare(folder, {});
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  run.Type("L");
  bool listedBeforeGame = false, shown = false;
  run.AtWait([&] {
    const std::vector<std::string> bul = FileLines(folder.Read("ratbon.bul"));
    // The check runs while the top ten is on screen, so the caller must already be in the 11-line
    // bulletin file before any game has been played.
    listedBeforeGame = bul.size() == 11 && bul[1] == " 100 ,Jane Roe";
    shown = ShowsTopTen(run.ts.console.Screen()) && ScreenHas(run.ts.console.Screen(), "Jane Roe");
    // Enter leaves the top ten for the menu, where the next wait quits with q.
    run.Type("\r");
  });
  run.AtWait([&] {
    EXPECT_TRUE(OnMenu(run.ts));
    run.Type("q");
  });
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_TRUE(listedBeforeGame);
  EXPECT_TRUE(shown);
  // Quitting writes the new caller as the first record, with 100 and today's date.
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"Jane Roe\",100,\"" + kToday + "\"");
}

// ---- quitting from the menu, and the next run that day ----------------------

struct QuitCase {
  const char* what;
  std::string name;
  std::vector<Listed> listed;
  std::string record;  // the caller's line in ratbon.dat after quitting
  // This flag says whether a second run later the same day must show the once-per-day refusal
  // instead of the menu.
  bool refusedLater;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.what; }

class QuitFromMenuTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitFromMenuTest, RecordsTheAccountAndToday) {
  const QuitCase& c = GetParam();
  GameFolder folder;
  Prepare(folder, c.listed);
  {
    GameRun first(kWednesday);
    first.Online(folder, c.name);
    first.Type("Q");
    ASSERT_EQ(first.Play(), End::Exited) << c.what;
    // Quitting from the menu goes straight out, with no top ten shown.
    EXPECT_FALSE(ShowsTopTen(first.ts.console.Screen())) << c.what;
  }
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], c.record) << c.what;
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile(kToday)) << c.what;

  // The second run is the same day at a later hour, so any refusal must come from the date stamped
  // by the first run.
  LocalTime later = kWednesday;
  later.hour = 20;
  GameRun second(later);
  second.Online(folder, c.name);
  ASSERT_EQ(second.Play(), End::Waiting) << c.what;
  // When the caller is refused, the refusal line fills row 6 and the menu must be absent;
  // otherwise the menu must be there.
  EXPECT_EQ(second.ts.ScreenText(6, 16, 63) == "Rattlebones 1.5 may be played only once per day.",
            c.refusedLater)
      << c.what;
  EXPECT_EQ(OnMenu(second.ts), !c.refusedLater) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Menu, QuitFromMenuTest,
    ::testing::Values(
        QuitCase{"a listed caller keeps the listed score", "Jane Roe",
                 {{"Jane Roe", 40, "01-09-2024"}}, "\"Jane Roe\",40,\"" + kToday + "\"", true},
        QuitCase{"a new caller is recorded with 100", "Jane Roe", {},
                 "\"Jane Roe\",100,\"" + kToday + "\"", true},
        // The list spells a new caller's name by its own rule; the caller
        // is still the caller, so the date is stamped and holds them back.
        QuitCase{"a new caller whose name the list spells differently", "JANE ROE", {},
                 "\"Jane Roe\",100,\"" + kToday + "\"", true}));

// ---- the completion screen -------------------------------------------------

struct CompletionKeyCase {
  const char* key;
  bool showsTopTen;
};

void PrintTo(const CompletionKeyCase& c, std::ostream* os) { *os << "key " << c.key; }

class CompletionKeyTest : public ::testing::TestWithParam<CompletionKeyCase> {};

// SysOp starts with 12 and loses 10: the game ends at turn 2's start.
TEST_P(CompletionKeyTest, AnyKeyButRShowsTheTopTen) {
  const CompletionKeyCase& c = GetParam();
  GameFolder folder;
  Prepare(folder, {{"SysOp", 12, kYesterday}});
  GameRun run(kWednesday);
  run.dice.Turn(1, 2, 3, 3);
  run.dice.Turn(1, 2, 2, 1);
  // The typed keys begin a game and bet 10; after the loss, 12 - 10 leaves the 2 that both the
  // completion screen and the record show.
  run.Type("B10\r ");
  TextScreen completion;
  bool topTen = false;
  // The first wait is the completion screen: it is snapshotted, then the case's key is typed. The
  // second wait sees where that key led, and Enter then leaves the top ten when it was shown.
  run.AtWait([&] {
    completion = run.ts.console.Screen();
    run.Type(c.key);
  });
  run.AtWait([&] {
    topTen = ShowsTopTen(run.ts.console.Screen());
    run.Type("\r");
  });
  ASSERT_EQ(run.Play(), End::Exited) << c.key;
  EXPECT_EQ(topTen, c.showsTopTen) << c.key;
  EXPECT_EQ(RecordOf(folder, "SysOp"), "\"SysOp\",2,\"" + kToday + "\"") << c.key;

  // Blank rows 18 and 21 frame the two text rows. Row 19 starts in 0x0E, bright yellow on black,
  // and the score sits in 0x02, green on black.
  EXPECT_EQ(RowText(completion, 18, 9, 60), std::string(52, ' '));
  EXPECT_EQ(RowText(completion, 19, 9, 43), " You have completed the game." + std::string(6, ' '));
  EXPECT_EQ(RowText(completion, 19, 44, 53), " Score: 2 ");
  EXPECT_EQ(completion.At(19, 9).attr, 0x0E);
  EXPECT_EQ(completion.At(19, 52).attr, 0x02);
  EXPECT_EQ(RowText(completion, 20, 9, 35), " Press L to Look at Scores.");
  EXPECT_EQ(RowText(completion, 20, 44, 70), " Press R to Return to BBS. ");
  EXPECT_EQ(RowText(completion, 21, 9, 71), std::string(63, ' '));
}

INSTANTIATE_TEST_SUITE_P(Keys, CompletionKeyTest,
                         ::testing::Values(CompletionKeyCase{"L", true},
                                           CompletionKeyCase{"x", true},
                                           CompletionKeyCase{"R", false},
                                           CompletionKeyCase{"r", false}));

// ---- runs that end without the closing steps ------------------------------

TEST(ClosingSteps, ALostCarrierRecordsNothing) {
  GameFolder folder;
  // The caller starts at 300, so the win of 100 brings the account in memory to 400.
  Prepare(folder, {{"Jane Roe", 300, kYesterday}});
  const std::string before = folder.Read("ratbon.dat");
  GameRun run(kWednesday);
  run.Online(folder, "Jane Roe");
  run.dice.Turn(3, 4, 1, 1);
  run.Type("B100\r");  // wins 100
  // The carrier drops at the first wait after the win, so the run exits without the closing steps.
  run.AtWait([&] { run.ts.com.carrierDown = true; });
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_EQ(run.ts.s.game.Account, 400);
  // Both files stay byte-for-byte as before: the 400 is never written and the day file still names
  // yesterday.
  EXPECT_EQ(folder.Read("ratbon.dat"), before);
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile(kYesterday));
}

}  // namespace
}  // namespace rb::gametest
