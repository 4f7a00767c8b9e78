// Files under DOS naming rules on a Linux file system. Names are matched
// case-insensitively against what exists, so "DOOR.SYS" finds door.sys; files
// the door rewrites are replaced through a temporary file and a rename, so a
// crash, a full disk or a reader on another node never sees half a file.
// Every failure becomes a RunError with the failure number DOS would give.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <stdexcept>

#include "base/errors.h"

namespace rb {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// DOS folds only the ASCII letters; code-page bytes above 127 must match
// exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string JoinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out = dir;
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

// The spelling of `name` inside `dir` as it exists on disk, or "" when there
// is none. Several names differing only in case: the exact one wins, else the
// smallest, so the choice does not depend on directory order.
std::string FindInFolder(const std::string& dir, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return {};
  struct stat st {};
  if (lstat(JoinPath(dir, name).c_str(), &st) == 0) return std::string(name);
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (SameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

struct ErrnoFailure {
  int err;
  int number;
};

// Every errno a file step can meet, with the DOS failure nearest to it.
// What is not listed is DOS's catch-all, 75 "Path/File access error".
constexpr ErrnoFailure kErrnoFailures[] = {
    {ENOENT, fail::kFileNotFound},
    {ENOSPC, fail::kDiskFull},
    {EDQUOT, fail::kDiskFull},
    {EFBIG, fail::kDiskFull},
    {EACCES, fail::kPermissionDenied},
    {EPERM, fail::kPermissionDenied},
    {EROFS, fail::kPermissionDenied},
    {ETXTBSY, fail::kPermissionDenied},
    {EBUSY, fail::kPermissionDenied},
    {ENOLCK, fail::kPermissionDenied},
    {EDEADLK, fail::kPermissionDenied},
    {ENAMETOOLONG, fail::kBadFileName},
    {EINVAL, fail::kBadFileName},
    {EILSEQ, fail::kBadFileName},
    {ENOTDIR, fail::kPathNotFound},
    {ELOOP, fail::kPathNotFound},
    {EISDIR, fail::kPathFileAccess},
    {EEXIST, 58 /* File Already Exists */},
    {EIO, fail::kDeviceIo},
    {EAGAIN, fail::kDeviceIo},
    {ESTALE, fail::kDeviceIo},
    {EREMOTEIO, fail::kDeviceIo},
    {ETIMEDOUT, fail::kDeviceTimeout},
    {ENXIO, fail::kDeviceUnavailable},
    {ENODEV, fail::kDeviceUnavailable},
    {ENOTCONN, fail::kDeviceUnavailable},
    {EHOSTDOWN, fail::kDeviceUnavailable},
    {ENOMEDIUM, fail::kDeviceUnavailable},
    {EBADF, fail::kBadFileNumber},
    {ENOMEM, fail::kOutOfMemory},
    {EMFILE, fail::kOutOfMemory},
    {ENFILE, fail::kOutOfMemory},
};

std::string SystemReason(int err) {
  char buf[256];
  // The GNU strerror_r returns the text, which need not be in buf.
  return strerror_r(err, buf, sizeof buf);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  std::string out = cwd;
  if (out.back() != '/') out += '/';
  if (path == ".") return out;
  return out + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

FileTrouble Trouble(const char* action, const std::string& path, int err) {
  return FileTrouble{action, Absolute(path), SystemReason(err)};
}

[[noreturn]] void Fail(int err, int location, const char* action, const std::string& path) {
  throw RunError(FailureFromErrno(err), location, Trouble(action, path, err));
}

// Opening with O_CREAT reports a missing folder as ENOENT; DOS calls that
// "Path not found", not "File not found".
[[noreturn]] void FailCreate(int err, int location, const char* action, const std::string& path) {
  throw RunError(err == ENOENT ? fail::kPathNotFound : FailureFromErrno(err), location,
                 Trouble(action, path, err));
}

std::string ResolveForUse(std::string_view dosName, int location) {
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) {
    const std::string shown(dosName.substr(0, dosName.find('\0')));
    throw RunError(fail::kBadFileName, location,
                   FileTrouble{"use", "\"" + shown + "\"", "the file name is empty or broken"});
  }
  return ResolveDosPath(dosName);
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens an existing file for reading: non-blocking, so a FIFO by that name
// cannot hang the door, and never a folder.
int OpenForReading(std::string_view dosName, int location) {
  const std::string path = ResolveForUse(dosName, location);
  int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) Fail(errno, location, "read", path);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    Fail(err, location, "read", path);
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    Fail(EISDIR, location, "read", path);
  }
  return fd;
}

// The full path behind an open descriptor, for a report; "" when unknown.
std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buf[4096];
  const ssize_t n = readlink(link, buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Up to `count` bytes from fd into `out`; fewer only at the end. A pipe
// with nothing in it counts as its end.
void ReadUpTo(int fd, size_t count, std::string& out, int location) {
  char buf[65536];
  while (count > 0) {
    ssize_t n = read(fd, buf, std::min(sizeof buf, count));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return;
      Fail(errno, location, "read", PathOf(fd));
    }
    if (n == 0) return;
    out.append(buf, static_cast<size_t>(n));
    count -= static_cast<size_t>(n);
  }
}

// Where a replacement of `dosName` writes: the folder and name of the file
// itself, or of what a link by that name points to (the temporary must sit
// beside the file it replaces, as a rename cannot cross file systems).
struct ReplacementTarget {
  std::string path;
  std::string dir;
  std::string base;
};

ReplacementTarget TargetOf(const std::string& resolved) {
  ReplacementTarget t{resolved, {}, {}};
  struct stat st {};
  if (lstat(t.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(t.path.c_str(), nullptr)) {
      t.path = real;
      std::free(real);
    }
  }
  const size_t slash = t.path.rfind('/');
  t.dir = slash == std::string::npos ? "." : slash == 0 ? "/" : t.path.substr(0, slash);
  t.base = slash == std::string::npos ? t.path : t.path.substr(slash + 1);
  return t;
}

// The temporaries of a replacement are ".<name>.tmpXXXXXX": the name (cut
// to 200 characters) at the front, the marker and six random characters at
// the end.
constexpr size_t kTempNameLimit = 200;
constexpr std::string_view kTempMarker = ".tmp";
constexpr size_t kTempRandom = 6;

std::string TempPrefix(const std::string& base) { return "." + base.substr(0, kTempNameLimit); }

bool IsTemporaryOf(std::string_view entry, const std::string& base, bool exactCase) {
  const std::string prefix = TempPrefix(base);
  if (entry.size() != prefix.size() + kTempMarker.size() + kTempRandom) return false;
  const std::string_view head = entry.substr(0, prefix.size());
  if (exactCase ? head != prefix : !SameIgnoringCase(head, prefix)) return false;
  return entry.substr(prefix.size(), kTempMarker.size()) == kTempMarker;
}

// 0 when every byte went out, else the errno. A write of nothing to a
// regular file means there is no room.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t chunk = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
    ssize_t n = write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  // Closes now and reports the errno of a failed close (0 when fine).
  int Close() {
    int err = close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return err == EINTR ? 0 : err;  // on Linux the fd is gone even then
  }

 private:
  int fd_;
};

// The temporary file a replacement is written to; removed again unless the
// rename has made it the real file.
class TempFile {
 public:
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty() && !kept_) unlink(path_.c_str());
  }
  // ".<name>.tmpXXXXXX" beside the target, created exclusively so that two
  // nodes replacing the same file never share a temporary.
  int Create(const std::string& dir, const std::string& base) {
    const std::string prefix = JoinPath(dir, TempPrefix(base) + std::string(kTempMarker));
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t seed = (static_cast<uint64_t>(ts.tv_sec) << 30) ^ static_cast<uint64_t>(ts.tv_nsec) ^
                    (static_cast<uint64_t>(getpid()) << 40);
    for (int attempt = 0; attempt < 100; ++attempt) {
      // splitmix64: a fresh, well-spread suffix per attempt
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      std::string name = prefix;
      for (int i = 0; i < 6; ++i, z >>= 6) name += kAlphabet[z % 62];
      // Private until the writer has given it the mode the file will have:
      // a drop file holds the caller's password, and a descriptor opened on
      // a readable temporary would read whatever is written to it later.
      int fd = OpenRetrying(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) {
        fd_ = fd;
        path_ = name;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int CloseNow() {
    FdCloser c(fd_);
    fd_ = -1;
    return c.Close();
  }
  void Keep() { kept_ = true; }

 private:
  int fd_ = -1;
  std::string path_;
  bool kept_ = false;
};

// True when the regular file at `path` (whose stat is `st`) holds exactly
// `bytes`. Anything that gets in the way of telling says false: the file
// is then rewritten as usual.
bool HoldsExactly(const std::string& path, const struct stat& st, std::string_view bytes) {
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != bytes.size() ||
      bytes.size() > kWholeFileLimit) {
    return false;
  }
  const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  FdCloser closer(fd);
  std::string held;
  held.reserve(bytes.size());
  char buf[65536];
  // One byte more than expected tells a file that grew since the stat.
  while (held.size() <= bytes.size()) {
    const ssize_t n = read(fd, buf, std::min(sizeof buf, bytes.size() + 1 - held.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    held.append(buf, static_cast<size_t>(n));
  }
  return held == bytes;
}

}  // namespace

std::string FullDosPath(std::string_view dosName) {
  if (dosName.find('\0') != std::string_view::npos) dosName = dosName.substr(0, dosName.find('\0'));
  return Absolute(ResolveDosPath(dosName));
}

std::string DosFileProblem(std::string_view dosName) {
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) {
    return "the file name is empty or broken";
  }
  int fd = OpenRetrying(ResolveDosPath(dosName), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return SystemReason(errno);
  struct stat st {};
  const int statErr = fstat(fd, &st) == 0 ? 0 : errno;
  close(fd);
  if (statErr != 0) return SystemReason(statErr);
  if (S_ISDIR(st.st_mode)) return SystemReason(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return {};
}

int FailureFromErrno(int err) {
  for (const auto& row : kErrnoFailures) {
    if (row.err == err) return row.number;
  }
  return fail::kPathFileAccess;  // DOS's catch-all for a file that cannot be used
}

std::string ResolveDosPath(std::string_view dosName) {
  if (dosName.empty()) return {};
  std::string_view rest = dosName;
  std::string out;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    const char letter = static_cast<char>(rest[0] & ~0x20);
    const std::string var = std::string("RATBON_DRIVE_") + letter;
    const char* folder = std::getenv(var.c_str());
    if (folder && *folder) out = folder;  // taken as a Linux path, as given
    rest.remove_prefix(2);
  }
  if (out.empty() && !rest.empty() && IsSeparator(rest.front())) out = "/";

  bool searching = true;
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (searching && part != "." && part != "..") {
      std::string found = FindInFolder(out, part);
      if (!found.empty()) {
        out = JoinPath(out, found);
        continue;
      }
      // Nothing below a missing folder can exist: keep the rest as spelled.
      searching = false;
    }
    out = JoinPath(out, part);
  }
  return out.empty() ? "." : out;
}

bool DosFileExists(std::string_view dosName) {
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) return false;
  // Non-blocking, so a FIFO by that name cannot hang the door here.
  int fd = OpenRetrying(ResolveDosPath(dosName), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

namespace {

// The whole of an open file (`st` is its fstat), for ReadDosFile.
std::string ReadWhole(int fd, const struct stat& st, int location) {
  const auto tooBig = [&] {
    return RunError(fail::kOutOfMemory, location,
                    FileTrouble{"read", Absolute(PathOf(fd)),
                                "the file is over 1 MiB, more than any file the door reads "
                                "whole may hold"});
  };
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kWholeFileLimit) throw tooBig();
  std::string bytes;
  try {
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    // One byte past the limit tells a file that grew (or a device that
    // does not end) from one that fits.
    ReadUpTo(fd, kWholeFileLimit + 1, bytes, location);
  } catch (const std::bad_alloc&) {
    Fail(ENOMEM, location, "read", PathOf(fd));
  } catch (const std::length_error&) {
    Fail(ENOMEM, location, "read", PathOf(fd));
  }
  if (bytes.size() > kWholeFileLimit) throw tooBig();
  return bytes;
}

}  // namespace

std::string ReadDosFile(std::string_view dosName, int location) {
  int fd = OpenForReading(dosName, location);
  FdCloser closer(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) Fail(errno, location, "read", PathOf(fd));
  return ReadWhole(fd, st, location);
}

std::optional<std::string> ReadDosFileIfPresent(std::string_view dosName, int location) {
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string path = ResolveDosPath(dosName);
  int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK);
  // Only a file that is not there is absent. One that is there but cannot
  // be read now (no permission, an I/O error, a network folder gone away)
  // is a failure: taken as absent, the game would write a new file over
  // the one it could not read.
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
  if (fd < 0) Fail(errno, location, "read", path);
  FdCloser closer(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) Fail(errno, location, "read", path);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return ReadWhole(fd, st, location);
}

