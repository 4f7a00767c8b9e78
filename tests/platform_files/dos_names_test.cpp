// DOS names on a case-sensitive file system, reading, appending, deleting,
// and splitting the text files real BBS hosts write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/errors.h"
#include "platform/dos_files.h"
#include "platform_files/temp_folder.h"
#include "support/in_temp_folder.h"

namespace rb {
namespace {

using rb::testing::ScopedEnv;
using rb::testing::TempFolderTest;

class DosNames : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directory("Game");
    WriteFile("Game/Door.Sys", "door");
    WriteFile("Game/SCORES.DAT", "upper");
    WriteFile("Game/scores.dat", "lower");
    WriteFile("data.TXT", "data");
  }
};

TEST_F(DosNames, ResolveTable) {
  ScopedEnv noDrive("RATBON_DRIVE_C", nullptr);
  const std::string abs = dir_.string();
  struct Case {
    std::string dos;
    std::string linux;
  } cases[] = {
      {"game\\door.sys", "Game/Door.Sys"},
      {"GAME/DOOR.SYS", "Game/Door.Sys"},
      {"game\\\\door.sys", "Game/Door.Sys"},          // doubled separator
      {"game\\SCORES.DAT", "Game/SCORES.DAT"},         // exact match wins ...
      {"game\\scores.dat", "Game/scores.dat"},         // ... either way
      {"game\\Scores.Dat", "Game/SCORES.DAT"},         // no exact one: the smallest
      {"game\\NEW.DAT", "Game/NEW.DAT"},               // missing file keeps its spelling
      {"NoSuch\\Door.Sys", "NoSuch/Door.Sys"},         // so does all below a missing folder
      {".\\DATA.txt", "./data.TXT"},
      {"game\\..\\DATA.TXT", "Game/../data.TXT"},
      {"C:DATA.TXT", "data.TXT"},                      // drive dropped, still relative
      {"c:" + abs + "\\GAME\\DOOR.SYS", abs + "/Game/Door.Sys"},
      {abs + "/game/door.sys", abs + "/Game/Door.Sys"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveDosPath(c.dos), c.linux) << c.dos;
}

TEST_F(DosNames, DriveLetterMapsToItsFolder) {
  const std::string abs = dir_.string();
  ScopedEnv drive("RATBON_DRIVE_C", abs.c_str());
  EXPECT_EQ(ResolveDosPath("C:\\GAME\\DOOR.SYS"), abs + "/Game/Door.Sys");
  EXPECT_EQ(ResolveDosPath("c:\\game\\x"), abs + "/Game/x");
  EXPECT_EQ(ResolveDosPath("C:DATA.TXT"), abs + "/data.TXT");
  // Another drive without a folder of its own is simply dropped.
  ScopedEnv noD("RATBON_DRIVE_D", nullptr);
  EXPECT_EQ(ResolveDosPath("D:DATA.TXT"), "data.TXT");
}

TEST_F(DosNames, ExistsOnlyForReadableRegularFiles) {
  EXPECT_TRUE(DosFileExists("GAME\\DOOR.SYS"));
  EXPECT_FALSE(DosFileExists("door.sys"));  // only inside GAME
  EXPECT_FALSE(DosFileExists("GAME"));
  EXPECT_FALSE(DosFileExists(""));
  EXPECT_FALSE(DosFileExists(std::string_view("data.txt\0x", 10)));
}

// Only a file that is not there reads as absent. One that is there but
// cannot be opened (here a link that loops) is a failure: the game would
// otherwise write a new score file over one it merely could not read.
TEST_F(DosNames, ReadIfPresentTellsMissingFromUnreadable) {
  EXPECT_EQ(ReadDosFileIfPresent("GAME\\DOOR.SYS", 1), ReadDosFile("GAME\\DOOR.SYS", 1));
  EXPECT_EQ(ReadDosFileIfPresent("door.sys", 1), std::nullopt);
  EXPECT_EQ(ReadDosFileIfPresent("MISSING\\X.DAT", 1), std::nullopt);
  EXPECT_EQ(ReadDosFileIfPresent("GAME", 1), std::nullopt);
  EXPECT_EQ(ReadDosFileIfPresent("", 1), std::nullopt);
  std::filesystem::create_symlink("LOOP.DAT", "LOOP.DAT");
  EXPECT_THROW(ReadDosFileIfPresent("LOOP.DAT", 1), RunError);
}

TEST_F(DosNames, ReadFindsAnySpellingAndKeepsEveryByte) {
  const std::string bytes("a\0b\r\n\x1A" "c", 7);
  WriteFile("Game/Raw.Bin", bytes);
  EXPECT_EQ(ReadDosFile("game\\RAW.BIN", 1), bytes);
  EXPECT_EQ(ReadDosFile("GAME\\DOOR.SYS", 1), "door");
}

TEST_F(DosNames, ReadFailuresCarryNumberAndLocation) {
  struct Case {
    std::string name;
    int number;
  } cases[] = {
      {"missing.dat", fail::kFileNotFound},
      {"game", fail::kPathFileAccess},
      {"data.txt\\inner", fail::kPathNotFound},
      {"", fail::kBadFileName},
      {std::string("data.txt\0x", 10), fail::kBadFileName},
  };
  for (const auto& c : cases) {
    try {
      ReadDosFile(c.name, 42);
      ADD_FAILURE() << "no failure for " << c.name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
      EXPECT_EQ(e.location(), 42) << c.name;
    }
  }
}

TEST_F(DosNames, AppendCreatesThenAdds) {
  AppendDosFile("LINTEL.ERR", "one\r\n", 3);
  AppendDosFile("lintel.err", "two\r\n", 3);
  EXPECT_EQ(ReadFile("LINTEL.ERR"), "one\r\ntwo\r\n");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"Game", "LINTEL.ERR", "data.TXT"}));
  try {
    AppendDosFile("nowhere\\LINTEL.ERR", "x", 8);
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kPathNotFound);
    EXPECT_EQ(e.location(), 8);
  }
}

