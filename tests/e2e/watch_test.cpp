// Watching a headless node from another terminal: the caller on a
// pseudo-terminal as the BBS hands it over (/FD), the sysop's `ratbon
// --watch` in tmux (or, where the test reads the node's frames itself, on
// the watch socket directly). The game folder lies deeper than a socket
// address can name, as a BBS's folders may.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/watch_socket.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBetPrompt = "Amount of bet: $";
constexpr const char* kEnterPrompt = ") to Continue";
constexpr const char* kClosing = "Thank you for using";
constexpr const char* kWatchEnded = "watch-ended-";
constexpr const char* kModesBack = "terminal-modes-restored";
constexpr const char* kPageEnd = "END-OF-THE-INSTRUCTIONS";
constexpr const char* kMonday = "2026-12-14 10:00:00";

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A game folder for several nodes, deeper than the ~108 bytes a socket
// address holds.
struct NodeFolder {
  NodeFolder() {
    path = base.path() + "/a-bulletin-board-system-with-a-long-name/doors/games-of-chance-and-skill/" +
           "rattlebones-the-dice-game";
    fs::create_directories(path);
    Write("door.cfg", DoorConfig("DOOR.SYS"));
    fs::copy_file(SourceDir() + "/demo/ratbon.cfg", path + "/ratbon.cfg");
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Each node has a configuration of its own naming its own drop file.
  DoorOptions Node(const std::string& caller, int node) const {
    const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
    fs::create_directories(path + "/node" + std::to_string(node));
    Write(drop, DoorSys52(caller, 60, node));
    Write("node" + std::to_string(node) + ".cfg", DoorConfig(drop));
    DoorOptions o;
    o.args = {"node" + std::to_string(node) + ".cfg", "/FD"};
    o.folder = path;
    return o;
  }
  std::vector<std::string> Sockets() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path + "/watch", ec)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  TempFolder base;
  std::string path;
};

struct Ran {
  int code = -1;
  std::string out;  // standard output and error together
};

