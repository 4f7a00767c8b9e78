// CALLINFO.BBS: the speed code both ways, the short 30-line form, the node.
#include "dropfile/callinfo.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

// Tests edit this by 1-based line: 2 is the speed code, 5 the time left, 6 the colour word, 11 the
// logon time, 18 the last call, 28 the remote or local word, 29 the port, 33 the modem and 35 the
// node.
std::vector<std::string> CallInfo36() {
  return {"ANN BELL", "0", "OMAHA, NE", "20", "30", "MONO", "PW", "4", "7", "09:15",
          "09:15 03/15/24", "0", "1", "2", "3", "4", "402-555-0101", "02/29/24 21:00", "N",
          "Z", "01/01/24", "3", "24", "0", "0", "1", "0", "REMOTE", "COM2", "02/03/70", "9600",
          "x", "HAYES", "y", "4", "z"};
}

struct SpeedCase {
  const char* code;
  const char* speed;
};

class CallInfoSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(CallInfoSpeed, CodeReadsAsSpeedAndGoesBackAsTheSameCode) {
  CallerRecord c;
  DropFileHeld h;
  ParseCallInfo(WithLines(CallInfo36(), {{2, GetParam().code}}), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, GetParam().speed);
  EXPECT_EQ(c.LocalOnly, std::string(GetParam().speed) == "LOCAL");
  DropFileTimes input;
  auto out = SplitCrlf(FormatCallInfo(c, input, h));
  ASSERT_EQ(out.size(), 36u);
  EXPECT_EQ(out[1], GetParam().code);
}

// "6" has no speed of its own; it stays "6" and the file keeps 36 lines.
INSTANTIATE_TEST_SUITE_P(Codes, CallInfoSpeed,
                         ::testing::Values(SpeedCase{"0", "2400"}, SpeedCase{"1", "300"},
                                           SpeedCase{"2", "1200"}, SpeedCase{"3", "9600"},
                                           SpeedCase{"4", "19200"}, SpeedCase{"5", "LOCAL"},
                                           SpeedCase{"6", "6"}, SpeedCase{"", ""}));

TEST(CallInfoTest, ThirtyLineFileKeepsNodeOneAndIsWrittenBackWithThirtySix) {
  std::vector<std::string> in = CallInfo36();
  in.resize(30);
  CallerRecord c;
  DropFileHeld h;
  ParseCallInfo(in, TestNow(), c, h);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.PortSpeed, "");
  EXPECT_FALSE(c.ErrorCorrecting);
  DropFileTimes input;
  input.TimeLeft = 53;
  auto out = SplitCrlf(FormatCallInfo(c, input, h));
  auto want = in;
  want.resize(36);
  want[4] = "53";
  want[34] = "1";
  ExpectSameLines(want, out);
}

// The second parse reuses the record, so it must overwrite the node set by the first.
TEST(CallInfoTest, NodeBelowOneIsOne) {
  CallerRecord c;
  DropFileHeld h;
  ParseCallInfo(WithLines(CallInfo36(), {{35, "0"}}), TestNow(), c, h);
  EXPECT_EQ(c.NodeNumber, 1);
  ParseCallInfo(WithLines(CallInfo36(), {{35, "7"}}), TestNow(), c, h);
  EXPECT_EQ(c.NodeNumber, 7);
}

TEST(CallInfoTest, LocalLine28MakesALocalRunWhateverTheSpeedCode) {
  CallerRecord c;
  DropFileHeld h;
  ParseCallInfo(WithLines(CallInfo36(), {{28, " local "}}), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, "LOCAL");
  EXPECT_TRUE(c.LocalOnly);
  EXPECT_EQ(c.ComPort, 2);
  DropFileTimes input;
  EXPECT_EQ(SplitCrlf(FormatCallInfo(c, input, h)).at(1), "5");
}

// Only upper case counts: "COLOR" and "USR MNP5" set the flags, while "color" and "mnp" leave them
// off.
TEST(CallInfoTest, ColourAndErrorCorrectionAreRecognisedExactly) {
  CallerRecord c;
  DropFileHeld h;
  ParseCallInfo(WithLines(CallInfo36(), {{6, "COLOR"}, {33, "USR MNP5"}}), TestNow(), c, h);
  EXPECT_TRUE(c.ColorGraphics);
  EXPECT_TRUE(c.ErrorCorrecting);
  CallerRecord d;
  ParseCallInfo(WithLines(CallInfo36(), {{6, "color"}, {33, "mnp"}}), TestNow(), d, h);
  EXPECT_FALSE(d.ColorGraphics);
  EXPECT_FALSE(d.ErrorCorrecting);
}

TEST(CallInfoTest, LastCallDateAndLogonTimeComeFromTheFrontOfTheirLines) {
  CallerRecord c;
  DropFileHeld h;
  ParseCallInfo(WithLines(CallInfo36(), {{11, "7:05  03/15/24"}, {18, "02/29/24 21:00"}}),
                TestNow(), c, h);
  EXPECT_EQ(c.LogonTime, "7:05");  // the first five characters, trimmed
  EXPECT_EQ(c.LogonMinute, 7 * 60 + 5);
  EXPECT_EQ(c.LastCallDate, "02-29-24");
}

}  // namespace
}  // namespace rb::droptext
