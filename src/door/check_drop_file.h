#pragma once

namespace rb {

struct Session;

// The drop file at s.caller.DropFilePath must exist and open for reading;
// otherwise the sysop sees "Error reading System File!!" and the run ends
// with failure 53 at `lineNumber`.
void CheckDropFile(Session& s, int lineNumber);

}  // namespace rb
