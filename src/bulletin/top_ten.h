// The top-ten list on disk: the data file <ProgramStem>.BUL, the plain
// bulletin named in its first line and the ANSI bulletin beside it. The
// three are replaced together (all or none), and the read-modify-write of
// PostScore runs under the folder lock so two nodes finishing at once lose
// no score.
//
// Location numbers of the failures raised here (any failure of the files
// below reaches the error trap with one of them):
//   511  reading the data file (fewer than 11 lines: failure 62)
//   512  creating a missing or damaged data file
//   521  writing the plain bulletin (an empty path: failure 64)
//   522  writing the data file
//   523  writing the ANSI bulletin
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bulletin/top_ten_data.h"
#include "door/state.h"
#include "platform/clock.h"
#include "platform/dos_files.h"

namespace rb {

namespace loc {
constexpr int kTopTenRead = 511;
constexpr int kTopTenCreate = 512;
constexpr int kPlainBulletinWrite = 521;
constexpr int kTopTenWrite = 522;
constexpr int kAnsiBulletinWrite = 523;
}  // namespace loc

// "RATBON.BUL": the stem without surrounding blanks and ".BUL". File names
// do not distinguish letter case, so the game's "ratbon.bul" is this file.
std::string TopTenDataName(const ProgramIdentity& program);

// Where the top-ten files are and what stamps them: the program's names
// (the data file's stem, the title on the bulletins, BulletinPath kept
// current) and the clock.
struct TopTenFiles {
  ProgramIdentity& program;
  Clock& clock;
};
inline TopTenFiles TopTenFilesOf(Session& s) { return {s.program, s.platform.clock}; }

// Reads the data file into `list` and line 1 into BulletinPath. A data file
// under 10 bytes is damaged and deleted; a missing one is created with
// NewTopTenData. Takes no lock: PostScore holds it around the call.
void ReadTopTen(ProgramIdentity& program, TopTen& list);

// Records `score` for the caller (UserName) by the rules of PostToList and
// rewrites the three files, all under the folder lock (taken as the run
// takes it: ScoreLock).
void PostScore(Session& s, int32_t score);

// PostScore for a caller that already holds the folder lock: the three
// files go into `batch` (replaced when the caller commits it) and the list
// as posted is returned.
TopTen PostScoreLocked(const TopTenFiles& files, std::string_view userName, int32_t score,
                       DosFileBatch& batch);

// Deletes the temporaries that nodes killed while rewriting the bulletins
// left beside them: those of the plain and ANSI bulletins that the game's
// configuration (`bulletinName`) and the data file name, whatever their
// names and folders. Only under the folder lock, which every writer of the
// bulletins holds. Never throws.
void RemoveBulletinTemporaries(const ProgramIdentity& program, const std::string& bulletinName);

// Where the bulletin goes when the data file names none: ProgramStem + ".BLT".
std::string NewBulletinName(const ProgramIdentity& program);

// Rewrites the plain bulletin (at list.bulletinPath, blanks around it
// trimmed), the data file and the ANSI bulletin (named from the trimmed
// path) together: all three replaced, or none when one cannot be written.
// The clock is read once, so both bulletins carry the same moment. Takes
// no lock.
void WriteBulletins(const TopTenFiles& files, const TopTen& list);

// WriteBulletins' three files, added to `batch` in that order for the
// caller to commit with others.
void AddBulletins(const TopTenFiles& files, const TopTen& list, DosFileBatch& batch);

// The score the data file lists for `userName` (as PostScore matches:
// SameCaller), or nothing when the name is not listed or the file is
// missing or unreadable as a list. Reads only; never creates or deletes.
std::optional<int32_t> ListedScore(const ProgramIdentity& program, std::string_view userName);

}  // namespace rb
