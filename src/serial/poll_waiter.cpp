// poll()-based Waiter.
#include "serial/poll_waiter.h"

#include "serial/hangup_signals.h"

namespace rb {

int WaitBudgetMs(int maxMs, int pendingMs) {
  int ms = maxMs < 0 ? 0 : maxMs;
  if (pendingMs >= 0 && pendingMs < ms) ms = pendingMs;
  return ms;
}

PollWaiter::PollWaiter(ComLine& line, LocalKeyboard& keyboard) : line_(line), keyboard_(keyboard) {}

void PollWaiter::WaitForInput(int maxMs) {
  line_.Flush();
  // Bytes already taken into the line's buffer no longer make its descriptor
  // readable, and a lost line (a hang-up signal included) must be noticed
  // now, not at the timeout.
  if (line_.ComCarrierLost() || line_.ComDataWaiting()) {
    if (HangupRequested()) DrainHangupPipe();
    ServeOthers();
    return;
  }

  pollfd fds[3 + kExtraRoom];
  nfds_t n = 0;
  const int lineFd = line_.PollFd();
  const int keyFd = keyboard_.PollFd();
  const int hangupFd = HangupPipeFd();
  if (lineFd >= 0) fds[n++] = {lineFd, POLLIN, 0};
  if (keyFd >= 0 && keyFd != lineFd) fds[n++] = {keyFd, POLLIN, 0};
  if (hangupFd >= 0) fds[n++] = {hangupFd, POLLIN, 0};
  // EINTR (a signal) simply ends this wait; the door's loop looks again.
  // The hang-up wakes one wait; with no line open (local play) the flag is
  // the door's to act on, and later waits sleep normally instead of spinning.
  PollWithExtra(fds, n, WaitBudgetMs(maxMs, keyboard_.PendingMs()));
  if (HangupRequested()) DrainHangupPipe();
}

void PollWaiter::ServeOthers() {
  if (!extra_) return;
  constexpr auto kServeEvery = std::chrono::milliseconds(50);
  if (std::chrono::steady_clock::now() - extraServed_ < kServeEvery) return;
  pollfd fds[kExtraRoom];
  PollWithExtra(fds, 0, 0);
}

void PollWaiter::PollWithExtra(pollfd* fds, nfds_t n, int ms) {
  const nfds_t extraAt = n;
  const int extra = extra_ ? extra_->AddPollFds(fds + n, kExtraRoom) : 0;
  n += static_cast<nfds_t>(extra);
  poll(fds, n, ms);
  if (extra > 0) {
    extra_->PollResult(fds + extraAt, extra);
    extraServed_ = std::chrono::steady_clock::now();
  }
}

}  // namespace rb
