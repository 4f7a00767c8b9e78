// The scale part of the door's figures: N nodes in one game folder, each
// on a pseudo-terminal of its own with its own drop file, all idle at the
// menu, then all playing a few turns, then all quitting at once. Beside
// each figure stands the same for a trivial C program measured in the same
// run: N loops that poll every 10 ms for the idle figures, N programs that
// answer a key for the key and quit figures.
//
// Header-only: the benchmark is built from bench.cpp alone.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "proc_figures.h"

namespace bench {

// One program on a pseudo-terminal of its own, read without blocking; its
// end is seen the moment it comes (a pidfd polled with the line).
class Node {
 public:
  Node(const std::vector<std::string>& argv, const std::string& folder) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(folder.c_str()) != 0) _exit(126);
      std::vector<char*> av;
      std::vector<std::string> args = argv;
      for (auto& a : args) av.push_back(a.data());
      av.push_back(nullptr);
      std::string env[] = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp", "TERM=ansi"};
      char* ev[] = {env[0].data(), env[1].data(), env[2].data(), nullptr};
      execve(av[0], av.data(), ev);
      _exit(127);
    }
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Node() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (pidfd_ >= 0) close(pidfd_);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }
  int status() const { return status_; }
  Steady::time_point exitAt() const { return exitAt_; }

  void Mark() { mark_ = got_.size(); }
  // `text` has come since the mark; "" stands for any byte.
  bool Seen(const std::string& text) const {
    return text.empty() ? got_.size() > mark_ : got_.find(text, mark_) != std::string::npos;
  }
  void Send(const std::string& bytes) {
    if (master_ >= 0 && write(master_, bytes.data(), bytes.size()) < 0) {
      // A line that takes nothing more: the node shows it by not answering.
    }
  }

  // What the line has, taken; a cursor-position request is answered as a
  // terminal would. Notes the end when it has come.
  void Read() {
    char buf[8192];
    for (;;) {
      const ssize_t n = master_ >= 0 ? read(master_, buf, sizeof buf) : -1;
      if (n <= 0) break;
      got_.append(buf, static_cast<size_t>(n));
      for (size_t p; (p = got_.find("\x1b[6n", cprScan_)) != std::string::npos;) {
        cprScan_ = p + 4;
        Send("\x1b[24;80R");
      }
    }
    Reap();
  }
  void Reap() {
    if (exited_ || pid_ <= 0) return;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      exited_ = true;
      exitAt_ = Steady::now();
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
  }
  // The descriptors to poll while waiting on this node.
  void AddPollFds(std::vector<pollfd>& fds) const {
    if (master_ >= 0 && !exited_) fds.push_back({master_, POLLIN, 0});
    if (pidfd_ >= 0 && !exited_) fds.push_back({pidfd_, POLLIN, 0});
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int pidfd_ = -1;
  std::string got_;
  size_t mark_ = 0;
  size_t cprScan_ = 0;
  bool exited_ = false;
  int status_ = -1;
  Steady::time_point exitAt_{};
};

using Nodes = std::vector<std::unique_ptr<Node>>;

// Waits until every node has shown `text` since its mark (or has ended),
// or `limit` passes. For each node: milliseconds from `since[i]` to the
// moment it was seen; -1 when it never was.
inline std::vector<double> WaitAll(Nodes& nodes, const std::string& text,
                                   const std::vector<Steady::time_point>& since,
                                   std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::vector<double> ms(nodes.size(), -1);
  const auto end = Steady::now() + limit;
  for (;;) {
    bool pending = false;
    std::vector<pollfd> fds;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (ms[i] >= 0) continue;
      nodes[i]->Read();
      if (nodes[i]->Seen(text)) {
        ms[i] = Ms(Steady::now() - since[i]);
        continue;
      }
      if (nodes[i]->exited()) continue;
      pending = true;
      nodes[i]->AddPollFds(fds);
    }
    if (!pending || Steady::now() >= end) return ms;
    poll(fds.data(), fds.size(), 100);
  }
}

// Waits until every node has ended, or `limit`: for each, milliseconds
// from `since[i]` to its end; -1 when it did not end.
inline std::vector<double> WaitAllExit(Nodes& nodes, const std::vector<Steady::time_point>& since,
                                       std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = Steady::now() + limit;
  for (;;) {
    bool pending = false;
    std::vector<pollfd> fds;
    for (auto& n : nodes) {
      n->Read();
      if (n->exited()) continue;
      pending = true;
      n->AddPollFds(fds);
    }
    if (!pending || Steady::now() >= end) break;
    poll(fds.data(), fds.size(), 100);
  }
  std::vector<double> ms;
  for (size_t i = 0; i < nodes.size(); ++i) {
    ms.push_back(nodes[i]->exited() ? Ms(nodes[i]->exitAt() - since[i]) : -1);
  }
  return ms;
}

