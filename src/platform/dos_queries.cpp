// The file tests and the version query, on DOS names resolved against the
// Linux file system.
#include "platform/dos_queries.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/dos_files.h"

namespace rb {
namespace {

// DOS opened at most this many characters of a name given to FileExists.
constexpr size_t kMaxOpenName = 79;

// Everything before the first zero byte: a DOS name ends there.
std::string_view UpToZero(std::string_view name) { return name.substr(0, name.find('\0')); }

}  // namespace

int16_t FileExists(const std::string& name) {
  std::string_view dosName = UpToZero(name);
  if (dosName.size() > kMaxOpenName) dosName = dosName.substr(0, kMaxOpenName);
  if (dosName.empty()) return 0;
  try {
    return DosFileExists(dosName) ? -1 : 0;
  } catch (...) {
    return 0;  // whatever goes wrong, the file is not there for us
  }
}

// The attribute query succeeds for folders too, so a folder is not
// "missing" even though FileExists cannot open it.
int16_t FileMissing(const std::string& name) {
  const std::string_view dosName = UpToZero(name);
  if (dosName.empty()) return -1;
  try {
    struct stat st {};
    return stat(ResolveDosPath(dosName).c_str(), &st) == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

// Every system this runs on is newer than the 3.0 the door requires.
void DosVersion(int16_t& major, int16_t& minor) {
  major = 5;
  minor = 0;
}

}  // namespace rb
