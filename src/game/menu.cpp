#include "base/numbers.h"
#include "bulletin/top_ten.h"
#include "door/input.h"
#include "door/show_file.h"
#include "door/state.h"
#include "game/flow.h"
#include "platform/dos_files.h"
#include "screen/box.h"
#include "screen/display.h"

namespace rb {

NextScreen MainMenu(Session& s) {
  BoxIt(s.out, 1, 1, 22, 79, 2, 6, 0, 0, 0, 32, 0, "  Rattlebones  ", 14, 0);
  BoxIt(s.out, 8, 22, 15, 56, 2, 6, 0, 6, 0, 32, 0, "", 4, 1);
  static const char* const kLines[] = {"            ", "{B{)egin Game", "{I{)nstructions",
                                        "{L{)ook at Scores", "{Q{)uit to BBS"};
  int16_t row = 9;
  for (const char* line : kLines) Display(s.out, line, 2, 0, 0, 0, row++, 40, 1, 0, 0, 1);
  for (;;) {
    GetInput(s, 1, 320, 3, 0, 1, "Choose One:", 2, 0, 10, 27, 0);
    const std::string key = UpperCase(s.input.InputText);
    if (key == "B") return NextScreen::Play;
    if (key == "L") return NextScreen::Scores;
    if (key == "I") return NextScreen::Instructions;
    if (key == "Q") EndSession(s, false);
  }
}

NextScreen LookAtScores(Session& s) {
  PostScore(s, s.game.Account);
  ShowTopTen(s, "N");
  ClrScr(s.out);
  return NextScreen::Menu;
}

NextScreen ShowInstructions(Session& s) {
  ClrScr(s.out);
  if (DosFileExists("ratbon.sc2")) ShowFile(s, "ratbon.sc2", 2, 1);
  ClrScr(s.out);
  if (s.game.GameStarted) {
    s.game.Redrawing = true;
    return NextScreen::Play;
  }
  return NextScreen::Menu;
}

void RunScreens(Session& s, NextScreen next) {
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
