// libFuzzer entry for the PCBoard record parsers and patchers: the fuzz
// bytes are taken as PCBOARD.SYS, PCBOARD.DAT, a user file and USERS.SYS in
// turn, and whatever was read is patched back. A RunError is the one
// acceptable way to refuse bytes; anything else escaping is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/errors.h"
#include "base/pcboard_held.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard_records.h"
#include "platform/dos_files.h"

namespace {

template <typename F>
void Refusable(F&& f) {
  try {
    f();
  } catch (const rb::RunError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  for (int16_t type : {rb::pcb::kTypePcBoardSys, rb::pcb::kTypeUsersSys}) {
    rb::CallerRecord c;
    rb::PcBoardHeld h;
    Refusable([&] {
      if (rb::pcb::ParsePcBoardSys(bytes, type, c, h, 50)) {
        rb::pcb::PatchPcBoardSys(h, c, c.EntryTimeLeft, type, 9921);
      }
    });
    Refusable([&] {
      rb::pcb::ParseUserRecord(bytes, type, c, h, 70);
      auto record = rb::pcb::PatchUserRecord(h, c, 9920);
      rb::pcb::SpliceUserRecord(bytes, record, c.UserRecordNumber, 9920);
    });
    Refusable([&] {
      rb::pcb::ParseUsersSys(bytes, c, h);
      rb::pcb::PatchUsersSys(h, c, static_cast<int16_t>(size), "12:34");
    });
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Refusable([&] { rb::pcb::PcBoardDatUserFile(rb::SplitTextLines(text)); });
  rb::pcb::ExpiryJulian(text.substr(0, 6));
  return 0;
}
