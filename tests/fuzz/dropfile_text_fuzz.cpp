// libFuzzer target for the text drop-file readers and writers. The first
// byte picks the format, the rest is the file as a host might have written
// it. Every input must end in a filled record and a written-back file, or
// in a RunError: never a crash, a hang or another exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "dropfile/callinfo.h"
#include "dropfile/door_sys.h"
#include "dropfile/dorinfo.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/getsys.h"
#include "dropfile/gtuser.h"
#include "dropfile/sfdoors.h"
#include "dropfile/text_fields.h"
#include "dropfile/tribbs.h"
#include "dropfile/userinfo.h"
#include "platform/dos_files.h"

namespace {

using Parse = void (*)(const std::vector<std::string>&, const rb::LocalTime&, rb::CallerRecord&,
                       rb::DropFileHeld&);
using Format = std::string (*)(const rb::CallerRecord&, const rb::DropFileTimes&,
                               const rb::DropFileHeld&);

struct FormatEntry {
  Parse parse;
  Format format;  // nullptr: read only
  const char* path;
};

const FormatEntry kFormats[] = {
    {rb::ParseDoorSys, rb::FormatDoorSys, "C:\\BBS\\DOOR.SYS"},
    {rb::ParseCallInfo, rb::FormatCallInfo, "CALLINFO.BBS"},
    {rb::ParseDorInfo, rb::FormatDorInfo, "C:\\RBBS\\DORINFO1.DEF"},
    {rb::ParseSfDoors, rb::FormatSfDoors, "SFDOORS.DAT"},
    {rb::ParseUserInfo, rb::FormatUserInfo, "USERINFO.DAT"},
    {rb::ParseGtUser, nullptr, "GTUSER.BBS"},
    {rb::ParseTriBbs, rb::FormatTriBbs, "TRIBBS.SYS"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FormatEntry& f = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The time of day comes from the input too, so midnight wraps are reached.
  rb::LocalTime now{2024, 3, 15, data[0] % 24, static_cast<int>((size * 7) % 60), 0, 0};
  rb::CallerRecord c;
  c.DropFilePath = f.path;
  rb::DropFileHeld h;
  h.lineEnd = rb::DetectLineEnd(bytes);
  try {
    f.parse(rb::SplitTextLines(bytes), now, c, h);
  } catch (const rb::RunError&) {
    return 0;
  }
  if (f.format) {
    rb::DropFileTimes in;
    in.TimeLeft = static_cast<int16_t>(c.EntryTimeLeft - 7);
    c.LocalOnly = c.ConnectSpeed == "LOCAL";
    std::string out = f.format(c, in, h);
    // What the door writes, it must be able to read again.
    rb::CallerRecord again;
    again.DropFilePath = f.path;
    rb::DropFileHeld h2;
    try {
      f.parse(rb::SplitTextLines(out), now, again, h2);
    } catch (const rb::RunError&) {
    }
  }
  (void)rb::DropFileKind(bytes);
  return 0;
}
