// Start-up from the BBS: the command line, the configuration file, the
// drop file (or local mode), the status line and the caller's line; and
// the check whether the caller's terminal answers ANSI.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace rb {

struct Session;

// `commandTail` is the command line after the program name, words joined
// by blanks. Returns with the door ready or ends the run.
void InitDoor(Session& s, const std::string& commandTail);

void DetectTerminal(Session& s);

// Opens the caller's line with the arguments start-up uses (again at each
// port refresh); a FOSSIL-mode line that does not answer 1954h ends the
// run with the "Fossil driver not initialized!" notice.
void OpenCallerLine(Session& s);

// The pieces of start-up that are pure, for tests.
struct CommandLine {
  std::string tail;        // upper-cased, leading blanks removed
  std::string configName;  // untrimmed
  bool local = false;
  bool fossil = false;
  int irq = 0;
  // "/SOCKET=N": the caller is on inherited socket N (-1 when N is no
  // descriptor number).
  std::optional<int> socket;
};
CommandLine ParseCommandTail(const std::string& rawTail, const char* irqEnv);
// The blank-separated words of a command tail.
std::vector<std::string> CommandWords(const std::string& tail);

// Replaces the first %PCBDRIVE%, %PCBDIR%, %PCBNODE%, %WCNODEID% with the
// environment values (empty when unset).
std::string ExpandPlaceholders(std::string path);

}  // namespace rb
