// The sysop's command interpreter (the F5 key): COMSPEC if set, else SHELL,
// else /bin/sh, run on the sysop's terminal, which is handed over for the
// time the shell runs and taken back after.
#pragma once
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

  // Returns when the shell has ended. A shell that cannot be started (no
  // such program, no process to spare) returns at once.
  void RunShell() override;

 private:
  ScreenPresenter* presenter_;
  int ttyFd_;
};

}  // namespace rb
