// Hang-up signal handlers and their self-pipe. A signal handler can only
// reach file-scope state, so the flag and the pipe live here; everything
// else asks through the functions in the header.
#include "serial/hangup_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace rb {
namespace {

volatile sig_atomic_t g_hangup = 0;
int g_pipe[2] = {-1, -1};
bool g_installed = false;

extern "C" void OnHangupSignal(int) {
  const int savedErrno = errno;
  g_hangup = 1;
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    // A full pipe already wakes every poll; losing this byte is harmless.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

void InstallHangupHandlers() {
  if (g_installed) return;
  g_installed = true;
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
  }

  struct sigaction sa {};
  sa.sa_handler = OnHangupSignal;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGHUP);
  sigaddset(&sa.sa_mask, SIGTERM);
  // No SA_RESTART: a read, write or wait blocked in the kernel returns EINTR
  // so the door notices the hang-up without waiting for its timeout.
  sa.sa_flags = 0;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  // A host that started the door with these blocked would hide the hang-up.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGHUP);
  sigaddset(&unblock, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

bool HangupRequested() { return g_hangup != 0; }

int HangupPipeFd() { return g_pipe[0]; }

void DrainHangupPipe() {
  if (g_pipe[0] < 0) return;
  char buf[64];
  while (true) {
    ssize_t n = read(g_pipe[0], buf, sizeof buf);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

void ResetHangupForTests() {
  g_hangup = 0;
  DrainHangupPipe();
}

}  // namespace rb
