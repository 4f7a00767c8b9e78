// What the kernel accounts for a process, read from /proc with the finest
// clock it keeps: context switches (every wake-up ends in one), time on a
// CPU in nanoseconds (schedstat, not the 10 ms ticks of /proc/<pid>/stat),
// private memory (smaps_rollup). And the yardsticks measured beside the
// door in the same run: one fsync of the disk, and a trivial C program
// built on the spot.
//
// Header-only: the benchmark is built from bench.cpp alone.
#pragma once
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

using Steady = std::chrono::steady_clock;

inline double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Voluntary + involuntary context switches so far; -1 once gone.
inline long long ContextSwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  if (!in) return -1;
  std::string line;
  long long sum = 0;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      sum += std::atoll(line.c_str() + line.find(':') + 1);
    }
  }
  return sum;
}

// Nanoseconds the process has run on a CPU (all its threads); -1 once gone.
inline long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (!(in >> ns)) return -1;
  return ns;
}

// Private_Clean + Private_Dirty + Private_Hugetlb in KiB: what the process
// alone costs the machine (shared library pages not counted).
inline long PrivateKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  if (!in) return -1;
  std::string line;
  long sum = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Private_", 0) == 0) sum += std::atol(line.c_str() + line.find(':') + 1);
  }
  return sum;
}

// Pss in KiB: resident memory with each shared page counted a share.
inline long PssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return -1;
}

struct Span {
  double median = 0, max = 0;
};

inline Span SpanOf(std::vector<double> v) {
  Span s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.max = v.back();
  return s;
}

// One 4 KiB write and fsync of a file in `folder`, `count` times.
inline Span FsyncMs(const std::string& folder, int count = 9) {
  const std::string path = folder + "/fsync.probe";
  std::vector<double> ms;
  const std::string block(4096, 'x');
  for (int i = 0; i < count; ++i) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) break;
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
      close(fd);
      break;
    }
    const auto t0 = Steady::now();
    fsync(fd);
    ms.push_back(Ms(Steady::now() - t0));
    close(fd);
  }
  unlink(path.c_str());
  return SpanOf(ms);
}

// The trivial C program the door is measured against, by mode:
//   byte  writes one byte and ends (the first byte of a program);
//   poll  wakes every 10 ms forever (an idle loop that polls);
//   echo  raw line; says "Choose One:", answers each CR with "To Continue"
//         and ends at q (a key's round trip and a quit).
inline const char* kTrivialSource = R"(#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>
int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (!strcmp(mode, "byte")) return write(1, "x", 1) == 1 ? 0 : 1;
  if (!strcmp(mode, "poll")) for (;;) poll(0, 0, 10);
  struct termios t;
  if (tcgetattr(0, &t) == 0) { cfmakeraw(&t); tcsetattr(0, TCSANOW, &t); }
  if (write(1, "Choose One:", 11) != 11) return 1;
  char c;
  while (read(0, &c, 1) == 1) {
    if (c == '\r' && write(1, "To Continue", 11) != 11) return 1;
    if (c == 'q') return 0;
  }
  return 0;
}
)";

struct TrivialPrograms {
  std::string dynamic;  // cc -O2
  std::string statik;   // cc -O2 -static; "" when the static C library is missing
};

// Builds both forms into `folder`; empty paths when there is no compiler.
inline TrivialPrograms BuildTrivial(const std::string& folder) {
  TrivialPrograms out;
  const std::string src = folder + "/trivial.c";
  std::ofstream(src) << kTrivialSource;
  const std::string dyn = folder + "/trivial";
  const std::string st = folder + "/trivial-static";
  if (std::system(("cc -O2 -o " + dyn + " " + src + " 2>/dev/null").c_str()) == 0)
    out.dynamic = dyn;
  if (std::system(("cc -O2 -static -o " + st + " " + src + " 2>/dev/null").c_str()) == 0) {
    out.statik = st;
  }
  return out;
}

}  // namespace bench
