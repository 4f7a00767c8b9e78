// The dice game played through the program's entry on fixed dice and
// scripted keys: the outcome of a turn, the bet prompt's checks, redrawing
// and the instructions in the middle of a turn, quitting from the bet
// prompt, how the game ends, and where the board and the pips stand.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "game/game_run.h"

namespace rb::gametest {
namespace {

// The date text of kMonday; ListSysop stamps the day file with it so each start counts as a Monday
// that has already closed once, and the checks of ratbon.dat expect it as the date a closing
// records.
const std::string kToday = "01-15-2024";  // kMonday
// ExpectBox counts a cell as a pip exactly when its attribute equals this value, so every other
// cell of a die's box must carry a different attribute.
constexpr uint8_t kPipAttr = 0x70;        // black on light grey
// ExpectBox expects the lower half block on a box's top row and on each pip, and the full block on
// every other cell.
constexpr char kLowerHalf = '\xDC', kFullBlock = '\xDB';

// The local sysop listed with `score`. The day file says a run closed
// today already, so no Monday reset wipes the list.
void ListSysop(const GameFolder& folder, int32_t score) {
  // With the day file at today, the start finds a run already closed this Monday and keeps the
  // list instead of wiping it.
  folder.Write("ratbon.day", DayFile(kToday));
  // The listed date lies a week before kToday, so the once-per-day rule lets the sysop in; every
  // score passed here is at least 10, so the Monday rule does too.
  folder.Write("ratbon.dat", ScoreFile({{"SysOp", score, "01-08-2024"}}));
}

// `n` turns that each end in a tie at the smallest bet; returns their keys.
std::string TieTurns(GameRun& run, int n) {
  // Each tie turn queues 1+2 against 2+1, totals of 3 with no double, so the account stays put;
  // its keys are the bet of 10, Enter, and a blank for the key the result waits for.
  std::string keys;
  for (int i = 0; i < n; ++i) {
    // Dice are queued in the order the turns roll them, so these come before any turn the caller
    // queues afterwards.
    run.dice.Turn(1, 2, 2, 1);
    keys += "10\r ";
  }
  return keys;
}

bool OnCompletionScreen(const TestSession& ts) {
  // The leading blank is part of the expected text, so the row must read exactly this from column
  // 9.
  return ts.ScreenText(19, 9, 37) == " You have completed the game.";
}

// ---- the outcome of a turn -------------------------------------------------

struct OutcomeCase {
  // p1 and p2 are the caller's dice, h1 and h2 the house's; a double counts only for the caller,
  // e.g. 3,3 against 5,6 loses twice the bet of 20, so 100 becomes 60.
  const char* what;
  int p1, p2, h1, h2;
  const char* bet;
  int32_t account;     // after the turn, from 100
  const char* label;   // row 20 from column 12
  uint8_t labelAttr;
  const char* amount;  // row 20 from column 22
  const char* tune;    // nullptr: none
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTest, ChangesTheAccountAndSaysSo) {
  const OutcomeCase& c = GetParam();
  GameFolder folder;
  GameRun run;
  run.dice.Turn(c.p1, c.p2, c.h1, c.h2);
  // B begins the game from the menu; the run then stops at the result's key wait, which Play
  // reports as Waiting.
  run.Type(std::string("B") + c.bet + "\r");
  ASSERT_EQ(run.Play(), End::Waiting) << c.what;
  const TestSession& ts = run.ts;

  EXPECT_EQ(ts.s.game.Account, c.account) << c.what;
  EXPECT_EQ(ts.ScreenText(20, 12, 21), c.label) << c.what;
  EXPECT_EQ(ts.At(20, 12).attr, c.labelAttr) << c.what;
  std::string amount = c.amount;
  // The amount field spans columns 22 to 39, 18 cells, so padding with blanks also checks that
  // nothing stands after the number.
  amount.resize(18, ' ');
  EXPECT_EQ(ts.ScreenText(20, 22, 39), amount) << c.what;
  std::string account = std::to_string(c.account);
  // "Your Account:   " takes 16 of the 29 cells from column 12 to 40; the other 13 hold the number
  // and must otherwise be blank.
  account.resize(13, ' ');
  EXPECT_EQ(ts.ScreenText(19, 12, 40), "Your Account:   " + account) << c.what;
  EXPECT_EQ(ts.ScreenText(21, 50, 74), "Press Any Key To Continue") << c.what;
  std::vector<std::pair<int, int>> tune;
  // With no tune expected the list stays empty, so a tie must sound nothing at all.
  if (c.tune) tune = TuneNotes({c.tune});
  EXPECT_EQ(Heard(ts.speaker), tune) << c.what;
}

// Worked cases: 6+5=11 beats 1+2=3, so a bet of 30 makes 130; 2,2 against 1,3 is a double against
// an equal total of 4 and changes nothing; losing a bet of 100 leaves exactly 0.
INSTANTIATE_TEST_SUITE_P(
    Turns, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"caller's double loses twice the bet", 3, 3, 5, 6, "20", 60, "You Lost: ", 0x0F,
                    "40", kLossTune},
        OutcomeCase{"caller's double wins twice the bet", 3, 3, 2, 3, "20", 140, "You Won:  ", 0x8F,
                    "40", kWinTune},
        OutcomeCase{"the house's double changes nothing", 4, 2, 3, 3, "20", 100, "It's A Tie", 0x0F,
                    "", nullptr},
        OutcomeCase{"a double that ties wins nothing", 2, 2, 1, 3, "20", 100, "It's A Tie", 0x0F, "",
                    nullptr},
        OutcomeCase{"higher total wins the bet", 6, 5, 1, 2, "30", 130, "You Won:  ", 0x8F, "30",
                    kWinTune},
        OutcomeCase{"lower total loses the bet", 1, 2, 6, 6, "30", 70, "You Lost: ", 0x0F, "30",
                    kLossTune},
        OutcomeCase{"the whole account lost", 1, 2, 6, 6, "100", 0, "You Lost: ", 0x0F, "100",
                    kLossTune}));

