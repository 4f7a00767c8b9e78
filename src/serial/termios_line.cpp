// A serial device opened directly with termios.
#include "serial/termios_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "serial/hangup_signals.h"
#include "serial/tty_modes.h"

namespace rb {

std::string SerialDevicePath(int port) {
  const std::string var = "RATBON_COM" + std::to_string(port);
  const char* named = std::getenv(var.c_str());
  if (named && *named) return named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

TermiosLine::~TermiosLine() { ComClose(); }

void TermiosLine::ComOpen(int16_t port, uint16_t&, int16_t dataBits, int16_t parity, int32_t speed,
                          int16_t flow, int16_t) {
  if (IsOpen()) ComClose();
  if (port == 0) return;
  InstallHangupHandlers();
  if (port < 0) {
    AttachLost();
    return;
  }
  fd_ = open(SerialDevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    AttachLost();
    return;
  }
  saved_ = tcgetattr(fd_, &savedModes_) == 0;
  if (saved_) ApplyTtyModes(fd_, DirectLineModes(savedModes_, dataBits, parity, speed, flow));
  hasModemLines_ = saved_;
  // Only a descriptor without terminal modes needs the flow control done here.
  Attach(fd_, fd_, !saved_ && (flow == 1 || flow == 3));
}

void TermiosLine::ComClose() {
  if (!IsOpen()) return;
  FlushBeforeClose();
  if (fd_ >= 0) {
    if (saved_) {
      // Everything as found except HUPCL: if ours is the last descriptor on
      // the device, closing it must not drop DTR and with it the call.
      termios back = savedModes_;
      back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
      ApplyTtyModes(fd_, back);
    }
    close(fd_);
    fd_ = -1;
  }
  saved_ = false;
  Detach();
}

bool TermiosLine::CarrierSignalDown() {
  if (fd_ < 0 || !hasModemLines_) return false;
  int bits = 0;
  if (ioctl(fd_, TIOCMGET, &bits) == 0) return !(bits & TIOCM_CD);
  if (errno == ENOTTY || errno == EINVAL) {
    // No modem lines (a pseudo-terminal): only hang-up and EOF tell.
    hasModemLines_ = false;
    return false;
  }
  return errno == EIO;
}

}  // namespace rb
