// `ratbon --watch`: finding the running nodes of the game folder, listing
// them, and attaching to one.
#include "door/watch_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "door/watch_viewer.h"
#include "platform/cp437.h"
#include "platform/watch_socket.h"

namespace rb {

namespace {

using watch::Frame;
using watch::Msg;

// A node answers from its next wait for input; one busy drawing a long
// screen or playing a tune answers a little later.
constexpr int kAnswerMs = 3000;
// A whole screen is some tens of kilobytes; a frame far larger is no frame
// of a node.
constexpr size_t kMaxFrame = 1 << 20;
// The cap on one node's answer to the info request, used both as the frame reader's limit and as
// the receive buffer in AskNodes.
constexpr size_t kMaxAnswer = 4096;

// One running node: the socket it was reached on, paired with what it said about itself.
struct Node {
  watch::NodeSocket socket;
  watch::NodeInfo info;
};

// What AskNodes gathers: the nodes that answered, the runs that stayed quiet, and whether any
// refused this user.
struct Found {
  std::vector<Node> nodes;
  int silent = 0;        // runs that did not answer in time
  bool refused = false;  // a socket this user may not use
};

// Uses the steady clock, so the answer deadlines hold even if the wall clock is changed meanwhile.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A text from a node (CP437, as the door holds names) for this terminal:
// control bytes show as "?", the upper half as the PC's glyphs.
std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    // Control bytes and DEL become "?" so a name cannot move the cursor or recolour the listing.
    if (b < 32 || b == 127) {
      out += '?';
    } else if (b < 128) {
      out += c;
    } else {
      out += Cp437ToUtf8(b);
    }
  }
  return out;
}

// Pads by the raw byte count, not the length of Shown's UTF-8 output, so "Bob" at width 25 gets 22
// spaces; longer text is not cut and pushes later columns right.
std::string Padded(const std::string& text, size_t width) {
  // Each byte is one glyph on the screen.
  return Shown(text) + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// Right-aligns a number: 7 at width 3 gives "  7"; a number wider than `width` is printed whole.
std::string Right(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(s.size() < static_cast<size_t>(width) ? width - s.size() : 0, ' ') + s;
}

void PrintTable(const std::vector<Node>& nodes) {
  std::printf("Node  Caller                     On  Left  Since  Process  Watched\n");
  for (const Node& n : nodes) {
    const watch::NodeInfo& i = n.info;
    const std::string name = i.name.empty() ? "(starting)" : i.name;
    std::string line = Right(i.node, 4) + "  " + Padded(name, 25) + " " + Right(i.minutesOn, 3) +
                       "  " + Right(i.minutesLeft, 4) + "  " + Padded(i.since, 5) + "  " +
                       Right(i.pid, 7);
    if (!i.watcher.empty()) {
      line += "  from " + Shown(i.watcher) + " since " + Shown(i.watcherSince);
    }
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
}

// Asks every node of the folder what it is doing, all at once.
Found AskNodes(const std::vector<watch::NodeSocket>& sockets) {
  // One connection still waiting for its answer, with its own reader so partial frames from
  // different nodes never mix.
  struct Asking {
    watch::NodeSocket socket;
    int fd;
    watch::FrameReader in;
  };
  Found found;
  std::vector<Asking> asking;
  for (const watch::NodeSocket& s : sockets) {
    const int fd = watch::ConnectNode(s.path);
    if (fd < 0) {
      // A refused connection means the socket file outlived its process; a missing file (ENOENT)
      // means the run ended since the listing, and counts as nothing.
      if (errno == ECONNREFUSED) {
        watch::RemoveStaleSocket(s.path);  // its node was killed
      } else if (errno == EACCES || errno == EPERM) {
        found.refused = true;
      } else if (errno != ENOENT) {
        ++found.silent;
      }
      continue;
    }
    // A peer running as another user is closed unasked and only marks the result as refused.
    if (!watch::PeerIsOurs(fd)) {
      ::close(fd);
      found.refused = true;
      continue;
    }
    // The request is sent without waiting for the answer; a send that fails just leaves the node
    // to time out as silent.
    const std::string ask = Frame(Msg::kInfo);
    (void)::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
    asking.push_back({s, fd, watch::FrameReader(kMaxAnswer)});
  }

  // One deadline for all nodes together, so asking many nodes takes no longer than asking one.
  const int64_t deadline = NowMs() + kAnswerMs;
  while (!asking.empty() && NowMs() < deadline) {
    std::vector<pollfd> fds;
    for (const Asking& a : asking) fds.push_back({a.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), static_cast<int>(deadline - NowMs())) <= 0) continue;
    // Walks backwards so erasing entry k leaves entries 0..k-1 where they were, keeping fds[k]
    // matched to asking[k].
    for (size_t k = asking.size(); k-- > 0;) {
      if (fds[k].revents == 0) continue;
      Asking& a = asking[k];
      char buf[kMaxAnswer];
      const ssize_t n = ::recv(a.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // End of stream (0) or a hard error ends this node's turn with no entry.
      bool done = n <= 0;
      if (n > 0) {
        a.in.Feed(std::string_view(buf, static_cast<size_t>(n)));
        // The first whole message settles it: only a decodable kAbout adds a node, and kDenied
        // marks the folder as refused.
        if (auto m = a.in.Next()) {
          done = true;
          if (m->type == Msg::kDenied) found.refused = true;
          const auto info = m->type == Msg::kAbout ? watch::DecodeInfo(m->payload) : std::nullopt;
          if (info) found.nodes.push_back({a.socket, *info});
        }
        done = done || a.in.Broken();
      }
      if (done) {
        ::close(a.fd);
        asking.erase(asking.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  for (const Asking& a : asking) ::close(a.fd);
  // Connections still open at the deadline are counted as silent runs.
  found.silent += static_cast<int>(asking.size());
  // Orders by node number, then process id, so two runs sharing a node number list in a fixed
  // order.
  std::sort(found.nodes.begin(), found.nodes.end(), [](const Node& a, const Node& b) {
    return a.info.node != b.info.node ? a.info.node < b.info.node : a.info.pid < b.info.pid;
  });
  return found;
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "ratbon --watch: %s\n", line.c_str());
  return 1;
}

// For example, 2 gives " (2 runs did not answer; try again)"; the leading space lets it follow a
// sentence directly.
std::string SilentNote(int silent) {
  if (silent == 0) return "";
  return " (" + std::to_string(silent) + (silent == 1 ? " run" : " runs") +
         " did not answer; try again)";
}

// Attaches to one node: the handshake, then the viewer.
int Attach(const Node& node) {
  const std::string name = "node " + std::to_string(node.info.node);
  // Decided from the listing's info; the node itself still refuses with kDenied if a watcher
  // attached since.
  if (!node.info.watcher.empty()) {
    return Fail(name + " is already watched from " + Shown(node.info.watcher) + " since " +
                Shown(node.info.watcherSince));
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    return Fail("attaching to " + name + " needs a terminal");
  }
  const int fd = watch::ConnectNode(node.socket.path);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return Fail("not permitted to watch " + name);
    return Fail(name + " has ended");
  }
  if (!watch::PeerIsOurs(fd)) {
    ::close(fd);
    return Fail("not permitted to watch " + name);
  }
  // The terminal's name is the request's payload and is what other watchers are told; it is empty
  // when ttyname fails.
  const char* tty = ::ttyname(STDIN_FILENO);
  const std::string ask = Frame(Msg::kWatch, tty != nullptr ? tty : "");
  (void)::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);

  // Sized for screen frames, because bytes after the acceptance may already be in this reader and
  // are handed to the viewer with it.
  watch::FrameReader in(kMaxFrame);
  const int64_t deadline = NowMs() + kAnswerMs;
  while (NowMs() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(deadline - NowMs())) <= 0) continue;
    char buf[16384];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    in.Feed(std::string_view(buf, static_cast<size_t>(n)));
    const auto m = in.Next();
    if (!m) continue;
    // From here the viewer owns the descriptor and the reader; its result is the exit code.
    if (m->type == Msg::kAccepted) return ViewNode(fd, in, name);
    ::close(fd);
    if (m->type == Msg::kDenied) return Fail("cannot attach to " + name + ": " + Shown(m->payload));
    return Fail(name + " answered in a way this program does not know");
  }
  ::close(fd);
  return Fail(name + " did not answer (it ended, or is busy; try again)");
}

int Usage() {
  std::fprintf(stderr,
               "Usage: ratbon --watch            list the running nodes of this game folder\n"
               "       ratbon --watch N          watch node N\n"
               "       ratbon --watch --pid PID  watch the run with process id PID\n");
  return 2;
}

// Accepts only a whole non-negative decimal within long's range: "12x", "" and "-3" are rejected.
bool Number(const char* text, long& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && value >= 0;
}

}  // namespace