// ---- the bet prompt --------------------------------------------------------

struct BetCase {
  const char* what;
  std::string typed;
  // A tie leaves the account at 100, so the Bet field is the only sign of the stake that was
  // taken.
  int32_t bet;          // the stake taken; 0 when refused
  const char* message;  // refused: row 21 from column 12
  const char* shown;    // refused for the account: row 21 from column 28
};

void PrintTo(const BetCase& c, std::ostream* os) { *os << c.what; }

class BetTest : public ::testing::TestWithParam<BetCase> {};

// A new caller has 100. The dice tie, so the stake is what was taken.
TEST_P(BetTest, TakesOrRefusesTheAmount) {
  const BetCase& c = GetParam();
  GameFolder folder;
  GameRun run;
  // The dice tie, so a taken bet changes nothing but the Bet field and sounds no tune.
  run.dice.Turn(1, 2, 2, 1);
  run.Type("B" + c.typed + "\r");
  ASSERT_EQ(run.Play(), End::Waiting) << c.what;
  const TestSession& ts = run.ts;
  if (c.bet != 0) {
    EXPECT_EQ(ts.s.game.Bet, c.bet) << c.what;
    EXPECT_EQ(ts.ScreenText(20, 12, 21), "It's A Tie") << c.what;
    EXPECT_TRUE(ts.speaker.notes.empty()) << c.what;
    return;
  }
  const std::string message = c.message;
  // The end column is 11 plus the message length, so exactly the message's cells are compared from
  // column 12.
  EXPECT_EQ(ts.ScreenText(21, 12, 11 + static_cast<int>(message.size())), message) << c.what;
  EXPECT_EQ(ts.At(21, 12).attr, 0x82) << c.what;  // green, blinking
  if (c.shown) {
    const std::string shown = c.shown;
    EXPECT_EQ(ts.ScreenText(21, 28, 27 + static_cast<int>(shown.size())), shown) << c.what;
    EXPECT_EQ(ts.At(21, 28).attr, 0x8E) << c.what;  // yellow, blinking
  }
  EXPECT_EQ(ts.ScreenText(21, 50, 74), "Press Any Key To Continue") << c.what;
  // Every refusal sounds the bet tune and leaves the account at 100.
  EXPECT_EQ(Heard(ts.speaker), TuneNotes({kBetTune})) << c.what;
  EXPECT_EQ(ts.s.game.Account, 100) << c.what;
}

