// The pure pieces under the PCBoard files: day numbers, the text encodings
// (NUL-padded texts and the alias), where PCBOARD.DAT is, and the record
// parsers fed odd bytes directly.
#include "dropfile/pcboard_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/errors.h"
#include "base/pcboard_held.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_records.h"
#include "pcboard_fixture.h"

namespace rb::pcbtest {
namespace {

// Builds bytes from a std::string, so strings built with an explicit length keep their embedded
// NULs.
pcb::Bytes B(const std::string& s) { return pcb::Bytes(s.begin(), s.end()); }

struct DayCase {
  int year, month, day;
  int32_t want;
};

class JulianDateTable : public ::testing::TestWithParam<DayCase> {};

TEST_P(JulianDateTable, CountsDaysFrom1900) {
  const DayCase& k = GetParam();
  EXPECT_EQ(JulianDate(k.year, k.month, k.day), k.want)
      << k.year << "-" << k.month << "-" << k.day;
}

// Every row fits the whole years since 1900 times 365.25, with the fraction cut, plus the day of
// the year. For example, 1993-02-14 gives 93 × 365.25 = 33968.25, cut to 33968, plus 31 + 14,
// which is 34013.
INSTANTIATE_TEST_SUITE_P(
    Days, JulianDateTable,
    ::testing::Values(DayCase{1900, 1, 1, 1},        // day 1
                      DayCase{1900, 3, 1, 60},       // no leap day within a year
                      DayCase{1900, 12, 31, 365},    //
                      DayCase{1901, 1, 1, 366},      // 1 x 365.25, fraction dropped
                      DayCase{1903, 1, 1, 1096},     // 1095.75 -> 1095
                      DayCase{1904, 1, 1, 1462},     // the fourth year brings the extra day
                      DayCase{1993, 2, 14, 34013},   //
                      DayCase{1999, 12, 31, 36524},  //
                      DayCase{1900, 0, 0, 0}));      // a zero date

// Six characters are read as YYMMDD with the year counted from 1900, so "000101" is day 1, and an
// all-zero or blank date is 0.
TEST(JulianDateExpiry, TakesYymmddAndBlankIsZero) {
  EXPECT_EQ(pcb::ExpiryJulian("991231"), 36524);
  EXPECT_EQ(pcb::ExpiryJulian("000101"), 1);
  EXPECT_EQ(pcb::ExpiryJulian("000000"), 0);
  EXPECT_EQ(pcb::ExpiryJulian(""), 0);
  EXPECT_EQ(pcb::ExpiryJulian("  "), 0);
  // 36159 is 99 × 365.25 with the fraction cut, with no month or day added.
  EXPECT_EQ(pcb::ExpiryJulian("99"), 36159);  // year only
}

// Each NUL reads as a blank before the ends are trimmed, so an inner NUL becomes one blank between
// words.
TEST(PcBoardFields, TextTakesNulsAsPadding) {
  EXPECT_EQ(pcb::GetText(B(std::string("JANE\0ROE\0\0\0", 11)), 0, 11), "JANE ROE");
  EXPECT_EQ(pcb::GetText(B(std::string("\0\0 X \0", 6)), 0, 6), "X");
  EXPECT_EQ(pcb::GetText(B(std::string(5, '\0')), 0, 5), "");
  EXPECT_EQ(pcb::GetText(B("  JOHN DOE   "), 0, 13), "JOHN DOE");
}

// Reads are clipped to the buffer and writes that do not fit are dropped entirely; GetInt16 at 5
// has only one of its two bytes, so it gives 0.
TEST(PcBoardFields, FieldPastTheEndReadsAsWhatIsThere) {
  const pcb::Bytes b = B("ABCDEF");
  EXPECT_EQ(pcb::GetRaw(b, 4, 5), "EF");
  EXPECT_EQ(pcb::GetText(b, 4, 5), "EF");
  EXPECT_EQ(pcb::GetText(b, 6, 5), "");
  EXPECT_EQ(pcb::GetText(b, 60, 5), "");
  EXPECT_EQ(pcb::GetInt16(b, 5), 0);
  EXPECT_EQ(pcb::GetAliasText(b, 3, 26), "DEF");
  pcb::Bytes w = b;
  pcb::PutFieldText(w, 4, 5, "XYZ");  // would run past the end: not written
  pcb::PutInt16(w, 5, 7);
  EXPECT_EQ(std::string(w.begin(), w.end()), "ABCDEF");
}

struct PutCase {
  const char* name;
  std::string field;  // the field's bytes as the host wrote them
  std::string text;   // the value the door holds at the end
  std::string want;   // the field's bytes written back
};

void PrintTo(const PutCase& k, std::ostream* os) { *os << k.name; }

class PcBoardPutChangedText : public ::testing::TestWithParam<PutCase> {};

// A field that still reads as the held value keeps its bytes. A changed value is cut to the width
// and padded with NULs only when the field was NUL-padded, and with blanks otherwise.
TEST_P(PcBoardPutChangedText, KeepsTheHostsBytesUnlessTheValueChanged) {
  const PutCase& k = GetParam();
  // The angle brackets guard both sides of the field, so a write past either edge shows in the
  // comparison.
  pcb::Bytes b = B("<" + k.field + ">");
  pcb::PutChangedText(b, 1, k.field.size(), k.text);
  EXPECT_EQ(std::string(b.begin(), b.end()), "<" + k.want + ">");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PcBoardPutChangedText,
    ::testing::Values(
        PutCase{"NulPaddedUnchanged", std::string("X1\0\0", 4), "X1", std::string("X1\0\0", 4)},
        PutCase{"LeadingBlankUnchanged", " 7  ", "7", " 7  "},
        PutCase{"NulsInsideUnchanged", std::string("A\0B\0", 4), "A B", std::string("A\0B\0", 4)},
        PutCase{"AllNulsStayEmpty", std::string(3, '\0'), "", std::string(3, '\0')},
        PutCase{"BlankPaddedChanged", "N    ", "XY", "XY   "},
        PutCase{"NulPaddedChangedKeepsNulPadding", std::string("N\0\0\0", 4), "XY",
                std::string("XY\0\0", 4)},
        PutCase{"FullFieldChangedPadsWithBlanks", "ABCD", "X", "X   "},
        PutCase{"ChangedIsCut", "    ", "TOOLONG", "TOOL"},
        PutCase{"ClearedOneByte", "X", "", " "},
        PutCase{"ClearedOneNulByteStays", std::string(1, '\0'), "", std::string(1, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

// Only "-1" reads as on; any other two bytes read as off and stay as they are while the value
// stays off. A change writes "-1" or " 0".
TEST(PcBoardFields, FlagIsRewrittenOnlyWhenItsValueChanged) {
  struct {
    std::string bytes;
    bool on;
    std::string want;
  } cases[] = {{std::string(2, '\0'), false, std::string(2, '\0')},
               {"0 ", false, "0 "},
               {" 0", false, " 0"},
               {"-1", true, "-1"},
               {std::string(2, '\0'), true, "-1"},
               {"-1", false, " 0"}};
  for (const auto& k : cases) {
    pcb::Bytes b = B(k.bytes);
    pcb::PutChangedFlag2(b, 0, k.on);
    EXPECT_EQ(std::string(b.begin(), b.end()), k.want) << k.bytes << " -> " << k.on;
  }
}

TEST(PcBoardFields, AliasTrimsAfterEachNul) {
  EXPECT_EQ(pcb::GetAliasText(B(std::string("LUCKY\0\0\0", 8)), 0, 8), "LUCKY");
  EXPECT_EQ(pcb::GetAliasText(B(std::string("\0LUCKY\0\0", 8)), 0, 8), "LUCKY");
  // The first NUL's blank is trimmed away, which moves the second NUL onto
  // the position already examined.
  EXPECT_EQ(pcb::GetAliasText(B(std::string("\0\0AB\0\0", 6)), 0, 6), std::string("\0AB", 3));
}

TEST(PcBoardFields, TextFieldsAreCutAndPadded) {
  pcb::Bytes b(8, 'x');
  pcb::PutText(b, 1, 4, "ABCDEFG");
  pcb::PutText(b, 5, 3, "Z");
  EXPECT_EQ(std::string(b.begin(), b.end()), "xABCDZ  ");
  // Stored low byte first, so -2 is 0xFE then 0xFF.
  pcb::PutInt16(b, 0, -2);
  EXPECT_EQ(pcb::GetInt16(b, 0), -2);
  EXPECT_EQ(b[0], 0xFE);
  pcb::PutInt16(b, 0, 70000);  // low 16 bits
  // Only the low 16 bits are kept, so 70000 becomes 70000 - 65536 = 4464, which fits a signed
  // 16-bit value.
  EXPECT_EQ(pcb::GetInt16(b, 0), 70000 - 65536);
}

struct DatPathCase {
  const char* drop;
  int16_t type;
  const char* env;
  const char* want;
};

class PcBoardDatPathTable : public ::testing::TestWithParam<DatPathCase> {};

TEST_P(PcBoardDatPathTable, BesideTheDropFileUnlessTheVariableSaysOtherwise) {
  const DatPathCase& k = GetParam();
  EXPECT_EQ(pcb::PcBoardDatPath(k.drop, k.type, k.env), k.want);
}

// Trailing blanks on the drop path are dropped before its folder is taken. A non-empty variable is
// used as it stands, whatever the drop file's folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, PcBoardDatPathTable,
    ::testing::Values(DatPathCase{"C:\\PCB\\PCBOARD.SYS", 1, "", "C:\\PCB\\PCBOARD.DAT"},
                      DatPathCase{"C:\\PCB\\PCBOARD.SYS  ", 1, "", "C:\\PCB\\PCBOARD.DAT"},
                      DatPathCase{"C:\\PCB\\NODE3\\USERS.SYS", 2, "", "C:\\PCB\\NODE3\\PCBOARD.DAT"},
                      DatPathCase{"C:\\PCB\\USERS.SYS", 2, "D:\\CFG\\PCB.DAT", "D:\\CFG\\PCB.DAT"}));

// The parsers take any bytes: a record of nothing but 0xFF reads without
// complaint into sane values.
TEST(PcBoardParsers, AllOnesRecordsReadCleanly) {
  // Every 16-bit field of 0xFF bytes reads as -1 and every single byte as 255, so the download
  // allowance of -1 KB becomes -1024 bytes.
  CallerRecord c;
  PcBoardHeld h;
  pcb::Bytes ones(400, 0xFF);
  ASSERT_TRUE(pcb::ParsePcBoardSys(pcb::ByteView(ones).first(128), 1, c, h, 50));
  EXPECT_EQ(c.UserRecordNumber, -1);
  EXPECT_EQ(c.NodeNumber, 255);
  EXPECT_EQ(c.ComPort, 0);
  EXPECT_EQ(h.downloadBytes, -1024);
  // Each patch returns a full record: 128 bytes here, and 400 and 285 below.
  EXPECT_EQ(pcb::PatchPcBoardSys(h, c, 0, 1, 9921).size(), 128u);
  // The record number is set to 1 because the 400 bytes hold a single record.
  c.UserRecordNumber = 1;
  pcb::ParseUserRecord(ones, 1, c, h, 70);
  EXPECT_EQ(c.SecurityLevel, 255);
  EXPECT_EQ(pcb::PatchUserRecord(h, c, 9920).size(), 400u);
  // 285 bytes would fit the long layout, yet the version field decides the layout.
  pcb::Bytes users(285, 0xFF);
  pcb::ParseUsersSys(users, c, h);  // version -1: short layout
  EXPECT_FALSE(h.usersLongLayout);
  EXPECT_EQ(pcb::PatchUsersSys(h, c, 0, "00:00").size(), 285u);
}

// No parser has run, so nothing is held and each writer throws RunError.
TEST(PcBoardParsers, WritersWithNothingHeldFailCleanly) {
  CallerRecord c;
  PcBoardHeld h;
  EXPECT_THROW(pcb::PatchPcBoardSys(h, c, 0, 1, 9921), RunError);
  EXPECT_THROW(pcb::PatchUserRecord(h, c, 9920), RunError);
  EXPECT_THROW(pcb::PatchUsersSys(h, c, 0, "00:00"), RunError);
}

}  // namespace
}  // namespace rb::pcbtest
