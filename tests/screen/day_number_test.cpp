// DayNumber: days since 1 January 1899, and the Monday test built on it.
#include "screen/day_number.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace rb {
namespace {

struct DayRow {
  int month, day, year;
  int32_t number;
};

class DayNumberTest : public ::testing::TestWithParam<DayRow> {};

TEST_P(DayNumberTest, CountsDaysFrom1899) {
  int32_t result = -1;
  DayNumber(static_cast<int16_t>(GetParam().month), static_cast<int16_t>(GetParam().day),
            static_cast<int16_t>(GetParam().year), result);
  EXPECT_EQ(result, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DayNumberTest,
    ::testing::Values(DayRow{1, 1, 1899, 0},      // a Sunday
                      DayRow{12, 31, 1899, 364},
                      DayRow{1, 1, 1900, 365},
                      DayRow{3, 1, 1900, 365 + 59},  // 1900 is not a leap year
                      DayRow{1, 1, 1994, 34698},
                      DayRow{1, 3, 1994, 34700},   // the Monday of the weekly rule
                      DayRow{1, 3, 94, 34700},     // two-digit year
                      DayRow{2, 28, 2000, 36947},
                      DayRow{3, 1, 2000, 36949},   // 29 February 2000 counted
                      DayRow{1, 1, 2001, 37255},
                      DayRow{3, 4, 2024, 45718}));

TEST(DayNumber, WeekdayIsTheNumberModuloSeven) {
  EXPECT_EQ(DayNumberOf(3, 4, 2024) % 7, 1);   // a Monday
  EXPECT_EQ(DayNumberOf(3, 10, 2024) % 7, 0);  // a Sunday
  EXPECT_TRUE(IsMonday(3, 4, 2024));
  EXPECT_FALSE(IsMonday(3, 6, 2024));
  EXPECT_TRUE(IsMonday(12, 27, 1993));  // before the reference Monday
  EXPECT_TRUE(IsMonday(2, 29, 2016));
}

TEST(DayNumber, MonthOutsideTheYearIsASubscriptFailure) {
  for (int month : {0, 13, -1}) {
    try {
      DayNumberOf(month, 1, 2024);
      ADD_FAILURE() << "month " << month;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), fail::kSubscript);
    }
  }
}

}  // namespace
}  // namespace rb
