// How a run ends early. ExitDoor and ErrorLog never return: they unwind to
// main() with DoorExit so the line and the sysop's terminal are restored on
// the way out. A failure anywhere is a RunError carrying the failure number
// the error log shows (53 file not found, 62 input past end, 61 disk full,
// 9 subscript, 6 overflow, 5 illegal function call, ...) and the location
// number of the step that failed.
//
// A failure that concerns a file also says which file and why, for the
// sysop's report (the error log line keeps only the two numbers).
#pragma once
#include <optional>
#include <stdexcept>
#include <string>

namespace rb {

struct DoorExit {
  int code = 0;
};

// What the door was doing with which file, and why it could not.
struct FileTrouble {
  std::string action;  // "read", "write", "lock", ...
  std::string path;    // the full path
  std::string reason;  // the system's words ("Permission denied"), or the door's
};

class RunError : public std::runtime_error {
 public:
  RunError(int number, int location, const std::string& what = "")
      : std::runtime_error(what.empty() ? "run-time failure " + std::to_string(number) : what),
        number_(number),
        location_(location) {}
  RunError(int number, int location, FileTrouble file)
      : std::runtime_error("cannot " + file.action + " " + file.path + ": " + file.reason),
        number_(number),
        location_(location),
        file_(std::move(file)) {}
  int number() const { return number_; }
  int location() const { return location_; }
  // Set when the failure concerns a file the door knew by name.
  const std::optional<FileTrouble>& file() const { return file_; }

 private:
  int number_;
  int location_;
  std::optional<FileTrouble> file_;
};

// Failure numbers used by the program.
namespace fail {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kSubscript = 9;
constexpr int kTypeMismatch = 13;
constexpr int kDeviceTimeout = 24;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;
}  // namespace fail

}  // namespace rb
