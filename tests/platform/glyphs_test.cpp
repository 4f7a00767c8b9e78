// The glyph tables: code page 437 to UTF-8 and back, and our 8 x 8 font.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/font8x8.h"

namespace rb {
namespace {

// Code point of a UTF-8 text holding exactly one; -1 otherwise.
long SingleCodePoint(std::string_view s) {
  // Empty text holds no code point.
  if (s.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // The length comes from the lead byte: below 0x80 it is 1, below 0xE0 it is 2, below 0xF0 it is
  // 3, otherwise 4; a lead of 0xE2 gives 3.
  const size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (s.size() != n) return -1;
  // The lead byte keeps its low bits through 0x7F >> n; for n = 3 that mask is 0x0F, the four
  // payload bits of a three-byte lead.
  long cp = n == 1 ? b0 : b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Every continuation byte must have the form 10xxxxxx, or the text is rejected.
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp;
}

struct GlyphCase {
  uint8_t byte;
  const char* utf8;
};

TEST(Cp437, KnownGlyphs) {
  const GlyphCase cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0D, "♪"}, {0x1A, "→"}, {0x1F, "▼"},
      {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0xB0, "░"},
      {0xB3, "│"}, {0xBA, "║"}, {0xC9, "╔"}, {0xCD, "═"}, {0xB5, "╡"}, {0xC6, "╞"},
      {0xDB, "█"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  // The table maps both byte 0x00 and byte 0x20 to a space.
  for (const GlyphCase& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, EveryByteIsOneDistinctCharacter) {
  std::set<long> seen;
  // The loop starts at 1 because byte 0 and 0x20 both give a space, so including 0 would report a
  // repeat.
  for (int b = 1; b < 256; ++b) {
    const long cp = SingleCodePoint(Cp437ToUtf8(static_cast<uint8_t>(b)));
    // No byte may map below 0x20, so control bytes come out as visible symbols.
    ASSERT_GE(cp, 0x20) << b;
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " repeats a glyph";
  }
}

TEST(Cp437, UpperHalfRoundTrips) {
  for (int b = 0x80; b < 256; ++b) {
    const long cp = SingleCodePoint(Cp437ToUtf8(static_cast<uint8_t>(b)));
    EXPECT_EQ(Cp437UpperFromUnicode(static_cast<char32_t>(cp)), b);
  }
  // A and ☺ come from the lower half, and € from no byte at all, so each gives -1.
  EXPECT_EQ(Cp437UpperFromUnicode(U'A'), -1);
  EXPECT_EQ(Cp437UpperFromUnicode(U'☺'), -1);
  EXPECT_EQ(Cp437UpperFromUnicode(U'€'), -1);
}

bool Blank(const std::array<uint8_t, 8>& g) {
  for (uint8_t row : g) {
    if (row != 0) return false;
  }
  return true;
}

TEST(Font8x8, PrintableGlyphsAreDrawnAndDistinct) {
  std::set<std::array<uint8_t, 8>> seen;
  // This covers printable ASCII without the space, 33 through 126.
  for (int ch = 33; ch <= 126; ++ch) {
    const auto& g = Font8x8Glyph(static_cast<uint8_t>(ch));
    EXPECT_FALSE(Blank(g)) << char(ch);
    EXPECT_TRUE(seen.insert(g).second) << char(ch) << " looks like another glyph";
  }
}

TEST(Font8x8, SpaceAndOutsideCharactersAreBlank) {
  for (int ch : {0, 1, 31, 32, 128, 200, 255}) EXPECT_TRUE(Blank(Font8x8Glyph(static_cast<uint8_t>(ch)))) << ch;
  // 127 has a drawn glyph, while the other bytes in the list are blank.
  EXPECT_FALSE(Blank(Font8x8Glyph(127)));
}

TEST(Font8x8, BannerCharactersKeepAGapColumn) {
  // Letters drawn edge to edge in a banner must not run together.
  for (char ch : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!")) {
    const auto& g = Font8x8Glyph(static_cast<uint8_t>(ch));
    // Bit 0 of every row must be clear, which leaves one empty column per glyph.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(g[row] & 0x01, 0) << ch << " row " << row;
  }
}

TEST(Font8x8, ShapeOfE) {
  const std::array<uint8_t, 8> e = {0xFE, 0xC0, 0xC0, 0xFC, 0xC0, 0xC0, 0xFE, 0x00};
  EXPECT_EQ(Font8x8Glyph('E'), e);
}

}  // namespace
}  // namespace rb
