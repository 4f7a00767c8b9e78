// The caller's name as the door plays with it. Drop files carry names with
// blanks around them (TRIBBS.SYS keeps its blanks, a DORINFO file without
// a first name gives " Last"), control bytes (an escape sequence typed into
// a BBS profile, an end-of-file mark or a line end in a binary PCBoard
// field) and any letter case the host likes. The name is cleaned once,
// when the caller record is filled, and every match, record and screen
// uses the cleaned name; the BBS gets its own bytes back in the drop file.
#pragma once
#include <string>
#include <string_view>

namespace rb {

struct CallerRecord;
struct DropFileHeld;

// Blanks trimmed at both ends; each control byte (00h-1Fh, 7Fh) shown as
// "?", so the name can neither drive another caller's terminal from a
// bulletin nor end or split a line of a text file. Bytes above 127
// (code-page 437 letters) are kept.
std::string CleanName(std::string_view name);

// Control bytes shown as "?", blanks left as they are: a name from an
// older list, on its way to a bulletin.
std::string PrintableName(std::string_view name);

// "Is this the caller": a name as a list stores it against the caller's
// name, both as cleaning leaves them, without regard to letter case. A
// name stored by an older run (with its blank or control byte) is still
// the same caller.
bool SameCaller(std::string_view listed, std::string_view callerName);

// Start-up, right after the drop file has been read: keeps the names as
// the reader took them for the drop-file writer (`held`) and cleans
// UserName and FirstName in the caller record.
void CleanCallerNames(CallerRecord& c, DropFileHeld& held);

}  // namespace rb
