// Buffers, software flow control and carrier detection shared by the
// descriptor-backed lines. No call here waits longer than a named bound,
// and the only waits are poll() on the line and the hang-up pipe, so a
// hang-up signal always ends them at once.
#include "serial/fd_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>

#include "serial/hangup_signals.h"

namespace rb {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kReadChunk = 4096;
// One drain reads at most this many chunks, so a flood cannot hold a call.
constexpr int kMaxReadsPerDrain = 64;
constexpr size_t kWriteChunk = 64 * 1024;
// With the door's watch installed, output waits as long as the watch
// allows; it is asked at least this often.
constexpr int kWatchAskMs = 1000;

SteadyClock::time_point AfterMs(int ms) {
  return SteadyClock::now() + std::chrono::milliseconds(ms);
}

int MsLeft(SteadyClock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Pipes and terminals block a writer; regular files and sockets (written
// with MSG_DONTWAIT) do not need the flag.
bool NeedsNonBlockToggle(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// The BBS shares the output's file description with us, so O_NONBLOCK is
// only set while we write and put back as found straight after.
class NonBlockingScope {
 public:
  NonBlockingScope(int fd, bool wanted) : fd_(fd) {
    if (!wanted) return;
    flags_ = fcntl(fd_, F_GETFL);
    if (flags_ >= 0 && !(flags_ & O_NONBLOCK) && fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) == 0) {
      restore_ = true;
    }
  }
  ~NonBlockingScope() {
    if (restore_) fcntl(fd_, F_SETFL, flags_);
  }
  NonBlockingScope(const NonBlockingScope&) = delete;
  NonBlockingScope& operator=(const NonBlockingScope&) = delete;

 private:
  int fd_;
  int flags_ = -1;
  bool restore_ = false;
};

}  // namespace

void AcceptReceived(std::string_view bytes, bool softFlow, ReceiveState& state, size_t limit) {
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (softFlow && b == kXoff) {
      state.paused = true;
    } else if (softFlow && b == kXon) {
      state.paused = false;
    } else if (state.data.size() < limit) {
      state.data.push_back(b);
    }
  }
}

FdLine::~FdLine() = default;

void FdLine::SpeakTelnet(bool on) {
  if (!on) {
    telnet_.reset();
    return;
  }
  telnet_ = std::make_unique<TelnetCodec>();
  tx_ += telnet_->Start();
}

void FdLine::Attach(int inFd, int outFd, bool softFlow) {
  open_ = true;
  lost_ = false;
  eventSent_ = false;
  softFlow_ = softFlow;
  inFd_ = inFd;
  outFd_ = outFd;
  inSocket_ = IsSocket(inFd);
  outSocket_ = IsSocket(outFd);
  outToggleNonBlock_ = !outSocket_ && NeedsNonBlockToggle(outFd);
  rx_.paused = false;
  tx_.clear();
}

void FdLine::AttachLost() {
  Attach(-1, -1, false);
  lost_ = true;
}

void FdLine::FlushBeforeClose() {
  if (open_ && !lost_) WriteOut();
  tx_.clear();
}

void FdLine::Detach() {
  // Unread input stays: a port refresh closes and reopens the line, and the
  // caller's keys typed meanwhile must not vanish.
  open_ = false;
  inFd_ = outFd_ = -1;
  rx_.paused = false;
  tx_.clear();
  telnet_.reset();
}

void FdLine::Drain() {
  if (!open_ || lost_) return;
  if (HangupRequested()) {
    lost_ = true;
    return;
  }
  if (inFd_ < 0) return;
  char buf[kReadChunk];
  for (int i = 0; i < kMaxReadsPerDrain; ++i) {
    if (HangupRequested()) {
      lost_ = true;
      return;
    }
    pollfd p{inFd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    if (p.revents & POLLNVAL) {
      lost_ = true;
      return;
    }
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR)) lost_ = true;
      return;
    }
    ssize_t n =
        inSocket_ ? recv(inFd_, buf, sizeof buf, MSG_DONTWAIT) : read(inFd_, buf, sizeof buf);
    if (n > 0) {
      const std::string_view got(buf, static_cast<size_t>(n));
      if (telnet_) {
        // The caller's telnet client's answers and commands stay here; its
        // data goes on as received bytes.
        std::string data;
        telnet_->Receive(got, data, tx_);
        AcceptReceived(data, softFlow_, rx_);
      } else {
        AcceptReceived(got, softFlow_, rx_);
      }
      continue;
    }
    // poll said readable, so nothing to read is the end of the input (a raw
    // terminal also reads nothing once it has been hung up).
    if (n == 0) {
      lost_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    lost_ = true;  // EIO, ECONNRESET, ...: the line is gone
    return;
  }
}

