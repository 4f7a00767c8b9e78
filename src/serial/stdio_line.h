// The caller's line as the BBS hands it to a native door: standard input and
// output (a terminal, a socket or a pipe). It stands in for the FOSSIL
// driver: opening it answers 1954h when both ends are usable. Nothing is
// ever closed and the call is never dropped; a terminal is put in raw mode
// and given back exactly as found.
#pragma once
#include <termios.h>

#include "serial/fd_line.h"

namespace rb {

// True when `fd` can serve as the line's input (or output): it is open, of a
// kind a line can be (terminal, socket, pipe, regular file) and open for
// that direction.
bool LineFdUsable(int fd, bool forInput);

// Async-signal-safe: gives the caller's terminal its handed-over modes
// back, for a crash handler. Once; nothing when no modes are held.
void RestoreLineForSignal();

class StdioLine : public FdLine {
 public:
  explicit StdioLine(int inFd = 0, int outFd = 1);
  ~StdioLine() override;
  StdioLine(const StdioLine&) = delete;
  StdioLine& operator=(const StdioLine&) = delete;

  // port 0 opens nothing. Otherwise the line is checked and, with useFossil
  // nonzero, `io` = 1954h when usable, 0 when not. Flow 1 or 3 turns on the
  // software XON/XOFF. Speed, format and port number have no meaning here.
  void ComOpen(int16_t port, uint16_t& io, int16_t dataBits, int16_t parity, int32_t speed,
               int16_t flow, int16_t useFossil) override;
  void ComClose() override;
  // The port refresh: nothing is closed (standard input/output cannot be
  // reopened, and giving the BBS's modes back would hand the caller an
  // echoing, signal-raising line); the line is checked again and raw mode
  // applied once more, in case something else on the terminal changed it.
  void RecheckLine() override;

 private:
  struct SavedModes {
    int fd = -1;
    termios modes{};
  };
  void EnterRawModes();
  void RestoreModes();

  int inputFd_;
  int outputFd_;
  SavedModes inputModes_;
  SavedModes outputModes_;
};

}  // namespace rb
