/*
 * Decides whether counts, times and setup values read from a spectrum file are possible, and words
 * the cause when they are not. An empty text or an index of -1 means that nothing is wrong.
 * ImpossibleCount holds the one rule for counts, and both searches and the refusal build on it.
 * The cancel mark is separate state that a reader sets and a later call takes.
 */
#include "formats/spectra/SpectrumValues.h"

#include <cmath>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Warning.h"
#include "core/StringUtils.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

std::string ImpossibleCount(double Count) {
  // NaN fails both comparisons and so falls through to the text below; 0 and 2^53 themselves pass.
  if (Count >= 0 && Count <= MaxSpectrumCount) return {};
  std::string value;
  if (std::isnan(Count))
    value = "nan";
  else if (std::isinf(Count))
    value = Count > 0 ? "inf" : "-inf";
  else
    value = FloatToStrGeneral(Count);
  return ConcatWords("count", value);
}

int FirstImpossibleChannel(const TSpectrum& Spectrum) {
  for (int i = 0; i <= Spectrum.HighChannel(); ++i)
    if (!ImpossibleCount(Spectrum.Get_Data(i)).empty()) return i;
  return -1;
}

// The result is a position in Counts from 0, not a channel number: in a two-column file the
// channel stands in the other column.
int FirstImpossibleCount(const std::vector<double>& Counts) {
  for (std::size_t i = 0; i < Counts.size(); ++i)
    if (!ImpossibleCount(Counts[i]).empty()) return static_cast<int>(i);
  return -1;
}

std::string TimesProblem(double RealTime, double LiveTime) {
  using V = TValidateSetup;
  // The || stops at the first failing check, so no later check runs before Details is read.
  if (!V::IsValidRealTime(false, RealTime) || !V::IsValidLiveTime(false, LiveTime))
    return TValidate::WarningItem.Details;
  // A relation is only checked when both times are given.
  if (RealTime > 0 && LiveTime > 0 && !V::IsValidDeadTime(true, RealTime, LiveTime))
    return TValidate::WarningItem.Details;
  return {};
}

std::string SetupProblem(const TSetup& Setup, int Z) {
  using V = TValidateSetup;
  // The order decides which cause is reported when several values fail, since && ends at the first
  // failure.
  const bool valid = V::IsValidE0(Setup.E0, Z) &&
                     V::IsValidEnergyPerChannel(Setup.Calibration.Geta()) &&
                     V::IsValidAlpha(Setup.Alpha()) && V::IsValidBeta(Setup.Beta()) &&
                     V::IsValidTheta(Z, Setup.Theta()) && V::IsValidNdO(Setup.NdO) &&
                     V::IsValidDetectorThickness(Setup.DetectorLayer.Thickness());
  return valid ? std::string() : TValidate::WarningItem.Details;
}

bool RefuseImpossibleCount(const std::string& FileName, const std::vector<double>& Counts,
                           bool TwoColumns, bool& Error) {
  const int k = FirstImpossibleCount(Counts);
  if (k < 0) return false;
  // The data begin at the first numeric line and run without gaps.
  std::vector<std::string> lines;
  std::size_t first = 0;
  if (ReadLines(FileName, lines))
    while (first < lines.size() && !IsNumericLine(lines[first], TwoColumns)) ++first;
  // Set before the dialog test, so the file is refused even when there is no dialog to show.
  Error = true;
  if (MessageDlgX)
    MessageDlgX->ShowReadFileError(
        FileName, ConcatWords("line", std::to_string(first + static_cast<std::size_t>(k) + 1) +
                                          ":",
                              ImpossibleCount(Counts[static_cast<std::size_t>(k)])) +
                      ". A count must be a number from 0 to 2^53.");
  return true;
}

namespace {
// Each thread has its own mark, so it must be taken on the thread that set it.
thread_local bool Cancelled = false;
}  // namespace

void MarkReadCancelled() { Cancelled = true; }
bool TakeReadCancelled() {
  const bool cancelled = Cancelled;
  // Cleared on taking, so that one cancelled read does not make the next one look cancelled.
  Cancelled = false;
  return cancelled;
}