bool FdLine::FindLost() {
  Drain();
  if (open_ && !lost_ && CarrierSignalDown()) lost_ = true;
  return lost_;
}

void FdLine::NoteCarrierLost() {
  // One event per open: the handler ends the run, and the output on the way
  // out must not raise it again.
  if (!eventSent_ && CarrierEventArmed()) {
    eventSent_ = true;
    SignalCarrierLost();
  }
}

void FdLine::WaitForLine(bool wantWrite, int timeoutMs) {
  pollfd fds[3];
  nfds_t n = 0;
  if (inFd_ >= 0) fds[n++] = {inFd_, POLLIN, 0};
  if (wantWrite && outFd_ >= 0) fds[n++] = {outFd_, POLLOUT, 0};
  if (HangupPipeFd() >= 0) fds[n++] = {HangupPipeFd(), POLLIN, 0};
  // EINTR and every wake-up lead back to the caller's loop, which re-checks.
  poll(fds, n, timeoutMs);
}

ssize_t FdLine::WriteSome() {
  const size_t len = std::min(tx_.size(), kWriteChunk);
  if (outSocket_) return send(outFd_, tx_.data(), len, MSG_DONTWAIT | MSG_NOSIGNAL);
  return write(outFd_, tx_.data(), len);
}

void FdLine::WriteOut() {
  if (tx_.empty()) return;
  if (!open_ || outFd_ < 0) {
    tx_.clear();
    return;
  }
  NonBlockingScope nonBlocking(outFd_, outToggleNonBlock_);
  OutputWatch* const watch = Watch();
  auto stallDeadline = AfterMs(kWriteStallLimitMs);
  std::optional<SteadyClock::time_point> holdDeadline;
  while (!tx_.empty()) {
    Drain();
    if (lost_) break;
    if (rx_.paused) {
      // With the door's watch, XOFF holds the output until XON comes or the
      // watch ends the wait; without it, a missing XON is assumed lost.
      if (watch) {
        if (watch->StopWaiting()) break;
        WaitForLine(false, kWatchAskMs);
        continue;
      }
      if (!holdDeadline) holdDeadline = AfterMs(flowHoldLimitMs_);
      const int left = MsLeft(*holdDeadline);
      if (left == 0) {
        rx_.paused = false;  // the XON went missing; carry on sending
        continue;
      }
      WaitForLine(false, left);
      continue;
    }
    ssize_t n = WriteSome();
    if (n > 0) {
      tx_.erase(0, static_cast<size_t>(n));
      if (watch) watch->OutputTaken();
      stallDeadline = AfterMs(kWriteStallLimitMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      // A slow reader keeps taking bytes and is waited for; a line that
      // takes nothing is given up when the watch says so, or without a
      // watch after the stall limit.
      if (watch) {
        if (watch->StopWaiting()) break;
        WaitForLine(true, kWatchAskMs);
        continue;
      }
      const int left = MsLeft(stallDeadline);
      if (left == 0) break;
      WaitForLine(true, left);
      continue;
    }
    lost_ = true;  // EPIPE, EIO, ECONNRESET, ...
    break;
  }
  tx_.clear();
}

void FdLine::ComPurge() {
  if (open_) Drain();
  rx_.data.clear();
}

int16_t FdLine::ComDataWaiting() {
  if (!open_) return 0;
  // Bytes already taken in are reported without going to the line again:
  // a caller who floods it costs a read per buffer, not one per byte. A
  // lost line shows once they are read.
  if (!rx_.data.empty() && !lost_ && !HangupRequested()) return -1;
  if (FindLost()) {
    NoteCarrierLost();
    return 0;
  }
  return rx_.data.empty() ? 0 : -1;
}

uint8_t FdLine::ComRead() {
  if (!open_) return 0;
  if (rx_.data.empty()) Drain();
  if (lost_ || rx_.data.empty()) return 0;
  const uint8_t b = rx_.data.front();
  rx_.data.pop_front();
  return b;
}

int16_t FdLine::ComCarrierLost() {
  if (!open_) return 0;
  return FindLost() ? -1 : 0;
}

void FdLine::ComSend(std::string_view text) {
  if (!open_) return;
  if (FindLost()) {
    NoteCarrierLost();
    return;
  }
  if (telnet_) {
    tx_ += telnet_->Encode(text);
  } else {
    tx_.append(text);
  }
  if (tx_.size() >= kSendThreshold) {
    WriteOut();
    if (lost_) NoteCarrierLost();
  }
}

void FdLine::Flush() {
  if (!open_) return;
  WriteOut();
  if (lost_) NoteCarrierLost();
}

int FdLine::PollFd() const { return open_ ? inFd_ : -1; }

}  // namespace rb