TEST_F(DosNames, DeleteRemovesFilesOnly) {
  DeleteDosFile("DATA.TXT");
  EXPECT_FALSE(std::filesystem::exists("data.TXT"));
  DeleteDosFile("DATA.TXT");  // gone already: quietly nothing
  DeleteDosFile("GAME");      // a folder is not deleted
  DeleteDosFile("");
  EXPECT_TRUE(std::filesystem::is_directory("Game"));
}

TEST(FailureFromErrno, MapsToDosNumbers) {
  const std::pair<int, int> table[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EFBIG, 61},        {EDQUOT, 61}, {EACCES, 70},
      {EPERM, 70},  {EROFS, 70},  {ENAMETOOLONG, 64}, {EINVAL, 64}, {ENOTDIR, 76},
      {EIO, 57},    {EISDIR, 75}, {EEXIST, 58},       {EXDEV, 75},
      // A file another program holds, or locks that cannot be had, is the
      // sharing refusal DOS called "Permission denied"; a network file
      // system that stops answering is a device that timed out.
      {EBUSY, 70},  {ENOLCK, 70}, {ETIMEDOUT, 24},    {ESTALE, 57}, {ENOTCONN, 68},
      {EMFILE, 7},  {ENFILE, 7},  {ENOMEM, 7},        {ELOOP, 76},  {EOVERFLOW, 75},
  };
  for (auto [err, number] : table) EXPECT_EQ(FailureFromErrno(err), number) << err;
}

