// Prints the door's figures: idle CPU while it waits for a key, the time
// from start to the first byte and to the menu with an answering
// terminal, peak memory, and the CPU time of a whole scripted game. It
// measures; it never fails on a number.
//
//   ratbon_bench [idle-seconds]     (default 30)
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
  return 0;
}
