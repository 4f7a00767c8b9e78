// The door's side of the drop files: the job the readers and writers get
// from the session, and what the sysop sees when a reader reports trouble.
#pragma once
#include <cstdint>

#include "door/state.h"
#include "dropfile/drop_file_job.h"

namespace rb {

// The session's caller record, held bytes and clock, with the time figures
// as they stand now.
DropFileJob DropFileJobOf(Session& s, DropFileReport* report = nullptr);

// Reads the drop file of `kind` (DropFileKind) into the session; what is
// wrong with it is shown as DoorDropFileReport shows it.
void LoadDropFile(Session& s, int16_t kind);

// On the local screen only (the caller's terminal is not set up yet):
// "Error reading System File!!" for a missing drop file, "Error reading
// PCBOARD.SYS" for one not written yet; each stays up to 4 seconds or
// until the sysop presses a key.
class DoorDropFileReport : public DropFileReport {
 public:
  explicit DoorDropFileReport(Session& s) : s_(s) {}
  void Missing(const FileTrouble& trouble) override;
  void PcBoardSysNotReady() override;

 private:
  Session& s_;
};

}  // namespace rb
