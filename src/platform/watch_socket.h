// The watch socket: how a running node lets the sysop watch it from any
// terminal on the machine (`ratbon --watch`). Every run with a caller's
// line listens on a Unix-domain socket of its own in the `watch` folder of
// the game folder, beside the score files, where the nodes of one game
// find each other.
//
// Who may connect: only the user the door runs as, and root. The folder is
// that user's alone (0700), the socket too (0600), and each peer's user is
// checked once more on accepting (SO_PEERCRED), before a byte is read or
// written: file modes are only as good as the folders above them.
//
// Sockets are named "<pid>.sock" and addressed relative to the game folder
// ("watch/<pid>.sock"), so a game folder of any depth works although a
// socket address holds only about 100 bytes. A socket is made under a
// passing name and renamed into place once it listens, so a "<pid>.sock"
// that refuses connections belongs to a node that is gone (killed: nothing
// removed it) and whoever finds it removes it.
//
// Both directions carry frames: one type byte, the payload's length in 4
// bytes (most significant first), the payload.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb::watch {

constexpr char kFolder[] = "watch";

enum class Msg : char {
  // From the watcher.
  kInfo = 'I',     // asks what the node is doing; answered by kAbout
  kWatch = 'W',    // payload: the watcher's terminal; answered by kAccepted or kDenied
  kKey = 'K',      // payload: one PC key text (1 byte, or 0 and a scan code)
  kRepaint = 'R',  // the watcher's terminal lost its picture: send it whole
  // From the node.
  kAbout = 'N',     // payload: EncodeInfo
  kAccepted = 'A',  // payload: the node number
  kDenied = 'D',    // payload: why, in words
  kScreen = 'S',    // payload: terminal bytes (UTF-8 and ANSI) for the watcher
  kBell = 'B',
  kEnded = 'E',  // payload: how the run ended, in words
};

// Frame headers are this long.
constexpr size_t kHeaderBytes = 5;

std::string Frame(Msg type, std::string_view payload = {});

struct Message {
  Msg type;
  std::string payload;
};

// Cuts a byte stream into frames. A frame announcing more than `maxPayload`
// bytes means the stream is not the watch protocol: Broken() from then on.
class FrameReader {
 public:
  explicit FrameReader(size_t maxPayload) : max_(maxPayload) {}
  void Feed(std::string_view bytes) { buf_.append(bytes); }
  std::optional<Message> Next();
  bool Broken() const { return broken_; }

 private:
  size_t max_;
  std::string buf_;
  bool broken_ = false;
};

// What `ratbon --watch` lists for a node.
struct NodeInfo {
  int node = 0;
  long pid = 0;
  std::string name;  // the caller's name as the door holds it (CP437)
  int minutesOn = 0;
  int minutesLeft = 0;
  std::string since;    // "HH:MM", when the run started
  std::string watcher;  // the watching terminal, "" when none
  std::string watcherSince;
};
std::string EncodeInfo(const NodeInfo& info);
std::optional<NodeInfo> DecodeInfo(std::string_view text);

// True when the connected peer on `fd` runs as this process's user or as
// root.
bool PeerPermitted(int fd);
// The watcher's check of the node: the peer runs as this process's user, or
// this process is root.
bool PeerIsOurs(int fd);

// The node's side: the listening socket.
class WatchListener {
 public:
  // Makes the watch folder (0700) in the current folder when it is missing,
  // removes sockets of processes that no longer exist, and listens on
  // watch/<pid>.sock (0600). Nothing when that cannot be done (the folder
  // belongs to another user, the game folder is read-only, ...): the run
  // is then simply not watchable.
  static std::unique_ptr<WatchListener> Open();
  ~WatchListener();
  WatchListener(const WatchListener&) = delete;
  WatchListener& operator=(const WatchListener&) = delete;

  int Fd() const { return fd_; }
  // Takes one waiting connection (non-blocking, close-on-exec): its
  // descriptor, or -1 when none is waiting. `permitted` says whether the
  // peer passed the user check; the caller refuses it otherwise.
  int Accept(bool& permitted);
  // Removes the socket file and stops listening; also done by the
  // destructor.
  void Close();

  // Async-signal-safe: removes the live listener's socket file, for a
  // crashing door.
  static void RemoveForSignal();

 private:
  WatchListener(int dirFd, int fd, std::string name);
  int dirFd_;
  int fd_;
  std::string name_;
};

// The watcher's side.
struct NodeSocket {
  std::string path;  // relative to the game folder
  long pid = 0;
};

enum class FolderState { kOk, kMissing, kNotPermitted, kNotAFolder };

// The node sockets of the watch folder in the current folder. `owner` gets
// the folder owner's name when it is not ours to read.
FolderState ListNodeSockets(std::vector<NodeSocket>& sockets, std::string& owner);

// Connects to a node's socket, non-blocking: the descriptor, or -1 with
// errno set (ECONNREFUSED: nobody listens; EAGAIN: the node is busy).
int ConnectNode(const std::string& path);

// Removes a socket that refused the connection: its node is gone.
void RemoveStaleSocket(const std::string& path);

}  // namespace rb::watch
