// The sysop's keys. GetInput hands over every local key with LastCharCode
// set; only extended keys (scan code x 256) act here. Escape during a chat
// is GetInput's own business, since it ends that very call.
#include "door/sysop_keys.h"

#include <algorithm>
#include <cstdint>

#include "door/exit_door.h"
#include "door/state.h"
#include "door/status_line.h"
#include "door/sysop_console.h"

namespace rb {
namespace {

enum Scan : uint8_t {
  kAltX = 0x2D,
  kAltN = 0x31,
  kF3 = 0x3D,
  kF4 = 0x3E,
  kF5 = 0x3F,
  kF7 = 0x41,
  kF8 = 0x42,
  kF9 = 0x43,
  kF10 = 0x44,
  kHome = 0x47,
  kUp = 0x48,
  kLeft = 0x4B,
  kRight = 0x4D,
  kDown = 0x50,
};

void Toggle(bool& flag) { flag = !flag; }

void ToggleSwitch(Session& s, bool& flag) {
  Toggle(flag);
  s.input.HelpShown = false;
  HelpLine(s);
}

// The level has no bounds of its own; it only stops where 32 bits end.
void AdjustLevel(Session& s, int delta) {
  int64_t level = static_cast<int64_t>(s.caller.SecurityLevel) + delta;
  s.caller.SecurityLevel = static_cast<int32_t>(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
  StatusLine(s);
}

// The next-action flag only means something to PCBoard (types 1 and 2).
void ToggleNextFlag(Session& s, const char* letter) {
  if (s.caller.DropFileType == 1 || s.caller.DropFileType == 2) {
    s.caller.SysopNextFlag = s.caller.SysopNextFlag == letter ? " " : letter;
  }
  if (s.caller.LocalDisplay) StatusLine(s);
}

}  // namespace

void SysopKeys(Session& s) {
  const auto code = static_cast<uint16_t>(s.input.LastCharCode);
  if ((code & 0xFF) != 0) return;
  switch (code >> 8) {
    case kUp:
      AdjustSysopTime(s, -5);
      StatusLine(s);
      break;
    case kDown:
      AdjustSysopTime(s, 5);
      StatusLine(s);
      break;
    case kLeft: AdjustLevel(s, -1); break;
    case kRight: AdjustLevel(s, 1); break;
    case kHome: HelpLine(s); break;
    case kF3: ToggleSwitch(s, s.caller.PrinterOn); break;
    case kF4: ToggleSwitch(s, s.caller.PageBell); break;
    case kF5:
      if (!s.input.SysopScreenActive) SysopShell(s);
      break;
    case kF7: ToggleSwitch(s, s.caller.CallerAlarm); break;
    case kF8: ExitDoor(s, "Y");
    case kF9: LocalDisplaySwitch(s); break;
    case kF10:
      if (!s.input.ChatActive && !s.input.SysopScreenActive) SysopChat(s);
      break;
    case kAltX: ToggleNextFlag(s, "X"); break;
    case kAltN: ToggleNextFlag(s, "N"); break;
    default: break;
  }
}

}  // namespace rb
