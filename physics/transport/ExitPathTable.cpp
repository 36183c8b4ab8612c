#include "physics/transport/ExitPathTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/IonState.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"

namespace {

// Below this |cosAngle| a path runs parallel to the surface.
constexpr double kParallel = 1e-6;
constexpr double kOneSidedVariance = 2.7519383938833184;  // 1 / (1 - 2/pi)

double TwoPieceVariance(double slow, double sup) {
  const double d = sup - slow;
  return slow * sup + kOneMinus2OverPi * d * d;
}

}  // namespace

bool TExitPathTable::SettingsAllow(const TCalc& Calc) {
  return !Calc.LogFile && Calc.Straggling &&
         Calc.StragglingShape == TStragglingShape::AsymmetricGaussian && !Calc.MultipleScattering &&
         !Calc.EarlierNumerics;
}

void TExitPathTable::Reset(const TTarget& Stack, int Z, double M, double ELow, double ETop,
                           const TCalc& Calc) {
  FStack = &Stack;
  FCalc = &Calc;
  FZ = Z;
  FM = M;
  FUsedMaterials = 0;
  FOfLayer.assign(static_cast<std::size_t>(std::max(Stack.NumberOfLayers(), 0)), -2);
  if (!SettingsAllow(Calc) || Z < 1 || !(ELow > 0) || !(ETop > ELow)) {
    FE.clear();
    return;
  }
  FFirstPoint = static_cast<int>(std::floor(std::log10(ELow) * PointsPerDecade));
  const int last = static_cast<int>(std::ceil(std::log10(ETop) * PointsPerDecade));
  FE.resize(static_cast<std::size_t>(last - FFirstPoint + 1));
  for (std::size_t i = 0; i < FE.size(); ++i)
    FE[i] =
        std::pow(10.0, static_cast<double>(FFirstPoint + static_cast<int>(i)) / PointsPerDecade);
  for (int lay = 1; lay <= Stack.NumberOfLayers(); ++lay) {
    const TLayer& L = *Stack.Layer[lay];
    if (!L.Porosity.HasPorosity && L.HasSummedStopping(Z, M, Calc))
      FOfLayer[static_cast<std::size_t>(lay - 1)] = -1;
  }
}

void TExitPathTable::Tabulate(const TLayer& L, TMaterial& t) const {
  const int Z = FZ;
  const double M = FM;
  const TCalc& Calc = *FCalc;
  t.Layer = &L;
  t.ELow = t.EHigh = 0;
  // The integrands of the two cumulative functions at energy E; false
  // where the stopping vanishes (no path to integrate over).
  const auto integrands = [&](double E, double& S, double& fv, double& ft) {
    S = L.Stopping(Z, M, E, Calc);
    if (!(S > 0)) return false;
    const double V = L.StragglingVariance(Z, M, E, E, S, S, 1, ElStraggling_Type, Calc);
    const double T = L.Straggling3Moment(Z, M, E, E, S, S, 1, ElStraggling_Type, Calc);
    fv = V / (S * S * S);
    ft = T / (S * S * S * S);
    return std::isfinite(fv) && std::isfinite(ft);
  };
  const std::size_t n = FE.size();
  t.S.assign(n, 0);
  t.IV.assign(n, 0);
  t.FV.assign(n, 0);
  t.IT.assign(n, 0);
  t.FT.assign(n, 0);
  if (n < 2) return;
  // From the top of the grid down to the first energy without a stopping
  // (the stopping tables begin above the lowest energies).
  std::size_t top = n - 1;
  if (!integrands(FE[top], t.S[top], t.FV[top], t.FT[top])) return;
  std::size_t low = top;
  for (std::size_t i = top; i > 0; --i) {
    double Sm = 0, fvm = 0, ftm = 0;
    if (!integrands(0.5 * (FE[i - 1] + FE[i]), Sm, fvm, ftm) ||
        !integrands(FE[i - 1], t.S[i - 1], t.FV[i - 1], t.FT[i - 1]))
      break;
    const double h = FE[i] - FE[i - 1];
    // Simpson's rule on each interval.
    t.IV[i - 1] = t.IV[i] + h / 6 * (t.FV[i - 1] + 4 * fvm + t.FV[i]);
    t.IT[i - 1] = t.IT[i] + h / 6 * (t.FT[i - 1] + 4 * ftm + t.FT[i]);
    low = i - 1;
  }
  if (low < top) {
    t.ELow = FE[low];
    t.EHigh = FE[top];
  }
}

