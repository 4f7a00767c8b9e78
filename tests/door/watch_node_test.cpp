// The node's side of a watch on fakes: the test is the watcher, speaking
// the protocol on the real socket, and serves the node's waits itself.
#include "door/watch_node.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/state.h"
#include "platform/ansi_interpreter.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/sysop_terminal.h"
#include "support/in_temp_folder.h"
#include "support/test_session.h"

namespace rb {
namespace {

using watch::Msg;

// What a watcher's terminal shows after these bytes (UTF-8 and ANSI).
TextScreen RenderSysopScreenForTest(const std::string& bytes) {
  // Decodes UTF-8 by the lead byte's length, maps each code point back to a CP437 byte ('?' where
  // there is none), then replays the result through the ANSI interpreter; for example, E2 96 92
  // gives 2, then 2<<6|0x16 = 0x96, then 0x96<<6|0x12 = 0x2592.
  std::string cp437;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      cp437 += bytes[i++];
      continue;
    }
    // Leads from 0xF0 start four-byte sequences, from 0xE0 three, and any other non-ASCII lead
    // two; continuation bytes are not checked, and a sequence cut off at the end uses only the
    // bytes present.
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n && i + k < bytes.size(); ++k) {
      cp = (cp << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    }
    const int b = Cp437UpperFromUnicode(cp);
    cp437 += b < 0 ? '?' : static_cast<char>(b);
    i += n;
  }
  TextScreen screen;
  AnsiInterpreter(screen).Feed(cp437);
  return screen;
}

// Takes characters only; attributes are compared separately where a test needs them.
std::string ScreenRowOf(const TextScreen& screen, int row) {
  std::string out;
  for (int col = 1; col <= TextScreen::kCols; ++col) out += static_cast<char>(screen.At(row, col).ch);
  return out;
}

class WatchNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Open must succeed before anything else. SetSession gives info requests a caller record, the
    // presenter stands in for the console's own terminal, and JoinConsole routes the console's
    // pictures through the node.
    node_ = WatchNode::Open(ts_.console, ts_.clock);
    ASSERT_TRUE(node_);
    node_->SetSession(&ts_.s);
    ts_.console.SetPresenter(&terminal_);
    node_->JoinConsole();
  }

  // A relative path named by the process id, so it lies in the temporary folder the fixture works
  // in.
  std::string SocketPath() const { return "watch/" + std::to_string(getpid()) + ".sock"; }

  // One wait of the door: what it would sleep on, and what it found.
  std::vector<pollfd> Serve(int timeoutMs = 20) {
    // Does one wait as the door would: the node lists the descriptors it wants, at most four, and
    // the test polls them and hands the results back. It returns what was asked, so tests can
    // check what the door would sleep on.
    pollfd fds[4];
    const int n = node_->AddPollFds(fds, 4);
    std::vector<pollfd> asked(fds, fds + n);
    poll(fds, static_cast<nfds_t>(n), timeoutMs);
    node_->PollResult(fds, n);
    return asked;
  }

  int Connect() {
    const int fd = watch::ConnectNode(SocketPath());
    EXPECT_GE(fd, 0);
    return fd;
  }
  // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end the
  // test process.
  static void Say(int fd, Msg type, const std::string& payload = {}) {
    const std::string f = watch::Frame(type, payload);
    ASSERT_EQ(send(fd, f.data(), f.size(), MSG_NOSIGNAL), static_cast<ssize_t>(f.size()));
  }
  // Serves the node until the watcher on `fd` has a frame, or gives up.
  std::optional<watch::Message> Hear(int fd, watch::FrameReader& in) {
    // Runs up to 50 rounds. A frame already buffered is returned first, bytes waiting on the
    // socket are fed in without blocking, and otherwise the node is served once so it can write.
    // Zero bytes means the node closed the connection.
    for (int round = 0; round < 50; ++round) {
      if (auto m = in.Next()) return m;
      char buf[65536];
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        in.Feed(std::string_view(buf, static_cast<size_t>(n)));
        continue;
      }
      if (n == 0) return std::nullopt;
      Serve();
    }
    return std::nullopt;
  }
  // Attaches a watcher; the whole first picture is in `picture`.
  int Attach(watch::FrameReader& in, std::string& picture) {
    // The terminal name sent here is what a second watcher is later told; the node answers
    // Accepted, then one Screen frame holding the whole picture.
    const int fd = Connect();
    Say(fd, Msg::kWatch, "/dev/pts/9");
    auto m = Hear(fd, in);
    EXPECT_TRUE(m && m->type == Msg::kAccepted);
    m = Hear(fd, in);
    EXPECT_TRUE(m && m->type == Msg::kScreen);
    if (m) picture += m->payload;
    return fd;
  }

  // Declared first, so the temporary folder is set up before the node opens its socket and is torn
  // down only after the node is destroyed.
  InTempFolder here_;
  TestSession ts_;
  PicturePresenter terminal_;
  std::unique_ptr<WatchNode> node_;
};

