// The caller's name as the door keeps it: cleaned once when the caller
// record is filled (blanks around it trimmed, control bytes shown as "?"),
// compared without regard to letter case, and given back to the BBS in the
// drop file exactly as the BBS wrote it.
#include "base/caller_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "door/exit_door.h"
#include "door/init_door.h"
#include "door/state.h"
#include "dropfile/pcboard_fixture.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

// ---- the rules -------------------------------------------------------------

struct CleanCase {
  // Printed by PrintTo in place of the raw bytes, so a failing case with control bytes is reported
  // by its description.
  const char* what;
  // The argument given to CleanName; clean is the exact string it must return.
  std::string raw;
  std::string clean;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.what; }

class CleanNameTest : public ::testing::TestWithParam<CleanCase> {};

// Each case compares the whole cleaned string, so a stray or missing byte anywhere fails the case.
TEST_P(CleanNameTest, TrimsBlanksAndShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ(CleanName(GetParam().raw), GetParam().clean);
}

// A literal such as "JOHN\x1a" "DOE" is split because a hex escape takes every hex digit that
// follows, and "\x1aD" would be one byte. The NUL case is built with an explicit length of 4
// because a char* stops at its first NUL. Only blanks are trimmed, so a leading tab becomes "?".
// Bytes 0x80 and above pass through.
INSTANTIATE_TEST_SUITE_P(
    Names, CleanNameTest,
    ::testing::Values(
        CleanCase{"an ordinary name", "Jane Roe", "Jane Roe"},
        CleanCase{"blanks at both ends", "  Jane Roe   ", "Jane Roe"},
        CleanCase{"an empty first name before the last", " CALLER", "CALLER"},
        CleanCase{"blanks inside stay", "Jane  Roe", "Jane  Roe"},
        CleanCase{"a terminal sequence", "\x1b[2J\x1b[5mEve", "?[2J?[5mEve"},
        CleanCase{"the end-of-file mark", "JOHN\x1a" "DOE", "JOHN?DOE"},
        CleanCase{"a line end", "Jane\r\nRoe", "Jane??Roe"},
        CleanCase{"a tab at the start is no blank", "\tJane", "?Jane"},
        CleanCase{"NUL and DEL", std::string("A\0B\x7f", 4), "A?B?"},
        CleanCase{"every control byte", std::string("\x01\x08\x0c\x1f", 4), "????"},
        CleanCase{"code-page 437 letters stay", "J\x81rgen M\x94ller", "J\x81rgen M\x94ller"},
        CleanCase{"only blanks", "    ", ""}));

struct SameCase {
  const char* listed;
  const char* caller;
  bool same;
};

// The listed side is cleaned before the case-blind compare: "Jane Roe " matches "Jane Roe", and
// the raw "Eve\x1b[2J" matches its cleaned form. A doubled inner blank still differs, and an empty
// caller matches nothing.
TEST(SameCaller, IgnoresLetterCaseAndWhatCleaningRemoves) {
  const SameCase cases[] = {
      {"Digitalman", "DIGITALMAN", true},
      {"JANE ROE", "jane roe", true},
      {"Jane Roe ", "Jane Roe", true},      // stored by an older run with its blank
      {" Caller", "CALLER", true},
      {"Eve\x1b[2J", "Eve?[2J", true},      // stored raw by an older run
      {"Jane Roe", "Jane  Roe", false},
      {"Jane Roe", "Jane Rose", false},
      {"NO NAME", "", false},
  };
  // Streaming both names means a failure shows which pair broke.
  for (const SameCase& c : cases) {
    EXPECT_EQ(SameCaller(c.listed, c.caller), c.same) << c.listed << " / " << c.caller;
  }
}

// ---- filled once at start-up, given back at the end ------------------------

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  // Every line, the last included, ends in CR LF, as the drop files are written.
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Inverse of CrLfLines. Empty lines are kept: "a\r\n\r\nb" gives {"a", "", "b"}, which the DORINFO
// case needs for its blank first name. A trailing CR LF adds no empty last element.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < bytes.size()) {
    size_t e = bytes.find("\r\n", p);
    if (e == std::string::npos) e = bytes.size();
    out.push_back(bytes.substr(p, e - p));
    // Stepping past the two-byte CR LF; after the last one p equals the size and the loop stops.
    p = e + 2;
  }
  return out;
}

std::vector<std::string> DoorSys(const std::string& name) {
  return {"COM1:", "38400", "8", "1", "38400", "Y", "N", "N", "N", name, "Anytown",
          "555-0100", "555-0101", "PASSWORD", "50", "7", "01/14/24", "3600", "60", "GR", "24",
          "N", "1", "1", "12/31/99", "3", "Z", "0", "0", "0", "999", "01/01/70"};
}

