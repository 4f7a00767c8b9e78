// Byte-exact bulletins. The expected texts are written out by hand (column
// by column) rather than built by the code under test.
#include "bulletin/bulletin_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rb {
namespace {

const BulletinStamp kStamp{"03-06-2024", "21:07"};

// 79 "=" and 79 code-page 437 double lines (CDh) with the rule's colour.
constexpr const char* kPlainRule = "===============================================================================\r\n";
constexpr const char* kAnsiRule = "\x1b[1;33;40m\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\r\n";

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

// Entry texts that end in column 56 (stays), 57 (score on the next line)
// and beyond; in the ANSI bulletin forward counts of 3, 2, 0 and -5; the
// smallest 32-bit score, eleven characters wide, at place 10.
TopTen LongNames() {
  TopTen list;
  list.bulletinPath = "RATBON.BLT";
  list.entries[0] = {900, std::string(41, 'A') + "B"};
  list.entries[1] = {800, std::string(42, 'C') + "D"};
  list.entries[2] = {700, std::string(44, 'E') + "F"};
  list.entries[3] = {600, std::string(49, 'G') + "H"};
  for (size_t i = 4; i < 9; ++i) list.entries[i] = {0, "NO NAME"};
  list.entries[9] = {INT32_MIN, std::string(43, 'I') + "J"};
  return list;
}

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

TEST(PlainBulletin, EntryReachingColumn57PutsItsScoreOnTheNextLine) {
  const std::string expected = std::string(
      "                           Rattlebones Top Ten Scores\r\n"
      "                      Last updated on 03-06-2024 at 21:07\r\n") +
      kPlainRule +
      "           1. AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB       900\r\n"
      "           2. CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCD\r\n"
      "                                                               800\r\n"
      "           3. EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEF\r\n"
      "                                                               700\r\n"
      "           4. GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGH\r\n"
      "                                                               600\r\n"
      "           5. NO NAME                                            0\r\n"
      "           6. NO NAME                                            0\r\n"
      "           7. NO NAME                                            0\r\n"
      "           8. NO NAME                                            0\r\n"
      "           9. NO NAME                                            0\r\n"
      "          10. IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIJ\r\n"
      "                                                        -2147483648\r\n" +
      kPlainRule;
  EXPECT_EQ(FormatPlainBulletin(LongNames(), "Rattlebones", kStamp), expected);
}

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
      kAnsiRule;
  EXPECT_EQ(FormatAnsiBulletin(ShortNames(), "Rattlebones", kStamp), expected);
}

TEST(AnsiBulletin, ForwardCountsAreWrittenAsComputedEvenZeroOrNegative) {
  const std::string expected = std::string(
      "\x1b[1;37;40m\x1b[27CRattlebones Top Ten Scores\r\n"
      "\x1b[1;32;40m\x1b[22CLast updated on 03-06-2024 at 21:07\r\n") +
      kAnsiRule +
      "\x1b[1;31;40m\x1b[11C 1. AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB\x1b[1;31;40m\x1b[3C       900\r\n"
      "\x1b[1;36;40m\x1b[11C 2. CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCD\x1b[1;36;40m\x1b[2C       800\r\n"
      "\x1b[1;36;40m\x1b[11C 3. EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEF\x1b[1;36;40m\x1b[0C       700\r\n"
      "\x1b[1;36;40m\x1b[11C 4. GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGH\x1b[1;36;40m\x1b[-5C       600\r\n"
      "\x1b[1;36;40m\x1b[11C 5. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 6. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 7. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 8. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[11C 9. NO NAME\x1b[1;36;40m\x1b[38C         0\r\n"
      "\x1b[1;36;40m\x1b[10C 10. IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIJ\x1b[1;36;40m\x1b[1C-2147483648\r\n" +
      kAnsiRule;
  EXPECT_EQ(FormatAnsiBulletin(LongNames(), "Rattlebones", kStamp), expected);
}

}  // namespace
}  // namespace rb
