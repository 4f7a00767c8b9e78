/*
 * Serves the caller's line on a socket descriptor that SetFd stores before ComOpen. IsStreamSocket
 * decides whether the descriptor carries a caller, and ComOpen attaches that one descriptor for
 * both directions. ComClose flushes and detaches but leaves the descriptor open, and RecheckLine
 * calls ComCarrierLost once the descriptor no longer qualifies.
 */
#include "serial/socket_line.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

#include "serial/hangup_signals.h"

namespace rb {

bool IsStreamSocket(int fd) {
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return false;
  // A listening socket or one never connected carries no caller.
  sockaddr_storage peer{};
  socklen_t peerLen = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
}

void SocketLine::ComOpen(int16_t port, uint16_t& io, int16_t, int16_t, int32_t, int16_t flow,
                         int16_t useFossil) {
  if (IsOpen()) ComClose();
  if (port == 0) return;
  InstallHangupHandlers();
  const bool usable = IsStreamSocket(fd_);
  if (useFossil) io = usable ? kFossilSignature : 0;
  if (!usable) {
    AttachLost();
    return;
  }
  Attach(fd_, fd_, flow == 1 || flow == 3);
  // namedSocket is true here, so with the setting on auto this line always speaks telnet.
  SpeakTelnet(TelnetWanted(TelnetSetting(std::getenv("RATBON_TELNET")), fd_, true));
}

void SocketLine::ComClose() {
  if (!IsOpen()) return;
  FlushBeforeClose();
  Detach();
}

void SocketLine::RecheckLine() {
  if (!IsOpen()) return;
  if (!IsStreamSocket(fd_)) ComCarrierLost();
}

}  // namespace rb
