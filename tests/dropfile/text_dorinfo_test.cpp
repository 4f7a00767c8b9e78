// DORINFOx.DEF: the node from the file name, the speed line, the local port.
#include "dropfile/dorinfo.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

// Tests edit this by 1-based line: 4 port, 5 speed, 7 and 8 first and last name, 10 graphics, 11
// security, 12 time left.
std::vector<std::string> DorInfo12() {
  return {"THE DICE PARLOR", "JANE", "SYSOP", "COM2", "2400 BAUD,N,8,1", "0",
          "ANN", "BELL", "OMAHA, NE", "1", "20", "30"};
}

struct NodeCase {
  const char* path;
  int16_t node;
};

class DorInfoNodeFromName : public ::testing::TestWithParam<NodeCase> {};

// A digit 1 to 9 right after DORINFO is the node. No digit, a 0, a letter or an empty path all
// give 1.
TEST_P(DorInfoNodeFromName, DigitOfTheNameIsTheNode) {
  EXPECT_EQ(DorInfoNode(GetParam().path), GetParam().node);
}

INSTANTIATE_TEST_SUITE_P(Names, DorInfoNodeFromName,
                         ::testing::Values(NodeCase{"C:\\RBBS\\DORINFO1.DEF", 1},
                                           NodeCase{"DORINFO9.DEF", 9},
                                           NodeCase{"C:\\RBBS\\DORINFO.DEF", 1},
                                           NodeCase{"DORINFO.DEF", 1},
                                           NodeCase{"DORINFO0.DEF", 1},
                                           NodeCase{"DORINFOA.DEF", 1}, NodeCase{"", 1}));

TEST(DorInfoTest, SpeedLineWithoutABlankLeavesTheSpeedUnset) {
  CallerRecord c;
  DropFileHeld h;
  c.DropFilePath = "DORINFO1.DEF";
  ParseDorInfo(WithLines(DorInfo12(), {{5, "2400"}}), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, "");
  EXPECT_EQ(c.PortSpeed, "");
  EXPECT_EQ(c.ComPort, 2);
}

TEST(DorInfoTest, LocalPortWinsOverTheSpeedAndIsWrittenAsCom0) {
  CallerRecord c;
  DropFileHeld h;
  c.DropFilePath = "DORINFO1.DEF";
  ParseDorInfo(WithLines(DorInfo12(), {{4, "COM0"}}), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, "LOCAL");
  EXPECT_EQ(c.PortSpeed, "LOCAL");
  CompleteLikeStartup(c);
  DropFileTimes input;
  auto out = SplitCrlf(FormatDorInfo(c, input, h));
  EXPECT_EQ(out.at(3), "COM0");
}

TEST(DorInfoTest, TwelveLinesGoBackAsTwelveWithSignedNumbers) {
  CallerRecord c;
  DropFileHeld h;
  c.DropFilePath = "DORINFO1.DEF";
  ParseDorInfo(DorInfo12(), TestNow(), c, h);
  EXPECT_TRUE(c.ColorGraphics);
  EXPECT_EQ(c.UserName, "ANN BELL");
  c.SecurityLevel = -5;
  DropFileTimes input;
  input.TimeLeft = 0;
  auto out = SplitCrlf(FormatDorInfo(c, input, h));
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[10], "-5");
  EXPECT_EQ(out[11], " 0");
}

// " 0" reads as 0 and turns colour off; "2" turns it on.
TEST(DorInfoTest, GraphicsZeroMeansNoColour) {
  CallerRecord c;
  DropFileHeld h;
  ParseDorInfo(WithLines(DorInfo12(), {{10, " 0"}}), TestNow(), c, h);
  EXPECT_FALSE(c.ColorGraphics);
  ParseDorInfo(WithLines(DorInfo12(), {{10, "2"}}), TestNow(), c, h);
  EXPECT_TRUE(c.ColorGraphics);
}

}  // namespace
}  // namespace rb::droptext
