// The caller's key decoder: every cursor and function key a caller's
// terminal sends comes out as one key; every other byte as it came.
#include "platform/caller_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace rb {
namespace {

// A decoded key as "<scan hex>", a plain byte as itself.
std::string Show(const CallerKeyDecoder::Key& k) {
  // A scan of 0 marks a plain byte, which is shown as the byte itself.
  if (k.scan == 0) return std::string(1, static_cast<char>(k.byte));
  char buf[8];
  // The scan is shown as two hex digits in angle brackets; a scan of 0x0A shows as "<0A>".
  std::snprintf(buf, sizeof buf, "<%02X>", k.scan);
  return buf;
}

// Feeds `bytes` at time 0 the way the door does (a key taken whenever one
// is complete), then lets the time run out on what is left.
std::string Decode(const std::string& bytes) {
  CallerKeyDecoder d;
  std::string out;
  for (char c : bytes) {
    while (auto k = d.Next(0)) out += Show(*k);
    d.Feed(static_cast<uint8_t>(c), 0);
  }
  while (auto k = d.Next(0)) out += Show(*k);
  while (auto k = d.Next(10000)) out += Show(*k);
  return out;
}

// This builds the expected text for a decoded key: byte 27 with the given scan.
std::string Key(uint8_t scanCode) { return Show({27, scanCode}); }

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string want;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class CallerKeys : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CallerKeys, DecodeAsTheKeysTheCallerPressed) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().want);
}

// Several encodings map to one key: both ESC [ and ESC O forms, tilde numbers, and modifier
// parameters, which are accepted but not reported. Cursor reports and unknown sequences give
// nothing. An Escape that starts no known sequence comes out as a byte, along with whatever
// follows it. A byte that breaks a sequence, such as the CR, survives by itself.
INSTANTIATE_TEST_SUITE_P(
    Terminals, CallerKeys,
    ::testing::Values(
        DecodeCase{"AnsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D",
                   Key(scan::kUp) + Key(scan::kDown) + Key(scan::kRight) + Key(scan::kLeft)},
        DecodeCase{"Vt100ApplicationArrows", "\x1bOA\x1bOD", Key(scan::kUp) + Key(scan::kLeft)},
        DecodeCase{"HomeEndEveryWay", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF\x1b[7~\x1b[8~",
                   Key(scan::kHome) + Key(scan::kEnd) + Key(scan::kHome) + Key(scan::kEnd) +
                       Key(scan::kHome) + Key(scan::kEnd) + Key(scan::kHome) + Key(scan::kEnd)},
        DecodeCase{"InsertDelete", "\x1b[2~\x1b[3~", Key(scan::kInsert) + Key(scan::kDelete)},
        DecodeCase{"Vt100F1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS",
                   Key(scan::kF1) + Key(scan::kF1 + 1) + Key(scan::kF1 + 2) + Key(scan::kF1 + 3)},
        DecodeCase{"XtermF5ToF12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                   Key(scan::kF1 + 4) + Key(scan::kF1 + 5) + Key(scan::kF1 + 6) +
                       Key(scan::kF1 + 7) + Key(scan::kF1 + 8) + Key(scan::kF10) +
                       Key(scan::kF11) + Key(scan::kF12)},
        DecodeCase{"RxvtAndLinuxConsoleF1", "\x1b[11~\x1b[[A\x1b[[E",
                   Key(scan::kF1) + Key(scan::kF1) + Key(scan::kF1 + 4)},
        DecodeCase{"XtermModifiers", "\x1b[1;5A\x1b[15;2~\x1bO2P",
                   Key(scan::kUp) + Key(scan::kF1 + 4) + Key(scan::kF1)},
        DecodeCase{"SyncTerm", "\x1b[@\x1b[K\x1bOt\x1b[V\x1b[U",
                   Key(scan::kInsert) + Key(scan::kEnd) + Key(scan::kF1 + 4) +
                       Key(scan::kPageUp) + Key(scan::kPageDown)},
        DecodeCase{"PlainBytesAsTheyCame", "ab\r\n\x7f\x08\x80\xff\x01", "ab\r\n\x7f\x08\x80\xff\x01"},
        DecodeCase{"LoneEscapeOnceNothingFollows", "\x1b", "\x1b"},
        DecodeCase{"EscapeThenALetterIsBoth", "\x1bx\x1b\x1b[A", "\x1bx\x1b" + Key(scan::kUp)},
        DecodeCase{"LateCursorReportsAreNoKeys", "\x1b[24;80R\x1b[1;1R" "5", "5"},
        DecodeCase{"UnknownSequencesAreDropped", "\x1b[99~\x1b[?25h\x1b[5n" "7", "7"},
        DecodeCase{"OscIsEscapeAndItsText", "\x1b]0;t\x07", "\x1b]0;t\x07"},
        DecodeCase{"BrokenSequenceLeavesTheByte", "\x1b[1\r", "\r"},
        DecodeCase{"OverlongSequenceIsSkippedToItsEnd", "\x1b[" + std::string(5000, '9') + "mZ",
                   "Z"},
        DecodeCase{"UnfinishedSequenceIsDropped", "\x1b[1;", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallerKeyTimes, LoneEscapeWaitsForWhatFollows) {
  CallerKeyDecoder d;
  // -1 means that nothing is held waiting for more bytes.
  EXPECT_EQ(d.PendingMs(0), -1);
  d.Feed(0x1B, 1000);
  EXPECT_FALSE(d.Next(1000));
  // The Escape was fed at 1000 and is asked about at 1010, so the wait left is kEscWaitMs less the
  // 10 ms that have passed.
  EXPECT_EQ(d.PendingMs(1010), CallerKeyDecoder::kEscWaitMs - 10);
  // One millisecond before the wait ends, the Escape is still held; at the full wait it comes out
  // as a plain byte with scan 0.
  EXPECT_FALSE(d.Next(1000 + CallerKeyDecoder::kEscWaitMs - 1));
  const auto k = d.Next(1000 + CallerKeyDecoder::kEscWaitMs);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->byte, 0x1B);
  EXPECT_EQ(k->scan, 0);
  EXPECT_EQ(d.PendingMs(2000), -1);
}

TEST(CallerKeyTimes, ASplitSequenceIsWaitedForThenDropped) {
  CallerKeyDecoder d;
  d.Feed(0x1B, 0);
  d.Feed('[', 0);
  EXPECT_FALSE(d.Next(CallerKeyDecoder::kEscWaitMs + 1));  // not a lone Escape
  // Once '[' follows, the longer sequence wait applies, counted from time 0, so 100 ms later
  // kSequenceWaitMs - 100 remains.
  EXPECT_EQ(d.PendingMs(100), CallerKeyDecoder::kSequenceWaitMs - 100);
  d.Feed('A', 200);
  const auto k = d.Next(200);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->scan, scan::kUp);

  d.Feed(0x1B, 1000);
  d.Feed('[', 1000);
  // At the full sequence wait, ESC [ is dropped without output, and the 'A' arriving afterwards
  // decodes as an ordinary byte.
  EXPECT_FALSE(d.Next(1000 + CallerKeyDecoder::kSequenceWaitMs));  // dropped
  d.Feed('A', 2000);
  const auto late = d.Next(2000);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->byte, 'A');
  EXPECT_EQ(late->scan, 0);
}

}  // namespace
}  // namespace rb
