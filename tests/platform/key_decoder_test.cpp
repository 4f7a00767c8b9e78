// Terminal keys to PC key texts: a table of what terminals send, the lone
// Escape and its timeout, and the sequence table's own order.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rb {
namespace {

// Decode and the time tests below both use this wait in milliseconds, counted from the last byte
// fed. A lone ESC fed at 100 is released at 150, not at 149.
constexpr int kTimeout = 50;

// The table expects extended keys as two bytes, a NUL and then the scan code.
// ScanCodesAsThePcHasThem spells these out literally for the arrows, and the random test checks
// this shape.
std::string Ext(uint8_t scanCode) { return ExtendedKey(scanCode); }

// Every key the bytes give: first those complete at once, then those the
// timeout decides.
std::vector<std::string> Decode(const std::string& bytes) {
  // The decoder is fresh for each call, so nothing pending from one case leaks into the next.
  KeyDecoder d(kTimeout);
  // All bytes arrive as one chunk at time 1000.
  d.Feed(bytes, 1000);
  // The first loop takes only keys that are complete at 1000. The second loop asks again at 1000 +
  // kTimeout, so a held ESC, ESC O or an unfinished sequence is settled there: it comes out as a
  // key or is dropped.
  std::vector<std::string> keys;
  while (auto k = d.Next(1000)) keys.push_back(*k);
  while (auto k = d.Next(1000 + kTimeout)) keys.push_back(*k);
  return keys;
}

// This is one row of the terminal table. The bytes go in, and the keys are expected in order; an
// empty list means everything is dropped.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

// gtest uses this to print a failing parameter as its case name instead of a byte dump.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

const std::string E = "\x1b";

// The rows cover several groups: plain bytes, DEL as backspace, LF and CR LF as one CR, and each
// terminal family's spelling of the same key. Modifiers in `;2`/`;5` are ignored. ESC plus a
// letter or digit is Alt, while ESC O waits for the timeout and then becomes Alt-O. Sequences that
// are unknown, replies or overlong are swallowed whole. UTF-8 is translated to single code page
// 437 bytes, and characters with no such glyph are dropped.
const KeyCase kKeyCases[] = {
    {"Letter", "a", {"a"}},
    {"SeveralKeys", "ab1", {"a", "b", "1"}},
    {"DelIsBackspace", "\x7f", {"\b"}},
    {"BackspaceStays", "\b", {"\b"}},
    {"CarriageReturn", "\r", {"\r"}},
    {"LoneLineFeedIsEnter", "\n", {"\r"}},
    {"CrLfIsOneEnter", "\r\n", {"\r"}},
    {"TwoEnters", "\r\r", {"\r", "\r"}},
    {"ControlKey", "\x03", {"\x03"}},
    {"XtermUp", E + "[A", {Ext(scan::kUp)}},
    {"XtermDown", E + "[B", {Ext(scan::kDown)}},
    {"XtermRight", E + "[C", {Ext(scan::kRight)}},
    {"XtermLeft", E + "[D", {Ext(scan::kLeft)}},
    {"ApplicationUp", E + "OA", {Ext(scan::kUp)}},
    {"ScanCodesAsThePcHasThem", E + "[A" + E + "[B" + E + "[D" + E + "[C",
     {std::string("\0H", 2), std::string("\0P", 2), std::string("\0K", 2), std::string("\0M", 2)}},
    {"XtermHome", E + "[H", {std::string("\0G", 2)}},
    {"TmuxHome", E + "[1~", {Ext(scan::kHome)}},
    {"ApplicationHome", E + "OH", {Ext(scan::kHome)}},
    {"RxvtHome", E + "[7~", {Ext(scan::kHome)}},
    {"XtermF1", E + "OP", {std::string("\0;", 2)}},
    {"XtermF4", E + "OS", {Ext(0x3E)}},
    {"RxvtF1", E + "[11~", {Ext(scan::kF1)}},
    {"F5", E + "[15~", {Ext(0x3F)}},
    {"F6", E + "[17~", {Ext(0x40)}},
    {"F8", E + "[19~", {Ext(0x42)}},
    {"F10", E + "[21~", {std::string("\0D", 2)}},
    {"LinuxConsoleF1", E + "[[A", {Ext(scan::kF1)}},
    {"LinuxConsoleF5", E + "[[E", {Ext(0x3F)}},
    {"ShiftUpIsUp", E + "[1;2A", {Ext(scan::kUp)}},
    {"CtrlF5IsF5", E + "[15;5~", {Ext(0x3F)}},
    {"ShiftF1Xterm", E + "[1;2P", {Ext(scan::kF1)}},
    {"ShiftF1Ss3", E + "O2P", {Ext(scan::kF1)}},
    {"AltX", E + "x", {std::string("\0-", 2)}},
    {"AltShiftX", E + "X", {Ext(0x2D)}},
    {"AltN", E + "n", {Ext(0x31)}},
    {"AltOne", E + "1", {Ext(0x78)}},
    {"AltZero", E + "0", {Ext(0x81)}},
    {"LoneEscapeAfterTimeout", E, {"\x1b"}},
    {"EscapeEscape", E + E, {"\x1b", "\x1b"}},
    {"EscapeThenEnter", E + "\r", {"\x1b", "\r"}},
    {"EscapeThenUp", E + E + "[A", {"\x1b", Ext(scan::kUp)}},
    {"AltOWithShiftAfterTimeout", E + "O", {Ext(0x18)}},
    {"MixedStream", "ab" + E + "[Ac", {"a", "b", Ext(scan::kUp), "c"}},
    // Dropped whole, nothing leaks out as keys.
    {"UnknownTildeDropped", E + "[99~x", {"x"}},
    {"CursorReportDropped", E + "[24;80Rx", {"x"}},
    {"PrivateReplyDropped", E + "[?1;2cx", {"x"}},
    {"UnknownSs3Dropped", E + "Ozx", {"x"}},
    {"AltPunctuationDropped", E + "!x", {"x"}},
    {"UnfinishedSequenceDroppedAtTimeout", E + "[1;", {}},
    {"OverlongSequenceSkipped", E + "[" + std::string(40, '1') + "~z", {"z"}},
    {"BrokenSequenceKeepsTheBreaker", E + "[1\r", {"\r"}},
    {"LinuxConsoleBroken", E + "[[\x01", {"\x01"}},
    // UTF-8 from the terminal becomes code page 437.
    {"AccentedLetter", "\xc3\xa9", {"\x82"}},
    {"BoxDrawing", "\xe2\x95\x94", {"\xc9"}},
    {"NoSuchGlyphDropped", "\xe2\x82\xac" "a", {"a"}},
    {"EmojiDropped", "\xf0\x9f\x98\x80" "a", {"a"}},
    {"StrayContinuationDropped", "\x80" "a", {"a"}},
    {"BrokenCharacterDropped", "\xc3" "A", {"A"}},
    {"InvalidLeadDropped", "\xff\xc0" "a", {"a"}},
    {"UnfinishedCharacterDroppedAtTimeout", "\xe2\x95", {}},
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, Decodes) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys); }

