// Prints the door's figures: idle CPU while it waits for a key, the time
// from start to the first byte and to the menu with an answering
// terminal, peak memory, the CPU time of a whole scripted game, and how
// time and memory stay bounded under a flood during terminal detection, a
// hang-up while another node holds the score lock, and 100 MB files. It
// measures; it never fails on a number.
//
//   ratbon_bench [idle-seconds]     (default 30)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/harness.h"

using namespace rb::e2e;
using Steady = std::chrono::steady_clock;

namespace {

// utime + stime of a running process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  unsigned long long ut = 0, st = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) ut = std::stoull(field);
    if (i == 15) st = std::stoull(field);
  }
  return static_cast<double>(ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long PeakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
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
  const double cpu0 = CpuSeconds(run.pid());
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
  std::printf("10 MB/s flood during detection: over after %.0f ms, %.2f s CPU, %zu KiB taken, peak memory %ld KiB\n",
              Ms(Steady::now() - t0), CpuSeconds(run.pid()) - cpu0, taken / 1024, PeakKiB(run.pid()));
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
  std::printf("100 MB %s: exit %d, peak memory %ld KiB, logged: %s", name, run.WaitExit(),
              peak, f.Exists("LINTEL.ERR") ? f.Read("LINTEL.ERR").c_str() : "nothing\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 30;

  // Start-up and idle.
  {
    TempFolder f;
    PrepareFolder(f);
    auto t0 = Steady::now();
    DoorRun run(Options(f));
    run.WaitFor("\x1b", std::chrono::seconds(10));
    auto firstByte = Steady::now() - t0;
    run.WaitFor("Choose One:", std::chrono::seconds(10));
    auto menu = Steady::now() - t0;
    std::printf("start-up: first byte to the caller %.1f ms, main menu %.1f ms\n", Ms(firstByte),
                Ms(menu));
    double cpu0 = CpuSeconds(run.pid());
    auto w0 = Steady::now();
    // Wake up now and then so the harness keeps reading; the door itself
    // waits for a key all along.
    run.WaitFor("never sent", std::chrono::seconds(idleSeconds));
    double cpu = CpuSeconds(run.pid()) - cpu0;
    double wall = std::chrono::duration<double>(Steady::now() - w0).count();
    std::printf("idle at the menu: %.3f s CPU over %.1f s = %.3f %% of one core\n", cpu, wall,
                100.0 * cpu / wall);
    std::printf("peak memory after start-up and idle: %ld KiB\n", PeakKiB(run.pid()));
    run.Send("q");
    run.WaitExit();
  }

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
  return 0;
}
