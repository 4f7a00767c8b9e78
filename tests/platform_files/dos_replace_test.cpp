// Atomic replacement and the cross-node lock, tested the hard way: other
// processes are killed mid-write, run out of file size, and race for the
// same counter file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/errors.h"
#include "platform/dos_files.h"
#include "platform_files/temp_folder.h"

namespace rb {
namespace {

using rb::testing::TempFolderTest;

// Runs `body` in a child process; the child's exit status is its result.
// Children leave through _exit so nothing of the test runner runs twice.
template <typename Body>
pid_t Spawn(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      code = body();
    } catch (const RunError& e) {
      code = 100 + e.number();
    } catch (...) {
      code = 99;
    }
    _exit(code);
  }
  return pid;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class ReplaceDosFileTest : public TempFolderTest {};

TEST_F(ReplaceDosFileTest, ReplacesTheExistingSpellingAndLeavesNoTemporary) {
  WriteFile("Scores.Dat", "old");
  chmod("Scores.Dat", 0640);
  ReplaceDosFile("SCORES.DAT", "new\r\n", 1);
  EXPECT_EQ(ReadFile("Scores.Dat"), "new\r\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"Scores.Dat"});
  struct stat st {};
  ASSERT_EQ(stat("Scores.Dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ReplaceDosFileTest, CreatesAMissingFileAsSpelled) {
  ReplaceDosFile("RATBON.BUL", "", 1);
  ReplaceDosFile("RATBON.ANS", "x", 1);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"RATBON.ANS", "RATBON.BUL"}));
  EXPECT_EQ(ReadFile("RATBON.ANS"), "x");
}

// The file a replacement makes (the temporary renamed, so its mode is the
// one the temporary had while written) has the mode a plain create under
// the umask gives, or the old file's: a 0600 file's bytes are never in a
// wider temporary.
TEST_F(ReplaceDosFileTest, NewFilesTakeTheUmaskOldFilesKeepTheirMode) {
  const mode_t saved = umask(027);
  ReplaceDosFile("NEW.DAT", "x", 1);
  WriteFile("OLD.DAT", "old");
  chmod("OLD.DAT", 0600);
  ReplaceDosFile("OLD.DAT", "new", 1);
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat("NEW.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(stat("OLD.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(ReplaceDosFileTest, WritesThroughALink) {
  std::filesystem::create_directory("real");
  WriteFile("real/top.dat", "old");
  std::filesystem::create_symlink("real/top.dat", "TOP.DAT");
  ReplaceDosFile("top.dat", "new", 1);
  EXPECT_TRUE(std::filesystem::is_symlink("TOP.DAT"));
  EXPECT_EQ(ReadFile("real/top.dat"), "new");
}

TEST_F(ReplaceDosFileTest, UnwritablePlacesFailWithTheirNumbers) {
  std::filesystem::create_directory("Folder");
  struct Case {
    std::string name;
    int number;
  } cases[] = {
      {"nowhere\\FILE.DAT", fail::kPathNotFound},
      {"FOLDER", fail::kPathFileAccess},
      {"", fail::kBadFileName},
      {std::string(300, 'x'), fail::kBadFileName},
  };
  for (const auto& c : cases) {
    try {
      ReplaceDosFile(c.name, "data", 17);
      ADD_FAILURE() << "no failure for " << c.name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
      EXPECT_EQ(e.location(), 17);
    }
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"Folder"});
}

// A file-size limit makes the write fail part-way, as a full disk would.
TEST_F(ReplaceDosFileTest, DiskFullKeepsTheOldFile) {
  const std::string old(1000, 'o');
  WriteFile("RATBON.DAT", old);
  pid_t child = Spawn([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      ReplaceDosFile("ratbon.dat", std::string(100000, 'n'), 23);
    } catch (const RunError& e) {
      return e.location() == 23 ? 100 + e.number() : 98;
    }
    return 0;
  });
  EXPECT_EQ(ExitCodeOf(child), 100 + fail::kDiskFull);
  EXPECT_EQ(ReadFile("RATBON.DAT"), old);
  EXPECT_EQ(Listing(), std::vector<std::string>{"RATBON.DAT"});
}

// Files replaced together: a later one that cannot be written leaves the
// earlier ones as they were (no temporaries behind); once all are written
// Commit puts every one in place.
TEST_F(ReplaceDosFileTest, BatchReplacesAllOrNone) {
  WriteFile("A.TXT", "old a");
  WriteFile("B.TXT", "old b");
  pid_t child = Spawn([] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    DosFileBatch files;
    files.Add("a.txt", "new a", 1);
    files.Add("c.txt", "new c", 2);
    try {
      files.Add("b.txt", std::string(100000, 'n'), 3);
    } catch (const RunError& e) {
      return e.location() == 3 ? 100 + e.number() : 98;
    }
    return 0;
  });
  EXPECT_EQ(ExitCodeOf(child), 100 + fail::kDiskFull);
  EXPECT_EQ(ReadFile("A.TXT"), "old a");
  EXPECT_EQ(ReadFile("B.TXT"), "old b");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"A.TXT", "B.TXT"}));

  {
    DosFileBatch files;
    files.Add("a.txt", "new a", 1);
    files.Add("C.TXT", "new c", 2);
    EXPECT_EQ(ReadFile("A.TXT"), "old a");  // nothing moves before Commit
    files.Commit();
  }
  EXPECT_EQ(ReadFile("A.TXT"), "new a");
  EXPECT_EQ(ReadFile("C.TXT"), "new c");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));

  {
    DosFileBatch files;  // never committed
    files.Add("b.txt", "lost", 1);
  }
  EXPECT_EQ(ReadFile("B.TXT"), "old b");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

