// The game's own state for one run, and the run as the game sees it: the
// door's Session with the game's state beside it. The door's routines take
// the Session part; the game's screens and files take the GameSession.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "door/state.h"

namespace rb {

struct ScoreRecord {
  std::string name;
  int32_t score = 0;
  std::string date;
};

struct GameState {
  std::array<ScoreRecord, 10> ScoreList{};
  std::string BulletinName;
  std::string LastDayDate;
  int32_t Account = 0;
  std::string AccountText;
  int16_t TurnNumber = 0;
  bool GameStarted = false;
  std::array<int16_t, 4> Dice{1, 1, 1, 1};
  int32_t Bet = 0;
  std::string BetText;
  bool Redrawing = false;
  std::string CallerLastDate;
  // The day ("MM-DD-YYYY") start-up made its decisions for: the weekly
  // reset, once per day, and every date the closing steps write, also
  // when the run closes after midnight.
  std::string RunDate;
};

struct GameSession : Session {
  using Session::Session;
  GameState game;
};

}  // namespace rb
