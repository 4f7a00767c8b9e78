// The sysop's status line: the time accounting every call performs, then
// rows 24-25 of the local screen drawn from the caller record.
#include "door/status_line.h"

#include "door/input.h"
#include "door/state.h"
#include "door/sysop_rows.h"

namespace rb {

// The time accounting runs even with the local display off: TimeCheck
// enforces the time limit from what it leaves behind.
void StatusLine(Session& s) {
  TimeAccounting(s);
  if (!s.caller.LocalDisplay) return;
  s.input.HelpShown = false;
  ShowSysopRows(s.platform.console, s.display,
                StatusRows(s.caller, s.program.ProgramTitle + s.program.ProgramVersion,
                           s.input.TimeLeft, s.platform.clock.Now()));
}

}  // namespace rb
