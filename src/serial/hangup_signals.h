// Hang-up signals. When a caller drops, BBS hosts send SIGHUP, then SIGTERM,
// then SIGKILL a few seconds apart; the door must see the first of them at
// once, even while it is blocked waiting, and treat it as a lost carrier so
// it still writes the drop file back. The handlers set a flag and write a
// byte to a self-pipe that every wait of the door also polls.
#pragma once

namespace rb {

// Installs the SIGHUP/SIGTERM handlers and ignores SIGPIPE (a write to a
// dead line must end in EPIPE, not kill the door). Safe to call again.
void InstallHangupHandlers();

// True once SIGHUP or SIGTERM arrived; stays true for the rest of the run.
bool HangupRequested();

// Read end of the self-pipe (readable after a hang-up signal); -1 when the
// handlers are not installed or the pipe could not be made.
int HangupPipeFd();

// Empties the self-pipe so a later poll does not wake again; the flag stays.
void DrainHangupPipe();

// Tests: forget an earlier hang-up (clears the flag and empties the pipe).
void ResetHangupForTests();

}  // namespace rb
