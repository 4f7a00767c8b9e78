// What a damaged or planted file and a hang-up cannot make the file layer
// do: hold a huge file in memory, leave temporaries of a killed writer
// behind in another folder, or keep waiting for the lock of another node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "base/errors.h"
#include "platform/dos_files.h"
#include "platform_files/temp_folder.h"

namespace rb {
namespace {

using rb::testing::TempFolderTest;
using Steady = std::chrono::steady_clock;

// Adds to TempFolderTest a helper for huge files that cost no disk, so limits on file size can be
// tested for real.
class DosBoundsTest : public TempFolderTest {
 protected:
  // A file of `size` bytes that takes no room: what a read must refuse
  // looks exactly like what it would have to hold.
  static void Sparse(const std::string& name, off_t size, const std::string& head = "") {
    WriteFile(name, head);
    // The truncate extends the written head with a hole: a 100 MiB case keeps "head" at offset 0
    // and reads as zeros after it.
    ASSERT_EQ(truncate(name.c_str(), size), 0);
  }
};

// The limit is inclusive: a file of exactly kWholeFileLimit bytes is read whole, and one byte more
// throws RunError with kOutOfMemory and the caller's location, here 42.
TEST_F(DosBoundsTest, FilesReadWholeAreRefusedPastTheLimitAsOutOfMemory) {
  struct Case {
    const char* name;
    off_t size;
    bool refused;
  } cases[] = {
      {"SMALL.DAT", 1000, false},
      {"EXACT.DAT", static_cast<off_t>(kWholeFileLimit), false},
      {"ONEMORE.DAT", static_cast<off_t>(kWholeFileLimit) + 1, true},
      {"HUGE.DAT", off_t{100} << 20, true},
  };
  for (const Case& c : cases) {
    Sparse(c.name, c.size, "head");
    // A case marked refused that still returns fails at EXPECT_FALSE, and a case not refused that
    // throws fails in the catch, so each case checks both directions.
    try {
      const std::string bytes = ReadDosFile(c.name, 42);
      EXPECT_FALSE(c.refused) << c.name;
      EXPECT_EQ(bytes.size(), static_cast<size_t>(c.size)) << c.name;
      // Only the head is compared, since the rest of each file is the hole's zeros.
      EXPECT_EQ(bytes.substr(0, 4), "head");
    } catch (const RunError& e) {
      EXPECT_TRUE(c.refused) << c.name;
      EXPECT_EQ(e.number(), fail::kOutOfMemory) << c.name;
      EXPECT_EQ(e.location(), 42) << c.name;
    }
  }
}

// The 200 MiB file is past the whole-file limit that refuses HUGE.DAT at 100 MiB, yet reads at an
// offset still work.
TEST_F(DosBoundsTest, ARecordIsReadAtItsPlaceWhateverTheFileSize) {
  Sparse("Users.Dat", off_t{200} << 20);
  // 150 MiB is 157286400 bytes, so the record sits at byte 157286800.
  const uint64_t at = (uint64_t{150} << 20) + 400;
  {
    // The record is written under the disk spelling "Users.Dat", and the read asks for
    // "USERS.DAT".
    const int fd = open("Users.Dat", O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "RECORD", 6, static_cast<off_t>(at)), 6);
    close(fd);
  }
  EXPECT_EQ(ReadDosFileAt("USERS.DAT", at, 6, 1), "RECORD");
  // The file ends inside the record: what there is.
  EXPECT_EQ(ReadDosFileAt("USERS.DAT", (uint64_t{200} << 20) - 2, 400, 1).size(), 2u);
  // A start past the end gives an empty result, not a failure.
  EXPECT_EQ(ReadDosFileAt("USERS.DAT", uint64_t{300} << 20, 400, 1), "");
  try {
    ReadDosFileAt("NOUSERS.DAT", 0, 400, 70);
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kFileNotFound);
    EXPECT_EQ(e.location(), 70);
  }
}

TEST_F(DosBoundsTest, AReaderHandsOutPiecesInOrderAndThenNothing) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7));
  WriteFile("art.ans", bytes);
  DosFileReader reader("ART.ANS", 1);
  std::string back;
  for (int i = 0; i < 3; ++i) {
    // 1000 bytes come back as three full 256-byte pieces and then 1000 - 768 = 232 bytes.
    const std::string piece = reader.Read(256);
    EXPECT_EQ(piece.size(), 256u);
    back += piece;
  }
  back += reader.Read(256);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(reader.Read(256), "");
  // A missing file fails when the reader is built, not at its first Read.
  EXPECT_THROW(DosFileReader("MISSING.ANS", 1), RunError);
}

