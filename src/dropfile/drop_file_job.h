// What the drop-file readers and writers work on: the caller record they
// fill and give back, the bytes held for the writer, the clock (today's
// date for the readers, the time of day for the writers), the door's time
// figures the BBS gets back, and whom to tell about a file that is not
// there. Readers and writers draw nothing and never wait: the program
// running them decides what the sysop sees and for how long.
#pragma once
#include <cstdint>

#include "base/caller_record.h"
#include "base/drop_file_held.h"
#include "base/errors.h"
#include "platform/clock.h"

namespace rb {

// What the readers tell the program running them, before they end the
// read; nothing by default.
class DropFileReport {
 public:
  virtual ~DropFileReport() = default;
  // The drop file is not there or does not open; the reader then fails
  // with 53 (file not found) at its own location, carrying `trouble`.
  virtual void Missing(const FileTrouble& /*trouble*/) {}
  // A USERS.SYS door found the PCBOARD.SYS beside it too short to be a
  // call (the BBS may not have written it yet); the reader then ends the
  // run with DoorExit, touching nothing.
  virtual void PcBoardSysNotReady() {}
};

// The door's figures the writers put into the files.
struct DropFileTimes {
  int16_t TimeLeft = 0;         // minutes
  int16_t SysopTimeAdjust = 0;  // minutes the sysop took away (USERS.SYS)
};

struct DropFileJob {
  CallerRecord& caller;
  DropFileHeld& held;
  Clock& clock;
  DropFileTimes times{};
  DropFileReport* report = nullptr;
};

}  // namespace rb
