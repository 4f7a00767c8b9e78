// Drawing the local screen on the sysop's terminal: the pure screen diff,
// and the thin terminal edge around it (modes, writes, restoring).
#include "platform/sysop_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace rb {

namespace {

// PC colour number -> ANSI colour number; the mapping is its own inverse.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Sent when the door lets go of the terminal for good: colours reset,
// auto-wrap and cursor back, cursor below the last screen drawn (the
// position already puts it in column 1, so a bare LF is right whatever the
// output modes).
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\n";
// Sent before the shell runs on the terminal: the same, on a clean screen.
constexpr char kHandOver[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[H\x1b[2J";
// Sent when the door takes the terminal: auto-wrap off for the whole stay,
// so a glyph in the last column never wraps or scrolls.
constexpr char kTakeOver[] = "\x1b[?7l";
constexpr char kWrapOffClear[] = "\x1b[?7l\x1b[0m\x1b[H\x1b[2J";

constexpr int kSignalWriteWaitMs = 100;

// The only process-wide state in the door's platform layer: a signal
// handler or an atexit hook has no other way to find the terminal it must
// give back. Plain data so the signal path can read it safely.
struct RestoreSlot {
  volatile sig_atomic_t active = 0;  // our modes and drawing are in force
  int fd = -1;
  int writeFd = -1;
  bool haveModes = false;
  termios saved{};
};
RestoreSlot g_slot;

// Set by SIGWINCH: the sysop's terminal changed its size, and whatever it
// showed may be gone. Read and cleared by Present.
volatile sig_atomic_t g_resized = 0;

extern "C" void OnWindowChange(int) { g_resized = 1; }

// Asks for SIGWINCH once. SA_RESTART keeps the door's other system calls
// going; the wait for input (poll) still returns, so the repaint comes at
// once.
void WatchWindowSize() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  struct sigaction sa {};
  sa.sa_handler = OnWindowChange;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
}

// Async-signal-safe (write and poll only). False when the bytes could not
// all be written.
bool WriteAll(int fd, const char* data, size_t len, int waitMs) {
  while (len > 0) {
    const ssize_t n = ::write(fd, data, len);
    if (n > 0) {
      data += n;
      len -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, waitMs) > 0) continue;
    }
    return false;
  }
  return true;
}

void AppendPosition(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

}  // namespace

std::string TooSmallNotice(int rows, int cols) {
  const std::string lines[] = {
      "Rattlebones: the sysop's",
      "screen needs 80 x 25;",
      "this terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".",
      "Enlarge it to watch",
      "the caller.",
  };
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  int row = 1;
  for (const std::string& line : lines) {
    if (row > rows) break;
    AppendPosition(out, row++, 1);
    out += line.substr(0, static_cast<size_t>(cols));
  }
  return out;
}

std::string SgrForAttr(uint8_t attr) {
  std::string s = "\x1b[0;";
  if ((attr & 0x08) != 0) s += "1;";
  if ((attr & 0x80) != 0) s += "5;";
  s += '3';
  s += kAnsiDigit[attr & 0x07];
  s += ";4";
  s += kAnsiDigit[(attr >> 4) & 0x07];
  s += 'm';
  return s;
}

std::string RenderDiff(const TextScreen* last, const TextScreen& next) {
  std::string out;
  const bool full = last == nullptr;
  // Clearing first wipes whatever lies beyond 80 x 25 on a larger terminal.
  if (full) out += kWrapOffClear;
  int termRow = 0;  // where the terminal's cursor stands after our output
  int termCol = 0;
  int termAttr = -1;  // the terminal's colour is not known at the start
  bool drew = false;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      const Cell cell = next.At(row, col);
      if (!full && last->At(row, col) == cell) continue;
      if (row != termRow || col != termCol) AppendPosition(out, row, col);
      if (cell.attr != termAttr) {
        out += SgrForAttr(cell.attr);
        termAttr = cell.attr;
      }
      out += Cp437ToUtf8(cell.ch);
      termRow = row;
      termCol = col + 1;  // past column 80 this never matches, so a new run is positioned
      drew = true;
    }
  }
  const bool cursorMoved =
      full || last->CursorRow() != next.CursorRow() || last->CursorCol() != next.CursorCol();
  if (drew || cursorMoved) AppendPosition(out, next.CursorRow(), next.CursorCol());
  if (full || last->CursorVisible() != next.CursorVisible()) {
    out += next.CursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

namespace {

// A descriptor of our own for the terminal, non-blocking, so that a sysop
// terminal whose output is stopped (Scroll Lock, XOFF) or stalled never
// holds the door: the one the door was handed is shared with the BBS and
// the sysop's shell, whose modes it must not change. -1 when the terminal
// cannot be opened again (the caller then writes non-blocking by toggling).
int OpenOwnWriteFd(int fd) {
  if (!::isatty(fd)) return -1;
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return ::open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

SysopTerminal::SysopTerminal(int fd) : fd_(fd) {
  static bool hooked = false;
  if (!hooked) {
    std::atexit(&SysopTerminal::RestoreForSignal);
    hooked = true;
  }
  ownWriteFd_ = OpenOwnWriteFd(fd);
  g_slot.active = 0;
  g_slot.fd = fd;
  g_slot.writeFd = ownWriteFd_ >= 0 ? ownWriteFd_ : fd;
  g_slot.haveModes = ::tcgetattr(fd, &g_slot.saved) == 0;
  if (::isatty(fd)) WatchWindowSize();
  MeasureSize();
  EnterRaw();
}

SysopTerminal::~SysopTerminal() {
  if (g_slot.fd == fd_) {
    RestoreForSignal();
    g_slot.fd = g_slot.writeFd = -1;
  }
  if (ownWriteFd_ >= 0) ::close(ownWriteFd_);
}

termios SysopKeyModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void SysopTerminal::EnterRaw() {
  if (g_slot.haveModes) {
    const termios raw = SysopKeyModes(g_slot.saved);
    // TCSANOW: waiting for output to drain would wait on a stopped terminal.
    ::tcsetattr(fd_, TCSANOW, &raw);
  }
  g_slot.active = 1;
  Write(kTakeOver);
}

void SysopTerminal::Write(std::string_view bytes) {
  if (broken_) return;
  const int fd = ownWriteFd_ >= 0 ? ownWriteFd_ : fd_;
  int flags = -1;
  if (ownWriteFd_ < 0) {
    flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // What the terminal cannot take now is dropped; the next picture it
    // takes is drawn whole.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      stale_ = true;
    } else {
      broken_ = true;
    }
    break;
  }
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
}

bool SysopTerminal::Writable() const {
  pollfd p{ownWriteFd_ >= 0 ? ownWriteFd_ : fd_, POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0;
}

void SysopTerminal::MeasureSize() {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
}

bool SysopTerminal::TooSmall() const {
  // 0 x 0 is a terminal that does not know its size: draw on it anyway.
  return rows_ > 0 && cols_ > 0 && (rows_ < TextScreen::kRows || cols_ < TextScreen::kCols);
}

void SysopTerminal::Invalidate() { last_.reset(); }

void SysopTerminal::Present(const TextScreen& screen) {
  if (suspended_ || broken_) return;
  if (g_resized != 0) {
    // A terminal that changed its size keeps some of what it showed and
    // loses the rest: only a whole picture is sure to be right.
    g_resized = 0;
    MeasureSize();
    last_.reset();
    noticeShown_ = false;
  }
  if (TooSmall()) {
    // Drawn anyway, the status line would land over the game: the sysop
    // is told instead, and the screen comes whole once there is room.
    if (!noticeShown_) {
      Write(TooSmallNotice(rows_, cols_));
      noticeShown_ = true;
    }
    last_.reset();
    return;
  }
  noticeShown_ = false;
  if (stale_) {
    if (!Writable()) return;
    stale_ = false;
    last_.reset();
  }
  const std::string out = RenderDiff(last_ ? &*last_ : nullptr, screen);
  if (!out.empty()) Write(out);
  last_ = screen;
}

void SysopTerminal::Bell() {
  if (!suspended_) Write("\a");
}

void SysopTerminal::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  g_slot.active = 0;
  Write(kHandOver);
  if (g_slot.haveModes) ::tcsetattr(fd_, TCSANOW, &g_slot.saved);
}

void SysopTerminal::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  last_.reset();
  // The shell may have been given another window size.
  MeasureSize();
  noticeShown_ = false;
  EnterRaw();
}

void SysopTerminal::RestoreForSignal() {
  if (g_slot.active == 0) return;
  g_slot.active = 0;
  WriteAll(g_slot.writeFd, kLeave, sizeof kLeave - 1, kSignalWriteWaitMs);
  if (g_slot.haveModes) ::tcsetattr(g_slot.fd, TCSANOW, &g_slot.saved);
}

}  // namespace rb
