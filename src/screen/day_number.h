// Day numbers of calendar dates: days since 1 January 1899 (day 0, a
// Sunday), so the weekday is the day number modulo 7 with 0 for Sunday. The
// game's weekly reset uses it to recognise a Monday.
#pragma once
#include <cstdint>

namespace rb {

// Months 1-12 and days 1-31; a year below 100 means 1900 + year. Gregorian
// leap years. A month outside 1-12 is failure 9 (subscript) at location 0:
// the dates come from the clock, so it cannot happen in a run. Years before
// 1899 count no whole years.
void DayNumber(int16_t month, int16_t day, int16_t year, int32_t& result);
int32_t DayNumberOf(int month, int day, int year);

// True for the Monday of any week: the game's reset day. Day 34700 is
// Monday 3 January 1994; only divisibility by 7 counts, so earlier dates
// work too.
bool IsMonday(int month, int day, int year);

}  // namespace rb
