// Cleaning and comparing callers' names.
#include "base/caller_names.h"

#include "base/caller_record.h"
#include "base/drop_file_held.h"
#include "base/numbers.h"

namespace rb {

// Copies the name and turns each control byte (below 0x20, and 0x7f) into '?', keeping its length;
// bytes 0x80 and up pass unchanged.
std::string PrintableName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) c = '?';
  }
  return out;
}

std::string CleanName(std::string_view name) { return PrintableName(TrimBlanks(name)); }

// Both sides get the same trimming, cleaning and upper-casing, so names that differ only in case
// or trimmed blanks match.
bool SameCaller(std::string_view listed, std::string_view callerName) {
  return UpperCase(CleanName(listed)) == UpperCase(CleanName(callerName));
}

// The raw names must reach `held` before they are overwritten; in the other order `held` would get
// the cleaned ones.
void CleanCallerNames(CallerRecord& c, DropFileHeld& held) {
  held.userName = c.UserName;
  held.firstName = c.FirstName;
  c.UserName = CleanName(c.UserName);
  c.FirstName = CleanName(c.FirstName);
}

}  // namespace rb
