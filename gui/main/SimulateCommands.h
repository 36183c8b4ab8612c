#pragma once
// What the simulation commands of the main window decide without a widget:
// the input checks before a run, the chi-square and largest difference
// between the measured and the simulated spectrum with their status texts,
// and the waits for the named locks that keep the window serving events.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/NamedLock.h"

class TRegions;

namespace zorvik::gui {

// The findings of the checks before a simulation on the global model
// (reactions, window, foil, target, incident ion), each heading followed by
// the warning item's text; empty when every check holds. The target's layer
// boundaries are recomputed on the way.
std::string SimulateInputErrors(bool ReactionsChoosen);

// Chi-square over the regions between measured counts E and simulated
// counts S by the regions' method; Chi2Norm is Chi2Value per degree of
// freedom: the channels with counts in either spectrum (the regions for the
// integrals) less the Parameters fitted to S, 0 without any.
void Chi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
          double& Chi2Value, double& Chi2Norm, int Parameters = 0);
// Appends to the calculation log FileName, after the runs it holds, an
// empty line and the chi-square of E against S as Chi2 computes it:
// "Chi-square: 123.4567", "Degrees of freedom: 120" and "Chi-square/dof:
// 1.0288" ("unknown" without a degree of freedom). Nothing when the log
// cannot be opened.
void LogChi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
             int Parameters, const std::string& FileName);
// "Χ²: 1.9   Χ²ᵣ: 0.4750".
std::string Chi2Text(double Chi2Value, double Chi2Red);
// The fit's box when it stopped at its iteration limit: the fit's own
// words, the iterations used of the limit, that the values found are kept,
// and reduced chi-square before and after (a value below 0: not known).
std::string NotConvergedText(int MaxIterations, double Chi2RedBefore, double Chi2RedAfter);

// Largest relative difference (E - S) / E in percent, with sign, over the
// regions' channels within both spectra, among the channels whose |E| is
// above Threshold; Channel 0 and Difference 0 without one.
void MaxDifference(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
                   double Threshold, double& Difference, int& Channel);
// "Max. difference 50.000% in channel 3".
std::string MaxDifferenceText(double Difference, int Channel);

// The targets of a simulation from targets: a 2-D array of numbers (rows
// by columns, each within its bounds), column 1 the target, the later
// columns outgoing-side targets; a Dimensions other than 2 is refused.
struct TTargetsArray {
  int Dimensions = 2;
  int RowLow = 1, RowHigh = 0;
  int ColLow = 1, ColHigh = 0;
  std::vector<double> Data;  // row by row
  // Index arithmetic in 64 bits: the bounds may reach those of 32-bit integers.
  double At(int Row, int Col) const {
    const std::int64_t cols = std::int64_t{ColHigh} - ColLow + 1;
    return Data.at(static_cast<std::size_t>((std::int64_t{Row} - RowLow) * cols +
                                            (std::int64_t{Col} - ColLow)));
  }
  // One column read down its rows.
  std::vector<double> Column(int Col) const;
};
inline constexpr char TargetsNot2DText[] = "Targets must be a 2-dimensional array";

// A wait for a named lock on the window's thread: 100 ms slices, between
// them the status text and the event pump; Aborted (Esc) ends it.
struct TLockWaitHooks {
  std::function<void()> Pump;
  std::function<bool()> Aborted;
  std::function<void(const std::string&)> Status;
};
inline constexpr char WaitingForInstanceText[] = "Waiting for another instance of the program...";
inline constexpr int kLockSliceMs = 100;

enum class TPumpedWait { Obtained, Aborted, Failed };
TPumpedWait WaitForLockPumped(zorvik::platform::TNamedLock* Lock, const TLockWaitHooks& Hooks);

}  // namespace zorvik::gui
