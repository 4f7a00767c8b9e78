// What the sysop sees when the drop file cannot be read: the readers
// report, the door shows the notice on the local screen and waits for it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "base/errors.h"
#include "door/drop_files.h"
#include "dropfile/getsys.h"
#include "dropfile/pcboard_fixture.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb::pcbtest {
namespace {

class UsersSysRead : public ::testing::Test {
 protected:
  UsersSysRead() { s.caller = CallerRecord{}; }
  void SetUp() override {
    // A developer's own PCBDAT must not steer the tests.
    unsetenv("PCBDAT");
    folder_.emplace();
  }
  void TearDown() override {
    unsetenv("PCBDAT");
    folder_.reset();
  }
  // PCBOARD.SYS (with `sys` bytes), PCBOARD.DAT naming USERS.DAT, and a
  // user file with the caller as record 2.
  void WriteBoard(const std::string& sys) {
    InTempFolder::Write("PCBOARD.SYS", sys);
    InTempFolder::Write("PCBOARD.DAT", PcBoardDat("USERS.DAT"));
    InTempFolder::Write("USERS.DAT", UserFile(CallerUserRecord().bytes));
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    InTempFolder::Write(name, bytes);
  }
  void ReadUsersSys(Session& session) { LoadDropFile(session, DropFileKind("USERS.SYS")); }

  TestSession ts{LocalTime{2024, 3, 15, 14, 7, 0, 0}};
  Session& s = ts.s;
  FakeClock& clock_ = ts.clock;
  LocalConsole& console_ = ts.console;
  ScriptedKeyboard& keyboard_ = ts.keyboard;

 private:
  std::optional<InTempFolder> folder_;
};

TEST_F(UsersSysRead, ShortPcBoardSysTellsTheSysopAndEnds) {
  WriteBoard(RemotePcBoardSys().bytes.substr(0, 100));
  WriteFile("USERS.SYS", UsersSysImage(1000, 258).bytes);
  s.caller.DropFilePath = "USERS.SYS";
  EXPECT_THROW(ReadUsersSys(s), DoorExit);
  std::string row1;
  for (int col = 1; col <= 25; ++col) row1 += static_cast<char>(console_.Screen().At(1, col).ch);
  EXPECT_EQ(row1, "Error reading PCBOARD.SYS");
  EXPECT_EQ(clock_.SleptMs(), 4000);
  EXPECT_EQ(s.caller.UserName, "");
}

TEST_F(UsersSysRead, AKeyCutsTheErrorPauseShort) {
  WriteBoard(RemotePcBoardSys().bytes.substr(0, 100));
  keyboard_.Push(" ");
  s.caller.DropFilePath = "USERS.SYS";
  EXPECT_THROW(ReadUsersSys(s), DoorExit);
  EXPECT_LT(clock_.SleptMs(), 4000);
}

}  // namespace
}  // namespace rb::pcbtest
