/*
 * Checks the global simulation model before a run, measures how well the simulated spectrum
 * matches the measured one, and waits for a named lock without blocking the window. The input
 * check collects its findings in one string, so an empty result means that no check failed. Chi2
 * takes its method and its degrees of freedom from the regions, and LogChi2 builds on it to write
 * the same figures to a log. The lock wait does its outside work through the hooks it is given,
 * between short tries for the lock.
 */
#include "gui/main/SimulateCommands.h"

#include <cstdint>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/CalcLog.h"
#include "simulation/Fit.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Simulate.h"
#include "simulation/ValidateSetup.h"
#include "validation/ValidateCrossSec.h"
#include "validation/ValidateTarget.h"

namespace zorvik::gui {

namespace {

// The warning item is shared by the validators, so its text is read right after the check whose
// result comes in as Valid. The heading is repeated for each failed check.
void AddFinding(std::string& Msg, bool Valid, const char* Heading) {
  if (Valid) return;
  Msg += Heading;
  Msg += TValidate::WarningItem.Text();
}

// A null stack gives no finding at all. The validator is a template parameter because window, foil
// and target each bring their own static checks under the same names.
template <class TValidator>
void CheckLayers(std::string& Msg, const TTarget* T, const char* Heading) {
  if (!T) return;
  AddFinding(Msg, TValidator::IsValidElementConcentrations(T->ConcentrationOK()), Heading);
  AddFinding(Msg, TValidator::IsValidUnknownElement(T->ContainsUnknownElement()), Heading);
}

}  // namespace

std::string SimulateInputErrors(bool ReactionsChoosen) {
  std::string msg;
  const char* reactions = "Reaction cross-sections are not valid.\r\n";
  AddFinding(msg, TValidateListOfCrSecs::IsValidReactionsChoosen(ReactionsChoosen), reactions);
  // A missing list counts as zero chosen cross-sections, so it goes through the same check as an
  // empty list.
  AddFinding(msg,
             TValidateListOfCrSecs::IsValidNumberOfChoosenCrSecs(
                 ::ListOfCrSecs ? ::ListOfCrSecs->NumberOfChoosenCrSecs() : 0),
             reactions);
  CheckLayers<TValidateWindow>(msg, ::Window, "The 'Window' is not valid.\r\n");
  CheckLayers<TValidateFoil>(msg, ::Foil, "The 'Foil' is not valid.\r\n");
  const char* target = "The 'Target' is not valid.\r\n";
  CheckLayers<TValidateTarget>(msg, ::Target, target);
  if (::Target) {
    ::Target->SetLayerBoundary();
    AddFinding(msg, TValidateTarget::IsValidD(::Target->D), target);
    AddFinding(msg, TValidateTarget::IsValidNumberOfLayers(::Target->NumberOfLayers()), target);
  }
  if (::Projectile)
    AddFinding(msg, TValidateSetup::IsValidProjectile(*::Projectile),
               "The 'Projectile' is not valid.\r\n");
  return msg;
}

// Chi2Value is cleared first and stays 0 for a method other than channels or integrals. The count
// n that the regions give back is not used for the norm, because the degrees of freedom also take
// off the fitted Parameters: 100 counted channels and 3 parameters leave 97.
void Chi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
          double& Chi2Value, double& Chi2Norm, int Parameters) {
  int n = 0;
  Chi2Value = 0;
  switch (Regions.Chi2Evaluation) {
    case Chi2Evaluation_Channels:
      Regions.GetChi2(E, S, Chi2Value, n);
      break;
    case Chi2Evaluation_Integrals:
      Regions.GetChi2Integral(E, S, Chi2Value, n);
      break;
    default:
      break;
  }
  Chi2Norm =
      ReducedChi2(Chi2Value, Regions.DegreesOfFreedom(Regions.Chi2Evaluation, E, S, Parameters));
}

void LogChi2(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
             int Parameters, const std::string& FileName) {
  double chi2 = 0, reduced = 0;
  Chi2(E, S, Regions, chi2, reduced, Parameters);
  // Asked for again because a reduced value of 0 alone cannot tell a perfect match from a case
  // without degrees of freedom; the log has to write "unknown" for the second.
  const int nu = Regions.DegreesOfFreedom(Regions.Chi2Evaluation, E, S, Parameters);
  TLogFile log;
  if (!log.Append(FileName)) return;
  try {
    log.WriteLn();
    log.WriteLn("Chi-square: " + FloatToStrX(4, chi2));
    log.WriteLn("Degrees of freedom: " + std::to_string(nu));
    log.WriteLn("Chi-square/dof: " + (nu > 0 ? FloatToStrX(4, reduced) : std::string("unknown")));
    log.Close();
  } catch (const std::exception&) {
    // A log that cannot be written loses these lines, as the runs' own.
  }
}

std::string Chi2Text(double Chi2Value, double Chi2Red) {
  return "\u03a7\u00b2: " + FloatToStrX(1, Chi2Value) +
         "   \u03a7\u00b2\u1d63: " + FloatToStrX(3, Chi2Red);
}

