// Files under DOS rules on Linux: names do not distinguish letter case,
// "\" separates folders, a drive letter "X:" maps to RATBON_DRIVE_X (or is
// dropped). Every rewritten file is replaced atomically; the shared score
// files are updated under a cross-node lock. Failures are RunErrors with the
// matching failure number.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// The Linux path for a DOS name: each component matched case-insensitively
// against what exists (an exact match wins); components that do not exist
// keep the spelling given.
std::string ResolveDosPath(std::string_view dosName);

// True when the name resolves to an existing regular file that can be opened
// for reading. An empty name is false. Never throws.
bool DosFileExists(std::string_view dosName);

// Why DosFileExists is false, in the system's words ("No such file or
// directory", "Permission denied", "Is a directory"); "" when it is true.
std::string DosFileProblem(std::string_view dosName);

// The full path a DOS name stands for (from / on), for the sysop's eyes.
std::string FullDosPath(std::string_view dosName);

// The files the door reads whole (drop files, configuration files, score
// files) hold kilobytes. One larger than this is damaged or planted, and
// holding it would let a single file take the node's memory.
constexpr uint64_t kWholeFileLimit = uint64_t{1} << 20;

// Whole file, bytes as stored. Missing file: failure 53 at `location`; a
// file over kWholeFileLimit: failure 7 (Out of Memory), refused before it is
// read; other failures mapped by FailureFromErrno.
std::string ReadDosFile(std::string_view dosName, int location);

// ReadDosFile of a file that may be missing, opened once: nothing when no
// file of that name is there (or the name is empty, or names no regular
// file), otherwise the bytes. A file that is there but cannot be opened
// fails as ReadDosFile does, so no caller mistakes it for a missing one.
std::optional<std::string> ReadDosFileIfPresent(std::string_view dosName, int location);

// Up to `count` bytes from `offset` (fewer when the file ends first): one
// record of a file that grows without bound and is never read whole.
// Failures as ReadDosFile.
std::string ReadDosFileAt(std::string_view dosName, uint64_t offset, size_t count, int location);

// A file read from its start a piece at a time and never held whole, for
// texts that are only passed on. Opening fails as ReadDosFile does.
class DosFileReader {
 public:
  DosFileReader(std::string_view dosName, int location);
  ~DosFileReader();
  DosFileReader(const DosFileReader&) = delete;
  DosFileReader& operator=(const DosFileReader&) = delete;
  // The next bytes, at most `count`; fewer only at the end, empty after it.
  std::string Read(size_t count);

 private:
  int fd_ = -1;
  int location_ = 0;
};

// Replaces the file with `bytes`: written to a temporary file in the same
// folder, synced, renamed over the old one, the folder synced. On any
// failure the old file is untouched and a RunError (61 disk full, 70
// permission, 76 path, ...) is raised at `location`. A regular file that
// already holds exactly `bytes` is left as it is: nothing is written or
// synced.
void ReplaceDosFile(std::string_view dosName, std::string_view bytes, int location);

// Several files replaced together, all or none: Add writes a file's bytes
// to its temporary file (a failure raises there, at the file's own
// `location`, and the batch's temporaries go away with it); Commit syncs
// every temporary (a failure raises at that file's `location`, nothing
// renamed), renames them over their targets in the order added, then syncs
// each folder once.
// Until Commit no target has changed, so a full disk part-way through
// leaves every file as it was. A file that already holds its bytes is left
// out of the batch.
class DosFileBatch {
 public:
  DosFileBatch();
  ~DosFileBatch();  // temporaries never committed are removed
  DosFileBatch(const DosFileBatch&) = delete;
  DosFileBatch& operator=(const DosFileBatch&) = delete;

  void Add(std::string_view dosName, std::string_view bytes, int location);
  void Commit();

 private:
  struct Pending;
  std::vector<std::unique_ptr<Pending>> pending_;
};

// Overwrites `bytes` at `offset` of an existing file in place (one record
// of a shared file that other programs keep open, where renaming a new
// file over it would leave them writing to the old one). Missing file:
// failure 53.
void WriteDosFileAt(std::string_view dosName, uint64_t offset, std::string_view bytes,
                    int location);

// Appends `bytes`, creating the file when missing.
void AppendDosFile(std::string_view dosName, std::string_view bytes, int location);

// Deletes what a writer killed in the middle of ReplaceDosFile left behind
// in the current folder: the temporary files of names starting with
// `stem` (any letter case). Call it only while holding the lock that every
// writer of those files holds. Never throws.
void RemoveStaleTemporaries(std::string_view stem);

// The same for one file, in whatever folder it is (a temporary stays beside
// the file it replaces): the temporaries of exactly that name, in any
// letter case unless `exactCase`. Call it only where no live writer of the
// file can be at work. Never throws.
void RemoveStaleTemporariesOf(std::string_view dosName, bool exactCase);

// Deletes the file if it exists; never throws.
void DeleteDosFile(std::string_view dosName);

// errno -> the nearest DOS failure (ENOENT 53, ENOSPC 61, EACCES/EPERM 70,
// ENAMETOOLONG/EINVAL 64, ENOTDIR 76, EIO 57, ETIMEDOUT 24, ...; 75 for
// anything else).
int FailureFromErrno(int err);

// The text lines of a file as real BBS hosts write them: CR LF, LF or a
// mix, a last line with or without an end, stopping at an end-of-file
// marker (1Ah). Line ends are not part of the lines.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// How a wait for the folder lock is cut short when the run must end (the
// caller hung up): `wakeFds` become readable, or `hangupFds` hang up (a
// line's readable keys do not count: a caller who typed ahead must not
// turn the wait into a busy loop), when `stopped` may have turned true;
// from the moment it has, the wait goes on for at most `graceMs` and then
// gives up with LockNotHad.
struct LockWaitCut {
  std::vector<int> wakeFds;
  std::vector<int> hangupFds;
  std::function<bool()> stopped;
  int graceMs = 1000;
};

// Thrown when a wait for the lock was given up; `path` is the lock file's
// full path, for the sysop's report.
struct LockNotHad {
  std::string path;
};

// The step number a failure to take the score lock is logged with.
constexpr int kScoreLockLocation = 104;

// The lock file of the game folder.
inline constexpr std::string_view kFolderLockName = "RATBON.LCK";

// Holds an exclusive flock on a lock file in the current folder for the
// read-modify-write of the shared score files, so two nodes finishing at
// once lose no score. Waits until the lock is had, or, with a `cut`, until
// the cut gives up. A lock file that cannot be made or locked is failure
// 70 (a folder the door may not write), 76, ... at `location`.
class FolderLock {
 public:
  explicit FolderLock(std::string_view lockName = kFolderLockName, const LockWaitCut* cut = nullptr,
                      int location = kScoreLockLocation);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace rb
