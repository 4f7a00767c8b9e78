#include "platform/system_log.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

namespace rb {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  // One terminal opened twice (by name and as handed over) is still one.
  return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

}  // namespace

bool StderrIsCallersLine(const std::vector<int>& callerFds) {
  struct stat err {};
  if (fstat(STDERR_FILENO, &err) != 0) return true;
  for (int fd : callerFds) {
    struct stat line {};
    if (fd >= 0 && fstat(fd, &line) == 0 && SameFile(err, line)) return true;
  }
  return false;
}

SystemLog::~SystemLog() {
  if (opened_) closelog();
}

void SystemLog::Report(const std::string& node, const std::string& message) {
  if (!opened_) {
    // No LOG_CONS: with no log daemon the line must not land on the
    // machine's console instead.
    openlog("ratbon", LOG_PID | LOG_NDELAY, LOG_USER);
    opened_ = true;
  }
  syslog(LOG_ERR, "%s: %s", node.c_str(), message.c_str());
  pending_.push_back("ratbon[" + node + "]: " + message + "\n");
}

void SystemLog::FlushToStderr(const std::vector<int>& callerFds) {
  if (pending_.empty() || StderrIsCallersLine(callerFds)) return;
  for (const std::string& line : pending_) {
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      const ssize_t n = write(STDERR_FILENO, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  pending_.clear();
}

}  // namespace rb
