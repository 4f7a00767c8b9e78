// Tones through the Linux console's KDMKTONE ioctl, which sounds the PC
// speaker (or the console's beep device) for a given time and stops by
// itself, so a door killed mid-note leaves no tone running.
#include "platform/pc_speaker.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace rb {

namespace {

// The PC's timer runs at 1193182 Hz; a tone is a divisor of it.
constexpr long kTimerHz = 1193182;
constexpr int kMaxToneMs = 0xFFFF;

// Only a virtual console answers the keyboard-type query.
bool IsVirtualConsole(int fd) {
  char type = 0;
  return fd >= 0 && ioctl(fd, KDGKBTYPE, &type) == 0;
}

int OpenConsole() {
  for (const char* name : {"/dev/tty0", "/dev/tty"}) {
    int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    if (IsVirtualConsole(fd)) return fd;
    close(fd);
  }
  return -1;
}

}  // namespace

PcSpeaker::PcSpeaker(Clock& clock, std::function<void()> bell, int toneFd)
    : clock_(clock), bell_(std::move(bell)) {
  if (toneFd == kFindConsole) {
    toneFd_ = OpenConsole();
    ownsFd_ = toneFd_ >= 0;
  } else if (IsVirtualConsole(toneFd)) {
    toneFd_ = toneFd;
  }
}

PcSpeaker::~PcSpeaker() {
  if (ownsFd_) close(toneFd_);
}

void PcSpeaker::Tone(int hz, int ms) {
  if (ms <= 0) return;
  // Below 19 Hz the divisor no longer fits the timer's 16 bits: a rest.
  const long divisor = hz > 0 ? kTimerHz / hz : 0;
  if (toneFd_ >= 0 && divisor > 0 && divisor <= 0xFFFF) {
    const unsigned long arg = (static_cast<unsigned long>(std::min(ms, kMaxToneMs)) << 16) |
                              static_cast<unsigned long>(divisor);
    ioctl(toneFd_, KDMKTONE, arg);  // a console that refuses just stays silent
  }
  clock_.SleepMs(ms);
}

void PcSpeaker::Beep() {
  if (bell_) bell_();
}

}  // namespace rb
