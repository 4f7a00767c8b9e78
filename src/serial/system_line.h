// The caller's line main() uses: a socket the host named (SetCallerSocket)
// is the line, else "/FD" (useFossil nonzero) takes the line the BBS
// handed over on standard input/output, otherwise the serial device is
// driven directly. Every operation goes to the chosen backend, and the
// carrier-lost event is raised on this object, where the door armed it.
// For a caller whose terminal decodes UTF-8 this is also where code page
// 437 meets UTF-8, whatever the backend.
#pragma once
#include "serial/caller_charset.h"
#include "serial/socket_line.h"
#include "serial/stdio_line.h"
#include "serial/termios_line.h"

namespace rb {

class SystemComLine : public ComLine {
 public:
  explicit SystemComLine(int inFd = 0, int outFd = 1);

  void ComOpen(int16_t port, uint16_t& io, int16_t dataBits, int16_t parity, int32_t speed,
               int16_t flow, int16_t useFossil) override;
  void ComClose() override;
  void ComPurge() override;
  int16_t ComDataWaiting() override;
  uint8_t ComRead() override;
  int16_t ComCarrierLost() override;
  void ComSend(std::string_view text) override;
  void Flush() override;
  void RecheckLine() override;
  int PollFd() const override;
  void SetOutputWatch(OutputWatch* watch) override;
  void SetCallerUtf8(bool on) override;

  // Tests: which backend the last ComOpen chose (nullptr before any).
  const ComLine* Backend() const { return active_; }

 private:
  // The backend raises its event only while armed, once per open; this one
  // mirrors its own arming onto it before each call and passes a raised
  // event on afterwards, so the once-only rule lives in one place.
  void BeginCall();
  void EndCall();
  // For a UTF-8 caller: takes what the backend has received until one
  // CP437 byte is decoded or nothing more is waiting.
  void DecodeWaiting();

  StdioLine stdio_;
  TermiosLine direct_;
  SocketLine socket_;
  ComLine* active_ = nullptr;
  Utf8KeyReader utf8Keys_;
  std::deque<uint8_t> decoded_;  // the caller's keys as CP437, not yet read
};

}  // namespace rb
