#pragma once
// Date-time values: days since 30 December 1899 as a double, the fraction
// being the time of day (for dates before that day the time is subtracted).
// This is the form in which spectra keep the start and end of a measurement.

using TDateTime = double;

// True and Value for a valid date (year 1 .. 9999) and time of day (hours
// 0 .. 23, minutes and seconds 0 .. 59, milliseconds 0 .. 999).
bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                       int MilliSecond, TDateTime& Value);

// Calendar date and time of day of Value; the time is rounded to whole
// milliseconds.
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute,
                    int& Second, int& MilliSecond);

// The current local date and time.
TDateTime Now();
