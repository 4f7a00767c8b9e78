// Choosing and running the drop-file reader, and the writer at the end.
#pragma once
#include <cstdint>
#include <string_view>

namespace rb {

struct Session;

// The kind of drop file a path names, by how it ends, first match wins:
// 1 PCBOARD.SYS, 2 USERS.SYS, 3 DOOR.SYS, 4 CALLINFO.BBS, 6 DORINFOx.DEF,
// 7 SFDOORS.DAT, 8 USERINFO.DAT, 9 GTUSER.BBS, 10 TRIBBS.SYS,
// 11 DOOR32.SYS; 0 none.
int16_t DropFileKind(std::string_view upperPath);

// Runs the reader for `kind` on s.caller.DropFilePath (USERINFO.DAT reads
// the DOOR.SYS beside it first). Fills s.caller and s.held. A kind with no
// reader (0, 5) does nothing: start-up has already refused such a path.
void ReadDropFile(Session& s, int16_t kind);

// The writer chosen by s.caller.DropFileType. Returns false for a type that
// has no writer entry at all (the door then shows its error screen); types
// 5, 9 and 11 write nothing and return true.
bool PutSys(Session& s);

// Deletes what an earlier run on this node, killed while PutSys replaced the
// drop files, left beside them: the temporaries of exactly the files PutSys
// writes for s.caller.DropFileType. Each node rewrites only its own drop
// file, so no live run can be writing them; a prefix would reach the next
// node's DORINFO2.DEF. Never throws.
void RemoveDropFileTemporaries(const Session& s);

}  // namespace rb
