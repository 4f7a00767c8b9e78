/*
 * Ends the run when the drop file named in the caller record is absent. It keeps the file's
 * trouble, shows a local notice, waits, then throws.
 */
#include "door/check_drop_file.h"

#include <utility>

#include "door/errors.h"
#include "door/state.h"
#include "platform/dos_files.h"
#include "screen/helpers.h"

namespace rb {

void CheckDropFile(Session& s, int lineNumber) {
  if (DosFileExists(s.caller.DropFilePath)) return;
  // The reason now, before the wait: the BBS may write the file meanwhile.
  FileTrouble trouble{"read", FullDosPath(s.caller.DropFilePath),
                      DosFileProblem(s.caller.DropFilePath)};
  // With no problem found, a plain reason fills the trouble, so the RunError never carries an
  // empty reason.
  if (trouble.reason.empty()) trouble.reason = "it was not there when the door looked";
  TextScreen& scr = s.platform.console.Screen();
  scr.SetWindow(1, 25);
  scr.SetColor(7, 0);
  scr.ClearWindow();
  scr.SetCursor(19, 20);
  scr.SetColor(12, 0);
  s.platform.console.Write("Error reading System File!!");
  scr.SetColor(15, 0);
  // The notice stays up to 4 seconds or until a key, and only then does the throw end the run.
  WaitSecondsOrKey(s, 4);
  throw RunError(fail::kFileNotFound, lineNumber, std::move(trouble));
}

}  // namespace rb
