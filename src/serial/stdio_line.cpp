// The BBS's standard input/output as the caller's line.
#include "serial/stdio_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "serial/hangup_signals.h"
#include "serial/tty_modes.h"

namespace rb {
namespace {

// The line's modes as the BBS handed them over, for a crash handler to put
// back: plain data a signal handler may read.
struct LineRestoreSlot {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios modes{};
};
LineRestoreSlot g_lineSlot;

bool SameTerminal(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

}  // namespace

bool LineFdUsable(int fd, bool forInput) {
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const mode_t m = st.st_mode;
  // Of character devices only a terminal carries a caller: /dev/null is
  // what a host's closed standard input becomes.
  if (!((S_ISCHR(m) && isatty(fd)) || S_ISSOCK(m) || S_ISFIFO(m) || S_ISREG(m))) return false;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int access = flags & O_ACCMODE;
  return forInput ? (access == O_RDONLY || access == O_RDWR)
                  : (access == O_WRONLY || access == O_RDWR);
}

StdioLine::StdioLine(int inFd, int outFd) : inputFd_(inFd), outputFd_(outFd) {}

StdioLine::~StdioLine() { ComClose(); }

void StdioLine::ComOpen(int16_t port, uint16_t& io, int16_t, int16_t, int32_t, int16_t flow,
                        int16_t useFossil) {
  if (IsOpen()) ComClose();
  if (port == 0) return;
  InstallHangupHandlers();
  const bool usable = LineFdUsable(inputFd_, true) && LineFdUsable(outputFd_, false);
  if (useFossil) io = usable ? kFossilSignature : 0;
  if (!usable) {
    AttachLost();
    return;
  }
  EnterRawModes();
  Attach(inputFd_, outputFd_, flow == 1 || flow == 3);
  // The caller's own TCP connection (inetd, socket activation) carries
  // telnet; a host's relay on a pipe or a Unix socket passes bytes as typed.
  SpeakTelnet(TelnetWanted(TelnetSetting(std::getenv("RATBON_TELNET")), inputFd_, false));
}

void StdioLine::ComClose() {
  if (!IsOpen()) return;
  FlushBeforeClose();
  RestoreModes();
  Detach();
}

void StdioLine::RecheckLine() {
  if (!IsOpen()) return;
  if (!LineFdUsable(inputFd_, true) || !LineFdUsable(outputFd_, false)) {
    ComCarrierLost();
    return;
  }
  if (inputModes_.fd >= 0) ApplyTtyModes(inputFd_, RawLineModes(inputModes_.modes));
  if (outputModes_.fd >= 0) {
    termios t = outputModes_.modes;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ApplyTtyModes(outputFd_, t);
  }
}

void StdioLine::EnterRawModes() {
  termios found{};
  if (isatty(inputFd_) && tcgetattr(inputFd_, &found) == 0) {
    inputModes_ = {inputFd_, found};
    g_lineSlot.fd = inputFd_;
    g_lineSlot.modes = found;
    g_lineSlot.active = 1;
    ApplyTtyModes(inputFd_, RawLineModes(found));
  }
  // An output terminal of its own still must not turn LF into CR LF.
  if (isatty(outputFd_) && !SameTerminal(inputFd_, outputFd_) &&
      tcgetattr(outputFd_, &found) == 0) {
    outputModes_ = {outputFd_, found};
    termios t = found;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ApplyTtyModes(outputFd_, t);
  }
}

void RestoreLineForSignal() {
  if (g_lineSlot.active == 0) return;
  g_lineSlot.active = 0;
  tcsetattr(g_lineSlot.fd, TCSANOW, &g_lineSlot.modes);
}

void StdioLine::RestoreModes() {
  g_lineSlot.active = 0;
  for (SavedModes* saved : {&outputModes_, &inputModes_}) {
    if (saved->fd >= 0) ApplyTtyModes(saved->fd, saved->modes);
    saved->fd = -1;
  }
}

}  // namespace rb