// Worked rounding: 12.5 gives 12 and 13.5 gives 14, halves to the even number; "1 0" drops the
// inner blank and bets 10; 4294967306 must not wrap to 10 and is refused against the account of
// 100.
INSTANTIATE_TEST_SUITE_P(
    Amounts, BetTest,
    ::testing::Values(
        BetCase{"the minimum", "10", 10, nullptr, nullptr},
        BetCase{"the whole account", "100", 100, nullptr, nullptr},
        BetCase{"a half rounds down to even", "12.5", 12, nullptr, nullptr},
        BetCase{"a half rounds up to even", "13.5", 14, nullptr, nullptr},
        BetCase{"leading blanks", "   50", 50, nullptr, nullptr},
        BetCase{"trailing blanks", "50  ", 50, nullptr, nullptr},
        BetCase{"blanks inside", "1 0", 10, nullptr, nullptr},
        BetCase{"one below the minimum", "9", 0, "Bet must be 10 or more.", nullptr},
        BetCase{"text is a bet of 0", "lots", 0, "Bet must be 10 or more.", nullptr},
        BetCase{"nothing typed", "", 0, "Bet must be 10 or more.", nullptr},
        BetCase{"a negative amount", "-20", 0, "Bet must be 10 or more.", nullptr},
        BetCase{"a negative amount beyond 32 bits", "-99999999999999", 0,
                "Bet must be 10 or more.", nullptr},
        BetCase{"one above the account", "101", 0, "You Don't Have", "101"},
        // The prompt takes 15 characters; the rest are refused with the bell.
        BetCase{"an amount beyond 32 bits", "99999999999999999999", 0, "You Don't Have",
                "999999999999999"},
        BetCase{"2^32 + 10 is no bet of 10", "4294967306", 0, "You Don't Have", "4294967306"},
        BetCase{"an exponent beyond every number", "1e999", 0, "You Don't Have", "1e999"}));

TEST(BetPrompt, AfterARefusalTheMessageGoesAndTheBetIsAskedAgain) {
  GameFolder folder;
  GameRun run;
  run.dice.Turn(1, 2, 2, 1);
  run.Type("B9\r");
  // This blank answers the refusal's key wait; the next wait is the bet prompt asked again.
  run.TypeAtWait(" ");  // the refusal's key
  run.AtWait([&] {
    // Columns 12 to 74 are 63 cells, the whole stretch that held the message and the key prompt.
    EXPECT_EQ(run.ts.ScreenText(21, 12, 74), std::string(63, ' '));
    // The prompt is drawn again with its 15-cell entry field blank.
    EXPECT_EQ(run.ts.ScreenText(20, 12, 42), "Amount of bet: $" + std::string(15, ' '));
    run.Type("10\r");
  });
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_EQ(run.ts.s.game.Bet, 10);
  EXPECT_EQ(run.ts.ScreenText(20, 12, 21), "It's A Tie");
}

// A score can grow past what 32 bits hold only by a long streak of doubled
// wins; the account stops at the largest value instead of ending the run.
TEST(BetPrompt, AHugeDoubledWinDoesNotEndTheRun) {
  GameFolder folder;
  // 6,6 against 1,1 is the caller's double winning twice the bet: 2,000,000,000 plus 4,000,000,000
  // is beyond 2147483647, where the account is expected to stop.
  ListSysop(folder, 2000000000);
  GameRun run;
  run.dice.Turn(6, 6, 1, 1);
  run.Type("B2000000000\r");
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_EQ(run.ts.s.game.Account, 2147483647);
  EXPECT_EQ(run.ts.ScreenText(20, 12, 21), "You Won:  ");
}

// ---- R and I: the same turn again ------------------------------------------

struct SameTurnCase {
  const char* what;
  // The turn whose bet prompt receives the keys; turn 20 is the last, after which no further turn
  // is rolled.
  int turn;
  const char* keys;  // at that turn's bet prompt
  bool instructions;
};

void PrintTo(const SameTurnCase& c, std::ostream* os) { *os << c.what; }

