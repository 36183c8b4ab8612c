// Passage of a particle state through a layer: a depth step, the way out to
// a boundary, the energy deposited in the layer, and the sub-layers of a
// thickness distribution.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Calc.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/transport/Layer.h"

namespace {

// Below this |cosAngle| a path runs parallel to the surface.
constexpr double kParallel = 1e-6;

double Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Places a distribution at the mean Mean with its own variance and skew.
void PlaceAt(TaGauss& G, double Mean) {
  aGaussSetFromMoments(Mean, G.Variance(), G.Moment3(1), G.E0, G.slow, G.sup);
}

// Propagation of part ST by the shape of the settings; other shapes leave it.
void PropagateByShape(const TLayer& L, TIonState& Ion, double E1, double E2, TIonMovement IM,
                      TStragglingType ST, const TCalc& Calc) {
  switch (Calc.StragglingShape) {
    case TStragglingShape::Gaussian:
      L.PropagateStraggling_Gaussian(Ion, E1, E2, IM, ST, Calc);
      break;
    case TStragglingShape::AsymmetricGaussian:
      L.PropagateStraggling_asymGaussian(Ion, E1, E2, IM, ST, Calc);
      break;
    default:
      break;
  }
}

}  // namespace

void TLayer::MoveIon(TIonState& Ion, double dy, double cosAngle, TIonMovement IM, const TCalc& Calc,
                     bool EnergyLossOnly) const {
  // A path parallel to the surface never covers the depth step: the
  // particle is lost, as on the way out.
  if (!(std::fabs(cosAngle) >= kParallel)) {
    Ion.ResetStraggling();
    return;
  }
  const double E1 = Ion.ElStraggling.Mean();
  Ion.x -= Sign(cosAngle) * dy;
  const double dx = std::fabs(dy / cosAngle);
  const double E2 = E1 + EnergyLoss(Ion.Z, Ion.M, E1, dx, IM, Calc, Ion.ELossErr2);

  if (EnergyLossOnly || !Calc.Straggling) {
    Ion.ElStraggling.SetMean(E2);
    return;
  }

  // Electronic part, placed at its new mean.
  PropagateByShape(*this, Ion, E1, E2, IM, ElStraggling_Type, Calc);
  PlaceAt(Ion.ElStraggling, E2);

  if (Ion.Z > 0 && Ion.ElStraggling.Mean() < Calc.EMin) {
    // Stopped: no energy left, no spread from the path.
    Ion.ElStraggling.SetDelta(0);
    Ion.ElStraggling.StraggErr2 = 0;
    Ion.MSStraggling.Reset();
    return;
  }

  // Porosity part, held around 0.
  PropagateByShape(*this, Ion, E1, E2, IM, PorosityStraggling_Type, Calc);
  PlaceAt(Ion.PorosityStraggling, 0);

  if (!Calc.MultipleScattering) return;
  // Multiple scattering in sub-steps of equal energy loss on a copy whose
  // electronic mean follows the sub-steps.
  double Es = Calc.EnsureStepWidth(std::max(0.05 * E1, 1.0), IM);
  TIonState C(&Ion);
  double E = E1;
  double s = 0;
  do {
    const double S = Stopping(C.Z, C.M, E, Calc);
    double h = std::fabs(S) > 1e-20 ? Es / S : dx - s;
    if (!std::isfinite(h)) h = dx - s;
    if (s + h > dx) {
      h = dx - s;
      Es = E - Ion.ElStraggling.Mean();  // the rest of the loss to the end of the step
    }
    C.ElStraggling.SetMean(E - Es);
    MSStraggling(E, h, cosAngle, C, Calc);
    E -= Es;
    s += h;
  } while (!((Ion.Z > 0 && E < Calc.EMin) || s >= dx));
  Ion.MSStraggling.EPara.SetDelta(0);
  Ion.MSStraggling.EPerp.SetDelta(0);
  Ion.MSStraggling.SetEqual(C.MSStraggling);
}

