/*
 * Shows the closing screen over the board's lower rows, with the final account as the score, and
 * waits for one key that chooses between the top ten and a return to the BBS. EndSession then
 * records the score, shows the top ten if asked, and exits the door.
 */
#include "base/numbers.h"
#include "door/exit_door.h"
#include "door/input.h"
#include "door/show_file.h"
#include "game/flow.h"
#include "game/game_files.h"
#include "game/game_state.h"
#include "screen/display.h"

namespace rb {

void CompletionScreen(GameSession& s) {
  struct Line {
    const char* text;
    int16_t fg, row, col;
  };
  const std::string blanks52(52, ' '), blanks63(63, ' ');
  // Blanks the turn line at row 18 before the closing text is written over rows 19 and 20.
  Display(s.out, blanks52, {.fg = 14, .row = 18, .col = 9, .markup = true});
  static const Line kLines[] = {
      {" You have completed the game.                   ", 14, 19, 9},
      {" Score:                    ", 14, 19, 44},
  };
  for (const Line& l : kLines)
    Display(s.out, l.text, {.fg = l.fg, .row = l.row, .col = l.col, .markup = true});
  Display(s.out, s.game.AccountText, {.fg = 2, .row = 19, .col = 52, .markup = true});
  Display(s.out, " Press *^L^ to Look at Scores.        ",
          {.fg = 14, .row = 20, .col = 9, .markup = true});
  Display(s.out, " Press *^R^ to Return to BBS. ",
          {.fg = 14, .row = 20, .col = 44, .markup = true});
  // Clears row 21, where the game's prompts stood.
  Display(s.out, blanks63, {.fg = 3, .row = 21, .col = 9, .markup = true});
  GetInput(s, {.maxLength = 1,
               .timeOut = 320,
               .echoFg = 3,
               .autoEnter = true,
               .promptFg = 3,
               .promptRow = 14,
               .promptCol = 24});
  // Any answer other than R, an empty one included, shows the top ten.
  EndSession(s, UpperCase(s.input.InputText) != "R");
}

void EndSession(GameSession& s, bool showTopTen) {
  // The screen is cleared first only when the top ten follows.
  if (showTopTen) ClrScr(s.out);
  // The score, the score file and the day file are written before the top
  // ten is shown: a caller who hangs up there has been recorded whole.
  RecordAndClose(s, s.game.Account);
  if (showTopTen) ShowTopTen(s, "N");
  ClrScr(s.out);
  ExitDoor(s, "Y");
}

}  // namespace rb
