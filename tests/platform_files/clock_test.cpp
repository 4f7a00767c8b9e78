// The fake clock's calendar (the door's day rules and time limits run on
// it in tests) and the date and time texts.
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace rb {
namespace {

bool Same(const LocalTime& a, const LocalTime& b) {
  // All seven fields are compared, milliseconds included.
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.millis == b.millis;
}

std::string Show(const LocalTime& t) { return DateText(t) + " " + TimeText(t) + "." + std::to_string(t.millis); }

struct AdvanceCase {
  const char* name;
  LocalTime start;
  int64_t ms;
  LocalTime expected;
};

class FakeClockAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(FakeClockAdvance, RollsOver) {
  const AdvanceCase& c = GetParam();
  FakeClock clock(c.start);
  clock.Advance(c.ms);
  EXPECT_TRUE(Same(clock.Now(), c.expected)) << Show(clock.Now()) << " expected " << Show(c.expected);
}

// The leap rules are exercised at 2000 (divisible by 400, a leap year), 1900 (divisible by 100,
// not a leap year) and 2023. ManyDays crosses the leap year 2024, whose 366 days end at
// 2025-01-01. A negative advance leaves the time unchanged.
INSTANTIATE_TEST_SUITE_P(
    Calendar, FakeClockAdvance,
    ::testing::Values(
        AdvanceCase{"Millis", {2024, 5, 6, 10, 0, 0, 999}, 1, {2024, 5, 6, 10, 0, 1, 0}},
        AdvanceCase{"Midnight", {2024, 5, 6, 23, 59, 59, 500}, 500, {2024, 5, 7, 0, 0, 0, 0}},
        AdvanceCase{"HourAndMinute", {2024, 5, 6, 9, 59, 30, 0}, 45000, {2024, 5, 6, 10, 0, 15, 0}},
        AdvanceCase{"MonthEnd31", {2024, 1, 31, 23, 59, 59, 0}, 1000, {2024, 2, 1, 0, 0, 0, 0}},
        AdvanceCase{"MonthEnd30", {2024, 4, 30, 23, 0, 0, 0}, 3600000, {2024, 5, 1, 0, 0, 0, 0}},
        AdvanceCase{"LeapDay2000", {2000, 2, 28, 23, 59, 59, 0}, 1000, {2000, 2, 29, 0, 0, 0, 0}},
        AdvanceCase{"AfterLeapDay2000", {2000, 2, 29, 23, 59, 59, 0}, 1000, {2000, 3, 1, 0, 0, 0, 0}},
        AdvanceCase{"NoLeapDay1900", {1900, 2, 28, 12, 0, 0, 0}, 86400000, {1900, 3, 1, 12, 0, 0, 0}},
        AdvanceCase{"NoLeapDay2023", {2023, 2, 28, 23, 59, 59, 0}, 1000, {2023, 3, 1, 0, 0, 0, 0}},
        AdvanceCase{"YearEnd", {1999, 12, 31, 23, 59, 59, 999}, 1, {2000, 1, 1, 0, 0, 0, 0}},
        AdvanceCase{"ManyDays", {2024, 1, 1, 0, 0, 0, 0}, 366LL * 86400000, {2025, 1, 1, 0, 0, 0, 0}},
        AdvanceCase{"NothingForNegative", {2024, 1, 1, 8, 0, 0, 0}, -5000, {2024, 1, 1, 8, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FakeClock, SleepMovesTimeAndIsCounted) {
  FakeClock clock({2024, 3, 4, 12, 0, 0, 0});
  clock.SleepMs(1500);
  clock.SleepMs(273);
  clock.SleepMs(-10);
  // Negative sleeps are ignored both in the time and in the count: 1500 + 273 = 1773, so the clock
  // reads 12:00:01 and 773 ms.
  EXPECT_EQ(clock.SleptMs(), 1773);
  EXPECT_EQ(TimeText(clock.Now()), "12:00:01");
  EXPECT_EQ(clock.Now().millis, 773);
}

TEST(ClockTexts, PadWithZeros) {
  const LocalTime t{2005, 3, 7, 4, 5, 9, 0};
  // The date comes month first, and every field is zero-padded.
  EXPECT_EQ(DateText(t), "03-07-2005");
  EXPECT_EQ(TimeText(t), "04:05:09");
  const LocalTime late{2024, 12, 31, 23, 59, 59, 999};
  EXPECT_EQ(DateText(late), "12-31-2024");
  EXPECT_EQ(TimeText(late), "23:59:59");
  // 23·3600 + 59·60 + 59 = 86399, and 23·60 + 59 = 1439.
  EXPECT_EQ(SecondsOfDay(late), 86399);
  EXPECT_EQ(MinuteOfDay(late), 1439);
  EXPECT_EQ(SecondsOfDay(LocalTime{}), 0);
}

TEST(RealClock, GivesAPlausibleLocalTime) {
  RealClock clock;
  const LocalTime t = clock.Now();
  // This relies on the machine's clock being set to a current date.
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
  EXPECT_TRUE(t.second >= 0 && t.second <= 59);
  EXPECT_TRUE(t.millis >= 0 && t.millis <= 999);
  // Zero and negative sleeps must return without any error.
  clock.SleepMs(0);
  clock.SleepMs(-1);
}

}  // namespace
}  // namespace rb
