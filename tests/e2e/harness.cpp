/*
 * Runs the door binary as a child process on a pseudo-terminal, a socket pair or a loopback TCP
 * connection, and feeds every byte it writes through an ANSI interpreter onto a text screen, so
 * tests can send keys, wait for text, read screen rows and collect the exit status. DoorRun keeps
 * the whole raw stream in received_, and the waits search it only from mark_ on. Pump is the one
 * reader that waits on a timeout; it hands each chunk to Take, which strips telnet commands and
 * then either draws the bytes as a terminal or answers cursor requests with a fixed reply. Free
 * helpers write drop files and configs, set up libfaketime through the environment, render UTF-8
 * sysop screens, and drive tmux sessions for tests that need a real terminal emulator.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "platform/cp437.h"
#include "support/loopback_tcp.h"

namespace rb::e2e {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TempFolder::TempFolder() {
  // mkdtemp replaces the six X's in place, so the template must be a writable array rather than a
  // string literal.
  char tmpl[] = "/tmp/ratbon-e2e-XXXXXX";
  char* p = mkdtemp(tmpl);
  if (!p) throw std::runtime_error("mkdtemp failed");
  path_ = p;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  fs::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  // trunc makes each Write replace the whole file, and binary keeps CR LF pairs exactly as given.
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempFolder::Exists(const std::string& name) const { return fs::exists(File(name)); }

std::string DoorBinary() {
  // The environment variable takes precedence over the built-in path, so a run can point at
  // another binary without a rebuild.
  if (const char* b = std::getenv("RATBON_TEST_BINARY")) return b;
  return RATBON_BINARY;
}

std::string SourceDir() { return RATBON_SOURCE_DIR; }

// The line is one of three kinds, chosen in this order: TCP, a socket pair when socketBuffer is
// positive, otherwise a pseudo-terminal sized 25 by 80. The child gets the line as stdin and
// stdout, or only on lineFd with /dev/null on 0 and 1. The parent keeps master_ and makes it
// nonblocking.
DoorRun::DoorRun(const DoorOptions& o)
    : answer_(o.answerCursorRequest), terminal_(o.terminal), telnetClient_(o.telnetClient) {
  ansi_ = std::make_unique<AnsiInterpreter>(screen_);
  int slave = -1;
  struct winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  // Tests may start doors from several threads at once: a line opened here
  // must not leak into a door another thread forks meanwhile, or closing
  // it would no longer hang up on this door.
  static std::mutex forking;
  std::lock_guard<std::mutex> lock(forking);
  if (o.tcp) {
    if (!LoopbackTcp(slave, master_)) throw std::runtime_error("loopback TCP connection");
  } else if (o.socketBuffer > 0) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) throw std::runtime_error("socketpair");
    for (int fd : sv) {
      // Both ends get small send and receive buffers, so the line fills up after little data.
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &o.socketBuffer, sizeof o.socketBuffer);
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &o.socketBuffer, sizeof o.socketBuffer);
    }
    master_ = sv[0];
    slave = sv[1];
  } else {
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  std::vector<std::string> argv = o.wrapper;
  argv.push_back(DoorBinary());
  for (const auto& a : o.args) argv.push_back(a);
  std::vector<std::string> envs = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/tmp",
                                   "TERM=ansi"};
  for (const auto& [k, v] : o.env) envs.push_back(k + "=" + v);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A new session lets the pseudo-terminal become the child's controlling terminal below, so
    // closing the master reaches the door as a hang-up.
    setsid();
    // Only a pseudo-terminal can be a controlling terminal, so socket lines skip this step.
    if (o.socketBuffer <= 0 && !o.tcp) ioctl(slave, TIOCSCTTY, 0);
    if (o.lineFd >= 0) {
      // Out of the way of every descriptor number involved first: the test's
      // own end, /dev/null or the line itself may hold the one wanted.
      close(master_);
      // Copies at 100 or above cannot clash with lineFd, 0 or 1. For example, if lineFd is 3 and
      // /dev/null happens to open as 3, the dup2 calls still take their sources from the high
      // copies.
      const int high = fcntl(slave, F_DUPFD, 100);
      const int null = open("/dev/null", O_RDWR);
      const int nullHigh = fcntl(null, F_DUPFD, 100);
      if (high < 0 || nullHigh < 0 || dup2(high, o.lineFd) < 0 || dup2(nullHigh, 0) < 0 ||
          dup2(nullHigh, 1) < 0) {
        // The exit codes 121 to 127 tell the test which setup step failed in the child, because
        // after fork only the exit status can report anything.
        _exit(121);
      }
      // An original number is closed only when it is neither the line's chosen number nor a
      // standard descriptor.
      if (slave != o.lineFd && slave > 2) close(slave);
      if (null != o.lineFd && null > 2) close(null);
      close(high);
      close(nullHigh);
      slave = o.lineFd;
      // master_ was already closed above; setting it to -1 keeps the later close from running on
      // it again.
      master_ = -1;
    } else {
      dup2(slave, 0);
      dup2(slave, 1);
    }
    int err = o.stderrPath.empty()
                  ? open("/dev/null", O_WRONLY)
                  : open(o.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With stderrIsLine, the door's error output goes onto the line and mixes into what the test
    // receives.
    if (o.stderrIsLine) err = dup(slave);
    if (err < 0) _exit(123);
    dup2(err, 2);
    if (slave > 2 && slave != o.lineFd) close(slave);
    if (master_ >= 0) close(master_);
    if (!o.stdinPath.empty()) {
      const int in = open(o.stdinPath.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) _exit(124);
      if (in > 0) close(in);
    }
    // closeStdin starts the door with descriptor 0 closed, so it has no standard input at all.
    if (o.closeStdin) close(0);
    if (!o.folder.empty() && chdir(o.folder.c_str()) != 0) _exit(126);
    if (o.fileSizeLimit >= 0) {
      // The soft and hard limits are equal, so the door cannot raise its own limit. By default a
      // write past the limit raises SIGXFSZ, which shows up in the status as 128 plus the signal
      // number.
      struct rlimit lim{static_cast<rlim_t>(o.fileSizeLimit), static_cast<rlim_t>(o.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
    }
    // Groups are dropped and the gid is set before setuid, because once root is given up the
    // process can no longer change its groups.
    if (o.gid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(o.gid)) != 0)) {
      _exit(122);
    }
    if (o.uid >= 0 && setuid(static_cast<uid_t>(o.uid)) != 0) _exit(122);
    std::vector<char*> av, ev;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    for (auto& e : envs) ev.push_back(e.data());
    ev.push_back(nullptr);
    execvpe(av[0], av.data(), ev.data());
    // Reaching this line means execvpe itself failed.
    _exit(127);
  }
  close(slave);
  // Nonblocking lets Pump drain in a loop until EAGAIN without ever stalling.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

std::string DoorRun::LinePath() const {
  // Returns empty after HangUp, because master_ is then -1.
  const char* name = master_ >= 0 ? ptsname(master_) : nullptr;
  return name ? name : "";
}

DoorRun::~DoorRun() {
  if (pid_ > 0 && !exited_) {
    // Kill first, then waitpid, so the child is reaped and no zombie outlives the test.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

namespace {

// The CP437 byte whose glyph is the UTF-8 character `ch`; "?" for none.
char Cp437Of(const std::string& ch) {
  // ASCII maps to itself. Other characters are found by searching the upper half of CP437 for the
  // byte with the same UTF-8 glyph.
  if (ch.size() == 1) return ch[0];
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (Cp437ToUtf8(static_cast<uint8_t>(b)) == ch) return static_cast<char>(b);
  }
  return '?';
}

// The length comes from the lead byte's high bits: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx
// gives 4. A stray continuation byte or an invalid lead counts as 1, so it is taken on its own.
size_t Utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

// A terminal that draws each byte (or each UTF-8 character) as it comes and
// tells where its cursor is when asked.
void DoorRun::TakeAsTerminal(const char* data, size_t n) {
  std::string cells;
  auto draw = [&] {
    ansi_->Feed(cells);
    cells.clear();
  };
  for (size_t i = 0; i < n; ++i) {
    const char ch = data[i];
    // In UTF-8 mode, bytes from 0x80 up collect in utf8Pending_ until the length their lead byte
    // announces is reached, then become one CP437 cell. ASCII passes through unchanged.
    if (terminal_ == DoorOptions::Terminal::kUtf8 &&
        (!utf8Pending_.empty() || static_cast<uint8_t>(ch) >= 0x80)) {
      utf8Pending_.push_back(ch);
      if (utf8Pending_.size() >= Utf8Length(static_cast<uint8_t>(utf8Pending_[0]))) {
        cells.push_back(Cp437Of(utf8Pending_));
        utf8Pending_.clear();
      }
    } else {
      cells.push_back(ch);
    }
    // tail_ holds the last four bytes seen, so a cursor request split across reads is still
    // matched, for example "\x1b[" in one read and "6n" in the next.
    tail_ = (tail_ + ch).substr(tail_.size() >= 3 ? tail_.size() - 3 : 0);
    if (answer_ && tail_ == "\x1b[6n") {
      // Drawing the pending cells first makes the reply give the cursor's position after
      // everything that came before the request.
      draw();
      Send("\x1b[" + std::to_string(screen_.CursorRow()) + ";" +
           std::to_string(screen_.CursorCol()) + "R");
    }
  }
  draw();
}

// A telnet client: IAC IAC is a data byte 255; WILL/WONT/DO/DONT and an
// option, and subnegotiation up to IAC SE, are commands. The door's offers
// of echo, go-ahead suppression and binary are agreed to, others refused.
std::string DoorRun::TelnetClientTake(const char* data, size_t n) {
  constexpr char kIac = '\xFF';
  std::string shown;
  for (size_t i = 0; i < n; ++i) {
    const char ch = data[i];
    std::string& cmd = telnetCommand_;
    if (cmd.empty()) {
      if (ch == kIac) {
        cmd.push_back(ch);
      } else {
        shown.push_back(ch);
      }
      continue;
    }
    cmd.push_back(ch);
    // cmd[0] is IAC and cmd[1] the verb. Verbs below 250 are complete in two bytes; 251 to 254
    // take one option byte.
    const auto verb = static_cast<uint8_t>(cmd[1]);
    if (cmd.size() == 2) {
      if (verb == 255) {  // a doubled IAC: the byte 255
        shown.push_back(kIac);
        cmd.clear();
      } else if (verb < 250) {  // a command of two bytes
        cmd.clear();
      }
      continue;
    }
    if (verb == 250) {  // subnegotiation, up to IAC SE
      // A subnegotiation needs at least IAC SB IAC SE, which is four bytes, before its closing IAC
      // SE can be recognised.
      if (cmd.size() >= 4 && cmd[cmd.size() - 2] == kIac && cmd.back() == '\xF0') cmd.clear();
      continue;
    }
    // WILL, WONT, DO or DONT and its option.
    telnetOffers_.push_back(cmd);
    const auto opt = static_cast<uint8_t>(cmd[2]);
    // Options 0, 1 and 3 are telnet's binary, echo and suppress-go-ahead. IAC WILL 1 is answered
    // IAC DO 1, but IAC DO 1 gets IAC WONT 1, because this client does not echo. WONT and DONT get
    // no answer.
    const bool known = opt == 0 || opt == 1 || opt == 3;
    std::string answer;
    if (verb == 251) answer = {kIac, static_cast<char>(known ? 253 : 254), cmd[2]};
    if (verb == 253) answer = {kIac, static_cast<char>(known && opt != 1 ? 251 : 252), cmd[2]};
    cmd.clear();
    // SendRaw rather than Send, so the answer's own IAC is not doubled.
    if (!answer.empty()) SendRaw(answer);
  }
  telnetData_ += shown;
  return shown;
}

void DoorRun::Take(const char* raw, size_t rawSize) {
  // received_ keeps the raw bytes, telnet commands included; only the filtered bytes reach the
  // screen.
  received_.append(raw, rawSize);
  std::string shown;
  const char* data = raw;
  size_t n = rawSize;
  if (telnetClient_) {
    shown = TelnetClientTake(raw, rawSize);
    data = shown.data();
    n = shown.size();
  }
  if (terminal_ != DoorOptions::Terminal::kFixedAnswer) {
    TakeAsTerminal(data, n);
    return;
  }
  ansi_->Feed(std::string_view(data, n));
  if (!answer_) return;
  for (;;) {
    // cprScan_ marks where scanning stopped, so each request is answered once. The fixed reply
    // 24;80 ignores where the cursor actually is.
    size_t p = received_.find("\x1b[6n", cprScan_);
    if (p == std::string::npos) break;
    cprScan_ = p + 4;
    Send("\x1b[24;80R");
  }
}

void DoorRun::Pump(int timeoutMs) {
  if (master_ < 0) {
    if (timeoutMs > 0) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return;
  }
  struct pollfd pfd{master_, POLLIN, 0};
  // Waits up to timeoutMs for the first bytes, then keeps reading without waiting until EAGAIN.
  int r = poll(&pfd, 1, timeoutMs);
  if (r <= 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      Take(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 or a hard error such as EIO closes master_ only once the door has exited.
    // Otherwise it sleeps 10 ms, so callers that loop on Pump do not spin.
    if (n == 0 || (n < 0 && errno != EAGAIN)) {
      // EIO: every holder of the line is gone. Nothing more will come.
      if (!Running()) {
        close(master_);
        master_ = -1;
      } else {
        usleep(10000);
      }
    }
    return;
  }
}

bool DoorRun::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  for (;;) {
    // The search starts at mark_, so text that arrived before the last mark does not count.
    if (received_.find(text, mark_) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    // Once the door has exited and the line is closed, nothing more can arrive, so one final check
    // decides the result.
    if (!Running() && master_ < 0) return received_.find(text, mark_) != std::string::npos;
    // Each pump is capped at 100 ms, so the deadline is checked often.
    Pump(static_cast<int>(std::min<long long>(left, 100)));
  }
}

int DoorRun::WaitForAny(const std::vector<std::string>& texts, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  auto first = [&] {
    int best = -1;
    size_t bestPos = std::string::npos;
    for (size_t i = 0; i < texts.size(); ++i) {
      size_t p = received_.find(texts[i], mark_);
      // npos is the largest value, so a text that is not found never wins. The earliest occurrence
      // wins, and a tie goes to the lower index. For example, a bet prompt at 500 beats a
      // completion text at 800 and returns 0.
      if (p < bestPos) {
        bestPos = p;
        best = static_cast<int>(i);
      }
    }
    return best;
  };
  for (;;) {
    if (int i = first(); i >= 0) return i;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return -1;
    if (!Running() && master_ < 0) return first();
    Pump(static_cast<int>(std::min<long long>(left, 100)));
  }
}

void DoorRun::Send(const std::string& bytes) {
  if (!telnetClient_) {
    SendRaw(bytes);
    return;
  }
  std::string wire;
  for (char ch : bytes) {
    wire.push_back(ch);
    // IAC is doubled so that a 0xFF byte reaches the door as data, not as a command.
    if (ch == '\xFF') wire.push_back(ch);
  }
  SendRaw(wire);
}

void DoorRun::SendRaw(const std::string& bytes) {
  if (master_ < 0) return;
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // While the line is full, Pump reads the door's output for up to 10 ms. A door blocked on
      // its own write can then drain, which keeps both ends from waiting on each other.
      Pump(10);
    } else {
      // Any other error, such as a closed line, silently drops the rest of the bytes.
      return;
    }
  }
}

size_t DoorRun::TrySend(const std::string& bytes) {
  if (master_ < 0 || bytes.empty()) return 0;
  // A single write with no retry; the result is the number of bytes accepted, or 0 when the buffer
  // is full.
  ssize_t n = write(master_, bytes.data(), bytes.size());
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// Takes at most max bytes in one read, so a test can control how quickly the door's output drains.
size_t DoorRun::ReadSome(size_t max, int timeoutMs) {
  if (master_ < 0 || max == 0) return 0;
  struct pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeoutMs) <= 0) return 0;
  std::string buf(max, '\0');
  ssize_t n = read(master_, buf.data(), max);
  if (n <= 0) return 0;
  Take(buf.data(), static_cast<size_t>(n));
  return static_cast<size_t>(n);
}

// Unlike WaitExit, this never reads the line, so the door's output stays unread; a door blocked
// writing may therefore run out the timeout and return -1.
int DoorRun::WaitExitUnread(std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (Running()) {
    if (Clock::now() >= end) return -1;
    usleep(10000);
  }
  return status_;
}

long DoorRun::PeakMemoryKiB() const {
  if (exited_) return -1;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // VmHWM is the peak resident size in kB, read while the child still exists.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

void DoorRun::HangUp() {
  if (master_ >= 0) {
    // Closing the test's end is the hang-up: the door sees its line go away.
    close(master_);
    master_ = -1;
  }
}

void DoorRun::Signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

bool DoorRun::Running() {
  if (exited_) return false;
  int st = 0;
  // WNOHANG only polls. The status is recorded once, and later calls return through exited_
  // without calling waitpid on a child that is already reaped.
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    exited_ = true;
    // A death by signal becomes 128 plus its number, so SIGKILL gives 137.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
  }
  return true;
}

int DoorRun::WaitExit(std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (Running()) {
    if (Clock::now() >= end) return -1;
    Pump(20);
  }
  // Whatever the door wrote before it ended.
  for (int i = 0; i < 5 && master_ >= 0; ++i) Pump(10);
  return status_;
}

std::string DoorRun::ScreenRow(int row) const {
  std::string r;
  for (int c = 1; c <= TextScreen::kCols; ++c) r.push_back(static_cast<char>(screen_.At(row, c).ch));
  return r;
}

std::string DoorRun::ScreenText() const {
  std::string all;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    all += ScreenRow(r);
    all.push_back('\n');
  }
  return all;
}

static std::string LibFaketime() {
  std::vector<std::string> candidates;
  std::error_code ec;
  // Each directory under /usr/lib is tried, which covers multiarch library folders.
  for (const auto& e : fs::directory_iterator("/usr/lib", ec)) {
    candidates.push_back(e.path().string() + "/faketime/libfaketime.so.1");
  }
  candidates.push_back("/usr/lib/faketime/libfaketime.so.1");
  candidates.push_back("/usr/local/lib/faketime/libfaketime.so.1");
  for (const auto& lib : candidates) {
    if (fs::exists(lib, ec)) return lib;
  }
  return "";
}

bool SetFakeTime(DoorOptions& options, const std::string& when, int speed) {
  const std::string lib = LibFaketime();
  if (lib.empty()) return false;
  options.env["LD_PRELOAD"] = lib;
  // "@" starts the clock at the given moment and lets it run. A speed of 10 adds " x10", giving
  // for example "@2026-12-15 10:00:00 x10".
  options.env["FAKETIME"] = "@" + when + (speed > 1 ? " x" + std::to_string(speed) : "");
  return true;
}

bool SetFakeSpeed(DoorOptions& options, int factor) {
  const std::string lib = LibFaketime();
  if (lib.empty()) return false;
  options.env["LD_PRELOAD"] = lib;
  // "+0" keeps the real current time and only changes how fast it runs.
  options.env["FAKETIME"] = "+0 x" + std::to_string(factor);
  return true;
}

TextScreen RenderSysopScreen(const std::string& bytes) {
  std::string cp437;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      cp437.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // n is the number of continuation bytes: 110xxxxx gives 1, 1110xxxx gives 2, 11110xxx gives 3,
    // anything else gives 0.
    const size_t n = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
    char32_t cp = n == 1 ? lead & 0x1F : n == 2 ? lead & 0x0F : lead & 0x07;
    size_t k = 1;
    for (; k <= n && i + k < bytes.size(); ++k) {
      const auto b = static_cast<uint8_t>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    // An incomplete or invalid sequence, or a code point with no CP437 glyph, becomes '?'. i then
    // moves past every byte that was consumed.
    const int glyph = n > 0 && k == n + 1 ? Cp437UpperFromUnicode(cp) : -1;
    cp437.push_back(glyph < 0 ? '?' : static_cast<char>(glyph));
    i += k;
  }
  TextScreen screen;
  AnsiInterpreter(screen).Feed(cp437);
  return screen;
}

std::string ScreenRowOf(const TextScreen& screen, int row) {
  std::string r;
  for (int c = 1; c <= TextScreen::kCols; ++c) r.push_back(static_cast<char>(screen.At(row, c).ch));
  return r;
}

std::string DoorSys52(const std::string& userName, int minutesLeft, int node, bool ansiGraphics) {
  // Index 9 is the user name and index 16 the last-call date "12/01/26", which the tests expect
  // the door to rewrite. Index 17 holds the minutes left in seconds and index 18 in minutes.
  std::vector<std::string> l = {
      "COM1:", "38400", "8", std::to_string(node), "38400", "Y", "N", "N", "N", userName,
      "Springfield, IL", "555-555-1212", "555-555-1213", "SECRET", "100", "42", "12/01/26",
      std::to_string(minutesLeft * 60), std::to_string(minutesLeft), ansiGraphics ? "GR" : "NG",
      "24", "N", "1,2,3", "1", "12/31/99", "17", "Z", "3", "15", "0", "9999", "01/01/70",
      "C:\\BBS\\", "C:\\BBS\\FILES\\", "Sysop Person", "Bonesy", "00:00", "Y", "N", "Y", "7",
      "0", "12/01/26", "10:15", "09:00", "99", "0", "123", "456", "Enjoy", "5", "12"};
  std::string out;
  for (const auto& s : l) out += s + "\r\n";
  return out;
}

bool IsUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    // n counts continuation bytes, and 9 marks an invalid lead. i + n >= size rejects a sequence
    // cut off at the end.
    const size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (n == 9 || i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

std::vector<std::string> SplitLines(const std::string& all) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < all.size()) {
    size_t e = all.find('\n', p);
    if (e == std::string::npos) e = all.size();
    std::string l = all.substr(p, e - p);
    // A trailing CR is stripped, so LF files and CR LF files split the same way.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    p = e + 1;
  }
  return lines;
}

std::string DoorConfig(const std::string& dropFile, const std::string& board) {
  // Four CR LF lines: the drop file name, the board, then "Sysop" and "Person".
  return dropFile + "\r\n" + board + "\r\nSysop\r\nPerson\r\n";
}

// ---------------------------------------------------------------- tmux

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

static std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // A single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q.push_back(c);
  }
  return q + "'";
}

static std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TmuxSession::TmuxSession(const std::string& command, const std::string& folder,
                         const std::map<std::string, std::string>& env, int cols, int rows) {
  static int counter = 0;
  // The socket name includes the process id and a counter, so each session gets its own tmux
  // server and kill-server in the destructor ends only that one.
  socket_ = "ratbon-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  std::string envs;
  for (const auto& [k, v] : env) envs += k + "=" + Quote(v) + " ";
  // The trailing sleep keeps the pane open after the door exits, so its last screen can still be
  // captured.
  std::string inner = "cd " + Quote(folder) + " && env TERM=xterm-256color LANG=C.UTF-8 " + envs +
                      command + "; sleep 30";
  // The command is quoted twice: once for sh -c and once for the shell that popen runs.
  Run("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
      " -s door " + Quote("sh -c " + Quote(inner)));
  Run("set-option -g status off");
  Run("resize-window -t door -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

TmuxSession::~TmuxSession() { Run("kill-server"); }

std::string TmuxSession::Run(const std::string& args) const {
  // -f /dev/null loads no user configuration, and stderr is discarded, so only tmux's standard
  // output comes back.
  return RunCommand("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string a;
  for (const auto& k : keys) a += " " + Quote(k);
  Run("send-keys -t door" + a);
}

void TmuxSession::SendLiteral(const std::string& text) {
  Run("send-keys -t door -l " + Quote(text));
}

std::string TmuxSession::Capture() const { return Run("capture-pane -p -t door"); }

std::string TmuxSession::Row(int row) const {
  std::string all = Capture();
  std::istringstream in(all);
  std::string line;
  // Rows count from 1; a row beyond the captured lines returns "".
  for (int r = 1; std::getline(in, line); ++r) {
    if (r == row) return line;
  }
  return "";
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    if (Capture().find(text) != std::string::npos) return true;
    usleep(100000);
  }
  return false;
}

void TmuxSession::Resize(int cols, int rows) {
  Run("resize-window -t door -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string TmuxSession::PaneTty() const {
  std::string tty = Run("display-message -p -t door '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  return tty;
}

// echo prints has-session's exit status, so output starting with "0" means the session exists.
bool TmuxSession::Alive() const { return Run("has-session -t door; echo $?").find('0') == 0; }

}  // namespace rb::e2e
