// Prints the door's figures, each beside the same figure for a trivial C
// program built and measured in the same run: the time to the first byte
// to the caller and to the menu, wake-ups and CPU time while it waits for
// a key, memory, the disk syncs of a caller who quits at the menu, the CPU
// time of a whole scripted game, how time and memory stay bounded under a
// flood during terminal detection, a hang-up while another node holds the
// score lock and 100 MB files, and then N nodes at once in one game
// folder (5, 20, 50). CPU time is the kernel's nanosecond account, wake-ups
// are context switches. It measures; it never fails on a number.
//
//   ratbon_bench [idle-seconds [scale-idle-seconds [node-counts]]]
//     defaults: 30, 60, "5,20,50"; node-counts "" leaves the scale part out;
//     idle-seconds 0 leaves out everything before it (the one-node figures)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "proc_figures.h"
#include "scale_bench.h"

using namespace rb::e2e;
using bench::Ms;
using bench::Steady;

namespace {

long PeakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

void PrepareFolder(const TempFolder& f) {
  f.Write("door.cfg", DoorConfig("DOOR.SYS"));
  f.Write("DOOR.SYS", DoorSys52("Bench Caller", 120));
  f.Write("ratbon.cfg", "\"a\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n\"RATBON.BLT\"\r\n");
}

DoorOptions Options(const TempFolder& f) {
  DoorOptions o;
  o.args = {"door.cfg", "/FD"};
  o.folder = f.path();
  return o;
}

// The highest VmHWM seen while the door runs, looking every few ms.
long PeakUntilExit(DoorRun& run, std::chrono::seconds limit) {
  long peak = -1;
  auto t0 = Steady::now();
  while (run.Running() && Steady::now() - t0 < limit) {
    peak = std::max(peak, PeakKiB(run.pid()));
    run.Poll(5);
  }
  return peak;
}

void FloodDuringDetection() {
  TempFolder f;
  PrepareFolder(f);
  DoorOptions o = Options(f);
  o.answerCursorRequest = false;
  DoorRun run(o);
  run.WaitFor("\x1b[6n", std::chrono::seconds(10));
  const auto t0 = Steady::now();
  const long long cpu0 = bench::CpuNs(run.pid());
  const std::string chunk(64 * 1024, 'a');
  size_t offered = 0, taken = 0;
  while (run.Running() && Steady::now() - t0 < std::chrono::seconds(20) &&
         !run.WaitFor("Do you want to try anyway?", std::chrono::milliseconds(0))) {
    if (Steady::now() < t0 + std::chrono::microseconds(offered / 10)) {
      run.Poll(1);
    } else {
      taken += run.TrySend(chunk);
      offered += chunk.size();
    }
  }
  std::printf(
      "10 MB/s flood during detection: over after %.0f ms, %.3f s CPU, %zu KiB taken, peak memory "
      "%ld KiB\n",
      Ms(Steady::now() - t0), static_cast<double>(bench::CpuNs(run.pid()) - cpu0) / 1e9,
      taken / 1024, PeakKiB(run.pid()));
  run.HangUp();
  run.WaitExit();
}

void SigtermDuringForeignLock() {
  TempFolder f;
  PrepareFolder(f);
  const int lock = open(f.File("RATBON.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  flock(lock, LOCK_EX);  // another node's, held 15 s if it came to that
  DoorRun run(Options(f));
  run.WaitFor("never sent", std::chrono::milliseconds(300));
  const auto t0 = Steady::now();
  run.Signal(SIGTERM);
  const int status = run.WaitExit(std::chrono::seconds(15));
  std::printf("SIGTERM while another node holds the score lock: exit %d after %.0f ms\n", status,
              Ms(Steady::now() - t0));
  close(lock);
}

void HugeFile(const char* name) {
  TempFolder f;
  PrepareFolder(f);
  if (std::string(name) == "ratbon.dat") f.Write(name, "");
  if (truncate(f.File(name).c_str(), 100L << 20) != 0) return;
  DoorRun run(Options(f));
  const long peak = PeakUntilExit(run, std::chrono::seconds(15));
  std::printf("100 MB %s: exit %d, peak memory %ld KiB, logged: %s", name, run.WaitExit(), peak,
              f.Exists("LINTEL.ERR") ? f.Read("LINTEL.ERR").c_str() : "nothing\n");
}

// Milliseconds from the start of the program to the first byte on its
// line, `runs` times: the door in a steady game folder (a hang-up at the
// menu leaves it as it was), and the trivial static C program that writes
// one byte.
void StartUp(const bench::TrivialPrograms& trivial, int runs) {
  TempFolder f;
  PrepareFolder(f);
  {
    DoorRun settle(Options(f));  // makes the game's files; the folder is steady after
    settle.WaitFor("Choose One:", std::chrono::seconds(10));
    settle.HangUp();
    settle.WaitExit();
  }
  std::vector<double> first, menu, trivialFirst;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Steady::now();
    DoorRun run(Options(f));
    run.WaitFor("\x1b", std::chrono::seconds(10));
    first.push_back(Ms(Steady::now() - t0));
    run.WaitFor("Choose One:", std::chrono::seconds(10));
    menu.push_back(Ms(Steady::now() - t0));
    run.HangUp();
    run.WaitExit();
    if (!trivial.statik.empty()) {
      DoorOptions o;
      o.wrapper = {trivial.statik, "byte"};  // the door's path follows, unused
      o.folder = f.path();
      const auto t1 = Steady::now();
      DoorRun one(o);
      one.WaitFor("x", std::chrono::seconds(10));
      trivialFirst.push_back(Ms(Steady::now() - t1));
      one.WaitExit();
    }
  }
  const bench::Span a = bench::SpanOf(first), m = bench::SpanOf(menu);
  const bench::Span t = bench::SpanOf(trivialFirst);
  std::printf(
      "start-up in a steady folder (median of %d): first byte to the caller %.2f ms "
      "(trivial static C program: %.2f ms, %.2f x), main menu %.2f ms\n",
      runs, a.median, t.median, t.median > 0 ? a.median / t.median : 0.0, m.median);
}

// One door at the menu for `seconds`, and a 10 ms polling loop in the same
// window.
void IdleAtMenu(const bench::TrivialPrograms& trivial, int seconds) {
  TempFolder f;
  PrepareFolder(f);
  DoorRun run(Options(f));
  run.WaitFor("Choose One:", std::chrono::seconds(10));
  std::unique_ptr<bench::Node> loop;
  if (!trivial.dynamic.empty()) {
    loop =
        std::make_unique<bench::Node>(std::vector<std::string>{trivial.dynamic, "poll"}, f.path());
  }
  bench::IdleFigures loopIdle;
  std::thread loopThread([&] {
    if (loop) loopIdle = bench::MeasureIdle({loop->pid()}, seconds);
  });
  // Nothing reads the door's line meanwhile: at the menu it sends nothing.
  const bench::IdleFigures idle = bench::MeasureIdle({run.pid()}, seconds);
  loopThread.join();
  std::printf(
      "idle at the menu for %d s: %.3f wake-ups/s (10 ms polling loop: %.1f/s), CPU "
      "%.5f %% of one core (loop: %.4f %%), private memory %ld KiB (trivial C program: "
      "%ld KiB), peak resident %ld KiB\n",
      seconds, idle.wakesPerSecond, loopIdle.wakesPerSecond, idle.cpuPercent, loopIdle.cpuPercent,
      idle.privateKiB, loop ? loopIdle.privateKiB : -1L, PeakKiB(run.pid()));
  run.Send("q");
  run.WaitExit();
}

// The disk syncs of a listed caller who quits at the menu without
// changing the list, counted by strace: the data files', the folders', the
// drop file's.
void QuitAtMenuSyncs() {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    std::printf("disk syncs of a quit at the menu: not counted (strace is not installed)\n");
    return;
  }
  TempFolder f;
  PrepareFolder(f);
  {
    DoorRun first(Options(f));  // lists the caller
    first.WaitFor("Choose One:", std::chrono::seconds(10));
    first.Send("q");
    first.WaitExit();
  }
  // Listed from an earlier day: today's call may play, and quits instead.
  std::string dat = f.Read("ratbon.dat");
  const size_t at = dat.find("\"Bench Caller\",");
  const size_t date = at == std::string::npos ? at : dat.find(",\"", at + 15);
  if (date == std::string::npos) return;
  dat.replace(date + 2, 10, "01-01-2001");
  f.Write("ratbon.dat", dat);
  const std::string trace = f.File("fsync.trace");
  DoorOptions o = Options(f);
  o.wrapper = {"strace", "-f", "-qq", "-y", "-e", "trace=fsync,fdatasync", "-o", trace};
  DoorRun run(o);
  run.WaitFor("Choose One:", std::chrono::seconds(10));
  run.Send("q");
  run.WaitExit();
  std::ifstream in(trace);
  std::string line;
  int data = 0, folders = 0, drop = 0;
  while (std::getline(in, line)) {
    const size_t open = line.find('<'), close = line.find('>');
    if (line.find("sync(") == std::string::npos || open == std::string::npos ||
        close == std::string::npos) {
      continue;
    }
    const std::string path = line.substr(open + 1, close - open - 1);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      ++folders;
    } else if (path.find("DOOR.SYS") != std::string::npos) {
      ++drop;
    } else {
      ++data;
    }
  }
  std::printf(
      "disk syncs of a listed caller quitting at the menu, list unchanged (strace): %d of "
      "data files, %d of the folder, %d of the drop file\n",
      data, folders, drop);
}

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const double scaleIdleSeconds = argc > 2 ? std::atof(argv[2]) : 60;
  const std::string nodeCounts = argc > 3 ? argv[3] : "5,20,50";

  TempFolder tools;
  const bench::TrivialPrograms trivial = bench::BuildTrivial(tools.path());
  if (trivial.dynamic.empty())
    std::printf("(no C compiler: the trivial program's figures are left out)\n");

  if (idleSeconds > 0) {
    StartUp(trivial, 15);
    IdleAtMenu(trivial, idleSeconds);
    QuitAtMenuSyncs();

    // A whole scripted game: bet 10 every turn until the completion screen.
    // Its CPU time comes from the kernel's account of the reaped door, in
    // microseconds (the /proc figures tick in hundredths).
    {
      struct rusage before {};
      getrusage(RUSAGE_CHILDREN, &before);
      TempFolder f;
      PrepareFolder(f);
      auto t0 = Steady::now();
      DoorRun run(Options(f));
      run.WaitFor("Choose One:", std::chrono::seconds(10));
      run.Mark();
      run.Send("b");
      int turns = 0;
      long peak = 0;
      for (;;) {
        run.WaitFor("Amount of bet: $", std::chrono::seconds(10));
        if (run.Received().find("You have completed the game.", run.MarkPos()) != std::string::npos)
          break;
        run.Mark();
        run.Send("10\r");
        if (!run.WaitFor("To Continue", std::chrono::seconds(10))) break;
        run.Mark();
        run.Send(" ");
        ++turns;
        peak = std::max(peak, PeakKiB(run.pid()));
        if (run.WaitFor("You have completed the game.", std::chrono::milliseconds(300))) break;
      }
      peak = std::max(peak, PeakKiB(run.pid()));
      run.Send("r");
      run.WaitExit();
      struct rusage after {};
      getrusage(RUSAGE_CHILDREN, &after);
      auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
      double cpu = secs(after.ru_utime) + secs(after.ru_stime) - secs(before.ru_utime) -
                   secs(before.ru_stime);
      std::printf("scripted game: %d turns, %.3f s CPU, %.1f s wall, peak memory %ld KiB\n", turns,
                  cpu, std::chrono::duration<double>(Steady::now() - t0).count(), peak);
    }

    FloodDuringDetection();
    SigtermDuringForeignLock();
    HugeFile("DOOR.SYS");
    HugeFile("ratbon.dat");
  }

  std::stringstream counts(nodeCounts);
  for (std::string count; std::getline(counts, count, ',');) {
    const int n = std::atoi(count.c_str());
    if (n <= 0) continue;
    TempFolder folder;
    bench::ScaleSetup setup;
    setup.door = DoorBinary();
    setup.trivial = trivial.dynamic;
    setup.folder = folder.path();
    setup.idleSeconds = scaleIdleSeconds;
    if (n == std::atoi(nodeCounts.c_str())) std::printf("nodes at once in one game folder:\n");
    bench::RunScale(
        n, setup, [](const std::string& name, int node) { return DoorSys52(name, 120, node); },
        [](const std::string& drop) { return DoorConfig(drop); });
  }
  return 0;
}