std::string NotConvergedText(int MaxIterations, double Chi2RedBefore, double Chi2RedAfter) {
  // The text is for a fit that ran into its limit, so the iterations used and the limit are the
  // same number and n appears twice.
  const std::string n = std::to_string(MaxIterations);
  std::string text = std::string(FitNotConverged) + "\r\n\r\nThe fit stopped after " + n + " of " +
                     n + " iterations (Max iterations of the fit window); the values it found "
                     "are kept.";
  const std::string red = "\u03a7\u00b2\u1d63";
  // With both values known the line shows the change, with only the later one it shows that alone,
  // and with only the earlier one no line is added.
  if (Chi2RedBefore >= 0 && Chi2RedAfter >= 0)
    text += "\r\n" + red + ": " + FloatToStrX(3, Chi2RedBefore) + " \u2192 " +
            FloatToStrX(3, Chi2RedAfter);
  else if (Chi2RedAfter >= 0)
    text += "\r\n" + red + " after the fit: " + FloatToStrX(3, Chi2RedAfter);
  return text;
}

// During the search Difference holds a signed fraction and becomes a percentage only at the end.
// With E = 200 and S = 100 in channel 3, d / e is 0.5 and the result 50; with S = 300 it is -50.
// The comparison is strict, so of equally large differences the first one found stays.
void MaxDifference(std::span<const double> E, std::span<const double> S, const TRegions& Regions,
                   double Threshold, double& Difference, int& Channel) {
  Difference = 0;
  Channel = 0;
  // The last channel both spectra have. It is -1 when either is empty, and then no channel passes
  // the loop condition below.
  const int c = std::min(static_cast<int>(E.size()) - 1, static_cast<int>(S.size()) - 1);
  for (int r = 1; r <= Regions.NumRegions(); ++r) {
    const int lo = Regions.Region[r].MinChannel();
    const int hi = Regions.Region[r].MaxChannel();
    // Keeps a region that begins inside the common channels or reaches across channel 0; one that
    // begins above c is skipped.
    if (!((lo >= 0 && lo <= c) || (lo <= 0 && hi >= 0))) continue;
    // After sorting, the two middle values bound the overlap of the region with 0 to c. With c =
    // 1023 a region from 100 to 2000 sorts to 0, 100, 1023, 2000 and gives channels 100 to 1023;
    // one from -5 to 50 gives 0 to 50.
    std::array<int, 4> ends{0, c, lo, hi};
    std::sort(ends.begin(), ends.end());
    for (int i = ends[1]; i <= ends[2] && i <= c; ++i) {
      const double e = E[static_cast<std::size_t>(i)];
      const double d = e - S[static_cast<std::size_t>(i)];
      // A Threshold of 0 or more also keeps a zero count out of the divisor.
      if (d != 0 && std::fabs(e) > Threshold && std::fabs(d / e) > std::fabs(Difference)) {
        Difference = d / e;
        Channel = i;
      }
    }
  }
  Difference *= 100;
}

std::string MaxDifferenceText(double Difference, int Channel) {
  return ConcatWords("Max. difference", FloatToStrX(3, Difference), "% in channel",
                     std::to_string(Channel));
}

// The default bounds 1 to 0 give an empty column. Data shorter than the bounds demand makes At
// throw std::out_of_range.
std::vector<double> TTargetsArray::Column(int Col) const {
  std::vector<double> v;
  // Counted apart from the row number, which may end at the largest integer.
  for (std::int64_t k = 0; k <= std::int64_t{RowHigh} - RowLow; ++k)
    v.push_back(At(static_cast<int>(RowLow + k), Col));
  return v;
}

// The first try waits 0 ms, so a free lock is taken without the status text ever showing. After
// that each try lasts one slice, and the text is set once, on the first timeout. Each way out
// clears the text if it was set.
TPumpedWait WaitForLockPumped(zorvik::platform::TNamedLock* Lock, const TLockWaitHooks& Hooks) {
  using zorvik::platform::TLockWaitResult;
  bool waiting = false;
  for (;;) {
    switch (zorvik::platform::WaitForLock(Lock, waiting ? kLockSliceMs : 0)) {
      case TLockWaitResult::Obtained:
        if (waiting && Hooks.Status) Hooks.Status("");
        return TPumpedWait::Obtained;
      case TLockWaitResult::Failed:
        if (waiting && Hooks.Status) Hooks.Status("");
        return TPumpedWait::Failed;
      case TLockWaitResult::TimedOut:
        break;
    }
    if (!waiting && Hooks.Status) Hooks.Status(WaitingForInstanceText);
    waiting = true;
    if (Hooks.Pump) Hooks.Pump();
    // Asked after the pump, since the events just handled may be what requests the abort.
    if (Hooks.Aborted && Hooks.Aborted()) {
      if (Hooks.Status) Hooks.Status("");
      return TPumpedWait::Aborted;
    }
  }
}

}  // namespace zorvik::gui