// `ratbon --watch ...` in `folder` without a terminal, as `uid` when >= 0.
Ran RunWatch(const std::string& folder, const std::vector<std::string>& args, int uid = -1,
             int gid = -1) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (gid >= 0 && setgid(static_cast<gid_t>(gid)) != 0) _exit(120);
    if (uid >= 0 && setuid(static_cast<uid_t>(uid)) != 0) _exit(121);
    if (chdir(folder.c_str()) != 0) _exit(122);
    std::vector<std::string> all = {DoorBinary(), "--watch"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  Ran r;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A caller's screen row as a terminal shows it (UTF-8), without the
// trailing blanks tmux leaves off.
std::string ShownRow(const DoorRun& run, int row) {
  std::string out;
  for (char c : run.ScreenRow(row)) out += Cp437ToUtf8(static_cast<uint8_t>(c));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
  const auto end = Steady::now() + timeout;
  while (Steady::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return pred();
}

// The caller's screen shows `text` (typed text comes a character and a
// colour at a time, so it is looked for on the screen, not in the bytes).
bool ScreenShows(DoorRun& run, const std::string& text, std::chrono::milliseconds timeout = 10s) {
  const auto end = Steady::now() + timeout;
  while (run.ScreenText().find(text) == std::string::npos) {
    if (Steady::now() >= end) return false;
    run.Poll(50);
  }
  return true;
}

// The watcher's rows 1-23 are the caller's screen (as far as it has
// arrived: what the line brought meanwhile is read first).
bool SameScreen(DoorRun& run, const TmuxSession& t) {
  run.Poll(20);
  std::istringstream in(t.Capture());
  std::string line;
  for (int row = 1; row <= 23; ++row) {
    if (!std::getline(in, line)) return false;
    if (Trimmed(line) != ShownRow(run, row)) return false;
  }
  return true;
}

// What differs, for a failure's message.
std::string ScreenDiff(const DoorRun& run, const TmuxSession& t) {
  std::istringstream in(t.Capture());
  std::string line, out;
  for (int row = 1; row <= 23 && std::getline(in, line); ++row) {
    if (Trimmed(line) == ShownRow(run, row)) continue;
    out += "row " + std::to_string(row) + " watcher: [" + Trimmed(line) + "]\n" +
           "       caller:  [" + ShownRow(run, row) + "]\n";
  }
  return out;
}

int TimeLeftShown(const TmuxSession& t) {
  const std::string row = t.Row(25);
  if (row.size() < 73) return -1;
  return std::atoi(row.substr(69, 4).c_str());
}

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // A caller at the menu of node `node`.
  std::unique_ptr<DoorRun> StartCaller(const std::string& name, int node) {
    DoorOptions o = folder_.Node(name, node);
    EXPECT_TRUE(SetFakeTime(o, kMonday)) << "libfaketime is not installed";
    auto run = std::make_unique<DoorRun>(o);
    EXPECT_TRUE(run->WaitFor(kMenuPrompt)) << run->ScreenText();
    return run;
  }

  // `ratbon --watch N` in tmux; its process id in watcherPid_.
  void StartWatcher(int node) {
    const std::string pidFile = folder_.base.File("watcher.pid");
    const std::string command = "sh -c " + Quoted("echo $$ > " + Quoted(pidFile) + "; exec " +
                                                  Quoted(DoorBinary()) + " --watch " +
                                                  std::to_string(node)) +
                                "; echo " + kWatchEnded + "$?" +
                                "; stty -a | tr ' ' '\\n' | grep -qx icanon && echo " + kModesBack;
    tmux_ = std::make_unique<TmuxSession>(command, folder_.path);
    ASSERT_TRUE(tmux_->WaitForText("HOME=Help")) << tmux_->Capture();
    std::ifstream in(pidFile);
    in >> watcherPid_;
  }

  NodeFolder folder_;
  std::unique_ptr<TmuxSession> tmux_;
  pid_t watcherPid_ = -1;
};

// ---------------------------------------------------------------- listing

TEST_F(Watch, NodesAreListedWithTheirCallersAndTwinsNeedAProcessId) {
  ASSERT_GT(folder_.path.size(), 120u);
  auto alice = StartCaller("Alice Caller", 3);
  auto bob = StartCaller("Bob\x1b[2JRoller", 5);

  const Ran list = RunWatch(folder_.path, {});
  EXPECT_EQ(list.code, 0) << list.out;
  EXPECT_NE(list.out.find("   3  Alice Caller "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(std::to_string(alice->pid())), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("   5  Bob?[2JRoller"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  10:00  "), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos) << "control bytes reach the terminal";

  // Only the door's user may reach the sockets.
  struct stat st {};
  ASSERT_EQ(stat((folder_.path + "/watch").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder_.path + "/watch/" + std::to_string(alice->pid()) + ".sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const Ran none = RunWatch(folder_.path, {"9"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "ratbon --watch: no node 9 is running in this game folder\n");

  auto twin = StartCaller("Carol Twin", 3);
  const Ran twins = RunWatch(folder_.path, {"3"});
  EXPECT_EQ(twins.code, 1);
  EXPECT_NE(twins.out.find("Alice Caller"), std::string::npos) << twins.out;
  EXPECT_NE(twins.out.find("Carol Twin"), std::string::npos) << twins.out;
  EXPECT_NE(twins.out.find("node 3 is running more than once; choose one with ratbon --watch --pid"),
            std::string::npos)
      << twins.out;

  const Ran usage = RunWatch(folder_.path, {"three"});
  EXPECT_EQ(usage.code, 2);
}

// A caller who holds the door's output (XOFF, then a key that draws a
// screen) does not shut a watching sysop out of the node.
TEST_F(Watch, ACallerWhoHoldsTheOutputDoesNotShutOutTheWatcher) {
  auto held = StartCaller("Alice Caller", 1);
  held->Send("\x13" "I");
  held->Poll(300);
  const Ran list = RunWatch(folder_.path, {});
  EXPECT_EQ(list.code, 0) << list.out;
  EXPECT_NE(list.out.find("Alice Caller"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("did not answer"), std::string::npos) << list.out;
  held->HangUp();
  EXPECT_EQ(held->WaitExit(), 0);
}

TEST_F(Watch, AKilledNodeIsNeverListedAndItsSocketGoes) {
  auto gone = StartCaller("Alice Caller", 1);
  const std::string goneSocket = std::to_string(gone->pid()) + ".sock";
  gone->Signal(SIGKILL);
  gone->WaitExit(5s);
  EXPECT_EQ(folder_.Sockets(), std::vector<std::string>{goneSocket});
  const Ran list = RunWatch(folder_.path, {});
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out, "No node is running in this game folder.\n");
  EXPECT_TRUE(folder_.Sockets().empty());

  // The next run finds a killed node's socket too, and clears it.
  auto killed = StartCaller("Bob Roller", 2);
  const std::string killedSocket = std::to_string(killed->pid()) + ".sock";
  killed->Signal(SIGKILL);
  killed->WaitExit(5s);
  auto next = StartCaller("Carol Next", 3);
  EXPECT_EQ(folder_.Sockets(), std::vector<std::string>{std::to_string(next->pid()) + ".sock"});
  next->HangUp();
  EXPECT_EQ(next->WaitExit(), 0);
  EXPECT_TRUE(folder_.Sockets().empty()) << "a run that ended left its socket";
}

TEST_F(Watch, AnotherUserCannotAttach) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the watcher as another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  fs::permissions(folder_.base.path(), fs::perms::owner_all | fs::perms::others_exec);
  for (fs::path p = folder_.path; p != folder_.base.path(); p = p.parent_path()) {
    fs::permissions(p, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  }
  auto run = StartCaller("Alice Caller", 1);
  const auto uid = static_cast<int>(nobody->pw_uid);
  const auto gid = static_cast<int>(nobody->pw_gid);

  const Ran byFolder = RunWatch(folder_.path, {"1"}, uid, gid);
  EXPECT_EQ(byFolder.code, 1);
  EXPECT_EQ(byFolder.out,
            "ratbon --watch: not permitted: the nodes of this game folder run as root; only that "
            "user and root may watch them\n");

  // With the folder and socket opened up by hand, the node still checks
  // who is at the other end.
  fs::permissions(folder_.path + "/watch", fs::perms::all);
  fs::permissions(folder_.path + "/watch/" + std::to_string(run->pid()) + ".sock", fs::perms::all);
  const Ran byPeer = RunWatch(folder_.path, {"1"}, uid, gid);
  EXPECT_EQ(byPeer.code, 1);
  EXPECT_EQ(byPeer.out,
            "ratbon --watch: not permitted: the nodes of this game folder run as another user\n");
  EXPECT_TRUE(run->Running());
}

// ---------------------------------------------------------------- attached

TEST_F(Watch, TheWatcherSeesTheScreenChatsGivesTimeAndDetaches) {
  auto run = StartCaller("Alice Caller", 3);
  StartWatcher(3);
  TmuxSession& t = *tmux_;
  EXPECT_TRUE(WaitUntil([&] { return SameScreen(*run, t); })) << ScreenDiff(*run, t);
  EXPECT_EQ(t.Row(24).rfind("3 (", 0), 0u) << t.Capture();
  EXPECT_NE(t.Row(24).find(") Alice Caller"), std::string::npos) << t.Capture();
  EXPECT_NE(t.Row(25).find("HOME=Help"), std::string::npos) << t.Capture();

  const int before = TimeLeftShown(t);
  t.SendKeys({"Up"});
  EXPECT_TRUE(WaitUntil([&] { return TimeLeftShown(t) == before + 5; })) << t.Capture();

  run->Mark();
  t.SendKeys({"F10"});
  ASSERT_TRUE(run->WaitFor("Sysop CHAT active at ")) << run->ScreenText();
  ASSERT_TRUE(t.WaitForText("Sysop CHAT active at")) << t.Capture();
  t.SendLiteral("hello from the sysop");
  t.SendKeys({"Enter"});
  EXPECT_TRUE(ScreenShows(*run, "hello from the sysop")) << run->ScreenText();
  t.SendKeys({"Escape"});
  EXPECT_TRUE(run->WaitFor("Sysop CHAT ended at")) << run->ScreenText();
  ASSERT_TRUE(run->WaitFor("to Continue")) << run->ScreenText();
  run->Mark();
  run->Send("\r");
  ASSERT_TRUE(ScreenShows(*run, kMenuPrompt)) << run->ScreenText();
  EXPECT_TRUE(WaitUntil([&] { return SameScreen(*run, t); })) << ScreenDiff(*run, t);

  // A second watcher is told who watches.
  const Ran second = RunWatch(folder_.path, {"3"});
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.out.find("ratbon --watch: node 3 is already watched from " + t.PaneTty() +
                            " since 10:00:"),
            std::string::npos)
      << second.out;

  t.SendKeys({"C-]"});
  ASSERT_TRUE(t.WaitForText(std::string(kWatchEnded) + "0")) << t.Capture();
  EXPECT_NE(t.Capture().find("detached from node 3; the caller plays on"), std::string::npos);
  EXPECT_TRUE(t.WaitForText(kModesBack)) << t.Capture();

  // The caller plays on to the ordinary end.
  run->Mark();
  run->Send("b");
  ASSERT_TRUE(run->WaitFor(kBetPrompt)) << run->ScreenText();
  run->Send("q\r");
  ASSERT_TRUE(run->WaitFor(kEnterPrompt)) << run->ScreenText();
  run->Mark();
  run->Send("\r");
  EXPECT_TRUE(run->WaitFor(kClosing)) << run->ScreenText();
  EXPECT_EQ(run->WaitExit(), 0);
  EXPECT_TRUE(folder_.Sockets().empty());
}

struct EndCase {
  const char* what;
  const char* told;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class WatchEnd : public Watch, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WatchEnd, TheWatcherIsToldHowTheNodeEnded) {
  const std::string what = GetParam().what;
  auto run = StartCaller("Alice Caller", 2);
  StartWatcher(2);
  TmuxSession& t = *tmux_;
  if (what == "quit") {
    run->Send("q");
  } else if (what == "F8") {
    t.SendKeys({"F8"});
  } else if (what == "hang-up") {
    run->HangUp();
  } else if (what == "kill") {
    run->Signal(SIGKILL);
  }
  EXPECT_TRUE(t.WaitForText(GetParam().told)) << t.Capture();
  EXPECT_TRUE(t.WaitForText(kWatchEnded)) << t.Capture();
  EXPECT_NE(t.Capture().find(std::string(kWatchEnded) + (what == "kill" ? "1" : "0")),
            std::string::npos)
      << t.Capture();
  EXPECT_TRUE(t.WaitForText(kModesBack)) << t.Capture();
  run->WaitExit(5s);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WatchEnd,
    ::testing::Values(EndCase{"quit", "node 2 ended: the caller left."},
                      EndCase{"F8", "node 2 ended: the sysop's F8."},
                      EndCase{"hang-up", "node 2 ended: lost carrier."},
                      EndCase{"kill", "node 2 went away without a word"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

TEST_F(Watch, F5AtAWatchSaysTheShellIsNotThere) {
  auto run = StartCaller("Alice Caller", 1);
  StartWatcher(1);
  TmuxSession& t = *tmux_;
  run->Mark();
  t.SendKeys({"F5"});
  EXPECT_TRUE(t.WaitForText("The shell (F5) is not available from a watch.")) << t.Capture();
  // The status line comes back; the caller saw nothing.
  EXPECT_TRUE(t.WaitForText("HOME=Help")) << t.Capture();
  EXPECT_EQ(run->Received().size(), run->MarkPos());
}

TEST_F(Watch, AResizedWatcherIsDrawnWhole) {
  auto run = StartCaller("Alice Caller", 1);
  StartWatcher(1);
  TmuxSession& t = *tmux_;
  t.Resize(60, 20);
  EXPECT_TRUE(t.WaitForText("screen needs 80 x 25;")) << t.Capture();
  t.Resize(80, 25);
  EXPECT_TRUE(WaitUntil([&] { return SameScreen(*run, t); })) << ScreenDiff(*run, t);
  EXPECT_TRUE(t.WaitForText("HOME=Help")) << t.Capture();
}

// A watcher whose terminal stops reading (a frozen SSH session) while the
// game goes on drawing: the game does not wait for it, and once it reads
// again it is drawn whole.
TEST_F(Watch, AStoppedWatcherHoldsNothingAndIsRepaintedWhole) {
  // Instructions drawn in a new colour at every cell: a few screens of them
  // fill the watcher's socket.
  std::string page;
  for (int row = 0; row < 21; ++row) {
    for (int col = 0; col < 79; ++col) {
      page += "\x1b[" + std::to_string(30 + (row + col) % 8) + ";4" + std::to_string(col % 8) + "m";
      page += static_cast<char>('A' + (row * 7 + col) % 26);
    }
    page += "\r\n";
  }
  folder_.Write("ratbon.sc2", page + kPageEnd);
  auto run = StartCaller("Alice Caller", 4);
  StartWatcher(4);
  TmuxSession& t = *tmux_;
  ASSERT_GT(watcherPid_, 0);
  ASSERT_EQ(kill(watcherPid_, SIGSTOP), 0);

  const auto start = Steady::now();
  for (int i = 0; i < 12; ++i) {
    run->Mark();
    run->Send("i");
    ASSERT_TRUE(run->WaitFor(kPageEnd, 5s)) << run->ScreenText();
    run->Mark();
    run->Send(" ");
    ASSERT_TRUE(run->WaitFor(kMenuPrompt, 5s)) << run->ScreenText();
  }
  std::printf("[ figures  ] 24 full screens with the watcher stopped: %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start)
                      .count()));
  run->Mark();
  run->Send("i");
  ASSERT_TRUE(run->WaitFor(kPageEnd, 5s)) << run->ScreenText();

  ASSERT_EQ(kill(watcherPid_, SIGCONT), 0);
  EXPECT_TRUE(WaitUntil([&] { return SameScreen(*run, t); })) << ScreenDiff(*run, t);
  EXPECT_NE(t.Row(25).find("HOME=Help"), std::string::npos) << t.Capture();
}

// ---------------------------------------------------------------- the caller's bytes

// One short scripted game: the menu, two bets, quit, the top ten, goodbye.
std::string ScriptedGame(DoorRun& run) {
  EXPECT_TRUE(run.WaitFor(kMenuPrompt));
  run.Send("b");
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_TRUE(run.WaitFor(kBetPrompt)) << run.ScreenText();
    run.Mark();
    run.Send("10\r");
    EXPECT_TRUE(run.WaitFor("To Continue")) << run.ScreenText();
    run.Mark();
    run.Send(" ");
  }
  EXPECT_TRUE(run.WaitFor(kBetPrompt)) << run.ScreenText();
  run.Mark();
  run.Send("q\r");
  EXPECT_TRUE(run.WaitFor(kEnterPrompt)) << run.ScreenText();
  run.Mark();
  run.Send("\r");
  EXPECT_TRUE(run.WaitFor(kClosing));
  EXPECT_EQ(run.WaitExit(), 0);
  return run.Received();
}

TEST_F(Watch, TheCallerGetsTheSameBytesWatchedOrNot) {
  // The dice are seeded from the clock and the process id: a clock that
  // stands still and a process id namespace of its own for each run give
  // both runs the same dice.
  if (std::system("unshare --pid --fork --kill-child true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "cannot give the door a process id namespace of its own";
  }
  auto frozen = [&](int node) {
    DoorOptions o = folder_.Node("Alice Caller", node);
    EXPECT_TRUE(SetFakeTime(o, kMonday));
    o.env["FAKETIME"] = kMonday;  // no "@": the clock stands still
    o.wrapper = {"unshare", "--pid", "--fork", "--kill-child"};
    return o;
  };
  // Each game starts from the same score files.
  auto clearGame = [&] {
    for (const char* f : {"ratbon.dat", "ratbon.day", "ratbon.bul", "RATBON.BLT", "RATBONG.BLT"}) {
      fs::remove(folder_.path + "/" + f);
    }
  };

  clearGame();
  DoorRun alone(frozen(6));
  const std::string unwatched = ScriptedGame(alone);

  clearGame();
  DoorRun watched(frozen(6));
  ASSERT_TRUE(watched.WaitFor(kMenuPrompt));
  StartWatcher(6);
  const std::string seen = ScriptedGame(watched);
  ASSERT_TRUE(tmux_->WaitForText("node 6 ended: the caller left.")) << tmux_->Capture();
  EXPECT_EQ(seen, unwatched);
}

// ---------------------------------------------------------------- on the socket

// The watch protocol spoken by the test itself: the attach time, a key's
// time, and a watcher that stops reading for a while and then reads on.
class RawWatcher {
 public:
  // The folder is deeper than a socket address can name: the socket is
  // reached through a descriptor of its folder.
  RawWatcher(const std::string& folder, const std::string& name)
      : dirFd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        fd_(watch::ConnectNode("/proc/self/fd/" + std::to_string(dirFd_) + "/" + name)) {}
  ~RawWatcher() {
    if (fd_ >= 0) close(fd_);
    if (dirFd_ >= 0) close(dirFd_);
  }
  bool Connected() const { return fd_ >= 0; }
  void Send(watch::Msg type, const std::string& payload = {}) {
    const std::string f = watch::Frame(type, payload);
    (void)send(fd_, f.data(), f.size(), MSG_NOSIGNAL);
  }
  // The next frame, waiting at most `timeout`.
  std::optional<watch::Message> Next(std::chrono::milliseconds timeout = 5s) {
    const auto end = Steady::now() + timeout;
    for (;;) {
      if (auto m = in_.Next()) {
        if (m->type == watch::Msg::kScreen) picture_ += m->payload;
        return m;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[65536];
      const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) return std::nullopt;
      in_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  // Everything drawn so far, as the watcher's terminal would show it.
  TextScreen Picture() const { return RenderSysopScreen(picture_); }

 private:
  int dirFd_;
  int fd_;
  watch::FrameReader in_{1 << 20};
  std::string picture_;
};

bool SamePicture(DoorRun& run, const TextScreen& picture) {
  run.Poll(20);
  for (int row = 1; row <= 23; ++row) {
    if (ScreenRowOf(picture, row) != run.ScreenRow(row)) return false;
  }
  return true;
}

TEST(WatchSocket, AttachAndKeyFiguresAndAWatcherThatFallsBehind) {
  NodeFolder folder;
  std::string page;
  for (int row = 0; row < 21; ++row) {
    for (int col = 0; col < 79; ++col) {
      page += "\x1b[" + std::to_string(30 + (row * 3 + col) % 8) + "m" +
              static_cast<char>('a' + (row + col) % 26);
    }
    page += "\r\n";
  }
  folder.Write("ratbon.sc2", page + kPageEnd);
  DoorOptions o = folder.Node("Alice Caller", 7);
  ASSERT_TRUE(SetFakeTime(o, kMonday));
  DoorRun run(o);
  ASSERT_TRUE(run.WaitFor(kMenuPrompt));

  const auto t0 = Steady::now();
  RawWatcher w(folder.path + "/watch", std::to_string(run.pid()) + ".sock");
  ASSERT_TRUE(w.Connected());
  w.Send(watch::Msg::kWatch, "the test");
  auto m = w.Next();
  ASSERT_TRUE(m && m->type == watch::Msg::kAccepted);
  EXPECT_EQ(m->payload, "7");
  m = w.Next();
  ASSERT_TRUE(m && m->type == watch::Msg::kScreen);
  const auto attached = Steady::now() - t0;
  EXPECT_TRUE(SamePicture(run, w.Picture()));
  EXPECT_EQ(ScreenRowOf(w.Picture(), 24).rfind("7 (", 0), 0u);
  const int before = std::atoi(ScreenRowOf(w.Picture(), 25).substr(69, 4).c_str());

  const auto t1 = Steady::now();
  w.Send(watch::Msg::kKey, ExtendedKey(scan::kUp));
  m = w.Next();
  ASSERT_TRUE(m && m->type == watch::Msg::kScreen);
  const auto keyTook = Steady::now() - t1;
  EXPECT_EQ(std::atoi(ScreenRowOf(w.Picture(), 25).substr(69, 4).c_str()), before + 5);

  std::printf("[ figures  ] watch: attach to a full screen %.2f ms, a key to its effect %.2f ms\n",
              std::chrono::duration<double, std::milli>(attached).count(),
              std::chrono::duration<double, std::milli>(keyTook).count());

  // The watcher reads nothing while the caller goes through full screens
  // that overflow what its socket holds; the caller is not held.
  for (int i = 0; i < 8; ++i) {
    run.Mark();
    run.Send("i");
    ASSERT_TRUE(run.WaitFor(kPageEnd, 5s));
    run.Mark();
    run.Send(" ");
    ASSERT_TRUE(run.WaitFor(kMenuPrompt, 5s));
  }
  // Read on: what arrives ends in the caller's screen, whatever was
  // dropped on the way.
  EXPECT_TRUE(WaitUntil(
      [&] {
        while (w.Next(100ms)) {
        }
        return SamePicture(run, w.Picture());
      },
      5s));
  run.HangUp();
  EXPECT_EQ(run.WaitExit(), 0);
}

}  // namespace
}  // namespace rb::e2e
