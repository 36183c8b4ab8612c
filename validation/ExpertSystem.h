#pragma once
// The check of the whole document: every input (the statistics of the
// measured spectrum, the experimental setup, the calculation settings,
// target, foil and window, the list of cross-sections with the coverage of
// every target isotope, and each chosen cross-section) runs through its
// validator in a fixed order, and each result is appended to a list of
// warning items. Checks that do not apply to the present input stay in the
// list with level wlDisregard.
//
// The group functions read the global model objects (simulation/Globals.h,
// the loaded cross-sections of the simulation and the element table) for
// what their arguments do not give. Energies in keV, angles in rad.

#include "core/Warning.h"

class TCalc;
class TCrSecData;
class TListOfCrSecs;
class TSetup;
class TTarget;

// Rates the statistics of the measured spectrum.
class TValidateGeneral : public TValidate {
 public:
  TValidateGeneral() = delete;

  // The largest channel content against the numerical accuracy of the
  // simulation (about 1e-5): wlHint from 1e8 counts, wlWarning from 1e9.
  static TWarningLevel GetWarningLevelMaximumCounts(double MaximumCounts);
};

// The whole check on the global model objects, appended to Items (which is
// not emptied first). ExpSpectrumExists: a measured spectrum is loaded;
// MaxCounts: its largest channel content; Counts: the sum of its channels;
// ReactionsChoosen: the user has chosen the cross-sections of the target.
// The energy after the window is estimated first (this prepares the window
// object for the projectile). An exception raised by an estimate ends the
// pass and is passed on; Items then holds what was appended before it.
void ProcessAll(bool ExpSpectrumExists, double MaxCounts, double Counts, bool ReactionsChoosen,
                TWarningItems& Items);

// The groups; each appends its items.
void ProcessGeneral(double MaximumCounts, TWarningItems& WarningItems);
void ProcessSetup(const TSetup& RunSetup, const TCalc& RunCalc, bool ExpSpectrumExists,
                  double Counts, TWarningItems& WarningItems);
void ProcessCalc(const TSetup& RunSetup, const TCalc& RunCalc, double EnergyAfterWindow,
                 TWarningItems& WarningItems);
// The three stacks get their layer boundaries set first.
void ProcessTarget(TTarget& TargetStack, TWarningItems& WarningItems);
void ProcessFoil(TTarget& FoilStack, TWarningItems& WarningItems);
void ProcessWindow(TTarget& WindowStack, double EnergyAfterWindow, TWarningItems& WarningItems);
// The list, the coverage of every isotope of the target by elastic
// scattering (both solutions) and recoil wherever the particle leaves with
// more than the cut-off energy, then every chosen data set. EMax: the
// energy after the window; Theta: the scattering angle.
void ProcessListOfCrSecs(const TListOfCrSecs& CrSecs, bool ReactionsChoosen, double EMax,
                         double Theta, bool DualScattering, TWarningItems& WarningItems);
void ProcessCrSecData(double EMax, double Theta, const TCrSecData& CrSecData,
                      TWarningItems& WarningItems);
