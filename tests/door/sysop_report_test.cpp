// The sysop's one-line reports: what they say for each kind of failure,
// which node they name, that the error trap and the start-up failures hand
// them over, and that the README's location table lists every step.
#include "door/sysop_report.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "door/exit_door.h"
#include "door/init_door.h"
#include "door/state.h"
#include "platform/dos_files.h"
#include "platform/sysop_log.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

// Sets an environment variable for one test, as it was afterwards.
class EnvFor {
 public:
  // Reads the old value before changing anything, so a variable that was unset is remembered as an
  // empty optional; a null value unsets the variable instead of setting it.
  EnvFor(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Restores rather than merely unsets, so a test leaves the environment as it found it; two
  // EnvFor objects on one name undo in reverse order of construction, the later one first.
  ~EnvFor() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Keeps the pointer, not a copy: the name must outlive the object, which the string literals
  // used here do.
  const char* name_;
  std::optional<std::string> old_;
};

// One row of the table below: number and location go straight to FailureMessage, file is passed on
// only when present, and dropFile becomes the caller's drop file path.
struct MessageCase {
  const char* name;
  int number;
  int location;
  std::optional<FileTrouble> file;
  std::string dropFile;
  std::string want;  // {CWD} is the current folder
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class FailureMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessages, SayWhatFailedWithWhichFileAndWhy) {
  const MessageCase& c = GetParam();
  InTempFolder dir;
  TestSession ts;
  ts.s.caller.DropFilePath = c.dropFile;
  std::string want = c.want;
  // Only the first {CWD} is replaced; 5 is its length, so the temporary folder's path takes
  // exactly its place.
  if (const size_t at = want.find("{CWD}"); at != std::string::npos) {
    want.replace(at, 5, dir.path());
  }
  // The table pins where the path comes from: a FileTrouble supplies verb, path and reason itself;
  // without one, location 108 names ratbon.dat in the current folder, 30 and 9919 the drop file
  // for reading and writing, and locations 0 and 4242 give just the error text.
  EXPECT_EQ(FailureMessage(ts.s, c.number, c.location, c.file), want);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureMessages,
    ::testing::Values(
        MessageCase{"TheFileAndTheSystemsReason", 53, 30,
                    FileTrouble{"read", "/srv/bbs/node2/DOOR.SYS", "No such file or directory"}, "",
                    "cannot read /srv/bbs/node2/DOOR.SYS: No such file or directory (error 53 at "
                    "30)"},
        MessageCase{"ADamagedGameFileByItsStep", 62, 108, std::nullopt, "",
                    "cannot read {CWD}/ratbon.dat: Input Past End, the file is damaged or cut "
                    "short (error 62 at 108)"},
        MessageCase{"ADropFileLineByItsStep", 5, 30, std::nullopt, "/srv/bbs/DOOR.SYS",
                    "cannot read /srv/bbs/DOOR.SYS: Illegal Function Call (error 5 at 30)"},
        MessageCase{"AWriteBackByItsStep", 61, 9919, std::nullopt, "/srv/bbs/DOOR.SYS",
                    "cannot write /srv/bbs/DOOR.SYS: Disk Full (error 61 at 9919)"},
        MessageCase{"NoFileAtAll", 6, 0, std::nullopt, "", "Overflow (error 6 at 0)"},
        MessageCase{"AnUnknownStep", 9, 4242, std::nullopt, "",
                    "Subscript out of range (error 9 at 4242)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeText, FromTheDropFileElseTheHostsVariables) {
  TestSession ts;
  // Both host variables are cleared for the test so the machine's own environment cannot decide
  // the node.
  EnvFor pcb("PCBNODE", nullptr);
  EnvFor wc("WCNODEID", nullptr);
  ts.s.caller.NodeNumber = 0;
  // With NodeNumber 0 and neither variable set, the text falls back to a question mark.
  EXPECT_EQ(NodeText(ts.s.caller), "node ?");
  {
    // The inner scope ends both of these settings before the drop file's number is tried; a
    // non-numeric PCBNODE leaves WCNODEID's 12 standing.
    EnvFor node("WCNODEID", "12");
    EXPECT_EQ(NodeText(ts.s.caller), "node 12");
    EnvFor bad("PCBNODE", "x1");  // not a number: not a node
    EXPECT_EQ(NodeText(ts.s.caller), "node 12");
  }
  ts.s.caller.NodeNumber = 3;
  // A nonzero NodeNumber from the drop file wins over PCBNODE's 7.
  EnvFor node("PCBNODE", "7");
  EXPECT_EQ(NodeText(ts.s.caller), "node 3");
}

// Every run that ends in the error trap tells the sysop's log, and the
// LINTEL.ERR line stays exactly as it was.
TEST(ErrorTrapReports, TheLineBesideTheErrorLog) {
  // The temporary folder receives LINTEL.ERR, so the error log lands in a throwaway place.
  InTempFolder dir;
  TestSession ts;
  RecordingSysopLog log;
  ts.s.platform.log = &log;
  ts.s.caller.NodeNumber = 2;
  // ErrorLog ends the run by throwing DoorExit; the sysop line must already be written by then.
  EXPECT_THROW(ErrorLog(ts.s, RunError(53, 30, FileTrouble{"read", "/srv/bbs/node2/DOOR.SYS",
                                                           "No such file or directory"})),
               DoorExit);
  ASSERT_EQ(log.lines.size(), 1u);
  // The line is the first table case's FailureMessage text, prefixed with the program name and the
  // node from NodeNumber 2.
  EXPECT_EQ(log.lines[0],
            "ratbon[node 2]: cannot read /srv/bbs/node2/DOOR.SYS: No such file or directory "
            "(error 53 at 30)");
  // Only the first 36 characters are compared: the error number and location in the log's fixed
  // layout.
  EXPECT_EQ(InTempFolder::Read("LINTEL.ERR").substr(0, 36), "Lintelkit: ERROR #  53  in Line 30  ");
  // The report goes to the sysop log only; the caller's line receives nothing.
  EXPECT_EQ(ts.TakeSent(), "") << "nothing of it reaches the caller";
}

// Start-up failures that end without the error trap are told too.
TEST(StartUpReports, UnsupportedDropFileAndNoConfiguration) {
  InTempFolder dir;
  EnvFor pcb("PCBNODE", nullptr);
  EnvFor wc("WCNODEID", nullptr);
  // The first line names a file that is none of the drop file types listed in the expected
  // message, which InitDoor reports before leaving.
  InTempFolder::Write("door.cfg", "C:\\BBS\\WHAT.EVER\r\nBBS\r\nA\r\nB\r\n");
  TestSession ts;
  RecordingSysopLog log;
  ts.s.platform.log = &log;
  // This failure throws DoorExit without passing through ErrorLog, yet still writes exactly one
  // sysop line.
  EXPECT_THROW(InitDoor(ts.s, "door.cfg /fd"), DoorExit);
  ASSERT_EQ(log.lines.size(), 1u);
  // The text reads "node ?" because the session never read a node number and both host variables
  // are cleared; the configuration path is given in full, inside the temporary folder.
  EXPECT_EQ(log.lines[0], "ratbon[node ?]: line 1 of " + dir.path() +
                              "/door.cfg names C:\\BBS\\WHAT.EVER, which is none of the drop "
                              "files the door reads (PCBOARD.SYS, USERS.SYS, DOOR.SYS, "
                              "CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS, "
                              "TRIBBS.SYS, DOOR32.SYS)");
  // A second session shares the same log, so its line is the second; a blank command line names no
  // configuration file, and only the start of that message is pinned.
  TestSession other;
  other.s.platform.log = &log;
  EXPECT_THROW(InitDoor(other.s, "   "), DoorExit);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].find("ratbon[node ?]: no configuration file named"), 0u) << log.lines[1];
}

TEST(ScoreGivenUp, SaysWhoseScoreAndWhichLock) {
  CallerRecord caller;
  caller.UserName = "Alice Caller";
  // The account number 340 and the user name close the message, after the lock path the door
  // waited on.
  EXPECT_EQ(ScoreGivenUpMessage(caller, 340, "/srv/bbs/doors/ratbon/RATBON.LCK"),
            "the caller hung up while another node held /srv/bbs/doors/ratbon/RATBON.LCK; the "
            "door gave up waiting for it, so the score files hold nothing of this run (Alice "
            "Caller, account 340)");
}

// The README's table of location numbers is the sysop's key to the error
// log: every step the door numbers is in it.
TEST(LocationTable, TheReadmeListsEveryStep) {
  // RATBON_SOURCE_DIR comes from the build and points at the source tree; the whole README is read
  // into one string.
  std::ifstream in(std::string(RATBON_SOURCE_DIR) + "/README.md");
  const std::string readme(std::istreambuf_iterator<char>(in), {});
  // An unreadable README fails here instead of making every lookup below fail.
  ASSERT_FALSE(readme.empty());
  // Starting at -1 lets the first step be location 0 while still requiring each later location to
  // be strictly larger.
  int previous = -1;
  for (const LocationStep& step : LocationSteps()) {
    EXPECT_GT(step.location, previous) << "the steps stay in order";
    previous = step.location;
    // Each step must appear as a Markdown table row with single spaces around both cells: for
    // location 30, "| 30 | " then the step's text then " |"; any other spacing fails.
    EXPECT_NE(readme.find("| " + std::to_string(step.location) + " | " + step.doing + " |"),
              std::string::npos)
        << step.location << " " << step.doing;
  }
}

}  // namespace
}  // namespace rb
