// The sysop's keyboard on a terminal: bytes read from the terminal's fd
// without waiting, decoded into PC key texts. The terminal's modes are set
// by the SysopTerminal drawing on the same fd (raw, reads that never wait).
#pragma once
#include <cstdint>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace rb {

class TtyKeyboard : public LocalKeyboard {
 public:
  // `fd` is not owned.
  explicit TtyKeyboard(int fd, int escTimeoutMs = KeyDecoder::kDefaultEscTimeoutMs)
      : fd_(fd), decoder_(escTimeoutMs) {}

  std::string ReadKey() override;
  // -1 once the terminal has hung up, so a waiter does not spin on it.
  int PollFd() const override { return closed_ ? -1 : fd_; }
  int PendingMs() const override;

 private:
  void Drain();
  static int64_t NowMs();

  int fd_;
  bool closed_ = false;
  KeyDecoder decoder_;
};

}  // namespace rb
