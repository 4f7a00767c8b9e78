/*
 * Starts the game for one caller: names the program, starts the door, reads its files and checks
 * the terminal, then applies the daily rules before handing over to the menu. The caller's saved
 * score and last date come from the first ScoreList entry that SameCaller matches. A listed caller
 * whose last date is the run date, or any caller whose account is below 10, sees a Notice and the
 * session is ended.
 */
#include "game/ratbon.h"

#include "base/caller_names.h"
#include "base/numbers.h"
#include "bulletin/top_ten.h"
#include "door/init_door.h"
#include "door/input.h"
#include "door/show_file.h"
#include "game/flow.h"
#include "game/game_files.h"
#include "game/game_state.h"
#include "platform/dos_files.h"
#include "screen/display.h"

namespace rb {
namespace {

constexpr int32_t kNewCallerAccount = 100;
constexpr int32_t kMinimumScore = 10;

struct Text {
  const char* text;
  int16_t fg, row, col;
};

void Notice(GameSession& s, const Text (&lines)[3]) {
  ClrScr(s.out);
  for (const Text& t : lines)
    Display(s.out, t.text, {.fg = t.fg, .row = t.row, .col = t.col, .markup = true});
  PressEnter(s);
}

// Terminals that did not answer the cursor-position request are asked
// whether to play anyway. Returns false when the caller declines.
bool AnsiCheck(GameSession& s) {
  // The flag is not changed inside the loop, so only Y or N leaves it. A terminal that answered
  // skips straight to the final return.
  while (!s.caller.AnsiTerminal) {
    ClrScr(s.out);
    Display(s.out, "This Door requires ANSI.SYS compatibility for cursor positioning.",
            {.fg = 15, .row = 1, .col = 1, .newLine = true, .markup = true});
    Display(s.out, "Do you want to try anyway?",
            {.fg = 15, .row = 2, .col = 1, .newLine = true, .markup = true});
    GetInput(s, {.maxLength = 1,
                 .timeOut = 320,
                 .echoFg = 3,
                 .autoEnter = true,
                 .prompt = "Yes, play the game.  No, return to BBS.  (Y/N)      ",
                 .promptFg = 2,
                 .promptRow = 10,
                 .promptCol = 27});
    const std::string key = UpperCase(s.input.InputText);
    if (key == "Y") return true;
    if (key == "N") return false;
  }
  return true;
}

}  // namespace

void RunRattlebones(GameSession& s, const std::string& commandTail) {
  s.program.ProgramTitle = "Rattlebones";
  s.program.ProgramStem = "RATBON";
  s.program.ProgramVersion = " Ver. 1.5";
  InitDoor(s, commandTail);
  GameState& g = s.game;
  // Reset before the menu runs, since ShowInstructions reads GameStarted to choose between
  // returning to the game and to the menu.
  g.TurnNumber = 0;
  g.GameStarted = false;
  StartupFiles(s);
  DetectTerminal(s);
  if (!AnsiCheck(s)) {
    // The closing steps record an account for everyone who leaves; one who
    // declines keeps the score the list already holds (0 when not listed).
    g.Account = ListedScore(s.program, s.caller.UserName).value_or(0);
    EndSession(s, false);
  }

  bool found = false;
  g.CallerLastDate.clear();
  for (const ScoreRecord& r : g.ScoreList) {
    if (SameCaller(r.name, s.caller.UserName)) {
      g.Account = r.score;
      g.CallerLastDate = r.date;
      found = true;
      break;
    }
  }
  if (g.CallerLastDate == g.RunDate) {
    Notice(s, {{"Rattlebones 1.5 may be played only once per day.", 14, 6, 16},
               {"Please try Rattlebones again tomorrow.", 2, 8, 21},
               {"Have a pleasant day.", 3, 10, 30}});
    EndSession(s, false);
  }
  // Set only after the date check. A caller who is not listed gets 100, which passes the minimum.
  // A listed caller with 9 is turned away and one with 10 plays, since the test is strictly less.
  if (!found) g.Account = kNewCallerAccount;
  if (g.Account < kMinimumScore) {
    Notice(s, {{"You ended with a score of less than 10 last time you played.", 14, 6, 10},
               {"You must wait until Monday to play again.", 11, 10, 18},
               {"Perhaps Monday will be your lucky day!", 2, 14, 20}});
    EndSession(s, false);
  }
  if (DosFileExists("ratbon.sc1")) ShowFile(s, "ratbon.sc1", 2, 1);
  ClrScr(s.out);
  RunScreens(s, NextScreen::Menu);
}

}  // namespace rb
