#include "door/input.h"

#include <cstdlib>
#include <vector>

#include "door/exit_door.h"
#include "door/init_door.h"
#include "door/key_wait.h"
#include "door/remote_keys.h"
#include "door/state.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "platform/key_decoder.h"
#include "screen/clr_eol.h"
#include "screen/display.h"
#include "screen/local_screen.h"
#include "screen/waits.h"
#include "serial/hangup_signals.h"

namespace rb {
namespace {

constexpr int kMaxWrappedLines = 20;
constexpr int16_t kDefaultKeyboardTimeout = 300;

// Key texts compare like BASIC strings: byte by byte as unsigned values, a
// shorter prefix being smaller, "" smaller than everything.
bool Greater(const std::string& a, unsigned char c) {
  if (a.empty()) return false;
  unsigned char a0 = static_cast<unsigned char>(a[0]);
  if (a0 != c) return a0 > c;
  return a.size() > 1;
}

struct LineEditor {
  Session& s;
  int16_t echoFg, echoBg;
  int16_t entryCol;
  std::vector<std::string> wrapped;
  size_t wrappedLength = 0;

  std::string& line() { return s.input.InputText; }

  size_t Held() const { return s.input.InputText.size() + wrappedLength; }

  bool WrapDue() const { return s.display.CursorCol >= 80; }

  // A 21st wrapped line would not fit: the character is refused like one
  // beyond maxLength, instead of ending the run.
  bool WrapWouldOverflow(const std::string& withChar) const {
    return wrapped.size() >= kMaxWrappedLines && withChar.find(' ') != std::string::npos;
  }

  void WordWrap() {
    if (!WrapDue()) return;
    std::string& cur = line();
    size_t i = cur.rfind(' ');
    if (i == std::string::npos) return;
    ++i;  // 1-based position of the space
    const size_t n = cur.size();
    wrapped.push_back(cur.substr(0, i));
    wrappedLength += i;
    s.display.CursorCol = static_cast<int16_t>(s.display.CursorCol - n + i);
    s.display.LiteralOutput = true;
    Display(s.out, std::string(n - i, ' '),
            {.fg = echoFg,
             .bg = echoBg,
             .row = s.display.CursorRow,
             .col = s.display.CursorCol,
             .newLine = true});
    std::string tail = cur.substr(i);
    s.display.LiteralOutput = true;
    Display(s.out, tail,
            {.fg = echoFg, .bg = echoBg, .row = s.display.CursorRow, .col = s.display.CursorCol});
    cur = tail;
  }

