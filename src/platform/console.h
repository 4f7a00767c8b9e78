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
  // The next Present draws everything, whatever the terminal shows now.
  virtual void Invalidate() {}
  // Whether a person sees the screen through this presenter now, `hidden`
  // being the console's own flag (a terminal then shows a blank screen).
  virtual bool ShowsScreen(bool hidden) const { return !hidden; }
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
  // While hidden it shows a blank screen; the text screen itself keeps
  // following everything written, so showing it again draws the whole
  // current screen at once.
  void Present() {
    if (presenter_) presenter_->Present(hidden_ ? Blank() : screen_);
  }
  void Bell() {
    if (presenter_) presenter_->Bell();
  }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  bool Hidden() const { return hidden_; }
  // Someone sees the screen now: what changes on it is worth drawing at
  // once, a clock on it worth waking for.
  bool Shown() const { return presenter_ != nullptr && presenter_->ShowsScreen(hidden_); }
  // Repaints the sysop's terminal whole at the next Present.
  void RedrawAll() {
    if (presenter_) presenter_->Invalidate();
  }

 private:
  static const TextScreen& Blank() {
    static const TextScreen blank = [] {
      TextScreen t;
      t.SetCursorVisible(false);
      return t;
    }();
    return blank;
  }

  TextScreen screen_;
  AnsiInterpreter ansi_;
  ScreenPresenter* presenter_ = nullptr;
  bool hidden_ = false;
};

}  // namespace rb
