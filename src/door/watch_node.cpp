// The node's side of a watch: the listening socket served from the door's
// waits, the watcher's picture and keys.
#include "door/watch_node.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "door/state.h"
#include "platform/key_decoder.h"
#include "platform/sysop_terminal.h"
#include "serial/hangup_signals.h"

namespace rb {

namespace {

using watch::Frame;
using watch::Msg;

// A request is a word and a terminal's name; keys are two bytes.
constexpr size_t kMaxRequest = 256;
// Connections that have not said what they want yet, beside the listener
// and the watcher in the wait's poll set.
constexpr size_t kMaxCallers = 2;
constexpr size_t kMaxTerminalName = 100;
// Keys pressed faster than the door takes them beyond this are dropped.
constexpr size_t kMaxKeys = 64;
// The watcher's share of the kernel's memory: a few screens. When it is
// full the watcher is not reading, and what does not fit is dropped.
constexpr int kWatcherSendBuffer = 16 * 1024;
constexpr size_t kReadChunk = 4096;
const std::string kF5 = ExtendedKey(scan::kF1 + 4);
const std::string kF8 = ExtendedKey(scan::kF1 + 7);

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// What a watcher calls its terminal, kept printable.
std::string TerminalName(std::string name) {
  if (name.size() > kMaxTerminalName) name.resize(kMaxTerminalName);
  for (char& c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return name.empty() ? "a terminal" : name;
}

void SendSmall(int fd, const std::string& frame) {
  // Answers are a few dozen bytes on a fresh connection: they fit, or the
  // asker is gone.
  (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool ValidKey(const std::string& k) {
  if (k.size() == 1) return true;
  return k.size() == 2 && k[0] == '\0';
}

}  // namespace

std::unique_ptr<WatchNode> WatchNode::Open(LocalConsole& console, Clock& clock) {
  auto listener = watch::WatchListener::Open();
  if (!listener) return nullptr;
  return std::make_unique<WatchNode>(std::move(listener), console, clock);
}

WatchNode::WatchNode(std::unique_ptr<watch::WatchListener> listener, LocalConsole& console,
                     Clock& clock)
    : listener_(std::move(listener)), console_(console), clock_(clock), watcherIn_(kMaxRequest) {
  const LocalTime now = clock_.Now();
  startedAt_ = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
}

WatchNode::~WatchNode() {
  if (console_.Presenter() == this) console_.SetPresenter(inner_);
  for (Caller& c : callers_) ::close(c.fd);
  if (watcher_ >= 0) ::close(watcher_);
}

void WatchNode::JoinConsole() {
  if (console_.Presenter() == this) return;
  inner_ = console_.Presenter();
  console_.SetPresenter(this);
}

// ---------------------------------------------------------------- waits

int WatchNode::AddPollFds(pollfd* fds, int room) {
  if (session_ != nullptr && session_->platform.com.CarrierEventArmed()) lineWasArmed_ = true;
  int n = 0;
  if (listener_ && listener_->Fd() >= 0 && n < room) fds[n++] = {listener_->Fd(), POLLIN, 0};
  if (watcher_ >= 0 && n < room) {
    // Asking for room to write only while something waits for it: a
    // watcher that keeps up never wakes the door.
    const short events = blocked_ ? (POLLIN | POLLOUT) : POLLIN;
    fds[n++] = {watcher_, events, 0};
  }
  for (const Caller& c : callers_) {
    if (n < room) fds[n++] = {c.fd, POLLIN, 0};
  }
  return n;
}

void WatchNode::PollResult(const pollfd* fds, int count) {
  bool listenerReady = false;
  short watcherEvents = 0;
  std::vector<int> readyCallers;
  for (int i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (listener_ && fds[i].fd == listener_->Fd()) {
      listenerReady = true;
    } else if (fds[i].fd == watcher_) {
      watcherEvents = fds[i].revents;
    } else {
      readyCallers.push_back(fds[i].fd);
    }
  }
  for (int fd : readyCallers) {
    for (size_t k = 0; k < callers_.size(); ++k) {
      if (callers_[k].fd == fd) {
        ServeCaller(k);
        break;
      }
    }
  }
  if (watcherEvents & (POLLIN | POLLHUP | POLLERR)) ServeWatcher();
  if (watcher_ >= 0 && (watcherEvents & POLLOUT)) {
    blocked_ = false;
    if (FlushOut() && stale_) Draw();
  }
  if (listenerReady) AcceptWaiting();
}

void WatchNode::AcceptWaiting() {
  for (int tries = 0; tries < 4; ++tries) {
    bool permitted = false;
    const int fd = listener_->Accept(permitted);
    if (fd < 0) return;
    if (!permitted) {
      // Checked before anything is read from it or said to it; it learns
      // only that it may not.
      SendSmall(fd, Frame(Msg::kDenied, "not permitted: the node runs as another user"));
      ::close(fd);
      continue;
    }
    if (callers_.size() >= kMaxCallers) {
      // The one waiting longest has had its chance to speak.
      ::close(callers_.front().fd);
      callers_.erase(callers_.begin());
    }
    callers_.push_back({fd, watch::FrameReader(kMaxRequest)});
  }
}

void WatchNode::ServeCaller(size_t index) {
  Caller& c = callers_[index];
  char buf[kMaxRequest];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n > 0) {
    c.in.Feed(std::string_view(buf, static_cast<size_t>(n)));
    const auto m = c.in.Next();
    if (!m && !c.in.Broken()) return;  // the rest of the request is on its way
    if (m) Answer(c, *m);
  }
  // Answered, gone, or not speaking the protocol: it leaves the list.
  if (c.fd >= 0) ::close(c.fd);
  callers_.erase(callers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void WatchNode::Answer(Caller& c, const watch::Message& m) {
  if (m.type == Msg::kInfo) {
    SendSmall(c.fd, Frame(Msg::kAbout, watch::EncodeInfo(About())));
    return;
  }
  if (m.type != Msg::kWatch) return;
  if (watcher_ >= 0) {
    SendSmall(c.fd, Frame(Msg::kDenied,
                          "already watched from " + watcherTerminal_ + " since " + watcherSince_));
    return;
  }
  // The connection becomes the watcher's: it is no longer the caller list's
  // to close.
  watcher_ = c.fd;
  c.fd = -1;
  const int sendBuffer = kWatcherSendBuffer;
  ::setsockopt(watcher_, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  watcherIn_ = watch::FrameReader(kMaxRequest);
  watcherTerminal_ = TerminalName(m.payload);
  watcherSince_ = TimeText(clock_.Now());
  out_.clear();
  keys_.clear();
  last_.reset();
  stale_ = true;
  const int node = session_ != nullptr ? session_->caller.NodeNumber : 0;
  SendSmall(watcher_, Frame(Msg::kAccepted, std::to_string(node)));
  Draw();
}

void WatchNode::ServeWatcher() {
  for (int i = 0; i < 4 && watcher_ >= 0; ++i) {
    char buf[kReadChunk];
    const ssize_t n = ::recv(watcher_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      DropWatcher();
      return;
    }
    watcherIn_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    while (auto m = watcherIn_.Next()) TakeMessage(*m);
    if (watcherIn_.Broken()) DropWatcher();
  }
}

void WatchNode::TakeMessage(const watch::Message& m) {
  if (m.type == Msg::kKey) {
    // The shell is for a terminal the sysop sits at, never a watch.
    if (!ValidKey(m.payload) || m.payload == kF5) return;
    if (keys_.size() < kMaxKeys) keys_.push_back(m.payload);
  } else if (m.type == Msg::kRepaint) {
    last_.reset();
    stale_ = true;
    if (FlushOut()) Draw();
  }
}

void WatchNode::DropWatcher() {
  if (watcher_ < 0) return;
  ::close(watcher_);
  watcher_ = -1;
  out_.clear();
  out_.shrink_to_fit();
  last_.reset();
  stale_ = false;
  blocked_ = false;
  keys_.clear();
  watcherTerminal_.clear();
  watcherSince_.clear();
}

// ---------------------------------------------------------------- drawing

ssize_t WatchNode::SendNow(std::string_view bytes) {
  for (;;) {
    const ssize_t n = ::send(watcher_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      blocked_ = true;
    } else {
      DropWatcher();
    }
    return -1;
  }
}

bool WatchNode::SendFrame(const std::string& frame) {
  const ssize_t n = SendNow(frame);
  if (n < 0) return false;
  if (static_cast<size_t>(n) < frame.size()) {
    out_.assign(frame, static_cast<size_t>(n));
    blocked_ = true;
  }
  return true;
}

bool WatchNode::FlushOut() {
  while (watcher_ >= 0 && !out_.empty()) {
    const ssize_t n = SendNow(out_);
    if (n < 0) return false;
    out_.erase(0, static_cast<size_t>(n));
  }
  return watcher_ >= 0;
}

void WatchNode::Draw() {
  if (watcher_ < 0) return;
  // A watcher that has not made room since is not even drawn for: the
  // wait's poll says when it has.
  if (blocked_ || !FlushOut()) {
    // The watcher has not taken the last picture yet: this one is
    // dropped, and the next it takes is whole.
    if (watcher_ >= 0) stale_ = true;
    return;
  }
  const TextScreen& screen = console_.Screen();
  const bool whole = stale_ || !last_;
  const std::string bytes = RenderDiff(whole ? nullptr : &*last_, screen);
  if (bytes.empty()) return;
  if (SendFrame(Frame(Msg::kScreen, bytes))) {
    last_ = screen;
    stale_ = false;
  } else if (watcher_ >= 0) {
    last_.reset();
    stale_ = true;
  }
}

void WatchNode::Present(const TextScreen& shown) {
  if (inner_ != nullptr) inner_->Present(shown);
  Draw();
}

void WatchNode::Bell() {
  if (inner_ != nullptr) inner_->Bell();
  if (watcher_ >= 0 && out_.empty()) SendFrame(Frame(Msg::kBell));
}

void WatchNode::Suspend() {
  if (inner_ != nullptr) inner_->Suspend();
}

void WatchNode::Resume() {
  if (inner_ != nullptr) inner_->Resume();
}

void WatchNode::Invalidate() {
  if (inner_ != nullptr) inner_->Invalidate();
}

// ---------------------------------------------------------------- the rest

std::string WatchNode::TakeKey() {
  if (keys_.empty()) return "";
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

watch::NodeInfo WatchNode::About() const {
  watch::NodeInfo i;
  i.pid = static_cast<long>(::getpid());
  i.since = startedAt_;
  if (session_ != nullptr) {
    // As the status line last showed them: working them out afresh here
    // would move the door's own time accounting.
    i.node = session_->caller.NodeNumber;
    i.name = session_->caller.UserName;
    i.minutesOn = session_->caller.MinutesOnline;
    i.minutesLeft = session_->input.TimeLeft;
  }
  if (watcher_ >= 0) {
    i.watcher = watcherTerminal_;
    i.watcherSince = watcherSince_;
  }
  return i;
}

void WatchNode::Finish(const std::string& how) {
  if (watcher_ >= 0) {
    Draw();
    if (FlushOut()) SendFrame(Frame(Msg::kEnded, how));
    DropWatcher();
  }
  for (Caller& c : callers_) ::close(c.fd);
  callers_.clear();
  if (listener_) listener_->Close();
}

std::string WatchKeyboard::ReadKey() {
  std::string k = inner_.ReadKey();
  if (k.empty() && node_ != nullptr) k = node_->TakeKey();
  f8Given_ = k == kF8;
  return k;
}

int WatchKeyboard::PendingMs() const {
  if (node_ != nullptr && node_->HasKey()) return 0;
  return inner_.PendingMs();
}

std::string HowTheRunEnded(const Session& s, bool failed, bool endedOnF8, bool lineWasArmed) {
  if (failed) return "a run-time failure (see LINTEL.ERR)";
  if (endedOnF8) return "the sysop's F8";
  if (HangupRequested()) return "lost carrier";
  if (s.input.WatchdogEnding) {
    return s.input.TimeLeft < 2 ? "the caller's time expired" : "keyboard timeout";
  }
  // The lost carrier is the one ending that disarms the line's event.
  if (lineWasArmed && !s.platform.com.CarrierEventArmed()) return "lost carrier";
  return "the caller left";
}

}  // namespace rb
