// The lock over the game's shared score files as a run takes it. While the
// caller is on the line it waits as long as another node holds the lock.
// Once the caller has hung up (a signal, or the line found lost) it waits at
// most about a second more, since the host kills a door that lingers; a lock
// not had by then ends the run as the lost carrier does: the score step is
// given up (this caller's game goes unrecorded, as after any hang-up before
// the close) and the drop file is written back. Nothing failed in the door,
// so nothing goes to LINTEL.ERR; the sysop's log is told the score is gone.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/dos_files.h"

namespace rb {

struct Session;

class ScoreLock {
 public:
  // `account` is what the caller has at stake, for the sysop's report
  // when the wait is given up.
  ScoreLock(Session& s, int32_t account);

 private:
  std::optional<FolderLock> lock_;
};

}  // namespace rb
