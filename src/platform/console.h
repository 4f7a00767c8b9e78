// The local console: the text screen, the ANSI interpreter behind the
// console-device writes, and (when a sysop is watching) a presenter that
// mirrors the screen onto a real terminal.
#pragma once
#include <string_view>

#include "platform/ansi_interpreter.h"
#include "platform/text_screen.h"

namespace rb {

// Mirrors a TextScreen somewhere a person can see it.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  // Draw what changed since the last call.
  virtual void Present(const TextScreen& screen) = 0;
  virtual void Bell() {}
  // Hand the terminal to another program (the sysop's shell) and take it
  // back; Resume redraws everything.
  virtual void Suspend() {}
  virtual void Resume() {}
};

class LocalConsole {
 public:
  LocalConsole() : ansi_(screen_) {}
  TextScreen& Screen() { return screen_; }
  const TextScreen& Screen() const { return screen_; }
  // Output through the console device: rendered by the ANSI interpreter.
  void Write(std::string_view bytes) { ansi_.Feed(bytes); }
  void SetPresenter(ScreenPresenter* p) { presenter_ = p; }
  ScreenPresenter* Presenter() const { return presenter_; }
  // Brings the sysop's terminal up to date (called before every wait).
  void Present() {
    if (presenter_) presenter_->Present(screen_);
  }
  void Bell() {
    if (presenter_) presenter_->Bell();
  }

 private:
  TextScreen screen_;
  AnsiInterpreter ansi_;
  ScreenPresenter* presenter_ = nullptr;
};

}  // namespace rb
