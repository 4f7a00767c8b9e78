// The date and time texts the door shows and logs, the system clock, and
// the fake clock the tests drive. Calendar arithmetic works on a day count
// so that month ends and leap days roll over without special cases.
#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace rb {

std::string DateText(const LocalTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

int32_t SecondsOfDay(const LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

int MinuteOfDay(const LocalTime& t) { return t.hour * 60 + t.minute; }

LocalTime RealClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  // A leap second shows as :60; the door's second counts stop at :59.
  t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  t.millis = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

// A signal wakes the sleep early on purpose: the door only catches signals
// it must act on at once (hang-up, terminate), and a tune or a pause must not
// hold up writing the drop file back before the host's SIGKILL.
void RealClock::SleepMs(int ms) {
  if (ms <= 0) return;
  timespec want{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&want, nullptr);
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil), and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, LocalTime& t) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (m <= 2));
  t.month = m;
  t.day = d;
}

constexpr int64_t kMsPerDay = 86400000;

}  // namespace

int64_t AbsoluteMs(const LocalTime& t) {
  return ((DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60000LL +
         t.second * 1000LL + t.millis;
}

void FakeClock::Advance(int64_t ms) {
  if (ms <= 0) return;  // the fake clock, like the real one, never runs back
  slept_ += ms;
  int64_t msOfDay =
      ((static_cast<int64_t>(now_.hour) * 60 + now_.minute) * 60 + now_.second) * 1000 +
      now_.millis + ms;
  // Floor division, so a hand-set time with odd fields still lands on a day.
  int64_t carry = msOfDay / kMsPerDay;
  msOfDay %= kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --carry;
  }
  int64_t days = DaysFromCivil(now_.year, now_.month, now_.day) + carry;
  CivilFromDays(days, now_);
  now_.millis = static_cast<int>(msOfDay % 1000);
  msOfDay /= 1000;
  now_.second = static_cast<int>(msOfDay % 60);
  msOfDay /= 60;
  now_.minute = static_cast<int>(msOfDay % 60);
  now_.hour = static_cast<int>(msOfDay / 60);
}

}  // namespace rb
