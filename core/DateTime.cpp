/*
 * Converts between calendar fields and a double whose whole part is the day and whose fraction is
 * the time of day. Both directions pass through whole day numbers counted from 1970, shifted by
 * kEpochOffset. Before day zero the fraction still counts forward through the day: -1.25 is 29
 * December 1899, 06:00. The clock reading goes through the same encoder.
 */
#include "core/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr long long kMSecsPerDay = 86400000;
// Day number of 30 December 1899 counted from 1 January 1970.
constexpr long long kEpochOffset = -25569;

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before, so a leap day falls at the
  // end of the shifted year.
  y -= m <= 2;
  // Integer division truncates towards zero; taking off 399 first makes it round down for negative
  // years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& Year, int& Month, int& Day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  Year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (Month <= 2));
}

}  // namespace

bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                       int MilliSecond, TDateTime& Value) {
  // The month is checked before DaysInMonth runs, which keeps its table index in range. On false,
  // Value stays untouched.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month))
    return false;
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      MilliSecond < 0 || MilliSecond > 999)
    return false;
  const double date = static_cast<double>(DaysFromCivil(Year, Month, Day) - kEpochOffset);
  const double time =
      (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MilliSecond) / kMSecsPerDay;
  // The sign keeps the date in the whole part: 29 December 1899, 18:00 becomes -1 - 0.75 = -1.75.
  Value = date >= 0 ? date + time : date - time;
  return true;
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute,
                    int& Second, int& MilliSecond) {
  // Non-finite or huge values decode as day 0, which also keeps the later conversion to an integer
  // defined.
  if (!std::isfinite(Value) || std::fabs(Value) > 3e6) Value = 0;
  double whole = std::trunc(Value);
  long long ms = std::llround(std::fabs(Value - whole) * kMSecsPerDay);
  if (ms >= kMSecsPerDay) {  // rounding reached midnight
    ms -= kMSecsPerDay;
    whole += Value >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<long long>(whole) + kEpochOffset, Year, Month, Day);
  MilliSecond = static_cast<int>(ms % 1000);
  Second = static_cast<int>(ms / 1000 % 60);
  Minute = static_cast<int>(ms / 60000 % 60);
  Hour = static_cast<int>(ms / 3600000);
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&t, &local);
  TDateTime value = 0;
  // The encoder refuses second 60, so a leap second is held at 59; otherwise the result would stay
  // 0.
  TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms < 0 ? 0 : ms),
                    value);
  return value;
}