// A rewrite that would change nothing is left out: the file stays the very
// file it was (its inode), and no temporary is made. Any byte of
// difference, a length included, is a rewrite.
TEST_F(ReplaceDosFileTest, OnlyChangedBytesAreRewritten) {
  struct Case {
    std::string old, bytes;
    bool rewritten;
  } cases[] = {
      {"NO NAME\r\n", "NO NAME\r\n", false},
      {"", "", false},
      {"NO NAME\r\n", "No Name\r\n", true},
      {"NO NAME\r\n", "NO NAME\r\n\x1a", true},
      {"NO NAME\r\n", "NO NAME", true},
  };
  const auto inode = [](const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
  };
  for (const Case& c : cases) {
    WriteFile("RATBON.BUL", c.old);
    const ino_t before = inode("RATBON.BUL");
    ReplaceDosFile("ratbon.bul", c.bytes, 1);
    EXPECT_EQ(ReadFile("RATBON.BUL"), c.bytes);
    EXPECT_EQ(inode("RATBON.BUL") != before, c.rewritten) << c.bytes;
    EXPECT_EQ(Listing(), std::vector<std::string>{"RATBON.BUL"});
  }

  // In a batch, the files that change are replaced and the others left.
  WriteFile("A.TXT", "same");
  WriteFile("B.TXT", "old");
  const ino_t a = inode("A.TXT"), b = inode("B.TXT");
  DosFileBatch files;
  files.Add("a.txt", "same", 1);
  files.Add("b.txt", "new", 2);
  files.Commit();
  EXPECT_EQ(inode("A.TXT"), a);
  EXPECT_NE(inode("B.TXT"), b);
  EXPECT_EQ(ReadFile("B.TXT"), "new");
}

// Every version of the file is kSize copies of one letter, so any mix of two
// versions, or a cut-off one, shows.
constexpr size_t kSize = 4u << 20;

bool IsWholeVersion(const std::string& bytes) {
  return bytes.size() == kSize && bytes.find_first_not_of(bytes[0]) == std::string::npos;
}

TEST_F(ReplaceDosFileTest, KilledWriterLeavesAWholeFile) {
  WriteFile("BIG.DAT", std::string(kSize, '0'));
  for (int round = 0; round < 4; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = Spawn([&] {
      close(pipeFds[0]);
      for (int v = 0;; ++v) {
        ReplaceDosFile("big.dat", std::string(kSize, static_cast<char>('a' + v % 26)), 1);
        if (write(pipeFds[1], "x", 1) != 1) return 1;
      }
      return 0;
    });
    close(pipeFds[1]);
    // Let `round` replacements finish, reading the file between them, then
    // kill the writer wherever it is in the next one.
    for (int done = 0; done < round; ++done) {
      char c;
      ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
      EXPECT_TRUE(IsWholeVersion(ReadFile("BIG.DAT"))) << "round " << round;
    }
    kill(child, SIGKILL);
    EXPECT_EQ(ExitCodeOf(child), -SIGKILL);
    close(pipeFds[0]);
    const std::string after = ReadFile("BIG.DAT");
    EXPECT_TRUE(IsWholeVersion(after)) << "round " << round << ": " << after.size() << " bytes";
  }
}

TEST_F(ReplaceDosFileTest, FolderLockSerialisesReadModifyWrite) {
  WriteFile("COUNTER", "0");
  auto incrementer = [] {
    for (int i = 0; i < 200; ++i) {
      FolderLock lock;
      const int value = std::stoi(ReadDosFile("counter", 1));
      ReplaceDosFile("counter", std::to_string(value + 1), 2);
    }
    return 0;
  };
  pid_t a = Spawn(incrementer);
  pid_t b = Spawn(incrementer);
  EXPECT_EQ(ExitCodeOf(a), 0);
  EXPECT_EQ(ExitCodeOf(b), 0);
  EXPECT_EQ(ReadFile("COUNTER"), "400");
  EXPECT_TRUE(std::filesystem::exists("RATBON.LCK"));
}

TEST_F(ReplaceDosFileTest, FolderLockUsesDosNamesAndReportsAMissingFolder) {
  WriteFile("Node.Lck", "");
  { FolderLock lock("NODE.LCK"); }
  EXPECT_EQ(Listing(), std::vector<std::string>{"Node.Lck"});
  try {
    FolderLock lock("nowhere\\RATBON.LCK");
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kPathNotFound);
  }
}

}  // namespace
}  // namespace rb

namespace rb {
namespace {

class StaleTemporariesTest : public TempFolderTest {};

// What a writer killed mid-write leaves behind goes; everything else stays.
TEST_F(StaleTemporariesTest, RemovesOnlyTheStemsTemporaries) {
  for (const char* name : {".ratbon.dat.tmpAb12Cd", ".RATBON.BUL.tmpxyz123", ".RATBON.BLT.tmp000000",
                           ".other.dat.tmpAb12Cd", "ratbon.dat", ".ratbon.dat.tmp", ".ratbon.keep"}) {
    WriteFile(name, "x");
  }
  RemoveStaleTemporaries("RATBON");
  EXPECT_EQ(Listing(), (std::vector<std::string>{".other.dat.tmpAb12Cd", ".ratbon.dat.tmp",
                                                  ".ratbon.keep", "ratbon.dat"}));
}

}  // namespace
}  // namespace rb
