// Test helpers for the serial layer: a caller's line and its far end made
// from a pseudo-terminal, a socket pair or a pair of pipes, and small
// bounded readers for both sides (poll with a timeout, never a bare sleep).
#pragma once
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "serial/com.h"

namespace rb::test {

enum class LineKind { Pty, Socket, Pipe };

inline const char* KindName(LineKind k) {
  switch (k) {
    case LineKind::Pty: return "Pty";
    case LineKind::Socket: return "Socket";
    case LineKind::Pipe: return "Pipe";
  }
  return "?";
}

// The door's ends (lineIn, lineOut) and the caller's ends (farRead, farWrite).
struct LinePair {
  int lineIn = -1, lineOut = -1, farRead = -1, farWrite = -1;

  LinePair() = default;
  LinePair(const LinePair&) = delete;
  LinePair& operator=(const LinePair&) = delete;
  ~LinePair() {
    CloseBoth(farRead, farWrite);
    CloseBoth(lineIn, lineOut);
  }
  // The caller hangs up.
  void CloseFar() { CloseBoth(farRead, farWrite); }

 private:
  // Both directions may share one descriptor; it is closed once.
  static void CloseBoth(int& a, int& b) {
    if (a >= 0) close(a);
    if (b >= 0 && b != a) close(b);
    a = b = -1;
  }
};

inline bool MakeLinePair(LineKind kind, LinePair& p) {
  switch (kind) {
    case LineKind::Pty: {
      int master = -1, slave = -1;
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
      p.lineIn = p.lineOut = slave;
      p.farRead = p.farWrite = master;
      return true;
    }
    case LineKind::Socket: {
      int sv[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
      p.lineIn = p.lineOut = sv[0];
      p.farRead = p.farWrite = sv[1];
      return true;
    }
    case LineKind::Pipe: {
      int toDoor[2], toCaller[2];
      if (pipe2(toDoor, O_CLOEXEC) != 0) return false;
      if (pipe2(toCaller, O_CLOEXEC) != 0) return false;
      p.lineIn = toDoor[0];
      p.farWrite = toDoor[1];
      p.lineOut = toCaller[1];
      p.farRead = toCaller[0];
      return true;
    }
  }
  return false;
}

inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// What the caller receives: up to `want` bytes, stopping after `idleMs`
// without any.
inline std::string ReadFar(int fd, size_t want, int idleMs = 2000) {
  std::string got;
  char buf[4096];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, idleMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t n = read(fd, buf, std::min(sizeof buf, want - got.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// True when the caller's end has nothing to read within `ms`.
inline bool FarQuiet(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 0;
}

// What the door reads through the line: up to `want` bytes, stopping after
// `idleMs` without any.
inline std::string ReceiveFromLine(ComLine& line, size_t want, int idleMs = 2000) {
  std::string got;
  while (got.size() < want) {
    if (line.ComDataWaiting()) {
      got.push_back(static_cast<char>(line.ComRead()));
      continue;
    }
    if (line.ComCarrierLost()) break;
    pollfd p{line.PollFd(), POLLIN, 0};
    if (p.fd < 0 || poll(&p, 1, idleMs) <= 0) break;
  }
  return got;
}

inline std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace rb::test
