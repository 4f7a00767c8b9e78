// The sysop's command interpreter (the F5 key): COMSPEC if set, else SHELL,
// else /bin/sh, run on the sysop's terminal, which is handed over for the
// time the shell runs and taken back after.
#pragma once
#include <functional>

#include "platform/console.h"
#include "platform/services.h"

namespace rb {

class ProcessShell : public ShellRunner {
 public:
  // `presenter` (may be null) gives up and retakes the terminal; `ttyFd` is
  // the sysop's terminal, the shell's standard input, output and error. With
  // no terminal (-1) there is nobody to type into a shell and nothing runs:
  // the door's own standard input and output may be the caller's line.
  ProcessShell(ScreenPresenter* presenter, int ttyFd) : presenter_(presenter), ttyFd_(ttyFd) {}

  // What ends a shell early: `stop` is asked a few times a second and as
  // soon as `wakeFd` (may be -1) turns readable. A caller who hangs up
  // while the sysop is in the shell must not keep the door waiting for the
  // sysop's `exit`: the host kills the door a few seconds after a hang-up.
  void StopWhen(std::function<bool()> stop, int wakeFd) {
    stop_ = std::move(stop);
    wakeFd_ = wakeFd;
  }

  // Returns when the shell has ended, or when `stop` said so: the shell's
  // process group is then hung up (and killed if it lingers) and the
  // terminal taken back. A shell that cannot be started (no such program,
  // no process to spare) returns at once.
  void RunShell() override;

 private:
  void WaitForShell(int child);

  ScreenPresenter* presenter_;
  int ttyFd_;
  std::function<bool()> stop_;
  int wakeFd_ = -1;
};

}  // namespace rb