void TLayer::EnergyAtSurface(TIonState& Ion, double cosAngle, const TCalc& Calc,
                             bool EnergyLossOnly) const {
  if (D <= 0) return;
  if (!IsIon(Ion.Z)) {
    // Neutrons and photons are not slowed.
    Ion.x = cosAngle < 0 ? x1 : x0;
    return;
  }
  if ((Ion.x <= x0 && cosAngle > 0) || (Ion.x >= x1 && cosAngle < 0)) return;
  if (std::fabs(cosAngle) < kParallel) {
    Ion.ResetStraggling();
    return;
  }
  if (D == std::numeric_limits<double>::infinity() &&
      ((Ion.x <= x0 && cosAngle < 0) || (Ion.x >= x1 && cosAngle > 0))) {
    Ion.ResetStraggling();  // it would have to cross the whole layer
    return;
  }
  if (Ion.Z > 0 && Ion.ElStraggling.Mean() < Calc.EMin) {
    Ion.ResetStraggling();
    return;
  }
  const double b = cosAngle > 0 ? x0 : x1;
  MoveIon(Ion, std::fabs(b - Ion.x), cosAngle, IonMove_Out, Calc, EnergyLossOnly);
}

void TLayer::EnergyDeposition(const TIonState& Ion, TStraggling& EDeposition, double& EDiff,
                              double cosAngle, const TCalc& Calc, bool EnergyLossOnly) const {
  TIonState C(&Ion);
  EnergyAtSurface(C, cosAngle, Calc, EnergyLossOnly);
  if (C.Z > 0 && C.ElStraggling.Mean() < Calc.EMin) {
    // Stopped inside: all its remaining energy counts as deposited.
    C.ElStraggling.SetDelta(0);
    C.ElStraggling.StraggErr2 = 0;
  }
  const double mu = Ion.EMean() - C.EMean();
  const double V = std::fabs(Ion.EVariance() - C.EVariance());
  const double T = Ion.EMoment3(1) - C.EMoment3(1);
  aGaussSetFromMoments(mu, V, T, EDeposition.E0, EDeposition.slow, EDeposition.sup);
  EDeposition.StraggErr2 = Ion.ElStraggling.StraggErr2;
  EDiff = EDeposition.Mean() - (Ion.ElStraggling.Mean() - C.ElStraggling.Mean());
}

void TLayer::DDistribution(int i, int Num, double& Thickness, double& Portion) const {
  if (i < 1 || i > Num) {
    Thickness = 0;
    Portion = 0;
    return;
  }
  double a = 0, b = 0;
  switch (LayerRoughness.RoughnessType) {
    case RoughnessGamma: {
      if (s2 <= 0 || D <= 0) {
        Thickness = D;
        Portion = 1.0 / Num;
        return;
      }
      const double sigma = std::sqrt(s2);
      const double widen = Num > 10 ? (Num - 10) * 0.05 * sigma : 0;
      const double lo = std::max(D - 2 * sigma - widen, 0.0);
      double hi = D + 3 * sigma + widen;
      if (sigma > D) hi = (hi - D) * sigma / D + D;
      if (Num == 1) {
        Thickness = D;
        Portion = 1;
        return;
      }
      if (Num == 2) {
        a = i == 1 ? lo : D;
        b = i == 1 ? D : hi;
      } else if (i == 1) {
        a = std::max(2.5 * lo - 1.5 * D, 0.0);
        b = lo;
      } else if (i == Num) {
        a = hi;
        b = 2 * hi - D;
      } else {
        const double w = (hi - lo) / (Num - 2);
        a = lo + (i - 2) * w;
        b = lo + (i - 1) * w;
      }
      break;
    }
    case RoughnessFromFile:
      // A table that could not be read has no abscissae: no interval.
      if (!LayerRoughness.x.empty()) {
        const double first = LayerRoughness.x.front();
        const double w = (LayerRoughness.x.back() - first) / Num;
        a = first + (i - 1) * w;
        b = first + i * w;
      }
      break;
    default:
      break;
  }
  Portion = LayerRoughness.ProbabilityInt(a, b, D, s2);
  Thickness =
      std::fabs(Portion) > 1e-20 ? LayerRoughness.xProbabilityInt(a, b, D, s2) / Portion : 0;
}
