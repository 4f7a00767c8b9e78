// DOOR.SYS: the local port, how many lines go back, the date, the logon
// clock, and numbers that do not fit their field.
#include "base/errors.h"
#include "dropfile/door_sys.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

// A plausible 52-line DOOR.SYS; tests cut or edit it.
std::vector<std::string> DoorSys52() {
  // Lines tests rely on: 1 port, 2 speed, 4 node, 6 local screen, 10 name, 15 security, 16 times
  // on, 17 last call, 19 time left, 20 graphics, 21 page length, 38 error correction, 44 logon
  // time.
  return {"COM1:", "2400", "8", "1", "2400", "Y", "N", "N", "N", "ANN BELL", "OMAHA, NE",
          "402-555-0101", "402-555-0102", "PW", "20", "3", "01/02/24", "1800", "30", "GR",
          "24", "N", "1", "1", "12/31/99", "4", "Z", "0", "1", "0", "1024", "02/03/70",
          "C:\\MSGS", "C:\\FILES", "SYSOP", "ANNIE", "02:00", "N", "Y", "Y", "7", "0",
          "01/01/24", "09:15", "21:00", "10", "0", "0", "0", "", "1", "2"};
}

// Keeps the first n lines, as a host writing a shorter form would.
std::vector<std::string> FirstLines(std::vector<std::string> v, size_t n) {
  v.resize(n);
  return v;
}

// Parses, fills in what start-up would, then formats with the given time left. The output is split
// on CR LF, so a wrong ending shows in the lines.
std::vector<std::string> Written(const std::vector<std::string>& in, CallerRecord& c,
                                 int16_t timeLeft = 53) {
  DropFileHeld h;
  ParseDoorSys(in, TestNow(), c, h);
  CompleteLikeStartup(c);
  DropFileTimes input;
  input.TimeLeft = timeLeft;
  return SplitCrlf(FormatDoorSys(c, input, h));
}

class DoorSysLocal : public ::testing::TestWithParam<const char*> {};

TEST_P(DoorSysLocal, LocalInAnyCaseIsPortZeroAndALocalRun) {
  auto in = WithLines(DoorSys52(), {{1, GetParam()}});
  CallerRecord c;
  auto out = Written(in, c);
  EXPECT_EQ(c.ComPort, 0);
  EXPECT_EQ(c.ConnectSpeed, "LOCAL");  // whatever line 2 says
  EXPECT_TRUE(c.LocalOnly);
  EXPECT_EQ(out.at(0), "COM0:");
  EXPECT_EQ(out.at(1), "2400");  // the speed line goes back as read
}

INSTANTIATE_TEST_SUITE_P(Spellings, DoorSysLocal, ::testing::Values("local", "LOCAL", "Local"));

struct LineCountCase {
  const char* name;
  std::vector<std::string> in;
  size_t writtenLines;
};

class DoorSysLineCount : public ::testing::TestWithParam<LineCountCase> {};

