// What the door does when the output path reports: see DoorOutputEvents.
#include "door/input.h"
#include "door/state.h"
#include "door/status_line.h"

namespace rb {

void DoorOutputEvents::CarrierLost() { rb::CarrierLost(s_); }

void DoorOutputEvents::OutputSent() { CheckOutputWait(s_); }

void DoorOutputEvents::ScreenCleared() { StatusLine(s_); }

bool DoorOutputEvents::CallerGone() { return rb::CallerGone(s_); }

}  // namespace rb
