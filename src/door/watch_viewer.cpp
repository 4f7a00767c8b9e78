// The attached watcher's terminal: raw keys in, the node's frames out, and
// the terminal given back as found on every way out (a detach, the node's
// end, a node killed under it, a signal, a crash).
#include "door/watch_viewer.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/sysop_terminal.h"
#include "platform/text_screen.h"

namespace rb {

const char kNoShellFromWatch[] = "The shell (F5) is not available from a watch.";

namespace {

using watch::Frame;
using watch::Msg;

constexpr char kDetachKey = 0x1D;  // Ctrl-]
constexpr int kNoticeMs = 2000;

// Alternate screen, auto-wrap off (the node's pictures expect it).
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// What a signal handler needs to give the terminal back: plain data.
struct Slot {
  volatile sig_atomic_t active = 0;
  termios saved{};
};
Slot g_slot;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_stop = 0;

void RestoreTerminal() {
  if (g_slot.active == 0) return;
  g_slot.active = 0;
  // Async-signal-safe: write and tcsetattr only.
  const char* p = kLeave;
  size_t left = sizeof kLeave - 1;
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_slot.saved);
}

extern "C" void OnResize(int) { g_resized = 1; }
extern "C" void OnContinue(int) { g_continued = 1; }
extern "C" void OnStop(int) { g_stop = 1; }
extern "C" void OnCrash(int sig) {
  RestoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Handle(int sig, void (*fn)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

void EnterRaw() {
  const termios raw = SysopKeyModes(g_slot.saved);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// The watcher's terminal may wait; only the watcher waits with it.
void Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&p, 1, 1000);
      continue;
    }
    return;
  }
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Viewer {
 public:
  Viewer(int fd, watch::FrameReader& in, std::string nodeName)
      : fd_(fd), in_(in), nodeName_(std::move(nodeName)) {}

  int Run();

 private:
  void Measure();
  bool TooSmall() const {
    return rows_ > 0 && cols_ > 0 && (rows_ < TextScreen::kRows || cols_ < TextScreen::kCols);
  }
  void Send(const std::string& frame) {
    (void)::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  void AskWhole();
  void ShowNotice();
  // Keys from the terminal; false once the watcher detaches.
  bool TakeKeys();
  // Frames from the node; false once the connection ends.
  bool TakeFrames();
  int Finish(const std::string& line, int code);

  int fd_;
  watch::FrameReader& in_;
  std::string nodeName_;
  KeyDecoder keys_;
  int rows_ = 0;
  int cols_ = 0;
  bool noticeShown_ = false;  // the too-small notice is up
  int64_t repaintAt_ = -1;    // the F5 words come down then
  std::string ended_;         // how the node ended, when it said so
};

void Viewer::Measure() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
}

void Viewer::AskWhole() {
  Measure();
  if (TooSmall()) {
    Put(TooSmallNotice(rows_, cols_));
    noticeShown_ = true;
    return;
  }
  noticeShown_ = false;
  Send(Frame(Msg::kRepaint));
}

void Viewer::ShowNotice() {
  std::string text = std::string(" ") + kNoShellFromWatch;
  text.resize(TextScreen::kCols, ' ');
  // Over the status line until the node's picture comes back whole.
  Put("\x1b"
      "7\x1b[25;1H\x1b[0;1;37;41m" +
      text +
      "\x1b[0m\x1b"
      "8");
  repaintAt_ = NowMs() + kNoticeMs;
}

bool Viewer::TakeKeys() {
  char buf[256];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) keys_.Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs());
  while (auto key = keys_.Next(NowMs())) {
    if (*key == std::string(1, kDetachKey)) return false;
    if (*key == ExtendedKey(scan::kF1 + 4)) {
      ShowNotice();
      continue;
    }
    Send(Frame(Msg::kKey, *key));
  }
  return true;
}

bool Viewer::TakeFrames() {
  char buf[16384];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (n <= 0) return false;
  in_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  while (auto m = in_.Next()) {
    if (m->type == Msg::kScreen && !noticeShown_) Put(m->payload);
    if (m->type == Msg::kBell) Put("\a");
    if (m->type == Msg::kEnded) ended_ = m->payload;
  }
  return !in_.Broken();
}

int Viewer::Finish(const std::string& line, int code) {
  RestoreTerminal();
  ::close(fd_);
  std::printf("ratbon --watch: %s\n", line.c_str());
  std::fflush(stdout);
  return code;
}

int Viewer::Run() {
  if (::tcgetattr(STDIN_FILENO, &g_slot.saved) != 0) {
    ::close(fd_);
    std::fprintf(stderr, "ratbon --watch: attaching needs a terminal\n");
    return 1;
  }
  Handle(SIGWINCH, OnResize, 0);
  Handle(SIGCONT, OnContinue, 0);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) Handle(sig, OnStop, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Handle(sig, OnCrash, SA_RESETHAND);
  ::signal(SIGPIPE, SIG_IGN);
  std::atexit(RestoreTerminal);
  EnterRaw();
  g_slot.active = 1;
  Put(kEnter);
  Measure();
  if (TooSmall()) AskWhole();
  // Frames that came with the answer to the attach.
  while (auto m = in_.Next()) {
    if (m->type == Msg::kScreen && !noticeShown_) Put(m->payload);
  }

  for (;;) {
    if (g_stop != 0) return Finish("stopped; the caller plays on", 1);
    if (g_continued != 0) {
      // Whoever stopped this watcher may have changed the terminal.
      g_continued = 0;
      EnterRaw();
      AskWhole();
    }
    if (g_resized != 0) {
      // A terminal that changed its size keeps some of its picture.
      g_resized = 0;
      AskWhole();
    }
    int timeout = keys_.PendingMs(NowMs());
    if (repaintAt_ >= 0) {
      const int toRepaint = static_cast<int>(std::max<int64_t>(0, repaintAt_ - NowMs()));
      if (timeout < 0 || toRepaint < timeout) timeout = toRepaint;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR) return Finish("cannot wait for the node", 1);
    if (repaintAt_ >= 0 && NowMs() >= repaintAt_) {
      repaintAt_ = -1;
      AskWhole();
    }
    if (ready <= 0 && keys_.PendingMs(NowMs()) == 0 && !TakeKeys()) {
      return Finish("detached from " + nodeName_ + "; the caller plays on", 0);
    }
    if (ready <= 0) continue;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      if ((fds[0].revents & POLLIN) == 0) return Finish("the terminal went away", 1);
      if (!TakeKeys()) return Finish("detached from " + nodeName_ + "; the caller plays on", 0);
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !TakeFrames()) {
      if (!ended_.empty()) return Finish(nodeName_ + " ended: " + ended_ + ".", 0);
      return Finish(nodeName_ + " went away without a word (the door was killed?)", 1);
    }
  }
}

}  // namespace

int ViewNode(int fd, watch::FrameReader& in, const std::string& nodeName) {
  Viewer v(fd, in, nodeName);
  return v.Run();
}

}  // namespace rb
