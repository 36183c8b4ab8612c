/*
 * Gets Rutherford cross-sections by building a short-lived nucleus with a single internal data set
 * and asking it for the value, which keeps the calculator in step with the simulation. The three
 * free functions differ only in the kind of data set they request. The line methods first ask the
 * kinematic factors whether the particle has any energy left, then test the angle, and only then
 * compute and format a number.
 */
#include "gui/dialogs/CrossSectionCalc.h"

#include "core/Calc.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"
#include "physics/nuclear/Universal.h"
#include "simulation/Globals.h"

namespace zorvik::gui {

namespace {

// Below this angle the scattering cross-section is shown as infinite, and
// above the other one the recoil cross-section (rad).
constexpr double ThetaScatterMin = 0.00017453278;
// The margin is relative, pi/2 times (1 - 1e-6), or about 89.99991 degrees.
constexpr double ThetaRecoilMax = 1.5707947559985698;

enum class TRutherfordKind { First, Second, Recoil };

// The internal Rutherford data set of the kind on a temporary nucleus,
// evaluated as the simulation evaluates it.
double Rutherford(TRutherfordKind Kind, int Z1, double M1, int Z2, double M2, double E,
                  double Angle) {
  TIsotope nucleus(Z2, M2);
  TCrSecData set(0, false);
  if (Kind == TRutherfordKind::Recoil)
    set.SetERDRutherford(Z1, M1, Z2, M2);
  else
    set.SetRBSRutherford(Z1, M1, Z2, M2,
                         Kind == TRutherfordKind::First ? TCrSecKind::RBS : TCrSecKind::RBS2);
  // Slots count from 1. The nucleus refers to the local set, so neither may outlive this call.
  nucleus.NumCrSecs = 1;
  nucleus.CrSecData[1] = &set;
  return nucleus.CrossSec(E, Angle, 1, ::Calc ? ::Calc->ScreeningModel : TScreeningModel::None);
}

}  // namespace

double RBSRutherford(int Z1, double M1, int Z2, double M2, double E, double Theta) {
  return Rutherford(TRutherfordKind::First, Z1, M1, Z2, M2, E, Theta);
}

double RBSRutherford2(int Z1, double M1, int Z2, double M2, double E, double Theta) {
  return Rutherford(TRutherfordKind::Second, Z1, M1, Z2, M2, E, Theta);
}

double ERDRutherford(int Z1, double M1, int Z2, double M2, double E, double Phi) {
  return Rutherford(TRutherfordKind::Recoil, Z1, M1, Z2, M2, E, Phi);
}

double UniversalEMax(int Z1, double M1, int Z2, double M2) {
  // The leading :: is essential: without it the function would call itself without end.
  return ::UniversalEMax(Z1, M1, Z2, M2);
}

std::string TCrossSecLogic::ScatterLine(int iso) const {
  const TElasticFactors K = Factors(iso);
  const TIsotope& nucleus = *TargetElement.Isotope[iso];
  const int Z1 = Projectile.Z, Z2 = nucleus.Z();
  const double M1 = Projectile.M, M2 = nucleus.M();
  std::string T1 = "Not possible", T2;
  if (K.K1 * E0 > 0.0)
    T1 = Theta >= ThetaScatterMin ? FloatToStrX(2, RBSRutherford(Z1, M1, Z2, M2, E0, Theta))
                                  : "Infinite";
  // T2 stays empty unless the second solution leaves the projectile some energy, so the line then
  // shows the first result alone.
  if (K.K2 * E0 > 0.0) T2 = FloatToStrX(2, RBSRutherford2(Z1, M1, Z2, M2, E0, Theta));
  return CalculatorLineText(LineName(iso), T1, T2);
}

std::string TCrossSecLogic::RecoilLine(int iso) const {
  const TIsotope& nucleus = *TargetElement.Isotope[iso];
  std::string T1 = "Not possible";
  // The energy test comes before the angle test, so "Infinite" appears only for a recoil that is
  // possible. The limit is needed because the recoil cross-section diverges towards 90 degrees.
  if (Factors(iso).Kr * E0 > 0.0)
    T1 = Theta <= ThetaRecoilMax
             ? FloatToStrX(2, ERDRutherford(Projectile.Z, Projectile.M, nucleus.Z(), nucleus.M(),
                                            E0, Theta))
             : "Infinite";
  return CalculatorLineText(LineName(iso), T1);
}

}  // namespace zorvik::gui
