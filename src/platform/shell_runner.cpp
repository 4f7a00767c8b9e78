// fork and exec of the sysop's shell. While it runs the door ignores the
// terminal's interrupt and quit keys (as system() does), so a Ctrl-C meant
// for a command in the shell does not end the door.
#include "platform/shell_runner.h"

#include <fcntl.h>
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

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecShell(const char* program, int ttyFd) {
  // A sysop terminal that is not the door's own (RATBON_CONSOLE) becomes the
  // shell's controlling terminal, so the shell gets job control and its
  // Ctrl-C there; on the door's own terminal the shell simply joins the
  // foreground.
  if (tcgetsid(ttyFd) < 0 && setsid() >= 0) ioctl(ttyFd, TIOCSCTTY, 0);
  for (int target = 0; target <= 2; ++target) {
    if (ttyFd != target && dup2(ttyFd, target) < 0) _exit(127);
  }
  // The caller's line, the lock file and the like are not the shell's.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3, top = static_cast<int>(sysconf(_SC_OPEN_MAX)); fd < top && fd < 65536; ++fd) close(fd);
  }
  // The door ignores SIGPIPE and blocks some signals; the shell should start
  // from the defaults. Caught signals are reset by exec itself.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  execvp(program, argv);
  _exit(127);
}

}  // namespace

void ProcessShell::RunShell() {
  if (ttyFd_ < 0) return;
  const char* program = ShellProgram();
  if (presenter_) presenter_->Suspend();

  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t child = fork();
  if (child == 0) ExecShell(program, ttyFd_);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (presenter_) presenter_->Resume();
}

}  // namespace rb