class SameTurnTest : public ::testing::TestWithParam<SameTurnCase> {};

TEST_P(SameTurnTest, ShowsTheSameTurnWithTheSameDice) {
  const SameTurnCase& c = GetParam();
  GameFolder folder;
  folder.Write("ratbon.sc2", "HOW TO PLAY\r\n");
  GameRun run;
  // The B and the tie turns are typed ahead, so the first wait is the bet prompt of the turn under
  // test.
  const std::string keys = "B" + TieTurns(run, c.turn - 1);
  // 5+1 against 4+2 ties at 6, so the turn shown again leaves the account at 100.
  run.dice.Turn(5, 1, 4, 2);  // the turn shown again: a tie, 6 all
  const bool last = c.turn == 20;
  // Only before turn 20 does another turn follow, so only then are its dice queued.
  if (!last) run.dice.Turn(1, 2, 2, 1);
  run.Type(keys);

  TextScreen before, again;
  bool instructionsShown = false;
  run.AtWait([&] {
    before = run.ts.console.Screen();
    run.Type(c.keys);
  });
  if (c.instructions) {
    run.AtWait([&] {
      instructionsShown = ScreenHas(run.ts.console.Screen(), "HOW TO PLAY");
      run.Type(" ");
    });
  }
  run.AtWait([&] {
    again = run.ts.console.Screen();
    EXPECT_EQ(run.ts.s.game.TurnNumber, c.turn);
    run.Type("10\r");
  });
  // Passes the tie's result key, leading to the next turn's prompt or, after turn 20, the
  // completion screen.
  run.TypeAtWait(" ");
  ASSERT_EQ(run.Play(), End::Waiting) << c.what;

  EXPECT_EQ(instructionsShown, c.instructions) << c.what;
  std::vector<std::string> rowsBefore = ProgramRows(before), rowsAgain = ProgramRows(again);
  // Only the first 22 rows, which hold the board, are compared between the two screens.
  rowsBefore.resize(22);
  rowsAgain.resize(22);
  EXPECT_EQ(rowsAgain, rowsBefore) << c.what;
  // The number with its leading blank stands from column 16.
  const std::string turnLine = c.turn < 10 ? "Turn 7  of 20." : "Turn 20 of 20.";
  EXPECT_EQ(RowText(again, 18, 12, 25), turnLine) << c.what;
  // Column 25 on row 7 is offset (2,5) in the box at (5,20), the centre pip of a 5.
  EXPECT_EQ(again.At(7, 25).attr, kPipAttr) << c.what;  // caller's first die: 5
  // Offset (1,2) in the box at (5,50) is the top-left pip of a 4.
  EXPECT_EQ(again.At(6, 52).attr, kPipAttr) << c.what;  // house's first die: 4
  // A redraw rolls nothing new; for turn 7 the rolled turns are 1 to 8, so 8 reseeds and 32 draws,
  // and for turn 20 they are 20 and 80.
  const int turnsRolled = last ? c.turn : c.turn + 1;
  EXPECT_EQ(run.dice.draws, 4 * turnsRolled) << c.what;
  EXPECT_EQ(run.dice.reseeds, turnsRolled) << c.what;
  if (last) {
    EXPECT_TRUE(OnCompletionScreen(run.ts)) << c.what;
    EXPECT_EQ(run.ts.s.game.TurnNumber, 20) << c.what;
  } else {
    EXPECT_EQ(run.ts.ScreenText(20, 12, 27), "Amount of bet: $") << c.what;
    EXPECT_EQ(run.ts.s.game.TurnNumber, c.turn + 1) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BetPrompt, SameTurnTest,
    ::testing::Values(SameTurnCase{"R redraws turn 7", 7, "R\r", false},
                      SameTurnCase{"r redraws turn 7", 7, "r\r", false},
                      SameTurnCase{"R redraws turn 20", 20, "R\r", false},
                      SameTurnCase{"I shows the instructions, then turn 7", 7, "I\r", true},
                      SameTurnCase{"i in turn 20", 20, "i\r", true}));

TEST(BetPrompt, QuitRecordsTheAccountAndShowsTheTopTen) {
  GameFolder folder;
  ListSysop(folder, 100);
  GameRun run;
  // 3+4=7 beats 1+1=2, so the bet of 20 takes the account from 100 to 120.
  run.dice.Turn(3, 4, 1, 1);  // wins 20
  run.dice.Turn(2, 2, 2, 2);
  // Bet 20 and Enter, a blank for the result's key, then q and Enter at turn 2's bet prompt.
  run.Type("B20\r q\r");
  bool topTenShown = false;
  // The top-ten screen waits for a key; Enter then ends the run, which Play reports as Exited.
  run.AtWait([&] {
    topTenShown = ScreenHas(run.ts.console.Screen(), "Last updated on") &&
                  ScreenHas(run.ts.console.Screen(), "120");
    run.Type("\r");
  });
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_TRUE(topTenShown);
  EXPECT_EQ(run.ts.s.game.Account, 120);
  const std::vector<std::string> dat = FileLines(folder.Read("ratbon.dat"));
  // The score file keeps ten records, and the sysop's line leads it with the new score and today's
  // date.
  ASSERT_EQ(dat.size(), 10u);
  EXPECT_EQ(dat[0], "\"SysOp\",120,\"" + kToday + "\"");
  EXPECT_EQ(folder.Read("ratbon.day"), DayFile(kToday));
}

// ---- the end of the game ---------------------------------------------------

TEST(GameEnd, ANegativeAccountIsShownThenRecordedAsZero) {
  GameFolder folder;
  ListSysop(folder, 15);
  GameRun run;
  // 15 less twice 15 leaves -15; the second turn's dice are queued because turn 2 is rolled before
  // the account is checked.
  run.dice.Turn(3, 3, 5, 6);  // a double that loses: 30
  run.dice.Turn(1, 1, 1, 1);
  run.Type("B15\r");
  run.AtWait([&] {
    EXPECT_EQ(run.ts.ScreenText(19, 28, 31), "-15 ");
    EXPECT_EQ(run.ts.s.game.Account, -15);
    run.Type(" ");
  });
  bool completed = false;
  run.AtWait([&] {
    completed = OnCompletionScreen(run.ts);
    EXPECT_EQ(run.ts.ScreenText(19, 52, 55), "-15 ");
    // Any key on the completion screen ends the run, and the negative account is recorded as 0.
    run.Type("R");
  });
  ASSERT_EQ(run.Play(), End::Exited);
  EXPECT_TRUE(completed);
  EXPECT_EQ(run.ts.s.game.Account, 0);
  EXPECT_EQ(run.ts.s.game.TurnNumber, 2);
  EXPECT_EQ(FileLines(folder.Read("ratbon.dat"))[0], "\"SysOp\",0,\"" + kToday + "\"");
}

struct MinimumCase {
  // 1+2 against 3+3 is a plain loss of the bet of 10: 20 leaves 10, enough for another turn, while
  // 19 leaves 9, which ends the game.
  int32_t listed;  // loses 10 in turn 1
  bool playsOn;
};

void PrintTo(const MinimumCase& c, std::ostream* os) { *os << "listed " << c.listed; }

class MinimumAccountTest : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(MinimumAccountTest, TheNextTurnNeedsTen) {
  GameFolder folder;
  ListSysop(folder, GetParam().listed);
  GameRun run;
  run.dice.Turn(1, 2, 3, 3);
  run.dice.Turn(1, 2, 2, 1);
  run.Type("B10\r ");
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_EQ(run.ts.s.game.Account, GetParam().listed - 10);
  EXPECT_EQ(run.ts.s.game.TurnNumber, 2);
  EXPECT_EQ(run.dice.draws, 8);  // turn 2 is rolled before the account is looked at
  if (GetParam().playsOn) {
    EXPECT_EQ(run.ts.ScreenText(20, 12, 27), "Amount of bet: $");
  } else {
    EXPECT_TRUE(OnCompletionScreen(run.ts));
  }
}

INSTANTIATE_TEST_SUITE_P(Account, MinimumAccountTest,
                         ::testing::Values(MinimumCase{20, true}, MinimumCase{19, false}));

TEST(GameEnd, TheTwentiethTurnLeadsToTheCompletionScreen) {
  GameFolder folder;
  GameRun run;
  // Twenty tie turns end with the account still 100, which the completion screen shows from column
  // 52.
  run.Type("B" + TieTurns(run, 20));
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_TRUE(OnCompletionScreen(run.ts));
  EXPECT_EQ(run.ts.s.game.TurnNumber, 20);
  EXPECT_EQ(run.dice.draws, 80);  // no 21st turn was rolled
  EXPECT_EQ(run.ts.ScreenText(19, 52, 55), "100 ");
}

// ---- where things stand ----------------------------------------------------

struct BoxCorner {
  int row, col;
};
// Player's first, player's second, house's first, house's second.
constexpr BoxCorner kBoxes[4] = {{5, 20}, {10, 20}, {5, 50}, {10, 50}};

// The pips of each face as (row, column) from the box's top-left corner.
const std::set<std::pair<int, int>> kFaces[7] = {
    {},
    {{2, 5}},
    {{2, 3}, {2, 7}},
    {{2, 2}, {2, 5}, {2, 8}},
    {{1, 2}, {1, 8}, {3, 2}, {3, 8}},
    {{1, 2}, {1, 8}, {2, 5}, {3, 2}, {3, 8}},
    {{1, 2}, {1, 8}, {1, 5}, {3, 2}, {3, 5}, {3, 8}},
};

// Every cell of a die's box: its top row of half blocks, full blocks below,
// and the pips as half blocks in black on light grey.
void ExpectBox(const TextScreen& screen, BoxCorner box, int face) {
  // A box is 5 rows by 11 columns, checked cell by cell from its corner.
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 11; ++c) {
      const Cell cell = screen.At(box.row + r, box.col + c);
      const bool pip = kFaces[face].count({r, c}) != 0;
      SCOPED_TRACE(::testing::Message() << "face " << face << " at row " << box.row + r
                                        << ", column " << box.col + c);
      // The top row and each pip are the lower half block; every other cell is the full block.
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(pip || r == 0 ? kLowerHalf : kFullBlock));
      EXPECT_EQ(cell.attr == kPipAttr, pip);
    }
  }
}

