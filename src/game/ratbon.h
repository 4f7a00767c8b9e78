// The program's entry: names the game, starts the door, applies the daily
// rules and runs the menu and the game. Every way out ends the run.
#pragma once
#include <string>

namespace rb {

struct GameSession;

void RunRattlebones(GameSession& s, const std::string& commandTail);

}  // namespace rb
