#include "door/status_line.h"

#include "door/input.h"
#include "door/state.h"

namespace rb {

// Placeholder until the sysop console lands: the time accounting only.
void StatusLine(Session& s) { TimeAccounting(s); }

}  // namespace rb
