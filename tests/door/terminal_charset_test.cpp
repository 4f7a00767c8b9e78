// Whether the caller's terminal decodes UTF-8: the probe goes out only
// after the terminal answered the ANSI check, the column it reports
// decides, what it drew is blanked and the cursor put back, and the
// setting overrides it.
#include "door/terminal_charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "door/init_door.h"
#include "door/input.h"
#include "door/state.h"
#include "support/test_session.h"

namespace rb {
namespace {

enum class Term { Utf8, Cp437, AnswersOnce, Silent };

// The caller's terminal, as far as the door can find out: where its cursor
// is after what it was sent, told when asked.
class ModelTerminal : public FakeComLine {
 public:
  explicit ModelTerminal(Term kind) : kind_(kind) {}
  void ComSend(std::string_view text) override {
    FakeComLine::ComSend(text);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
        size_t e = i + 2;
        while (e < text.size() && !(text[e] >= 0x40 && text[e] <= 0x7e)) ++e;
        const std::string params(text.substr(i + 2, e - i - 2));
        const char final = e < text.size() ? text[e] : 0;
        if (final == 'n' && params == "6") Answer();
        if (final == 'H' || final == 'f') {
          row = std::atoi(params.c_str());
          col = std::atoi(params.c_str() + params.find(';') + 1);
        }
        i = e;
      } else if (b == '\r') {
        col = 1;
      } else if (b >= 0x20 && !(kind_ == Term::Utf8 && (b & 0xC0) == 0x80)) {
        ++col;  // a UTF-8 terminal draws one glyph per character
      }
    }
  }
  int row = 7;
  int col = 33;
  int answers = 0;

 private:
  void Answer() {
    if (kind_ == Term::Silent || (kind_ == Term::AnswersOnce && answers > 0)) return;
    ++answers;
    Type("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "R");
  }
  Term kind_;
};

struct ProbeCase {
  const char* name;
  Term term;
  const char* setting;  // RATBON_CHARSET, nullptr: unset
  bool utf8;
  int requests;  // cursor requests sent
  int64_t waitedMs;
};

class CharsetDetection : public ::testing::TestWithParam<ProbeCase> {
 protected:
  void TearDown() override { unsetenv("RATBON_CHARSET"); }
};

TEST_P(CharsetDetection, ProbeAfterTheAnsiAnswerDecides) {
  const ProbeCase& p = GetParam();
  if (p.setting) setenv("RATBON_CHARSET", p.setting, 1);
  FakeClock clock{TestSession::DefaultStart()};
  ModelTerminal line(p.term);
  LocalConsole console;
  ScriptedKeyboard keyboard;
  RecordingSpeaker speaker;
  NoShell shell;
  FakeWaiter waiter(clock);
  Session s(Platform{clock, console, keyboard, line, speaker, waiter, shell});
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);
  s.caller.AnsiTerminal = false;

  DetectTerminal(s);
  EXPECT_EQ(line.CallerUtf8(), p.utf8);
  EXPECT_EQ(s.caller.AnsiTerminal, p.term != Term::Silent);
  // The time taken is what was waited for an answer that never came.
  EXPECT_EQ(waiter.ElapsedMs(), p.waitedMs);
  size_t requests = 0;
  for (size_t at = line.sent.find("\x1b[6n"); at != std::string::npos;
       at = line.sent.find("\x1b[6n", at + 1)) {
    ++requests;
  }
  EXPECT_EQ(requests, static_cast<size_t>(p.requests)) << line.sent;
  const size_t probe = line.sent.find("\r\xC3\xA9\x1b[6n");
  if (p.requests == 2 && p.term != Term::Silent) {
    // The probe follows the answered request; then the cells it drew are
    // blanked and the cursor goes back to where the terminal said it was.
    EXPECT_EQ(line.sent.substr(0, 4), "\x1b[6n");
    ASSERT_NE(probe, std::string::npos);
    EXPECT_EQ(line.sent.substr(probe + 7), p.utf8 ? "\r \x1b[7;33H" : "\r  \x1b[7;33H");
    EXPECT_EQ(line.row, 7);
    EXPECT_EQ(line.col, 33);
  } else {
    EXPECT_EQ(probe, std::string::npos) << "no probe without an answer to the ANSI check";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CharsetDetection,
    ::testing::Values(
        ProbeCase{"Utf8", Term::Utf8, nullptr, true, 2, 0},
        ProbeCase{"Cp437", Term::Cp437, nullptr, false, 2, 0},
        ProbeCase{"AutoSaysProbe", Term::Utf8, "auto", true, 2, 0},
        // A terminal that does not answer the probe is CP437, after a wait
        // no longer than the ANSI check's.
        ProbeCase{"AnswersOnlyTheAnsiCheck", Term::AnswersOnce, nullptr, false, 2, 500},
        ProbeCase{"Silent", Term::Silent, nullptr, false, 2, 4000},
        // The setting decides without a probe.
        ProbeCase{"ForcedCp437", Term::Utf8, "cp437", false, 1, 0},
        ProbeCase{"ForcedUtf8", Term::Cp437, "UTF8", true, 1, 0},
        ProbeCase{"ForcedUtf8Silent", Term::Silent, "utf8", true, 2, 4000},
        ProbeCase{"UnknownSettingIsAuto", Term::Utf8, "latin1", true, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CursorReportTest, PicksTheReportOutOfWhatElseArrives) {
  struct Case {
    const char* bytes;
    bool bracket, complete;
    int row, col;
  } cases[] = {
      {"\x1b[24;80R", true, true, 24, 80},
      {"q\x1b[3;1R", true, true, 3, 1},
      {"\x1b[12R", true, true, 0, 0},
      {"\x1b[;5R", true, true, 0, 0},
      {"\x1b[2;x3R", true, true, 0, 0},
      {"\x1b[2;3", true, false, 0, 3},
      {"R24;80", false, false, 0, 0},
      {"\x1b[1;1R\x1b[9;9R", true, true, 1, 1},
  };
  for (const Case& c : cases) {
    CursorReport r;
    for (const char* p = c.bytes; *p; ++p) r.Feed(static_cast<uint8_t>(*p));
    EXPECT_EQ(r.bracket(), c.bracket) << c.bytes;
    EXPECT_EQ(r.complete(), c.complete) << c.bytes;
    if (r.complete()) {
      EXPECT_EQ(r.row(), c.row) << c.bytes;
      EXPECT_EQ(r.col(), c.col) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace rb
