// The common body of the lines that talk to file descriptors (the BBS's
// standard input/output, a serial device): the receive buffer, the output
// buffer, software XON/XOFF, and how a lost carrier is found (hang-up or end
// of file on the input, a failed write, a hang-up signal, or the backend's
// carrier-detect signal). Backends only say which descriptors to use and how
// to give them back.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "serial/com.h"
#include "serial/telnet_codec.h"

namespace rb {

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
// Output collects until this much is pending, then goes out; Flush sends the rest.
constexpr size_t kSendThreshold = 4096;
// Received bytes the door has not read yet, beyond this, are dropped like a
// UART overrun (only a flood gets here; it keeps every call bounded).
constexpr size_t kReceiveLimit = 64 * 1024;
// Without the door's watch (OutputWatch), the line bounds its own waits:
// after XOFF, sending waits this long for XON, then takes the XON as lost;
// and a line that accepts no output at all for this long has its pending
// output dropped, so a stalled far end cannot hold the door forever. With
// the watch, the door's inactivity and time limits decide instead.
constexpr int kFlowHoldLimitMs = 30000;
constexpr int kWriteStallLimitMs = 30000;

// What has been received and not read, and whether the far end said XOFF.
struct ReceiveState {
  std::deque<uint8_t> data;
  bool paused = false;
};

// Sorts received bytes: with software flow control XOFF pauses and XON
// resumes sending and neither is kept; everything else is kept up to `limit`.
void AcceptReceived(std::string_view bytes, bool softFlow, ReceiveState& state,
                    size_t limit = kReceiveLimit);

class FdLine : public ComLine {
 public:
  ~FdLine() override;
  void ComPurge() override;
  int16_t ComDataWaiting() override;
  uint8_t ComRead() override;
  int16_t ComCarrierLost() override;
  void ComSend(std::string_view text) override;
  void Flush() override;
  int PollFd() const override;

  bool IsOpen() const { return open_; }
  // Tests shorten the wait for XON.
  void SetFlowHoldLimitMs(int ms) { flowHoldLimitMs_ = ms; }

 protected:
  // The door opened the line on these descriptors (they may be the same).
  void Attach(int inFd, int outFd, bool softFlow);
  // The door opened a line that cannot be used: it reports the carrier lost.
  void AttachLost();
  // Sends what is pending (bounded) before the backend gives the line back.
  void FlushBeforeClose();
  void Detach();
  // From now on the line speaks telnet (after Attach; the door's opening
  // offers go out with its next output), or, false, carries bytes as they
  // are.
  void SpeakTelnet(bool on);
  bool SpeaksTelnet() const { return telnet_ != nullptr; }
  // Backends with a carrier-detect signal report it down here.
  virtual bool CarrierSignalDown() { return false; }

 private:
  void Drain();
  bool FindLost();
  void NoteCarrierLost();
  void WriteOut();
  void WaitForLine(bool wantWrite, int timeoutMs);
  ssize_t WriteSome();

  bool open_ = false;
  bool lost_ = false;
  bool eventSent_ = false;
  bool softFlow_ = false;
  int inFd_ = -1;
  int outFd_ = -1;
  bool inSocket_ = false;
  bool outSocket_ = false;
  bool outToggleNonBlock_ = false;
  int flowHoldLimitMs_ = kFlowHoldLimitMs;
  ReceiveState rx_;
  std::string tx_;  // as it goes on the wire
  std::unique_ptr<TelnetCodec> telnet_;
};

}  // namespace rb
