// Caller input and its watchdogs, on a fake clock with scripted keys.
#include "door/input.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "door/state.h"
#include "support/test_session.h"

namespace rb {
namespace {

class GetInputTest : public ::testing::Test {
 protected:
  // The caller enters with 60 minutes at a 38400 connection, with the door started at noon.
  // TimeAccounting then derives the time left before any test runs GetInput.
  GetInputTest() {
    ts.s.caller.EntryTimeLeft = 60;
    ts.s.caller.ConnectSpeed = "38400";
    ts.s.startup.DoorStartMinute = 12 * 60;
    TimeAccounting(ts.s);
  }
  // Runs GetInput; returns true when the run ended inside it.
  bool Run(int16_t maxLength, int32_t timeOut, int16_t autoEnter, int16_t echo) {
    // The end of a run surfaces as DoorExit, so Run turns that throw into true.
    try {
      GetInput(ts.s, {.maxLength = maxLength,
                      .timeOut = timeOut,
                      .echoFg = 12,
                      .autoEnter = autoEnter == 1,
                      .promptFg = 2,
                      .echo = echo == 1});
    } catch (const DoorExit&) {
      return true;
    }
    return false;
  }
  TestSession ts;
};

// With maxLength 1 and auto-enter, 'b' ends the call and 'x' is never read. Without echo the 'b'
// is never sent, yet the new line still moves row 5 to 6.
TEST_F(GetInputTest, HotKeyReturnsAfterOneKeyWithANewLineAndNoEcho) {
  ts.s.display.CursorRow = 5;
  ts.TypeAt(1, "bx");
  ASSERT_FALSE(Run(1, 320, 1, 0));
  EXPECT_EQ(ts.s.input.InputText, "b");
  EXPECT_EQ(ts.s.display.CursorRow, 6);
  EXPECT_EQ(ts.TakeSent().find('b'), std::string::npos);
}

// A time-out of 0 sets no time limit on the call. The fourth letter is refused with a bell, and
// only Enter ends the line.
TEST_F(GetInputTest, BellAtMaxLengthAndEnterStillEnds) {
  ts.TypeAt(1, "abcd\r");
  ASSERT_FALSE(Run(3, 0, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "abc");
  std::string sent = ts.TakeSent();
  EXPECT_NE(sent.find('\a'), std::string::npos);
  EXPECT_EQ(sent.find('d'), std::string::npos);
}

// Traced: 'a' is kept, 0x01 is ignored, and the lone Escape is ignored. 'b' is typed and then
// erased by DEL, with "\b \b" sent. 'c' is kept, 0xe9 is refused and 'd' is kept, giving "acd".
// The literal is split so no hex escape swallows the following letter.
TEST_F(GetInputTest, ControlCharactersIgnoredDelIsBackspaceHighBytesRefused) {
  ts.TypeAt(1, std::string("a\x01\x1b" "b\x7f" "c\xe9" "d\r"));
  ASSERT_FALSE(Run(0, 0, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "acd");
  EXPECT_NE(ts.TakeSent().find("\b \b"), std::string::npos);
}

// Both keys are ready at 1000 ms; only the local 'l' reaches InputText.
TEST_F(GetInputTest, LocalKeyWinsOverRemoteInTheSamePass) {
  ts.waiter.At(1000, [&] {
    ts.com.Type("r");
    ts.keyboard.Push("l");
  });
  ts.TypeAt(2, "\r");
  ASSERT_FALSE(Run(0, 0, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "l");
}

TEST_F(GetInputTest, WrapsPastColumn80AndBackspacesBackOverTheWrap) {
  ts.s.display.CursorRow = 5;
  ts.s.display.CursorCol = 60;
  // 19 letters reach column 79, the blank column 80... then "xyz" wraps.
  ts.TypeAt(1, "aaaaaaaaaaaaaaaaaaa bbbbb");
  ts.waiter.At(2000, [&] {
    EXPECT_EQ(ts.s.display.CursorRow, 6);
    // The six DELs erase the five b's and the blank, crossing back over the wrap to row 5, so
    // Enter leaves the cursor on row 6.
    ts.com.Type(std::string(6, '\x7f'));
  });
  ts.TypeAt(3, "\r");
  ASSERT_FALSE(Run(0, 0, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "aaaaaaaaaaaaaaaaaaa");
  EXPECT_EQ(ts.s.display.CursorRow, 6);  // after Enter's new line from row 5
}

// Starting at column 70 forces wraps, yet InputText holds no break or extra blank.
TEST_F(GetInputTest, WrappedTextComesBackWhole) {
  ts.s.display.CursorCol = 70;
  ts.TypeAt(1, "one two three four\r");
  ASSERT_FALSE(Run(0, 0, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "one two three four");
}

// The 2000 typed characters run past 20 wrapped lines. The call must still return, keeping more
// than 1400 characters.
TEST_F(GetInputTest, TwentyFirstWrappedLineIsRefusedNotFatal) {
  ts.s.display.CursorCol = 1;
  std::string words;
  for (int i = 0; i < 400; ++i) words += "word ";
  ts.TypeAt(1, words + "\r");
  ASSERT_FALSE(Run(0, 0, 0, 1));
  EXPECT_GT(ts.s.input.InputText.size(), 20u * 70u);
}

// Keys every 10 s do not restart the 320-second time-out: it counts from the call and returns "-1"
// within 3 s of its end.
TEST_F(GetInputTest, TimeOutReturnsMinusOneEvenWhileTyping) {
  for (int t = 10; t < 400; t += 10) ts.TypeAt(t, "x");
  ASSERT_FALSE(Run(0, 320, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "-1");
  EXPECT_GT(ts.waiter.ElapsedMs(), 320000);
  EXPECT_LT(ts.waiter.ElapsedMs(), 323000);
}

// No keys come, so the 300-second inactivity limit ends the run before the call's own 320-second
// time-out.
TEST_F(GetInputTest, InactivityEndsTheRunBeforeA320SecondTimeOut) {
  ts.s.caller.DropFileType = 5;  // nothing to write back
  EXPECT_TRUE(Run(1, 320, 1, 0));
  EXPECT_NE(ts.TakeSent().find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  EXPECT_GT(ts.waiter.ElapsedMs(), 300000);
  EXPECT_LT(ts.waiter.ElapsedMs(), 320000);
}

// The clock of seconds restarts at midnight; a span that crosses it still
// counts forward, so neither the inactivity limit nor a call's own time-out
// waits for a keystroke that never comes.
struct MidnightCase {
  const char* what;
  LocalTime start;
  bool typing;  // a key every 10 s for 400 s, with a 320-second time-out
};

void PrintTo(const MidnightCase& c, std::ostream* os) { *os << c.what; }

class SpansAcrossMidnight : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(SpansAcrossMidnight, CountForward) {
  const MidnightCase& c = GetParam();
  TestSession ts(c.start);
  ts.s.caller.DropFileType = 5;  // nothing to write back
  TimeAccounting(ts.s);
  if (c.typing) {
    for (int t = 10; t <= 400; t += 10) ts.TypeAt(t, "x");
  }
  // Set only when DoorExit escapes, which is how the idle cases end.
  bool ended = false;
  try {
    // The fields left out, maxLength and autoEnter among them, take their defaults.
    GetInput(ts.s, {.timeOut = c.typing ? 320 : 0, .echoFg = 12, .promptFg = 2, .echo = true});
  } catch (const DoorExit&) {
    ended = true;
  }
  if (c.typing) {
    EXPECT_FALSE(ended) << c.what;
    EXPECT_EQ(ts.s.input.InputText, "-1") << c.what;
    EXPECT_GT(ts.waiter.ElapsedMs(), 320000) << c.what;
    EXPECT_LT(ts.waiter.ElapsedMs(), 323000) << c.what;
  } else {
    EXPECT_TRUE(ended) << c.what;
    EXPECT_NE(ts.TakeSent().find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos)
        << c.what;
    EXPECT_GT(ts.waiter.ElapsedMs(), 300000) << c.what;
    EXPECT_LT(ts.waiter.ElapsedMs(), 320000) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SpansAcrossMidnight,
    ::testing::Values(
        MidnightCase{"idle from midday", LocalTime{2024, 1, 15, 12, 0, 0, 0}, false},
        MidnightCase{"idle from two minutes before midnight",
                     LocalTime{2024, 1, 15, 23, 58, 0, 0}, false},
        MidnightCase{"idle from the day's last second",
                     LocalTime{2024, 1, 15, 23, 59, 59, 500}, false},
        MidnightCase{"a time-out begun at midday", LocalTime{2024, 1, 15, 12, 0, 0, 0}, true},
        MidnightCase{"a time-out begun before midnight",
                     LocalTime{2024, 1, 15, 23, 58, 0, 0}, true}));

// Two minutes left lets the first call return on 'k'. Re-accounting with one minute makes the
// second call end the run.
TEST_F(GetInputTest, TimeLimitTwoMinutesStaysOneEnds) {
  ts.s.caller.DropFileType = 5;
  ts.s.caller.EntryTimeLeft = 2;
  TimeAccounting(ts.s);
  ts.TypeAt(1, "k");
  EXPECT_FALSE(Run(1, 0, 1, 0));
  ts.s.caller.EntryTimeLeft = 1;
  TimeAccounting(ts.s);
  // Drops the first call's output so the search sees only the second.
  ts.TakeSent();
  EXPECT_TRUE(Run(1, 0, 1, 0));
  EXPECT_NE(ts.TakeSent().find("Sorry, but your time has expired!"), std::string::npos);
}

// With FOSSIL, the port refresh that comes after 50 idle seconds rechecks the line without closing
// it. The key at 70 s lets that point pass.
TEST_F(GetInputTest, PortRefreshOnTheBbsLineClosesNothing) {
  ts.s.startup.UseFossil = 1;
  ts.TypeAt(70, "k");
  ASSERT_FALSE(Run(1, 0, 1, 0));
  EXPECT_GE(ts.com.rechecks, 1);
  EXPECT_EQ(ts.com.closes, 0);
  EXPECT_TRUE(ts.com.CarrierEventArmed());
}

// Without FOSSIL the refresh closes and reopens the port, one open per close, and leaves it open
// with its carrier event armed.
TEST_F(GetInputTest, PortRefreshAtFiftySecondsIdleKeepsTheCaller) {
  ts.TypeAt(70, "k");
  ASSERT_FALSE(Run(1, 0, 1, 0));
  EXPECT_GE(ts.com.closes, 1);
  EXPECT_EQ(ts.com.opens, ts.com.closes);
  EXPECT_TRUE(ts.com.IsOpen());
  EXPECT_TRUE(ts.com.CarrierEventArmed());
}

// The carrier drops at 2 s. Nothing more, such as a goodbye, goes to the lost caller, while the
// local screen shows "Carrier lost".
TEST_F(GetInputTest, CarrierLossEndsThroughExitDoorWithoutClosingScreen) {
  ts.s.caller.DropFileType = 5;
  ts.waiter.At(2000, [&] { ts.com.carrierDown = true; });
  EXPECT_TRUE(Run(1, 0, 1, 0));
  EXPECT_EQ(ts.TakeSent().find("Thank you"), std::string::npos);
  EXPECT_NE(ts.ScreenText(10, 20, 35).find("Carrier lost"), std::string::npos);
}

TEST_F(GetInputTest, FossilModeDropsTheCallersAsterisk) {
  ts.s.startup.UseFossil = 1;
  ts.TypeAt(1, "a*b\r");
  ASSERT_FALSE(Run(0, 0, 0, 1));
  EXPECT_EQ(ts.s.input.InputText, "ab");
}

// Thirty silent seconds allow at most 32 waits.
TEST_F(GetInputTest, HeadlessDoorReadsNoLocalKeysAndDoesNotSpin) {
  ts.TypeAt(30, "q");
  ASSERT_FALSE(Run(1, 0, 1, 0));
  // One wait per second of silence, not a busy loop.
  EXPECT_LE(ts.waiter.waits, 32);
}

TEST(SetKeyCode, OneAndTwoCharacterKeys) {
  TestSession ts;
  SetKeyCode(ts.s.input, "A");
  EXPECT_EQ(ts.s.input.LastCharCode, 65);
  SetKeyCode(ts.s.input, std::string("\0H", 2));
  // A two-byte key with a leading NUL takes its second byte times 256: 0x48 × 256 = 18432.
  EXPECT_EQ(ts.s.input.LastCharCode, 0x48 * 256);
}

// At 00:10, a logon at 23:50 gives 20 minutes online and a door start at 23:55 gives 15 in the
// door. The 60 entry minutes less 15 leave 45.
TEST(TimeAccounting, MinutesOnlineAcrossMidnight) {
  TestSession ts(LocalTime{2024, 1, 16, 0, 10, 0, 0});
  ts.s.caller.LogonMinute = 23 * 60 + 50;
  ts.s.caller.EntryTimeLeft = 60;
  ts.s.startup.DoorStartMinute = 23 * 60 + 55;
  TimeAccounting(ts.s);
  EXPECT_EQ(ts.s.caller.MinutesOnline, 20);
  EXPECT_EQ(ts.s.input.MinutesInDoor, 15);
  EXPECT_EQ(ts.s.input.TimeLeft, 45);
}

}  // namespace
}  // namespace rb
