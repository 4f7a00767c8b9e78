#include "door/exit_door.h"
#include "door/input.h"
#include "base/numbers.h"
#include "door/show_file.h"
#include "door/state.h"
#include "game/flow.h"
#include "game/game_files.h"
#include "screen/display.h"

namespace rb {

void CompletionScreen(Session& s) {
  struct Line {
    const char* text;
    int16_t fg, row, col;
  };
  const std::string blanks52(52, ' '), blanks63(63, ' ');
  Display(s.out, blanks52, 14, 0, 0, 0, 18, 9, 0, 0, 0, 1);
  static const Line kLines[] = {
      {" You have completed the game.                   ", 14, 19, 9},
      {" Score:                    ", 14, 19, 44},
  };
  for (const Line& l : kLines) Display(s.out, l.text, l.fg, 0, 0, 0, l.row, l.col, 0, 0, 0, 1);
  Display(s.out, s.game.AccountText, 2, 0, 0, 0, 19, 52, 0, 0, 0, 1);
  Display(s.out, " Press *^L^ to Look at Scores.        ", 14, 0, 0, 0, 20, 9, 0, 0, 0, 1);
  Display(s.out, " Press *^R^ to Return to BBS. ", 14, 0, 0, 0, 20, 44, 0, 0, 0, 1);
  Display(s.out, blanks63, 3, 0, 0, 0, 21, 9, 0, 0, 0, 1);
  GetInput(s, 1, 320, 3, 0, 1, "", 3, 0, 14, 24, 0);
  EndSession(s, UpperCase(s.input.InputText) != "R");
}

void EndSession(Session& s, bool showTopTen) {
  if (showTopTen) ClrScr(s.out);
  // The score, the score file and the day file are written before the top
  // ten is shown: a caller who hangs up there has been recorded whole.
  RecordAndClose(s, s.game.Account);
  if (showTopTen) ShowTopTen(s, "N");
  ClrScr(s.out);
  ExitDoor(s, "Y");
}

}  // namespace rb
