// A caller typing what no caller should, through the real door's line:
// control bytes, bytes above 127, escape sequences, kilobytes at once,
// lines far past the field, numbers no field can hold. The door must keep
// running, answer as it always does, and end with whole files.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

enum class Where { Menu, Bet };

// How the door must take a line typed at the bet prompt.
enum class Answer { Any, Refused, Played };

struct Torture {
  const char* name;
  Where where;
  std::string bytes;
  Answer answer = Answer::Any;
};

std::string AllControlBytes() {
  std::string s;
  for (int c = 0; c < 32; ++c) {
    if (c != 13) s.push_back(static_cast<char>(c));
  }
  return s + "\x11";  // XON last: an XOFF among them must not leave the line paused
}

std::string HighBytes() {
  std::string s;
  for (int c = 128; c < 256; ++c) s.push_back(static_cast<char>(c));
  return s;
}

std::string FastNonKeys(size_t n) {
  // No menu letter (B, I, L, Q) here: the menu must pass all of it over.
  const std::string pool = "0123456789!#$%&()*+,-./:;<=>?@[]^_{}~ACDEFGHJKMNOPRSTUVWXYZ";
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(pool[(i * 7919) % pool.size()]);
  return s;
}

const std::vector<Torture>& Tortures() {
  static const std::vector<Torture> t = {
      {"ControlBytesAtMenu", Where::Menu, AllControlBytes()},
      {"HighBytesAtMenu", Where::Menu, HighBytes()},
      // Cursor keys, function keys, reports and an OSC as terminals send
      // them, none holding a menu letter.
      {"EscapeSequencesAtMenu", Where::Menu,
       "\x1b[A\x1b[C\x1bOP\x1b[6n\x1b[24;80R\x1b]0;xyz\x07\x1b[?25h\x1b[999;999H\x1b[" +
           std::string(5000, '9') + "m\x1b"},
      {"FastTypingAtMenu", Where::Menu, FastNonKeys(4096)},
      // Fifteen fives are held, the rest refused with the bell.
      {"LongLineAtBet", Where::Bet, std::string(5000, '5') + "\r", Answer::Refused},
      {"HugeNumberAtBet", Where::Bet, "99999999999999999999999999999999\r", Answer::Refused},
      {"NegativeNumberAtBet", Where::Bet, "-99999999999\r", Answer::Refused},
      // Number forms the lenient reader may meet: exponents that overflow
      // any field, a "D" exponent, a hex prefix, 32-bit edges, a value
      // that would wrap round to a small bet in 32 bits.
      {"ExponentAtBet", Where::Bet, "1e999\r", Answer::Refused},
      {"NegativeExponentAtBet", Where::Bet, "-1E999\r", Answer::Refused},
      {"DoubleExponentAtBet", Where::Bet, "9D999\r", Answer::Refused},
      {"HexAtBet", Where::Bet, "&HFFFFFFFF\r", Answer::Refused},
      {"JustAbove32BitsAtBet", Where::Bet, "2147483648\r", Answer::Refused},
      {"JustBelow32BitsAtBet", Where::Bet, "-2147483649\r", Answer::Refused},
      {"WrapsToTenAtBet", Where::Bet, "4294967306\r", Answer::Refused},
      // Nothing but the digits is taken, and DEL erases: "12" is bet.
      {"ControlAndHighBytesAtBet", Where::Bet,
       AllControlBytes() + HighBytes() + "9\x7f\x7f" + "12\r", Answer::Played},
      // The keys type nothing (Delete erases nothing yet) and the request
      // is no key: "10" is bet.
      {"EscapeSequencesAtBet", Where::Bet, "\x1b[D\x1b[C\x1b[3~1\x1b[6n0\r", Answer::Played},
      {"FastTypingAtBet", Where::Bet, FastNonKeys(4096) + "\r"},
  };
  return t;
}

void PrintTo(const Torture& t, std::ostream* os) { *os << t.name; }

class BadInputKeys : public ::testing::TestWithParam<Torture> {};

// The caller's bad typing must leave a door that still answers: after it,
// the caller finds the way out as usual and the files are whole.
TEST_P(BadInputKeys, DoorKeepsRunningAndAnswers) {
  const Torture& t = GetParam();
  TempFolder f;
  WriteAll(f, GoodGameFiles());
  DoorRun run(RunIn(f));
  ASSERT_TRUE(ReachMenu(run)) << run.Received();
  if (t.where == Where::Bet) {
    run.Mark();
    run.Send("b");
    ASSERT_TRUE(run.WaitFor("Amount of bet: $"));
  }
  run.Mark();
  const size_t from = run.MarkPos();
  run.Send(t.bytes);
  if (t.where == Where::Menu) {
    // Still at the menu: the instructions and back.
    run.Send("i");
    ASSERT_TRUE(run.WaitFor("How to play")) << Tail(run.Received());
    run.Mark();
    ASSERT_TRUE(ReachMenu(run)) << Tail(run.Received());
    run.Mark();
    run.Send("q");
  } else {
    // The line was taken as a bet (refused or played) or is still being
    // typed; either way a fresh prompt comes after Enter and a key.
    bool fresh = false;
    for (int i = 0; i < 6 && !fresh; ++i) {
      const int got = run.WaitForAny({"To Continue", "Amount of bet: $"}, 3s);
      if (got == 0) {
        run.Mark();
        run.Send(" ");
      } else if (got == 1) {
        fresh = true;
      } else {
        run.Send("\r");
      }
    }
    ASSERT_TRUE(fresh) << Tail(run.Received());
    const std::string answer = run.Received().substr(from);
    const bool refused = answer.find("You Don't Have") != std::string::npos ||
                         answer.find("Bet must be") != std::string::npos;
    const bool played = answer.find("You Won") != std::string::npos ||
                        answer.find("You Lost") != std::string::npos ||
                        answer.find("It's A Tie") != std::string::npos;
    if (t.answer == Answer::Refused) {
      EXPECT_TRUE(refused && !played) << Tail(answer);
    } else if (t.answer == Answer::Played) {
      EXPECT_TRUE(played && !refused) << Tail(answer);
    }
    run.Mark();
    run.Send("q\r");
    ASSERT_TRUE(run.WaitFor(") to Continue")) << Tail(run.Received());
    run.Send("\r");
  }
  EXPECT_EQ(run.WaitExit(15s), 0);
  EXPECT_FALSE(f.Exists("LINTEL.ERR")) << f.Read("LINTEL.ERR");
  EXPECT_TRUE(IsDoorSys(f.Read("DOOR.SYS"), "Alice Caller"));
  std::vector<ScoreLine> dat;
  ASSERT_TRUE(ParseScoreFileStrict(f.Read("ratbon.dat"), dat));
  EXPECT_TRUE(std::any_of(dat.begin(), dat.end(), [](const ScoreLine& l) { return l.name == "Alice Caller"; }));
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadInputKeys, ::testing::ValuesIn(Tortures()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
