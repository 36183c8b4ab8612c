/*
 * Carries particle energies as two-piece normal distributions and combines them through their
 * moments. Contributions are added as mean, variance and approximate third moment, and
 * aGaussSetFromMoments turns the sums back into a maximum and two widths. TIonState keeps the
 * electronic, porosity and multiple scattering parts apart, sums their moments on request and fits
 * the total only when its shape is asked for. The fit and Moment3(1) are inverse to each other, so
 * a change to one needs the matching change to the other.
 */
#include "core/IonState.h"

#include <algorithm>
#include <cmath>

#include "core/Constants.h"
#include "core/SimMath.h"

namespace {

constexpr double kMoment3Exact = 0.2180136141449;     // sqrt(2/pi) (4/pi - 1)
constexpr double kPiHalfMinus1 = 0.5707963267948966;  // pi/2 - 1
constexpr double k3PiOver8Minus1 = 0.1780972450963;   // 3 pi/8 - 1
constexpr double kSqrtPiOver8 = 0.6266570686578;      // sqrt(pi/8)

double AsymmetryOf(double slow, double sup) {
  const double sum = slow + sup;
  // A distribution without width counts as symmetric, which also avoids dividing by zero. For
  // non-negative widths the result lies between -1 and 1, positive when the upper side is wider.
  if (std::fabs(sum) <= 1e-20) return 0;
  return (sup - slow) / sum;
}

// Widths of the two-piece normal with variance V and approximate third moment T. The
// two-sided shape exists when V^3 >= (pi/2 - 1) T^2; otherwise (and for tiny variances)
// the distribution is one-sided on the side of the skew.
void SingleFit(double Mean, double V, double T, double& slow, double& sup) {
  if (V >= 1e-6 && V * V * V >= T * T * kPiHalfMinus1) {
    // Inverts Variance and Moment3(1): g is proportional to sup - slow and s is the mean of the
    // two widths. V = 2.36338 and T = 1.8857 give g = 0.79788 and s = 1.5, hence slow = 1 and sup
    // = 2.
    const double g = T / V;
    const double s = std::sqrt(std::max(0.0, V - g * g * k3PiOver8Minus1));
    sup = s + g * kSqrtPiOver8;
    slow = s - g * kSqrtPiOver8;
  } else {
    double E0 = 0;
    // Only the widths are used from this call; its E0 is dropped because the caller places the
    // maximum itself.
    aGaussSetTruncated(Mean, V, T, E0, slow, sup);
  }
}

}  // namespace

void aGaussSetFromMoments(double Mean, double Variance, double Moment3, double& E0, double& slow,
                          double& sup) {
  const double P = Variance * Variance * Variance;
  const double Q = Moment3 * Moment3 * kPiHalfMinus1;
  // Scaling both moments by f multiplies P by f cubed and Q by f squared, so P/Q changes by f. At
  // P/Q = 1.2 the factors 0.7 and 0.8 give 0.84 and 0.96, below the limit of 1, while 0.9 gives
  // 1.08, above it; the average therefore mixes both shapes.
  if (0.6 * Q <= P && P <= 1.4 * Q) {
    // Smooth the jump between the two-sided and the one-sided branch.
    static constexpr double kFactor[7] = {0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3};
    // The weights sum to 1, so the averaged widths need no normalising.
    static constexpr double kWeight[7] = {0.006, 0.061, 0.242, 0.382, 0.242, 0.061, 0.006};
    double sumLow = 0, sumUp = 0;
    for (int i = 0; i < 7; ++i) {
      double l = 0, u = 0;
      SingleFit(Mean, kFactor[i] * Variance, kFactor[i] * Moment3, l, u);
      sumLow += kWeight[i] * l;
      sumUp += kWeight[i] * u;
    }
    slow = sumLow;
    sup = sumUp;
  } else {
    SingleFit(Mean, Variance, Moment3, slow, sup);
  }
  // Computed last, from the final widths, so that the mean is kept even after averaging, which by
  // itself would not preserve it.
  E0 = Mean - kSqrt2OverPi * (sup - slow);
}

// ---------------------------------------------------------------------------------------------
// TaGauss

TaGauss::TaGauss(const TaGauss* AaGauss) { SetEqual(AaGauss); }

void TaGauss::SetEqual(double Aslow, double Asup) {
  slow = Aslow;
  sup = Asup;
}

void TaGauss::SetEqual(double AE0, double Aslow, double Asup) {
  E0 = AE0;
  slow = Aslow;
  sup = Asup;
}

void TaGauss::SetEqual(const TaGauss* AaGauss) {
  if (AaGauss == nullptr) return;
  E0 = AaGauss->E0;
  slow = AaGauss->slow;
  sup = AaGauss->sup;
}

void TaGauss::SetDelta(double ACenter) {
  E0 = ACenter;
  slow = 0;
  sup = 0;
}

