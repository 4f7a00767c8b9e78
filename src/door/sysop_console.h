// What the sysop's keys do beyond simple arithmetic: the help line, the
// local display switch, the chat with the caller, the shell, and putting a
// saved screen back in front of the caller afterwards.
#pragma once
#include <cstdint>

#include "screen/scr_save.h"

namespace rb {

struct Session;

// Toggles rows 24-25 between the help line and the status line.
void HelpLine(Session& s);

// F9: the sysop's display off (the terminal shows a blank screen while the
// local screen keeps following the caller's) or on again (the whole
// current screen with a fresh status line).
void LocalDisplaySwitch(Session& s);

// F10: a chat between the sysop and the caller, both typing through
// GetInput. Only the sysop's Escape ends it; its minutes are given back.
void SysopChat(Session& s);

// F5: the sysop's command interpreter, with the caller told to wait.
void SysopShell(Session& s);

// Sends rows 1-23 of a saved screen to the caller and the local screen,
// one Display per run of equal colour, markup off.
void RepaintScreen(Session& s, const SavedScreen& buffer);

// Adds `delta` minutes to SysopTimeAdjust, stopping at the ends of its
// 16-bit range instead of wrapping.
void AdjustSysopTime(Session& s, int32_t delta);

}  // namespace rb
