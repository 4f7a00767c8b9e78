// Choosing the reader and writer, the failures a reader ends the run with,
// the line-end convention kept on writing, and the local-port rule shared
// by DOOR.SYS, CALLINFO.BBS and DORINFOx.DEF.
#include "base/errors.h"
#include "dropfile/callinfo.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/getsys.h"
#include "dropfile/text_fields.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

// A path and the kind DropFileKind must return for it, 0 when none matches.
struct KindCase {
  const char* path;
  int16_t kind;
};

class DropFileKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(DropFileKindTable, FirstMatchingEndingDecides) {
  EXPECT_EQ(DropFileKind(GetParam().path), GetParam().kind) << GetParam().path;
}

// Endings match in any case and after any directory, so "door.sys" and a Unix path both match, and
// "XDOOR.SYS" still ends in DOOR.SYS. A DORINFO name needs no digit and no .DEF. Partial endings
// such as "OOR.SYS" or "DOOR.SY" match nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, DropFileKindTable,
    ::testing::Values(KindCase{"C:\\PCB\\PCBOARD.SYS", 1}, KindCase{"USERS.SYS", 2},
                      KindCase{"C:\\WC\\DOOR.SYS", 3}, KindCase{"XDOOR.SYS", 3},
                      KindCase{"door.sys", 3}, KindCase{"CALLINFO.BBS", 4},
                      KindCase{"C:\\RBBS\\DORINFO1.DEF", 6}, KindCase{"DORINFO.DEF", 6},
                      KindCase{"DORINFOA.DEF", 6}, KindCase{"DORINFO\\A.B", 6},
                      KindCase{"SFDOORS.DAT", 7}, KindCase{"C:\\USERINFO.DAT", 8},
                      KindCase{"GTUSER.BBS", 9}, KindCase{"TRIBBS.SYS", 10},
                      KindCase{"DOOR32.SYS", 11}, KindCase{"/srv/bbs/node3/door32.sys", 11},
                      KindCase{"OOR32.SYS", 0},
                      // The earlier row wins where two could match.
                      KindCase{"\\DORINFO\\DOOR.SYS", 3}, KindCase{"DORINFOS\\USERS.SYS", 2},
                      // DORINFO further back than the last 12 characters is not enough.
                      KindCase{"C:\\DORINFO\\GAME.CFG", 0}, KindCase{"DOOR.SY", 0},
                      KindCase{"OOR.SYS", 0}, KindCase{"", 0}));

class PutSysTest : public TextDropFileTest {};

// Kinds 5, 9 and 11 report success and leave the file on disk untouched. Kinds 0, -1, 12 and 300
// report failure.
TEST_F(PutSysTest, KindsWithoutAWriterWriteNothing) {
  s.caller.DropFilePath = "GTUSER.BBS";
  WriteFile("GTUSER.BBS", "A ANN BELL 7 2400 ANSI 03-14-24 60 45 14:20\r\n");
  for (int16_t type : {5, 9, 11}) {
    s.caller.DropFileType = type;
    EXPECT_TRUE(PutSys(s)) << type;
  }
  EXPECT_EQ(ReadFile("GTUSER.BBS"), "A ANN BELL 7 2400 ANSI 03-14-24 60 45 14:20\r\n");
  for (int16_t type : {0, -1, 12, 300}) {
    s.caller.DropFileType = type;
    EXPECT_FALSE(PutSys(s)) << type;
  }
}

// A missing drop file, an optional file present beside it, and the location and DropFileType the
// failure must leave.
struct MissingCase {
  const char* path;
  const char* presentFile;  // another file that is there, or ""
  int location;
  int16_t type;
};

class MissingDropFile : public TextDropFileTest, public ::testing::WithParamInterface<MissingCase> {};

// Every reader must throw RunError with fail::kFileNotFound, set DropFileType to the kind it
// tried, and leave the path as given.
TEST_P(MissingDropFile, EndsWithFileNotFoundAtTheReadersLine) {
  const MissingCase& m = GetParam();
  // Two DOOR.SYS-style lines, enough for the DOOR.SYS reader to succeed.
  if (*m.presentFile) WriteFile(m.presentFile, Crlf({"COM1:", "2400"}));
  s.caller.DropFilePath = m.path;
  try {
    ReadDropFile(s, DropFileKind(m.path));
    FAIL() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kFileNotFound);
    EXPECT_EQ(e.location(), m.location);
  }
  EXPECT_EQ(s.caller.DropFileType, m.type);
  EXPECT_EQ(s.caller.DropFilePath, m.path);
}

