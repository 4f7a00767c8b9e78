// The top-ten list as values: the ANSI bulletin's name, reading and writing
// the data file's text, and the rules that put a score on the list.
#include "bulletin/top_ten_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "base/errors.h"

namespace rb {
namespace {

// A plain bulletin name and the ANSI name expected from it.
struct AnsiNameCase {
  const char* plain;
  const char* ansi;
};

class AnsiBulletinNameTest : public ::testing::TestWithParam<AnsiNameCase> {};

TEST_P(AnsiBulletinNameTest, DerivesTheNameBesideThePlainBulletin) {
  EXPECT_EQ(AnsiBulletinName(GetParam().plain), GetParam().ansi);
}

// From these cases: G goes before the first "." of the last path part, or at the end when that
// part has none. A part of exactly 8 letters before the dot or end loses its eighth letter first,
// so "BULLETIN" becomes "BULLETIG" while 7 or 9 letters stay whole. A dot in a folder name is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Names, AnsiBulletinNameTest,
    ::testing::Values(AnsiNameCase{"RATBON.BLT", "RATBONG.BLT"},
                      AnsiNameCase{"BLT12", "BLT12G"},
                      AnsiNameCase{"BULLETIN.TXT", "BULLETIG.TXT"},  // "." in position 9: cut to 7
                      AnsiNameCase{"C:\\BBS\\BLT\\SCORES", "C:\\BBS\\BLT\\SCORESG"},
                      AnsiNameCase{"SCORES12", "SCORES1G"},        // 8 letters, no "."
                      AnsiNameCase{"SCORES1", "SCORES1G"},         // 7 letters stay whole
                      AnsiNameCase{"LONGNAME9.TXT", "LONGNAME9G.TXT"},  // "." in position 10: no cut
                      AnsiNameCase{"A.B.C", "AG.B.C"},             // the first "." counts
                      AnsiNameCase{"C:\\BBS.D\\TOP", "C:\\BBS.D\\TOPG"},
                      AnsiNameCase{"/srv/bbs.d/top.blt", "/srv/bbs.d/topG.blt"},
                      AnsiNameCase{"", "G"}));

// Each entry line is read as a score before the first comma and a name after it. A line with no
// comma gives 0 and an empty name. Blanks around the score are allowed, fractions round half to
// even, an oversized score clamps to INT32_MAX, and an empty score reads as 0.
constexpr const char* kTwoLines =
    "RATBON.BLT\r\n"
    " 1200 ,Smith, John\r\n"
    "  2.5 ,Half Even Down\r\n"
    "3.5,Half Even Up\r\n"
    "-7 ,Below Zero\r\n"
    "no comma here\r\n"
    "99999999999,Too Big\r\n"
    ",No Score\r\n"
    " 0 ,NO NAME\r\n"
    " 0 ,NO NAME\r\n"
    " 0 ,NO NAME";  // the last line may lack its end

TEST(ParseTopTenData, ReadsScoreBeforeTheFirstCommaAndNameAfterIt) {
  // 511 is the location any RunError from this parse would carry.
  const TopTen list = ParseTopTenData(kTwoLines, 511);
  EXPECT_EQ(list.bulletinPath, "RATBON.BLT");
  // Rounding half to even sends 2.5 down to 2 and 3.5 up to 4.
  const TopTenEntry expected[10] = {{1200, "Smith, John"}, {2, "Half Even Down"},
                                    {4, "Half Even Up"},   {-7, "Below Zero"},
                                    {0, ""},               {INT32_MAX, "Too Big"},
                                    {0, "No Score"},       {0, "NO NAME"},
                                    {0, "NO NAME"},        {0, "NO NAME"}};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(list.entries[i].score, expected[i].score) << "entry " << i + 1;
    EXPECT_EQ(list.entries[i].name, expected[i].name) << "entry " << i + 1;
  }
}

TEST(ParseTopTenData, AcceptsLfOnlyLinesAndStopsAtEndOfFileMarker) {
  // Lines ended by LF alone are accepted.
  std::string bytes = "X.BLT\n";
  for (int i = 0; i < 10; ++i) bytes += " 5 ,Five\n";
  // Nothing after this end-of-file byte is read, even though it has a comma.
  bytes += "\x1a garbage after the marker,1\r\n";
  const TopTen list = ParseTopTenData(bytes, 511);
  EXPECT_EQ(list.bulletinPath, "X.BLT");
  EXPECT_EQ(list.entries[9].score, 5);
  EXPECT_EQ(list.entries[9].name, "Five");
}

TEST(ParseTopTenData, FewerThanElevenLinesIsInputPastEnd) {
  std::string bytes = "RATBON.BLT\r\n";
  for (int i = 0; i < 9; ++i) bytes += "0,NO NAME\r\n";
  try {
    ParseTopTenData(bytes, 511);
    FAIL() << "no failure";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), fail::kInputPastEnd);
    EXPECT_EQ(e.location(), 511);
  }
  TopTen untouched;
  untouched.bulletinPath = "KEEP";
  // The non-throwing form returns false and leaves its target list untouched.
  EXPECT_FALSE(TryParseTopTenData(bytes, untouched));
  EXPECT_EQ(untouched.bulletinPath, "KEEP");
}