void TaGauss::SetAverage(double Aslow, double Asup) {
  // Pairs of equal sign keep both widths: (1, 2) stays, (-1, -2) becomes slow = 2, sup = 1. With
  // mixed signs half the sum of the magnitudes goes to one side: (3, -1) gives slow = 2, sup = 0
  // and (-1, 3) gives slow = 0, sup = 2. E0 is not moved, so the mean may change.
  if (Aslow * Asup > 0 && Aslow > 0) {
    slow = Aslow;
    sup = Asup;
  } else if (Aslow * Asup > 0) {
    slow = std::fabs(Asup);
    sup = std::fabs(Aslow);
  } else if (Aslow >= 0) {
    slow = (Aslow + std::fabs(Asup)) * 0.5;
    sup = 0;
  } else {
    sup = (std::fabs(Aslow) + Asup) * 0.5;
    slow = 0;
  }
}

double TaGauss::Mean() const { return E0 + kSqrt2OverPi * (sup - slow); }

// The mean follows E0 one to one, so shifting E0 by the missing difference is enough.
void TaGauss::SetMean(double Value) { E0 = E0 + Value - Mean(); }

double TaGauss::Variance() const {
  const double d = sup - slow;
  // Equal widths s reduce this to s squared; the second term is the extra spread due to the
  // asymmetry.
  return slow * sup + kOneMinus2OverPi * d * d;
}

double TaGauss::Moment3(int Accuracy) const {
  const double d = sup - slow;
  // Accuracies 0 and 1 differ only in the coefficient of d cubed. SingleFit inverts form 1, so
  // moments meant for a fit must be taken with accuracy 1; with form 0 a distribution would change
  // its widths when refitted.
  switch (Accuracy) {
    case 0:
      return kMoment3Exact * d * d * d + kSqrt2OverPi * slow * sup * d;
    case 1:
      return kSqrt2OverPi * d * Variance();
    default:
      return 0;
  }
}

double TaGauss::FWHM() const { return (slow + sup) * kSqrt2Ln2; }
double TaGauss::HWHMlow() const { return slow * kSqrt2Ln2; }
double TaGauss::HWHMup() const { return sup * kSqrt2Ln2; }
double TaGauss::Asymmetry() const { return AsymmetryOf(slow, sup); }

void TaGauss::Add(const TaGauss& aGauss1) {
  AddParam(aGauss1.Mean(), aGauss1.Variance(), aGauss1.Moment3(1));
}

// Although the contribution is symmetric, E0 can move: the mean stays fixed while the widths are
// fitted anew.
void TaGauss::AddGauss(double s2) { AddParam(0, s2, 0); }

void TaGauss::AddParam(double F, double V, double M) {
  // The sums are passed by value and complete before the fit writes E0, slow and sup, so the
  // object can be input and output at once.
  aGaussSetFromMoments(Mean() + F, Variance() + V, Moment3(1) + M, E0, slow, sup);
}

void Swap(TaGauss*& A, TaGauss*& B) {
  TaGauss* t = A;
  A = B;
  B = t;
}

// ---------------------------------------------------------------------------------------------
// TStraggling

TStraggling::TStraggling(const TStraggling* AStraggling) { SetEqual(AStraggling); }

// Hides the non-virtual Reset of the base; a call through a TaGauss pointer leaves StraggErr2 as
// it was.
void TStraggling::Reset() {
  SetDelta(0);
  StraggErr2 = 0;
}

void TStraggling::SetEqual(const TStraggling* AStraggling) {
  if (AStraggling == nullptr) return;
  TaGauss::SetEqual(static_cast<const TaGauss*>(AStraggling));
  StraggErr2 = AStraggling->StraggErr2;
}

double TStraggling::StraggErr() const {
  const double V = Variance();
  const double e = StraggErr2;
  // Stays 0 when the error would make the variance negative. Otherwise V = 9 and e = 7 compare
  // variance 16 with 9, that is standard deviations 4 and 3, and give 1.
  double r = 0;
  // FWHM difference converted to a standard deviation.
  if (V + e >= 0) r = (::FWHM(V + e) - ::FWHM(V)) * kFWHMToSigma;
  // A negative error narrows the distribution and makes the difference negative; the flip returns
  // its size.
  if (e < 0) r = -r;
  return r;
}

// ---------------------------------------------------------------------------------------------
// TMSStraggling

TMSStraggling::TMSStraggling(const TMSStraggling* AMSStraggling) { SetEqual(AMSStraggling); }

void TMSStraggling::Reset() {
  EPara.SetDelta(0);
  EPerp.SetDelta(0);
  AngleMS = 0;
  Tau_eff = 0;
  Mu_eff = 0;
  Mu_Sum1 = 0;
  Mu_Sum2 = 0;
}

void TMSStraggling::SetEqual(const TMSStraggling* AMSStraggling) {
  if (AMSStraggling == nullptr) return;
  EPara.SetEqual(AMSStraggling->EPara);
  EPerp.SetEqual(AMSStraggling->EPerp);
  AngleMS = AMSStraggling->AngleMS;
  Tau_eff = AMSStraggling->Tau_eff;
  Mu_eff = AMSStraggling->Mu_eff;
  Mu_Sum1 = AMSStraggling->Mu_Sum1;
  Mu_Sum2 = AMSStraggling->Mu_Sum2;
}

