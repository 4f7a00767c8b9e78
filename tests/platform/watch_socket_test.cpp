// The watch socket: frames cut from a stream however it arrives, the node
// record, and the listening socket's folder, modes and leftovers.
#include "platform/watch_socket.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/in_temp_folder.h"

namespace rb::watch {
namespace {

namespace fs = std::filesystem;

TEST(WatchFrames, ArriveWholeHoweverTheStreamIsCut) {
  // The stream holds three frames: a key, an empty repaint, and a 70000-byte screen payload.
  const std::string stream = Frame(Msg::kKey, std::string("\0H", 2)) + Frame(Msg::kRepaint) +
                             Frame(Msg::kScreen, std::string(70000, 'x'));
  for (size_t piece : {1u, 3u, 5u, 4096u, 100000u}) {
    // The size limit of 1 MiB lets the 70000-byte frame through.
    FrameReader in(1 << 20);
    std::vector<Message> got;
    // Each cut is fed in turn and complete frames are drained after every feed. This works from
    // single bytes up to the whole stream at once.
    for (size_t at = 0; at < stream.size(); at += piece) {
      in.Feed(std::string_view(stream).substr(at, piece));
      while (auto m = in.Next()) got.push_back(*m);
    }
    ASSERT_EQ(got.size(), 3u) << "pieces of " << piece;
    EXPECT_EQ(got[0].type, Msg::kKey);
    EXPECT_EQ(got[0].payload, std::string("\0H", 2));
    EXPECT_EQ(got[1].type, Msg::kRepaint);
    EXPECT_EQ(got[1].payload, "");
    EXPECT_EQ(got[2].payload.size(), 70000u);
  }
}

TEST(WatchFrames, AnOversizedFrameBreaksTheStream) {
  FrameReader in(256);
  // One byte over the 256 limit marks the stream broken rather than skipping the frame. Later
  // frames are never returned.
  in.Feed(Frame(Msg::kWatch, std::string(257, 't')));
  EXPECT_FALSE(in.Next());
  EXPECT_TRUE(in.Broken());
  in.Feed(Frame(Msg::kRepaint));
  EXPECT_FALSE(in.Next()) << "nothing more is read from a stream that is not ours";
}

TEST(WatchInfo, RoundTripsWithTabsAndNewlinesKeptOut) {
  NodeInfo i;
  i.node = 12;
  i.pid = 4321;
  i.name = "Bob\tRoller\n";
  i.minutesOn = 3;
  i.minutesLeft = 1000;
  i.since = "09:05";
  i.watcher = "/dev/pts/7";
  i.watcherSince = "09:06:10";
  const auto back = DecodeInfo(EncodeInfo(i));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->node, 12);
  EXPECT_EQ(back->pid, 4321);
  // The tab and the newline in the name come back as '?', so the name cannot split the record's
  // fields.
  EXPECT_EQ(back->name, "Bob?Roller?");
  EXPECT_EQ(back->minutesOn, 3);
  EXPECT_EQ(back->minutesLeft, 1000);
  EXPECT_EQ(back->since, "09:05");
  EXPECT_EQ(back->watcher, "/dev/pts/7");
  EXPECT_EQ(back->watcherSince, "09:06:10");
  // A record with too few fields does not decode.
  EXPECT_FALSE(DecodeInfo("1\t2\t3"));
}

// A process id that no process has (a child that has been waited for).
pid_t GonePid() {
  // The child exits at once and is reaped, so its pid belongs to no running process.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A socket file nobody listens on any more, as a killed node leaves it.
void LeaveSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address is zeroed, and copying at most size − 1 bytes keeps the path NUL-terminated.
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  // The socket is closed without unlinking, so the file stays with no listener.
  close(fd);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // Zero stands for a missing path, so the mode and type checks on it fail.
  return stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(WatchListener, PrivateFolderAndSocketLeftoversOfGoneNodesRemoved) {
  InTempFolder here;
  fs::create_directory("watch");
  // The folder starts out readable by everyone, mode 0755, so the test shows that Open tightens
  // it.
  fs::permissions("watch", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                               fs::perms::group_exec | fs::perms::others_exec);
  const std::string gone = "watch/" + std::to_string(GonePid()) + ".sock";
  const std::string halfMade = "watch/" + std::to_string(GonePid()) + ".new";
  LeaveSocket(gone);
  LeaveSocket(halfMade);
  // A socket of a process that still runs stays, whatever it is.
  const std::string alive = "watch/1.sock";
  LeaveSocket(alive);

  auto listener = WatchListener::Open();
  ASSERT_TRUE(listener);
  const std::string mine = "watch/" + std::to_string(getpid()) + ".sock";
  // Open must leave the folder at 0700 and its own socket at 0600.
  EXPECT_EQ(ModeOf("watch") & 0777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(mine)));
  EXPECT_EQ(ModeOf(mine) & 0777, 0600u);
  EXPECT_FALSE(fs::exists(gone));
  // Both the `.sock` and the `.new` leftovers of dead pids are removed.
  EXPECT_FALSE(fs::exists(halfMade));
  EXPECT_TRUE(fs::exists(alive));

  // The watcher's view: every node socket, a dead one refusing.
  std::vector<NodeSocket> sockets;
  std::string owner;
  ASSERT_EQ(ListNodeSockets(sockets, owner), FolderState::kOk);
  // The two listed sockets are pid 1's socket and this process's own socket.
  ASSERT_EQ(sockets.size(), 2u);
  // Pid 1's file refuses connections, and the watcher may then remove it.
  EXPECT_LT(ConnectNode(alive), 0);
  EXPECT_EQ(errno, ECONNREFUSED);
  RemoveStaleSocket(alive);
  EXPECT_FALSE(fs::exists(alive));

  const int c = ConnectNode(mine);
  ASSERT_GE(c, 0);
  EXPECT_TRUE(PeerIsOurs(c));
  bool permitted = false;
  const int accepted = listener->Accept(permitted);
  ASSERT_GE(accepted, 0);
  EXPECT_TRUE(permitted);
  // Accept does not wait when nobody is connecting; it returns −1.
  EXPECT_EQ(listener->Accept(permitted), -1) << "nobody else is waiting";
  close(accepted);
  close(c);

  listener->Close();
  // Close unlinks the listener's own socket.
  EXPECT_FALSE(fs::exists(mine));
}

TEST(WatchListener, NoWatchWhereTheFolderIsAnotherUsers) {
  // Only root can hand the folder to another user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  InTempFolder here;
  fs::create_directory("watch");
  ASSERT_EQ(chown("watch", nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_FALSE(WatchListener::Open());
  // Open refuses a folder owned by someone else and creates nothing inside it.
  EXPECT_TRUE(fs::is_empty("watch"));
}

TEST(WatchListener, AMissingFolderIsNoNodeRunning) {
  InTempFolder here;
  std::vector<NodeSocket> sockets;
  std::string owner;
  EXPECT_EQ(ListNodeSockets(sockets, owner), FolderState::kMissing);
  InTempFolder::Write("watch", "a file");
  // A plain file where the folder should be is reported differently from a missing folder.
  EXPECT_EQ(ListNodeSockets(sockets, owner), FolderState::kNotAFolder);
}

}  // namespace
}  // namespace rb::watch
