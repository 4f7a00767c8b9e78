// Watching a node from another terminal: the node's side of `ratbon
// --watch`. A run with a caller's line listens on its watch socket; a
// watcher that attaches gets the local screen (status line included) drawn
// for its terminal, whole on attaching and then what changes, and its keys
// are the sysop's local keys.
//
// The rules it keeps:
// - Nobody watching costs nothing but the listening socket in the wait's
//   poll set: no timer, no wake-up.
// - The caller never learns of it: nothing is sent on the caller's line
//   but what a sysop key asks for, and drawing for the watcher never waits.
//   What a watcher that stopped reading cannot take is dropped; once it
//   takes bytes again it is drawn whole.
// - One watcher at a time; another is told which terminal watches, since
//   when.
// - The watcher sees the caller's screen whatever the local-display flag
//   says (the local screen follows the caller's in memory all along); F9
//   changes what a console terminal shows, not the watch.
// - F5 from a watcher does nothing here: the shell runs only on a terminal
//   the sysop sits at. The watcher's own program tells the sysop so.
#pragma once
#include <sys/types.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/watch_socket.h"
#include "serial/poll_waiter.h"

namespace rb {

struct Session;

class WatchNode : public PollSource, public ScreenPresenter {
 public:
  // Listens in the game folder (the current folder) when it can; nothing
  // when it cannot, and the run is then not watchable.
  static std::unique_ptr<WatchNode> Open(LocalConsole& console, Clock& clock);
  WatchNode(std::unique_ptr<watch::WatchListener> listener, LocalConsole& console, Clock& clock);
  ~WatchNode() override;
  WatchNode(const WatchNode&) = delete;
  WatchNode& operator=(const WatchNode&) = delete;

  // What the listing tells about the run comes from here.
  void SetSession(const Session* s) { session_ = s; }
  // Puts the watch between the console and the presenter it has (the
  // sysop's terminal, or none).
  void JoinConsole();

  int AddPollFds(pollfd* fds, int room) override;
  void PollResult(const pollfd* fds, int count) override;

  void Present(const TextScreen& shown) override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  void Invalidate() override;
  // A watcher sees the screen whatever the console hides.
  bool ShowsScreen(bool hidden) const override {
    return Watched() || (inner_ != nullptr && inner_->ShowsScreen(hidden));
  }

  // The watcher's next key, "" when none.
  std::string TakeKey();
  bool HasKey() const { return !keys_.empty(); }
  bool Watched() const { return watcher_ >= 0; }
  // The line's carrier-lost event was armed at some wait of the run.
  bool LineWasArmed() const { return lineWasArmed_; }

  // The run has ended `how`: the watcher gets the last screen and those
  // words, and the socket is removed.
  void Finish(const std::string& how);

 private:
  struct Caller {
    int fd;
    watch::FrameReader in;
  };

  void AcceptWaiting();
  void ServeCaller(size_t index);
  void Answer(Caller& c, const watch::Message& m);
  void ServeWatcher();
  void TakeMessage(const watch::Message& m);
  void DropWatcher();
  // Draws what changed (or all, after a drop) for the watcher.
  void Draw();
  // Sends a frame whole or in part (the rest waits in out_, so frames stay
  // whole); false when the socket took none of it.
  bool SendFrame(const std::string& frame);
  // Sends what is waiting in out_; true when nothing is left waiting.
  bool FlushOut();
  // One send of what the socket takes now: the count sent, or -1 when it
  // takes nothing (blocked_) or the watcher is gone (dropped).
  ssize_t SendNow(std::string_view bytes);
  watch::NodeInfo About() const;

  std::unique_ptr<watch::WatchListener> listener_;
  LocalConsole& console_;
  Clock& clock_;
  ScreenPresenter* inner_ = nullptr;
  const Session* session_ = nullptr;
  std::string startedAt_;
  bool lineWasArmed_ = false;

  // Connections that have not said what they want yet.
  std::vector<Caller> callers_;

  int watcher_ = -1;
  watch::FrameReader watcherIn_;
  std::string watcherTerminal_;
  std::string watcherSince_;
  std::string out_;
  bool stale_ = false;    // pictures were dropped: the next one is whole
  bool blocked_ = false;  // the socket took no more: wait for room
  std::optional<TextScreen> last_;
  std::deque<std::string> keys_;
};

// The door's local keyboard with a watch: the sysop's terminal first (when
// there is one), then the watcher's keys.
class WatchKeyboard : public LocalKeyboard {
 public:
  WatchKeyboard(LocalKeyboard& inner, WatchNode* node) : inner_(inner), node_(node) {}
  std::string ReadKey() override;
  int PollFd() const override { return inner_.PollFd(); }
  int PendingMs() const override;
  // The last key given out was F8 and no key was asked for since: the run
  // ended on it.
  bool EndedOnF8() const { return f8Given_; }

 private:
  LocalKeyboard& inner_;
  WatchNode* node_;
  bool f8Given_ = false;
};

// How a run ended, in the words the watcher shows: the caller left, lost
// carrier, the caller's time expired, keyboard timeout, the sysop's F8, or
// a run-time failure.
std::string HowTheRunEnded(const Session& s, bool failed, bool endedOnF8, bool lineWasArmed);

}  // namespace rb
