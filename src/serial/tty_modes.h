// Terminal modes for the caller's line: the raw modes the door needs (bytes
// pass untouched both ways) and a safe way to apply saved modes again.
#pragma once
#include <termios.h>

#include <cstdint>

namespace rb {

// `found` with input and output processing, echo, line editing and signal
// keys switched off, 8-bit characters, and reads that never wait.
termios RawLineModes(const termios& found);

// The modes for a serial device opened directly: raw as above, but the
// character format and speed are kept unless asked for (dataBits 5-8,
// parity 0 none / 1 odd / 2 even when dataBits or parity is nonzero, speed
// in bits per second when nonzero and a rate the system knows). flow 1 or 3
// lets the kernel do XON/XOFF, 2 or 3 RTS/CTS. HUPCL is cleared so closing
// the device never drops DTR under the BBS.
termios DirectLineModes(const termios& found, int16_t dataBits, int16_t parity, int32_t speed,
                        int16_t flow);

// tcsetattr that neither stops the door (SIGTTOU) nor gives up on EINTR.
bool ApplyTtyModes(int fd, const termios& modes);

}  // namespace rb
