// The ratbon program: builds the real platform (the caller's line, the
// sysop's terminal when there is one, the clock, the speaker, the shell)
// and runs the game on it. Every run ends here with exit code 0, the line
// and the sysop's terminal given back as they were found.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "door/errors.h"
#include "door/exit_door.h"
#include "door/state.h"
#include "game/ratbon.h"
#include "game/random.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/pc_speaker.h"
#include "platform/shell_runner.h"
#include "platform/sysop_terminal.h"
#include "platform/tty_keyboard.h"
#include "serial/hangup_signals.h"
#include "serial/poll_waiter.h"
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

  void Attach(int ttyFd) {
    if (terminal || ttyFd < 0 || !isatty(ttyFd)) return;
    fd = ttyFd;
    terminal = std::make_unique<SysopTerminal>(ttyFd);
    ttyKeyboard = std::make_unique<TtyKeyboard>(ttyFd);
    processShell = std::make_unique<ProcessShell>(terminal.get(), ttyFd);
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

// A sysop testing the door through the BBS's local login is on the door's
// own standard input and output.
void OnCallerKnown(Session& s) {
  auto* host = static_cast<Host*>(s.host);
  if (s.caller.LocalOnly == 1 && !host->terminal) host->Attach(0);
}

void RestoreAndReraise(int sig) {
  SysopTerminal::RestoreForSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

bool Contains(const std::string& upper, const char* what) {
  return upper.find(what) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  InstallHangupHandlers();
  // A file-size limit (ulimit -f) set by the BBS must end a rewrite the way
  // a full disk does, with the write refused and failure 61 logged; the
  // default action of SIGXFSZ would kill the door with the caller on line.
  signal(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, RestoreAndReraise);

  const std::string tail = CommandTail(argc, argv);
  std::string upper = tail;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);

  RealClock clock;
  LocalConsole console;
  console.Screen().SetWindow(1, 23);
  Host host;
  host.console = &console;

  int consoleFd = -1;
  if (const char* dev = std::getenv("RATBON_CONSOLE"); dev && *dev) {
    consoleFd = open(dev, O_RDWR | O_NOCTTY | O_CLOEXEC);
  } else if (Contains(upper, "LOCAL") || !Contains(upper, "/FD")) {
    // No caller's line on standard input: it is the sysop's.
    consoleFd = 0;
  }
  if (consoleFd >= 0) host.Attach(consoleFd);

  SystemComLine line;
  PcSpeaker speaker(clock, [&console] { console.Bell(); });
  PollWaiter waiter(line, host.keyboard);
  GameRandom random;

  Session s(Platform{clock, console, host.keyboard, line, speaker, waiter, host.shell});
  s.random = &random;
  s.host = &host;
  s.onCallerKnown = &OnCallerKnown;

  try {
    try {
      RunRattlebones(s, tail);
    } catch (const RunError& e) {
      ErrorLog(s, static_cast<int16_t>(e.number()), static_cast<int16_t>(e.location()));
    } catch (const std::bad_alloc&) {
      ErrorLog(s, fail::kOutOfMemory, 0);
    } catch (const std::exception&) {
      ErrorLog(s, fail::kIllegalFunctionCall, 0);
    }
  } catch (const DoorExit&) {
  } catch (...) {
  }
  console.Present();
  line.ComClose();
  host.Detach();
  if (consoleFd > 2) close(consoleFd);
  return 0;
}
