#pragma once
// Time stamps of Canberra CAM files and the names of the vendor's libraries
// that read them (loaded by the CAM reading server, never by this program).

#include "core/DateTime.h"

inline constexpr char ImportLibName[] = "import.dll";
inline constexpr char SadLibName[] = "sad.dll";

// Date-time of a CAM time stamp: T seconds since the epoch of the Modified
// Julian Date, 17 November 1858 00:00 (date-time -15018); the time of day is
// rounded to whole milliseconds. 0 when T is not finite or the date lies
// outside the years 1 to 9999.
TDateTime CAMTimeToDateTime(double T);
