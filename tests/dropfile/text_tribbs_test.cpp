// TRIBBS.SYS: lines keep their blanks, "0" speeds, the sysop's name.
#include "dropfile/tribbs.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

std::vector<std::string> TriBbs18() {
  return {"4", "Ann Bell   ", "PW", "20", " N ", "N", "30", "402-555-0101", "Omaha, NE ",
          "02/03/70", "1", "2", "2400", "0", "0", "N", "The Dice Parlor", "Jane Q Sysop"};
}

// The name is kept byte for byte, trailing blanks included, while FirstName stops at the first
// blank.
TEST(TriBbsTest, TrailingBlanksOfTheNameAreKeptBothWays) {
  CallerRecord c;
  DropFileHeld h;
  ParseTriBbs(TriBbs18(), TestNow(), c, h);
  EXPECT_EQ(c.UserName, "Ann Bell   ");
  EXPECT_EQ(c.FirstName, "Ann");
  DropFileTimes input;
  auto out = SplitCrlf(FormatTriBbs(c, input, h));
  EXPECT_EQ(out.at(1), "Ann Bell   ");
  EXPECT_EQ(out.at(4), "N");           // expert mode is the one held line trimmed
  EXPECT_EQ(out.at(8), "Omaha, NE ");  // the others go back as they came
}

// A port speed of "0" takes over the connect speed, so both read 2400.
TEST(TriBbsTest, PortSpeedZeroMeansTheConnectSpeed) {
  CallerRecord c;
  DropFileHeld h;
  ParseTriBbs(TriBbs18(), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, "2400");
  EXPECT_EQ(c.PortSpeed, "2400");
  EXPECT_FALSE(c.AnsiTerminal);
  EXPECT_FALSE(c.ErrorCorrecting);
}

// "0 " with a trailing blank still counts as zero. Both speeds become "LOCAL" and are written back
// as plain "0".
TEST(TriBbsTest, LocalRunIsWrittenAsZeroSpeeds) {
  CallerRecord c;
  DropFileHeld h;
  ParseTriBbs(WithLines(TriBbs18(), {{13, "0 "}, {14, "0"}}), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, "LOCAL");
  EXPECT_EQ(c.PortSpeed, "LOCAL");
  DropFileTimes input;
  auto out = SplitCrlf(FormatTriBbs(c, input, h));
  EXPECT_EQ(out.at(12), "0");
  EXPECT_EQ(out.at(13), "0");
}

// The sysop name splits at its first blank: the first word becomes SysopFirst and the rest
// SysopLast. Values set earlier on the record are overwritten.
TEST(TriBbsTest, SysopNameReplacesTheConfiguredOne) {
  CallerRecord c;
  c.SysopFirst = "OLD";
  c.SysopLast = "NAME";
  DropFileHeld h;
  ParseTriBbs(TriBbs18(), TestNow(), c, h);
  EXPECT_EQ(c.SysopName, "Jane Q Sysop");
  EXPECT_EQ(c.SysopFirst, "Jane");
  EXPECT_EQ(c.SysopLast, "Q Sysop");
  // A one-word name changes only the full name.
  CallerRecord d;
  d.SysopFirst = "OLD";
  // " Jane " trims to one word. So only SysopName changes, and the earlier SysopFirst "OLD" stays.
  ParseTriBbs(WithLines(TriBbs18(), {{18, " Jane "}}), TestNow(), d, h);
  EXPECT_EQ(d.SysopName, "Jane");
  EXPECT_EQ(d.SysopFirst, "OLD");
}

// A two-line file is read with the missing lines taken as empty. The writer still gives the full
// 18 lines.
TEST(TriBbsTest, ShortFileReadsEmptyLinesAndStillWritesEighteen) {
  CallerRecord c;
  DropFileHeld h;
  ParseTriBbs({"4", "Ann Bell"}, TestNow(), c, h);
  EXPECT_EQ(c.UserName, "Ann Bell");
  EXPECT_EQ(c.ConnectSpeed, "");
  DropFileTimes input;
  EXPECT_EQ(SplitCrlf(FormatTriBbs(c, input, h)).size(), 18u);
}

}  // namespace
}  // namespace rb::droptext