// The lambda names each instance after its case. gtest needs these names to be unique identifiers,
// so a new row needs a fresh letters-and-digits name.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A strict less-than between neighbours fails both on rows out of order and on two rows with the
// same bytes.
TEST(KeySequenceTable, SortedWithoutDuplicates) {
  const auto table = KeySequences();
  for (size_t i = 1; i < table.size(); ++i) {
    EXPECT_LT(table[i - 1].bytes, table[i].bytes) << "row " << i;
  }
}

// The rows hold the bytes after the ESC. Each row, prefixed with ESC, must decode alone to exactly
// its own scan code, so no row is shadowed by another or dropped.
TEST(KeySequenceTable, EveryRowDecodes) {
  for (const KeySequence& k : KeySequences()) {
    EXPECT_EQ(Decode(E + std::string(k.bytes)), std::vector<std::string>{Ext(k.scan)}) << k.bytes;
  }
}

TEST(KeyDecoderTime, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder d(kTimeout);
  EXPECT_EQ(d.PendingMs(0), -1);
  d.Feed(E, 100);
  EXPECT_EQ(d.Next(110), std::nullopt);
  // This is the remaining wait: 100 + 50 − 110 = 40. PendingMs gives −1 when nothing is held.
  EXPECT_EQ(d.PendingMs(110), 40);
  EXPECT_EQ(d.Next(149), std::nullopt);
  EXPECT_EQ(d.Next(150), "\x1b");
  EXPECT_EQ(d.PendingMs(150), -1);
}

