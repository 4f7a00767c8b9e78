// The drop-file writer chosen by the kind of file that was read.
#include <utility>

#include "dropfile/callinfo.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/getsys.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_records.h"
#include "dropfile/sfdoors.h"
#include "dropfile/tribbs.h"
#include "dropfile/userinfo.h"
#include "platform/dos_files.h"

namespace rb {

namespace {

// The run matched, stored and showed the caller's names cleaned; for the
// length of the write the record holds them as the BBS wrote them, so the
// BBS gets its own bytes back.
class NamesAsTheBbsWroteThem {
 public:
  explicit NamesAsTheBbsWroteThem(const DropFileJob& job) : job_(job) { Swap(); }
  ~NamesAsTheBbsWroteThem() { Swap(); }
  NamesAsTheBbsWroteThem(const NamesAsTheBbsWroteThem&) = delete;
  NamesAsTheBbsWroteThem& operator=(const NamesAsTheBbsWroteThem&) = delete;

 private:
  void Swap() {
    if (job_.held.userName) std::swap(job_.caller.UserName, *job_.held.userName);
    if (job_.held.firstName) std::swap(job_.caller.FirstName, *job_.held.firstName);
  }
  const DropFileJob& job_;
};

}  // namespace

bool PutSys(const DropFileJob& job) {
  const NamesAsTheBbsWroteThem names(job);
  switch (job.caller.DropFileType) {
    case 1: WritePcBoardSys(job); return true;
    case 2: WriteUsersSys(job); return true;
    case 3: WriteDoorSys(job); return true;
    case 4: WriteCallInfo(job); return true;
    case 5: return true;  // a kind no reader produces: nothing to write
    case 6: WriteDorInfo(job); return true;
    case 7: WriteSfDoors(job); return true;
    case 8: WriteUserInfo(job); return true;  // the DOOR.SYS beside it is not
    case 9: return true;                      // GTUSER.BBS is not expected back
    case 10: WriteTriBbs(job); return true;
    case 11: return true;  // DOOR32.SYS hosts never read it back
    default: return false;
  }
}

void RemoveDropFileTemporaries(const DropFileJob& job) {
  const std::string& path = job.caller.DropFilePath;
  switch (job.caller.DropFileType) {
    case 2:  // USERS.SYS, and the PCBOARD.SYS beside it
      RemoveStaleTemporariesOf(pcb::ReplaceTail(path, 9, "PCBOARD.SYS"), true);
      RemoveStaleTemporariesOf(path, true);
      break;
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 10: RemoveStaleTemporariesOf(path, true); break;
    default: break;  // nothing is written back
  }
}

}  // namespace rb
