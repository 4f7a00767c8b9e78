// The ratbon program: builds the real platform (the caller's line, the
// sysop's terminal when there is one, the clock, the speaker, the shell)
// and runs the game on it. Every run ends here with exit code 0, the line
// and the sysop's terminal given back as they were found.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "door/exit_door.h"
#include "door/init_door.h"
#include "door/watch_client.h"
#include "door/watch_node.h"
#include "game/game_state.h"
#include "game/random.h"
#include "game/ratbon.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/pc_speaker.h"
#include "platform/shell_runner.h"
#include "platform/sysop_terminal.h"
#include "platform/system_log.h"
#include "platform/tty_keyboard.h"
#include "platform/watch_socket.h"
#include "serial/hangup_signals.h"
#include "serial/poll_waiter.h"
#include "serial/stdio_line.h"
#include "serial/system_line.h"

namespace {

using namespace rb;

// The sysop's keyboard and shell exist only once a terminal for the sysop
// is known, which for a local login through the BBS is after start-up has
// read the drop file; these forward to whatever is attached then.
class ForwardingKeyboard : public LocalKeyboard {
 public:
  std::string ReadKey() override { return inner ? inner->ReadKey() : ""; }
  int PollFd() const override { return inner ? inner->PollFd() : -1; }
  int PendingMs() const override { return inner ? inner->PendingMs() : -1; }
  LocalKeyboard* inner = nullptr;
};

class ForwardingShell : public ShellRunner {
 public:
  void RunShell() override {
    if (inner) inner->RunShell();
  }
  ShellRunner* inner = nullptr;
};

struct Host {
  LocalConsole* console = nullptr;
  ForwardingKeyboard keyboard;
  ForwardingShell shell;
  std::unique_ptr<SysopTerminal> terminal;
  std::unique_ptr<TtyKeyboard> ttyKeyboard;
  std::unique_ptr<ProcessShell> processShell;
  int fd = -1;
  std::function<bool()> stopShell;

  void StopShellOn(std::function<bool()> stop) {
    stopShell = std::move(stop);
    if (processShell) processShell->StopWhen(stopShell, HangupPipeFd());
  }

  void Attach(int ttyFd) {
    if (terminal || ttyFd < 0 || !isatty(ttyFd)) return;
    fd = ttyFd;
    terminal = std::make_unique<SysopTerminal>(ttyFd);
    ttyKeyboard = std::make_unique<TtyKeyboard>(ttyFd);
    processShell = std::make_unique<ProcessShell>(terminal.get(), ttyFd);
    if (stopShell) processShell->StopWhen(stopShell, HangupPipeFd());
    keyboard.inner = ttyKeyboard.get();
    shell.inner = processShell.get();
    console->SetPresenter(terminal.get());
  }
  void Detach() {
    if (console) console->SetPresenter(nullptr);
    keyboard.inner = nullptr;
    shell.inner = nullptr;
    processShell.reset();
    ttyKeyboard.reset();
    terminal.reset();
  }
};

void RestoreAndReraise(int sig) {
  SysopTerminal::RestoreForSignal();
  RestoreLineForSignal();
  watch::WatchListener::RemoveForSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A host may start the door with standard descriptors closed; the first
// files the door opens would then take their numbers, and its own pipe or
// lock file would pass for the caller's line. /dev/null stands in, and is
// no caller's line.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int got = open("/dev/null", O_RDWR);
    if (got >= 0 && got != fd) {
      dup2(got, fd);
      close(got);
    }
  }
}

// The caller's line is raw for the whole run, but the BBS hands it over in
// its own modes and a terminal can be changed behind the door's back:
// no key the caller's terminal turns into a signal may stop or end the door.
void IgnoreTerminalSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU}) sigaction(sig, &ignore, nullptr);
}

// A crash gives the sysop's terminal back even when the stack is what ran
// out: the handler runs on a stack of its own.
void InstallCrashHandlers() {
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction crash {};
  crash.sa_handler = RestoreAndReraise;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &crash, nullptr);
}

constexpr char kUsage[] =
    "Usage: ratbon CONFIG-FILE [/FD] [/nn]\n"
    "       ratbon LOCAL\n"
    "       ratbon --watch [N | --pid PID]\n"
    "       ratbon --help | --version\n"
    "\n"
    "Rattlebones, a dice-game door for bulletin-board systems. The BBS writes a\n"
    "drop file about the caller and starts the door in the game folder (the\n"
    "folder with ratbon.dat, the bulletins and LINTEL.ERR), for example:\n"
    "  ratbon /srv/bbs/doors/ratbon/node1.cfg /FD\n"
    "\n"
    "  CONFIG-FILE  the door configuration file, one item a line:\n"
    "                 1  the drop file's path: PCBOARD.SYS, USERS.SYS, DOOR.SYS,\n"
    "                    CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT,\n"
    "                    GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS; %PCBDRIVE%,\n"
    "                    %PCBDIR%, %PCBNODE% and %WCNODEID% take those\n"
    "                    variables' values\n"
    "                 2  the BBS's name\n"
    "                 3  the sysop's first name\n"
    "                 4  the sysop's last name\n"
    "                 5  serial port number (GTUSER.BBS only)\n"
    "                 6  node number (GTUSER.BBS only)\n"
    "  /FD          the caller's line is standard input and output (how Linux\n"
    "               BBSes run native doors); without it the door opens the\n"
    "               drop file's serial port N itself, /dev/ttyS<N-1>\n"
    "  /SOCKET=N    without /FD: the caller is on the connected socket the host\n"
    "               handed over as descriptor N (DOOR32.SYS comm type 2 says\n"
    "               the same on its line 2); telnet is spoken on it\n"
    "  /nn          interrupt number of that port (Linux does not need it)\n"
    "  LOCAL        play on this terminal, with no drop file and no line\n"
    "  --watch      run in the game folder: list the running nodes; with N,\n"
    "               watch node N from this terminal with the sysop's keys\n"
    "               (Ctrl-] detaches)\n"
    "\n"
    "Settings:\n"
    "  RATBON_CONSOLE    terminal device for the sysop's screen and keys\n"
    "  RATBON_CHARSET    the caller's character set: auto (ask the terminal),\n"
    "                    utf8 or cp437\n"
    "  RATBON_COM<N>     device for serial port N instead of /dev/ttyS<N-1>\n"
    "  RATBON_TELNET     auto (telnet on a socket named by the drop file or\n"
    "                    /SOCKET, and on a TCP connection as standard input),\n"
    "                    on or off\n"
    "  RATBON_DRIVE_<X>  folder for DOS drive X: in file names\n"
    "  PCBDRIVE, PCBDIR, PCBNODE, WCNODEID  placeholders in item 1\n"
    "  IRQ               interrupt number where the command line says %IRQ%\n"
    "  COMSPEC, SHELL    the sysop's shell (F5)\n"
    "\n"
    "A failure is logged in LINTEL.ERR in the game folder and told in one line\n"
    "to the system log (ident ratbon) and on standard error. See man ratbon.\n";