namespace {

// Whether two layers are of one material for a particle: the same elements
// with the same concentrations and the same stopping factor.
bool SameMaterial(const TLayer& A, const TLayer& B, int Z) {
  if (&A == &B) return true;
  if (A.NumElements != B.NumElements || A.StopFactor.GetFactor(Z) != B.StopFactor.GetFactor(Z))
    return false;
  for (int i = 1; i <= A.NumElements; ++i) {
    const TElement& a = *A.Element[i];
    const TElement& b = *B.Element[i];
    if (a.Z != b.Z || a.M != b.M || a.c != b.c) return false;
  }
  return true;
}

}  // namespace

const TExitPathTable::TMaterial* TExitPathTable::MaterialOf(int lay) {
  if (lay < 1 || lay > static_cast<int>(FOfLayer.size())) return nullptr;
  int& k = FOfLayer[static_cast<std::size_t>(lay - 1)];
  if (k == -1) {
    const TLayer& L = *FStack->Layer[lay];
    for (std::size_t j = 0; j < FUsedMaterials && k == -1; ++j)
      if (SameMaterial(L, *FMaterials[j].Layer, FZ)) k = static_cast<int>(j);
    if (k == -1) {
      if (FUsedMaterials == FMaterials.size()) FMaterials.emplace_back();
      Tabulate(L, FMaterials[FUsedMaterials]);
      k = static_cast<int>(FUsedMaterials++);
    }
  }
  return k >= 0 ? &FMaterials[static_cast<std::size_t>(k)] : nullptr;
}

bool TExitPathTable::Cross(int lay, TIonState& Ion, double cosAngle, const TCalc& Calc) {
  if (FE.empty() || Ion.Z != FZ || Ion.M != FM || lay < 1 ||
      lay > static_cast<int>(FOfLayer.size()) || FOfLayer[static_cast<std::size_t>(lay - 1)] == -2)
    return false;
  const TLayer& L = *FStack->Layer[lay];
  // The unusual cases are the layer's own (no path, parallel, an infinite
  // layer, a particle already stopped).
  if (!(L.D > 0) || L.D == std::numeric_limits<double>::infinity() ||
      std::fabs(cosAngle) < kParallel)
    return false;
  if ((Ion.x <= L.x0 && cosAngle > 0) || (Ion.x >= L.x1 && cosAngle < 0)) return false;
  TStraggling& El = Ion.ElStraggling;
  const double E1 = El.Mean();
  if (E1 < Calc.EMin) {
    Ion.ResetStraggling();  // already stopped
    return true;
  }
  const double b = cosAngle > 0 ? L.x0 : L.x1;
  const double dy = std::fabs(b - Ion.x);
  const double dx = std::fabs(dy / cosAngle);

  // The mean and the three points of the distribution through the path's
  // energy map; a particle that stops on the way is the layer's case.
  const int Z = Ion.Z;
  const double M = Ion.M;
  double E2 = 0, P0 = 0, Plow = 0, Pup = 0;
  std::size_t interval = 0;  // the grid interval of the last energy
  if (!L.EnergyAfterPathOnGrid(Z, M, E1, dx, Calc, E2, &interval)) return false;
  if (E2 < Calc.EMin) {
    // Stopped on the way: no energy left, no spread from the path.
    El.SetDelta(0);
    El.StraggErr2 = 0;
    Ion.MSStraggling.Reset();
    Ion.x -= (cosAngle > 0 ? 1 : -1) * dy;
    return true;
  }
  if (!L.EnergyAfterPathOnGrid(Z, M, El.E0, dx, Calc, P0, &interval) ||
      !L.EnergyAfterPathOnGrid(Z, M, El.E0 - El.slow, dx, Calc, Plow, &interval) ||
      !L.EnergyAfterPathOnGrid(Z, M, El.E0 + El.sup, dx, Calc, Pup, &interval))
    return false;
  const TMaterial* t = MaterialOf(lay);
  if (t == nullptr || !(E2 >= t->ELow && E1 <= t->EHigh)) return false;

  const double sl = P0 - Plow, su = Pup - P0;
  const double Vcarried = TwoPieceVariance(sl, su);
  double S2 = 0, IV2 = 0, IT2 = 0, S1 = 0, IV1 = 0, IT1 = 0;
  Interpolate(*t, E2, S2, IV2, IT2);
  Interpolate(*t, E1, S1, IV1, IT1);
  const double V = Vcarried + S2 * S2 * (IV2 - IV1);
  const double T3 = kSqrt2OverPi * (su - sl) * Vcarried + S2 * S2 * S2 * (IT2 - IT1);
  double E0 = 0, slow = 0, sup = 0;
  aGaussSetFromMoments(P0 + kSqrt2OverPi * (su - sl), V, T3, E0, slow, sup);
  if (sup < 0) {
    // One-sided towards low energies with the variance V.
    slow = std::sqrt(std::max(0.0, V * kOneSidedVariance));
    sup = 0;
  }
  El.slow = slow;
  El.sup = sup;
  // Placed at the mean of the path, as the layer's propagation places it.
  aGaussSetFromMoments(E2, El.Variance(), El.Moment3(1), El.E0, El.slow, El.sup);
  TStraggling& P = Ion.PorosityStraggling;
  aGaussSetFromMoments(0, P.Variance(), P.Moment3(1), P.E0, P.slow, P.sup);
  Ion.x -= (cosAngle > 0 ? 1 : -1) * dy;
  return true;
}

