// The caller's line on a serial device driven directly (the door run without
// "/FD"): port N is the device named by RATBON_COM<N>, else /dev/ttyS<N-1>.
// The kernel does the flow control; carrier is the device's CD line where it
// has modem lines. A device that cannot be opened reports the carrier lost.
#pragma once
#include <termios.h>

#include <string>

#include "serial/fd_line.h"

namespace rb {

// The device for port N (N >= 1).
std::string SerialDevicePath(int port);

class TermiosLine : public FdLine {
 public:
  TermiosLine() = default;
  ~TermiosLine() override;
  TermiosLine(const TermiosLine&) = delete;
  TermiosLine& operator=(const TermiosLine&) = delete;

  // `io` (the interrupt line) has no meaning here and is left alone;
  // useFossil is ignored.
  void ComOpen(int16_t port, uint16_t& io, int16_t dataBits, int16_t parity, int32_t speed,
               int16_t flow, int16_t useFossil) override;
  void ComClose() override;

 protected:
  bool CarrierSignalDown() override;

 private:
  int fd_ = -1;
  bool saved_ = false;
  termios savedModes_{};
  bool hasModemLines_ = false;
};

}  // namespace rb