  void Backspace() {
    std::string& cur = line();
    if (!cur.empty()) {
      // The local screen follows the caller's even while the sysop's
      // display is off, so it always knows where the cursor goes back to.
      LocalBackspace(s.platform.console.Screen(), s.display.CursorRow, s.display.CursorCol);
      SendToCaller(s.out, "\b \b");
      cur.pop_back();
      TextScreen& scr = s.platform.console.Screen();
      scr.SetCursor(s.display.CursorRow, s.display.CursorCol);
      scr.SetCursorVisible(true);
    }
    if (cur.empty() && !wrapped.empty()) {
      cur = wrapped.back();
      wrapped.pop_back();
      s.display.CursorCol =
          static_cast<int16_t>(cur.size() + (wrapped.empty() ? static_cast<size_t>(entryCol) : 1));
      s.display.CursorRow = static_cast<int16_t>(s.display.CursorRow - 1);
      Display(s.out, "", {.fg = 15, .row = s.display.CursorRow, .col = s.display.CursorCol});
      wrappedLength = 0;
      for (const auto& w : wrapped) wrappedLength += w.size();
    }
  }
};

void RefreshPort(Session& s) {
  ComLine& com = s.platform.com;
  if (s.startup.UseFossil == 1 || s.startup.CallerSocket) {
    // The BBS's own line is never closed: closing would give back its
    // cooked modes, where the caller's keys echo and Ctrl-C kills the door;
    // a socket could not be had back at all.
    com.RecheckLine();
    CheckCarrierEvent(s);
    if (com.ComCarrierLost() != 0) CarrierLost(s);
    return;
  }
  com.SetCarrierEventArmed(false);
  com.ComClose();
  WaitSeconds(s.out, 2);
  OpenCallerLine(s);
  if (com.ComCarrierLost() == 0) {
    com.SetCarrierEventArmed(true);
    s.caller.LocalOnly = false;
    return;
  }
  CarrierLost(s);
}

}  // namespace

int32_t ClockSeconds(Clock& clock) { return SecondsOfDay(clock.Now()); }

int32_t SecondsSince(Clock& clock, int32_t mark) {
  constexpr int32_t kSecondsPerDay = 86400;
  int32_t span = ClockSeconds(clock) - mark;
  // The clock restarts at midnight; the span goes on counting.
  if (span < 0) span += kSecondsPerDay;
  return span;
}

void SetKeyCode(InputState& input, const std::string& keyText) {
  unsigned char b0 = keyText.size() > 0 ? static_cast<unsigned char>(keyText[0]) : 0;
  unsigned char b1 = keyText.size() > 1 ? static_cast<unsigned char>(keyText[1]) : 0;
  input.LastCharCode = static_cast<int16_t>(static_cast<uint16_t>(b0 | (b1 << 8)));
}

void CheckCarrierEvent(Session& s) {
  if (s.platform.com.TakeCarrierEvent()) CarrierLost(s);
  // A local run has no line to lose, but a sysop's kill or its terminal's
  // hang-up must still end it promptly.
  if (s.caller.LocalOnly && HangupRequested()) CarrierLost(s);
}

void KeyWaitWatchdogs(Session& s, KeyWait& wait) {
  TimeCheck(s, s.input.LastActivity);
  // A mark that passed while the door slept (nobody was shown the status
  // line) is served now, in the same minute: the time accounting stays as
  // current as if the door had woken for it.
  const int32_t mark = MarkDue(s.platform.clock, wait);
  if (mark >= 0) {
    StatusLine(s);
    wait.servedMark = mark;
  }
  if (s.caller.LocalOnly) CheckCarrierEvent(s);
}

Watchdog DueWatchdog(Session& s, int32_t& lastActivity) {
  if (lastActivity < 1) lastActivity = ClockSeconds(s.platform.clock);
  const int32_t idle = SecondsSince(s.platform.clock, lastActivity);
  if (s.input.KeyboardTimeout < 60) s.input.KeyboardTimeout = kDefaultKeyboardTimeout;
  if (idle > s.input.KeyboardTimeout) return Watchdog::Inactivity;
  if (s.input.TimeLeft < 2) return Watchdog::TimeLimit;
  return Watchdog::None;
}

void CheckOutputWait(Session& s) {
  if (!s.input.OutputWaitExpired || s.input.WatchdogEnding) return;
  s.input.OutputWaitExpired = false;
  // The watchdog that stopped the wait is due still (time only runs on),
  // so this ends the run the way it ends at a prompt.
  TimeCheck(s, s.input.LastActivity);
}

bool CallerGone(Session& s) {
  if (HangupRequested()) return true;
  return !s.caller.LocalOnly && s.platform.com.ComCarrierLost() != 0;
}

void TimeAccounting(Session& s) {
  int now = MinuteOfDay(s.platform.clock.Now());
  if (now < s.startup.DoorStartMinute) now += 1440;
  s.input.MinutesInDoor = static_cast<int16_t>(now - s.startup.DoorStartMinute);
  int online = now - s.caller.LogonMinute;
  if (online < 0) online += 1440;
  s.caller.MinutesOnline = static_cast<int16_t>(online);
  int left = s.caller.EntryTimeLeft - s.input.SysopTimeAdjust - s.input.MinutesInDoor;
  s.input.TimeLeft = static_cast<int16_t>(left < 1 ? 0 : (left > 32767 ? 32767 : left));
}

void TimeCheck(Session& s, int32_t& lastActivity) {
  const Watchdog due = DueWatchdog(s, lastActivity);
  const int32_t idle = SecondsSince(s.platform.clock, lastActivity);
  const int16_t limit = s.input.KeyboardTimeout;
  // From here on the run is ending: output the line does not take at once
  // is dropped rather than waited for.
  if (due != Watchdog::None) s.input.WatchdogEnding = true;
  if (due == Watchdog::Inactivity) {
    // The closing words stand on a clean screen, not over the board.
    ClrScr(s.out);
    NewLines(s.out, 2);
    std::string m = " " + std::to_string(limit / 60);
    std::string f = std::to_string((limit % 60) * 100 / 60);
    Display(s.out, "Keyboard timeout after" + m + "." + f + " minutes . . .",
            {.fg = 12, .bell = true, .newLine = true, .centre = true});
    WaitSeconds(s.out, 3);
    ExitDoor(s, "Y");
  }
  if (due == Watchdog::TimeLimit) {
    ClrScr(s.out);
    NewLines(s.out, 1);
    Display(s.out, "Sorry, but your time has expired!",
            {.fg = 12, .bell = true, .newLine = true, .centre = true});
    ExitDoor(s, "Y");
  }
  s.platform.console.Screen().SetCursor(s.display.CursorRow, s.display.CursorCol);
  // Once in each window of an idle span: the line is checked, and checking
  // it again a second later would find nothing new.
  const int window = PortRefreshWindow(idle);
  if (window != 0 && PortRefreshApplies(s.caller) &&
      !PortRefreshDone(s.input, lastActivity, window)) {
    s.input.RefreshedMark = lastActivity;
    s.input.RefreshedWindow = static_cast<int16_t>(window);
    RefreshPort(s);
  }
}

void GetInput(Session& s, const InputOptions& o) {
  const auto& [maxLength, timeOut, echoFg, echoBg, autoEnter, prompt, promptFg, promptBg, promptRow,
               promptCol, echo] = o;
  TextScreen& scr = s.platform.console.Screen();
  scr.SetCursorVisible(true);
  s.input.InputText.clear();
  s.input.LastActivity = ClockSeconds(s.platform.clock);
  const int32_t start = ClockSeconds(s.platform.clock);
  KeyWait wait(s);
  LineEditor ed{s, echoFg, echoBg, s.display.CursorCol, {}, 0};
  Display(s.out, prompt,
          {.fg = promptFg, .bg = promptBg, .row = promptRow, .col = promptCol, .markup = true});
  const int64_t limit = std::llabs(static_cast<int64_t>(timeOut));
  wait.timeOut = limit;

  for (;;) {
    KeyWaitWatchdogs(s, wait);
    std::string remote;
    // A key taken from the line, even one that types nothing, may have
    // more behind it: the next pass looks before any sleep.
    bool tookKey = false;
    if (!s.caller.LocalOnly) {
      if (s.platform.com.ComCarrierLost() != 0) CarrierLost(s);
      const CallerKey key = ReadCallerKey(s);
      CheckCarrierEvent(s);
      tookKey = key.byte != 0 || key.scan != 0;
      remote = std::string(1, static_cast<char>(key.byte));
      if (s.startup.UseFossil == 1 && remote == "*") remote.clear();
      if (!remote.empty()) SetKeyCode(s.input, remote);
      // Most terminals send DEL for their Backspace key.
      if (remote == "\x7f") remote = "\b";
      // A key the caller's terminal sent as a sequence types nothing: Delete
      // is the backspace, any other ends a wait for one key with Escape.
      if (key.scan == scan::kDelete) {
        remote = "\b";
      } else if (key.scan != 0) {
        if (maxLength == 1 && autoEnter) {
          s.input.InputText = "\x1b";
          break;
        }
        remote.clear();
      }
    }
    std::string local = s.platform.keyboard.ReadKey();
    if (local == "\x7f") local = "\b";
    const bool gotSomething = tookKey || (!remote.empty() && remote[0] != '\0') || !local.empty();

    if (remote == "\b" || local == "\b") {
      ed.Backspace();
    } else if (remote == "\r" || local == "\r") {
      break;
    } else if ((Greater(remote, 31) || Greater(local, 31)) && !Greater(remote, 127) &&
               !Greater(local, 127)) {
      s.input.LastActivity = ClockSeconds(s.platform.clock);
      s.display.LiteralOutput = true;
      // An extended local key is never typed text; the caller's character
      // stands then.
      const std::string ch = (!local.empty() && local[0] != '\0') ? local : remote;
      const bool full = maxLength > 0 && !autoEnter && ed.Held() >= static_cast<size_t>(maxLength);
      const bool wrapFull = ch.size() == 1 && static_cast<unsigned char>(ch[0]) > 31 &&
                            s.display.CursorCol + (echo ? 1 : 0) >= 80 &&
                            ed.WrapWouldOverflow(s.input.InputText + ch);
      if (full || wrapFull || ch.empty() || static_cast<unsigned char>(ch[0]) <= 31) {
        Display(s.out, "", {.fg = 15, .bell = true});
      } else {
        if (echo) Display(s.out, ch, {.fg = echoFg, .bg = echoBg});
        s.display.LiteralOutput = false;
        s.input.InputText += ch;
        ed.WordWrap();
        if (maxLength > 0 && autoEnter && ed.Held() >= static_cast<size_t>(maxLength)) break;
      }
      s.display.LiteralOutput = false;
    }

    if (!local.empty()) {
      s.input.LastActivity = ClockSeconds(s.platform.clock);
      SetKeyCode(s.input, local);
      if (s.input.ChatActive && local == "\x1b") {
        s.input.InputText = "\x1b";
        return;
      }
      SysopKeys(s);
    }

    if (timeOut != 0 && SecondsSince(s.platform.clock, start) > limit) {
      s.input.InputText = "-1";
      return;
    }
    if (!gotSomething) {
      s.platform.console.Present();
      s.platform.waiter.WaitForInput(CallerKeyWaitMs(s, MsToNextWatchdog(s, wait)));
    } else {
      // A caller who types without pause keeps this loop from its wait.
      s.platform.waiter.ServeOthers();
    }
  }

  if (s.input.NoEnterNewLine) {
    s.input.NoEnterNewLine = false;
  } else {
    NewLines(s.out, 1);
  }
  if (!ed.wrapped.empty()) {
    std::string all;
    for (const auto& w : ed.wrapped) all += w;
    s.input.InputText = all + s.input.InputText;
  }
}

void PressEnter(Session& s) {
  if (s.display.CursorRow == 23) NewLines(s.out, 1);
  const int16_t row = s.display.CursorRow;
  const int16_t col = s.display.CursorCol;
  if (s.caller.AnsiTerminal) {
    ClrEol(s.out, 23, 1, 0);
    Display(s.out, " Press (%}ENTER}) to Continue ",
            {.fg = 12, .row = 23, .col = 1, .centre = true, .markup = true});
  } else {
    if (s.display.CursorRow < 23) NewLines(s.out, 1);
    Display(s.out, std::string(27, ' ') + " Press (ENTER) to Continue ", {.fg = 15});
  }
  s.input.NoEnterNewLine = true;
  GetInput(s, {.maxLength = 80, .promptFg = 11});
  if (s.caller.AnsiTerminal) {
    ClrEol(s.out, 23, 1, 0);
    s.display.CursorRow = row;
    s.display.CursorCol = col;
  }
}

void CarrierLost(Session& s) {
  // The line is gone: nothing more may be sent, and the event must not
  // fire again while the local notice is drawn.
  s.platform.com.SetCarrierEventArmed(false);
  s.platform.com.TakeCarrierEvent();
  if (s.caller.LocalDisplay) {
    ClrScr(s.out);
    TextScreen& scr = s.platform.console.Screen();
    scr.SetCursor(10, 20);
    scr.SetColor(12, 0);
    s.platform.console.Write("Carrier lost ...");
    scr.SetColor(11, 0);
    s.platform.console.Write(" Loading " + s.startup.BoardName);
    scr.SetColor(15, 0);
  }
  ExitDoor(s, "N");
}

}  // namespace rb
