// NameCase and ProperCase: how a caller's name is capitalised on the list.
#include "screen/name_case.h"

#include <gtest/gtest.h>

namespace rb {
namespace {

struct CaseRow {
  const char* in;
  const char* out;
};

class NameCaseTest : public ::testing::TestWithParam<CaseRow> {};

TEST_P(NameCaseTest, Capitalises) {
  std::string name = GetParam().in;
  NameCase(name);
  EXPECT_EQ(name, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameCaseTest,
    ::testing::Values(CaseRow{"NO NAME", "No Name"},
                      CaseRow{"john doe", "John Doe"},
                      CaseRow{"JOHN SMITH III", "John Smith III"},  // two blanks: numeral
                      CaseRow{"JOHN SMITH II", "John Smith II"},
                      CaseRow{"JOHN SMITH IV", "John Smith IV"},
                      CaseRow{"JOHN JR SMITH III", "John Jr Smith III"},
                      CaseRow{"SMITH III", "Smith Iii"},  // one blank: stays a word
                      CaseRow{"SMITH IV", "Smith Iv"},
                      CaseRow{"JOHN SMITH V", "John Smith V"},
                      CaseRow{"JOHN SMITH IIII", "John Smith Iiii"},
                      CaseRow{"JOHN SMITH III ", "John Smith Iii "},  // must end in the numeral
                      CaseRow{"MARY-JANE O'NEIL", "Mary-Jane O'Neil"},
                      CaseRow{"mcdonald", "Mcdonald"},
                      CaseRow{"R2D2 X", "R2D2 X"},  // a digit breaks a word
                      CaseRow{"\x8e" "BEL", "\x8e" "Bel"},  // a code-page 437 letter is kept and starts no word
                      CaseRow{"", ""},
                      CaseRow{"   ", "   "}));

TEST(ProperCase, LeavesTheNumeralRuleToNameCase) {
  std::string text = "JOHN SMITH III";
  ProperCase(text);
  EXPECT_EQ(text, "John Smith Iii");
}

}  // namespace
}  // namespace rb
