#include "formats/spectra/CAMTime.h"

#include <cmath>

namespace {

// Date-time value of the Modified Julian Date's day 0, 17 November 1858.
constexpr double kMJDEpoch = -15018;
constexpr long long kMSecsPerDay = 86400000;

}  // namespace

TDateTime CAMTimeToDateTime(double T) {
  // Whole milliseconds since the epoch; far outside the years 1..9999 stops
  // here, before any conversion to an integer.
  const double ms = std::nearbyint(T * 1000.0);
  if (!std::isfinite(ms) || std::fabs(ms) > 4e6 * kMSecsPerDay) return 0;
  const long long total = static_cast<long long>(ms);
  long long day = total / kMSecsPerDay;
  long long time = total % kMSecsPerDay;
  if (time < 0) {
    time += kMSecsPerDay;
    --day;
  }
  const double dayValue = kMJDEpoch + static_cast<double>(day);
  if (std::fabs(dayValue) > 3e6) return 0;  // years far outside 1..9999
  // The calendar date of the day; the time of day encoded with it, so that
  // days before 30 December 1899 carry their time as the date-time values do.
  int year = 0, month = 0, date = 0, hour = 0, minute = 0, second = 0, milli = 0;
  DecodeDateTime(dayValue, year, month, date, hour, minute, second, milli);
  TDateTime value = 0;
  if (!TryEncodeDateTime(year, month, date, static_cast<int>(time / 3600000),
                         static_cast<int>(time / 60000 % 60), static_cast<int>(time / 1000 % 60),
                         static_cast<int>(time % 1000), value))
    return 0;
  return value;
}
