// Byte-exact bulletins. The expected texts are written out by hand (column
// by column) rather than built by the code under test.
#include "bulletin/bulletin_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rb {
namespace {

// A fixed stamp keeps the heading lines the same on every run.
const BulletinStamp kStamp{"03-06-2024", "21:07"};

// 79 "=" and 79 code-page 437 double lines (CDh) with the rule's colour.
constexpr const char* kPlainRule = "===============================================================================\r\n";
constexpr const char* kAnsiRule = "\x1b[1;33;40m\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\r\n";
// The closing rule turns colours off again, so what a BBS prints after the
// bulletin is not painted yellow.
constexpr const char* kAnsiLastRule = "\x1b[1;33;40m\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\x1b[0m\r\n";

// Names short enough to show whole, six NO NAME fillers at places 4 to 9, and a negative score at
// place 10 to show the sign inside the score's columns.
TopTen ShortNames() {
  TopTen list;
  list.bulletinPath = "RATBON.BLT";
  list.entries[0] = {1234, "Ann Lee"};
  list.entries[1] = {500, "Bob"};
  list.entries[2] = {100, "Cy"};
  for (size_t i = 3; i < 9; ++i) list.entries[i] = {0, "NO NAME"};
  list.entries[9] = {-25, "Dee"};
  return list;
}

// Names of 42 characters (the most an entry line has room for), 43, 45
// and 50, and 44 at place 10 with the smallest 32-bit score, eleven
// characters wide.
TopTen LongNames() {
  TopTen list;
  list.bulletinPath = "RATBON.BLT";
  // Each long name ends in a different letter: a kept last letter shows that no cut happened, and
  // a missing one shows where the cut fell.
  list.entries[0] = {900, std::string(41, 'A') + "B"};
  list.entries[1] = {800, std::string(42, 'C') + "D"};
  list.entries[2] = {700, std::string(44, 'E') + "F"};
  list.entries[3] = {600, std::string(49, 'G') + "H"};
  for (size_t i = 4; i < 9; ++i) list.entries[i] = {0, "NO NAME"};
  // INT32_MIN needs eleven characters, one more than the ten-column score field, so in the plain
  // bulletin it runs straight on from the cut name.
  list.entries[9] = {INT32_MIN, std::string(43, 'I') + "J"};
  return list;
}

// Entry lines have a 14-column prefix (place and ". "), then the name padded to 42 columns, then
// the score right-aligned in ten; every line ends in CR LF.
TEST(PlainBulletin, ShortNamesLineUpScoresInColumns57To66) {
  const std::string expected = std::string(
      "                           Rattlebones Top Ten Scores\r\n"
      "                      Last updated on 03-06-2024 at 21:07\r\n") +
      kPlainRule +
      "           1. Ann Lee                                         1234\r\n"
      "           2. Bob                                              500\r\n"
      "           3. Cy                                               100\r\n"
      "           4. NO NAME                                            0\r\n"
      "           5. NO NAME                                            0\r\n"
      "           6. NO NAME                                            0\r\n"
      "           7. NO NAME                                            0\r\n"
      "           8. NO NAME                                            0\r\n"
      "           9. NO NAME                                            0\r\n"
      "          10. Dee                                              -25\r\n" +
      kPlainRule;
  EXPECT_EQ(FormatPlainBulletin(ShortNames(), "Rattlebones", kStamp), expected);
}

// A name too long for its line is shown cut, so every score keeps its
// columns and the bulletin its fourteen lines.
TEST(PlainBulletin, LongNamesAreCutSoEveryScoreStaysOnItsLine) {
  // Cut names keep exactly their first 42 characters; the name at place 10 is cut the same way
  // before its oversized score.
  const std::string expected = std::string(
      "                           Rattlebones Top Ten Scores\r\n"
      "                      Last updated on 03-06-2024 at 21:07\r\n") +
      kPlainRule +
      "           1. AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB       900\r\n"
      "           2. CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC       800\r\n"
      "           3. EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE       700\r\n"
      "           4. GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG       600\r\n"
      "           5. NO NAME                                            0\r\n"
      "           6. NO NAME                                            0\r\n"
      "           7. NO NAME                                            0\r\n"
      "           8. NO NAME                                            0\r\n"
      "           9. NO NAME                                            0\r\n"
      "          10. IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII-2147483648\r\n" +
      kPlainRule;
  EXPECT_EQ(FormatPlainBulletin(LongNames(), "Rattlebones", kStamp), expected);
}

// In the ANSI bulletin the gap after a name is a cursor-forward sequence rather than blanks. Its
// count is 45 minus the name's shown length: 38 for "Ann Lee" (7) and 42 for "Bob" (3). The score
// then follows in ten columns.
TEST(AnsiBulletin, ShortNamesInColourWithScoresInColumns61To70) {
  const std::string expected = std::string(
      "\x1b[1;37;40m\x1b[27CRattlebones Top Ten Scores\r\n"
      "\x1b[1;32;40m\x1b[22CLast updated on 03-06-2024 at 21:07\r\n") +
      kAnsiRule +
      "\x1b[1;31;40m\x1b[11C 1. Ann Lee\x1b[1;31;40m\x1b[38C      1234\r\n"
      "\x1b[1;36;40m\x1b[11C 2. Bob\x1b[1;36;40m\x1b[42C       500\r\n"
      "\x1b[1;36;40m\x1b[11C 3. Cy\x1b[1;36;40m\x1b[43C       100\r\n"
      "\x1b[1;36;40m\x1b[11C 4. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 5. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 6. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 7. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 8. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 9. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[10C 10. Dee\x1b[1;36;40m\x1b[42C       -25\r\n" +
      kAnsiLastRule;
  EXPECT_EQ(FormatAnsiBulletin(ShortNames(), "Rattlebones", kStamp), expected);
}

// Every cut name leaves a move of 3, the smallest the layout gives, and place 10's
// eleven-character score still follows that move.
TEST(AnsiBulletin, LongNamesAreCutSoScoresKeepTheirColumns) {
  const std::string expected = std::string(
      "\x1b[1;37;40m\x1b[27CRattlebones Top Ten Scores\r\n"
      "\x1b[1;32;40m\x1b[22CLast updated on 03-06-2024 at 21:07\r\n") +
      kAnsiRule +
      "\x1b[1;31;40m\x1b[11C 1. AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB\x1b[1;31;40m\x1b[3C       900\r\n"
      "\x1b[1;36;40m\x1b[11C 2. CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\x1b[1;36;40m\x1b[3C       800\r\n"
      "\x1b[1;36;40m\x1b[11C 3. EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE\x1b[1;36;40m\x1b[3C       700\r\n"
      "\x1b[1;36;40m\x1b[11C 4. GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG\x1b[1;36;40m\x1b[3C       600\r\n"
      "\x1b[1;36;40m\x1b[11C 5. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 6. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 7. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 8. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 9. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[10C 10. IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\x1b[1;36;40m\x1b[3C-2147483648\r\n" +
      kAnsiLastRule;
  EXPECT_EQ(FormatAnsiBulletin(LongNames(), "Rattlebones", kStamp), expected);
}

// Whatever the names' lengths, both bulletins keep fourteen lines, every
// plain score ends in column 66 and every ANSI score starts after at least
// three blanks; the cut never takes more than the room asks for.
class NameLengthTest : public ::testing::TestWithParam<size_t> {};

// Splits on CR LF and drops the separators. Text after the last CR LF gets a "<no line end>"
// marker, so a missing line end fails any comparison instead of passing unseen. An empty input
// gives no lines.
std::vector<std::string> CrLfSplit(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < bytes.size()) {
    const size_t e = bytes.find("\r\n", p);
    if (e == std::string::npos) {
      lines.push_back(bytes.substr(p) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(p, e - p));
    p = e + 2;
  }
  return lines;
}

// Right-aligns a score in ten columns, as the bulletins do; 1000 becomes six blanks and its
// digits. Only scores of up to ten characters fit.
std::string InTenColumns(int score) {
  const std::string digits = std::to_string(score);
  return std::string(10 - digits.size(), ' ') + digits;
}

TEST_P(NameLengthTest, EveryLineKeepsItsLayout) {
  const size_t length = GetParam();
  TopTen list;
  list.bulletinPath = "RATBON.BLT";
  for (size_t i = 0; i < 10; ++i) {
    // Distinct letters and falling scores, 1000 down to 991, let each line be matched to its
    // place.
    list.entries[i] = {static_cast<int32_t>(1000 - i), std::string(length, static_cast<char>('a' + i))};
  }
  // The name as shown: whole up to 42 characters, otherwise its first 42.
  const size_t shown = std::min<size_t>(length, 42);

  const std::vector<std::string> plain = CrLfSplit(FormatPlainBulletin(list, "Rattlebones", kStamp));
  ASSERT_EQ(plain.size(), 14u) << length;
  for (size_t i = 0; i < 10; ++i) {
    const std::string& line = plain[3 + i];
    // 14 columns of prefix, 42 of name and 10 of score make 66.
    ASSERT_EQ(line.size(), 66u) << length << " place " << i + 1;
    EXPECT_EQ(line.substr(14, shown), std::string(shown, static_cast<char>('a' + i)));
    // Blanks fill the rest of the name field; with length 0 that is the whole field, 42 blanks.
    EXPECT_EQ(line.substr(14 + shown, 42 - shown), std::string(42 - shown, ' '));
    EXPECT_EQ(line.substr(56), InTenColumns(1000 - static_cast<int>(i)));
  }

  const std::vector<std::string> ansi = CrLfSplit(FormatAnsiBulletin(list, "Rattlebones", kStamp));
  ASSERT_EQ(ansi.size(), 14u) << length;
  for (size_t i = 0; i < 10; ++i) {
    const std::string& line = ansi[3 + i];
    const std::string name(shown, static_cast<char>('a' + i));
    // The shown name followed by an escape marks where the name ends; with length 0 this is simply
    // the first escape in the line.
    const size_t at = line.find(name + "\x1b[");
    ASSERT_NE(at, std::string::npos) << line;
    // With length 42 or more the move is 3, with length 1 it is 44, and with 0 it is 45.
    const std::string gap =
        "\x1b[" + std::to_string(45 - shown) + "C" + InTenColumns(1000 - static_cast<int>(i));
    EXPECT_EQ(line.substr(line.size() - gap.size()), gap) << length << " place " << i + 1;
  }
  // The last line is the closing rule, and its final four bytes turn the colours off.
  EXPECT_EQ(ansi[13].substr(ansi[13].size() - 4), "\x1b[0m");
}

// Lengths around the 42-character limit, plus none, one and lengths far past it.
INSTANTIATE_TEST_SUITE_P(Lengths, NameLengthTest, ::testing::Values(0, 1, 41, 42, 43, 56, 80, 300));

}  // namespace
}  // namespace rb