TEST(FormatTopTenData, WritesDisplayFormScoresAndReadsBackTheSame) {
  TopTen list;
  list.bulletinPath = "C:\\BBS\\TOP.BLT";
  for (size_t i = 0; i < 10; ++i) list.entries[i] = {0, "NO NAME"};
  list.entries[0] = {150, "Smith, John"};
  list.entries[9] = {-3, "Low"};
  // Scores of 0 and above get a blank on each side. A negative score starts with its minus sign
  // and has no leading blank.
  const std::string bytes = FormatTopTenData(list);
  EXPECT_EQ(bytes,
            "C:\\BBS\\TOP.BLT\r\n"
            " 150 ,Smith, John\r\n"
            " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
            " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
            "-3 ,Low\r\n");
  // The display form parses back to the same names and scores.
  const TopTen back = ParseTopTenData(bytes, 511);
  EXPECT_EQ(back.entries[0].name, "Smith, John");
  EXPECT_EQ(back.entries[9].score, -3);
}

TEST(NewTopTenData, NamesThePlainBulletinAfterTheStem) {
  // The stem is trimmed of blanks, and the new file's entries are unpadded.
  EXPECT_EQ(NewTopTenData(" RATBON "),
            "RATBON.BLT\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n"
            "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n");
}

// A list with scores 1000, 900, ..., 100 under the names P1 .. P10.
TopTen Ladder() {
  TopTen list;
  // For i = 9 this gives P10 with 1000 - 900 = 100.
  for (int i = 0; i < 10; ++i) list.entries[i] = {1000 - 100 * i, "P" + std::to_string(i + 1)};
  return list;
}

std::string Names(const TopTen& list) {
  std::string out;
  // Each entry becomes "name:score " with a trailing blank, so the expected strings end in one.
  for (const TopTenEntry& e : list.entries) out += e.name + ":" + std::to_string(e.score) + " ";
  return out;
}

struct PostCase {
  const char* what;
  const char* user;
  int32_t score;
  const char* expected;
};

class PostToListTest : public ::testing::TestWithParam<PostCase> {};

TEST_P(PostToListTest, AppliesTheListRules) {
  TopTen list = Ladder();
  PostToList(list, GetParam().user, GetParam().score);
  EXPECT_EQ(Names(list), GetParam().expected) << GetParam().what;
}

// From these cases: a listed caller's entry takes the new score even when it is lower, then
// re-sorts. A newcomer must beat entry 10, replaces it, and is stored in NameCase. A newcomer
// tying an entry sorts below it.
INSTANTIATE_TEST_SUITE_P(
    Rules, PostToListTest,
    ::testing::Values(
        PostCase{"a listed caller scoring less keeps the entry and moves down", "P2", 150,
                 "P1:1000 P3:800 P4:700 P5:600 P6:500 P7:400 P8:300 P9:200 P2:150 P10:100 "},
        PostCase{"a newcomer equal to entry 10 does not enter", "NEW GUY", 100,
                 "P1:1000 P2:900 P3:800 P4:700 P5:600 P6:500 P7:400 P8:300 P9:200 P10:100 "},
        PostCase{"one point more replaces entry 10 under NameCase", "NEW GUY", 101,
                 "P1:1000 P2:900 P3:800 P4:700 P5:600 P6:500 P7:400 P8:300 P9:200 New Guy:101 "},
        PostCase{"a newcomer's equal score stays below the older entry", "NEW GUY", 200,
                 "P1:1000 P2:900 P3:800 P4:700 P5:600 P6:500 P7:400 P8:300 P9:200 New Guy:200 "},
        PostCase{"a newcomer at the top", "JOHN SMITH III", 5000,
                 "John Smith III:5000 P1:1000 P2:900 P3:800 P4:700 P5:600 P6:500 P7:400 P8:300 P9:200 "},
        PostCase{"letter case is ignored and the stored case kept", "p5", 950,
                 "P1:1000 P5:950 P2:900 P3:800 P4:700 P6:500 P7:400 P8:300 P9:200 P10:100 "},
        PostCase{"a listed caller going negative sorts below zero", "P1", -5,
                 "P2:900 P3:800 P4:700 P5:600 P6:500 P7:400 P8:300 P9:200 P10:100 P1:-5 "}));

TEST(SortTopTen, KeepsTheOrderOfEqualScores) {
  TopTen list;
  const char* names[10] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  const int32_t scores[10] = {5, 0, 5, -1, 5, 0, 7, -1, 0, 5};
  for (size_t i = 0; i < 10; ++i) list.entries[i] = {scores[i], names[i]};
  SortTopTen(list);
  EXPECT_EQ(Names(list), "G:7 A:5 C:5 E:5 J:5 B:0 F:0 I:0 D:-1 H:-1 ");
}

TEST(FindEntry, MatchesTheFirstNameIgnoringLetterCase) {
  TopTen list = Ladder();
  list.entries[6].name = "Mary O'Neil";
  list.entries[8].name = "MARY O'NEIL";
  // The match ignores letter case and returns the first hit, index 6, not 8.
  EXPECT_EQ(FindEntry(list, "mary o'neil"), std::optional<size_t>(6));
  // Punctuation must match, so a missing apostrophe finds nothing.
  EXPECT_EQ(FindEntry(list, "Mary ONeil"), std::nullopt);
}

}  // namespace
}  // namespace rb