int RunWatchCommand(int argc, char** args) {
  // -1 stands for no argument; Number never yields a negative value, so wanted < 0 means listing.
  long wanted = -1;
  bool byPid = false;
  if (argc == 1) {
    if (!Number(args[0], wanted)) return Usage();
  } else if (argc == 2 && std::strcmp(args[0], "--pid") == 0) {
    if (!Number(args[1], wanted)) return Usage();
    byPid = true;
  } else if (argc != 0) {
    return Usage();
  }
  const bool listing = wanted < 0;

  std::vector<watch::NodeSocket> sockets;
  std::string owner;
  switch (watch::ListNodeSockets(sockets, owner)) {
    case watch::FolderState::kOk: break;
    // No watch folder means no node has ever listened here, and that is reported like an empty
    // listing.
    case watch::FolderState::kMissing: sockets.clear(); break;
    case watch::FolderState::kNotAFolder:
      return Fail("\"" + std::string(watch::kFolder) + "\" here is not a folder");
    case watch::FolderState::kNotPermitted:
      return Fail("not permitted: the nodes of this game folder run as " +
                  (owner.empty() ? std::string("another user") : owner) +
                  "; only that user and root may watch them");
  }
  const Found found = AskNodes(sockets);
  // Only when nobody answered: nodes this user may not see are silently left out of a listing that
  // has others.
  if (found.nodes.empty() && found.refused) {
    return Fail("not permitted: the nodes of this game folder run as another user");
  }

  if (listing) {
    if (found.nodes.empty()) {
      std::printf("No node is running in this game folder.%s\n", SilentNote(found.silent).c_str());
      return 0;
    }
    PrintTable(found.nodes);
    // The +1 skips SilentNote's leading space, so the note starts its own line.
    if (found.silent > 0) std::printf("%s\n", SilentNote(found.silent).c_str() + 1);
    return 0;
  }

  std::vector<Node> matches;
  for (const Node& n : found.nodes) {
    if (byPid ? n.info.pid == wanted : n.info.node == wanted) matches.push_back(n);
  }
  const std::string what = (byPid ? "process " : "node ") + std::to_string(wanted);
  if (matches.empty()) {
    return Fail("no " + what + " is running in this game folder" + SilentNote(found.silent));
  }
  // Two runs with the same node number cannot be told apart by number, so both are shown with
  // their process ids.
  if (matches.size() > 1) {
    PrintTable(matches);
    return Fail(what + " is running more than once; choose one with ratbon --watch --pid PID");
  }
  return Attach(matches.front());
}

}  // namespace rb
