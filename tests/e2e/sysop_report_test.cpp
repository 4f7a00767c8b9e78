// What a sysop finds after a run went wrong with nobody watching: one line
// on standard error (and in the system log) naming the node, the file with
// its full path and the system's reason, beside the LINTEL.ERR line. The
// door runs headless as a BBS starts it, on a sped-up clock so the error
// screens' waits pass quickly.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "e2e/fault_kit.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using namespace kit;

constexpr const char* kFakeNow = "2026-12-15 10:00:00";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Makes `folder` one the door may read but not write: the door runs as
// "nobody" when the test runs as root (root writes anywhere), otherwise the
// folder loses its write permission. False when neither can be arranged.
struct Unprivileged {
  int uid = -1;
  int gid = -1;
  bool Arrange(const std::string& folder, bool writable) {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) return false;
      uid = static_cast<int>(nobody->pw_uid);
      gid = static_cast<int>(nobody->pw_gid);
      return chmod(folder.c_str(), writable ? 0777 : 0755) == 0;
    }
    return writable || chmod(folder.c_str(), 0555) == 0;
  }
};

enum class Who { Door, Unprivileged, UnprivilegedDropFolder };

struct ReportCase {
  const char* name;
  Who who;
  std::map<std::string, std::string> files;  // changed from the good game folder
  std::vector<std::string> args;             // empty: door.cfg /FD
  std::string keys;                          // typed at the menu; "" waits for no menu
  std::vector<std::string> want;             // standard error's lines; {F} is the folder
  std::string logged;                        // LINTEL.ERR's start; "" when it must not exist
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class FailureReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FailureReports, LeaveTheirLineOnStandardError) {
  const ReportCase& c = GetParam();
  TempFolder f;
  TempFolder out;
  std::map<std::string, std::string> files = GoodGameFiles();
  for (const auto& [name, bytes] : c.files) files[name] = bytes;
  std::filesystem::create_directory(f.File("node2"));
  std::filesystem::create_directory(f.File("drop"));
  WriteAll(f, files);
  DoorOptions o = RunIn(f);
  if (!c.args.empty()) o.args = c.args;
  o.env["PCBNODE"] = "";
  if (c.files.count("door.cfg") && c.files.at("door.cfg").rfind("node2/", 0) == 0) {
    o.env["PCBNODE"] = "2";
  }
  o.stderrPath = out.File("stderr.txt");
  if (!SetFakeTime(o, kFakeNow, 10)) GTEST_SKIP() << "libfaketime is not installed";
  Unprivileged user;
  if (c.who == Who::Unprivileged && !user.Arrange(f.path(), false)) {
    GTEST_SKIP() << "no unprivileged user to run the door as";
  }
  if (c.who == Who::UnprivilegedDropFolder &&
      !(user.Arrange(f.path(), true) && user.Arrange(f.File("drop"), false))) {
    GTEST_SKIP() << "no unprivileged user to run the door as";
  }
  o.uid = user.uid;
  o.gid = user.gid;

  DoorRun run(o);
  if (!c.keys.empty()) {
    ASSERT_TRUE(ReachMenu(run)) << Tail(run.Received());
    run.Send(c.keys);
  }
  EXPECT_EQ(run.WaitExit(20s), 0);
  chmod(f.path().c_str(), 0755);
  chmod(f.File("drop").c_str(), 0755);

  std::string want;
  for (const std::string& line : c.want) want += Replace(line, "{F}", f.path()) + "\n";
  EXPECT_EQ(out.Read("stderr.txt"), want);
  if (c.logged.empty()) {
    EXPECT_FALSE(f.Exists("LINTEL.ERR")) << f.Read("LINTEL.ERR");
  } else {
    EXPECT_EQ(f.Read("LINTEL.ERR").substr(0, c.logged.size()), c.logged);
  }
  // None of it on the caller's line.
  EXPECT_EQ(run.Received().find("ratbon["), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Headless, FailureReports,
    ::testing::Values(
        ReportCase{"MissingDropFile",
                   Who::Door,
                   {{"door.cfg", DoorConfig("node2/DOOR.SYS")}},
                   {},
                   "",
                   {"ratbon[node 2]: cannot read {F}/node2/DOOR.SYS: No such file or directory "
                    "(error 53 at 30)"},
                   "Lintelkit: ERROR #  53  in Line 30 "},
        // The command line is read without regard to case, as DOS did.
        ReportCase{"MissingConfigurationFile",
                   Who::Door,
                   {},
                   {"nothere.cfg", "/FD"},
                   "",
                   {"ratbon[node ?]: cannot read {F}/NOTHERE.CFG: No such file or directory "
                    "(error 53 at 10)"},
                   "Lintelkit: ERROR #  53  in Line 10 "},
        ReportCase{"ShortConfigurationFile",
                   Who::Door,
                   {{"door.cfg", "DOOR.SYS\r\nTest BBS\r\n"}},
                   {},
                   "",
                   {"ratbon[node ?]: cannot read {F}/door.cfg: it has 2 lines, not the 4 it must "
                    "have (error 62 at 10)"},
                   "Lintelkit: ERROR #  62  in Line 10 "},
        ReportCase{"UnsupportedDropFileKind",
                   Who::Door,
                   {{"door.cfg", DoorConfig("notes.txt")}},
                   {},
                   "",
                   {"ratbon[node ?]: line 1 of {F}/door.cfg names NOTES.TXT, which is none of "
                    "the drop files the door reads (PCBOARD.SYS, USERS.SYS, DOOR.SYS, "
                    "CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS, "
                    "TRIBBS.SYS, DOOR32.SYS)"},
                   ""},
        ReportCase{"DamagedScoreFile",
                   Who::Door,
                   {{"ratbon.dat", "\"ANN\",50,\"\"\r\n\"BOB\",40,\"\"\r\n"}},
                   {},
                   "",
                   {"ratbon[node 1]: cannot read {F}/ratbon.dat: Input Past End, the file is "
                    "damaged or cut short (error 62 at 108)"},
                   "Lintelkit: ERROR #  62  in Line 108 "},
        ReportCase{"UnwritableGameFolder",
                   Who::Unprivileged,
                   {},
                   {},
                   "",
                   {"ratbon[node 1]: cannot create {F}/RATBON.LCK: Permission denied (error 70 "
                    "at 104)",
                    "ratbon[node 1]: cannot write {F}/LINTEL.ERR: Permission denied; the failure "
                    "above is not logged there"},
                   ""},
        ReportCase{"UnwritableDropFileFolder",
                   Who::UnprivilegedDropFolder,
                   {{"door.cfg", DoorConfig("drop/DOOR.SYS")},
                    {"drop/DOOR.SYS", DoorSys52("Alice Caller")}},
                   {},
                   "q",
                   {"ratbon[node 1]: cannot write {F}/drop/DOOR.SYS: Permission denied (error 70 "
                    "at 9919)"},
                   "Lintelkit: ERROR #  70  in Line 9919 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard error that is the caller's line gets nothing: the caller never
// sees the sysop's report. LINTEL.ERR still has its line.
TEST(FailureReport, NeverOnTheCallersLine) {
  TempFolder f;
  WriteAll(f, GoodGameFiles());
  f.Write("door.cfg", DoorConfig("GONE/DOOR.SYS"));
  DoorOptions o = RunIn(f);
  o.stderrIsLine = true;
  if (!SetFakeTime(o, kFakeNow, 10)) GTEST_SKIP() << "libfaketime is not installed";
  DoorRun run(o);
  EXPECT_EQ(run.WaitExit(20s), 0);
  EXPECT_EQ(run.Received().find("ratbon["), std::string::npos) << Tail(run.Received());
  EXPECT_EQ(run.Received().find("No such file"), std::string::npos);
  EXPECT_EQ(f.Read("LINTEL.ERR").substr(0, 35), "Lintelkit: ERROR #  53  in Line 30 ");
}

// No BBS passes these words: they answer a sysop at a shell, on standard
// output, and touch no file.
struct QuestionCase {
  const char* word;
  const char* answer;
};

class Questions : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(Questions, AnsweredOnStandardOutputTouchingNothing) {
  TempFolder f;
  DoorOptions o;
  o.args = {GetParam().word};
  o.folder = f.path();
  DoorRun run(o);
  EXPECT_EQ(run.WaitExit(10s), 0);
  EXPECT_NE(run.Received().find(GetParam().answer), std::string::npos) << run.Received();
  EXPECT_EQ(run.Received().find("\x1b"), std::string::npos) << "no screen was drawn";
  EXPECT_TRUE(std::filesystem::is_empty(f.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Words, Questions,
    ::testing::Values(QuestionCase{"--help", "Usage: ratbon CONFIG-FILE [/FD] [/nn]"},
                      QuestionCase{"--version", "ratbon (Rattlebones) 1.5"}),
    [](const auto& info) { return std::string(info.param.word + 2); });

}  // namespace
}  // namespace rb::e2e
