// Where the sysop's report lines may go: standard error, unless it is the
// caller's line (the same file, or the same terminal opened again).
#include "platform/system_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace rb {
namespace {

// Points standard error at `fd` for one test.
class StderrTo {
 public:
  explicit StderrTo(int fd) : saved_(dup(2)) { dup2(fd, 2); }
  ~StderrTo() {
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_;
};

std::string Drain(int fd) {
  std::string out;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  char buf[512];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(StderrIsCallersLine, SameFileOrSameTerminal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int again = open(ttyname(slave), O_RDWR | O_NOCTTY);
  ASSERT_GE(again, 0);
  {
    StderrTo err(pipeFds[1]);
    EXPECT_TRUE(StderrIsCallersLine({pipeFds[1]}));
    EXPECT_TRUE(StderrIsCallersLine({-1, pipeFds[1]}));
    EXPECT_FALSE(StderrIsCallersLine({slave}));
    EXPECT_FALSE(StderrIsCallersLine({}));
  }
  {
    StderrTo err(again);  // the caller's terminal, opened by its name
    EXPECT_TRUE(StderrIsCallersLine({slave}));
    EXPECT_FALSE(StderrIsCallersLine({pipeFds[0]}));
  }
  for (int fd : {pipeFds[0], pipeFds[1], master, slave, again}) close(fd);
}

TEST(SystemLogLines, GoToStandardErrorOnlyWhenItIsNotTheCallers) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  {
    StderrTo err(pipeFds[1]);
    SystemLog log;
    log.Report("node 2", "cannot read /x/DOOR.SYS: No such file or directory (error 53 at 30)");
    log.FlushToStderr({pipeFds[1]});  // standard error is the line: nothing
    EXPECT_EQ(Drain(pipeFds[0]), "");
    log.FlushToStderr({0, 1});
    EXPECT_EQ(Drain(pipeFds[0]),
              "ratbon[node 2]: cannot read /x/DOOR.SYS: No such file or directory (error 53 at "
              "30)\n");
    log.FlushToStderr({});
    EXPECT_EQ(Drain(pipeFds[0]), "") << "each line once";
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
}  // namespace rb
