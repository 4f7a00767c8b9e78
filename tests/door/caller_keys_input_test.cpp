// The caller's cursor and function keys at the door's prompts: they type
// nothing, Delete erases, a wait for one key ends on them, and none of
// them ever acts as one of the sysop's keys.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "door/input.h"
#include "door/state.h"
#include "door/status_line.h"
#include "support/test_session.h"

namespace rb {
namespace {

struct PromptCase {
  const char* name;
  int16_t maxLength;
  int16_t autoEnter;
  std::string typed;  // by the caller, all at once
  std::string want;   // InputText
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

// What the caller's screen shows of the door's output: its own cursor and
// colour sequences taken out.
std::string Visible(const std::string& sent) {
  std::string out;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b' && i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
      continue;
    }
    out.push_back(sent[i]);
  }
  return out;
}

class CallerKeysAtPrompts : public ::testing::TestWithParam<PromptCase> {
 protected:
  CallerKeysAtPrompts() {
    ts.s.caller.EntryTimeLeft = 60;
    ts.s.caller.ConnectSpeed = "38400";
    ts.s.caller.SecurityLevel = 100;
    ts.s.caller.DropFileType = 1;
    ts.s.startup.DoorStartMinute = 12 * 60;
    ts.s.caller.LogonMinute = 12 * 60;
    StatusLine(ts.s);
  }
  TestSession ts;
};

TEST_P(CallerKeysAtPrompts, TypeNothingAndActForNoSysop) {
  const PromptCase& c = GetParam();
  ts.TypeAt(1, c.typed);
  ts.TypeAt(5, "\r");  // ends a text prompt the keys left open
  const int16_t timeLeft = ts.s.input.TimeLeft;
  GetInput(ts.s, {.maxLength = c.maxLength,
                  .timeOut = 320,
                  .echoFg = 12,
                  .autoEnter = c.autoEnter == 1,
                  .promptFg = 2,
                  .echo = true});
  EXPECT_EQ(ts.s.input.InputText, c.want);
  const std::string shown = Visible(ts.TakeSent());
  EXPECT_EQ(shown.find_first_of("[~;"), std::string::npos) << "a sequence's bytes were echoed: "
                                                          << shown;
  // Up, Down, Left, Right, F8, F9, F10 and ALT-X from the caller's line are
  // the caller's keys: no time, level, flag, display, chat or end.
  EXPECT_EQ(ts.s.input.SysopTimeAdjust, 0);
  EXPECT_EQ(ts.s.input.TimeLeft, timeLeft);
  EXPECT_EQ(ts.s.caller.SecurityLevel, 100);
  EXPECT_EQ(ts.s.caller.SysopNextFlag, "");
  EXPECT_TRUE(ts.s.caller.LocalDisplay);
  EXPECT_EQ(ts.s.input.ChatActive, 0);
  EXPECT_EQ(ts.s.input.HelpShown, 0);
}

const std::string kSysopKeysAsCallerSends =
    "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[19~\x1b[20~\x1b[21~\x1b[H\x1bOR\x1bOS\x1b[18~";

INSTANTIATE_TEST_SUITE_P(
    Keys, CallerKeysAtPrompts,
    ::testing::Values(
        PromptCase{"ArrowAtTextPromptTypesNothing", 15, 0, "1\x1b[A" "2\r", "12"},
        PromptCase{"DeleteErasesLikeBackspace", 15, 0, "123\x1b[3~\r", "12"},
        PromptCase{"FunctionKeysAtTextPrompt", 15, 0, "\x1bOP\x1b[15~\x1b[1;5D\x1b[K\x1bOt" "7\r",
                   "7"},
        PromptCase{"SysopKeysFromTheCallerAtTextPrompt", 15, 0, kSysopKeysAsCallerSends + "5\r",
                   "5"},
        PromptCase{"ArrowEndsAWaitForOneKey", 1, 1, "\x1b[B" "q", "\x1b"},
        PromptCase{"FunctionKeyEndsAWaitForOneKey", 1, 1, "\x1b[19~", "\x1b"},
        PromptCase{"EscapeThenLetterIsAltXForNoOne", 1, 1, "\x1bx", "x"},
        PromptCase{"LateCursorReportIsNoKey", 1, 1, "\x1b[12;40R" "b", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallerKeysLoneEscape, IsIgnoredAndTheWaitGoesOn) {
  TestSession ts;
  ts.s.caller.EntryTimeLeft = 60;
  ts.s.caller.ConnectSpeed = "38400";
  TimeAccounting(ts.s);
  ts.TypeAt(1, "\x1b");
  ts.TypeAt(3, "b");
  GetInput(ts.s, {.maxLength = 1, .timeOut = 320, .echoFg = 12, .autoEnter = true, .promptFg = 2});
  EXPECT_EQ(ts.s.input.InputText, "b");
  // Told from a sequence within tens of milliseconds, not at the next
  // second's mark: the wait after the Escape is short.
  EXPECT_GE(ts.waiter.ElapsedMs(), 3000);
  EXPECT_LT(ts.waiter.ElapsedMs(), 3200);
}

}  // namespace
}  // namespace rb