TEST_P(DoorSysLineCount, HostGetsBackAsManyLinesAsItWrote) {
  CallerRecord c;
  auto out = Written(GetParam().in, c);
  EXPECT_EQ(out.size(), GetParam().writtenLines);
  // The held lines come back in their places, whatever the length.
  for (size_t n : {3u, 11u, 14u, 25u, 32u}) {
    // Lines beyond a shorter output are not checked.
    if (n <= out.size()) {
      EXPECT_EQ(out[n - 1], GetParam().in.at(n - 1)) << "line " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DoorSysLineCount,
    ::testing::Values(LineCountCase{"Short32", FirstLines(DoorSys52(), 32), 32},
                      LineCountCase{"Full52", DoorSys52(), 52},
                      LineCountCase{"OnlyLine33", FirstLines(DoorSys52(), 33), 33},
                      LineCountCase{"Line33Empty", WithLines(DoorSys52(), {{33, ""}}), 32},
                      LineCountCase{"Line34Empty", WithLines(DoorSys52(), {{34, ""}}), 33}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoorSysTest, FullFileWritesTheCallersOwnLinesFromTheRecord) {
  CallerRecord c;
  DropFileHeld h;
  ParseDoorSys(DoorSys52(), TestNow(), c, h);
  c.ErrorCorrecting = true;
  c.LogonTime = "10:00";
  c.SecurityLevel = 21;  // the sysop raised it
  c.LocalDisplay = false;    // and switched the local screen off
  DropFileTimes input;
  input.TimeLeft = 53;
  auto out = SplitCrlf(FormatDoorSys(c, input, h));
  ASSERT_EQ(out.size(), 52u);
  EXPECT_EQ(out[5], "N");
  EXPECT_EQ(out[14], "21");
  EXPECT_EQ(out[18], "53");
  EXPECT_EQ(out[37], "Y");
  EXPECT_EQ(out[43], "10:00");
}

struct DateCase {
  const char* in;
  const char* out;
};

class DoorSysDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(DoorSysDate, LastCallDateIsWrittenMonthDayYearWithDashes) {
  CallerRecord c;
  auto out = Written(WithLines(DoorSys52(), {{17, GetParam().in}}), c);
  EXPECT_EQ(c.LastCallDate, GetParam().out);
  EXPECT_EQ(out.at(16), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Forms, DoorSysDate,
                         ::testing::Values(DateCase{"03/14/24", "03-14-24"},
                                           DateCase{"03-14-24", "03-14-24"},
                                           DateCase{"03/14/2024", "03-14-24"},
                                           DateCase{"", "--"}));

TEST(DoorSysTest, EmptyLogonTimeTakesTheClock) {
  CallerRecord c;
  DropFileHeld h;
  ParseDoorSys(WithLines(DoorSys52(), {{44, ""}}), TestNow(), c, h);
  EXPECT_EQ(c.LogonTime, "14:30");
  EXPECT_EQ(c.LogonMinute, 14 * 60 + 30);
  // A 32-line file has no line 44 at all: the same.
  CallerRecord c32;
  ParseDoorSys(FirstLines(DoorSys52(), 32), TestNow(), c32, h);
  EXPECT_EQ(c32.LogonTime, "14:30");
}

TEST(DoorSysTest, LenientValuesAndNumbersBeyondTheirFieldAreClamped) {
  CallerRecord c;
  DropFileHeld h;
  auto in = WithLines(DoorSys52(), {{3, " 08 "},
                                    {4, "99999"},
                                    {15, "1e12"},
                                    {16, "-70000"},
                                    {19, "12.5"},
                                    {21, ""},
                                    {28, "abc"},
                                    {20, "rip"},
                                    {38, "y"}});
  // Traced cases: "99999" clamps the node to 32767, "1e12" clamps security to the int32 maximum,
  // and "-70000" clamps times on to the int16 minimum. "12.5" rounds to 12, and "abc" reads as 0.
  ParseDoorSys(in, TestNow(), c, h);
  EXPECT_EQ(c.NodeNumber, 32767);
  EXPECT_EQ(c.SecurityLevel, 2147483647);
  EXPECT_EQ(c.TimesOn, -32768);
  EXPECT_EQ(c.EntryTimeLeft, 12);  // halves go to the even neighbour
  EXPECT_EQ(c.Uploads, 0);
  EXPECT_TRUE(c.ColorGraphics);
  EXPECT_FALSE(c.ErrorCorrecting);  // only "Y" says yes
  DropFileTimes input;
  auto out = SplitCrlf(FormatDoorSys(c, input, h));
  EXPECT_EQ(out.at(2), "8");   // held data bits, as the number read
  EXPECT_EQ(out.at(19), "RIP");
  EXPECT_EQ(out.at(20), "0");  // an empty page length is the number 0
}

// Blanks are trimmed before parsing, so "  COM3:  " is port 3 and " Y" still turns the local
// screen on.
TEST(DoorSysTest, BlanksAroundLinesAreTrimmed) {
  CallerRecord c;
  DropFileHeld h;
  ParseDoorSys(WithLines(DoorSys52(), {{1, "  COM3:  "}, {10, "  ANN BELL "}, {6, " Y"}}),
               TestNow(), c, h);
  EXPECT_EQ(c.ComPort, 3);
  EXPECT_EQ(c.UserName, "ANN BELL");
  EXPECT_TRUE(c.LocalDisplay);
}

}  // namespace
}  // namespace rb::droptext
