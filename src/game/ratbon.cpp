#include "game/ratbon.h"

#include "door/exit_door.h"
#include "door/init_door.h"
#include "door/input.h"
#include "door/state.h"
#include "screen/display.h"
#include "screen/helpers.h"

namespace rb {

// Until the game lands: start, show a framed screen, return to the BBS.
void RunRattlebones(Session& s, const std::string& commandTail) {
  s.program.ProgramTitle = "Rattlebones";
  s.program.ProgramStem = "RATBON";
  s.program.ProgramVersion = " Ver. 1.5";
  InitDoor(s, commandTail);
  DetectTerminal(s);
  ClrScr(s);
  BoxIt(s, 1, 1, 22, 79, 2, 6, 0, 0, 0, 32, 0, "  Rattlebones  ", 14, 0);
  Display(s, "{Welcome{ to *`Rattlebones`, the dice door.", 2, 0, 0, 0, 10, 20, 0, 0, 0, 1);
  PressEnter(s);
  ExitDoor(s, "Y");
}

}  // namespace rb
