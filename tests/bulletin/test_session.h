// Test helpers for the file-handling tests of the top-ten list and the
// game's data files: a Session on fakes with a settable clock, and a fresh
// temporary folder that is the current folder for the length of a test.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "door/state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "serial/com.h"

namespace rb::filetest {

class NoWait : public Waiter {
 public:
  void WaitForInput(int) override {}
};

// Everything a Session needs, faked, with the game's names for itself.
// The game's tests run a GameSession the same way (SessionOnFakes<GameSession>).
template <class S>
struct SessionOnFakes {
  explicit SessionOnFakes(LocalTime now, std::string userName = "JOHN DOE") : clock(now) {
    s.program.ProgramTitle = "Rattlebones";
    s.program.ProgramStem = "RATBON";
    s.program.ProgramVersion = " Ver. 1.5";
    s.caller.UserName = std::move(userName);
  }
  FakeClock clock;
  LocalConsole console;
  ScriptedKeyboard keyboard;
  FakeComLine com;
  SilentSpeaker speaker;
  NoWait waiter;
  NoShell shell;
  S s{Platform{clock, console, keyboard, com, speaker, waiter, shell}};
};

using TestSession = SessionOnFakes<Session>;

// mkdtemp + chdir; the old folder comes back and the temporary one goes
// away when the test ends.
class TempFolder {
 public:
  TempFolder() : old_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ratbon-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::ostringstream out;
  out << f.rdbuf();
  return out.str();
}

// A Wednesday and a Monday for the day rules.
inline constexpr LocalTime kWednesday{2024, 3, 6, 21, 7, 45, 0};
inline constexpr LocalTime kMonday{2024, 3, 4, 8, 30, 0, 0};

}  // namespace rb::filetest
