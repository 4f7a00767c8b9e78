/*
 * Runs the dice game on a drawn board: each turn rolls four dice, shows the first die of each
 * side, takes a bet, reveals the second dice, and Outcome settles the bet against the account. All
 * game state lives in the session's GameState. Redrawing is set when the caller asks for a redraw
 * or the instructions, and it makes the next pass repeat the current turn without counting it or
 * rolling again. PlayGame loops until a bet answer asks for the instructions. The turn limit, an
 * account that is too small and the quit answer leave through the closing steps, which never
 * return.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/numbers.h"
#include "door/input.h"
#include "game/flow.h"
#include "game/game_state.h"
#include "platform/music.h"
#include "screen/display.h"

namespace rb {
namespace {

// Code-page 437 bytes of the board.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC',
               kDouble = '\xCD', kVertical = '\xBA', kBracketLeft = '\xB5', kBracketRight = '\xC6',
               kThin = '\xB3', kThinLine = '\xC4', kCorner = '\xD9', kLowerHalf = '\xDC',
               kFull = '\xDB';

constexpr const char* kBetTune = "t110 l8 ms mn o1 f d";
constexpr const char* kWinTune = "t110 l8 ms mn o3 c l6 g l8 e";
constexpr const char* kLossTune = "t110 l8 ms mn o1 d c";
// PlayGame ends the game when a new turn would start with TurnNumber already at this value, so
// turns 1 to 20 are played.
constexpr int16_t kLastTurn = 20;
// The smallest bet TakeBet accepts; an account below it at the start of a turn ends the game.
constexpr int32_t kMinimumBet = 10;

std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Rows 2, 3 and 5-22 come to 77 columns, the two outer sides plus 75 inside; row 5, for example,
// is 1+13+1+19+1+9+1+19+1+11+1. Rows 5-15 give the sides of the two 19-column dice frames, and row
// 16 closes them.
std::string BoardRow(int row) {
  const std::string v(1, kVertical);
  if (row == 1) {
    return kTopLeft + Rep(kDouble, 28) + kBracketLeft + "    {Rattlebones{    " + kBracketRight +
           Rep(kDouble, 26) + kTopRight + " ";
  }
  if (row == 2) return v + Rep(' ', 28) + kThin + Rep(' ', 19) + kThin + Rep(' ', 26) + v;
  if (row == 4) {
    // Row 4 opens each frame with a corner, two double lines and a bracket around its title.
    const std::string open = std::string(1, kTopLeft) + kDouble + kDouble + kBracketLeft;
    const std::string close = std::string(1, kBracketRight) + kDouble + kDouble + kTopRight;
    return v + Rep(' ', 13) + open + " *`Player Dice` " + close + Rep(' ', 9) + open +
           " *`House Dice`  " + close + Rep(' ', 11) + v;
  }
  if (row >= 5 && row <= 15) {
    return v + Rep(' ', 13) + v + Rep(' ', 19) + v + Rep(' ', 9) + v + Rep(' ', 19) + v +
           Rep(' ', 11) + v;
  }
  if (row == 16) {
    const std::string frame = kBottomLeft + Rep(kDouble, 19) + kBottomRight;
    return v + Rep(' ', 13) + frame + Rep(' ', 9) + frame + Rep(' ', 11) + v;
  }
  if (row == 22) return kBottomLeft + Rep(kDouble, 75) + kBottomRight;
  return v + Rep(' ', 75) + v;  // rows 3 and 17-21
}

void DrawBoard(GameSession& s) {
  ClrScr(s.out);
  for (int16_t row = 1; row <= 22; ++row)
    Display(s.out, BoardRow(row), {.fg = 6, .row = row, .col = 2, .centre = true, .markup = true});
  // Each hint ends in a return symbol built from a thin horizontal line and a corner.
  const std::string enter = std::string("}<") + kThinLine + kCorner + "}";
  Display(s.out, "}Q})uit + " + enter, {.fg = 2, .row = 18, .col = 50, .markup = true});
  Display(s.out, "}R})edraw + " + enter, {.fg = 2, .row = 19, .col = 50, .markup = true});
  Display(s.out, "}I})nstructions + " + enter, {.fg = 2, .row = 20, .col = 50, .markup = true});
  // On a redraw AccountText keeps the text it already holds; otherwise it is rebuilt from Account.
  if (!s.game.Redrawing) s.game.AccountText = DecimalText(s.game.Account);
}

// Top-left corners of the four dice boxes: player's first, player's
// second, house's first, house's second.
constexpr int16_t kBoxRow[4] = {5, 10, 5, 10};
constexpr int16_t kBoxCol[4] = {20, 20, 50, 50};

// A box is one row of lower-half blocks over four full-block rows, each 11 columns wide, so pips
// placed 1-3 rows down land on the solid part.
void DrawEmptyBox(GameSession& s, int die) {
  const int16_t r = kBoxRow[die], c = kBoxCol[die];
  Display(s.out, "*}" + Rep(kLowerHalf, 11) + "}", {.fg = 3, .row = r, .col = c, .markup = true});
  for (int16_t i = 1; i <= 4; ++i) {
    Display(s.out, "*}" + Rep(kFull, 11) + "}",
            {.fg = 3, .row = static_cast<int16_t>(r + i), .col = c, .markup = true});
  }
}

void DrawFace(GameSession& s, int die) {
  struct Pip {
    int8_t dr, dc;
  };
  // Pip offsets from the box's top-left corner, indexed by face value, with index 0 unused. Face
  // 5, for instance, has four corners plus the centre at row offset 2, column offset 5.
  static const std::vector<Pip> kFaces[7] = {
      {},
      {{2, 5}},
      {{2, 3}, {2, 7}},
      {{2, 2}, {2, 5}, {2, 8}},
      {{1, 2}, {1, 8}, {3, 2}, {3, 8}},
      {{1, 2}, {1, 8}, {2, 5}, {3, 2}, {3, 8}},
      {{1, 2}, {1, 8}, {1, 5}, {3, 2}, {3, 5}, {3, 8}},
  };
  const int face = s.game.Dice[die];
  // A value outside 1-6 leaves the box blank rather than reading past the table.
  if (face < 1 || face > 6) return;
  for (const Pip& p : kFaces[face]) {
    // Each pip is a lower-half block on background 7, drawn over the box's full blocks.
    Display(s.out, std::string(1, kLowerHalf),
            {.bg = 7,
             .row = static_cast<int16_t>(kBoxRow[die] + p.dr),
             .col = static_cast<int16_t>(kBoxCol[die] + p.dc),
             .markup = true});
  }
}

void Roll(GameSession& s) {
  // The generator is reseeded from the clock's seconds before every roll of all four dice.
  s.random->Reseed(ClockSeconds(s.platform.clock));
  for (int i = 0; i < 4; ++i) {
    double r = s.random->Next();
    // floor(r*6)+1 maps r in [0,1) to 1-6; r=0.5, for example, gives 4. The clamp keeps the face
    // in range even if r reaches 1 or goes negative.
    int face = static_cast<int>(std::floor(r * 6)) + 1;
    s.game.Dice[i] = static_cast<int16_t>(face < 1 ? 1 : (face > 6 ? 6 : face));
  }
}

void WaitAnyKey(GameSession& s, const char* prompt) {
  // One key ends the wait without Enter; the prompt stands at row 21, column 50, beside the key
  // hints.
  GetInput(s, {.maxLength = 1,
               .timeOut = 320,
               .echoFg = 12,
               .autoEnter = true,
               .prompt = prompt,
               .promptFg = 2,
               .promptRow = 21,
               .promptCol = 50});
}

void BetRefused(GameSession& s, bool tooSmall) {
  PlayGameTune(s, kBetTune);
  if (tooSmall) {
    Display(s.out, "Bet must be %{10{ or more.",
            {.fg = 2, .blink = true, .bell = true, .row = 21, .col = 12, .markup = true});
  } else {
    Display(s.out, "You Don't Have             ",
            {.fg = 2, .blink = true, .bell = true, .row = 21, .col = 12, .markup = true});
    // The refused amount follows the label, which is padded with blanks to clear older text.
    Display(s.out, s.game.BetText, {.fg = 14, .blink = true, .row = 21, .col = 28, .markup = true});
  }
  WaitAnyKey(s, "Press %}Any Key} To Continue");
  // Sixty-three blanks from column 12 reach column 74, so they clear both the message and the
  // prompt at column 50.
  Display(s.out, Rep(' ', 63), {.fg = 12, .row = 21, .col = 12, .markup = true});
}

enum class BetOutcome { Placed, Redraw, Instructions };

BetOutcome TakeBet(GameSession& s) {
  GameState& g = s.game;
  for (;;) {
    // Clears the previous prompt and answer before asking again.
    Display(s.out, Rep(' ', 31), {.fg = 12, .row = 20, .col = 12, .markup = true});
    GetInput(s, {.maxLength = 15,
                 .timeOut = 320,
                 .echoFg = 12,
                 .prompt = "Amount of bet: $",
                 .promptFg = 2,
                 .promptRow = 20,
                 .promptCol = 12,
                 .echo = true});
    // Set on any answer, including the one-letter commands.
    g.GameStarted = true;
    const std::string answer = UpperCase(s.input.InputText);
    if (answer == "R") {
      // Redrawing makes PlayGame's next pass skip the turn count and the roll, so the same dice
      // come back.
      g.Redrawing = true;
      // The sysop's terminal is repainted whole as well, whatever it shows.
      s.platform.console.RedrawAll();
      return BetOutcome::Redraw;
    }
    if (answer == "I") {
      g.Redrawing = true;
      return BetOutcome::Instructions;
    }
    // EndSession never returns, so Q never reaches the amount parsing.
    if (answer == "Q") EndSession(s, true);
    g.BetText = TrimRight(s.input.InputText);
    // An amount beyond 32 bits is simply more than the caller has (or
    // less than the minimum); it never ends the run.
    g.Bet = static_cast<int32_t>(RoundClamped(LenientValue(g.BetText)));
    // With Account 300, "5" is refused as too small, "500" is refused as more than the caller has,
    // and "300" is placed. After each refusal the loop asks again.
    if (g.Bet < kMinimumBet) {
      BetRefused(s, true);
    } else if (g.Bet > g.Account) {
      BetRefused(s, false);
    } else {
      return BetOutcome::Placed;
    }
  }
}

// The account is a 32-bit score; a lucky streak of doubled wins saturates
// it instead of overflowing.
int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

void Outcome(GameSession& s) {
  GameState& g = s.game;
  const int player = g.Dice[0] + g.Dice[1];
  const int house = g.Dice[2] + g.Dice[3];
  // Doubles on the player's dice double the stake, and the doubled amount replaces Bet for
  // settling and display. For example, with a bet of 50, player 3+3 and house 2+1, Bet becomes 100
  // and the account gains 100.
  int64_t stake = g.Bet;
  if (g.Dice[0] == g.Dice[1]) stake *= 2;
  g.Bet = Saturate(stake);
  if (house < player) {
    g.Account = Saturate(static_cast<int64_t>(g.Account) + g.Bet);
    g.BetText = DecimalText(g.Bet);
    PlayGameTune(s, kWinTune);
    Display(s.out, "You Won:  ",
            {.fg = 15, .blink = true, .bell = true, .row = 20, .col = 12, .markup = true});
    // Eighteen blanks clear an older amount before the new one is written at the same column.
    Display(s.out, Rep(' ', 18), {.fg = 15, .row = 20, .col = 22, .markup = true});
    Display(s.out, g.BetText, {.fg = 15, .row = 20, .col = 22, .markup = true});
  } else if (house > player) {
    g.Account = Saturate(static_cast<int64_t>(g.Account) - g.Bet);
    g.BetText = DecimalText(g.Bet);
    PlayGameTune(s, kLossTune);
    Display(s.out, "You Lost: ", {.fg = 15, .row = 20, .col = 12, .markup = true});
    Display(s.out, Rep(' ', 18), {.fg = 15, .row = 20, .col = 22, .markup = true});
    Display(s.out, g.BetText, {.fg = 15, .row = 20, .col = 22, .markup = true});
  } else {
    // A tie moves no money; the blanks erase any earlier amount.
    Display(s.out, "It's A Tie", {.fg = 15, .row = 20, .col = 12, .markup = true});
    Display(s.out, Rep(' ', 18), {.fg = 15, .row = 20, .col = 22, .markup = true});
  }
  g.AccountText = DecimalText(g.Account);
  // Clears the old account figure before the label and the new value are drawn again.
  Display(s.out, Rep(' ', 15), {.fg = 2, .row = 19, .col = 26, .markup = true});
  Display(s.out, "Your Account: ", {.fg = 2, .row = 19, .col = 12, .markup = true});
  Display(s.out, g.AccountText, {.fg = 14, .row = 19, .col = 28, .markup = true});
}

}  // namespace

void PlayGameTune(Session& s, const std::string& tune) {
  // The console, the serial line and the output wait are all dealt with before the tune, which
  // would otherwise hold back what was just drawn.
  s.platform.console.Present();
  s.platform.com.Flush();
  CheckOutputWait(s);
  // A tune takes its time; after a hang-up that time is not the door's.
  if (CallerGone(s)) return;
  PlayTune(s.platform.speaker, tune);
}

NextScreen PlayGame(GameSession& s) {
  GameState& g = s.game;
  for (;;) {  // one pass per board drawing
    DrawBoard(s);
    for (;;) {  // one pass per turn
      // The limit check comes before the increment, so turn 20 is played and the next pass finds
      // 20 and ends the game. A redraw pass skips both, so the current turn is neither ended nor
      // counted twice.
      if (!g.Redrawing && g.TurnNumber == kLastTurn) CompletionScreen(s);
      if (!g.Redrawing) ++g.TurnNumber;
      Display(s.out, "Turn    of 20.", {.fg = 2, .row = 18, .col = 12, .markup = true});
      Display(s.out, " " + DecimalText(g.TurnNumber),
              {.fg = 2, .row = 18, .col = 16, .markup = true});
      if (!g.Redrawing) Roll(s);
      // A negative account is raised to 0 before the minimum check; below 10, the game ends before
      // a bet is asked.
      if (g.Account < 0) g.Account = 0;
      if (g.Account < kMinimumBet) CompletionScreen(s);
      Display(s.out, "Your Account: ", {.fg = 2, .row = 19, .col = 12, .markup = true});
      Display(s.out, g.AccountText, {.fg = 14, .row = 19, .col = 28, .markup = true});
      // Cleared only after the header and roll have been skipped, so the rest of the pass runs as
      // a normal turn.
      g.Redrawing = false;
      for (int die = 0; die < 4; ++die) DrawEmptyBox(s, die);
      // Only the first die of each side is visible while the caller bets.
      DrawFace(s, 0);
      DrawFace(s, 2);
      const BetOutcome bet = TakeBet(s);
      // A redraw leaves the turn loop so the outer loop repaints the board; the instructions leave
      // PlayGame with Redrawing still set for the return.
      if (bet == BetOutcome::Redraw) break;
      if (bet == BetOutcome::Instructions) return NextScreen::Instructions;
      DrawFace(s, 1);
      DrawFace(s, 3);
      Outcome(s);
      WaitAnyKey(s, "Press %{Any Key{ To Continue");
      // Erases the 26-column prompt at row 21, column 50.
      Display(s.out, Rep(' ', 26), {.fg = 12, .row = 21, .col = 50, .markup = true});
    }
  }
}

}  // namespace rb