// Mean, variance and third moment are plain sums over both parts and need no fit, unlike the shape
// values taken from Folded.
double TMSStraggling::Mean() const { return EPara.Mean() + EPerp.Mean(); }
double TMSStraggling::Variance() const { return EPara.Variance() + EPerp.Variance(); }
double TMSStraggling::Moment3(int Accuracy) const {
  return EPara.Moment3(Accuracy) + EPerp.Moment3(Accuracy);
}

// Works on a copy of EPara, so neither part changes. Each shape getter below repeats the fold and
// thus follows any change of the parts at once.
TaGauss TMSStraggling::Folded() const {
  TaGauss g(EPara);
  g.Add(EPerp);
  return g;
}

double TMSStraggling::E0() const { return Folded().E0; }
double TMSStraggling::slow() const { return Folded().slow; }
double TMSStraggling::sup() const { return Folded().sup; }
double TMSStraggling::FWHM() const { return Folded().FWHM(); }
double TMSStraggling::HWHMlow() const { return Folded().HWHMlow(); }
double TMSStraggling::HWHMup() const { return Folded().HWHMup(); }
double TMSStraggling::Asymmetry() const { return Folded().Asymmetry(); }

double TMSStraggling::MeanCosAngle1(double Angle) const {
  // Half of the FWHM converted to a standard deviation.
  return GaussCos1Mean(Angle, AngleMS * 0.5 * kHWHMToSigma);
}

// ---------------------------------------------------------------------------------------------
// TIonState

TIonState::TIonState(int Z0, double M0) : Z(Z0), M(M0) {}

TIonState::TIonState(const TIonState* AIonState) { SetEqual(AIonState); }

void TIonState::ResetStraggling() {
  ElStraggling.Reset();
  PorosityStraggling.Reset();
  MSStraggling.Reset();
}

void TIonState::Reset() {
  ResetStraggling();
  Z = 0;
  M = 0;
  x = 0;
  EInitial = 0;
  ELossErr2 = 0;
}

// Copies field by field, unlike the defaulted copy constructor, so a new field needs its own line
// here and in Reset.
void TIonState::SetEqual(const TIonState* AIonState) {
  if (AIonState == nullptr) return;
  Z = AIonState->Z;
  M = AIonState->M;
  x = AIonState->x;
  EInitial = AIonState->EInitial;
  ELossErr2 = AIonState->ELossErr2;
  ElStraggling.SetEqual(AIonState->ElStraggling);
  PorosityStraggling.SetEqual(AIonState->PorosityStraggling);
  MSStraggling.SetEqual(AIonState->MSStraggling);
}

TStraggling* TIonState::Straggling(TStragglingType ST) {
  switch (ST) {
    case ElStraggling_Type:
      return &ElStraggling;
    case PorosityStraggling_Type:
      return &PorosityStraggling;
  }
  // Reached only when an integer outside the enumerators was cast to the type; callers that do so
  // must test for null.
  return nullptr;
}

const TStraggling* TIonState::Straggling(TStragglingType ST) const {
  // Casting const away is harmless here because the other overload only takes addresses, and the
  // return type makes the result const again.
  return const_cast<TIonState*>(this)->Straggling(ST);
}

// The mean of ElStraggling is the current energy itself, not a deviation: EInitial = 2000 and a
// mean of 1800 give a loss of 200. Shifts from porosity and multiple scattering are left out.
double TIonState::ELoss() const { return EInitial - ElStraggling.Mean(); }

double TIonState::EMean() const {
  return ElStraggling.Mean() + PorosityStraggling.Mean() + MSStraggling.Mean();
}

double TIonState::EVariance() const {
  return ElStraggling.Variance() + PorosityStraggling.Variance() + MSStraggling.Variance();
}

double TIonState::EMoment3(int Accuracy) const {
  return ElStraggling.Moment3(Accuracy) + PorosityStraggling.Moment3(Accuracy) +
         MSStraggling.Moment3(Accuracy);
}

// Sums the moments of all parts first and fits once, instead of folding part by part with a fit
// after each.
void TIonState::EParameters(double& AE0, double& Aslow, double& Asup) const {
  aGaussSetFromMoments(EMean(), EVariance(), EMoment3(1), AE0, Aslow, Asup);
}

namespace {
TaGauss FitOf(const TIonState& ion) {
  // Every getter below runs the whole fit again; code that needs several shape values of one state
  // does less work with a single EParameters call.
  TaGauss g;
  ion.EParameters(g.E0, g.slow, g.sup);
  return g;
}
}  // namespace

double TIonState::E0() const { return FitOf(*this).E0; }
double TIonState::slow() const { return FitOf(*this).slow; }
double TIonState::sup() const { return FitOf(*this).sup; }
double TIonState::HWHMlow() const { return FitOf(*this).HWHMlow(); }
double TIonState::HWHMup() const { return FitOf(*this).HWHMup(); }
double TIonState::FWHM() const { return FitOf(*this).FWHM(); }
double TIonState::Asymmetry() const { return FitOf(*this).Asymmetry(); }
