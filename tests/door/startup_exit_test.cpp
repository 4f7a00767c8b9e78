// Start-up's pure pieces, the closing screens, the error log and prepared
// text files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "base/numbers.h"
#include "door/exit_door.h"
#include "door/init_door.h"
#include "door/show_file.h"
#include "door/state.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

using InFolder = InTempFolder;

// One command tail with the value the IRQ environment variable would hold, and what the parse must
// give: the configuration name, the local and fossil switches and the irq number.
struct TailCase {
  const char* tail;
  const char* irqEnv;
  const char* config;
  bool local;
  bool fossil;
  int irq;
};

class CommandTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, Parses) {
  const TailCase& c = GetParam();
  // A nullptr irqEnv stands for an unset variable; the cases show that it then leaves irq at 0.
  CommandLine cl = ParseCommandTail(c.tail, c.irqEnv);
  // The name is compared after TrimBlanks, so padding left by the parser does not matter; the
  // cases show it always comes back upper-cased.
  EXPECT_EQ(TrimBlanks(cl.configName), c.config);
  EXPECT_EQ(cl.local, c.local);
  EXPECT_EQ(cl.fossil, c.fossil);
  EXPECT_EQ(cl.irq, c.irq);
}

// "/3" and "/12" set irq directly. In "/FD /5" the fossil switch wins and irq stays 0. "/%IRQ%"
// takes irq 7 from irqEnv, but the lower-case "/%irq%" with no variable gives 0. LOCAL counts as a
// whole word or inside the file's own name ("mylocalx.cfg"), but never in a folder name. "/FDX"
// and "LOCALS" set nothing, and "/fd/door.cfg" is a path, not the switch.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTailTest,
    ::testing::Values(TailCase{"door.cfg /3", nullptr, "DOOR.CFG", false, false, 3},
                      TailCase{"door.cfg /fd", nullptr, "DOOR.CFG", false, true, 0},
                      TailCase{"  door.cfg /FD /5", nullptr, "DOOR.CFG", false, true, 0},
                      TailCase{"local", nullptr, "LOCAL", true, false, 0},
                      TailCase{"door.cfg Local", nullptr, "DOOR.CFG", true, false, 0},
                      TailCase{"mylocalx.cfg", nullptr, "MYLOCALX.CFG", true, false, 0},
                      TailCase{"door.cfg /%IRQ%", "7", "DOOR.CFG", false, false, 7},
                      TailCase{"door.cfg /%irq%", nullptr, "DOOR.CFG", false, false, 0},
                      TailCase{"door.cfg /12", nullptr, "DOOR.CFG", false, false, 12},
                      TailCase{"", nullptr, "", false, false, 0},
                      // Whole words only; folders never say LOCAL, the file's own name may.
                      TailCase{"/usr/local/bbs/node1.cfg /FD", nullptr,
                               "/USR/LOCAL/BBS/NODE1.CFG", false, true, 0},
                      TailCase{"/srv/bbs/local.cfg", nullptr, "/SRV/BBS/LOCAL.CFG", true, false, 0},
                      TailCase{"c:\\local\\door.cfg /fd", nullptr, "C:\\LOCAL\\DOOR.CFG", false,
                               true, 0},
                      TailCase{"door.cfg /FDX LOCALS", nullptr, "DOOR.CFG", false, false, 0},
                      TailCase{"/fd/door.cfg", nullptr, "/FD/DOOR.CFG", false, false, 0}));

