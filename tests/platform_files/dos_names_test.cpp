// DOS names on a case-sensitive file system, reading, appending, deleting,
// and splitting the text files real BBS hosts write.
#include <gtest/gtest.h>

#include <cerrno>

#include "door/errors.h"
#include "platform/dos_files.h"
#include "platform_files/temp_folder.h"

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
