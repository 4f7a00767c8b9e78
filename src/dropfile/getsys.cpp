// Which reader a drop-file path calls for, and running it.
#include "dropfile/getsys.h"

#include <array>
#include <string>

#include "door/numbers.h"
#include "door/state.h"
#include "dropfile/callinfo.h"
#include "dropfile/door32.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/gtuser.h"
#include "dropfile/pcboard.h"
#include "dropfile/sfdoors.h"
#include "dropfile/tribbs.h"
#include "dropfile/userinfo.h"

namespace rb {

namespace {

struct KindRow {
  const char* ending;
  int16_t kind;
};

// Tested in this order; the first match decides. DORINFO sits between the
// exact endings because any DORINFOx.DEF digit is allowed.
constexpr std::array<KindRow, 4> kBeforeDorInfo = {{
    {"PCBOARD.SYS", 1},
    {"USERS.SYS", 2},
    {"DOOR.SYS", 3},
    {"CALLINFO.BBS", 4},
}};
constexpr std::array<KindRow, 5> kAfterDorInfo = {{
    {"SFDOORS.DAT", 7},
    {"USERINFO.DAT", 8},
    {"GTUSER.BBS", 9},
    {"TRIBBS.SYS", 10},
    {"DOOR32.SYS", 11},
}};

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int16_t DropFileKind(std::string_view upperPath) {
  const std::string path = UpperCase(upperPath);
  for (const KindRow& row : kBeforeDorInfo) {
    if (EndsWith(path, row.ending)) return row.kind;
  }
  std::string_view tail(path);
  if (tail.size() > 12) tail = tail.substr(tail.size() - 12);
  if (tail.find("DORINFO") != std::string_view::npos) return 6;
  for (const KindRow& row : kAfterDorInfo) {
    if (EndsWith(path, row.ending)) return row.kind;
  }
  return 0;
}

void ReadDropFile(Session& s, int16_t kind) {
  switch (kind) {
    case 1: ReadPcBoardSys(s); break;
    case 2: ReadUsersSys(s); break;
    case 3: ReadDoorSys(s); break;
    case 4: ReadCallInfo(s); break;
    case 6: ReadDorInfo(s); break;
    case 7: ReadSfDoors(s); break;
    case 8: {
      // USERINFO.DAT only adds to the DOOR.SYS in the same folder.
      std::string path = s.caller.DropFilePath;
      size_t keep = path.size() >= 12 ? path.size() - 12 : 0;
      s.caller.DropFilePath = path.substr(0, keep) + "DOOR.SYS";
      try {
        ReadDoorSys(s);
      } catch (...) {
        s.caller.DropFilePath = path;
        throw;
      }
      s.caller.DropFilePath = path;
      ReadUserInfo(s);
      break;
    }
    case 9: ReadGtUser(s); break;
    case 10: ReadTriBbs(s); break;
    case 11: ReadDoor32Sys(s); break;
    default: break;  // start-up reports a path of no known kind itself
  }
}

}  // namespace rb
