// The PC speaker stand-in (a tune always takes its time, sound or not) and
// the sysop's shell (terminal handed over, shell run to its end, terminal
// taken back).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/music.h"
#include "platform/pc_speaker.h"
#include "platform/shell_runner.h"
#include "platform_files/temp_folder.h"

namespace rb {
namespace {

using rb::testing::ScopedEnv;
using rb::testing::TempFolderTest;

// The fake clock adds up every sleep, so 250 + 100 + 50 = 400 shows that the rest and the too-low
// tone each wait their full time, and that zero and negative durations add nothing.
TEST(PcSpeaker, SilentToneStillTakesItsTime) {
  FakeClock clock;
  PcSpeaker speaker(clock, nullptr, PcSpeaker::kSilent);
  EXPECT_FALSE(speaker.Audible());
  speaker.Tone(440, 250);
  speaker.Tone(0, 100);    // a rest
  speaker.Tone(10, 50);    // too low for the timer: a rest too
  speaker.Tone(440, 0);
  speaker.Tone(440, -5);
  EXPECT_EQ(clock.SleptMs(), 400);
}

// The write end of a pipe is not a console, so the speaker cannot sound on it, but the 30 ms tone
// is still slept. The inner scope destroys the speaker before the pipe is used again.
TEST(PcSpeaker, ANonConsoleDescriptorStaysSilent) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FakeClock clock;
  {
    PcSpeaker speaker(clock, nullptr, fds[1]);
    EXPECT_FALSE(speaker.Audible());
    speaker.Tone(880, 30);
  }
  EXPECT_EQ(clock.SleptMs(), 30);
  // Given descriptors stay open: the pipe still works.
  EXPECT_EQ(write(fds[1], "x", 1), 1);
  close(fds[0]);
  close(fds[1]);
}

// Sounding and resting parts are slept back to back, so the tune lasts its three whole notes, each
// rounded: at tempo 110 an eighth is 272.7 -> 273 ms and an l6 note is 363.6 -> 364 ms.
TEST(PcSpeaker, TuneTakesItsWholeTimeBeforeReturning) {
  FakeClock clock;
  PcSpeaker speaker(clock, nullptr, PcSpeaker::kSilent);
  PlayTune(speaker, "t110 l8 ms mn o3 c l6 g l8 e");
  EXPECT_EQ(clock.SleptMs(), 273 + 364 + 273);
}

TEST(PcSpeaker, BeepRingsTheBell) {
  FakeClock clock;
  int rings = 0;
  // Beep calls the bell callback once per call. The second speaker shows that a null callback is
  // accepted.
  PcSpeaker speaker(clock, [&] { ++rings; }, PcSpeaker::kSilent);
  speaker.Beep();
  speaker.Beep();
  EXPECT_EQ(rings, 2);
  PcSpeaker quiet(clock, nullptr, PcSpeaker::kSilent);
  quiet.Beep();  // no bell: nothing happens
}

// A regular file in the test's folder stands as the terminal, so whatever the shell's child writes
// there can be read back.
class ProcessShellTest : public TempFolderTest {
 protected:
  // Records the hand-over, and what the shell had written to the terminal
  // by the time the terminal came back.
  struct Presenter : ScreenPresenter {
    void Present(const TextScreen&) override {}
    void Suspend() override { calls += "S"; }
    void Resume() override {
      calls += "R";
      onResume = ReadFile(path);
    }
    // path names the terminal file. calls gets "S" for each Suspend and "R" for each Resume.
    // onResume is the file's contents at the moment of Resume.
    std::string path, calls, onResume;
  };

  void SetUp() override {
    TempFolderTest::SetUp();
    presenter.path = (dir_ / "tty").string();
    // O_TRUNC gives each test an empty terminal, so onResume holds only this test's output.
    tty = open(presenter.path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(tty, 0);
  }
  void TearDown() override {
    close(tty);
    TempFolderTest::TearDown();
  }
  // Writes an executable script that echoes one word, so the terminal shows which of the scripts
  // ran. Mode 0755 is what lets it be executed.
  std::string Script(const std::string& name, const std::string& says) {
    const std::string path = (dir_ / name).string();
    WriteFile(path, "#!/bin/sh\necho " + says + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  Presenter presenter;
  int tty = -1;
};

// With both variables set, COMSPEC is run rather than SHELL. "SR" shows the presenter is suspended
// before the run and resumed after it. The echo is already in the file at Resume, so the shell had
// finished by then.
TEST_F(ProcessShellTest, ComspecWinsAndRunsToItsEndOnTheTerminal) {
  ScopedEnv comspec("COMSPEC", Script("comspec.sh", "from-comspec").c_str());
  ScopedEnv shell("SHELL", Script("shell.sh", "from-shell").c_str());
  ProcessShell(&presenter, tty).RunShell();
  EXPECT_EQ(presenter.calls, "SR");
  EXPECT_EQ(presenter.onResume, "from-comspec\n");
}

// An unset COMSPEC and an empty one both fall through to SHELL. The terminal file is not truncated
// between the two runs, so both echoes build up in it.
TEST_F(ProcessShellTest, ShellWhenComspecUnsetOrEmpty) {
  ScopedEnv shell("SHELL", Script("shell.sh", "from-shell").c_str());
  {
    ScopedEnv comspec("COMSPEC", nullptr);
    ProcessShell(&presenter, tty).RunShell();
  }
  {
    ScopedEnv comspec("COMSPEC", "");
    ProcessShell(&presenter, tty).RunShell();
  }
  EXPECT_EQ(presenter.calls, "SRSR");
  EXPECT_EQ(ReadFile(presenter.path), "from-shell\nfrom-shell\n");
}

// A program that cannot be started still gets a suspend and resume pair, with nothing written in
// between. The same call also works with no presenter at all.
TEST_F(ProcessShellTest, MissingProgramJustReturns) {
  ScopedEnv comspec("COMSPEC", "/nonexistent/command.com");
  ProcessShell(&presenter, tty).RunShell();
  EXPECT_EQ(presenter.calls, "SR");
  EXPECT_EQ(presenter.onResume, "");
  ProcessShell(nullptr, tty).RunShell();  // no presenter is fine too
}

// With a negative terminal descriptor, RunShell returns before suspending anything.
TEST_F(ProcessShellTest, NoTerminalRunsNothing) {
  ScopedEnv comspec("COMSPEC", Script("comspec.sh", "ran").c_str());
  ProcessShell(&presenter, -1).RunShell();
  EXPECT_EQ(presenter.calls, "");
}

// The second sigaction both puts back the original handler and reports the handler RunShell left
// installed. That handler must be the test's own, so RunShell has restored the SIGINT handler it
// found.
TEST_F(ProcessShellTest, InterruptHandlingIsGivenBack) {
  ScopedEnv comspec("COMSPEC", Script("comspec.sh", "ran").c_str());
  struct sigaction mine {}, before {}, after {};
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  sigaction(SIGINT, &mine, &before);
  ProcessShell(&presenter, tty).RunShell();
  sigaction(SIGINT, &before, &after);
  EXPECT_EQ(after.sa_handler, mine.sa_handler);
}

}  // namespace
}  // namespace rb
