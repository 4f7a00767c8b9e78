// USERINFO.DAT reader and writer.
#include "dropfile/userinfo.h"

#include "base/numbers.h"
#include "dropfile/text_fields.h"
#include "dropfile/text_file_io.h"

namespace rb {

void ParseUserInfo(const std::vector<std::string>& lines, const LocalTime& /*now*/, CallerRecord& c,
                   DropFileHeld& h) {
  // Trimmed, with missing lines empty, so at(1) to at(19) are always valid.
  std::vector<std::string> L = TakeLines(lines, kUserInfoLines);
  auto at = [&L](size_t n) -> std::string& { return L[n - 1]; };

  c.UserName = at(1);
  c.ConnectSpeed = at(2);
  // 3-4: held
  c.ErrorCorrecting = at(5) == "Y";
  // 6: logon time, "HH:MM" first
  SetLogonClock(TrimBlanks(at(6).substr(0, 5)), c);
  // 7: held
  c.EntryTimeLeft = IntOf(at(8));
  // 9: held
  at(10) = HeldInt(at(10));
  at(11) = HeldInt(at(11));
  // 12: held
  at(13) = HeldInt(at(13));
  // 14: held; 15: alias; 16: held
  at(17) = HeldLong(at(17));
  at(18) = HeldLong(at(18));
  // 19: held
  h.lines = std::move(L);
}

std::string FormatUserInfo(const CallerRecord& c, const DropFileTimes& in, const DropFileHeld& h) {
  auto held = [&h](size_t n) { return LineAt(h.lines, n); };
  std::vector<std::string> out = {
      c.UserName,
      c.ConnectSpeed,
      held(3),
      held(4),
      c.ErrorCorrecting ? "Y" : "N",
      held(6),
      held(7),
      NumberText(in.TimeLeft),
      held(9),
      held(10),
      held(11),
      held(12),
      held(13),
      held(14),
      held(15),
      held(16),  // 15 is the alias
      held(17),
      held(18),
      TrimBlanks(held(19)),
  };
  return JoinLines(out, h.lineEnd);
}

void ReadUserInfo(const DropFileJob& job) {
  // The type is set before the guarded read, so PutSys and RemoveDropFileTemporaries treat the run
  // as USERINFO.DAT even if the read then fails.
  job.caller.DropFileType = 8;
  GuardedStep(kReadUserInfoLine, [&] {
    std::vector<std::string> lines = LoadDropFileLines(job, kReadUserInfoLine);
    ParseUserInfo(lines, job.clock.Now(), job.caller, job.held);
  });
}

void WriteUserInfo(const DropFileJob& job) {
  GuardedStep(kWriteUserInfoLine, [&] {
    SaveDropFile(job, FormatUserInfo(job.caller, job.times, job.held), kWriteUserInfoLine);
  });
}

}  // namespace rb
