// The orderly end of a run, and the run-time failure report.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

struct Session;
class RunError;

// "Y" (either case) shows the closing screen first. Writes the drop file
// back, releases the line without dropping the call, ends the run.
[[noreturn]] void ExitDoor(Session& s, const std::string& closing);

// Shows the failure on the local screen, appends a line to LINTEL.ERR and
// ends the run. The drop file is not written back. The sysop's log gets a
// line in words too; the RunError form names the file when it knows one.
[[noreturn]] void ErrorLog(Session& s, int16_t errNumber, int16_t errLine);
[[noreturn]] void ErrorLog(Session& s, const RunError& failure);

// The text the error screen shows for a failure number.
const char* FailureText(int number);

// The LINTEL.ERR line for a failure, with its CR LF.
std::string ErrorLogLine(int16_t errNumber, int16_t errLine, const std::string& date,
                         const std::string& time);

// The "ERROR!" banner screens of start-up and return: clear, beep, large
// letters, the message at row 20 column 20, wait.
void ErrorBannerScreen(Session& s, const std::string& message, int16_t waitSeconds);

}  // namespace rb
