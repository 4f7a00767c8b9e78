// Terminal mode recipes for the caller's line.
#include "serial/tty_modes.h"

#include <cerrno>
#include <csignal>

namespace rb {
namespace {

struct SpeedEntry {
  int32_t bps;
  speed_t code;
};

// Rates a BBS line may use; anything else keeps the line's speed.
constexpr SpeedEntry kSpeeds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Exact match only: a rate missing from kSpeeds, such as 14400, returns false and leaves `code`
// untouched.
bool SpeedCode(int32_t bps, speed_t& code) {
  for (const auto& e : kSpeeds) {
    if (e.bps == bps) {
      code = e.code;
      return true;
    }
  }
  return false;
}

void MakeRaw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // VMIN and VTIME of 0 make read() return at once with whatever is there, possibly nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

}  // namespace

termios RawLineModes(const termios& found) {
  termios t = found;
  MakeRaw(t);
  // Parity off and eight data bits, whatever the handed-over line used.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8 | CREAD;
  return t;
}

termios DirectLineModes(const termios& found, int16_t dataBits, int16_t parity, int32_t speed,
                        int16_t flow) {
  termios t = found;
  MakeRaw(t);
  t.c_cflag |= CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);

  if (dataBits >= 5 && dataBits <= 8) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // dataBits 7 picks kSizes[2], CS7; values outside 5-8 keep the size found.
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | kSizes[dataBits - 5];
  }
  // Parity 1 gives odd and 2 gives even; any other value, once this branch runs, means none.
  if (dataBits != 0 || parity != 0) {
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
  }
  speed_t code;
  // An unknown speed leaves the found rate in place rather than failing.
  if (speed != 0 && SpeedCode(speed, code)) {
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
  }

  const bool soft = flow == 1 || flow == 3;
  const bool hard = flow == 2 || flow == 3;
  // No else is needed: MakeRaw already cleared IXON and IXOFF.
  if (soft) {
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  if (hard) {
    t.c_cflag |= CRTSCTS;
  } else {
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  }
  return t;
}

bool ApplyTtyModes(int fd, const termios& modes) {
  // A door in a background process group would otherwise be stopped here.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  int r;
  do {
    r = tcsetattr(fd, TCSANOW, &modes);
  } while (r != 0 && errno == EINTR);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return r == 0;
}

}  // namespace rb