// The third argument to setenv allows overwriting. PCBNODE is unset so that it expands to nothing,
// and both variables are removed at the end so they cannot leak into other tests.
TEST(Placeholders, ExpandFirstOccurrenceEachUnsetIsEmpty) {
  setenv("PCBDRIVE", "C:", 1);
  setenv("PCBDIR", "\\PCB", 1);
  unsetenv("PCBNODE");
  EXPECT_EQ(ExpandPlaceholders("%PCBDRIVE%%PCBDIR%\\PCBOARD.SYS"), "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(ExpandPlaceholders("%PCBDIR%\\N%PCBNODE%\\DOOR.SYS"), "\\PCB\\N\\DOOR.SYS");
  unsetenv("PCBDRIVE");
  unsetenv("PCBDIR");
}

// The thank-you line is 31 characters, and 24 leading spaces matches (80 - 31) / 2 with integer
// division.
TEST(ExitDoor, ClosingScreenOffsetsForATerminalWithoutAnsi) {
  TestSession ts;
  ts.s.caller.AnsiTerminal = false;
  ts.s.caller.DropFileType = 5;
  ts.s.program.ProgramTitle = "Rattlebones";  // 11 characters
  ts.s.startup.BoardName = std::string(70, 'B');
  // ExitDoor always leaves by throwing DoorExit, so every exit test must expect the throw.
  EXPECT_THROW(ExitDoor(ts.s, "y"), DoorExit);
  std::string sent = ts.TakeSent();
  EXPECT_NE(sent.find("\r\n" + std::string(24, ' ') + "Thank you for using Rattlebones"),
            std::string::npos);
  // The please-wait text is over 78 characters: offset 1.
  EXPECT_NE(sent.find("\r\n Please wait while " + std::string(70, 'B')), std::string::npos);
  // The fake port must be closed exactly once on the way out.
  EXPECT_EQ(ts.com.closes, 1);
}

TEST(ExitDoor, NoClosingScreenAndUnknownTypeShowsWriteError) {
  TestSession ts;
  ts.s.caller.DropFileType = 0;
  // With "N" nothing at all reaches the caller. The error text appears only on the local screen,
  // in row 20 from column 20.
  EXPECT_THROW(ExitDoor(ts.s, "N"), DoorExit);
  EXPECT_EQ(ts.TakeSent(), "");
  EXPECT_NE(ts.ScreenText(20, 20, 46).find("Error writing System File!!"), std::string::npos);
}

TEST(ExitDoor, LocalSwitchWritesNothingBack) {
  InFolder f;
  TestSession ts;
  ts.s.startup.CommandTail = "LOCAL";
  ts.s.startup.LocalRun = true;
  ts.s.caller.DropFileType = 3;
  EXPECT_THROW(ExitDoor(ts.s, "Y"), DoorExit);
  // The test runs in a fresh temporary folder, so no DOOR.SYS there means nothing was written
  // back.
  EXPECT_FALSE(std::filesystem::exists("DOOR.SYS"));
}

TEST(ErrorLog, LineLayoutAndUnknownNumbers) {
  EXPECT_EQ(ErrorLogLine(53, 10, "12-12-2026", "18:01:02"),
            "Lintelkit: ERROR #  53  in Line 10  ON 12-12-2026 AT 18:01:02\r\n");
  // Numbers 53 and 62 have their own texts; any other number, such as 99, falls back to "Undefined
  // error".
  EXPECT_STREQ(FailureText(53), "File not found");
  EXPECT_STREQ(FailureText(62), "Input Past End");
  EXPECT_STREQ(FailureText(99), "Undefined error");
}

TEST(ErrorLog, CreatesThenAppendsAndShowsTheTextLocallyOnly) {
  InFolder f;
  TestSession ts;
  // Each call throws DoorExit. The first creates LINTEL.ERR and the second appends to it, so the
  // second entry follows the first after a CRLF.
  EXPECT_THROW(ErrorLog(ts.s, 53, 10), DoorExit);
  EXPECT_THROW(ErrorLog(ts.s, 99, 7), DoorExit);
  std::string log = InFolder::Read("LINTEL.ERR");
  // Only the first character of the date is checked, so the fake clock's day does not matter.
  EXPECT_EQ(log.substr(0, 40), "Lintelkit: ERROR #  53  in Line 10  ON 0");
  EXPECT_NE(log.find("\r\nLintelkit: ERROR #  99  in Line 7  ON "), std::string::npos);
  // The caller gets nothing; the failure text is shown only on local screen row 20.
  EXPECT_EQ(ts.TakeSent(), "");
  EXPECT_EQ(ts.ScreenText(20, 20, 34), "Undefined error");
}

TEST(StartUp, MissingConfigurationFileIsFailure53AtLocation10) {
  InFolder f;
  TestSession ts;
  try {
    InitDoor(ts.s, "nothere.cfg /fd");
    FAIL() << "start-up went on";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.location(), 10);
  }
}

TEST(StartUp, ConfigurationWithFewerThanFourLinesIsInputPastEnd) {
  InFolder f;
  // Only two lines are given, so reading the third hits the end of the file and gives failure 62.
  InFolder::Write("door.cfg", "DOOR.SYS\r\nBBS\r\n");
  TestSession ts;
  try {
    InitDoor(ts.s, "door.cfg /fd");
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 62);
  }
}

TEST(StartUp, UnknownDropFileIsAConfigurationError) {
  InFolder f;
  InFolder::Write("door.cfg", "C:\\BBS\\WHAT.EVER\r\nBBS\r\nA\r\nB\r\n");
  TestSession ts;
  // An unrecognised drop file name ends the run with DoorExit rather than a RunError.
  EXPECT_THROW(InitDoor(ts.s, "door.cfg /fd"), DoorExit);
}

