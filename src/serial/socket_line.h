// The caller's line as a connected socket the host handed over by its
// descriptor (DOOR32.SYS comm type 2, or /SOCKET=N), rather than on
// standard input/output. Like the FOSSIL stand-in, opening it answers 1954h
// only when the descriptor is an open stream socket; it is never closed
// (the host owns the connection) and speaks telnet unless RATBON_TELNET is
// off.
#pragma once
#include "serial/fd_line.h"

namespace rb {

// True when `fd` is an open, connected stream socket.
bool IsStreamSocket(int fd);

class SocketLine : public FdLine {
 public:
  void SetFd(int fd) { fd_ = fd; }
  int Fd() const { return fd_; }

  void ComOpen(int16_t port, uint16_t& io, int16_t dataBits, int16_t parity, int32_t speed,
               int16_t flow, int16_t useFossil) override;
  void ComClose() override;
  // The port refresh: the socket is checked, never closed and reopened.
  void RecheckLine() override;

 private:
  int fd_ = -1;
};

}  // namespace rb