// Sends `bytes` to every node, one after the other as fast as it goes;
// the moment of each send.
inline std::vector<Steady::time_point> SendAll(Nodes& nodes, const std::string& bytes) {
  std::vector<Steady::time_point> at;
  for (auto& n : nodes) n->Mark();
  for (auto& n : nodes) {
    at.push_back(Steady::now());
    n->Send(bytes);
  }
  return at;
}

inline double Slowest(const std::vector<double>& ms) {
  double worst = 0;
  for (double m : ms) worst = m < 0 ? 1e12 : std::max(worst, m);
  return worst;
}

inline int Missing(const std::vector<double>& ms) {
  int n = 0;
  for (double m : ms) n += m < 0 ? 1 : 0;
  return n;
}

struct IdleFigures {
  double wakesPerSecond = 0;  // all processes together
  double cpuPercent = 0;      // of one core, all together
  long privateKiB = 0;        // all together
  long pssKiB = 0;            // shared pages counted a share each, all together
};

// Context switches and CPU time of `pids` over `seconds` of sleep here.
inline IdleFigures MeasureIdle(const std::vector<pid_t>& pids, double seconds) {
  std::vector<long long> ctxt0, cpu0;
  for (pid_t p : pids) {
    ctxt0.push_back(ContextSwitches(p));
    cpu0.push_back(CpuNs(p));
  }
  const auto t0 = Steady::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Steady::now() - t0).count();
  IdleFigures f;
  long long ctxt = 0, cpu = 0;
  for (size_t i = 0; i < pids.size(); ++i) {
    ctxt += ContextSwitches(pids[i]) - ctxt0[i];
    cpu += CpuNs(pids[i]) - cpu0[i];
    f.privateKiB += PrivateKiB(pids[i]);
    f.pssKiB += PssKiB(pids[i]);
  }
  f.wakesPerSecond = static_cast<double>(ctxt) / wall;
  f.cpuPercent = 100.0 * static_cast<double>(cpu) / 1e9 / wall;
  return f;
}

// The folder of N nodes: one game folder, node<i>.cfg naming
// node<i>/DOOR.SYS for a caller of its own.
inline void PrepareNodes(const std::string& folder, int n,
                         const std::function<std::string(const std::string&, int)>& doorSys,
                         const std::function<std::string(const std::string&)>& config) {
  std::ofstream(folder + "/ratbon.cfg", std::ios::binary)
      << "\"a\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n\"RATBON.BLT\"\r\n";
  for (int i = 1; i <= n; ++i) {
    const std::string node = "node" + std::to_string(i);
    mkdir((folder + "/" + node).c_str(), 0755);
    std::ofstream(folder + "/" + node + "/DOOR.SYS", std::ios::binary)
        << doorSys("Scale Caller " + std::to_string(i), i);
    std::ofstream(folder + "/" + node + ".cfg", std::ios::binary) << config(node + "/DOOR.SYS");
  }
}

struct ScaleSetup {
  std::string door;     // the ratbon binary
  std::string trivial;  // the trivial C program (dynamic), or ""
  std::string folder;   // an empty folder on the disk to measure
  double idleSeconds = 60;
  int turns = 3;
};

