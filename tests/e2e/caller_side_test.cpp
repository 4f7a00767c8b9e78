// Nothing from the caller's side reaches the sysop's: the command line's
// words, drop files that claim a local login, the caller's keys and
// signals, the port refresh, the shell, a stalled sysop terminal. Each case
// runs the real door the way a BBS host starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/drop_samples.h"
#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kFakeNow = "2026-12-15 10:00:00";

// xterm's keys, as a caller's terminal sends them.
constexpr const char* kUp = "\x1b[A";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF8 = "\x1b[19~";
constexpr const char* kF10 = "\x1b[21~";

ino_t InodeOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Folder : TempFolder {
  Folder() {
    Write("door.cfg", DoorConfig("DOOR.SYS"));
    Write("DOOR.SYS", DoorSys52("Alice Caller"));
  }
  DoorOptions Options(int speed = 1) const {
    DoorOptions o;
    o.args = {"door.cfg", "/FD"};
    o.folder = path();
    if (speed > 1) {
      EXPECT_TRUE(SetFakeTime(o, kFakeNow, speed)) << "libfaketime is not installed";
    }
    return o;
  }
  std::vector<std::string> DoorSysLines() const { return SplitLines(Read("DOOR.SYS")); }
};

// A terminal the test holds for the sysop (RATBON_CONSOLE names its device):
// the test types on it and reads what the door draws there.
struct SysopPty {
  int master = -1;
  std::string device;
  SysopPty() {
    int slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    device = ptsname(master);
    close(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~SysopPty() {
    if (master >= 0) close(master);
  }
  void Type(const std::string& keys) const {
    [[maybe_unused]] ssize_t n = write(master, keys.data(), keys.size());
  }
  // Reads what the door drew, for up to `ms`.
  std::string Drain(int ms) {
    std::string got;
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    while (Steady::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
};

// ---------------------------------------------------------------- the command line

TEST(CallerSide, ConfigurationUnderAFolderNamedLocalPlaysARemoteGame) {
  Folder f;
  std::filesystem::create_directory(f.File("usr"));
  std::filesystem::create_directory(f.File("usr/local"));
  const std::string game = f.File("usr/local");
  for (const char* name : {"door.cfg", "DOOR.SYS"}) {
    std::filesystem::copy_file(f.File(name), game + "/" + name);
  }
  DoorOptions o = f.Options();
  o.folder = game;
  o.args = {game + "/door.cfg", "/FD"};
  DoorRun run(o);
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  // A remote caller: the terminal was asked for its cursor position.
  EXPECT_NE(run.Received().find("\x1b[6n"), std::string::npos);
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  const auto lines = SplitLines(f.Read("usr/local/DOOR.SYS"));
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[9], "Alice Caller");
}

// ---------------------------------------------------------------- local logins under /FD

struct LocalLoginCase {
  const char* name;
  const char* dropName;
  std::string bytes;
  size_t levelLine;  // 0-based line of the security level; npos: none
  size_t timeLine;   // 0-based line of the minutes left; npos: none
};

std::string DoorSysWithPort(const std::string& port) {
  std::string d = DoorSys52("Alice Caller");
  return port + d.substr(d.find("\r\n"));
}

std::string SfDoorsWith(const std::string& speed, const std::string& port) {
  auto lines = SplitLines(kit::SfDoors());
  lines[4] = speed;
  lines[5] = port;
  return kit::Lines(lines);
}

class LocalLoginUnderFd : public ::testing::TestWithParam<LocalLoginCase> {};

// A drop file that says the login is local cannot make the caller's line
// the sysop's keyboard: the caller is detected and plays, and arrow and
// function keys from the line change no time, no level, dump no one.
TEST_P(LocalLoginUnderFd, PlaysAsACallerWhoseKeysAreNeverTheSysops) {
  const LocalLoginCase& c = GetParam();
  TempFolder f;
  f.Write("door.cfg", DoorConfig(c.dropName));
  f.Write(c.dropName, c.bytes);
  DoorOptions o;
  o.args = {"door.cfg", "/FD"};
  o.folder = f.path();
  DoorRun run(o);
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  EXPECT_NE(run.Received().find("\x1b[6n"), std::string::npos) << "no terminal detection";
  for (int i = 0; i < 10; ++i) run.Send(std::string(kUp) + kRight);
  run.Send(std::string(kF10) + kF8 + kF5);
  run.Poll(300);
  EXPECT_TRUE(run.Running()) << "a caller's F8 ended the door";
  run.Mark();
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(run.Received().find("Sysop CHAT"), std::string::npos);
  const auto before = SplitLines(c.bytes);
  const auto after = SplitLines(f.Read(c.dropName));
  ASSERT_EQ(after.size(), before.size());
  if (c.levelLine != std::string::npos) {
    EXPECT_EQ(after[c.levelLine], before[c.levelLine]);
  }
  if (c.timeLine != std::string::npos) {
    const int minutes = std::stoi(after[c.timeLine]);
    EXPECT_TRUE(minutes == 60 || minutes == 59) << after[c.timeLine];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, LocalLoginUnderFd,
    ::testing::Values(LocalLoginCase{"DoorSysCom0", "DOOR.SYS", DoorSysWithPort("COM0:"), 14, 18},
                      LocalLoginCase{"DoorSysCom16", "DOOR.SYS", DoorSysWithPort("COM16:"), 14, 18},
                      LocalLoginCase{"DoorSysCom0Stdio", "DOOR.SYS", DoorSysWithPort("COM0:STDIO"),
                                     14, 18},
                      LocalLoginCase{"SfDoorsPort0", "SFDOORS.DAT", SfDoorsWith("38400", "0"), 10,
                                     6},
                      LocalLoginCase{"SfDoorsTelnetSpeed", "SFDOORS.DAT", SfDoorsWith("TELNET", "1"),
                                     10, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the caller's line stays raw

bool LineIsRaw(const std::string& device) {
  const int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;  // gone: nothing to look at
  termios t{};
  const bool ok = tcgetattr(fd, &t) == 0;
  close(fd);
  return !ok || (t.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

// Idle through both port-refresh windows (50-55 s and 110-115 s) on a
// clock twenty times fast, looking at the line's modes all along while the
// caller keeps pressing Ctrl-C and Ctrl-\.
TEST(CallerSide, LineStaysRawThroughTheRefreshWindowsAndIgnoresCtrlC) {
  Folder f;
  constexpr int kSpeed = 20;
  DoorRun run(f.Options(kSpeed));
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  const std::string device = run.LinePath();
  int cookedSamples = 0;
  // 125 s on the door's clock.
  const auto end = Steady::now() + std::chrono::milliseconds(125 * 1000 / kSpeed);
  int n = 0;
  while (Steady::now() < end && run.Running()) {
    if (!LineIsRaw(device)) ++cookedSamples;
    if (++n % 10 == 0) run.Send(n % 20 ? "\x03" : "\x1c");
    run.Poll(5);
  }
  EXPECT_EQ(cookedSamples, 0) << "the line left raw mode";
  ASSERT_TRUE(run.Running()) << "exit status " << run.WaitExit(1s);
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(f.DoorSysLines().size(), 52u);
}

// Whether the process ignores SIGINT and SIGQUIT yet (its SigIgn mask).
bool IgnoresTerminalSignals(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigIgn:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask & (1ULL << (SIGINT - 1))) != 0 && (mask & (1ULL << (SIGQUIT - 1))) != 0;
  }
  return false;
}

// Ctrl-C and Ctrl-\ from the door's first steps on, before it has made the
// line raw, during detection and at the menu. (Before the program runs at
// all, in the moment between the host's fork and the door's first
// instruction, the host's own signal settings rule.)
TEST(CallerSide, CtrlCFromTheStartNeverEndsTheDoor) {
  Folder f;
  DoorOptions o = f.Options();
  DoorRun run(o);
  for (int i = 0; i < 2000 && !IgnoresTerminalSignals(run.pid()); ++i) {
    std::this_thread::sleep_for(1ms);
  }
  for (int i = 0; i < 40; ++i) {
    run.Send(i % 2 ? "\x03" : "\x1c");
    run.Poll(5);
  }
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  run.Send("\x03\x1c\x1a");
  run.Poll(200);
  ASSERT_TRUE(run.Running());
  run.Send("q");
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(f.DoorSysLines().size(), 52u);
}

// ---------------------------------------------------------------- descriptors and signals

TEST(CallerSide, ClosedStandardInputEndsWithTheDropFileWrittenBack) {
  Folder f;
  const ino_t before = InodeOf(f.File("DOOR.SYS"));
  DoorOptions o = f.Options();
  o.closeStdin = true;
  DoorRun run(o);
  // "Fossil driver not initialized!" stays 5 s on the sysop's screen.
  EXPECT_EQ(run.WaitExit(20s), 0);
  EXPECT_NE(InodeOf(f.File("DOOR.SYS")), before) << "the drop file was not written back";
  EXPECT_EQ(f.DoorSysLines().size(), 52u);
}

// A DOOR32.SYS whose socket handle is no number names no line. Without
// /FD the door's own terminal is the sysop's keyboard; it must not become
// the caller's line as well, where the caller's keys would be the sysop's.
TEST(CallerSide, ASocketHandleThatIsNoNumberIsNoLine) {
  Folder f;
  f.Write("door.cfg", DoorConfig("DOOR32.SYS"));
  f.Write("DOOR32.SYS", "2\r\nx\r\n38400\r\nHost\r\n1\r\nAnn Bell\r\nAnn\r\n20\r\n50\r\n1\r\n1\r\n");
  DoorOptions o = f.Options(10);
  o.args = {"door.cfg"};
  DoorRun run(o);
  EXPECT_TRUE(run.WaitFor("Fossil driver not initialized!")) << run.Received();
  EXPECT_EQ(run.WaitExit(20s), 0);
  EXPECT_EQ(run.Received().find("Choose One"), std::string::npos) << run.Received();
}

TEST(CallerSide, SigtermEndsALocalRunWaitingAtTheTitleScreen) {
  TempFolder f;
  std::filesystem::copy_file(SourceDir() + "/demo/ratbon.sc1", f.File("ratbon.sc1"));
  DoorOptions o;
  o.args = {"LOCAL"};
  o.folder = f.path();
  o.stdinPath = "/dev/null";
  DoorRun run(o);
  run.Poll(1500);
  ASSERT_TRUE(run.Running());
  const auto start = Steady::now();
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitExit(10s), 0);
  std::printf("[ figures  ] local run ended %lld ms after SIGTERM\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count()));
}

// ---------------------------------------------------------------- the clock at the title screen

struct TitleWaitCase {
  const char* name;
  int minutesLeft;
  const char* closing;  // what ends the wait
  int lowest, highest;  // the minutes written back
};

class TitleWait : public ::testing::TestWithParam<TitleWaitCase> {};

// The wait after the title screen keeps the caller's time running: it ends
// by the keyboard timeout with the minutes spent taken off, or by the time
// limit when that comes first.
TEST_P(TitleWait, KeepsTheCallersTimeRunning) {
  const TitleWaitCase& c = GetParam();
  TempFolder f;
  f.Write("door.cfg", DoorConfig("DOOR.SYS"));
  f.Write("DOOR.SYS", DoorSys52("Alice Caller", c.minutesLeft));
  std::filesystem::copy_file(SourceDir() + "/demo/ratbon.sc1", f.File("ratbon.sc1"));
  DoorOptions o;
  o.args = {"door.cfg", "/FD"};
  o.folder = f.path();
  ASSERT_TRUE(SetFakeTime(o, kFakeNow, 60));
  DoorRun run(o);
  EXPECT_EQ(run.WaitExit(30s), 0) << run.ScreenText();
  EXPECT_NE(run.Received().find(c.closing), std::string::npos) << run.ScreenText();
  const auto lines = SplitLines(f.Read("DOOR.SYS"));
  ASSERT_EQ(lines.size(), 52u);
  const int left = std::stoi(lines[18]);
  EXPECT_GE(left, c.lowest);
  EXPECT_LE(left, c.highest);
}

INSTANTIATE_TEST_SUITE_P(
    Closings, TitleWait,
    ::testing::Values(TitleWaitCase{"KeyboardTimeout", 60, "Keyboard timeout", 54, 56},
                      TitleWaitCase{"TimeExpires", 3, "your time has expired", 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the sysop's terminal

// The caller hangs up while the sysop is in the F5 shell: the shell's group
// is ended and the door writes the drop file back, long before a host's
// SIGKILL would come.
TEST(CallerSide, HangUpDuringTheShellEndsTheShellAndTheDoor) {
  Folder f;
  SysopPty sysop;
  ASSERT_FALSE(sysop.device.empty());
  f.Write("shell.sh", "#!/bin/sh\necho $$ > shell.pid\nexec sleep 300\n");
  std::filesystem::permissions(f.File("shell.sh"), std::filesystem::perms::owner_all);
  DoorOptions o = f.Options();
  o.env["RATBON_CONSOLE"] = sysop.device;
  o.env["COMSPEC"] = f.File("shell.sh");
  DoorRun run(o);
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  sysop.Drain(100);
  sysop.Type(kF5);
  ASSERT_TRUE(run.WaitFor("Sysop has exited")) << run.ScreenText();
  pid_t shell = 0;
  for (int i = 0; i < 200 && shell == 0; ++i) {
    std::ifstream in(f.File("shell.pid"));
    in >> shell;
    if (shell == 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_GT(shell, 0) << "the shell did not start";
  const ino_t before = InodeOf(f.File("DOOR.SYS"));
  const auto start = Steady::now();
  run.HangUp();
  EXPECT_EQ(run.WaitExit(5s), 0);
  std::printf("[ figures  ] door ended %lld ms after the hang-up in the shell\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count()));
  EXPECT_NE(InodeOf(f.File("DOOR.SYS")), before) << "the drop file was not written back";
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = kill(shell, 0) != 0;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "the shell outlived the door";
}

// A sysop terminal whose output is stopped (XOFF, Scroll Lock) never holds
// the caller's game, and a hang-up still ends the run at once.
TEST(CallerSide, StoppedSysopTerminalDoesNotStopTheGame) {
  Folder f;
  SysopPty sysop;
  ASSERT_FALSE(sysop.device.empty());
  const int slave = open(sysop.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  DoorOptions o = f.Options(10);
  o.env["RATBON_CONSOLE"] = sysop.device;
  DoorRun run(o);
  ASSERT_TRUE(run.WaitFor(kMenuPrompt)) << run.Received();
  tcflow(slave, TCOOFF);
  // Play on: every screen goes to the stopped terminal too.
  run.Send("b");
  for (int turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(run.WaitFor("Amount of bet: $")) << run.ScreenText();
    run.Mark();
    run.Send("10\r");
    ASSERT_TRUE(run.WaitFor("Your Account")) << run.ScreenText();
    run.Mark();
    run.Send(" ");
  }
  ASSERT_TRUE(run.Running());
  const auto start = Steady::now();
  run.Signal(SIGHUP);
  EXPECT_EQ(run.WaitExit(5s), 0);
  std::printf("[ figures  ] door ended %lld ms after SIGHUP with its sysop terminal stopped\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count()));
  tcflow(slave, TCOON);
  close(slave);
}

}  // namespace
}  // namespace rb::e2e