TEST(KeyDecoderTime, SequenceCompletedInALaterChunk) {
  KeyDecoder d(kTimeout);
  d.Feed(E, 0);
  EXPECT_EQ(d.Next(20), std::nullopt);
  d.Feed("[", 40);
  // The wait runs from the last byte, not from the ESC.
  EXPECT_EQ(d.Next(70), std::nullopt);
  // The deadline moved to 40 + 50 = 90, so at 70 there are 20 ms left.
  EXPECT_EQ(d.PendingMs(70), 20);
  d.Feed("A", 80);
  EXPECT_EQ(d.Next(80), Ext(scan::kUp));
}

TEST(KeyDecoderTime, CompleteKeyIsReadyAtOnce) {
  KeyDecoder d(kTimeout);
  d.Feed("a", 0);
  // Zero means a key is ready now, not a wait.
  EXPECT_EQ(d.PendingMs(0), 0);
  EXPECT_EQ(d.Next(0), "a");
  EXPECT_EQ(d.Next(0), std::nullopt);
  EXPECT_EQ(d.PendingMs(0), -1);
}

TEST(KeyDecoderTime, OverlongSequenceSkippedAcrossChunks) {
  KeyDecoder d(kTimeout);
  // The 40 digits make the sequence too long. The decoder keeps discarding until the sequence
  // ends, even though the `~` only arrives in the next chunk.
  d.Feed(E + "[" + std::string(40, '2'), 0);
  EXPECT_EQ(d.Next(0), std::nullopt);
  d.Feed("2222;3~q", 1);
  EXPECT_EQ(d.Next(1), "q");
}

TEST(KeyDecoderLimits, RandomBytesGiveOnlyKeyTexts) {
  // The seed is fixed, so the 20000 steps are the same on every run and a failure can be repeated.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  const char alphabet[] = "\x1b[O;0123456789~ABCDHPQRSxn\r\n\x7f";
  KeyDecoder d(kTimeout);
  int64_t now = 0;
  for (int i = 0; i < 20000; ++i) {
    const int b = byte(rng);
    // About 200 of 256 draws take a character from the alphabet, which is rich in sequence parts;
    // `sizeof - 1` skips its closing NUL. The rest are raw high bytes from 200 to 255.
    const char ch = b < 200 ? alphabet[b % (sizeof alphabet - 1)] : static_cast<char>(b);
    // Every third draw also advances time by the whole timeout, so held sequences are sometimes
    // forced out mid-stream.
    now += b % 3 == 0 ? kTimeout : 1;
    d.Feed(std::string_view(&ch, 1), now);
    while (auto k = d.Next(now)) {
      // Whatever the input, every key is one byte or NUL plus a scan code. DEL and LF must never
      // escape untranslated.
      ASSERT_TRUE(k->size() == 1 || (k->size() == 2 && (*k)[0] == '\0')) << i;
      ASSERT_NE(*k, "\x7f");
      ASSERT_NE(*k, "\n");
    }
  }
}

}  // namespace
}  // namespace rb