inline void RunScale(int n, const ScaleSetup& setup,
                     const std::function<std::string(const std::string&, int)>& doorSys,
                     const std::function<std::string(const std::string&)>& config) {
  PrepareNodes(setup.folder, n, doorSys, config);
  Nodes doors;
  for (int i = 1; i <= n; ++i) {
    doors.push_back(std::make_unique<Node>(
        std::vector<std::string>{setup.door, "node" + std::to_string(i) + ".cfg", "/FD"},
        setup.folder));
  }
  const std::vector<Steady::time_point> started(doors.size(), Steady::now());
  const std::vector<double> toMenu = WaitAll(doors, "Choose One:", started);
  if (Missing(toMenu) > 0) {
    std::printf("  %d nodes: %d never reached the menu\n", n, Missing(toMenu));
    return;
  }

  // Idle: the doors at the menu and, in the same window, as many loops
  // that poll every 10 ms.
  Nodes pollers;
  if (!setup.trivial.empty()) {
    for (int i = 0; i < n; ++i) {
      pollers.push_back(
          std::make_unique<Node>(std::vector<std::string>{setup.trivial, "poll"}, setup.folder));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::vector<pid_t> pids, pollerPids;
  for (auto& d : doors) pids.push_back(d->pid());
  for (auto& p : pollers) pollerPids.push_back(p->pid());
  IdleFigures loops;
  std::thread loopThread([&] {
    if (!pollerPids.empty()) loops = MeasureIdle(pollerPids, setup.idleSeconds);
  });
  const IdleFigures idle = MeasureIdle(pids, setup.idleSeconds);
  loopThread.join();
  pollers.clear();
  std::printf(
      "  %2d nodes idle at the menu for %.0f s: %.2f wake-ups/s in all (10 ms polling loops: "
      "%.0f/s), CPU %.4f %% of one core in all (loops: %.3f %%), private memory %ld KiB in "
      "all, %ld KiB a node (trivial C program: %ld KiB), proportional set %ld KiB in all\n",
      n, setup.idleSeconds, idle.wakesPerSecond, loops.wakesPerSecond, idle.cpuPercent,
      loops.cpuPercent, idle.privateKiB, idle.privateKiB / n,
      pollerPids.empty() ? -1L : loops.privateKiB / n, idle.pssKiB);

  // Playing: every caller starts the game, then bets 10 a turn, all at
  // once; the time from a caller's Enter to the door's first answer (the
  // dice drawn), and to the result, which the game shows after its win or
  // loss tune has played.
  WaitAll(doors, "Amount of bet: $", SendAll(doors, "b"));
  std::vector<double> answerMs, betMs;
  for (int turn = 0; turn < setup.turns; ++turn) {
    SendAll(doors, "10");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto& d : doors) d->Read();
    const std::vector<Steady::time_point> entered = SendAll(doors, "\r");
    const std::vector<double> first = WaitAll(doors, "", entered);
    answerMs.insert(answerMs.end(), first.begin(), first.end());
    const std::vector<double> ms = WaitAll(doors, "To Continue", entered);
    betMs.insert(betMs.end(), ms.begin(), ms.end());
    WaitAll(doors, "Amount of bet: $", SendAll(doors, " "));
  }
  std::vector<double> echoMs, echoQuitMs;
  if (!setup.trivial.empty()) {
    Nodes echoes;
    for (int i = 0; i < n; ++i) {
      echoes.push_back(
          std::make_unique<Node>(std::vector<std::string>{setup.trivial, "echo"}, setup.folder));
    }
    WaitAll(echoes, "Choose One:", std::vector<Steady::time_point>(n, Steady::now()));
    for (int turn = 0; turn < setup.turns; ++turn) {
      const std::vector<double> ms = WaitAll(echoes, "To Continue", SendAll(echoes, "10\r"));
      echoMs.insert(echoMs.end(), ms.begin(), ms.end());
    }
    echoQuitMs = WaitAllExit(echoes, SendAll(echoes, "q"));
  }
  const Span answer = SpanOf(answerMs), bet = SpanOf(betMs);
  std::printf(
      "  %2d nodes betting at once, %d turns: Enter to the first answer median %.2f ms, "
      "slowest %.2f ms (trivial C program answering a key: slowest %.2f ms); to the result "
      "after the tune median %.1f ms, slowest %.1f ms%s\n",
      n, setup.turns, answer.median, Slowest(answerMs), Slowest(echoMs), bet.median, Slowest(betMs),
      Missing(betMs) ? " (some never answered)" : "");

  // Quitting: every caller types Q at the bet prompt at once (the score is
  // recorded, each node in turn under the folder lock, and the top ten is
  // shown), then Enter at once, which ends the door.
  const Span disk = FsyncMs(setup.folder);
  const std::vector<double> recorded = WaitAll(doors, "ENTER", SendAll(doors, "q\r"));
  const std::vector<double> exited = WaitAllExit(doors, SendAll(doors, "\r"));
  int bad = 0;
  for (auto& d : doors) bad += d->exited() && d->status() == 0 ? 0 : 1;
  std::printf(
      "  %2d nodes quitting at once: Q to the top ten slowest %.1f ms, Enter to exit slowest "
      "%.1f ms%s (trivial C program: key to exit slowest %.1f ms); one fsync of this disk "
      "%.2f ms (median of 9; slowest %.2f ms)\n",
      n, Slowest(recorded), Slowest(exited),
      bad ? (" (" + std::to_string(bad) + " did not exit cleanly)").c_str() : "",
      Slowest(echoQuitMs), disk.median, disk.max);
}

}  // namespace bench