TEST_F(WatchNodeTest, NobodyWatchingIsOneListeningSocketAndNoTimer) {
  // With nobody connected, the door waits only on the listening socket, for reads.
  const auto asked = Serve(0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].events, POLLIN);
  // The console's own terminal still gets its picture through the watch.
  ts_.console.Write("hello");
  ts_.console.Present();
  EXPECT_EQ(terminal_.shown.At(1, 1).ch, 'h');
}

TEST_F(WatchNodeTest, AnInfoRequestIsAnsweredFromTheCallerRecord) {
  ts_.s.caller.NodeNumber = 4;
  ts_.s.caller.UserName = "Test Caller";
  ts_.s.caller.MinutesOnline = 7;
  ts_.s.input.TimeLeft = 53;
  const int fd = Connect();
  Say(fd, Msg::kInfo);
  watch::FrameReader in(4096);
  const auto m = Hear(fd, in);
  ASSERT_TRUE(m && m->type == Msg::kAbout);
  // The info frame is checked field by field: node, this process's id, name, minutes on and left,
  // the start time 12:00, and an empty watcher because none is attached.
  const auto info = watch::DecodeInfo(m->payload);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->node, 4);
  EXPECT_EQ(info->pid, getpid());
  EXPECT_EQ(info->name, "Test Caller");
  EXPECT_EQ(info->minutesOn, 7);
  EXPECT_EQ(info->minutesLeft, 53);
  EXPECT_EQ(info->since, "12:00");
  EXPECT_EQ(info->watcher, "");
  // The node closes the connection after answering, so Hear gets no further frame.
  EXPECT_FALSE(Hear(fd, in)) << "the answer ends the connection";
  close(fd);
}

TEST_F(WatchNodeTest, TheWatcherSeesTheScreenEvenWithTheDisplayOffAndItsKeysArrive) {
  ts_.console.Write("caller's screen");
  ts_.console.SetHidden(true);  // F9: the console terminal shows nothing
  watch::FrameReader in(1 << 20);
  std::string picture;
  // The first picture carries the screen even though the console terminal shows nothing.
  const int fd = Attach(in, picture);
  EXPECT_EQ(ScreenRowOf(RenderSysopScreenForTest(picture), 1).substr(0, 15), "caller's screen");

  // Of these four, only the up arrow and x should reach the door: F5 is refused from a watch, and
  // a three-character payload is not a single key.
  Say(fd, Msg::kKey, ExtendedKey(scan::kUp));
  Say(fd, Msg::kKey, ExtendedKey(scan::kF1 + 4));  // F5: no shell from a watch
  Say(fd, Msg::kKey, "abc");                       // no key
  Say(fd, Msg::kKey, "x");
  // Two waits let the node read and queue the keys.
  Serve();
  Serve();
  WatchKeyboard keys(ts_.keyboard, node_.get());
  // The console's own key is read before the watcher's queued ones, and an empty string means
  // nothing is left.
  ts_.keyboard.Push("L");  // the console's own key comes first
  EXPECT_EQ(keys.ReadKey(), "L");
  EXPECT_EQ(keys.ReadKey(), ExtendedKey(scan::kUp));
  EXPECT_EQ(keys.ReadKey(), "x");
  EXPECT_EQ(keys.ReadKey(), "");

  // Another watcher is told who watches, since when.
  const int second = Connect();
  Say(second, Msg::kWatch, "/dev/pts/3");
  watch::FrameReader secondIn(4096);
  const auto denied = Hear(second, secondIn);
  ASSERT_TRUE(denied && denied->type == Msg::kDenied);
  // The denial names the first watcher's terminal from Attach and the time it attached.
  EXPECT_EQ(denied->payload, "already watched from /dev/pts/9 since 12:00:00");
  close(second);
  close(fd);
}

