// The sysop's monitor: the screen diff as bytes, and the terminal edge on a
// pseudo-terminal (modes taken and given back, keys read from it).
#include "platform/sysop_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/tty_keyboard.h"

namespace rb {
namespace {

// The search resumes one past each hit, so overlapping matches count: "aaa" holds "aa" twice.
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// RenderDiff takes the previous screen by pointer and the new one by value. Equal screens produce
// no bytes at all.
TEST(RenderDiff, UnchangedScreenGivesNothing) {
  TextScreen a;
  a.Put(3, 4, Cell{'Q', 0x1E});
  a.SetCursor(7, 8);
  const TextScreen b = a;
  EXPECT_EQ(RenderDiff(&a, b), "");
}

// The window and the current colour only affect later writes, not what is shown, so changing them
// alone draws nothing.
TEST(RenderDiff, InvisibleStateGivesNothing) {
  TextScreen a;
  TextScreen b;
  b.SetWindow(1, 23);
  b.SetColor(14, 4);
  EXPECT_EQ(RenderDiff(&a, b), "");
}

TEST(RenderDiff, OneChangedCellIsOnePositionedGlyph) {
  TextScreen a;
  TextScreen b;
  b.Put(5, 10, Cell{'X', 0x1E});
  // The output is a cursor move to the cell, the full SGR for attribute 0x1E, the glyph, and then
  // a move to b's cursor, which is still at 1,1.
  EXPECT_EQ(RenderDiff(&a, b), "\x1b[5;10H\x1b[0;1;33;44mX\x1b[1;1H");
}

TEST(RenderDiff, BoxCharactersBecomeUtf8) {
  TextScreen a;
  TextScreen b;
  b.Put(1, 1, Cell{0xC9, 0x07});
  b.Put(1, 2, Cell{0xCD, 0x07});
  b.Put(1, 3, Cell{0xBB, 0x07});
  // Code page 437 cells go out as their UTF-8 glyphs. The three neighbouring cells share one
  // positioning and one SGR.
  EXPECT_EQ(RenderDiff(&a, b), "\x1b[1;1H\x1b[0;37;40m╔═╗\x1b[1;1H");
}

TEST(RenderDiff, ColourSentOnlyWhenItChanges) {
  TextScreen a;
  TextScreen same;
  for (int col = 1; col <= 3; ++col) same.Put(2, col, Cell{'a', 0x4F});
  // Three cells in one attribute give exactly one SGR.
  EXPECT_EQ(Count(RenderDiff(&a, same), "\x1b[0;"), 1u);
  TextScreen mixed;
  mixed.Put(2, 1, Cell{'a', 0x4F});
  mixed.Put(2, 2, Cell{'b', 0x07});
  mixed.Put(2, 3, Cell{'c', 0x07});
  mixed.Put(2, 4, Cell{'d', 0x4F});
  // Each attribute change writes a new complete SGR starting with 0. 'b' and 'c' share theirs, and
  // 'd' switches back.
  EXPECT_EQ(RenderDiff(&a, mixed), "\x1b[2;1H\x1b[0;1;37;41ma\x1b[0;37;40mbc\x1b[0;1;37;41md\x1b[1;1H");
}

TEST(RenderDiff, SeparateRunsArePositionedEach) {
  TextScreen a;
  TextScreen b;
  b.Put(2, 5, Cell{'a', 0x07});
  b.Put(2, 6, Cell{'b', 0x07});
  b.Put(9, 80, Cell{'c', 0x07});
  b.Put(10, 1, Cell{'d', 0x07});
  // Neighbouring cells 5 and 6 need no second move. Row 9 column 80 and row 10 column 1 are
  // adjacent on screen but still positioned each, rather than relying on the terminal wrapping.
  EXPECT_EQ(RenderDiff(&a, b), "\x1b[2;5H\x1b[0;37;40mab\x1b[9;80Hc\x1b[10;1Hd\x1b[1;1H");
}

TEST(RenderDiff, CursorMovesAndVisibility) {
  TextScreen a;
  TextScreen b;
  b.SetCursor(12, 34);
  // Only the cursor moved, so the output is a single cursor position and nothing else.
  EXPECT_EQ(RenderDiff(&a, b), "\x1b[12;34H");
  TextScreen c = b;
  c.SetCursorVisible(false);
  EXPECT_EQ(RenderDiff(&b, c), "\x1b[?25l");
  EXPECT_EQ(RenderDiff(&c, b), "\x1b[?25h");
}

// A null previous screen means a full redraw. It turns wrap off, resets attributes, clears the
// screen, then draws all 2000 cells; 1999 of them are blank spaces and one is the smiley.
TEST(RenderDiff, FullRedrawDrawsEveryCell) {
  TextScreen b;
  b.Put(25, 80, Cell{0x01, 0x8C});
  const std::string out = RenderDiff(nullptr, b);
  EXPECT_EQ(out.rfind("\x1b[?7l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H", 0), 0u) << "wrap off and clear first";
  EXPECT_EQ(Count(out, " "), 25u * 80u - 1u);
  EXPECT_NE(out.find("\x1b[0;1;5;31;40m☺"), std::string::npos);
  // The last 12 bytes are two 6-byte sequences: the cursor is placed, and the cursor is shown
  // explicitly.
  EXPECT_EQ(out.substr(out.size() - 12), "\x1b[1;1H\x1b[?25h");
}

struct SgrCase {
  uint8_t attr;
  const char* sgr;
};

TEST(SgrForAttr, PcColoursToAnsi) {
  const SgrCase cases[] = {
      {0x07, "\x1b[0;37;40m"},     {0x00, "\x1b[0;30;40m"},     {0x1E, "\x1b[0;1;33;44m"},
      {0x71, "\x1b[0;34;47m"},     {0x08, "\x1b[0;1;30;40m"},   {0x8C, "\x1b[0;1;5;31;40m"},
      {0x36, "\x1b[0;33;46m"},     {0x53, "\x1b[0;36;45m"},     {0x2A, "\x1b[0;1;32;42m"},
  };
  // The low three bits of each nibble pass from PC to ANSI order, so PC 1 becomes ANSI 4: 0x71
  // gives 34 on 47. Foreground bit 3 adds 1 and bit 7 adds 5: 0x8C gives 1;5;31 on 40.
  for (const SgrCase& c : cases) EXPECT_EQ(SgrForAttr(c.attr), c.sgr) << int(c.attr);
}

// A pseudo-terminal pair: the door's side is the slave, the test reads
// what the "terminal" receives from the master.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The master is opened without becoming the test's controlling terminal. grantpt and unlockpt
    // must succeed before the slave's name can be opened.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // The slave's settings from before any SysopTerminal is made are kept, so the tests can check
    // that each restore gives back exactly these.
    ASSERT_EQ(::tcgetattr(slave, &original), 0);
  }
  void TearDown() override {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }

