// The one-line reports a sysop finds after the fact: every run that ends
// in the error trap, and every failure start-up or return meets, is also
// told in words (which node, what the door was doing with which file, the
// system's reason, the error log's two numbers) to the platform's SysopLog.
// LINTEL.ERR keeps its own line format; this is in addition to it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/caller_record.h"
#include "base/errors.h"

namespace rb {

struct Session;

// "node 2"; before the drop file has named a node, the node a PCBoard or
// Wildcat host put in PCBNODE or WCNODEID, else "node ?".
std::string NodeText(const CallerRecord& caller);

// The report of a run-time failure: "cannot read /srv/bbs/node2/DOOR.SYS:
// No such file or directory (error 53 at 30)". Without a file named by the
// failure itself, the file of the step that failed (its location number)
// is named with the failure's text; a step with no file gives
// "Overflow (error 6 at 0)".
std::string FailureMessage(const Session& s, int number, int location,
                           const std::optional<FileTrouble>& file);

// Hands a report to the sysop's log, when the run has one.
void ReportToSysop(Session& s, const std::string& message);

// The report of a score step given up after a hang-up because another
// node held the score lock `lockPath` (a full path); `account` is what
// the caller had at stake.
std::string ScoreGivenUpMessage(const CallerRecord& caller, int32_t account,
                                const std::string& lockPath);

// The steps that carry a location number in LINTEL.ERR and in the reports.
enum class StepFile {
  kNone,
  kDropFile,       // DropFilePath as it stood in the step
  kPcBoardDat,     // PCBOARD.DAT for the drop file
  kUserFile,       // the PCBoard user file PCBOARD.DAT names
  kSiblingSys,     // PCBOARD.SYS beside USERS.SYS
  kPlainBulletin,  // BulletinPath
  kNamed,          // the file named in the step's `name`
};
struct LocationStep {
  int location;
  const char* verb;   // what a report says the door could not do: "read", "write"
  const char* doing;  // what the step does, as the README's table says it
  StepFile file;
  const char* name = nullptr;  // for kNamed
};
std::span<const LocationStep> LocationSteps();

}  // namespace rb
