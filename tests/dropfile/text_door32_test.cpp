// DOOR32.SYS: the handle is the caller's name, the emulation sets ANSI,
// the comm type says local, serial or socket, and the file is never
// written back.
#include "dropfile/door32.h"
#include "dropfile/getsys.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

std::vector<std::string> Door32(const std::string& comm = "2", const std::string& handle = "7") {
  return {comm, handle, "115200", "Mystic BBS 1.12", "42", "Ann Bell", "Dice Queen",
          "30", "55", "1", "3"};
}

// The file holds no logon time, so the clock's 14:30 is used. Emulation "1" turns on ANSI and
// colour, and comm type 2 makes handle "7" the socket while ComPort still reads 1.
TEST(Door32Test, FillsTheCallerFromElevenLines) {
  CallerRecord c;
  DropFileHeld h;
  ParseDoor32Sys(Door32(), TestNow(), c, h);
  EXPECT_EQ(c.UserName, "Dice Queen");
  EXPECT_EQ(c.UserRecordNumber, 42);
  EXPECT_EQ(c.SecurityLevel, 30);
  EXPECT_EQ(c.EntryTimeLeft, 55);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.ConnectSpeed, "115200");
  EXPECT_EQ(c.PortSpeed, "115200");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_TRUE(c.AnsiTerminal);
  EXPECT_TRUE(c.ColorGraphics);
  EXPECT_TRUE(c.LocalDisplay);
  EXPECT_EQ(c.LogonTime, "14:30");
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(Door32Socket(h), std::optional<int>(7));
}

struct NameCase {
  const char* realName;
  const char* handle;
  const char* shown;
};

class Door32Names : public ::testing::TestWithParam<NameCase> {};

// The handle is used whenever it has non-blank text; a handle of blanks only falls back to the
// real name.
TEST_P(Door32Names, HandleFirstRealNameOnlyWithoutOne) {
  const NameCase& n = GetParam();
  CallerRecord c;
  DropFileHeld h;
  ParseDoor32Sys(WithLines(Door32(), {{6, n.realName}, {7, n.handle}}), TestNow(), c, h);
  EXPECT_EQ(c.UserName, n.shown);
}

INSTANTIATE_TEST_SUITE_P(Names, Door32Names,
                         ::testing::Values(NameCase{"Ann Bell", "Dice Queen", "Dice Queen"},
                                           NameCase{"Ann Bell", "", "Ann Bell"},
                                           NameCase{"Ann Bell", "   ", "Ann Bell"},
                                           NameCase{"", "Zed", "Zed"}));

// ansi holds -1 for yes and 0 for no; the test only checks whether it is nonzero.
struct EmulationCase {
  const char* line;
  int16_t ansi;
};

class Door32Emulation : public ::testing::TestWithParam<EmulationCase> {};

// "0", an empty line and a non-number all leave ANSI and colour off.
TEST_P(Door32Emulation, OneOrHigherIsAnsiInColour) {
  CallerRecord c;
  DropFileHeld h;
  ParseDoor32Sys(WithLines(Door32(), {{10, GetParam().line}}), TestNow(), c, h);
  EXPECT_EQ(c.AnsiTerminal, GetParam().ansi != 0) << GetParam().line;
  EXPECT_EQ(c.ColorGraphics, GetParam().ansi != 0) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Levels, Door32Emulation,
                         ::testing::Values(EmulationCase{"0", 0}, EmulationCase{"1", -1},
                                           EmulationCase{"2", -1}, EmulationCase{"3", -1},
                                           EmulationCase{"4", -1}, EmulationCase{"", 0},
                                           EmulationCase{"x", 0}));

// Comm type and handle lines, with the speed, port and socket expected from them.
struct CommCase {
  const char* comm;
  const char* handle;
  const char* speed;
  int16_t port;
  std::optional<int> socket;
};

class Door32Comm : public ::testing::TestWithParam<CommCase> {};

// Type 0 is a local run on port 0 with no socket. Type 1 is serial on port 1 and ignores the
// handle. Type 2 takes the handle as the socket descriptor.
TEST_P(Door32Comm, CommTypeSaysLocalSerialOrSocket) {
  const CommCase& k = GetParam();
  CallerRecord c;
  DropFileHeld h;
  ParseDoor32Sys(Door32(k.comm, k.handle), TestNow(), c, h);
  EXPECT_EQ(c.ConnectSpeed, k.speed);
  EXPECT_EQ(c.ComPort, k.port);
  EXPECT_EQ(Door32Socket(h), k.socket);
}

INSTANTIATE_TEST_SUITE_P(
    Types, Door32Comm,
    ::testing::Values(CommCase{"0", "0", "LOCAL", 0, std::nullopt},
                      CommCase{"1", "1724", "115200", 1, std::nullopt},
                      CommCase{"2", "0", "115200", 1, 0}, CommCase{"2", "12", "115200", 1, 12},
                      // A handle that names no descriptor opens nothing.
                      CommCase{"2", "", "115200", 1, -1}, CommCase{"2", "-3", "115200", 1, -1},
                      CommCase{"2", "5x", "115200", 1, -1},
                      CommCase{"2", "99999999999", "115200", 1, -1}));

// Only six lines are given, so the missing ones read as empty text. The numbers come out 0, ANSI
// is off and the node falls back to 1.
TEST(Door32Test, MissingLinesReadEmpty) {
  CallerRecord c;
  DropFileHeld h;
  ParseDoor32Sys({"2", "5", "38400", "BBS", "1", "Ann Bell"}, TestNow(), c, h);
  EXPECT_EQ(c.UserName, "Ann Bell");
  EXPECT_EQ(c.SecurityLevel, 0);
  EXPECT_EQ(c.EntryTimeLeft, 0);
  EXPECT_FALSE(c.AnsiTerminal);
  EXPECT_EQ(c.NodeNumber, 1);
}

class Door32File : public TextDropFileTest {};

// Each pass clears the caller first. The file is stored under a lower-case name but named in upper
// case. PutSys must report success yet leave the bytes exactly as read, even after the name and
// time left change.
TEST_F(Door32File, ReadsEitherLineEndAndIsNeverWrittenBack) {
  for (const char* end : {"\r\n", "\n"}) {
    const std::string bytes = Crlf(Door32(), end);
    WriteFile("door32.sys", bytes);
    s.caller = {};
    s.caller.DropFilePath = "DOOR32.SYS";
    ReadDropFile(s, DropFileKind(s.caller.DropFilePath));
    EXPECT_EQ(s.caller.DropFileType, 11);
    EXPECT_EQ(s.caller.UserName, "Dice Queen") << end;
    EXPECT_EQ(s.caller.NodeNumber, 3) << end;
    s.times.TimeLeft = 12;
    s.caller.UserName = "Someone Else";
    EXPECT_TRUE(PutSys(s));
    EXPECT_EQ(ReadFile("door32.sys"), bytes);
  }
}

}  // namespace
}  // namespace rb::droptext