  // Everything the terminal has been sent so far.
  std::string Received() {
    std::string out;
    char buf[8192];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, out.empty() ? 200 : 20) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

  tcflag_t LocalModes() {
    termios t{};
    ::tcgetattr(slave, &t);
    // The tests compare only the local flags, where canonical mode, echo and signal keys live.
    return t.c_lflag;
  }

  // −1 marks a closed descriptor. A test that closes the master sets this, so TearDown does not
  // close it again.
  int master = -1;
  int slave = -1;
  termios original{};
};

TEST_F(PtyTest, TakesRawModeAndGivesItBack) {
  {
    // Construction alone must clear canonical mode, echo and signal keys and send wrap-off.
    SysopTerminal term(slave);
    EXPECT_EQ(LocalModes() & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(Received(), "\x1b[?7l");
  }
  // Once the terminal is destroyed, the local flags equal the saved originals and the reset
  // sequence has been sent.
  EXPECT_EQ(LocalModes(), original.c_lflag);
  const std::string leave = Received();
  EXPECT_NE(leave.find("\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos);
  // After destruction the static signal path finds nothing taken, so it writes nothing.
  SysopTerminal::RestoreForSignal();  // nothing left to restore: no bytes
  EXPECT_EQ(Received(), "");
}

TEST_F(PtyTest, PresentDrawsOnlyChanges) {
  SysopTerminal term(slave);
  // This discards the constructor's wrap-off so the next read holds only Present's bytes.
  Received();
  TextScreen screen;
  screen.Put(1, 1, Cell{'A', 0x07});
  term.Present(screen);
  // The first Present has no previous screen, so it draws everything. Later calls diff against the
  // last screen presented.
  EXPECT_EQ(Received(), RenderDiff(nullptr, screen));
  term.Present(screen);
  EXPECT_EQ(Received(), "");
  TextScreen next = screen;
  next.Put(2, 2, Cell{'B', 0x07});
  term.Present(next);
  EXPECT_EQ(Received(), RenderDiff(&screen, next));
}

TEST_F(PtyTest, SuspendHandsTheTerminalOverAndResumeRedraws) {
  SysopTerminal term(slave);
  TextScreen screen;
  term.Present(screen);
  Received();
  // Suspend gives back the original modes and clears the screen for the shell.
  term.Suspend();
  EXPECT_EQ(LocalModes(), original.c_lflag);
  EXPECT_NE(Received().find("\x1b[H\x1b[2J"), std::string::npos);
  term.Present(screen);
  term.Bell();
  EXPECT_EQ(Received(), "") << "nothing is drawn while the shell has the terminal";
  SysopTerminal::RestoreForSignal();
  EXPECT_EQ(Received(), "") << "a signal during the shell leaves the terminal alone";
  // Resume takes raw mode again. The next Present must resend wrap-off and redraw whole, because
  // the shell may have drawn anything.
  term.Resume();
  EXPECT_EQ(LocalModes() & ICANON, 0u);
  term.Present(screen);
  EXPECT_EQ(Received(), "\x1b[?7l" + RenderDiff(nullptr, screen));
}

TEST_F(PtyTest, SignalPathRestoresOnce) {
  SysopTerminal term(slave);
  Received();
  // The first call restores the modes and shows the cursor. The second must stay silent.
  SysopTerminal::RestoreForSignal();
  EXPECT_EQ(LocalModes(), original.c_lflag);
  EXPECT_NE(Received().find("\x1b[?25h"), std::string::npos);
  SysopTerminal::RestoreForSignal();
  EXPECT_EQ(Received(), "");
}

TEST_F(PtyTest, BellIsBel) {
  SysopTerminal term(slave);
  Received();
  term.Bell();
  EXPECT_EQ(Received(), "\a");
}

TEST_F(PtyTest, KeyboardReadsDecodedKeys) {
  SysopTerminal term(slave);
  TtyKeyboard keys(slave);
  EXPECT_EQ(keys.ReadKey(), "");
  EXPECT_EQ(keys.PendingMs(), -1);
  // The typed bytes are a, DEL, an F10 sequence and Alt-x. The ESC x completes without any
  // timeout.
  const std::string typed = "a\x7f\x1b[21~\x1bx";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  pollfd p{keys.PollFd(), POLLIN, 0};
  // This waits up to a second for the bytes to reach the slave before reading.
  ASSERT_EQ(::poll(&p, 1, 1000), 1);
  EXPECT_EQ(keys.ReadKey(), "a");
  EXPECT_EQ(keys.ReadKey(), "\b");
  // F10 arrives as NUL followed by its scan code, as in the key table.
  EXPECT_EQ(keys.ReadKey(), std::string("\0D", 2));
  EXPECT_EQ(keys.ReadKey(), std::string("\0-", 2));
  EXPECT_EQ(keys.ReadKey(), "");
}

TEST_F(PtyTest, KeyboardStopsPollingAHungUpTerminal) {
  SysopTerminal term(slave);
  TtyKeyboard keys(slave);
  EXPECT_EQ(keys.PollFd(), slave);
  ::close(master);
  master = -1;
  EXPECT_EQ(keys.ReadKey(), "");
  EXPECT_EQ(keys.PollFd(), -1);
}

TEST(TooSmallNotice, SaysTheSizeInLinesCutToTheWindow) {
  // The arguments are rows then columns, while the text names columns x rows.
  const std::string notice = TooSmallNotice(20, 70);
  // The clear follows directly after the 3-byte home, so the notice starts on an empty screen.
  EXPECT_EQ(notice.find("\x1b[2J"), notice.find("\x1b[H") + 3) << "on a cleared screen";
  EXPECT_NE(notice.find("this terminal is 70 x 20."), std::string::npos);
  const std::string tiny = TooSmallNotice(2, 10);
  // There are exactly three 'H' bytes. On a 2-row terminal the notice keeps only two lines, and
  // each is cut to 10 columns.
  EXPECT_EQ(Count(tiny, "H"), 3u) << "home and two positioned lines";
  EXPECT_NE(tiny.find("\x1b[1;1HRattlebone"), std::string::npos);
  EXPECT_EQ(tiny.find("Rattlebones"), std::string::npos) << "cut to ten columns";
}

TEST_F(PtyTest, SmallTerminalGetsTheNoticeAndAResizeDrawsWhole) {
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 70;
  // The size is set before construction, so the terminal starts out knowing it is too small for 25
  // × 80.
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &small), 0);
  SysopTerminal term(slave);
  Received();
  TextScreen screen;
  screen.Put(24, 1, Cell{'S', 0x70});
  term.Present(screen);
  // Instead of the screen, the notice is drawn, and only once while the size stays too small.
  EXPECT_EQ(Received(), TooSmallNotice(20, 70));
  term.Present(screen);
  EXPECT_EQ(Received(), "") << "the notice once";

  winsize whole{};
  whole.ws_row = 25;
  whole.ws_col = 80;
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &whole), 0);
  ::raise(SIGWINCH);
  term.Present(screen);
  // After a size change is signalled, the next Present draws whole.
  EXPECT_EQ(Received(), RenderDiff(nullptr, screen));
  ::raise(SIGWINCH);  // the same size again: still drawn whole
  term.Present(screen);
  // Any SIGWINCH forces a whole redraw, even if the size did not change.
  EXPECT_EQ(Received(), RenderDiff(nullptr, screen));
  term.Invalidate();  // the sysop's R)edraw
  term.Present(screen);
  EXPECT_EQ(Received(), RenderDiff(nullptr, screen));
  term.Present(screen);
  EXPECT_EQ(Received(), "");
}

// A pipe is not a terminal, yet the terminal must still work and draw. Nothing reads the pipe
// until the end, so all output must fit in its buffer.
TEST(SysopTerminalNoTty, DrawsOnAPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    SysopTerminal term(fds[1]);
    TextScreen screen;
    term.Present(screen);
    EXPECT_TRUE(term.Usable());
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // This reads until end of file. The terminal is destroyed and the write end closed above, so
  // every byte is already in the pipe.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // The output begins with two wrap-offs: the constructor's own, and then the full redraw's.
  EXPECT_EQ(out.rfind("\x1b[?7l\x1b[?7l", 0), 0u);
  EXPECT_NE(out.find("\x1b[25;1H\n"), std::string::npos);
}

}  // namespace
}  // namespace rb
