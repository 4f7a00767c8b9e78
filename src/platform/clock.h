// The time of day and the date, and sleeping. The real clock reads the
// system clock; tests hand in a FakeClock whose time moves only when told
// to (or when the door sleeps).
#pragma once
#include <cstdint>
#include <string>

namespace rb {

struct LocalTime {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millis = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual void SleepMs(int ms) = 0;
};

// "MM-DD-YYYY" and "HH:MM:SS" of a time.
std::string DateText(const LocalTime& t);
std::string TimeText(const LocalTime& t);
// Seconds since midnight.
int32_t SecondsOfDay(const LocalTime& t);
// Hours x 60 + minutes.
int MinuteOfDay(const LocalTime& t);
// Milliseconds since 1 January 1970 of a local time, for measuring spans
// that may cross midnight.
int64_t AbsoluteMs(const LocalTime& t);

class RealClock : public Clock {
 public:
  LocalTime Now() override;
  void SleepMs(int ms) override;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalTime start = {}) : now_(start) {}
  LocalTime Now() override { return now_; }
  void SleepMs(int ms) override { Advance(ms); }
  void Set(const LocalTime& t) { now_ = t; }
  // Moves time forward, rolling over seconds, minutes, hours, days, months.
  void Advance(int64_t ms);
  int64_t SleptMs() const { return slept_; }

 private:
  LocalTime now_;
  int64_t slept_ = 0;
};

}  // namespace rb
