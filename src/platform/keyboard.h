// The sysop's local keyboard, in the PC's key texts: "" for no key, one
// character for an ordinary key, two characters (0, scan code) for an
// extended key (arrows, Home, F1-F10, ALT-letters). Escape alone is 27.
#pragma once
#include <deque>
#include <string>

namespace rb {

class LocalKeyboard {
 public:
  virtual ~LocalKeyboard() = default;
  // Never waits.
  virtual std::string ReadKey() = 0;
  // A descriptor that becomes readable when a key may be waiting; -1 none.
  virtual int PollFd() const { return -1; }
  // While a lone ESC is held back to tell it from a sequence's start, how
  // long (ms) until it is given out as Escape; -1 when nothing is held.
  virtual int PendingMs() const { return -1; }
};

// A door with no sysop present reads no local keys at all.
class NoKeyboard : public LocalKeyboard {
 public:
  std::string ReadKey() override { return ""; }
};

// Tests: keys queued in advance.
class ScriptedKeyboard : public LocalKeyboard {
 public:
  void Push(const std::string& key) { keys_.push_back(key); }
  std::string ReadKey() override {
    if (keys_.empty()) return "";
    std::string k = keys_.front();
    keys_.pop_front();
    return k;
  }
  bool Empty() const { return keys_.empty(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace rb
