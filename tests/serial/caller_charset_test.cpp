// A UTF-8 caller: the door's CP437 goes out as UTF-8 glyph for glyph, what
// the caller types in UTF-8 comes in as CP437, on the real line.
#include "serial/caller_charset.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "serial/hangup_signals.h"
#include "serial/line_pairs.h"
#include "serial/system_line.h"

namespace rb {
namespace {

std::string Decode(std::string_view typed) {
  Utf8KeyReader reader;
  std::deque<uint8_t> out;
  for (char ch : typed) reader.Feed(static_cast<uint8_t>(ch), out);
  return std::string(out.begin(), out.end());
}

TEST(CallerCharset, EveryUpperHalfByteGoesOutAsItsGlyphAndComesBack) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Cp437ToUtf8Text(one);
    EXPECT_EQ(utf8, Cp437ToUtf8(static_cast<uint8_t>(b))) << b;
    EXPECT_EQ(Decode(utf8), one) << b;
  }
}

TEST(CallerCharset, ControlBytesAndEscapeSequencesPassAsTheyAre) {
  std::string all;
  for (int b = 0; b < 0x80; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Cp437ToUtf8Text(all), all);
  EXPECT_EQ(Cp437ToUtf8Text("\x1b[1;37;44m\xC9\xCD\xBB\r\n\a"),
            "\x1b[1;37;44m\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n\a");
  EXPECT_EQ(Decode("\x1b[A\r\b\x7f"), "\x1b[A\r\b\x7f");
}

TEST(CallerCharset, WhatIsNoCp437CharacterOrNoUtf8) {
  struct Case {
    const char* typed;
    const char* read;
  } cases[] = {
      {"\xE2\x82\xAC", "?"},            // the euro sign has no glyph
      {"\xF0\x9F\x8E\xB2x", "?x"},      // nor has a game die
      {"\xA9" "a", "a"},                 // a stray continuation byte
      {"\xC3" "a", "a"},                 // broken off
      {"\xC0\xAF", ""},                  // an over-long "/"
      {"\xED\xA0\x80", ""},              // a UTF-16 half
      {"\xFF\xFE" "b", "b"},
      {"\xC3\xA9\xC3", "\x82"},          // the last character is not finished yet
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.typed), c.read) << c.typed;
}

TEST(CallerCharset, TheLineTranslatesOnlyOnceTheCallerSpeaksUtf8) {
  test::LinePair pair;
  ASSERT_TRUE(test::MakeLinePair(test::LineKind::Socket, pair));
  SystemComLine line(pair.lineIn, pair.lineOut);
  uint16_t io = 0;
  line.ComOpen(1, io, 0, 0, 0, 3, 1);

  line.ComSend("\xDB\xB1");
  line.Flush();
  EXPECT_EQ(test::ReadFar(pair.farRead, 2), "\xDB\xB1");

  line.SetCallerUtf8(true);
  line.ComSend("\x1b[5;1f\xDB\xB1 4\xFE");
  line.Flush();
  const std::string utf8 = "\x1b[5;1f\xE2\x96\x88\xE2\x96\x92 4\xE2\x96\xA0";
  EXPECT_EQ(test::ReadFar(pair.farRead, utf8.size()), utf8);

  // "Ñ" typed in two writes, then a plain key.
  ASSERT_TRUE(test::WriteAll(pair.farWrite, "\xC3"));
  ASSERT_TRUE(test::WriteAll(pair.farWrite, "\x91q"));
  EXPECT_EQ(test::ReceiveFromLine(line, 2), "\xA5q");
  line.ComClose();
  ResetHangupForTests();
}

}  // namespace
}  // namespace rb
