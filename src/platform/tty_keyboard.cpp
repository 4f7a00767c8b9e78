// Reading the sysop's terminal: poll, read what is there, hand the bytes to
// the key decoder with the monotonic clock's time.
#include "platform/tty_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace rb {

namespace {
constexpr size_t kReadChunk = 256;
constexpr int kMaxReadsPerCall = 16;  // a flood of input cannot hold the door here
}  // namespace

int64_t TtyKeyboard::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TtyKeyboard::Drain() {
  for (int i = 0; i < kMaxReadsPerCall && !closed_; ++i) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if ((p.revents & POLLIN) == 0) {
      // Hang-up or error with nothing left to read.
      closed_ = true;
      return;
    }
    char buf[kReadChunk];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), NowMs());
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of input (a readable fd with nothing to read) or a read error.
    closed_ = true;
  }
}

std::string TtyKeyboard::ReadKey() {
  Drain();
  auto key = decoder_.Next(NowMs());
  return key ? *key : std::string();
}

int TtyKeyboard::PendingMs() const { return decoder_.PendingMs(NowMs()); }

}  // namespace rb