class FaceTest : public ::testing::TestWithParam<int> {};

TEST_P(FaceTest, PipsStandWhereTheFaceTableSays) {
  const int face = GetParam();
  GameFolder folder;
  GameRun run;
  // All four dice show the same face, so each box must hold that face's pips after the turn.
  run.dice.Turn(face, face, face, face);
  run.Type("B10\r");
  ASSERT_EQ(run.Play(), End::Waiting);
  for (const BoxCorner& box : kBoxes) ExpectBox(run.ts.console.Screen(), box, face);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceTest, ::testing::Range(1, 7));

TEST(DiceBoxes, SecondDiceStayEmptyUntilTheBetIsTaken) {
  GameFolder folder;
  GameRun run;
  // At the bet prompt only the first dice are drawn: a 1 for the caller and a 3 for the house.
  run.dice.Turn(1, 2, 3, 6);
  run.Type("B");
  TextScreen atBet;
  run.AtWait([&] {
    atBet = run.ts.console.Screen();
    run.Type("10\r");
  });
  ASSERT_EQ(run.Play(), End::Waiting);
  EXPECT_EQ(atBet.At(7, 25).attr, kPipAttr);  // caller's first die: 1
  EXPECT_EQ(atBet.At(7, 25).ch, static_cast<uint8_t>(kLowerHalf));
  ExpectBox(atBet, kBoxes[0], 1);
  // Face 0 expects full blocks and no pip attribute throughout, as in an empty box.
  ExpectBox(atBet, kBoxes[1], 0);
  ExpectBox(atBet, kBoxes[2], 3);
  ExpectBox(atBet, kBoxes[3], 0);
  // Rows 11 and 13 at columns 52, 55 and 58 are offsets (1,2), (1,5), (1,8), (3,2), (3,5), (3,8)
  // in the box at (10,50): the six pips of the house's second die.
  for (int row : {11, 13}) {
    for (int col : {52, 55, 58}) EXPECT_EQ(run.ts.At(row, col).attr, kPipAttr) << row << "," << col;
  }
  // Once the bet is taken, the second dice show the queued 2 and 6.
  ExpectBox(run.ts.console.Screen(), kBoxes[1], 2);
  ExpectBox(run.ts.console.Screen(), kBoxes[3], 6);
}

