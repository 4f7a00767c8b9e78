/*
 * Runs the door's screens: the main menu, the top-ten score list and the instructions file.
 * RunScreens passes control between them and the game using the NextScreen value each screen
 * returns. Every screen takes the shared GameSession and reads or changes its output, input and
 * game state. RunScreens has no exit of its own, so its loop ends only when a called screen leaves
 * it.
 */
#include "base/numbers.h"
#include "bulletin/top_ten.h"
#include "door/input.h"
#include "door/show_file.h"
#include "game/flow.h"
#include "game/game_state.h"
#include "platform/dos_files.h"
#include "screen/box.h"
#include "screen/display.h"

namespace rb {

NextScreen MainMenu(GameSession& s) {
  BoxIt(s.out, {.top = 1,
                .left = 1,
                .bottom = 22,
                .right = 79,
                .style = 2,
                .frameFg = 6,
                .fillChar = 32,
                .shadow = 0,
                .title = "  Rattlebones  ",
                .titleFg = 14});
  BoxIt(s.out, {.top = 8,
                .left = 22,
                .bottom = 15,
                .right = 56,
                .style = 2,
                .frameFg = 6,
                .fillFg = 6,
                .fillChar = 32,
                .shadow = 0,
                .titleFg = 4,
                .titleBg = 1});
  static const char* const kLines[] = {"            ", "{B{)egin Game", "{I{)nstructions",
                                       "{L{)ook at Scores", "{Q{)uit to BBS"};
  // The five lines fill rows 9 to 13 inside the inner box, which spans rows 8 to 15. The blank
  // first line puts Begin Game on row 10, beside the Choose One prompt on that row.
  int16_t row = 9;
  for (const char* line : kLines)
    Display(s.out, line, {.fg = 2, .row = row++, .col = 40, .newLine = true, .markup = true});
  // Keys are upper-cased, so b works like B; any other answer asks again.
  for (;;) {
    GetInput(s, {.maxLength = 1,
                 .timeOut = 320,
                 .echoFg = 3,
                 .autoEnter = true,
                 .prompt = "Choose One:",
                 .promptFg = 2,
                 .promptRow = 10,
                 .promptCol = 27});
    const std::string key = UpperCase(s.input.InputText);
    if (key == "B") return NextScreen::Play;
    if (key == "L") return NextScreen::Scores;
    if (key == "I") return NextScreen::Instructions;
    if (key == "Q") EndSession(s, false);
  }
}

NextScreen LookAtScores(GameSession& s) {
  PostScore(s, s.game.Account);
  ShowTopTen(s, "N");
  ClrScr(s.out);
  return NextScreen::Menu;
}

NextScreen ShowInstructions(GameSession& s) {
  ClrScr(s.out);
  if (DosFileExists("ratbon.sc2")) ShowFile(s, "ratbon.sc2", 2, 1);
  ClrScr(s.out);
  // When asked for mid-game, the caller goes back to the game. Redrawing is set because the screen
  // was cleared just above.
  if (s.game.GameStarted) {
    s.game.Redrawing = true;
    return NextScreen::Play;
  }
  return NextScreen::Menu;
}

void RunScreens(GameSession& s, NextScreen next) {
  for (;;) {
    switch (next) {
      case NextScreen::Menu: next = MainMenu(s); break;
      case NextScreen::Play: next = PlayGame(s); break;
      case NextScreen::Instructions: next = ShowInstructions(s); break;
      case NextScreen::Scores: next = LookAtScores(s); break;
    }
  }
}

}  // namespace rb