// Whole screens of changing colours (pictures cut off half-sent), or one
// cell at a time (pictures refused whole), while the watcher reads nothing;
// then it reads again, and what it got ends in the screen as it is.
TEST_F(WatchNodeTest, AWatcherThatFallsBehindIsDroppedToAndDrawnWholeLater) {
  // In both passes the watcher reads nothing while the screen changes, until its socket can take
  // no more.
  for (const bool wholeScreens : {true, false}) {
    SCOPED_TRACE(wholeScreens ? "whole screens" : "a cell at a time");
    watch::FrameReader in(1 << 20);
    std::string picture;
    const int fd = Attach(in, picture);
    ASSERT_GE(fd, 0);
    TextScreen& scr = ts_.console.Screen();
    // Character and attribute depend on the round, so each round changes the painted cells; the
    // attribute stays below 128.
    auto paint = [&](int row, int col, int round) {
      scr.Put(row, col, Cell{static_cast<uint8_t>('A' + (row + col + round) % 26),
                             static_cast<uint8_t>((row * col + round) % 128)});
    };
    for (int round = 0; round < (wholeScreens ? 40 : 1500); ++round) {
      if (wholeScreens) {
        for (int row = 1; row <= 23; ++row) {
          for (int col = 1; col <= 80; ++col) paint(row, col, round);
        }
      } else {
        // Walks the 23 rows cell by cell: round 85 paints row 1 + 85/80 = 2, column 1 + 85 % 80 =
        // 6.
        paint(1 + (round / 80) % 23, 1 + round % 80, round);
      }
      ts_.console.Present();
    }
    const auto behind = Serve(0);
    // The second descriptor is the watcher's; asking for POLLOUT means the node still has picture
    // to send it.
    ASSERT_EQ(behind.size(), 2u);
    EXPECT_EQ(behind[1].events, POLLIN | POLLOUT) << "waits for room to catch up";

    // Drains like a slow watcher: whatever has arrived is read without blocking, each complete
    // frame's payload is appended, and the node is served for 1 ms each round.
    for (int round = 0; round < 200; ++round) {
      char buf[65536];
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) in.Feed(std::string_view(buf, static_cast<size_t>(n)));
      while (auto m = in.Next()) picture += m->payload;
      Serve(1);
    }
    // Everything received, replayed in order, must end as the current screen in characters and
    // attributes for rows 1 to 23.
    const TextScreen seen = RenderSysopScreenForTest(picture);
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(ScreenRowOf(seen, row), ScreenRowOf(scr, row)) << "row " << row;
      for (int col = 1; col <= TextScreen::kCols; ++col) {
        ASSERT_EQ(seen.At(row, col).attr, scr.At(row, col).attr) << row << "," << col;
      }
    }
    const auto caughtUp = Serve(0);
    ASSERT_EQ(caughtUp.size(), 2u);
    EXPECT_EQ(caughtUp[1].events, POLLIN) << "a watcher that keeps up never wakes the door";
    close(fd);
    Serve();  // the node notices the watcher has gone
  }
}

TEST_F(WatchNodeTest, TheEndIsToldAndTheSocketGoes) {
  watch::FrameReader in(1 << 20);
  std::string picture;
  const int fd = Attach(in, picture);
  ts_.console.Write("goodbye");
  // Finish sends a last screen, with goodbye on it, then the Ended frame with the given reason,
  // and removes the socket file.
  node_->Finish("the caller left");
  auto m = Hear(fd, in);
  ASSERT_TRUE(m && m->type == Msg::kScreen);
  m = Hear(fd, in);
  ASSERT_TRUE(m && m->type == Msg::kEnded);
  EXPECT_EQ(m->payload, "the caller left");
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  close(fd);
}

TEST(WatchKeyboard, F8IsTheEndOnlyUntilTheNextKeyIsAskedFor) {
  ScriptedKeyboard inner;
  // Built with no node; only the inner keyboard is scripted.
  WatchKeyboard keys(inner, nullptr);
  inner.Push(ExtendedKey(scan::kF1 + 7));
  EXPECT_EQ(keys.ReadKey(), ExtendedKey(scan::kF1 + 7));
  EXPECT_TRUE(keys.EndedOnF8());
  // Asking for another key clears the F8 mark even when no key comes.
  EXPECT_EQ(keys.ReadKey(), "");
  EXPECT_FALSE(keys.EndedOnF8());
}

// One expected ending: told is the text; failed and f8 go to HowTheRunEnded, watchdog and timeLeft
// into the session, and disarmed turns off the com line's carrier event.
struct EndCase {
  const char* told;
  bool failed;
  bool f8;
  bool watchdog;
  int16_t timeLeft;
  bool disarmed;
};

TEST(HowTheRunEnded, InTheWatchersWords) {
  const EndCase cases[] = {
      {"the caller left", false, false, false, 30, false},
      {"the sysop's F8", false, true, false, 30, false},
      {"a run-time failure (see LINTEL.ERR)", true, false, false, 30, false},
      {"the caller's time expired", false, false, true, 1, false},
      {"keyboard timeout", false, false, true, 30, false},
      {"lost carrier", false, false, false, 30, true},
  };
  // A fresh session per case, so no setting carries over; the watchdog cases tell expired time (1
  // minute left) from a keyboard timeout (30 left).
  for (const EndCase& c : cases) {
    TestSession ts;
    ts.s.input.WatchdogEnding = c.watchdog;
    ts.s.input.TimeLeft = c.timeLeft;
    if (c.disarmed) ts.com.SetCarrierEventArmed(false);
    EXPECT_EQ(HowTheRunEnded(ts.s, c.failed, c.f8, true), c.told);
  }
}

}  // namespace
}  // namespace rb
