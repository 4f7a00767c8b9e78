// Files under DOS rules on Linux: names do not distinguish letter case,
// "\" separates folders, a drive letter "X:" maps to RATBON_DRIVE_X (or is
// dropped). Every rewritten file is replaced atomically; the shared score
// files are updated under a cross-node lock. Failures are RunErrors with the
// matching failure number.
#pragma once
#include <cstdint>
#include <memory>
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

// Whole file, bytes as stored. Missing file: failure 53 at `location`;
// other failures mapped by FailureFromErrno.
std::string ReadDosFile(std::string_view dosName, int location);

// Replaces the file with `bytes`: written to a temporary file in the same
// folder, synced, renamed over the old one. On any failure the old file is
// untouched and a RunError (61 disk full, 70 permission, 76 path, ...) is
// raised at `location`.
void ReplaceDosFile(std::string_view dosName, std::string_view bytes, int location);

// Several files replaced together, all or none: Add writes a file's bytes
// to its temporary file (a failure raises there, at the file's own
// `location`, and the batch's temporaries go away with it); Commit renames
// them over their targets in the order added. Until Commit no target has
// changed, so a full disk part-way through leaves every file as it was.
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

// Deletes the file if it exists; never throws.
void DeleteDosFile(std::string_view dosName);

// errno -> failure number (ENOENT 53, ENOSPC 61, EACCES/EPERM 70,
// ENAMETOOLONG/EINVAL 64, ENOTDIR 76, EIO 57, ...).
int FailureFromErrno(int err);

// The text lines of a file as real BBS hosts write them: CR LF, LF or a
// mix, a last line with or without an end, stopping at an end-of-file
// marker (1Ah). Line ends are not part of the lines.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Holds an exclusive flock on a lock file in the current folder for the
// read-modify-write of the shared score files, so two nodes finishing at
// once lose no score. Blocks until the lock is had.
class FolderLock {
 public:
  explicit FolderLock(std::string_view lockName = "RATBON.LCK");
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace rb
