// Transport through a whole layer stack and the scattering event at an
// isotope of one of its layers.

#include <cmath>

#include "core/Calc.h"
#include "physics/transport/ExitPathTable.h"
#include "physics/transport/Target.h"

namespace {

// Below this |cos| a path runs parallel to the surface and never arrives.
constexpr double kParallel = 1e-6;
// Depth by which a particle on a layer boundary is moved into the layer
// above when it travels towards the front.
constexpr double kBoundaryNudge = 1e-6;

}  // namespace

double TTarget::Stopping(double Depth, int Z1, double M1, double E0, const TCalc& Calc) const {
  const int lay = LayerNr(Depth);
  return lay == 0 ? 0.0 : Layer[lay]->Stopping(Z1, M1, E0, Calc);
}

double TTarget::ElStraggling(double Depth, int Z1, double M1, double E0,
                             TElectronicStragglingModel StragglingModel) const {
  const int lay = LayerNr(Depth);
  return lay == 0 ? 0.0 : Layer[lay]->ElStraggling(Z1, M1, E0, StragglingModel);
}

void TTarget::EnergyAtSurface(TIonState& Ion, double cosAngle, const TCalc& Calc,
                              bool EnergyLossOnly) {
  Walk(Ion, cosAngle, Calc,
       [&](int l) { Layer[l]->EnergyAtSurface(Ion, cosAngle, Calc, EnergyLossOnly); });
}

void TTarget::EnergyAtSurface(TIonState& Ion, double cosAngle, const TCalc& Calc,
                              TExitPathTable& Table) {
  Walk(Ion, cosAngle, Calc, [&](int l) {
    if (!Table.Cross(l, Ion, cosAngle, Calc)) Layer[l]->EnergyAtSurface(Ion, cosAngle, Calc, false);
  });
}

template <class TCross>
void TTarget::Walk(TIonState& Ion, double cosAngle, const TCalc& Calc, TCross Cross) {
  if (NumLayers == 0 || D <= 0) return;
  Ion.x += TargetOutShift;
  if (Ion.x <= 0) {
    if (cosAngle > 0) return;  // at the front surface, moving out of it
    Ion.x = 0;
  }
  if (Ion.x >= D) {
    if (cosAngle < 0) return;  // at the back, moving out of it
    Ion.x = D;
  }
  const double d = Ion.x;
  const double E = Ion.ElStraggling.Mean();

  // The cache holds for one cut-off; a walk under another one goes without it.
  const bool cached = ReachSurface.Serves(Calc.EMin);
  if (cached && !ReachSurface.ReachSurface(Ion.Z, Ion.M, d, E, cosAngle)) {
    // A start at least as unfavourable as one that was seen to stop.
    Ion.ElStraggling.SetDelta(0);
    Ion.ElStraggling.StraggErr2 = 0;
    Ion.MSStraggling.Reset();
    return;
  }

  if (std::fabs(cosAngle) < kParallel) {
    // The walk below would never leave its layer.
    Ion.ResetStraggling();
  } else {
    int l = LayerNr(Ion.x);
    if (cosAngle > 0 && l > 1 && Ion.x == Layer[l]->x0) {
      Ion.x -= kBoundaryNudge;
      --l;
    }
    const int step = cosAngle > 0 ? -1 : 1;
    do {
      Cross(l);
      l += step;
    } while (l != 0 && l != NumLayers + 1 && !Calc.EnergyBelowEMin(Ion.Z, Ion.ElStraggling.Mean()));
  }

  if (cached && Calc.EnergyBelowEMin(Ion.Z, Ion.ElStraggling.Mean()))
    ReachSurface.SetDepthEnergy(Ion.Z, Ion.M, d, E, cosAngle, Calc.EMin);
}

void TTarget::StragglingByCrossSec(int lay, int el, int iso, int CrsecNr, TIonState& Ion,
                                   double Theta, double& CrSec, const TCalc& Calc) const {
  Layer[lay]->Element[el]->Isotope[iso]->StragglingByCrossSec(Ion, Theta, CrSec, CrsecNr, Calc);
}

void TTarget::Scatter(int lay, int el, int iso, int CrsecNr, TIonState& IonState,
                      double Theta) const {
  Layer[lay]->Element[el]->Isotope[iso]->Scatter(IonState, Theta, CrsecNr);
}
