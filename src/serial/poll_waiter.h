// The door's real wait between passes of its input loop: pending output is
// sent, then the process sleeps in poll() on the caller's line, the sysop's
// keyboard and the hang-up pipe until one of them stirs or the time is up.
// Idle CPU stays near zero and a hang-up signal ends the wait at once.
#pragma once
#include <poll.h>

#include <chrono>

#include "platform/keyboard.h"
#include "platform/services.h"
#include "serial/com.h"

namespace rb {

// Descriptors of the door's own beside the line and the keyboard (the watch
// socket and its watcher): added to every wait, and told what poll() found
// on them as soon as it returns, so they are served even by a wait that
// reads no keys.
class PollSource {
 public:
  virtual ~PollSource() = default;
  // Fills at most `room` entries of `fds`; returns how many.
  virtual int AddPollFds(pollfd* fds, int room) = 0;
  // The same entries after poll(), revents set.
  virtual void PollResult(const pollfd* fds, int count) = 0;
};

// How long one wait may last: `maxMs` (negative counts as 0), cut short to
// `pendingMs` when the keyboard holds back a lone ESC (pendingMs >= 0).
int WaitBudgetMs(int maxMs, int pendingMs);

class PollWaiter : public Waiter {
 public:
  PollWaiter(ComLine& line, LocalKeyboard& keyboard);
  void WaitForInput(int maxMs) override;
  void ServeOthers() override;
  void AlsoPoll(PollSource* source) { extra_ = source; }

 private:
  // Polls the extra source for at most `ms` beside `fds` (n of them,
  // room for kExtraRoom more) and tells it what poll() found.
  void PollWithExtra(pollfd* fds, nfds_t n, int ms);
  static constexpr int kExtraRoom = 4;

  ComLine& line_;
  LocalKeyboard& keyboard_;
  PollSource* extra_ = nullptr;
  std::chrono::steady_clock::time_point extraServed_{};
};

}  // namespace rb