TEST(StartUp, NoConfigurationNamedShowsTheBanner) {
  TestSession ts;
  // A tail of blanks only is treated as no configuration name.
  EXPECT_THROW(InitDoor(ts.s, "   "), DoorExit);
  EXPECT_NE(ts.ScreenText(20, 20, 60).find("No Configuration file has been specified!"),
            std::string::npos);
}

TEST(StartUp, LocalModeValues) {
  TestSession ts;
  InitDoor(ts.s, "LOCAL");
  EXPECT_EQ(ts.s.caller.UserName, "SysOp");
  EXPECT_EQ(ts.s.caller.EntryTimeLeft, 999);
  EXPECT_TRUE(ts.s.caller.LocalOnly);
  EXPECT_EQ(ts.s.caller.LogonTime, "12:00");
  EXPECT_EQ(ts.s.caller.LastCallDate, "011524");
  EXPECT_EQ(ts.s.startup.BoardName, "Local");
}

TEST(DetectTerminal, AnsweringTerminalIsDetectedWithoutWaitingTheFullTime) {
  TestSession ts;
  ts.s.caller.AnsiTerminal = false;
  // The fake waiter delivers a cursor-position reply at 100 ms. Detection must take it and return
  // well before the 1000 ms bound.
  ts.waiter.At(100, [&] { ts.com.Type("\x1b[24;80R"); });
  DetectTerminal(ts.s);
  EXPECT_TRUE(ts.s.caller.AnsiTerminal);
  EXPECT_LT(ts.waiter.ElapsedMs(), 1000);
}

TEST(DetectTerminal, SilentTerminalCostsTwoAttemptsAndKeepsTheDropFileValue) {
  TestSession ts;
  ts.s.caller.AnsiTerminal = false;
  DetectTerminal(ts.s);
  EXPECT_FALSE(ts.s.caller.AnsiTerminal);
  // With no reply, two position queries go out and 4000 ms of fake time pass. AnsiTerminal stays
  // at its earlier false value.
  EXPECT_EQ(ts.waiter.ElapsedMs(), 4000);
  EXPECT_EQ(ts.TakeSent(), "\x1b[6n\x1b[6n");
}

// The caller's bytes that are no stop key are taken one per block and
// lost, so what is left of them counts the blocks.
TEST(ShowFile, ThousandBytesGoOutInBlocksOf256AndStopAtTheMarker) {
  struct Case {
    std::string file;
    std::string sent;
    size_t blocks;
  };
  // 1000 bytes need 4 blocks of 256 and 512 need 2. The 0x1A marker stops the output, so 300 bytes
  // before it take 2 blocks, and a marker at byte 0 sends nothing and takes no blocks.
  const Case cases[] = {
      {std::string(1000, 'x'), std::string(1000, 'x'), 4},
      {std::string(512, 'y'), std::string(512, 'y'), 2},
      {"abc\x1aSAUCE00 metadata", "abc", 1},
      {std::string(300, 'z') + "\x1a" + std::string(600, 'm'), std::string(300, 'z'), 2},
      {"\x1aonly metadata", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent.substr(0, 1) + " x " + std::to_string(c.sent.size()));
    InFolder f;
    InFolder::Write("art.ans", c.file);
    TestSession ts;
    ts.com.Type("abcdefgh");
    ShowFile(ts.s, "art.ans", 0, 1);
    EXPECT_EQ(ts.TakeSent(), c.sent);
    EXPECT_EQ(ts.com.input.size(), 8 - c.blocks);
  }
}

TEST(ShowFile, CallerStopsWithQAndTheKeyWaitHonoursTheWatchdogs) {
  InFolder f;
  InFolder::Write("art.ans", std::string(2000, 'z'));
  TestSession ts;
  ts.s.caller.EntryTimeLeft = 60;
  ts.s.caller.DropFileType = 5;
  ts.com.Type("q");
  ShowFile(ts.s, "art.ans", 0, 1);
  EXPECT_EQ(ts.TakeSent(), "");
  // Nobody answers the key wait: the inactivity limit ends the run.
  EXPECT_THROW(ShowFile(ts.s, "art.ans", 2, 0), DoorExit);
  EXPECT_GT(ts.waiter.ElapsedMs(), 300000);
}

TEST(ShowFile, MissingFileSaysSo) {
  InFolder f;
  TestSession ts;
  // The surrounding blanks in the name do not stop the missing-file message from being sent.
  ShowFile(ts.s, "  nofile.ans ", 0, 1);
  EXPECT_NE(ts.TakeSent().find("File not found!"), std::string::npos);
}

}  // namespace
}  // namespace rb
