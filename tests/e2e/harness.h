// Drives the real ratbon binary the way a BBS and a caller would: the door
// is started in a game folder with a pseudo-terminal as its standard input
// and output (the caller's line), and the test reads what the caller
// receives, answers the cursor-position request like a terminal, types,
// hangs up, or signals the door like a BBS host. What the caller has
// received is also rendered onto a text screen so a test can read it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ansi_interpreter.h"
#include "platform/text_screen.h"

namespace rb::e2e {

// A fresh temporary folder, removed (with its files) at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

struct DoorOptions {
  std::vector<std::string> args;            // after the program name
  std::string folder;                       // working directory
  std::map<std::string, std::string> env;   // added to a minimal environment
  bool answerCursorRequest = true;          // reply to ESC [6n like a terminal
  // How the caller's terminal answers: always "24;80" (as most tests need
  // nothing more), or with where its cursor really is after drawing what
  // it received as CP437, or decoding it as UTF-8 (the screen then holds
  // the CP437 byte of each glyph, "?" for none).
  enum class Terminal { kFixedAnswer, kCp437, kUtf8 };
  Terminal terminal = Terminal::kFixedAnswer;
  std::vector<std::string> wrapper;         // e.g. {"faketime", "2026-12-14 10:00:00"}
  long fileSizeLimit = -1;                  // RLIMIT_FSIZE in bytes for the door; -1: none
  bool closeStdin = false;                  // started as `ratbon ... <&-`
  std::string stdinPath;                    // standard input from this file instead of the line
  // The caller's line as a socket pair with send and receive buffers of
  // this many bytes at both ends, as a telnet connection is (0: a
  // pseudo-terminal). A pseudo-terminal takes megabytes nobody reads; a
  // small socket stalls the door's output after a few kilobytes.
  int socketBuffer = 0;
  // The caller's line as a loopback TCP connection (a telnet caller's, as
  // inetd or a BBS hands it over) instead of a pseudo-terminal.
  bool tcp = false;
  // The door's end of a TCP line as this descriptor (standard input and
  // output then /dev/null), as a host hands over a socket; -1: as standard
  // input and output.
  int lineFd = -1;
  // The test's end speaks telnet as a client does: it answers the door's
  // offers (agreeing to echo, go-ahead suppression and binary), takes
  // commands out of what it shows, and doubles 0xFF in what it sends.
  bool telnetClient = false;
  std::string stderrPath;   // standard error into this file (else /dev/null)
  bool stderrIsLine = false;  // standard error is the caller's line too
  // Run as this user and group (as a BBS's own user would run it); -1: as
  // the test runs.
  int uid = -1;
  int gid = -1;
};

class DoorRun {
 public:
  explicit DoorRun(const DoorOptions& options);
  ~DoorRun();

