// The PC speaker on Linux: a tone goes to the console's tone generator when
// the door runs on a virtual console and is silent elsewhere, but always
// takes its time, so the text after a tune appears when the tune is over.
#pragma once
#include <functional>

#include "platform/clock.h"
#include "platform/services.h"

namespace rb {

class PcSpeaker : public Speaker {
 public:
  // Look for a virtual console to sound on.
  static constexpr int kFindConsole = -2;
  // Never sound, only take the time.
  static constexpr int kSilent = -1;

  // `toneFd`: kFindConsole tries /dev/tty0, then the controlling terminal,
  // and keeps whichever is a virtual console (closed again by the
  // destructor); kSilent sounds nothing; any other fd is used as given and
  // left open. A fd that is not a console stays silent. `bell` is what a
  // beep does (typically the sysop terminal's BEL); empty does nothing.
  PcSpeaker(Clock& clock, std::function<void()> bell, int toneFd = kFindConsole);
  ~PcSpeaker() override;
  PcSpeaker(const PcSpeaker&) = delete;
  PcSpeaker& operator=(const PcSpeaker&) = delete;

  void Tone(int hz, int ms) override;
  void Beep() override;

  // True when tones reach a console's tone generator.
  bool Audible() const { return toneFd_ >= 0; }

 private:
  Clock& clock_;
  std::function<void()> bell_;
  int toneFd_ = -1;
  bool ownsFd_ = false;
};

}  // namespace rb
