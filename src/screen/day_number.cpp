// DayNumber: the day count behind the weekly Monday reset.
#include "screen/day_number.h"

#include "base/errors.h"

namespace rb {

namespace {

constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kFirstYear = 1899;
constexpr int32_t kMondayDay = 34700;  // 3 January 1994

bool IsLeap(int32_t y) { return (y % 400 == 0) || (y % 4 == 0 && y % 100 != 0); }

// Leap years from year 1 to y inclusive (y >= 0).
int32_t LeapsThrough(int32_t y) { return y / 4 - y / 100 + y / 400; }

}  // namespace

int32_t DayNumberOf(int month, int day, int year) {
  if (month < 1 || month > 12) throw RunError(fail::kSubscript, 0);
  int32_t y = year < 100 ? 1900 + year : year;
  int32_t result = kDaysBeforeMonth[month - 1] + (day - 1);
  if (IsLeap(y) && month > 2) ++result;
  if (y > kFirstYear) {
    // The whole years 1899 .. y-1, counted in closed form rather than by a
    // loop that a year such as 32767 would make long.
    result += 365 * (y - kFirstYear) + LeapsThrough(y - 1) - LeapsThrough(kFirstYear - 1);
  }
  return result;
}

void DayNumber(int16_t month, int16_t day, int16_t year, int32_t& result) {
  result = DayNumberOf(month, day, year);
}

bool IsMonday(int month, int day, int year) {
  return (DayNumberOf(month, day, year) - kMondayDay) % 7 == 0;
}

}  // namespace rb
