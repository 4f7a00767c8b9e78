// Chooses and forwards to the caller's line backend.
#include "serial/system_line.h"

namespace rb {

SystemComLine::SystemComLine(int inFd, int outFd) : stdio_(inFd, outFd) {}

void SystemComLine::BeginCall() { active_->SetCarrierEventArmed(CarrierEventArmed()); }

void SystemComLine::EndCall() {
  if (active_->TakeCarrierEvent()) SignalCarrierLost();
}

void SystemComLine::ComOpen(int16_t port, uint16_t& io, int16_t dataBits, int16_t parity,
                            int32_t speed, int16_t flow, int16_t useFossil) {
  // A named caller socket wins over /FD; useFossil then only decides whether the socket backend
  // fills in the answer in `io`.
  ComLine* next = CallerSocket() ? static_cast<ComLine*>(&socket_)
                  : useFossil    ? static_cast<ComLine*>(&stdio_)
                                 : &direct_;
  // Set again on every open; with no caller socket the socket backend holds -1, which
  // IsStreamSocket rejects.
  socket_.SetFd(CallerSocket().value_or(-1));
  // Only a different earlier backend is closed here; reopening the same one is left to its own
  // ComOpen, which closes itself first.
  if (active_ && active_ != next) active_->ComClose();
  active_ = next;
  BeginCall();
  active_->ComOpen(port, io, dataBits, parity, speed, flow, useFossil);
  EndCall();
}

void SystemComLine::ComClose() {
  if (!active_) return;
  BeginCall();
  active_->ComClose();
  EndCall();
}

void SystemComLine::ComPurge() {
  // Decoded keys are dropped even with no backend open, so no key typed before a purge is read
  // after it.
  decoded_.clear();
  utf8Keys_.Reset();
  if (!active_) return;
  BeginCall();
  active_->ComPurge();
  EndCall();
}

void SystemComLine::DecodeWaiting() {
  // Reads one byte per pass and stops as soon as a key is decoded or the backend has nothing
  // waiting.
  while (decoded_.empty() && active_->ComDataWaiting() != 0) {
    utf8Keys_.Feed(active_->ComRead(), decoded_);
  }
}

int16_t SystemComLine::ComDataWaiting() {
  if (!active_) return 0;
  BeginCall();
  int16_t r = 0;
  if (CallerUtf8()) {
    DecodeWaiting();
    // -1 says only that a key is waiting, not how many.
    r = decoded_.empty() ? 0 : -1;
  } else {
    r = active_->ComDataWaiting();
  }
  EndCall();
  return r;
}

uint8_t SystemComLine::ComRead() {
  if (!active_) return 0;
  BeginCall();
  uint8_t r = 0;
  if (CallerUtf8()) {
    DecodeWaiting();
    // With nothing decoded the read returns 0.
    if (!decoded_.empty()) {
      r = decoded_.front();
      decoded_.pop_front();
    }
  } else {
    r = active_->ComRead();
  }
  EndCall();
  return r;
}

int16_t SystemComLine::ComCarrierLost() {
  if (!active_) return 0;
  BeginCall();
  const int16_t r = active_->ComCarrierLost();
  EndCall();
  return r;
}

void SystemComLine::ComSend(std::string_view text) {
  if (!active_) return;
  BeginCall();
  if (CallerUtf8()) {
    active_->ComSend(Cp437ToUtf8Text(text));
  } else {
    active_->ComSend(text);
  }
  EndCall();
}

void SystemComLine::SetCallerUtf8(bool on) {
  ComLine::SetCallerUtf8(on);
  // Keys decoded under the old setting, and the reader's state, are dropped.
  decoded_.clear();
  utf8Keys_.Reset();
}

void SystemComLine::Flush() {
  if (!active_) return;
  BeginCall();
  active_->Flush();
  EndCall();
}

void SystemComLine::RecheckLine() {
  if (!active_) return;
  BeginCall();
  active_->RecheckLine();
  EndCall();
}

void SystemComLine::SetOutputWatch(OutputWatch* watch) {
  ComLine::SetOutputWatch(watch);
  // Every backend gets the watch, so a later ComOpen that switches backend keeps it.
  stdio_.SetOutputWatch(watch);
  direct_.SetOutputWatch(watch);
  socket_.SetOutputWatch(watch);
}

int SystemComLine::PollFd() const { return active_ ? active_->PollFd() : -1; }

}  // namespace rb
