// SFDOORS.DAT: the logon seconds, a local run, the optional 33rd line.
#include "dropfile/sfdoors.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

std::vector<std::string> SfDoors32() {
  return {"4", "ANN BELL", "PW", "ANN", "2400", "1", "30", "0", "C:\\SF\\", "FALSE",
          "20", "0", "1", "60", "33300", "15", "FALSE", "FALSE", "FALSE", "FALSE", "FALSE",
          "FALSE", "FALSE", "2", "0", "0", "0", "0", "0", "0", "402-555-0101", "OMAHA, NE"};
}

struct SecondsCase {
  int32_t seconds;
  const char* text;
};

class SfDoorsLogonSeconds : public ::testing::TestWithParam<SecondsCase> {};

// Seconds become hours and minutes, with the seconds dropped. For example, 34200 = 9*3600 + 30*60
// gives "9:30", 32700 gives "9:5", and 86399 gives "23:59".
TEST_P(SfDoorsLogonSeconds, HoursAndMinutesWithoutLeadingZeros) {
  EXPECT_EQ(LogonTimeFromSeconds(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Times, SfDoorsLogonSeconds,
                         ::testing::Values(SecondsCase{34200, "9:30"}, SecondsCase{32700, "9:5"},
                                           SecondsCase{0, "0:0"}, SecondsCase{86399, "23:59"},
                                           SecondsCase{36000, "10:0"}));

TEST(SfDoorsTest, LogonSecondsSetTheShownTimeButNotTheLogonMinute) {
  CallerRecord c;
  DropFileHeld h;
  ParseSfDoors(WithLines(SfDoors32(), {{15, "34200"}}), TestNow(), c, h);
  EXPECT_EQ(c.LogonTime, "9:30");
  EXPECT_EQ(c.LogonMinute, 14 * 60 + 30);
}

TEST(SfDoorsTest, LocalRunIsSpeedZeroBothWays) {
  CallerRecord c;
  DropFileHeld h;
  ParseSfDoors(WithLines(SfDoors32(), {{5, "0"}}), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, "LOCAL");
  DropFileTimes input;
  EXPECT_EQ(SplitCrlf(FormatSfDoors(c, input, h)).at(4), "0");
}

TEST(SfDoorsTest, TimeQuantityOfLine16GoesBackAsRead) {
  CallerRecord c;
  DropFileHeld h;
  ParseSfDoors(WithLines(SfDoors32(), {{16, "15"}}), TestNow(), c, h);
  DropFileTimes input;
  auto once = FormatSfDoors(c, input, h);
  EXPECT_EQ(SplitCrlf(once).at(15), "15");
  // Read and written a second time (the next door on the same call): still.
  CallerRecord c2;
  DropFileHeld h2;
  ParseSfDoors(SplitCrlf(once), TestNow(), c2, h2);
  EXPECT_EQ(SplitCrlf(FormatSfDoors(c2, input, h2)).at(15), "15");
}

// The same record and held state are reused. The second parse, with an extra line, must make the
// writer emit that line verbatim as the 33rd.
TEST(SfDoorsTest, ThirtyThirdLineOnlyWhenTheHostWroteOne) {
  CallerRecord c;
  DropFileHeld h;
  DropFileTimes input;
  ParseSfDoors(SfDoors32(), TestNow(), c, h);
  EXPECT_EQ(SplitCrlf(FormatSfDoors(c, input, h)).size(), 32u);
  auto in33 = SfDoors32();
  in33.push_back("EXTRA");
  ParseSfDoors(in33, TestNow(), c, h);
  auto out = SplitCrlf(FormatSfDoors(c, input, h));
  ASSERT_EQ(out.size(), 33u);
  EXPECT_EQ(out[32], "EXTRA");
}

TEST(SfDoorsTest, AnsiAndErrorCorrectionInAnyCase) {
  CallerRecord c;
  DropFileHeld h;
  ParseSfDoors(WithLines(SfDoors32(), {{10, "true"}, {21, "True"}}), TestNow(), c, h);
  EXPECT_TRUE(c.AnsiTerminal);
  EXPECT_TRUE(c.ColorGraphics);
  EXPECT_TRUE(c.ErrorCorrecting);
  DropFileTimes input;
  EXPECT_EQ(SplitCrlf(FormatSfDoors(c, input, h)).at(20), "TRUE");
}

}  // namespace
}  // namespace rb::droptext