// Temporaries stay beside the file they replace, wherever it is; only
// those of that very name go.
TEST_F(DosBoundsTest, TemporariesOfOneFileGoWhereverItIs) {
  std::filesystem::create_directories("bbs/Bulletins");
  for (const char* name :
       {"bbs/Bulletins/Scores.Txt", "bbs/Bulletins/.Scores.Txt.tmpAb12Cd", "bbs/Bulletins/.SCORES.TXT.tmpxyz123",
        "bbs/Bulletins/.Scores.TxtX.tmpAb12Cd", "bbs/Bulletins/.Scores.Txt.tmp", "bbs/Bulletins/.ScoresG.Txt.tmp000000",
        "bbs/Bulletins/.Scores.Txt.tmpAb12Cdx"}) {
    WriteFile(name, "x");
  }
  // Not exact case: ".Scores.Txt.tmp" plus six characters goes in any case; no suffix, seven
  // characters or another stem stay.
  RemoveStaleTemporariesOf("BBS\\BULLETINS\\SCORES.TXT", false);
  EXPECT_EQ(Listing("bbs/Bulletins"),
            (std::vector<std::string>{".Scores.Txt.tmp", ".Scores.Txt.tmpAb12Cdx", ".Scores.TxtX.tmpAb12Cd",
                                      ".ScoresG.Txt.tmp000000", "Scores.Txt"}));
}

TEST_F(DosBoundsTest, ExactCaseKeepsTemporariesOfAnotherSpelling) {
  for (const char* name : {"DOOR.SYS", ".DOOR.SYS.tmpAAAAAA", ".door.sys.tmpBBBBBB", ".DOOR.SYS2.tmpCCCCCC"}) {
    WriteFile(name, "x");
  }
  // Exact case: only temporaries spelled as the file on disk, DOOR.SYS, go.
  RemoveStaleTemporariesOf("door.sys", true);
  EXPECT_EQ(Listing(), (std::vector<std::string>{".DOOR.SYS2.tmpCCCCCC", ".door.sys.tmpBBBBBB", "DOOR.SYS"}));
}

TEST_F(DosBoundsTest, TemporariesOfALinkedFileAreBesideWhatItPointsTo) {
  std::filesystem::create_directory("real");
  WriteFile("real/top.dat", "x");
  WriteFile("real/.top.dat.tmpAb12Cd", "x");
  WriteFile(".TOP.DAT.tmpAb12Cd", "x");  // never made by a replacement of the link
  std::filesystem::create_symlink("real/top.dat", "TOP.DAT");
  // The name is followed through the link: the temporary beside real/top.dat goes, and the one
  // beside the link stays.
  RemoveStaleTemporariesOf("top.dat", false);
  EXPECT_EQ(Listing("real"), std::vector<std::string>{"top.dat"});
  EXPECT_EQ(Listing(), (std::vector<std::string>{".TOP.DAT.tmpAb12Cd", "TOP.DAT", "real"}));
}

// The lock held elsewhere; a wait with a cut that the test turns on.
class LockCutTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The pipe's read end is the wake descriptor; StopAfter writes to it.
    ASSERT_EQ(pipe(wake_), 0);
    cut_.wakeFds = {wake_[0]};
    cut_.stopped = [this] { return stopped_.load(); };
    // Once stopped, the wait keeps trying for 300 ms before giving up.
    cut_.graceMs = 300;
  }
  void TearDown() override {
    close(wake_[0]);
    close(wake_[1]);
    TempFolderTest::TearDown();
  }
  void StopAfter(std::chrono::milliseconds ms) {
    thread_ = std::thread([this, ms] {
      std::this_thread::sleep_for(ms);
      // The flag is set before the byte is written, so a wait woken by the byte already sees the
      // stop.
      stopped_ = true;
      [[maybe_unused]] ssize_t n = write(wake_[1], "x", 1);
    });
  }
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopped_{false};
  LockWaitCut cut_;
  std::thread thread_;
};

TEST_F(LockCutTest, AStoppedWaitGivesUpAfterItsGrace) {
  FolderLock other;
  StopAfter(std::chrono::milliseconds(100));
  const auto start = Steady::now();
  // The stop comes at 100 ms and the grace ends near 400 ms; the 5 s bound only catches a wait
  // that never gives up.
  EXPECT_THROW(FolderLock mine(kFolderLockName, &cut_), LockNotHad);
  const auto took = Steady::now() - start;
  thread_.join();
  EXPECT_LT(took, std::chrono::seconds(5)) << "the wait outlived its grace";
}

TEST_F(LockCutTest, ALockFreedWithinTheGraceIsStillHad) {
  std::optional<FolderLock> other;
  other.emplace();
  // Stopped from the start, but the holder lets go at 100 ms, inside the 300 ms grace, so the lock
  // is still had.
  stopped_ = true;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    other.reset();
  });
  EXPECT_NO_THROW(FolderLock mine(kFolderLockName, &cut_));
  release.join();
}

// Never stopped, so the grace does not apply: the wait outlasts the 500 ms hold, far past 300 ms.
TEST_F(LockCutTest, WithoutAStopTheWaitLastsAsLongAsTheHolder) {
  std::optional<FolderLock> other;
  other.emplace();
  std::atomic<bool> released{false};
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Set before the release, so the flag is already true when the lock can be had.
    released = true;
    other.reset();
  });
  EXPECT_NO_THROW(FolderLock mine(kFolderLockName, &cut_));
  EXPECT_TRUE(released) << "had the lock while another held it";
  release.join();
}

}  // namespace
}  // namespace rb
