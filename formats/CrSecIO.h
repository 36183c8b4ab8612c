#pragma once
// Reactions available for a projectile, a target and a scattering angle:
// the analytic Rutherford cross-sections that the kinematics allow and the
// tabulated data sets of the cross-section list, merged into a list of loaded
// cross-sections so that earlier choices of entries that stay are kept.

#include <string>

#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"

class TCalc;
class TSetup;
class TTarget;

// Brings ListOfCrSecs up to date for the projectile (its Name, Z and M in u),
// the target's distinct isotopes TargetIsotopes[1..NumTargetIsotopes] (as the
// target lists them), the laboratory scattering angle Theta (rad) and the
// isotope setting of the calculation (Isotopes: tabulated data are offered
// only with it). Rutherford entries come only in simulation mode 0; new ones
// arrive chosen, new tabulated ones unchosen. An unknown projectile leaves
// the list unchanged.
void MakeListOfCrSecs(const TElement& Projectile, const TZandMList& TargetIsotopes,
                      int NumTargetIsotopes, double Theta, bool Isotopes, int SimulationMode,
                      TListOfCrSecs& ListOfCrSecs);

// The same for the distinct isotopes of Target, Setup's scattering angle and
// Calc's isotope setting.
void MakeListOfCrSecs(const TElement& Projectile, const TTarget& Target, const TSetup& Setup,
                      const TCalc& Calc, int SimulationMode, TListOfCrSecs& ListOfCrSecs);

// Rutherford reaction names of old data files without the blanks inside the
// reaction: "RBS  12C (4He,4He) 12C  Rutherford cross section" becomes
// "RBS 12C(4He,4He)12C Rutherford cross section". Other names are returned
// unchanged.
std::string OldName2NewName(const std::string& Name);
