// PostScore, ReadTopTen, WriteBulletins and ListedScore against real files
// in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "bulletin/test_session.h"
#include "bulletin/top_ten.h"

namespace rb {
namespace {

using filetest::kWednesday;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::TestSession;
using filetest::WriteFile;

// Members are built in declaration order, so the temporary folder is already the current folder
// when the session is made and stays so until the session is gone; the tests then use bare file
// names relative to it.
class PostScoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // The session runs on a fixed clock, and that time is what the plain bulletin's "Last updated"
  // line shows.
  TestSession t{kWednesday};
  // A reference into t, valid for the fixture's lifetime.
  Session& s = t.s;

  // A data file whose entries are the given lines.
  void WriteData(const std::string& line1, std::initializer_list<const char*> entries) {
    std::string bytes = line1 + "\r\n";
    for (const char* e : entries) bytes += std::string(e) + "\r\n";
    // RATBON.BUL follows from the stem "RATBON" that SessionOnFakes sets.
    WriteFile("RATBON.BUL", bytes);
  }
};

TEST_F(PostScoreTest, FreshFolderCreatesDataFileAndBothBulletins) {
  PostScore(s, 150);
  ASSERT_TRUE(std::filesystem::exists("RATBON.BUL"));
  ASSERT_TRUE(std::filesystem::exists("RATBON.BLT"));
  ASSERT_TRUE(std::filesystem::exists("RATBONG.BLT"));
  EXPECT_EQ(s.program.BulletinPath, "RATBON.BLT");
  // The data file is rewritten in display form, with a blank on each side of every score, where a
  // new data file has the unpadded "0,NO NAME".
  EXPECT_EQ(ReadFile("RATBON.BUL"),
            "RATBON.BLT\r\n"
            " 150 ,John Doe\r\n"
            " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
            " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n");
  const std::string plain = ReadFile("RATBON.BLT");
  EXPECT_NE(plain.find("Last updated on 03-06-2024 at 21:07\r\n"), std::string::npos);
  EXPECT_NE(plain.find("           1. John Doe                                         150\r\n"),
            std::string::npos);
  // The ANSI bulletin carries the same first entry inside its escape sequences.
  EXPECT_NE(ReadFile("RATBONG.BLT").find("\x1b[1;31;40m\x1b[11C 1. John Doe\x1b[1;31;40m\x1b[37C"),
            std::string::npos);
}

TEST_F(PostScoreTest, ZeroDoesNotEnterAListOfZeros) {
  PostScore(s, 0);
  // A newcomer must beat entry 10 outright, and 0 does not beat 0.
  EXPECT_EQ(ReadFile("RATBON.BUL").find("John Doe"), std::string::npos);
}

TEST_F(PostScoreTest, NineByteDataFileIsReplacedBeforeReading) {
  // A file this short cannot be a list, so it is replaced by a new one before the score is posted.
  WriteFile("RATBON.BUL", "DAMAGED\r\n");  // 9 bytes
  PostScore(s, 20);
  const std::string data = ReadFile("RATBON.BUL");
  const std::string head = "RATBON.BLT\r\n 20 ,John Doe\r\n";
  EXPECT_EQ(data.substr(0, head.size()), head);
  EXPECT_TRUE(std::filesystem::exists("RATBONG.BLT"));
}

TEST_F(PostScoreTest, TakesOverAnEntryInOtherCaseAndKeepsNamesWithCommas) {
  WriteData("RATBON.BLT", {" 900 ,Smith, John", " 500 ,John Doe", " 300 ,C", " 200 ,D", " 100 ,E",
                           " 0 ,F", " 0 ,G", " 0 ,H", " 0 ,I", " 0 ,J"});
  // The caller's name differs in letter case from the stored " 500 ,John Doe". That entry is found
  // and updated, and keeps its stored case, so after sorting it leads and the comma-named entry
  // moves to second.
  s.caller.UserName = "JOHN DOE";
  PostScore(s, 1000);
  // Any location would do here; it is only stamped on a failure.
  const TopTen list = ParseTopTenData(ReadFile("RATBON.BUL"), 0);
  EXPECT_EQ(list.entries[0].name, "John Doe");
  EXPECT_EQ(list.entries[0].score, 1000);
  EXPECT_EQ(list.entries[1].name, "Smith, John");
  EXPECT_EQ(list.entries[2].name, "C");
  // ListedScore matches ignoring case and takes the whole text after the first comma as the name.
  EXPECT_EQ(ListedScore(s.program, "smith, JOHN"), std::optional<int32_t>(900));
}

TEST_F(PostScoreTest, NegativeScoreSortsBelowZeroAndPrintsWithMinus) {
  WriteData("RATBON.BLT", {" 50 ,John Doe", " 10 ,B", " 0 ,C", " 0 ,D", " 0 ,E", " 0 ,F", " 0 ,G",
                           " 0 ,H", " 0 ,I", " 0 ,J"});
  // The caller is listed at 50, so the entry drops to -40 and sorts below all the zero entries,
  // which keep their order.
  PostScore(s, -40);
  const std::string data = ReadFile("RATBON.BUL");
  EXPECT_NE(data.find(" 0 ,J\r\n-40 ,John Doe\r\n"), std::string::npos) << data;
  EXPECT_NE(ReadFile("RATBON.BLT").find("          10. John Doe                                         -40\r\n"),
            std::string::npos);
}

TEST_F(PostScoreTest, BulletinPathInAFolderOfOtherLetterCase) {
  std::filesystem::create_directory("blt");
  WriteData("BLT\\SCORES.TXT", {"0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
                                "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME"});
  PostScore(s, 5);
  EXPECT_TRUE(std::filesystem::exists("blt/SCORES.TXT"));
  EXPECT_TRUE(std::filesystem::exists("blt/SCORESG.TXT"));
  // Line 1 is written back as it was read.
  EXPECT_EQ(ReadFile("RATBON.BUL").substr(0, 16), "BLT\\SCORES.TXT\r\n");
}

// Each case must throw a RunError with the given number and location, and leave the data file byte
// for byte as it was.
TEST_F(PostScoreTest, DataFileFailuresAreRunErrors) {
  struct Case {
    const char* what;
    std::string bytes;
    int number;
    int location;
  } cases[] = {
      {"ten lines only", "RATBON.BLT\r\n0,A\r\n0,B\r\n0,C\r\n0,D\r\n0,E\r\n0,F\r\n0,G\r\n0,H\r\n0,I\r\n",
       fail::kInputPastEnd, loc::kTopTenRead},
      {"a bulletin path in a missing folder", "NOFOLDER\\X.BLT\r\n0,A\r\n0,B\r\n0,C\r\n0,D\r\n0,E\r\n0,F\r\n0,G\r\n0,H\r\n0,I\r\n0,J\r\n",
       fail::kPathNotFound, loc::kPlainBulletinWrite},
  };
  for (const Case& c : cases) {
    WriteFile("RATBON.BUL", c.bytes);
    try {
      PostScore(s, 10);
      // Reached only when PostScore returned normally.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
      EXPECT_EQ(e.location(), c.location) << c.what;
    }
    // Nothing was half written: the data file is as it was.
    EXPECT_EQ(ReadFile("RATBON.BUL"), c.bytes) << c.what;
  }
}

// Start-up seeds the list with an empty first line when there is no
// ratbon.cfg; the bulletins then get the name a new data file would give.
TEST_F(PostScoreTest, EmptyBulletinPathFallsBackToTheNewFileName) {
  WriteFile("RATBON.BUL", "\r\n0,A\r\n0,B\r\n0,C\r\n0,D\r\n0,E\r\n0,F\r\n0,G\r\n0,H\r\n0,I\r\n0,J\r\n");
  PostScore(s, 10);
  // 12 is the length of "RATBON.BLT\r\n".
  EXPECT_EQ(ReadFile("RATBON.BUL").substr(0, 12), "RATBON.BLT\r\n");
  EXPECT_TRUE(std::filesystem::exists("RATBON.BLT"));
  EXPECT_TRUE(std::filesystem::exists("RATBONG.BLT"));
}

TEST_F(PostScoreTest, ListedScoreOnlyReads) {
  // With no data file ListedScore returns nullopt and creates nothing.
  EXPECT_EQ(ListedScore(s.program, "JOHN DOE"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists("RATBON.BUL"));
  // Unlike PostScore, ListedScore leaves a file too short to be a list in place.
  WriteFile("RATBON.BUL", "short");
  EXPECT_EQ(ListedScore(s.program, "JOHN DOE"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists("RATBON.BUL"));
  WriteData("RATBON.BLT", {" 70 ,John Doe", "0,B", "0,C", "0,D", "0,E", "0,F", "0,G", "0,H", "0,I",
                           "0,J"});
  EXPECT_EQ(ListedScore(s.program, "john doe"), std::optional<int32_t>(70));
  // A name that is not on the list gives nullopt.
  EXPECT_EQ(ListedScore(s.program, "JANE DOE"), std::nullopt);
}

// A bulletin named with blanks around it is written under the trimmed name
// ("BULLETIN.TXT" and its ANSI twin "BULLETIG.TXT"); the temporaries a
// killed writer left are those of the trimmed names, and go.
TEST_F(PostScoreTest, TemporariesOfABulletinNamedWithBlanksAreFound) {
  // Temporaries are named as a dot, the bulletin name, ".tmp" and a suffix.
  WriteFile(".BULLETIN.TXT.tmpAbCd12", "half a file");
  WriteFile(".BULLETIG.TXT.tmpEfGh34", "half a file");
  // The leading blanks are trimmed before both names are derived.
  RemoveBulletinTemporaries(s.program, "  BULLETIN.TXT");
  EXPECT_FALSE(std::filesystem::exists(".BULLETIN.TXT.tmpAbCd12"));
  EXPECT_FALSE(std::filesystem::exists(".BULLETIG.TXT.tmpEfGh34"));
}

}  // namespace
}  // namespace rb