// USERINFO.DAT is read after the DOOR.SYS beside it. With DOOR.SYS present, the failure is
// USERINFO.DAT's own, at 75 with kind 8. Without it, the failure is the DOOR.SYS reader's, at 30
// with kind 3.
INSTANTIATE_TEST_SUITE_P(
    Readers, MissingDropFile,
    ::testing::Values(MissingCase{"DOOR.SYS", "", 30, 3}, MissingCase{"CALLINFO.BBS", "", 20, 4},
                      MissingCase{"DORINFO1.DEF", "", 40, 6}, MissingCase{"GTUSER.BBS", "", 45, 9},
                      MissingCase{"TRIBBS.SYS", "", 73, 10},
                      MissingCase{"DOOR32.SYS", "", 77, 11},
                      MissingCase{"SFDOORS.DAT", "", 120, 7},
                      MissingCase{"USERINFO.DAT", "DOOR.SYS", 75, 8},
                      MissingCase{"USERINFO.DAT", "", 30, 3}));

// Missing lines read as empty text; a file only fails when what is missing
// is its port line (fewer than three characters: failure 5) or, for
// GTUSER.BBS, the blanks between its words.
struct ShortCase {
  const char* name;
  const char* path;
  std::vector<std::string> lines;
  int number;  // 0: read without failure
  int location;
};

// Failures name the case rather than print its lines.
void PrintTo(const ShortCase& t, std::ostream* os) { *os << t.name; }

class ShortDropFile : public TextDropFileTest, public ::testing::WithParamInterface<ShortCase> {};