// Builds a row fragment of n copies of one character for the expected board lines.
std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TEST(Board, RowsStartAtColumnOne) {
  GameFolder folder;
  GameRun run;
  run.dice.Turn(1, 2, 2, 1);
  run.Type("B");
  ASSERT_EQ(run.Play(), End::Waiting);
  const TestSession& ts = run.ts;
  const std::string v = "\xBA", sp13 = Rep(' ', 13), sp19 = Rep(' ', 19);
  // Row 1 is 78 characters: the frame ends at column 77 and column 78 must be blank.
  const std::string row1 = "\xC9" + Rep('\xCD', 28) + "\xB5" + "    Rattlebones    " + "\xC6" +
                           Rep('\xCD', 26) + "\xBB" + " ";
  ASSERT_EQ(row1.size(), 78u);
  EXPECT_EQ(ts.ScreenText(1, 1, 78), row1);
  EXPECT_EQ(ts.ScreenText(1, 35, 45), "Rattlebones");
  // Rows 2 to 17 span columns 1 to 77, with the frame's side character at both ends.
  EXPECT_EQ(ts.ScreenText(2, 1, 77), v + Rep(' ', 28) + "\xB3" + sp19 + "\xB3" + Rep(' ', 26) + v);
  EXPECT_EQ(ts.ScreenText(3, 1, 77), v + Rep(' ', 75) + v);
  const std::string open = "\xC9\xCD\xCD\xB5", close = "\xC6\xCD\xCD\xBB";
  EXPECT_EQ(ts.ScreenText(4, 1, 77), v + sp13 + open + " Player Dice " + close + Rep(' ', 9) +
                                         open + " House Dice  " + close + Rep(' ', 11) + v);
  EXPECT_EQ(ts.ScreenText(4, 20, 30), "Player Dice");
  EXPECT_EQ(ts.ScreenText(4, 50, 59), "House Dice");
  EXPECT_EQ(ts.ScreenText(15, 1, 77),
            v + sp13 + v + sp19 + v + Rep(' ', 9) + v + sp19 + v + Rep(' ', 11) + v);
  const std::string frameFoot = "\xC8" + Rep('\xCD', 19) + "\xBC";
  EXPECT_EQ(ts.ScreenText(16, 1, 77), v + sp13 + frameFoot + Rep(' ', 9) + frameFoot + Rep(' ', 11) + v);
  EXPECT_EQ(ts.ScreenText(17, 1, 77), v + Rep(' ', 75) + v);
  // Only the frame's edges are checked on rows 18 to 21, since the status lines fill their
  // middles.
  for (int row = 18; row <= 21; ++row) {
    EXPECT_EQ(ts.ScreenText(row, 1, 1), v) << row;
    EXPECT_EQ(ts.ScreenText(row, 77, 77), v) << row;
  }
  EXPECT_EQ(ts.ScreenText(22, 1, 77), "\xC8" + Rep('\xCD', 75) + "\xBC");
  EXPECT_EQ(ts.At(1, 1).attr, 0x06);

  // The turn number 1 is followed by two blanks, as the turn line keeps the number's column fixed.
  EXPECT_EQ(ts.ScreenText(18, 12, 25), "Turn 1  of 20.");
  EXPECT_EQ(ts.ScreenText(19, 12, 30), "Your Account:   100");
  EXPECT_EQ(ts.ScreenText(20, 12, 27), "Amount of bet: $");
  // The three key hints stand from column 50, on rows 18 to 20.
  EXPECT_EQ(ts.ScreenText(18, 50, 60), "Q)uit + <\xC4\xD9");
  EXPECT_EQ(ts.ScreenText(19, 50, 62), "R)edraw + <\xC4\xD9");
  EXPECT_EQ(ts.ScreenText(20, 50, 68), "I)nstructions + <\xC4\xD9");
}

}  // namespace
}  // namespace rb::gametest
