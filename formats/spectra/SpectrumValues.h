#pragma once
// What a measured spectrum and the setup values read with it may hold. A
// reader or the import refuses a file with one of these texts rather than
// taking a value that no measurement gives: a count that is negative, not
// finite or too large to stay whole in a double; times that are negative,
// not finite, or a live time above the real time; an incident energy,
// energy per channel, angle, particles times solid angle or detector
// thickness that fails its check.

#include <string>
#include <vector>

#include "simulation/Spectrum.h"

class TSetup;

// Counts up to 2^53 are whole numbers in a double; a count above it is no
// count of a measurement.
inline constexpr double MaxSpectrumCount = 9007199254740992.0;

// "count -5", "count nan"; empty when Count can be a measured count.
std::string ImpossibleCount(double Count);
// The first channel whose count is impossible; -1 when there is none.
int FirstImpossibleChannel(const TSpectrum& Spectrum);
// The first impossible value of Counts; -1 when there is none.
int FirstImpossibleCount(const std::vector<double>& Counts);

// The details of the first failing time check (negative or no number, a
// live time above the real time beyond the dead-time tolerance); empty when
// the times are possible. Times of 0 (not given) pass.
std::string TimesProblem(double RealTime, double LiveTime);

// The details of the first failing check among incident energy (for the
// ion Z), energy per channel, the three angles, particles times solid angle
// and the detector thickness; empty when all pass.
std::string SetupProblem(const TSetup& Setup, int Z);

// For the readers of number columns: when a count of Counts (the data lines
// of FileName from its first numeric line on) is impossible, the read-file
// error names its line and value ("line 7: count -5"), Error is set and the
// result is true.
bool RefuseImpossibleCount(const std::string& FileName, const std::vector<double>& Counts,
                           bool TwoColumns, bool& Error);

// A reader whose question the user cancelled marks it, so that the import
// ends without a further message; the import takes the mark (and clears it).
void MarkReadCancelled();
bool TakeReadCancelled();
