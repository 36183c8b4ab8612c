// The scattering event at an isotope: the cross-section seen by a particle's
// energy distribution, the reshaping of that distribution by the
// cross-section, and the change of the particle into the detected one.

#include <cmath>

#include "core/Calc.h"
#include "core/IonState.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"

namespace {

double Sqr(double x) { return x * x; }

// Elastic kinematic factors below this are rounding residues (equal masses
// beyond 90 degrees), not scattering.
constexpr double KRounding = 1e-20;

void ScaleStraggling(TStraggling& S, double K) {
  S.E0 *= K;
  S.slow *= K;
  S.sup *= K;
  S.StraggErr2 *= K * K;
}

// Makes both widths non-negative: a pair of negative widths (a falling
// mapping) exchanges the sides, mixed signs give a one-sided distribution.
void RepairWidths(TaGauss& G) {
  if (G.slow <= 0.0 && G.sup <= 0.0) {
    const double l = std::fabs(G.slow);
    G.slow = std::fabs(G.sup);
    G.sup = l;
  }
  if (G.slow <= 0.0 && G.sup >= 0.0) {
    G.sup = std::sqrt(Sqr(G.slow) + Sqr(G.sup));
    G.slow = 0.0;
  }
  if (G.slow >= 0.0 && G.sup <= 0.0) {
    G.slow = std::sqrt(Sqr(G.slow) + Sqr(G.sup));
    G.sup = 0.0;
  }
}

// StraggErr2 follows the change of the variance through the mapping.
double MappedErr2(double OldVariance, double NewVariance, double OldErr2) {
  if (std::fabs(OldVariance) <= 1e-20) return 0.0;
  return NewVariance / OldVariance * OldErr2;
}

}  // namespace

void TIsotope::StragglingByCrossSec(TIonState& Ion, double Theta, double& CrSec, int CrSecNumber,
                                    const TCalc& Calc) const {
  switch (Calc.AccuracyCrSecStragg) {
    case 1:
      CrSec = CrossSec(Ion.EMean(), Theta, CrSecNumber, Calc.ScreeningModel);
      return;
    case 2:
      break;
    default:
      return;
  }
  double E0;
  double slow;
  double sup;
  Ion.EParameters(E0, slow, sup);
  const TArray4 m =
      CrossSec_aGauss4(Theta, CrSecNumber, Calc.ScreeningModel, E0, slow, sup, MomentRule(Calc));
  CrSec = m[0];
  // Moments of the distribution weighted by the cross-section.
  double mu;
  double V;
  double T;
  if (m[0] > 0.0) {
    mu = m[1] / m[0];
    V = m[2] / m[0] - mu * mu;
    T = m[3] / m[0] - mu * mu * mu - 3.0 * mu * V;
  } else {
    mu = Ion.EMean();
    V = Ion.EVariance();
    T = Ion.EMoment3(0);
  }
  // Porosity and multiple scattering keep their own parts.
  const TStraggling& P = Ion.PorosityStraggling;
  const TMSStraggling& MS = Ion.MSStraggling;
  mu -= MS.Mean() + P.Mean();
  V -= MS.Variance() + P.Variance();
  T -= MS.Moment3(0) + P.Moment3(0);
  TStraggling& El = Ion.ElStraggling;
  aGaussSetFromMoments(mu, V, T, El.E0, El.slow, El.sup);
}

void TIsotope::Scatter(TIonState& Ion, double Theta, int CrSecNumber) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  const TIonState old(Ion);
  Ion.MSStraggling.Reset();
  switch (set.Typ) {
    case TCrSecKind::NRA: {
      Ion.Z = set.ZB;
      Ion.M = set.MB;
      // Lab energy of the outgoing particle for the projectile energy x.
      const bool light = set.MBB >= set.MB;
      const auto f = [&](double x) {
        return light ? E_Light(x, Theta, CrSecNumber) : E_Heavy(x, Theta, CrSecNumber);
      };
      const TStraggling& oEl = old.ElStraggling;
      const TStraggling& oP = old.PorosityStraggling;
      TStraggling& El = Ion.ElStraggling;
      TStraggling& P = Ion.PorosityStraggling;
      const double e0 = oEl.E0;
      const double fe0 = f(e0);
      El.E0 = fe0;
      El.slow = fe0 - f(e0 - oEl.slow);
      El.sup = f(e0 + oEl.sup) - fe0;
      // The porosity part is a shift on top of the electronic energy.
      const double ep = e0 + oP.E0;
      const double fep = f(ep);
      P.E0 = fep - fe0;
      P.slow = fep - f(ep - oP.slow);
      P.sup = f(ep + oP.sup) - fep;
      El.StraggErr2 = MappedErr2(oEl.Variance(), El.Variance(), oEl.StraggErr2);
      P.StraggErr2 = MappedErr2(oP.Variance(), P.Variance(), oP.StraggErr2);
      const double e = std::sqrt(std::fmax(old.ELossErr2, 0.0));
      Ion.ELossErr2 = Sqr((f(e0 - e) - f(e0 + e)) / 2.0);
      RepairWidths(El);
      RepairWidths(P);
      Ion.EInitial = El.Mean();
      return;
    }
    case TCrSecKind::PIXE:
      return;
    case TCrSecKind::PIGE:
      Ion.Z = 0;
      Ion.M = 0.0;
      Ion.ElStraggling.SetDelta(set.EGamma);
      Ion.EInitial = set.EGamma;
      Ion.PorosityStraggling.SetDelta(0.0);
      Ion.ELossErr2 = 0.0;
      Ion.ElStraggling.StraggErr2 = 0.0;
      Ion.PorosityStraggling.StraggErr2 = 0.0;
      return;
    default:
      break;
  }
  const double M1 = old.M;
  double K = 0.0;
  switch (set.Typ) {
    case TCrSecKind::RBS:
    case TCrSecKind::EBS:
      K = K_Projectile1(M1, Theta);
      break;
    case TCrSecKind::RBS2:
      K = K_Projectile2(M1, Theta);
      break;
    case TCrSecKind::ERD:
    case TCrSecKind::ERDNonRutherford:
      Ion.Z = set.ZB;
      Ion.M = set.MB;
      K = K_Recoil(M1, Theta);
      break;
    default:
      break;
  }
  ScaleStraggling(Ion.ElStraggling, K);
  ScaleStraggling(Ion.PorosityStraggling, K);
  Ion.ELossErr2 *= K * K;
  Ion.EInitial = Ion.ElStraggling.Mean();
}

bool ReactionPossible(const TCrSecData& CrSecData, double Theta) {
  const TIsotope target(CrSecData.ZAA, CrSecData.MAA);
  const double M1 = CrSecData.MA;
  switch (CrSecData.Typ) {
    case TCrSecKind::RBS:
    case TCrSecKind::EBS:
      return target.K_Projectile1(M1, Theta) > KRounding;
    case TCrSecKind::ERD:
    case TCrSecKind::ERDNonRutherford:
      return target.K_Recoil(M1, Theta) > 0.0;
    case TCrSecKind::RBS2:
      return target.K_Projectile2(M1, Theta) > KRounding;
    case TCrSecKind::NRA:
    case TCrSecKind::PIXE:
    case TCrSecKind::PIGE:
      return true;
    default:
      return false;
  }
}