struct SplitCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class SplitTextLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextLinesTest, Lines) { EXPECT_EQ(SplitTextLines(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    HostFiles, SplitTextLinesTest,
    ::testing::Values(SplitCase{"Empty", "", {}},
                      SplitCase{"CrLf", "COM1:\r\n2400\r\n", {"COM1:", "2400"}},
                      SplitCase{"Lf", "COM1:\n2400\n", {"COM1:", "2400"}},
                      SplitCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      SplitCase{"NoFinalEnd", "a\r\nlast", {"a", "last"}},
                      SplitCase{"EmptyLinesKept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
                      SplitCase{"OnlyAnEnd", "\r\n", {""}},
                      SplitCase{"EofMarkerAfterEnd", "a\r\nb\r\n\x1A", {"a", "b"}},
                      SplitCase{"EofMarkerMidLine", "a\r\nb\x1Ajunk\r\nmore\r\n", {"a", "b"}},
                      SplitCase{"EofMarkerFirst", "\x1A" "a\r\n", {}},
                      SplitCase{"BlanksKept", " x \r\n", {" x "}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb

namespace rb {
namespace {

// A failure names the file it concerns, as a full path, with the system's
// reason: what the sysop's report says.
TEST(FileTroubleOfFailures, NamesTheFullPathAndTheReason) {
  InTempFolder dir;
  std::filesystem::create_directory("Game");
  struct Case {
    const char* name;
    std::function<void()> step;
    int number;
    int location;
    std::string action;
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"MissingFile", [] { ReadDosFile("game/nothere.dat", 108); }, 53, 108, "read",
       dir.path() + "/Game/nothere.dat", "No such file or directory"},
      {"FolderForAFile", [] { ReadDosFile("GAME", 200); }, 75, 200, "read", dir.path() + "/Game",
       "Is a directory"},
      {"MissingFolder", [] { ReplaceDosFile("gone/ratbon.dat", "x", 146); }, 76, 146, "write",
       dir.path() + "/gone/ratbon.dat", "No such file or directory"},
      {"LockInAMissingFolder", [] { FolderLock lock("gone/RATBON.LCK"); }, 76, kScoreLockLocation,
       "create", dir.path() + "/gone/RATBON.LCK", "No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      c.step();
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
      EXPECT_EQ(e.location(), c.location) << c.name;
      ASSERT_TRUE(e.file()) << c.name;
      EXPECT_EQ(e.file()->action, c.action) << c.name;
      EXPECT_EQ(e.file()->path, c.path) << c.name;
      EXPECT_EQ(e.file()->reason, c.reason) << c.name;
    }
  }
}

// The lock file of a folder the door may not write: the refusal itself is
// reported (70), not the missing file a read-only retry then finds (76).
TEST(FileTroubleOfFailures, UnwritableFolderLockIsPermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere; the end-to-end case runs as nobody";
  InTempFolder dir;
  std::filesystem::create_directory("ro");
  std::filesystem::permissions("ro", std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_exec);
  try {
    FolderLock lock("ro/RATBON.LCK");
    ADD_FAILURE() << "locked";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 70);
    EXPECT_EQ(e.location(), kScoreLockLocation);
    ASSERT_TRUE(e.file());
    EXPECT_EQ(e.file()->reason, "Permission denied");
  }
  std::filesystem::permissions("ro", std::filesystem::perms::owner_all);
}

TEST(FileTroubleOfFailures, WhyAFileCannotBeReadInTheSystemsWords) {
  InTempFolder dir;
  std::filesystem::create_directory("Game");
  InTempFolder::Write("DOOR.SYS", "x");
  EXPECT_EQ(DosFileProblem("door.sys"), "");
  EXPECT_EQ(DosFileProblem("nothere.sys"), "No such file or directory");
  EXPECT_EQ(DosFileProblem("game"), "Is a directory");
  EXPECT_EQ(DosFileProblem(""), "the file name is empty or broken");
  EXPECT_EQ(FullDosPath("game/x.dat"), dir.path() + "/Game/x.dat");
  EXPECT_EQ(FullDosPath("/srv/bbs/DOOR.SYS"), "/srv/bbs/DOOR.SYS");
}

}  // namespace
}  // namespace rb
