// GTUSER.BBS: the access letter, the words of the one line, the time left
// across midnight, and a line too short to hold its words.
#include "base/errors.h"
#include "dropfile/gtuser.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

// Each case pairs an access letter with the level expected for it. Read together, the table runs
// upper case from 52 ('A') down to 27 ('Z'), lower case from 26 down to 1, digits from 62 ('0')
// down to 53 ('9'), and puts any other byte at 63.
struct LevelCase {
  char access;
  int32_t level;
};

class GtUserSecurity : public ::testing::TestWithParam<LevelCase> {};

// The mapping is checked twice: once through GtSecurityLevel alone, and once through a full
// ParseGtUser line. The second check proves the parser takes the level from the first word and not
// from some other field.
TEST_P(GtUserSecurity, AccessLetterGivesTheLevel) {
  EXPECT_EQ(GtSecurityLevel(GetParam().access), GetParam().level);
  CallerRecord c;
  DropFileHeld h;
  // The other nine words are fixed and well formed, so only the access letter can change the
  // result.
  std::string line = std::string(1, GetParam().access) + " ANN BELL 0 2400 ANSI 03-14-24 60 45 14:20";
  ParseGtUser({line}, TestNow(), c, h);
  EXPECT_EQ(c.SecurityLevel, GetParam().level);
}

// The '\xb0' case feeds a byte with its high bit set, which is negative where char is signed. It
// must still land on 63, like '#'.
INSTANTIATE_TEST_SUITE_P(Letters, GtUserSecurity,
                         ::testing::Values(LevelCase{'A', 52}, LevelCase{'Z', 27},
                                           LevelCase{'a', 26}, LevelCase{'z', 1},
                                           LevelCase{'0', 62}, LevelCase{'9', 53},
                                           LevelCase{'#', 63}, LevelCase{'\xb0', 63}));

TEST(GtUserTest, WordsOfTheLine) {
  CallerRecord c;
  DropFileHeld h;
  // The held lines are pre-filled so the final check shows the parser empties them rather than
  // leaving them as they were.
  h.lines = {"stale"};
  // The padding at both ends must not shift the words. The speed word "2400,14400" splits at its
  // comma into port speed and connect speed.
  ParseGtUser({"  B ANN BELL 7 2400,14400 ANSI 03-14-24 60 45 14:20  "}, TestNow(), c, h);
  EXPECT_EQ(c.SecurityLevel, 51);
  EXPECT_EQ(c.FirstName, "ANN");
  EXPECT_EQ(c.UserName, "ANN BELL");
  EXPECT_EQ(c.PortSpeed, "2400");
  EXPECT_EQ(c.ConnectSpeed, "14400");
  EXPECT_TRUE(c.ColorGraphics);
  EXPECT_EQ(c.LastCallDate, "03-14-24");
  EXPECT_EQ(c.LogonTime, "14:20");
  EXPECT_EQ(c.LogonMinute, 14 * 60 + 20);
  EXPECT_TRUE(c.LocalDisplay);
  EXPECT_TRUE(h.lines.empty());  // nothing is written back
}

TEST(GtUserTest, NoLastNameLocalAndPlainTerminal) {
  CallerRecord c;
  DropFileHeld h;
  // A ";" last name leaves UserName as the first name plus two blanks. A "LOCAL" speed word sets
  // LocalOnly and leaves PortSpeed empty. "TTY" instead of "ANSI" turns colour off.
  ParseGtUser({"A ANN ; 7 LOCAL TTY 03-14-24 60 45 14:20"}, TestNow(), c, h);
  EXPECT_EQ(c.UserName, "ANN  ");
  EXPECT_EQ(c.ConnectSpeed, "LOCAL");
  EXPECT_TRUE(c.LocalOnly);
  EXPECT_EQ(c.PortSpeed, "");
  EXPECT_FALSE(c.ColorGraphics);
}

TEST(GtUserTest, DateWordMayStartWithABlank) {
  CallerRecord c;
  DropFileHeld h;
  // The date loses its leading blank, and the later words still line up. TestNow is 14:30, so time
  // left is the smaller limit 45 less the 10 minutes since 14:20, giving 35.
  ParseGtUser({"A ANN BELL 7 2400 ANSI  3-14-24 60 45 14:20"}, TestNow(), c, h);
  EXPECT_EQ(c.LastCallDate, "3-14-24");
  EXPECT_EQ(c.EntryTimeLeft, 35);
}

struct TimeCase {
  const char* name;
  const char* logon;
  LocalTime now;
  int16_t left;
};

class GtUserTimeLeft : public ::testing::TestWithParam<TimeCase> {};

// EntryTimeLeft is min(60, 45) less the minutes since logon. Across midnight, 23:55 to 00:05
// counts as 10 minutes, giving 35. From 08:00 to 14:30 is 390 minutes, so the result goes
// negative: 45 - 390 = -345.
TEST_P(GtUserTimeLeft, SmallerLimitLessMinutesSinceLogon) {
  CallerRecord c;
  DropFileHeld h;
  ParseGtUser({std::string("A ANN BELL 7 2400 ANSI 03-14-24 60 45 ") + GetParam().logon},
              GetParam().now, c, h);
  EXPECT_EQ(c.EntryTimeLeft, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, GtUserTimeLeft,
    ::testing::Values(TimeCase{"TenMinutesAgo", "14:20", LocalTime{2024, 3, 15, 14, 30}, 35},
                      TimeCase{"AcrossMidnight", "23:55", LocalTime{2024, 3, 16, 0, 5}, 35},
                      TimeCase{"JustNow", "14:30", LocalTime{2024, 3, 15, 14, 30}, 45},
                      TimeCase{"LongAgo", "08:00", LocalTime{2024, 3, 15, 14, 30}, -345}),
    [](const auto& info) { return std::string(info.param.name); });

class GtUserShortLine : public ::testing::TestWithParam<const char*> {};

TEST_P(GtUserShortLine, TooFewWordsEndTheRunAtTheReadersLocation) {
  CallerRecord c;
  DropFileHeld h;
  try {
    ParseGtUser({GetParam()}, TestNow(), c, h);
    // This is reached only when the parse throws nothing.
    FAIL() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kIllegalFunctionCall);
    EXPECT_EQ(e.location(), kReadGtUserLine);
  }
}

// The cases are an empty line, one word, three words, nine words (no logon time), and six words
// padded with blanks. Blanks do not count as words.
INSTANTIATE_TEST_SUITE_P(Lines, GtUserShortLine,
                         ::testing::Values("", "A", "A ANN BELL",
                                           "A ANN BELL 7 2400 ANSI 03-14-24 60 45",
                                           "A ANN BELL 7 2400 ANSI  "));

}  // namespace
}  // namespace rb::droptext