constexpr char kVersion[] = "ratbon (Rattlebones) 1.5\n";

// A sysop asking the program itself, before anything is opened or read.
// No BBS passes these words, so a door run never gets here.
bool AnsweredQuestion(int argc, char** argv) {
  if (argc < 2) return false;
  const char* text = nullptr;
  if (std::strcmp(argv[1], "--help") == 0) text = kUsage;
  if (std::strcmp(argv[1], "--version") == 0) text = kVersion;
  if (text == nullptr) return false;
  std::fputs(text, stdout);
  std::fflush(stdout);
  return true;
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredQuestion(argc, argv)) return 0;
  if (argc >= 2 && std::strcmp(argv[1], "--watch") == 0) return RunWatchCommand(argc - 2, argv + 2);
  OpenClosedStandardDescriptors();
  IgnoreTerminalSignals();
  InstallHangupHandlers();
  // A file-size limit (ulimit -f) set by the BBS must end a rewrite the way
  // a full disk does, with the write refused and failure 61 logged; the
  // default action of SIGXFSZ would kill the door with the caller on line.
  signal(SIGXFSZ, SIG_IGN);
  InstallCrashHandlers();

  const std::string tail = CommandTail(argc, argv);
  const CommandLine words = ParseCommandTail(tail, nullptr);

  RealClock clock;
  LocalConsole console;
  console.Screen().SetWindow(1, 23);
  Host host;
  host.console = &console;

  // The sysop's keys and shell come only from a terminal where the sysop
  // certainly is: the one RATBON_CONSOLE names, or the door's own in a LOCAL
  // run or a direct serial run (the caller is then on the serial device).
  // Under /FD standard input is the caller's line, whatever else is said.
  int consoleFd = -1;
  if (const char* dev = std::getenv("RATBON_CONSOLE"); dev && *dev) {
    consoleFd = open(dev, O_RDWR | O_NOCTTY | O_CLOEXEC);
  } else if (!words.fossil) {
    consoleFd = 0;
  }
  if (consoleFd >= 0) host.Attach(consoleFd);

  // Every run with a caller's line can be watched from another terminal
  // (ratbon --watch); a LOCAL run's sysop is at it already.
  std::unique_ptr<WatchNode> watch = words.local ? nullptr : WatchNode::Open(console, clock);
  WatchKeyboard keyboard(host.keyboard, watch.get());
  SystemComLine line;
  PcSpeaker speaker(clock, [&console] { console.Bell(); });
  PollWaiter waiter(line, keyboard);
  GameRandom random;

  SystemLog systemLog;
  GameSession s(Platform{clock, console, keyboard, line, speaker, waiter, host.shell});
  if (watch) {
    watch->SetSession(&s);
    watch->JoinConsole();
    waiter.AlsoPoll(watch.get());
  }
  s.platform.log = &systemLog;
  s.random = &random;
  host.StopShellOn([&line] { return HangupRequested() || line.ComCarrierLost() != 0; });

  bool failed = false;
  try {
    try {
      RunRattlebones(s, tail);
    } catch (const RunError& e) {
      failed = true;
      ErrorLog(s, e);
    } catch (const std::bad_alloc&) {
      failed = true;
      ErrorLog(s, fail::kOutOfMemory, 0);
    } catch (const std::exception&) {
      failed = true;
      ErrorLog(s, fail::kIllegalFunctionCall, 0);
    }
  } catch (const DoorExit&) {
  } catch (...) {
  }
  console.Present();
  if (watch) watch->Finish(HowTheRunEnded(s, failed, keyboard.EndedOnF8(), watch->LineWasArmed()));
  // The caller's line: standard input and output under /FD, else the
  // serial device (none in a LOCAL run). No report goes out on it.
  std::vector<int> callerFds;
  if (words.fossil) {
    callerFds = {0, 1};
  } else if (!words.local) {
    // The line may be closed by now (PollFd -1); a socket the host named
    // is the caller's all the same.
    callerFds = {line.PollFd(), line.CallerSocket().value_or(-1)};
  }
  line.ComClose();
  host.Detach();
  if (consoleFd > 2) close(consoleFd);
  systemLog.FlushToStderr(callerFds);
  return 0;
}