struct DropCase {
  const char* what;
  const char* dropFile;
  std::vector<std::string> lines;
  std::vector<size_t> nameLines;  // 1-based lines that carry the caller's names
  const char* userName;           // the name the door plays with
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class DropFileNameTest : public ::testing::TestWithParam<DropCase> {};

// Reads the drop file at start-up, checks the cleaned name, lets ExitDoor write the file back, and
// then compares the name lines byte for byte with what was written before.
TEST_P(DropFileNameTest, CleanedForTheRunWrittenBackAsTheBbsWroteIt) {
  const DropCase& c = GetParam();
  InTempFolder folder;
  // The first line of door.cfg names the drop file to read.
  InTempFolder::Write("door.cfg", std::string(c.dropFile) + "\r\nTest BBS\r\nSam\r\nSysop\r\n");
  // A DOOR.SYS naming someone else sits beside USERINFO.DAT, so the expected "Bonesy?" proves the
  // name comes from USERINFO.DAT.
  if (std::string(c.dropFile) == "USERINFO.DAT") {
    InTempFolder::Write("DOOR.SYS", CrLfLines(DoorSys("Somebody Else")));
  }
  const std::string before = CrLfLines(c.lines);
  InTempFolder::Write(c.dropFile, before);
  TestSession ts;
  // Emptied so the name can come only from the drop file.
  ts.s.caller = CallerRecord{};
  InitDoor(ts.s, "door.cfg /FD");
  EXPECT_EQ(ts.s.caller.UserName, c.userName) << c.what;
  // ExitDoor ends by throwing DoorExit, so the write-back must already be on disk when the file is
  // read after the throw.
  EXPECT_THROW(ExitDoor(ts.s, "N"), DoorExit);
  const std::vector<std::string> after = SplitLines(InTempFolder::Read(c.dropFile));
  for (size_t n : c.nameLines) {
    // Stops the case before indexing past a file that came back shorter.
    ASSERT_GE(after.size(), n) << c.what;
    EXPECT_EQ(after[n - 1], c.lines[n - 1]) << c.what << ", line " << n;
  }
  // The run goes on with the cleaned name after the write-back too.
  EXPECT_EQ(ts.s.caller.UserName, c.userName) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DropFileNameTest,
    ::testing::Values(
        DropCase{"DOOR.SYS with terminal codes", "DOOR.SYS", DoorSys("\x1b[31mRed\x07 Baron"), {10},
                 "?[31mRed? Baron"},
        DropCase{"CALLINFO.BBS with a DEL", "CALLINFO.BBS",
                 {"Al\x7f Del", "4", "Springfield, IL", "100", "60", "COLOR", "SECRET", "17", "5",
                  "0", "10:15 12/01/26", "x", "0", "0", "0", "0", "555-555-1212", "12/01/26", "N",
                  "Z", "12/01/26", "42", "24", "0", "3", "15", "0", "REMOTE", "COM1", "01/01/70",
                  "38400", "0", "MNP/V42", "0", "1", "0"},
                 {1},
                 "Al? Del"},
        DropCase{"DORINFO without a first name", "DORINFO1.DEF",
                 {"Test BBS", "SYSOP", "PERSON", "COM1", "38400 BAUD,N,8,1", "0", "", "CALLER",
                  "Springfield, IL", "1", "100", "60", "-1"},
                 {7, 8},
                 "CALLER"},
        DropCase{"SFDOORS.DAT with a tab", "SFDOORS.DAT",
                 {"17", "Eve\tTab", "SECRET", "Eve\tTab", "38400", "1", "60", "0", "x", "TRUE",
                  "100", "3", "15", "60", "36000", "0", "x", "x", "x", "x", "TRUE", "x", "x", "1",
                  "0", "0", "0", "0", "0", "0", "555-555-1212", "Springfield, IL"},
                 {2, 4},
                 "Eve?Tab"},
        DropCase{"TRIBBS.SYS keeps blanks around the name", "TRIBBS.SYS",
                 {"17", "  Alice Caller  ", "SECRET", "100", "N", "Y", "60", "555-555-1212",
                  "Springfield, IL", "01/01/70", "1", "1", "38400", "38400", "x", "Y", "Test BBS",
                  "Sysop Person"},
                 {2},
                 "Alice Caller"},
        DropCase{"USERINFO.DAT names the caller over DOOR.SYS", "USERINFO.DAT",
                 {"Bonesy\x1b", "38400", "x", "x", "Y", "10:15", "x", "60", "x", "0", "0", "x",
                  "0", "x", "Bonesy", "x", "0", "0", "x"},
                 {1},
                 "Bonesy?"}));

// PCBoard keeps the name in a fixed binary field; an end-of-file mark there
// would cut every text file the name is copied into.
TEST(PcBoardName, EndOfFileMarkIsCleanedAndTheRecordGoesBackUntouched) {
  InTempFolder folder;
  // Cleared so a PCBDAT in the environment cannot choose another board file.
  unsetenv("PCBDAT");
  pcbtest::ByteRecord sys = pcbtest::RemotePcBoardSys();
  // Puts the name, with an end-of-file mark inside it, in the 25 bytes from offset 84, the same
  // span the last check compares.
  sys.Text(84, 25, "JOHN\x1a" "DOE");
  InTempFolder::Write("door.cfg", "PCBOARD.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n");
  InTempFolder::Write("PCBOARD.SYS", sys.bytes);
  InTempFolder::Write("PCBOARD.DAT", pcbtest::PcBoardDat("USERS.DAT"));
  InTempFolder::Write("USERS.DAT", pcbtest::UserFile(pcbtest::CallerUserRecord().bytes));
  TestSession ts;
  ts.s.caller = CallerRecord{};
  InitDoor(ts.s, "door.cfg /FD");
  // The 0x1a byte shows as "?" in the name the door plays with.
  EXPECT_EQ(ts.s.caller.UserName, "JOHN?DOE");
  EXPECT_THROW(ExitDoor(ts.s, "N"), DoorExit);
  // The binary field goes back unchanged, end-of-file mark included.
  EXPECT_EQ(InTempFolder::Read("PCBOARD.SYS").substr(84, 25), sys.bytes.substr(84, 25));
}

TEST(CallerNames, TheSysopsLocalRunIsLeftAsItIs) {
  TestSession ts;
  // The "LOCAL" tail reads no drop file here and gives the fixed sysop name.
  InitDoor(ts.s, "LOCAL");
  EXPECT_EQ(ts.s.caller.UserName, "SysOp");
}

}  // namespace
}  // namespace rb
