// Small platform services the door reaches through interfaces, so every
// routine can run against fakes in tests.
#pragma once
#include <string>
#include <vector>

namespace rb {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone of `hz` for `ms`; hz 0 is a rest. The call returns when the note
  // has had its time.
  virtual void Tone(int hz, int ms) = 0;
  virtual void Beep() = 0;
};

class SilentSpeaker : public Speaker {
 public:
  void Tone(int, int) override {}
  void Beep() override {}
};

// Tests: what would have sounded.
class RecordingSpeaker : public Speaker {
 public:
  struct Note {
    int hz;
    int ms;
  };
  void Tone(int hz, int ms) override { notes.push_back({hz, ms}); }
  void Beep() override { ++beeps; }
  std::vector<Note> notes;
  int beeps = 0;
};

// Blocks until the caller's line or the local keyboard may have something,
// or `maxMs` has passed (the door never busy-waits).
class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void WaitForInput(int maxMs) = 0;
  // Serves the door's own descriptors (a watching sysop) without waiting,
  // from loops that do not reach WaitForInput for a while: a caller who
  // types without pause, output held by the caller's XOFF. Cheap to call
  // often: it looks at most every few dozen milliseconds.
  virtual void ServeOthers() {}
};

// Runs the sysop's command interpreter on the sysop's terminal.
class ShellRunner {
 public:
  virtual ~ShellRunner() = default;
  virtual void RunShell() = 0;
};

class NoShell : public ShellRunner {
 public:
  void RunShell() override {}
};

}  // namespace rb