std::string ReadDosFileAt(std::string_view dosName, uint64_t offset, size_t count, int location) {
  int fd = OpenForReading(dosName, location);
  FdCloser closer(fd);
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      Fail(errno, location, "read", PathOf(fd));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

DosFileReader::DosFileReader(std::string_view dosName, int location)
    : fd_(OpenForReading(dosName, location)), location_(location) {}

DosFileReader::~DosFileReader() {
  if (fd_ >= 0) close(fd_);
}

std::string DosFileReader::Read(size_t count) {
  std::string bytes;
  ReadUpTo(fd_, count, bytes, location_);
  return bytes;
}

struct DosFileBatch::Pending {
  TempFile temp;
  std::string target;
  std::string dir;
  int location = 0;
};

DosFileBatch::DosFileBatch() = default;
DosFileBatch::~DosFileBatch() = default;

void DosFileBatch::Add(std::string_view dosName, std::string_view bytes, int location) {
  auto p = std::make_unique<Pending>();
  p->location = location;
  // A sysop may link a score file elsewhere; replace what the link points
  // to rather than the link itself.
  const ReplacementTarget t = TargetOf(ResolveForUse(dosName, location));
  p->target = t.path;
  p->dir = t.dir;
  const std::string& target = p->target;
  const std::string& base = t.base;
  struct stat st {};
  const bool hadOld = stat(target.c_str(), &st) == 0;
  if (hadOld && S_ISDIR(st.st_mode)) Fail(EISDIR, location, "write", target);

  if (base.empty() || base == "." || base == "..") {
    throw RunError(fail::kBadFileName, location,
                   FileTrouble{"write", Absolute(target), "the name is a folder's, not a file's"});
  }

  // A rewrite that would change nothing is left out: the file on disk is
  // already what a crash could leave of it, old and new being the same, and
  // a sync of the disk costs every node on it.
  if (hadOld && HoldsExactly(target, st, bytes)) return;

  TempFile& temp = p->temp;
  // The new copy is made beside the old file: the folder must take new files.
  if (int err = temp.Create(p->dir, base)) FailCreate(err, location, "write", target);
  if (!hadOld) {
    // A new file gets the mode a plain create would have given it.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(temp.fd(), 0666 & ~mask);
  } else {
    // Other nodes and the BBS may run as other users: keep the old file's
    // permissions and (where allowed) its owner.
    fchmod(temp.fd(), st.st_mode & 07777);
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      if (fchown(temp.fd(), st.st_uid, st.st_gid) != 0 &&
          fchown(temp.fd(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not ours to give away: the file stays the writer's. Where the
        // writer belongs to the old group it keeps that group, so the
        // group bits of its mode still mean the group they were set for.
      }
    }
  }
  if (int err = WriteAll(temp.fd(), bytes)) Fail(err, location, "write", target);
  // The disk starts on these bytes now; Commit waits for them. Synced one
  // by one, each file of a batch would cost the disk a commit of its own;
  // started together, the first sync finds the others' bytes on their way
  // and one commit carries them all. Only a hint: the sync reports.
  sync_file_range(temp.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  pending_.push_back(std::move(p));
}

void DosFileBatch::Commit() {
  // Every new copy is whole on the disk before any takes its name.
  for (const std::unique_ptr<Pending>& p : pending_) {
    if (fsync(p->temp.fd()) != 0) Fail(errno, p->location, "write", p->target);
    if (int err = p->temp.CloseNow()) Fail(err, p->location, "write", p->target);
  }
  std::vector<std::string> dirs;
  for (const std::unique_ptr<Pending>& p : pending_) {
    if (rename(p->temp.path().c_str(), p->target.c_str()) != 0) {
      Fail(errno, p->location, "write", p->target);
    }
    p->temp.Keep();
    if (std::find(dirs.begin(), dirs.end(), p->dir) == dirs.end()) dirs.push_back(p->dir);
  }
  pending_.clear();
  // Makes the renames themselves durable. The new files are already in
  // place, so a folder that cannot be synced (some file systems refuse) is
  // no failure.
  for (const std::string& dir : dirs) {
    int dirFd = OpenRetrying(dir, O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
      fsync(dirFd);
      close(dirFd);
    }
  }
}

void ReplaceDosFile(std::string_view dosName, std::string_view bytes, int location) {
  DosFileBatch batch;
  batch.Add(dosName, bytes, location);
  batch.Commit();
}

void AppendDosFile(std::string_view dosName, std::string_view bytes, int location) {
  const std::string path = ResolveForUse(dosName, location);
  int fd = OpenRetrying(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (fd < 0) FailCreate(errno, location, "write", path);
  FdCloser closer(fd);
  if (int err = WriteAll(fd, bytes)) Fail(err, location, "write", path);
  if (int err = closer.Close()) Fail(err, location, "write", path);
}

void WriteDosFileAt(std::string_view dosName, uint64_t offset, std::string_view bytes,
                    int location) {
  const std::string path = ResolveForUse(dosName, location);
  int fd = OpenRetrying(path, O_WRONLY, 0);
  if (fd < 0) Fail(errno, location, "write", path);
  FdCloser closer(fd);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC, location, "write", path);
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 && errno != EINVAL) Fail(errno, location, "write", path);
  if (int err = closer.Close()) Fail(err, location, "write", path);
}

void RemoveStaleTemporaries(std::string_view stem) {
  DIR* dir = opendir(".");
  if (!dir) return;
  const std::string want = "." + std::string(stem);
  while (struct dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // ".<name>.tmpXXXXXX": the stem at the front, the marker and six
    // random characters at the end.
    const size_t mark = name.rfind(kTempMarker);
    if (name.size() < want.size() || !SameIgnoringCase(name.substr(0, want.size()), want) ||
        mark == std::string::npos || mark + kTempMarker.size() + kTempRandom != name.size()) {
      continue;
    }
    struct stat st {};
    if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(name.c_str());
  }
  closedir(dir);
}

void RemoveStaleTemporariesOf(std::string_view dosName, bool exactCase) {
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) return;
  try {
    const ReplacementTarget t = TargetOf(ResolveDosPath(dosName));
    if (t.base.empty() || t.base == "." || t.base == "..") return;
    DIR* dir = opendir(t.dir.c_str());
    if (!dir) return;
    while (struct dirent* e = readdir(dir)) {
      if (!IsTemporaryOf(e->d_name, t.base, exactCase)) continue;
      const std::string path = JoinPath(t.dir, e->d_name);
      struct stat st {};
      if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
    closedir(dir);
  } catch (...) {
    // Tidying up is no reason to fail a run.
  }
}

void DeleteDosFile(std::string_view dosName) {
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) return;
  const std::string path = ResolveDosPath(dosName);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  const size_t eof = bytes.find('\x1A');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // CR LF is one line end; a CR or an LF alone is one too.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

namespace {

using LockClock = std::chrono::steady_clock;

// A wait that can be cut short cannot sleep in flock(): it tries, and
// between tries sleeps on the cut's descriptors and on a watch of the lock
// file, a little longer each time up to this slice. The slice only matters
// for a holder the watch cannot see (a program on another machine sharing
// the folder).
constexpr int kLockRetryMaxMs = 50;

int MsUntil(LockClock::time_point t) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(t - LockClock::now()).count();
  return ms <= 0 ? 0 : static_cast<int>(std::min<long long>(ms, kLockRetryMaxMs));
}

// Wakes a waiter the moment a holder lets the lock go. Every holder here
// lets go by closing its descriptor of the lock file (or by dying, which
// closes it), and the kernel reports that close to a watch on the file; a
// waiter asleep until the end of its slice would leave the lock idle, and
// with dozens of nodes closing at once those idle gaps added up to most of
// the last one's wait. Without the watch (no inotify, or none left) the
// slices alone find the lock free, as before.
class ReleaseWatch {
 public:
  explicit ReleaseWatch(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~ReleaseWatch() {
    if (fd_ >= 0) close(fd_);
  }
  ReleaseWatch(const ReleaseWatch&) = delete;
  ReleaseWatch& operator=(const ReleaseWatch&) = delete;
  int fd() const { return fd_; }
  // Forgets the closes seen so far; called before each try, so a close
  // after a failed try always wakes the next sleep.
  void Clear() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buf[4096];
    while (read(fd_, buf, sizeof buf) > 0) {
    }
  }

 private:
  int fd_ = -1;
};

// 1 when the lock was had, 0 when the cut gave up, otherwise minus the
// errno of a failed flock.
int WaitForLock(int fd, const std::string& path, const LockWaitCut& cut) {
  std::optional<LockClock::time_point> giveUpAt;
  std::optional<ReleaseWatch> release;
  // A line that has hung up stays so; once seen, it no longer wakes the
  // wait (`stopped` tells what it meant).
  std::vector<int> hangups;
  for (int h : cut.hangupFds) {
    if (h >= 0) hangups.push_back(h);
  }
  int sliceMs = 1;
  for (;;) {
    if (release) release->Clear();
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 1;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return -errno;
    if (!release) {
      // Watched from before the next try on, so a holder who lets go
      // between that try and the sleep still wakes it.
      release.emplace(path);
      continue;
    }
    if (!giveUpAt && cut.stopped && cut.stopped()) {
      giveUpAt = LockClock::now() + std::chrono::milliseconds(cut.graceMs);
    }
    if (giveUpAt && LockClock::now() >= *giveUpAt) return 0;
    std::vector<pollfd> fds;
    if (release->fd() >= 0) fds.push_back({release->fd(), POLLIN, 0});
    const size_t firstHangup = fds.size() + (giveUpAt ? 0 : cut.wakeFds.size());
    // Once stopped, the descriptors stay readable: only the clock counts.
    if (!giveUpAt) {
      for (int w : cut.wakeFds) fds.push_back({w, static_cast<short>(w >= 0 ? POLLIN : 0), 0});
      for (int h : hangups) fds.push_back({h, POLLRDHUP, 0});
    }
    const int ms = giveUpAt ? std::min(sliceMs, MsUntil(*giveUpAt)) : sliceMs;
    if (poll(fds.data(), fds.size(), ms) > 0 && !giveUpAt) {
      for (size_t i = firstHangup; i < fds.size(); ++i) {
        if (fds[i].revents != 0) std::erase(hangups, fds[i].fd);
      }
    }
    sliceMs = std::min(sliceMs * 2, kLockRetryMaxMs);
  }
}

}  // namespace

FolderLock::FolderLock(std::string_view lockName, const LockWaitCut* cut, int location) {
  const std::string path = ResolveForUse(lockName, location);
  fd_ = OpenRetrying(path, O_RDWR | O_CREAT, 0666);
  if (fd_ < 0) {
    // Another node's user may own the lock file; flock works on a read-only
    // descriptor too. When that fails as well, what stands in the way is
    // the first refusal (a folder the door may not write), not the missing
    // file the second open finds.
    const int createErr = errno;
    if (createErr == EACCES || createErr == EROFS || createErr == EPERM) {
      fd_ = OpenRetrying(path, O_RDONLY);
    }
    if (fd_ < 0) FailCreate(createErr, location, "create", path);
  }
  if (cut) {
    const int got = WaitForLock(fd_, path, *cut);
    if (got == 1) return;
    close(fd_);
    fd_ = -1;
    if (got == 0) throw LockNotHad{Absolute(path)};
    Fail(-got, location, "lock", path);
  }
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    close(fd_);
    fd_ = -1;
    Fail(err, location, "lock", path);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the flock
}

}  // namespace rb