namespace {

// log10(E) within 0.003 for E > 0: the binary exponent and a quadratic of
// the mantissa m in [1, 2), (6 - m) m/3 - 5/3, within 0.01 of log2 m.
double Log10Guess(double E) {
  const auto bits = std::bit_cast<std::uint64_t>(E);
  const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  const double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
  const double log2m = (-m + 6) * m / 3 - 5.0 / 3;
  return (e + log2m) * 0.30102999566398120;
}

}  // namespace

void TExitPathTable::Interpolate(const TMaterial& t, double E, double& S, double& IV,
                                 double& IT) const {
  const int last = static_cast<int>(FE.size()) - 2;
  // The interval of E from a guess of its place in the decades, made exact
  // by the grid energies themselves.
  int i = std::clamp(static_cast<int>(Log10Guess(E) * PointsPerDecade) - FFirstPoint, 0, last);
  while (i > 0 && E < FE[static_cast<std::size_t>(i)]) --i;
  while (i < last && E >= FE[static_cast<std::size_t>(i) + 1]) ++i;
  const auto k = static_cast<std::size_t>(i);
  const double h = FE[k + 1] - FE[k];
  const double u = (E - FE[k]) / h;
  S = t.S[k] + u * (t.S[k + 1] - t.S[k]);
  // Cubic Hermite pieces through the two cumulative values; their slope is
  // minus the integrand (the integrals run down from the top).
  const double u2 = u * u, u3 = u2 * u;
  const double a0 = 2 * u3 - 3 * u2 + 1, b0 = (u3 - 2 * u2 + u) * h;
  const double a1 = -2 * u3 + 3 * u2, b1 = (u3 - u2) * h;
  IV = a0 * t.IV[k] - b0 * t.FV[k] + a1 * t.IV[k + 1] - b1 * t.FV[k + 1];
  IT = a0 * t.IT[k] - b0 * t.FT[k] + a1 * t.IT[k + 1] - b1 * t.FT[k + 1];
}

void TExitPathTables::Begin(const TTarget& Stack, double ELow, double ETop, const TCalc& Calc,
                            bool NewRun) {
  if (!NewRun && FStack == &Stack && FCalc == &Calc && FELow == ELow && FETop == ETop) return;
  FStack = &Stack;
  FCalc = &Calc;
  FELow = ELow;
  FETop = ETop;
  FAllowed = TExitPathTable::SettingsAllow(Calc);
  FUsed = 0;
}

TExitPathTable* TExitPathTables::For(int Z, double M) {
  if (!FAllowed || Z < 1 || FStack == nullptr) return nullptr;
  for (std::size_t i = 0; i < FUsed; ++i)
    if (FTables[i].Z() == Z && FTables[i].M() == M) return &FTables[i];
  if (FUsed == FTables.size()) FTables.emplace_back();
  FTables[FUsed].Reset(*FStack, Z, M, FELow, FETop, *FCalc);
  return &FTables[FUsed++];
}
