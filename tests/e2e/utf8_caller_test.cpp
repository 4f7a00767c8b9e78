// A caller whose terminal decodes UTF-8 and one whose terminal is CP437,
// side by side on the same game folder and clock: the door asks each
// terminal which it is, and the UTF-8 caller's title, menu and board, read
// as UTF-8, are the CP437 caller's screens cell for cell (the dice aside,
// each run rolls its own). The bytes themselves differ only by the
// translation of each glyph; what the UTF-8 caller types arrives as one
// character per glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e/harness.h"
#include "serial/caller_charset.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTitleEnd = "roll\x1b[0;37;40m\r\n\r\n";
constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBetPrompt = "Amount of bet: $";
// What each terminal is sent to tell them apart, and how the door blanks
// what it drew (the terminals start with the cursor at 1;1).
constexpr const char* kProbe = "\r\xC3\xA9\x1b[6n";
constexpr const char* kUtf8Erase = "\r \x1b[1;1H";
constexpr const char* kCp437Erase = "\r  \x1b[1;1H";

bool WaitUntil(DoorRun& run, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    run.Poll(20);
  }
  return true;
}

bool InDieBox(int row, int col) {
  const bool rows = (row >= 5 && row <= 9) || (row >= 10 && row <= 14);
  const bool cols = (col >= 20 && col <= 30) || (col >= 50 && col <= 60);
  return rows && cols;
}

// Cell for cell, characters and colours; inside the dice boxes a pip may
// stand where the other run has none.
void ExpectSameScreen(const DoorRun& cp437, const DoorRun& utf8, const char* what,
                      bool diceAside = false) {
  int differ = 0;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kCols; ++c) {
      const Cell a = cp437.Screen().At(r, c), b = utf8.Screen().At(r, c);
      if (a == b) continue;
      const auto block = [](const Cell& x) { return x.ch == 0xDB || x.ch == 0xDC; };
      if (diceAside && InDieBox(r, c) && block(a) && block(b)) continue;
      if (++differ <= 5) {
        ADD_FAILURE() << what << " differs at " << r << ";" << c << ": " << int(a.ch) << "/"
                      << int(a.attr) << " against " << int(b.ch) << "/" << int(b.attr);
      }
    }
  }
  EXPECT_EQ(differ, 0) << what << "\n" << cp437.ScreenText() << "\n" << utf8.ScreenText();
}

// The bytes from the end of the probe's erasing up to `until`.
std::string AfterProbe(const DoorRun& run, const std::string& erase, const std::string& until) {
  const std::string& all = run.Received();
  const size_t from = all.find(erase);
  const size_t to = all.find(until);
  if (from == std::string::npos || to == std::string::npos || to < from) return "<not found>";
  return all.substr(from + erase.size(), to - from - erase.size());
}

struct Folder : TempFolder {
  Folder() {
    Write("door.cfg", DoorConfig("DOOR.SYS"));
    Write("DOOR.SYS", DoorSys52("Alice Caller"));
    for (const char* name : {"ratbon.cfg", "ratbon.sc1"}) {
      std::filesystem::copy_file(SourceDir() + "/demo/" + name, File(name));
    }
  }
  DoorOptions Options(DoorOptions::Terminal terminal) const {
    DoorOptions o;
    o.args = {"door.cfg", "/FD"};
    o.folder = path();
    o.terminal = terminal;
    EXPECT_TRUE(SetFakeTime(o, "2026-12-15 10:00:00")) << "libfaketime is not installed";
    return o;
  }
};

TEST(Utf8Caller, SeesTheCp437ScreensCellForCellAndTypesInUtf8) {
  Folder a, b;
  DoorRun cp437(a.Options(DoorOptions::Terminal::kCp437));
  DoorRun utf8(b.Options(DoorOptions::Terminal::kUtf8));

  // The title screen, byte for byte a prepared file.
  ASSERT_TRUE(cp437.WaitFor(kTitleEnd)) << cp437.Received();
  ASSERT_TRUE(utf8.WaitFor(Cp437ToUtf8Text(kTitleEnd))) << utf8.Received();
  // Each terminal was asked which it is once it had answered the ANSI check.
  for (DoorRun* run : {&cp437, &utf8}) {
    const std::string& got = run->Received();
    EXPECT_EQ(got.find("\x1b[6n"), 0u);
    EXPECT_EQ(got.find(kProbe), 4u);
  }
  EXPECT_NE(cp437.Received().find(kCp437Erase), std::string::npos);
  EXPECT_NE(utf8.Received().find(kUtf8Erase), std::string::npos);
  ExpectSameScreen(cp437, utf8, "title");

  // The menu.
  cp437.Send(" ");
  utf8.Send(" ");
  for (DoorRun* run : {&cp437, &utf8}) {
    ASSERT_TRUE(run->WaitFor(kMenuPrompt));
    EXPECT_TRUE(WaitUntil(*run, [&] {
      return run->ScreenText().find("Q)uit to BBS") != std::string::npos;
    })) << run->ScreenText();
  }
  ExpectSameScreen(cp437, utf8, "menu");
  // Up to here the runs are alike: the UTF-8 caller got exactly the CP437
  // caller's bytes with each glyph translated, and the CP437 caller only
  // CP437 (a box line is byte CDh, never UTF-8).
  const std::string cp437Bytes = AfterProbe(cp437, kCp437Erase, kMenuPrompt);
  const std::string utf8Bytes = AfterProbe(utf8, kUtf8Erase, kMenuPrompt);
  EXPECT_EQ(Cp437ToUtf8Text(cp437Bytes), utf8Bytes);
  EXPECT_NE(cp437Bytes.find('\xCD'), std::string::npos);
  EXPECT_NE(utf8Bytes.find("\xE2\x95\x90"), std::string::npos);

  // The board.
  for (DoorRun* run : {&cp437, &utf8}) {
    run->Mark();
    run->Send("b");
    ASSERT_TRUE(run->WaitFor(kBetPrompt)) << run->ScreenText();
  }
  ExpectSameScreen(cp437, utf8, "board", true);
  EXPECT_TRUE(IsUtf8(utf8.Received())) << "not UTF-8 throughout";

  // "é" typed in UTF-8 is one character (CP437 82h), which the bet prompt
  // passes over like any character above 127; the bet goes on.
  utf8.Mark();
  utf8.Send("\xC3\xA9" "10\r");
  EXPECT_TRUE(utf8.WaitFor("To Continue")) << utf8.ScreenText();
  const std::string outcome = utf8.ScreenRow(20).substr(11, 12);
  EXPECT_TRUE(outcome == "You Won:  10" || outcome == "You Won:  20" ||
              outcome == "You Lost: 10" || outcome == "You Lost: 20" ||
              outcome.substr(0, 10) == "It's A Tie")
      << utf8.ScreenText();
  EXPECT_TRUE(IsUtf8(utf8.Received()));
}

}  // namespace
}  // namespace rb::e2e
