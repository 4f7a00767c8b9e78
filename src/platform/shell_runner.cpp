// fork and exec of the sysop's shell, in a process group of its own in the
// terminal's foreground. The door ignores the terminal's signals for its
// whole run, so a Ctrl-C meant for a command in the shell never ends it.
#include "platform/shell_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace rb {

namespace {

const char* ShellProgram() {
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

constexpr int kShellCheckMs = 200;   // how often a running shell's stop condition is asked
constexpr int kHangupGraceMs = 500;  // a hung-up shell's group gets this long before SIGKILL
constexpr int kReapWaitMs = 500;

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecShell(const char* program, int ttyFd, bool doorsTerminal) {
  if (doorsTerminal) {
    // A process group of its own in the terminal's foreground: the shell's
    // Ctrl-C is its own, and a hang-up can end the group as a whole.
    setpgid(0, 0);
    tcsetpgrp(ttyFd, getpid());
  } else if (setsid() >= 0) {
    // A sysop terminal that is not the door's own (RATBON_CONSOLE) becomes
    // the shell's controlling terminal when nobody holds it, so the shell
    // gets job control there.
    if (tcgetsid(ttyFd) < 0) ioctl(ttyFd, TIOCSCTTY, 0);
  }
  for (int target = 0; target <= 2; ++target) {
    if (ttyFd != target && dup2(ttyFd, target) < 0) _exit(127);
  }
  // The caller's line, the lock file and the like are not the shell's.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3, top = static_cast<int>(sysconf(_SC_OPEN_MAX)); fd < top && fd < 65536; ++fd)
      close(fd);
  }
  // The door ignores the terminal's signals, SIGPIPE and SIGXFSZ and blocks
  // some; the shell starts from the defaults. Caught signals are reset by
  // exec itself.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  execvp(program, argv);
  _exit(127);
}

bool Reaped(pid_t child, int waitMs) {
  for (int waited = 0;; waited += 20) {
    const pid_t r = waitpid(child, nullptr, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) return true;
    if (waited >= waitMs) return false;
    usleep(20 * 1000);
  }
}

}  // namespace

void ProcessShell::WaitForShell(int child) {
  for (;;) {
    const pid_t r = waitpid(child, nullptr, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) return;
    if (stop_ && stop_()) break;
    pollfd p{wakeFd_, POLLIN, 0};
    poll(&p, wakeFd_ >= 0 ? 1 : 0, kShellCheckMs);
  }
  kill(-child, SIGHUP);
  kill(-child, SIGCONT);
  if (Reaped(child, kHangupGraceMs)) return;
  kill(-child, SIGKILL);
  kill(child, SIGKILL);
  Reaped(child, kReapWaitMs);
}

void ProcessShell::RunShell() {
  if (ttyFd_ < 0) return;
  const char* program = ShellProgram();
  if (presenter_) presenter_->Suspend();
  // The door's controlling terminal: the shell gets its foreground.
  const bool doorsTerminal = tcgetsid(ttyFd_) >= 0 && tcgetsid(ttyFd_) == getsid(0);

  const pid_t child = fork();
  if (child == 0) ExecShell(program, ttyFd_, doorsTerminal);
  if (child > 0) {
    // Both sides set the group, so neither depends on who runs first.
    setpgid(child, child);
    if (doorsTerminal) tcsetpgrp(ttyFd_, child);
    WaitForShell(child);
    // SIGTTOU is ignored by the door, so taking the foreground back works
    // from the background too.
    if (doorsTerminal) tcsetpgrp(ttyFd_, getpgrp());
  }
  if (presenter_) presenter_->Resume();
}

}  // namespace rb
