// The sysop's monitor: the local TextScreen mirrored onto a real terminal
// with plain ANSI/xterm sequences (no terminfo; BBS hosts hand doors TERM
// values like "dumb" or none at all). Only what changed is drawn.
//
// The terminal is left as found on every way out: the destructor, an
// atexit hook, and RestoreForSignal for a signal handler. The main screen
// is drawn on, not the alternate one, so the door's last screen (an error
// report, say) stays readable after it ends; the cursor is then put below
// it.
//
// A terminal that changes its size (SIGWINCH) is repainted whole; one
// smaller than 80 x 25 shows a notice saying so instead of the screen.
#pragma once
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/text_screen.h"

namespace rb {

// The bytes that turn a terminal showing `last` into one showing `next`.
// No `last` (nullptr) draws everything. Cells are sent as runs in UTF-8,
// each run positioned once and the colour sent only when it changes; then
// the cursor is placed and shown or hidden. An unchanged screen gives "".
// Expects auto-wrap off, so the last cell of row 25 does not scroll.
std::string RenderDiff(const TextScreen* last, const TextScreen& next);

// The SGR sequence for a PC attribute: bright as bold, blink as 5.
std::string SgrForAttr(uint8_t attr);

// What a terminal smaller than 80 x 25 shows instead of the screen: a
// cleared screen saying so, each line cut to `cols`.
std::string TooSmallNotice(int rows, int cols);

// The modes of a sysop's terminal while the door draws on it, from the
// modes it had (`saved`): keys arrive byte by byte, unechoed, with no
// signals or flow control taken out of them; reads never wait (VMIN 0).
// Output processing stays on, so a stray message from elsewhere still
// starts its lines right.
termios SysopKeyModes(const termios& saved);

class SysopTerminal : public ScreenPresenter {
 public:
  // Takes over the terminal on `fd` (not owned): raw mode for the keyboard
  // that reads the same fd, auto-wrap off. A descriptor that is no terminal
  // is only drawn on. One SysopTerminal at a time.
  explicit SysopTerminal(int fd);
  ~SysopTerminal() override;
  SysopTerminal(const SysopTerminal&) = delete;
  SysopTerminal& operator=(const SysopTerminal&) = delete;

  void Present(const TextScreen& screen) override;
  void Bell() override;
  // Cooked mode, colours reset, cursor shown, screen cleared: for a shell.
  void Suspend() override;
  // Raw again; the next Present redraws everything.
  void Resume() override;
  // The next Present draws everything (the sysop's R)edraw).
  void Invalidate() override;

  // False once a write failed for good (the terminal went away); drawing
  // then stops quietly.
  bool Usable() const { return !broken_; }

  // Async-signal-safe: writes the prepared reset bytes and restores the
  // saved terminal modes of the live SysopTerminal, once. Also run at exit.
  static void RestoreForSignal();

 private:
  void EnterRaw();
  void MeasureSize();
  bool TooSmall() const;
  // Never waits: what the terminal cannot take now is dropped (stale_).
  void Write(std::string_view bytes);
  bool Writable() const;

  int fd_;
  int ownWriteFd_ = -1;
  bool suspended_ = false;
  bool broken_ = false;
  bool stale_ = false;  // output was dropped: the next Present draws whole
  std::optional<TextScreen> last_;
  int rows_ = 0;  // the terminal's size; 0 when it does not say
  int cols_ = 0;
  bool noticeShown_ = false;  // the too-small notice is on the terminal
};

}  // namespace rb
