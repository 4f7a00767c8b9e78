// Several nodes ending their runs at the same moment in one game folder:
// every score reaches the list and every caller's date is kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "bulletin/test_session.h"
#include "bulletin/top_ten.h"
#include "game/game_files.h"

namespace rb {
namespace {

using filetest::kWednesday;
using filetest::ReadFile;
using filetest::TempFolder;
using TestSession = filetest::SessionOnFakes<GameSession>;
using filetest::WriteFile;

constexpr int kNodes = 8;

std::string CallerName(int node) { return "Caller " + std::to_string(node); }

// One node: start-up, then (once every node has started) the score and the
// closing steps. Runs in a forked child and reports through its exit code.
[[noreturn]] void RunNode(int node, int readyFd, int goFd) {
  int code = 0;
  try {
    TestSession t(kWednesday, CallerName(node));
    StartupFiles(t.s);
    const char ready = 'r';
    if (write(readyFd, &ready, 1) != 1) _exit(2);
    char go;
    if (read(goFd, &go, 1) != 0) _exit(3);  // end of file: everyone starts now
    RecordAndClose(t.s, 100 + node);
  } catch (...) {
    code = 1;
  }
  _exit(code);
}

TEST(ConcurrentClose, EightNodesFinishingAtOnceKeepEveryScoreAndDate) {
  TempFolder folder;
  WriteFile("ratbon.cfg", "1\r\n2\r\n3\r\n4\r\nRATBON.BLT\r\n");
  int ready[2];
  int go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      close(go[1]);
      RunNode(node, ready[1], go[0]);
    }
    nodes.push_back(pid);
  }
  close(ready[1]);
  close(go[0]);
  char buffer[kNodes];
  size_t started = 0;
  while (started < kNodes) {
    const ssize_t n = read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;
    started += static_cast<size_t>(n);
  }
  close(ready[0]);
  close(go[1]);  // releases every node at once
  ASSERT_EQ(started, static_cast<size_t>(kNodes));
  for (pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node exit status " << status;
  }

  const TopTen list = ParseTopTenData(ReadFile("RATBON.BUL"), 0);
  std::set<std::string> listed;
  for (const TopTenEntry& e : list.entries) {
    if (e.name != "NO NAME") listed.insert(e.name + "=" + std::to_string(e.score));
  }
  std::set<std::string> expectedListed;
  for (int node = 1; node <= kNodes; ++node) {
    expectedListed.insert(CallerName(node) + "=" + std::to_string(100 + node));
  }
  EXPECT_EQ(listed, expectedListed);

  const TenScores dat = ParseScoreFile(ReadFile("ratbon.dat"), 0);
  int datedToday = 0;
  for (const ScoreRecord& r : dat) {
    if (r.name != "NO NAME") {
      EXPECT_EQ(r.date, "03-06-2024") << r.name;
      ++datedToday;
    }
  }
  EXPECT_EQ(datedToday, kNodes);
}

}  // namespace
}  // namespace rb