// A zero number means the file must read cleanly; otherwise both the failure number and the
// location must match.
TEST_P(ShortDropFile, FailsOnlyWhereAMissingLineCannotBeRead) {
  const ShortCase& t = GetParam();
  WriteFile(t.path, Crlf(t.lines));
  s.caller.DropFilePath = t.path;
  if (t.number == 0) {
    EXPECT_NO_THROW(ReadDropFile(s, DropFileKind(t.path)));
    return;
  }
  try {
    ReadDropFile(s, DropFileKind(t.path));
    FAIL() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), t.number);
    EXPECT_EQ(e.location(), t.location);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortDropFile,
    ::testing::Values(
        ShortCase{"DoorSysEmpty", "DOOR.SYS", {}, fail::kIllegalFunctionCall, 30},
        ShortCase{"DoorSysPortTooShort", "DOOR.SYS", {"CO", "2400"}, fail::kIllegalFunctionCall, 30},
        ShortCase{"DoorSysTwoLines", "DOOR.SYS", {"COM1:", "2400"}, 0, 0},
        ShortCase{"CallInfoNoPortLine", "CALLINFO.BBS", std::vector<std::string>(28, "1"),
                  fail::kIllegalFunctionCall, 20},
        ShortCase{"DorInfoThreeLines", "DORINFO1.DEF", {"BBS", "JANE", "SYSOP"},
                  fail::kIllegalFunctionCall, 40},
        ShortCase{"GtUserOneWord", "GTUSER.BBS", {"A"}, fail::kIllegalFunctionCall, 45},
        ShortCase{"SfDoorsEmpty", "SFDOORS.DAT", {}, 0, 0},
        ShortCase{"TriBbsEmpty", "TRIBBS.SYS", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class UserInfoTest : public TextDropFileTest {};

TEST_F(UserInfoTest, ShortFileReadsOverItsDoorSys) {
  WriteFile("DOOR.SYS", Crlf({"COM4:", "2400", "8", "5"}));
  WriteFile("USERINFO.DAT", Crlf({"ANN BELL"}));
  s.caller.DropFilePath = "USERINFO.DAT";
  ReadDropFile(s, 8);
  EXPECT_EQ(s.caller.ComPort, 4);
  EXPECT_EQ(s.caller.NodeNumber, 5);
  EXPECT_EQ(s.caller.UserName, "ANN BELL");
  EXPECT_EQ(s.caller.DropFileType, 8);
}

// The bytes of a DOOR.SYS and the line end its rewrite must use.
struct LineEndCase {
  const char* name;
  std::string bytes;
  const char* written;
};

void PrintTo(const LineEndCase& t, std::ostream* os) { *os << t.name; }

class TextLineEnds : public TextDropFileTest, public ::testing::WithParamInterface<LineEndCase> {};

// The rewrite is split on the expected ending, so output in the other convention would not come
// out as 32 lines. LF-only output must also hold no CR at all.
TEST_P(TextLineEnds, WriterKeepsTheConventionOfTheFileRead) {
  WriteFile("door.sys", GetParam().bytes);  // hosts write either case
  s.caller.DropFilePath = "DOOR.SYS";
  ReadDropFile(s, 3);
  EXPECT_EQ(s.caller.UserName, "ANN BELL");
  EXPECT_EQ(s.caller.EntryTimeLeft, 30);
  s.times.TimeLeft = 53;
  ASSERT_TRUE(PutSys(s));
  std::string out = ReadFile("door.sys");
  auto lines = SplitCrlf(out, GetParam().written);
  ASSERT_EQ(lines.size(), 32u) << out;
  EXPECT_EQ(lines[9], "ANN BELL");
  EXPECT_EQ(lines[18], "53");
  if (std::string(GetParam().written) == "\n") {
    EXPECT_EQ(out.find('\r'), std::string::npos);
  }
}

// The short 32-line DOOR.SYS form, which goes back as 32 lines.
std::vector<std::string> DoorSys32() {
  return {"COM1:", "2400", "8", "1", "2400", "Y", "N", "N", "N", "ANN BELL", "OMAHA", "1", "2",
          "PW", "20", "3", "01/02/24", "1800", "30", "GR", "24", "N", "1", "1", "12/31/99",
          "4", "Z", "0", "1", "0", "1024", "02/03/70"};
}

// The first line ended CR LF, the rest LF.
std::string MixedEnds(const std::vector<std::string>& lines) {
  return Crlf({lines.at(0)}) + Crlf(std::vector<std::string>(lines.begin() + 1, lines.end()), "\n");
}

// Drops the last endSize bytes, so the final line has no ending.
std::string WithoutLastEnd(std::string s, size_t endSize) { return s.substr(0, s.size() - endSize); }

// The first line's ending sets the convention. A file missing its last LF stays LF, and neither a
// trailing end marker nor later LF-only lines turn CR LF into LF.
INSTANTIATE_TEST_SUITE_P(
    Conventions, TextLineEnds,
    ::testing::Values(
        LineEndCase{"CrLf", Crlf(DoorSys32()), "\r\n"},
        LineEndCase{"LfOnly", Crlf(DoorSys32(), "\n"), "\n"},
        LineEndCase{"LfOnlyNoLastEnd", WithoutLastEnd(Crlf(DoorSys32(), "\n"), 1), "\n"},
        LineEndCase{"CrLfWithEndMarker", Crlf(DoorSys32()) + "\x1a", "\r\n"},
        LineEndCase{"MixedFirstCrLf", MixedEnds(DoorSys32()), "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a bare LF ending the first line, before any end marker, gives LF. A lone CR, no ending at
// all or an empty file all give CR LF.
TEST(TextLineEndTest, DetectLineEnd) {
  EXPECT_EQ(DetectLineEnd("a\r\nb\n"), "\r\n");
  EXPECT_EQ(DetectLineEnd("a\nb\r\n"), "\n");
  EXPECT_EQ(DetectLineEnd("a\rb"), "\r\n");
  EXPECT_EQ(DetectLineEnd("one line"), "\r\n");
  EXPECT_EQ(DetectLineEnd(""), "\r\n");
  EXPECT_EQ(DetectLineEnd("a\x1a\n"), "\r\n");  // nothing after the marker counts
}

// The port rule: 1-15 is a port; 0, 16 and beyond make a local run.
struct PortCase {
  const char* text;
  int16_t port;
  bool local;
};

class TextPortRule : public ::testing::TestWithParam<PortCase> {};

TEST_P(TextPortRule, SameInEveryFormatThatNamesAPort) {
  const PortCase& p = GetParam();
  auto check = [&](const CallerRecord& c, const char* format) {
    EXPECT_EQ(c.ComPort, p.port) << format;
    EXPECT_EQ(c.ConnectSpeed, p.local ? "LOCAL" : "2400") << format;
  };
  DropFileHeld h;
  CallerRecord d;
  ParseDoorSys({p.text, "2400"}, TestNow(), d, h);
  check(d, "DOOR.SYS");
  CallerRecord ci;
  std::vector<std::string> callinfo(29);
  callinfo[1] = "0";
  callinfo[28] = p.text;
  ParseCallInfo(callinfo, TestNow(), ci, h);
  check(ci, "CALLINFO.BBS");
  CallerRecord di;
  di.DropFilePath = "DORINFO1.DEF";
  ParseDorInfo({"BBS", "A", "B", p.text, "2400 BAUD,N,8,1"}, TestNow(), di, h);
  check(di, "DORINFOx.DEF");
  EXPECT_EQ(di.LocalOnly, p.local);
}

// A number above 15 however large, a negative one, or none after COM makes a local run. The COM
// prefix may be left out or written in lower case, and a trailing colon is ignored.
INSTANTIATE_TEST_SUITE_P(Ports, TextPortRule,
                         ::testing::Values(PortCase{"COM0", 0, true}, PortCase{"COM16", 0, true},
                                           PortCase{"COM99999", 0, true},
                                           PortCase{"COM-1", 0, true}, PortCase{"COM1", 1, false},
                                           PortCase{"COM15:", 15, false},
                                           PortCase{"COM", 0, true},
                                           // Hosts that write the bare number.
                                           PortCase{"1", 1, false}, PortCase{"15", 15, false},
                                           PortCase{"0", 0, true}, PortCase{"16", 0, true},
                                           PortCase{"2:", 2, false}, PortCase{"com3", 3, false}));

}  // namespace
}  // namespace rb::droptext
