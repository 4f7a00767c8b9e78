// The game's screens and how they lead to one another. Each screen
// returns where the caller goes next instead of calling it, so choosing
// the instructions or redrawing the board a thousand times never deepens
// the stack. The closing steps (EndSession) end the run and never return.
#pragma once
#include <string>

namespace rb {

struct GameSession;
struct Session;

enum class NextScreen { Menu, Play, Instructions, Scores };

NextScreen MainMenu(GameSession& s);
NextScreen ShowInstructions(GameSession& s);
NextScreen LookAtScores(GameSession& s);
NextScreen PlayGame(GameSession& s);

[[noreturn]] void CompletionScreen(GameSession& s);
[[noreturn]] void EndSession(GameSession& s, bool showTopTen);

// Runs screens from `first` until the run ends.
[[noreturn]] void RunScreens(GameSession& s, NextScreen first);

// Plays a tune on the local speaker after what was shown so far has gone
// out, so the caller sees the dice while the tune takes its time.
void PlayGameTune(Session& s, const std::string& tune);

}  // namespace rb
