// The watch socket's files, permissions and frames.
#include "platform/watch_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rb::watch {

namespace {

// The kernel queues this many connections before Accept takes them; a watcher whose non-blocking
// connect meets a full queue gets EAGAIN, as ConnectNode describes.
constexpr int kBacklog = 8;
constexpr char kSocketEnd[] = ".sock";
// A socket is bound under "<pid>.new" and renamed to "<pid>.sock" only once it listens.
constexpr char kPassingEnd[] = ".new";

// The live listener's socket file, for the crash handler: plain data.
int g_signalDirFd = -1;
// Holds "<pid>.sock" for RemoveForSignal, which may not allocate; up to ten digits and the end
// fit, and snprintf cuts anything longer.
char g_signalName[32] = {};

// "<digits><end>" -> the digits' value; 0 when the name is not of that form.
long PidOfName(std::string_view name, std::string_view end) {
  // For example, "4711.sock" with end ".sock" gives 4711. A bare ".sock", any non-digit, more than
  // nine digits or "0.sock" all give 0, which callers read as no node's file.
  if (name.size() <= end.size() || name.substr(name.size() - end.size()) != end) return 0;
  const std::string_view digits = name.substr(0, name.size() - end.size());
  if (digits.size() > 9) return 0;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Signal 0 only asks whether the process exists. EPERM (alive, another user's) counts as not gone,
// so only ESRCH removes a file.
bool ProcessGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Sockets of nodes whose process is gone, and half-made ones of such
// nodes, are removed. A node that is alive is never woken for this: only
// its process id is looked at.
void RemoveGoneSockets(int dirFd) {
  // closedir closes the descriptor it was opened on, so a duplicate is scanned and dirFd stays
  // open for the listener.
  const int scanFd = ::dup(dirFd);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    long pid = PidOfName(name, kSocketEnd);
    if (pid == 0) pid = PidOfName(name, kPassingEnd);
    // Both finished and half-made sockets of a gone process are removed through dirFd, not by
    // path.
    if (pid > 0 && ProcessGone(pid)) ::unlinkat(dirFd, e->d_name, 0);
  }
  ::closedir(dir);
}

bool FillAddress(sockaddr_un& addr, const std::string& path) {
  addr = {};
  addr.sun_family = AF_UNIX;
  // The address was zeroed, so a path shorter than sun_path keeps its terminating NUL.
  if (path.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

std::optional<ucred> PeerOf(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // SO_PEERCRED gives the peer's credentials as they were when it connected; a short answer is
  // treated as no answer.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) {
    return std::nullopt;
  }
  return cred;
}

// Tabs and line breaks would add or split fields of EncodeInfo's tab-separated line, so each
// becomes '?'.
std::string Clean(std::string s) {
  for (char& c : s) {
    if (c == '\t' || c == '\n' || c == '\r') c = '?';
  }
  return s;
}

}  // namespace

std::string Frame(Msg type, std::string_view payload) {
  std::string out;
  out.reserve(kHeaderBytes + payload.size());
  out += static_cast<char>(type);
  const auto n = static_cast<uint32_t>(payload.size());
  // The length is sent most significant byte first: a 300-byte payload gives 00 00 01 2C after the
  // type byte.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  out.append(payload);
  return out;
}

std::optional<Message> FrameReader::Next() {
  // Nothing means either an incomplete frame or a broken stream; only Broken() tells them apart.
  if (broken_ || buf_.size() < kHeaderBytes) return std::nullopt;
  uint32_t n = 0;
  for (size_t i = 1; i < kHeaderBytes; ++i) n = (n << 8) | static_cast<uint8_t>(buf_[i]);
  if (n > max_) {
    broken_ = true;
    buf_.clear();
    return std::nullopt;
  }
  // A frame whose payload has not all arrived stays in buf_ until a later Feed completes it.
  if (buf_.size() < kHeaderBytes + n) return std::nullopt;
  Message m{static_cast<Msg>(buf_[0]), buf_.substr(kHeaderBytes, n)};
  buf_.erase(0, kHeaderBytes + n);
  return m;
}

std::string EncodeInfo(const NodeInfo& i) {
  return std::to_string(i.node) + '\t' + std::to_string(i.pid) + '\t' + Clean(i.name) + '\t' +
         std::to_string(i.minutesOn) + '\t' + std::to_string(i.minutesLeft) + '\t' +
         Clean(i.since) + '\t' + Clean(i.watcher) + '\t' + Clean(i.watcherSince);
}

std::optional<NodeInfo> DecodeInfo(std::string_view text) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find('\t', start);
    // With no further tab, substr to npos takes the rest, so "" still yields one field.
    f.emplace_back(text.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // EncodeInfo always writes eight fields. Numbers that do not parse become 0 through atoi, not a
  // failure.
  if (f.size() != 8) return std::nullopt;
  NodeInfo i;
  i.node = std::atoi(f[0].c_str());
  i.pid = std::atol(f[1].c_str());
  i.name = f[2];
  i.minutesOn = std::atoi(f[3].c_str());
  i.minutesLeft = std::atoi(f[4].c_str());
  i.since = f[5];
  i.watcher = f[6];
  i.watcherSince = f[7];
  return i;
}

bool PeerPermitted(int fd) {
  const auto cred = PeerOf(fd);
  // The node accepts a peer of its own user or root. PeerIsOurs instead lets a root watcher trust
  // any node.
  return cred && (cred->uid == ::geteuid() || cred->uid == 0);
}

bool PeerIsOurs(int fd) {
  const auto cred = PeerOf(fd);
  return cred && (cred->uid == ::geteuid() || ::geteuid() == 0);
}

// ---------------------------------------------------------------- listener

WatchListener::WatchListener(int dirFd, int fd, std::string name)
    : dirFd_(dirFd), fd_(fd), name_(std::move(name)) {
  // Published for RemoveForSignal, which cannot reach this object.
  g_signalDirFd = dirFd_;
  std::snprintf(g_signalName, sizeof g_signalName, "%s", name_.c_str());
}

WatchListener::~WatchListener() { Close(); }

std::unique_ptr<WatchListener> WatchListener::Open() {
  // Relative to the current folder. O_NOFOLLOW refuses a symlink put in the folder's place, and a
  // folder owned by another user is refused below.
  if (::mkdir(kFolder, 0700) != 0 && errno != EEXIST) return nullptr;
  const int dirFd = ::open(kFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return nullptr;
  struct stat st {};
  if (::fstat(dirFd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(dirFd);
    return nullptr;
  }
  // A folder made looser by hand is made private again: the sockets in it
  // are the way to a sysop's keys.
  if ((st.st_mode & 077) != 0 && ::fchmod(dirFd, 0700) != 0) {
    ::close(dirFd);
    return nullptr;
  }
  // Stale files go first, so a reused process id from a gone node does not linger.
  RemoveGoneSockets(dirFd);

  const std::string pid = std::to_string(::getpid());
  const std::string passing = pid + kPassingEnd;
  const std::string name = pid + kSocketEnd;
  // Files of this very process id are left by an earlier process that had
  // it: ours to replace.
  ::unlinkat(dirFd, passing.c_str(), 0);
  ::unlinkat(dirFd, name.c_str(), 0);

  sockaddr_un addr{};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || !FillAddress(addr, std::string(kFolder) + "/" + passing)) {
    if (fd >= 0) ::close(fd);
    ::close(dirFd);
    return nullptr;
  }
  // Mask 0177 makes bind create the socket file as 0600; the old mask is put back at once.
  const mode_t oldMask = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::umask(oldMask);
  if (bound != 0 || ::listen(fd, kBacklog) != 0 ||
      ::renameat(dirFd, passing.c_str(), dirFd, name.c_str()) != 0) {
    // The passing file exists only if bind made it.
    if (bound == 0) ::unlinkat(dirFd, passing.c_str(), 0);
    ::close(fd);
    ::close(dirFd);
    return nullptr;
  }
  return std::unique_ptr<WatchListener>(new WatchListener(dirFd, fd, name));
}

int WatchListener::Accept(bool& permitted) {
  permitted = false;
  if (fd_ < 0) return -1;
  for (;;) {
    // On a non-blocking listener an empty queue gives EAGAIN, returned as -1.
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0 && errno == EINTR) continue;
    if (c < 0) return -1;
    permitted = PeerPermitted(c);
    return c;
  }
}

void WatchListener::Close() {
  if (fd_ < 0) return;
  // The name goes first: a socket file that refuses connections would be
  // taken for a killed node's.
  g_signalDirFd = -1;
  ::unlinkat(dirFd_, name_.c_str(), 0);
  ::close(fd_);
  ::close(dirFd_);
  fd_ = dirFd_ = -1;
}

void WatchListener::RemoveForSignal() {
  if (g_signalDirFd >= 0) ::unlinkat(g_signalDirFd, g_signalName, 0);
  g_signalDirFd = -1;
}

// ---------------------------------------------------------------- watcher

FolderState ListNodeSockets(std::vector<NodeSocket>& sockets, std::string& owner) {
  sockets.clear();
  struct stat st {};
  if (::stat(kFolder, &st) != 0)
    return errno == EACCES ? FolderState::kNotPermitted : FolderState::kMissing;
  if (!S_ISDIR(st.st_mode)) return FolderState::kNotAFolder;
  DIR* dir = ::opendir(kFolder);
  if (dir == nullptr) {
    // Errors other than permission are reported as a missing folder; only EACCES and EPERM look up
    // the owner.
    if (errno != EACCES && errno != EPERM) return FolderState::kMissing;
    const passwd* pw = ::getpwuid(st.st_uid);
    owner = pw != nullptr ? pw->pw_name : "uid " + std::to_string(st.st_uid);
    return FolderState::kNotPermitted;
  }
  while (const dirent* e = ::readdir(dir)) {
    // ".new" files are skipped: they are not listening yet.
    const long pid = PidOfName(e->d_name, kSocketEnd);
    if (pid > 0) sockets.push_back({std::string(kFolder) + "/" + e->d_name, pid});
  }
  ::closedir(dir);
  return FolderState::kOk;
}

int ConnectNode(const std::string& path) {
  sockaddr_un addr{};
  if (!FillAddress(addr, path)) return -1;
  // Non-blocking: a node busy elsewhere with its queue of connections full
  // gives EAGAIN at once instead of holding the watcher.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

void RemoveStaleSocket(const std::string& path) {
  struct stat st {};
  // lstat with S_ISSOCK removes only a socket file itself, never a symlink or another kind of file
  // under that path.
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
}

}  // namespace rb::watch
