// The door's watch over output that waits for the caller's line. A caller
// whose terminal stops reading (a dead connection nobody hung up) or who
// paused the door with XOFF and never resumed would otherwise hold the node
// for as long as the door cares to wait. So the line taking output counts as
// activity, like a key, and while output waits the inactivity limit and the
// time limit keep running; when either is due the wait ends, what the line
// has not taken is dropped, and the run ends through that watchdog's own
// ending at its next step. A slow reader keeps taking bytes and is never
// cut off.
#pragma once

namespace rb {

struct Session;

// Installs the watch on the session's line (kept by the session).
void InstallLineWatch(Session& s);

}  // namespace rb
