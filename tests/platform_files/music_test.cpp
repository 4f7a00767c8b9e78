// The music-macro parser: the game's three tunes note by note, then each
// feature of the notation and what happens to input that does not fit it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/music.h"

namespace rb {

bool operator==(const Note& a, const Note& b) { return a.hz == b.hz && a.ms == b.ms; }
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << "{" << n.hz << "," << n.ms << "}"; }

namespace {

using Notes = std::vector<Note>;

struct TuneCase {
  const char* name;
  const char* tune;
  Notes notes;
};

class ParseTuneTest : public ::testing::TestWithParam<TuneCase> {};

TEST_P(ParseTuneTest, Notes) { EXPECT_EQ(ParseTune(GetParam().tune), GetParam().notes) << GetParam().tune; }

// At tempo 110 an eighth note lasts 60000 / 110 / 2 = 272.7 ms: MN sounds
// 7/8 of it (238.6 -> 239 ms) and rests the remaining 34 ms. O1 F is
// 87.3 Hz, O1 D 73.4 Hz, O1 C 65.4 Hz; O3 C is middle C.
INSTANTIATE_TEST_SUITE_P(
    GameTunes, ParseTuneTest,
    ::testing::Values(
        TuneCase{"BadBet", "t110 l8 ms mn o1 f d", {{87, 239}, {0, 34}, {73, 239}, {0, 34}}},
        // l6 at 110: 363.6 ms, sounding 318, resting 46.
        TuneCase{"Win", "t110 l8 ms mn o3 c l6 g l8 e",
                 {{262, 239}, {0, 34}, {392, 318}, {0, 46}, {330, 239}, {0, 34}}},
        TuneCase{"Loss", "t110 l8 ms mn o1 d c", {{73, 239}, {0, 34}, {65, 239}, {0, 34}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tempo 120 makes a quarter note 500 ms; ML keeps each note whole.
INSTANTIATE_TEST_SUITE_P(
    Notation, ParseTuneTest,
    ::testing::Values(
        TuneCase{"Defaults", "c", {{523, 438}, {0, 62}}},  // T120 L4 O4 MN
        TuneCase{"Legato", "ml o3 a", {{440, 500}}},
        TuneCase{"Staccato", "ms o3 a", {{440, 375}, {0, 125}}},
        TuneCase{"ForegroundBackgroundIgnored", "mf mb ml o3 a", {{440, 500}}},
        TuneCase{"UpperCaseAndBlanks", "T 120 L 4 M L O 3 A", {{440, 500}}},
        TuneCase{"NoBlanks", "t120l4mlo3a", {{440, 500}}},
        TuneCase{"OwnLengthKeepsDefault", "ml o3 a8 a", {{440, 250}, {440, 500}}},
        TuneCase{"OneDot", "ml o3 a.", {{440, 750}}},
        TuneCase{"TwoDots", "ml o3 a..", {{440, 875}}},
        TuneCase{"LengthThenDot", "ml o3 a16.", {{440, 188}}},
        TuneCase{"Sharps", "ml o3 a# a+ b-", {{466, 500}, {466, 500}, {466, 500}}},
        TuneCase{"SharpLength", "ml o3 c#8", {{277, 250}}},
        TuneCase{"RangeEndsClamp", "ml o0 c- o6 b#", {{33, 500}, {3951, 500}}},
        TuneCase{"OctaveSteps", "ml o3 > a < < a", {{880, 500}, {220, 500}}},
        TuneCase{"OctaveStepsStopAtEnds", "ml o6 > a o0 < a", {{3520, 500}, {55, 500}}},
        TuneCase{"NoteNumbers", "ml n46 n1 n84", {{440, 500}, {33, 500}, {3951, 500}}},
        TuneCase{"Rests", "p4 r8 p p4. n0", {{0, 500}, {0, 250}, {0, 500}, {0, 750}, {0, 500}}},
        TuneCase{"RestsIgnoreArticulation", "ms p2", {{0, 1000}}},
        TuneCase{"SlowestLongest", "t32 l1 ml o3 a", {{440, 7500}}},
        TuneCase{"FastestShortest", "t255 l64 mn o3 a", {{440, 13}, {0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values out of range are ignored; bytes outside the notation are skipped.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ParseTuneTest,
    ::testing::Values(
        TuneCase{"Empty", "", {}},
        TuneCase{"OnlyBlanks", "  ; ", {}},
        TuneCase{"TempoOutOfRange", "t31 t256 ml o3 a", {{440, 500}}},
        TuneCase{"LengthOutOfRange", "l0 l65 ml o3 a", {{440, 500}}},
        TuneCase{"NoteLengthOutOfRange", "ml o3 a0 a65", {{440, 500}, {440, 500}}},
        TuneCase{"OctaveOutOfRange", "o7 ml a", {{880, 500}}},
        TuneCase{"NoteNumberOutOfRange", "ml n85 n", {}},
        TuneCase{"HugeNumber", "t99999999999999999999 ml o3 a", {{440, 500}}},
        TuneCase{"CommandsWithoutNumbers", "t l o ml o3 a", {{440, 500}}},
        TuneCase{"Garbage", "xyz!@#$%&*() ml o3 a", {{440, 500}}},
        TuneCase{"LoneM", "mq ml o3 a", {{440, 500}}},
        TuneCase{"StrayDotsAndSigns", ". # + - ml o3 a", {{440, 500}}},
        TuneCase{"TrailingCommand", "ml o3 a t", {{440, 500}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseTune, HighBytesAndNulAreSkipped) {
  const std::string tune("\xff\x80\0ml o3 a", 10);
  EXPECT_EQ(ParseTune(tune), (Notes{{440, 500}}));
}

// However the whole note is split, the parts add up to the note's time
// rounded, so a long tune does not drift from its tempo.
TEST(ParseTune, ArticulatedPartsAddUpToTheNote) {
  for (int tempo : {32, 90, 110, 137, 255}) {
    for (int len = 1; len <= 64; ++len) {
      const std::string tune = "t" + std::to_string(tempo) + " l" + std::to_string(len) + " ms a";
      const Notes notes = ParseTune(tune);
      int total = 0;
      for (const Note& n : notes) total += n.ms;
      EXPECT_EQ(total, std::lround(240000.0 / (tempo * len))) << tune;
    }
  }
}

TEST(PlayTune, SendsEveryNoteToTheSpeaker) {
  RecordingSpeaker speaker;
  PlayTune(speaker, "t110 l8 ms mn o1 f d");
  ASSERT_EQ(speaker.notes.size(), 4u);
  EXPECT_EQ(speaker.notes[0].hz, 87);
  EXPECT_EQ(speaker.notes[0].ms, 239);
  EXPECT_EQ(speaker.notes[3].hz, 0);
  EXPECT_EQ(speaker.notes[3].ms, 34);
  EXPECT_EQ(speaker.beeps, 0);
}

}  // namespace
}  // namespace rb