  // Reads what the door sends until `text` has been received (searching
  // everything received so far from `mark`), or the timeout. Returns
  // whether it was seen.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Like WaitFor for several texts: the index of the one that arrived
  // first (earliest in what was received since the mark), or -1 on timeout.
  int WaitForAny(const std::vector<std::string>& texts,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Everything received so far, raw.
  const std::string& Received() const { return received_; }
  // A position in Received(); WaitFor searches from the last mark.
  void Mark() { mark_ = received_.size(); }
  size_t MarkPos() const { return mark_; }

  void Send(const std::string& bytes);
  // Bytes as they go on the wire, telnet commands included.
  void SendRaw(const std::string& bytes);
  // What a telnet client took as data of everything received so far, and
  // the options the door offered or asked for (WILL/DO and option, as the
  // three bytes came).
  const std::string& TelnetData() const { return telnetData_; }
  const std::vector<std::string>& TelnetOffers() const { return telnetOffers_; }
  // Sends what the line takes at once, without waiting; returns how much.
  size_t TrySend(const std::string& bytes);
  // Reads at most `max` bytes of what the door sent, waiting at most
  // `timeoutMs` for the first; for a caller who reads slowly.
  size_t ReadSome(size_t max, int timeoutMs);
  // Reads whatever the door has sent, waiting at most `timeoutMs` for
  // something to arrive; for tests that drive several doors at once.
  void Poll(int timeoutMs) { Pump(timeoutMs); }
  // Closes our end of the line: the caller hangs up.
  void HangUp();
  void Signal(int sig);

  // Waits for the door to end; returns its exit status (exit code, or 128 +
  // signal), or -1 on timeout. Keeps reading the line meanwhile.
  int WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The same for a caller who no longer reads the line.
  int WaitExitUnread(std::chrono::milliseconds timeout);
  bool Running();
  pid_t pid() const { return pid_; }
  // The device name of the door's side of the line (/dev/pts/N), to look
  // at its terminal modes as the door left them.
  std::string LinePath() const;
  // The door's peak resident memory so far (VmHWM) in KiB; -1 once it has
  // ended.
  long PeakMemoryKiB() const;

  // The caller's screen as rendered from what was received.
  const TextScreen& Screen() const { return screen_; }
  std::string ScreenRow(int row) const;  // 80 characters, CP437 bytes
  std::string ScreenText() const;        // all rows joined with '\n'

 private:
  void Pump(int timeoutMs);
  void Take(const char* data, size_t n);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool exited_ = false;
  bool answer_ = true;
  std::string received_;
  size_t mark_ = 0;
  size_t cprScan_ = 0;
  DoorOptions::Terminal terminal_ = DoorOptions::Terminal::kFixedAnswer;
  std::string utf8Pending_;  // a character not yet whole
  bool telnetClient_ = false;
  std::string telnetCommand_;  // a command not yet whole
  std::string telnetData_;
  std::vector<std::string> telnetOffers_;
  std::string TelnetClientTake(const char* data, size_t n);
  std::string tail_;         // the last bytes received, for a request split in two
  void TakeAsTerminal(const char* data, size_t n);
  TextScreen screen_;
  std::unique_ptr<AnsiInterpreter> ansi_;
};

// Path of the built binary and of the source tree.
std::string DoorBinary();
std::string SourceDir();

// Starts the door's clock at `when` ("2026-12-14 10:00:00", then running on)
// by preloading libfaketime into the door itself. The faketime command would
// fork and stand between the test and the door: a hang-up or a signal would
// reach it as well, and its exit status would stand for the door's. False
// when libfaketime is not installed. `speed` above 1 runs the door's clock,
// and every sleep and timeout it waits, that many times faster: a tune of
// a second takes a tenth of one at 10.
bool SetFakeTime(DoorOptions& options, const std::string& when, int speed = 1);
// Runs the door's clock (and every wait it times) `factor` times faster
// than real time, from now, the same way. False without libfaketime.
bool SetFakeSpeed(DoorOptions& options, int factor);

// The sysop's monitor as the door draws it on a terminal (a local login
// through the BBS puts it on the door's own standard output): `bytes` are
// UTF-8, rendered back onto a PC text screen of CP437 cells. A character
// with no CP437 glyph shows as "?".
TextScreen RenderSysopScreen(const std::string& bytes);
// Row `row` (1-based) of `screen`: 80 CP437 bytes.
std::string ScreenRowOf(const TextScreen& screen, int row);

// A DOOR.SYS of 52 lines for a remote caller on node `node`, CR LF ends.
std::string DoorSys52(const std::string& userName, int minutesLeft = 60, int node = 1,
                      bool ansiGraphics = true);
// Well-formed UTF-8 throughout (a CP437 box byte would break it).
bool IsUtf8(const std::string& s);
// The lines of a text file, ended by CR LF or LF alone, without their ends.
std::vector<std::string> SplitLines(const std::string& all);
// The door configuration file naming `dropFile` (relative or absolute).
std::string DoorConfig(const std::string& dropFile, const std::string& board = "Test BBS");

// tmux on its own socket, for the sysop's screen.
class TmuxSession {
 public:
  TmuxSession(const std::string& command, const std::string& folder,
              const std::map<std::string, std::string>& env = {}, int cols = 80, int rows = 25);
  ~TmuxSession();
  void SendKeys(const std::vector<std::string>& keys);  // tmux key names or literal text (-l)
  void SendLiteral(const std::string& text);
  std::string Capture() const;                           // rows joined with '\n'
  std::string Row(int row) const;                        // 1-based
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Alive() const;
  // The window changes its size, as when the sysop drags its corner.
  void Resize(int cols, int rows);
  // The terminal device the door draws on.
  std::string PaneTty() const;

 private:
  std::string socket_;
  std::string Run(const std::string& args) const;
};

bool TmuxAvailable();

}  // namespace rb::e2e
