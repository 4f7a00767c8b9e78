// A loopback TCP connection for tests that hand the door a socket line:
// the door's end and the caller's, both close-on-exec.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rb {

// True with both ends open; false (nothing left open) when the machine
// refuses a loopback connection.
inline bool LoopbackTcp(int& door, int& caller) {
  door = caller = -1;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (caller >= 0 && connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
  }
  close(listener);
  if (door >= 0) return true;
  if (caller >= 0) close(caller);
  caller = -1;
  return false;
}

}  // namespace rb
