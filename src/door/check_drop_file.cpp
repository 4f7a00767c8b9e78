#include "door/check_drop_file.h"

#include "door/errors.h"
#include "door/state.h"
#include "platform/dos_files.h"

namespace rb {

void CheckDropFile(Session& s, int lineNumber) {
  if (DosFileExists(s.caller.DropFilePath)) return;
  // The sysop's notice is drawn by the door framework's screen code.
  throw RunError(fail::kFileNotFound, lineNumber);
}

}  // namespace rb
