// The caller's line: the seven operations the door needs from a serial
// driver, plus the carrier-lost event. Output is buffered and pushed out
// before any wait (Flush); it is never reordered.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

constexpr uint16_t kFossilSignature = 0x1954;

// The door's say over output that has to wait for the caller's line (the
// line is full, or the caller said XOFF): how long is the door's business,
// as its inactivity limit and time limit keep running meanwhile.
class OutputWatch {
 public:
  virtual ~OutputWatch() = default;
  // The line has just taken some of the door's output.
  virtual void OutputTaken() = 0;
  // Asked when output starts to wait and at least once a second while it
  // does. True ends the wait: what the line has not taken is dropped.
  virtual bool StopWaiting() = 0;
};

class ComLine {
 public:
  virtual ~ComLine() = default;

  // port 0 opens nothing. With useFossil nonzero, `io` receives 1954h when
  // the line is usable; otherwise `io` is the interrupt line (ignored here).
  virtual void ComOpen(int16_t port, uint16_t& io, int16_t dataBits, int16_t parity, int32_t speed,
                       int16_t flow, int16_t useFossil) = 0;
  // Gives the line back as found; the call stays up.
  virtual void ComClose() = 0;
  virtual void ComPurge() = 0;
  virtual int16_t ComDataWaiting() = 0;
  // Next received byte, 0 when none. Never waits.
  virtual uint8_t ComRead() = 0;
  virtual int16_t ComCarrierLost() = 0;
  virtual void ComSend(std::string_view text) = 0;

  // Pushes buffered output to the line (bounded wait while flow control
  // holds it).
  virtual void Flush() = 0;
  // Readable when received data (or a hang-up) may be waiting; -1 none.
  virtual int PollFd() const { return -1; }
  // The refresh of a line that cannot be closed and reopened: check it and
  // put its modes right again, keeping the call and what was received.
  virtual void RecheckLine() {}

  // The caller is on the connected socket `fd` the host handed over, not on
  // standard input/output or a serial device: set before ComOpen, which
  // then opens that descriptor the way it opens standard input/output
  // under "/FD" (1954h only for an open socket). Nothing: no socket named.
  // A socket named is the caller's line whatever it names: one that is no
  // connected socket (-1 for a handle that is no number) is no line, and
  // never standard input, which may be the sysop's keyboard.
  virtual void SetCallerSocket(std::optional<int> fd) { callerSocket_ = fd; }
  std::optional<int> CallerSocket() const { return callerSocket_; }

  // The caller's terminal decodes UTF-8: from now on what the door sends
  // (code page 437) goes out as UTF-8, and what the caller types in UTF-8
  // comes in as CP437. Off: bytes pass as they are.
  virtual void SetCallerUtf8(bool on) { callerUtf8_ = on; }
  bool CallerUtf8() const { return callerUtf8_; }

  // Installs the door's watch over waiting output (nullptr: none; the line
  // then keeps its own bounds).
  virtual void SetOutputWatch(OutputWatch* watch) { watch_ = watch; }
  OutputWatch* Watch() const { return watch_; }

  // The carrier-lost event: armed after ComOpen; when ComSend or
  // ComDataWaiting finds the carrier down while armed, the event fires once.
  void SetCarrierEventArmed(bool armed) { armed_ = armed; }
  bool CarrierEventArmed() const { return armed_; }
  // True once after the event fired; the door then runs CarrierLost.
  bool TakeCarrierEvent() {
    bool f = fired_;
    fired_ = false;
    return f;
  }

 protected:
  void SignalCarrierLost() {
    if (armed_) fired_ = true;
  }

 private:
  bool armed_ = false;
  bool fired_ = false;
  bool callerUtf8_ = false;
  std::optional<int> callerSocket_;
  OutputWatch* watch_ = nullptr;
};

// Tests: a line whose far end is a script.
class FakeComLine : public ComLine {
 public:
  void ComOpen(int16_t port, uint16_t& io, int16_t, int16_t, int32_t, int16_t,
               int16_t useFossil) override {
    ++opens;
    open_ = port != 0;
    if (useFossil) io = fossilAnswer;
  }
  void ComClose() override {
    ++closes;
    open_ = false;
  }
  void ComPurge() override { input.clear(); }
  int16_t ComDataWaiting() override {
    if (carrierDown) {
      SignalCarrierLost();
      return 0;
    }
    return input.empty() ? 0 : -1;
  }
  uint8_t ComRead() override {
    if (input.empty()) return 0;
    uint8_t c = static_cast<uint8_t>(input.front());
    input.pop_front();
    return c;
  }
  int16_t ComCarrierLost() override { return open_ && carrierDown ? -1 : 0; }
  void ComSend(std::string_view text) override {
    if (!open_) return;
    if (carrierDown) {
      SignalCarrierLost();
      return;
    }
    sent.append(text);
    // A terminal answers every cursor-position request.
    if (!cursorAnswer.empty() && text.find("\x1b[6n") != std::string_view::npos) Type(cursorAnswer);
  }
  void Flush() override {}
  void RecheckLine() override { ++rechecks; }

  void Type(std::string_view s) { input.insert(input.end(), s.begin(), s.end()); }
  bool IsOpen() const { return open_; }

  std::string sent;
  std::deque<char> input;
  // Typed back whenever a cursor-position request goes out; empty: none.
  std::string cursorAnswer;
  bool carrierDown = false;
  uint16_t fossilAnswer = kFossilSignature;
  int opens = 0;
  int closes = 0;
  int rechecks = 0;

 private:
  bool open_ = false;
};

}  // namespace rb
