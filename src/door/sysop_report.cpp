/*
 * Turns a failure's error number and location number into one line for the sysop's log, naming the
 * node and, where it can, the file involved. The kSteps table links each location number to a verb
 * and a kind of file; StepFilePath resolves that kind to a path from the current session.
 * FailureMessage picks the most specific wording it can build, and ReportToSysop hands the
 * finished line, prefixed by NodeText, to the log. ScoreGivenUpMessage builds the separate report
 * for a score step abandoned after a hang-up.
 */
#include "door/sysop_report.h"

#include <algorithm>
#include <cstdlib>

#include "door/exit_door.h"
#include "door/state.h"
#include "dropfile/pcboard_records.h"
#include "platform/dos_files.h"

namespace rb {
namespace {

// Location 0 has its own entry, so an unnumbered step is still found. It names no file and falls
// through to the bare wording.
constexpr LocationStep kSteps[] = {
    {0, "use", "a step without a number of its own", StepFile::kNone},
    {10, "read", "reading the door configuration file named on the command line", StepFile::kNone},
    {20, "read", "reading CALLINFO.BBS", StepFile::kDropFile},
    {30, "read", "reading DOOR.SYS (also the one beside USERINFO.DAT)", StepFile::kDropFile},
    {40, "read", "reading DORINFOx.DEF", StepFile::kDropFile},
    {45, "read", "reading GTUSER.BBS", StepFile::kDropFile},
    {50, "read", "reading PCBOARD.SYS", StepFile::kDropFile},
    {60, "read", "reading PCBOARD.DAT (for PCBOARD.SYS or USERS.SYS)", StepFile::kPcBoardDat},
    {70, "read", "reading the caller's record in the PCBoard user file", StepFile::kUserFile},
    {73, "read", "reading TRIBBS.SYS", StepFile::kDropFile},
    {75, "read", "reading USERINFO.DAT", StepFile::kDropFile},
    {77, "read", "reading DOOR32.SYS", StepFile::kDropFile},
    {80, "read", "reading PCBOARD.SYS beside USERS.SYS", StepFile::kSiblingSys},
    {100, "read", "reading the caller's record in the PCBoard user file (USERS.SYS)",
     StepFile::kUserFile},
    {104, "lock", "taking the score lock RATBON.LCK in the game folder", StepFile::kNamed,
     "RATBON.LCK"},
    {105, "read", "reading or creating ratbon.day at start-up", StepFile::kNamed, "ratbon.day"},
    {106, "write", "the Monday reset of ratbon.dat", StepFile::kNamed, "ratbon.dat"},
    {107, "read", "reading ratbon.cfg", StepFile::kNamed, "ratbon.cfg"},
    {108, "read", "reading or creating ratbon.dat at start-up", StepFile::kNamed, "ratbon.dat"},
    {109, "write", "writing RATBON.BUL at start-up", StepFile::kNamed, "RATBON.BUL"},
    {110, "read", "reading USERS.SYS", StepFile::kDropFile},
    {120, "read", "reading SFDOORS.DAT", StepFile::kDropFile},
    {145, "read", "reading ratbon.dat at the close", StepFile::kNamed, "ratbon.dat"},
    {146, "write", "writing ratbon.dat at the close", StepFile::kNamed, "ratbon.dat"},
    {147, "write", "reading and writing ratbon.day at the close", StepFile::kNamed, "ratbon.day"},
    {180, "write", "writing PCBOARD.SYS beside USERS.SYS back", StepFile::kSiblingSys},
    {200, "read", "showing a screen file or the top-ten bulletin", StepFile::kPlainBulletin},
    {511, "read", "reading RATBON.BUL (posting a score)", StepFile::kNamed, "RATBON.BUL"},
    {512, "write", "creating RATBON.BUL", StepFile::kNamed, "RATBON.BUL"},
    {521, "write", "writing the plain bulletin", StepFile::kPlainBulletin},
    {522, "write", "writing RATBON.BUL", StepFile::kNamed, "RATBON.BUL"},
    {523, "write", "writing the ANSI bulletin", StepFile::kNone},
    {9917, "write", "writing CALLINFO.BBS back", StepFile::kDropFile},
    {9919, "write", "writing DOOR.SYS back", StepFile::kDropFile},
    {9920, "write", "writing DORINFOx.DEF back, or the caller's record in the PCBoard user file",
     StepFile::kDropFile},
    {9921, "write", "writing PCBOARD.SYS back", StepFile::kDropFile},
    {9922, "write", "writing SFDOORS.DAT back", StepFile::kDropFile},
    {9923, "write",
     "writing USERINFO.DAT back, or the caller's record in the PCBoard user file (USERS.SYS)",
     StepFile::kDropFile},
    {9930, "write", "writing USERS.SYS back (short layout)", StepFile::kDropFile},
    {9935, "write", "writing USERS.SYS back (long layout)", StepFile::kDropFile},
    {9950, "write", "writing TRIBBS.SYS back", StepFile::kDropFile},
};

// Linear search returning the first entry with the location; an unlisted location gives nullptr,
// and FailureMessage then uses its last form.
const LocationStep* FindStep(int location) {
  for (const LocationStep& step : kSteps) {
    if (step.location == location) return &step;
  }
  return nullptr;
}

// Null and empty are rejected, so an unset or blank variable never yields "node ". "02" passes and
// is shown as written; "3a" or "-1" fail.
bool AllDigits(const char* v) {
  if (v == nullptr || *v == '\0') return false;
  for (; *v; ++v) {
    if (*v < '0' || *v > '9') return false;
  }
  return true;
}

// The file a step works on, as the session knows it now; "" when unknown.
std::string StepFilePath(const Session& s, const LocationStep& step) {
  // The path is read from the session at report time, so a drop file path changed since the step
  // ran names the new file.
  const CallerRecord& c = s.caller;
  std::string name;
  switch (step.file) {
    case StepFile::kNone: return {};
    case StepFile::kDropFile: name = c.DropFilePath; break;
    case StepFile::kPcBoardDat: {
      // An unset PCBDAT reaches PcBoardDatPath as an empty string, never as null.
      const char* env = std::getenv("PCBDAT");
      name = pcb::PcBoardDatPath(c.DropFilePath, c.DropFileType, env ? env : "");
      break;
    }
    case StepFile::kUserFile: name = s.held.pcboard.userFilePath; break;
    case StepFile::kSiblingSys:
      // ReplaceTail is only asked when the path is at least 9 characters long; a shorter path
      // gives "" and so no file in the report.
      name = c.DropFilePath.size() >= 9 ? pcb::ReplaceTail(c.DropFilePath, 9, "PCBOARD.SYS") : "";
      break;
    case StepFile::kPlainBulletin: name = s.program.BulletinPath; break;
    case StepFile::kNamed: name = step.name; break;
  }
  // Only a non-empty name is made a full path; FullDosPath is never called with "".
  return name.empty() ? std::string() : FullDosPath(name);
}

// For example, Numbers(53, 30) gives "(error 53 at 30)", the suffix every form of the report ends
// with.
std::string Numbers(int number, int location) {
  return "(error " + std::to_string(number) + " at " + std::to_string(location) + ")";
}

// The failure's own words, with what a sysop most needs to know of the
// one that means a damaged file.
std::string FailureWords(int number) {
  std::string words = FailureText(number);
  // Only kInputPastEnd gets the extra words; every other number keeps FailureText's wording
  // unchanged.
  if (number == fail::kInputPastEnd) words += ", the file is damaged or cut short";
  return words;
}

}  // namespace

std::span<const LocationStep> LocationSteps() { return kSteps; }

std::string NodeText(const CallerRecord& caller) {
  // A positive drop-file node number wins; zero or a negative one falls back to the host's
  // variables.
  if (caller.NodeNumber > 0) return "node " + std::to_string(caller.NodeNumber);
  // PCBNODE is tried before WCNODEID, so when both hold digits the PCBoard one is reported.
  for (const char* var : {"PCBNODE", "WCNODEID"}) {
    const char* v = std::getenv(var);
    if (AllDigits(v)) return "node " + std::string(v);
  }
  return "node ?";
}

std::string FailureMessage(const Session& s, int number, int location,
                           const std::optional<FileTrouble>& file) {
  // A failure that names its own file gives its own action, path and reason, and the step table is
  // not consulted.
  if (file) {
    return "cannot " + file->action + " " + file->path + ": " + file->reason + " " +
           Numbers(number, location);
  }
  // An unlisted location, or a step whose file is unknown or empty, leaves the step's verb unused
  // and gives the bare form below.
  if (const LocationStep* step = FindStep(location)) {
    const std::string path = StepFilePath(s, *step);
    if (!path.empty()) {
      return "cannot " + std::string(step->verb) + " " + path + ": " + FailureWords(number) + " " +
             Numbers(number, location);
    }
  }
  return FailureWords(number) + " " + Numbers(number, location);
}

void ReportToSysop(Session& s, const std::string& message) {
  // A run without a log drops the report silently; the message is still built by the caller
  // beforehand.
  if (s.platform.log) s.platform.log->Report(NodeText(s.caller), message);
}

std::string ScoreGivenUpMessage(const CallerRecord& caller, int32_t account,
                                const std::string& lockPath) {
  // The lock path is put in as given, and the account figure comes from the caller, not from the
  // score files.
  return "the caller hung up while another node held " + lockPath +
         "; the door gave up waiting for it, so the score files hold nothing of this run (" +
         caller.UserName + ", account " + std::to_string(account) + ")";
}

}  // namespace rb
