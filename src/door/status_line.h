// The sysop's status line on rows 24-25 of the local screen, and the time
// accounting it runs first.
#pragma once

namespace rb {

struct Session;

// Time accounting (TimeLeft, MinutesInDoor, MinutesOnline), then, when the
// local display is on, the status line.
void StatusLine(Session& s);

}  // namespace rb
