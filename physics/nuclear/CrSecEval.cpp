// Cross-section of a data set of an isotope: Rutherford formulas by screening
// model, tabulated points with their unit conversions, integrals over energy
// and moments over asymmetric-Gaussian energy distributions.

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/FastExp.h"
#include "core/GaussLegendre.h"
#include "core/HalfGaussRule.h"
#include "core/SimMath.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"

namespace {

// 1/(4 pi) as stored for gamma rays and for particles.
constexpr double InvFourPiGamma = 0.07957747154594;
constexpr double InvFourPiParticle = 0.07957747154594767;
// (1 - Phi(2)) / (Phi(4) - Phi(2)): the weight beyond four standard
// deviations added to the piece between two and four.
constexpr double TailFactor = 1.001394075164;
// Smallest width of a distribution over tabulated points (keV).
constexpr double WidthFloor = 1e-6;
// A tabulated segment is integrated only this many widths around the mode;
// the weight beyond is below 1e-15.
constexpr double SegmentReach = 8.0;
// The half-normal rule serves a distribution whose sides stay this many
// widths within the data set's window and whose lower side stays within
// this fraction of the energy (the cross-section grows as 1/E^2 towards low
// energies; beyond, the rule's polynomial model fails).
constexpr double HalfGaussReach = 8.0;
constexpr double HalfGaussMaxRelativeWidth = 0.1;
// Sides at most this fraction of the energy wide take three nodes each: a
// Rutherford cross-section (screened or not) changes so little over them
// that the averaged cross-section and the reshaped distribution agree with
// the six-node rule within 1e-5 (the error of three nodes grows as the
// sixth power of the relative width for the average, the fourth for the
// variance).
constexpr double SmallRuleMaxRelativeWidth = 0.02;
constexpr double InvSqrt2Pi = kInvSqrt2Pi;

double Sqr(double x) { return x * x; }

bool IsRecoilTyp(TCrSecKind Typ) {
  return Typ == TCrSecKind::ERD || Typ == TCrSecKind::ERDNonRutherford;
}
bool IsRutherfordTyp(TCrSecKind Typ) {
  return Typ == TCrSecKind::RBS || Typ == TCrSecKind::ERD || Typ == TCrSecKind::RBS2;
}
bool HasPoints(const TCrSecData& set) { return set.DataTyp == 2 || set.DataTyp == 4; }
bool UsesPoints(TCrSecKind Typ) {
  return Typ == TCrSecKind::EBS || Typ == TCrSecKind::ERDNonRutherford || Typ == TCrSecKind::NRA ||
         Typ == TCrSecKind::PIXE || Typ == TCrSecKind::PIGE;
}

// The Rutherford formula of a data set kind under a screening model; null
// where there is none.
TFunc4 RutherfordFunction(TCrSecKind Typ, TScreeningModel ScreeningModel) {
  static constexpr TFunc4 Table[5][3] = {
      {&TIsotope::RBSRutherford0, &TIsotope::ERDRutherford0, &TIsotope::RBSRutherford3},
      {&TIsotope::RBSRutherford1, &TIsotope::ERDRutherford1, &TIsotope::RBSRutherford2},
      {&TIsotope::RBSRutherford4, &TIsotope::ERDRutherford1, &TIsotope::RBSRutherford2},
      {&TIsotope::RBSRutherfordUniversal, &TIsotope::ERDRutherfordUniversal,
       &TIsotope::RBSRutherford2Universal},
      {&TIsotope::TestRutherford, &TIsotope::TestRutherford, &TIsotope::TestRutherford}};
  const int model = ModeNumber(ScreeningModel);
  if (model < 0 || model > 4) return nullptr;
  const int column = Typ == TCrSecKind::RBS    ? 0
                     : Typ == TCrSecKind::ERD  ? 1
                     : Typ == TCrSecKind::RBS2 ? 2
                                               : -1;
  return column < 0 ? nullptr : Table[model][column];
}

// The second and third of four values in ascending order: the intersection
// of two overlapping intervals.
void Intersection(double a1, double b1, double a2, double b2, double& lo, double& hi) {
  std::array<double, 4> v = {a1, b1, a2, b2};
  Sort(v, false);
  lo = v[1];
  hi = v[2];
}

// Whether [lo1, hi1] overlaps [lo2, hi2] by the rule of the energy windows.
bool Overlaps(double lo1, double hi1, double lo2, double hi2) {
  return (lo1 <= lo2 && lo2 <= hi1) || (lo2 <= lo1 && lo1 <= hi2);
}

// Raw value of the points interpolated in segment i (i < n).
double SegmentValue(const TDataPoints& P, int i, double E) {
  const double dE = P.E[i + 1] - P.E[i];
  if (dE == 0.0) return (P.Sigma[i] + P.Sigma[i + 1]) / 2.0;
  return P.Sigma[i] + (P.Sigma[i + 1] - P.Sigma[i]) / dE * (E - P.E[i]);
}

void AddWeighted(TArray4& r, double x, double w) {
  r[0] += w;
  r[1] += w * x;
  r[2] += w * x * x;
  r[3] += w * x * x * x;
}

void AddScaled(TArray4& r, const TArray4& s, double f) {
  for (std::size_t k = 0; k < 4; ++k) r[k] += f * s[k];
}

// Calls Node(x, w) for the nodes x of the 5-point Gauss-Legendre rule on
// [a, b], w being the weight times the half-width.
template <class Fn>
void Nodes5(double a, double b, const Fn& Node) {
  const double h = (b - a) / 2.0;
  const double c = (b + a) / 2.0;
  Node(c, GaussLegendre5W0 * h);
  for (std::size_t j = 0; j < GaussLegendre5X.size(); ++j) {
    const double d = GaussLegendre5X[j] * h;
    Node(c + d, GaussLegendre5W[j] * h);
    Node(c - d, GaussLegendre5W[j] * h);
  }
}

// The same for the 10-point rule.
template <class Fn>
void Nodes10(double a, double b, const Fn& Node) {
  const double h = (b - a) / 2.0;
  const double c = (b + a) / 2.0;
  for (std::size_t j = 0; j < GaussLegendre10X.size(); ++j) {
    const double d = GaussLegendre10X[j] * h;
    Node(c + d, GaussLegendre10W[j] * h);
    Node(c - d, GaussLegendre10W[j] * h);
  }
}

// Moments of f over [a, b], f being the weighted integrand without the power
// of the energy; one evaluation of f per node serves all four.
template <class Fn>
TArray4 Moments(const Fn& f, double a, double b, bool TenPoint) {
  TArray4 s{};
  const auto node = [&](double x, double w) { AddWeighted(s, x, w * f(x)); };
  if (TenPoint)
    Nodes10(a, b, node);
  else
    Nodes5(a, b, node);
  return s;
}

// Moments of a distribution of zero width at E with the value v there.
TArray4 DeltaMoments(double E, double v) {
  TArray4 r{};
  AddWeighted(r, E, v);
  return r;
}

double Element(const TArray4& r, int p) { return p < 0 || p > 3 ? 0.0 : r[std::size_t(p)]; }

// Moments of the straight line from (a, Sa) to (b, Sb), the values in the unit
// of the points and converted at their own energies. A delta distribution on
// the upper end counts only with IncludeUpper, so that on a joint of two
// segments it enters once.
TArray4 SegmentMoments(const TIsotope& iso, double a, double Sa, double b, double Sb, double Angle,
                       int CrSecNumber, double E, double slow, double sup, bool IncludeUpper) {
  TArray4 r{};
  if (a == b) return r;
  const double ca = iso.CrSecPointToDiff(Sa, a, Angle, CrSecNumber);
  const double cb = iso.CrSecPointToDiff(Sb, b, Angle, CrSecNumber);
  const double slope = (cb - ca) / (b - a);
  const auto line = [&](double x) { return ca + slope * (x - a); };
  slow = std::max(slow, WidthFloor);
  sup = std::max(sup, WidthFloor);
  if (slow <= WidthFloor && sup <= WidthFloor) {
    if (a <= E && (E < b || (IncludeUpper && E == b))) r = DeltaMoments(E, line(E));
    return r;
  }
  const auto f = [&](double x) { return line(x) * aGauss(x, E, slow, sup); };
  // Each side of the mode in sub-intervals of its own width: a narrow side
  // next to a wide one needs no more steps than the wide one.
  const auto side = [&](double lo, double hi, double s) {
    if (!(hi > lo)) return;
    const int N = static_cast<int>(std::ceil((hi - lo) / s));
    const double dx = (hi - lo) / N;
    for (int k = 0; k < N; ++k) {
      const double x0 = lo + k * dx;
      const double x1 = k == N - 1 ? hi : x0 + dx;
      AddScaled(r, Moments(f, x0, x1, false), 1.0);
    }
  };
  side(std::max(a, E - SegmentReach * slow), std::min(b, E), slow);
  side(std::max(a, E), std::min(b, E + SegmentReach * sup), sup);
  return r;
}

}  // namespace

TMomentRule MomentRule(const TCalc& Calc) {
  return Calc.EarlierNumerics ? TMomentRule::PiecewiseLegendre : TMomentRule::NarrowHalfGauss;
}

// --- Point values --------------------------------------------------------------

int TIsotope::CrSecPoints_Index(double E0, int CrSecNumber) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  const int n = set.NumPoints;
  if (n <= 0 || !set.HasData()) return 0;
  const TDataPoints& P = *set.PDataPoint;
  if (E0 < P.E[1]) return 0;
  if (E0 >= P.E[n]) return n;
  if (n < 3) return 1;
  int lo = 1;
  int hi = n;
  while (hi > lo + 1) {
    const int mid = (lo + hi) / 2;
    if (E0 >= P.E[mid])
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

double TIsotope::CrSecPoints(double E0, double Theta, int CrSecNumber) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  const int n = set.NumPoints;
  if (n <= 0 || !set.HasData()) return 0.0;
  const TDataPoints& P = *set.PDataPoint;
  if (E0 < P.E[1] || E0 > P.E[n]) return 0.0;
  const int i = CrSecPoints_Index(E0, CrSecNumber);
  const double v = i == n ? P.Sigma[n] : SegmentValue(P, i, E0);
  return CrSecPointToDiff(v, E0, Theta, CrSecNumber);
}

double TIsotope::CrSecPointToDiff(double CS, double E, double Theta, int CrSecNumber) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  switch (set.CrSecDataTyp) {
    case 0:
      return CS;
    case 1:
      return CrSecTotalToDiff(CS, E, Theta, CrSecNumber);
    case 2:
      // Always relative to the unscreened formula, with its limits and caches.
      if (set.Typ == TCrSecKind::EBS) return CS * RBSRutherford0(set.ZA, set.MA, E, Theta);
      if (set.Typ == TCrSecKind::ERDNonRutherford)
        return CS * ERDRutherford0(set.ZA, set.MA, E, Theta);
      return 0.0;
    default:
      return 0.0;
  }
}

double TIsotope::CrSecTotalToDiff(double CS, double E, double Angle, int CrSecNumber) const {
  if (CrSecData[CrSecNumber]->Typ == TCrSecKind::PIGE) return CrSecTotalToDiff_PIGE(CS);
  return CrSecTotalToDiff_NRA(CS, E, Angle, CrSecNumber);
}

double TIsotope::CrSecTotalToDiff_NRA(double CS, double E, double Angle, int CrSecNumber) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  // The limits of the reaction kinematics: no energy, or E + Q at zero.
  if (E < 1e-6) return 0.0;
  const double ET = E + set.Q;
  if (std::fabs(ET) < 1e-6) return 0.0;
  const double m1 = set.MA;
  const double m2 = set.MAA;
  const double m3 = std::min(set.MB, set.MBB);
  const double m4 = std::max(set.MB, set.MBB);
  if (!(m2 > 0.0) || !(m1 + m2 > 0.0) || !(m3 + m4 > 0.0)) return 0.0;
  const double g = 1.0 / ((m1 + m2) * (m3 + m4));
  const double h = 1.0 + (m1 / m2) * set.Q / ET;
  const double A13 = m1 * m3 * g * E / ET;
  const double A14 = m1 * m4 * g * E / ET;
  const double A23 = m2 * m3 * g * h;
  const double A24 = m2 * m4 * g * h;
  const double s2 = Sqr(std::sin(Angle));
  double D;
  double A;
  if (set.MBB >= set.MB) {
    if (A13 == 0.0) return 0.0;  // massless outgoing particle
    D = A24 / A13 - s2;
    A = A13;
  } else {
    if (A14 == 0.0) return 0.0;
    D = A23 / A14 - s2;
    A = A14;
  }
  if (D <= 0.0) return 0.0;
  const double root = std::sqrt(A14 * A23 * D);
  if (!(root > 0.0)) return 0.0;
  return CS * InvFourPiParticle * A * Sqr(std::cos(Angle) + std::sqrt(D)) / root;
}

double TIsotope::CrSecTotalToDiff_PIGE(double CS) { return CS * InvFourPiGamma; }

// --- Integrals over the points -------------------------------------------------

double TIsotope::CrSec2Points_Integral(int i, double Angle, int CrSecNumber) const {
  const TDataPoints& P = *CrSecData[CrSecNumber]->PDataPoint;
  const double d1 = CrSecPointToDiff(P.Sigma[i], P.E[i], Angle, CrSecNumber);
  const double d2 = CrSecPointToDiff(P.Sigma[i + 1], P.E[i + 1], Angle, CrSecNumber);
  return (d1 + d2) / 2.0 * (P.E[i + 1] - P.E[i]);
}

double TIsotope::CrSecPoints_Integral(double Elow, double Eup, double Angle,
                                      int CrSecNumber) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  const int n = set.NumPoints;
  if (n <= 1 || !set.HasData()) return 0.0;
  const TDataPoints& P = *set.PDataPoint;
  if (!((Elow <= P.E[1] && P.E[1] <= Eup) || (P.E[1] <= Elow && Elow <= P.E[n]))) return 0.0;
  double a;
  double b;
  Intersection(Elow, Eup, P.E[1], P.E[n], a, b);
  const int il = std::min(CrSecPoints_Index(a, CrSecNumber), n - 1);
  const int iu = std::min(CrSecPoints_Index(b, CrSecNumber), n - 1);
  // The end segments run from a and to b; the stored points stay unchanged.
  double x0 = a;
  double d0 = CrSecPointToDiff(SegmentValue(P, il, a), a, Angle, CrSecNumber);
  double sum = 0.0;
  for (int j = il; j <= iu; ++j) {
    const double x1 = j == iu ? b : P.E[j + 1];
    const double d1 = j == iu ? CrSecPointToDiff(SegmentValue(P, iu, b), b, Angle, CrSecNumber)
                              : CrSecPointToDiff(P.Sigma[j + 1], x1, Angle, CrSecNumber);
    sum += (d0 + d1) / 2.0 * (x1 - x0);
    x0 = x1;
    d0 = d1;
  }
  return sum;
}

// --- Cross-section of a data set -----------------------------------------------

double TIsotope::CrossSec(double E0, double Theta, int CrSecNumber,
                          TScreeningModel ScreeningModel) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  if (!(set.EMin <= E0 && E0 <= set.EMax)) return 0.0;
  if (IsRecoilTyp(set.Typ) && Theta > kHalfPi) return 0.0;
  if (HasPoints(set) && UsesPoints(set.Typ)) return CrSecPoints(E0, Theta, CrSecNumber);
  if (!IsRutherfordTyp(set.Typ)) return 0.0;
  const TFunc4 F = RutherfordFunction(set.Typ, ScreeningModel);
  return F == nullptr ? 0.0 : (this->*F)(set.ZA, set.MA, E0, Theta);
}

double TIsotope::CrossSec_Integral(double Elow, double Eup, double Theta, int CrSecNumber,
                                   TScreeningModel ScreeningModel) const {
  const TCrSecData& set = *CrSecData[CrSecNumber];
  if (Elow > Eup) std::swap(Elow, Eup);
  if (!Overlaps(Elow, Eup, set.EMin, set.EMax)) return 0.0;
  double lo;
  double hi;
  Intersection(Elow, Eup, set.EMin, set.EMax, lo, hi);
  if (IsRecoilTyp(set.Typ) && Theta > kHalfPi) return 0.0;
  if (HasPoints(set) && UsesPoints(set.Typ))
    return CrSecPoints_Integral(lo, hi, Theta, CrSecNumber);
  if (!IsRutherfordTyp(set.Typ)) return 0.0;
  const TFunc4 F = RutherfordFunction(set.Typ, ScreeningModel);
  return F == nullptr ? 0.0 : Rutherford_Integral(lo, hi, set.ZA, set.MA, Theta, F);
}

// --- Moments over an asymmetric Gaussian ---------------------------------------

TArray4 TIsotope::Rutherford_aGauss4(int Z1, double M1, double E, double Theta, TFunc4 F,
                                     double slow, double sup, double EMin, double EMax,
                                     TMomentRule Rule) const {
  TArray4 r{};
  if (E <= 0.0) return r;
  if (slow == 0.0 && sup == 0.0) return DeltaMoments(E, (this->*F)(Z1, M1, E, Theta));
  if ((Rule == TMomentRule::HalfGauss || Rule == TMomentRule::NarrowHalfGauss) && slow >= 0.0 &&
      sup >= 0.0 && slow <= HalfGaussMaxRelativeWidth * E && E - HalfGaussReach * slow >= EMin &&
      E + HalfGaussReach * sup <= EMax) {
    // Side s of the density is 2 s/(slow + sup) times a half-normal
    // distribution of width s: its nodes E -+ s t[k] carry the weights
    // w[k] 2 s/(slow + sup)/sqrt(2 pi).
    const double norm = 2.0 * InvSqrt2Pi / (slow + sup);
    const auto sides = [&](const auto& rule) {
      for (const double s : {-slow, sup}) {
        if (s == 0.0) continue;
        const double f = norm * std::fabs(s);
        for (std::size_t k = 0; k < rule.t.size(); ++k) {
          const double x = E + s * rule.t[k];
          AddWeighted(r, x, f * rule.w[k] * (this->*F)(Z1, M1, x, Theta));
        }
      }
    };
    if (Rule == TMomentRule::NarrowHalfGauss &&
        std::max(slow, sup) <= SmallRuleMaxRelativeWidth * E)
      sides(SmallHalfGaussRule());
    else
      sides(HalfGaussRule());
    return r;
  }
  const auto f = [&](double x) { return (this->*F)(Z1, M1, x, Theta) * aGauss(x, E, slow, sup); };
  const auto clip = [&](double x) { return std::min(std::max(x, EMin), EMax); };
  const auto piece = [&](double a, double b, bool tenPoint, double factor) {
    a = clip(a);
    b = clip(b);
    if (b - a > 0.0) AddScaled(r, Moments(f, a, b, tenPoint), factor);
  };
  piece(E - 4.0 * slow, E - 2.0 * slow, false, TailFactor);
  piece(E - 2.0 * slow, E, true, 1.0);
  piece(E, E + 2.0 * sup, true, 1.0);
  piece(E + 2.0 * sup, E + 4.0 * sup, false, TailFactor);
  return r;
}

TArray4 TIsotope::CrSec2Points_aGauss4(int i, double Angle, int CrSecNumber, double E, double slow,
                                       double sup) const {
  const TDataPoints& P = *CrSecData[CrSecNumber]->PDataPoint;
  return SegmentMoments(*this, P.E[i], P.Sigma[i], P.E[i + 1], P.Sigma[i + 1], Angle, CrSecNumber,
                        E, slow, sup, true);
}

TArray4 TIsotope::CrSecPoints_aGauss4(double Angle, int CrSecNumber, double E, double slow,
                                      double sup) const {
  TArray4 r{};
  const TCrSecData& set = *CrSecData[CrSecNumber];
  const int n = set.NumPoints;
  if (n <= 0 || !set.HasData()) return r;
  if (slow == 0.0 && sup == 0.0) return DeltaMoments(E, CrSecPoints(E, Angle, CrSecNumber));
  if (n < 2) return r;  // a single point carries no weight
  const TDataPoints& P = *set.PDataPoint;
  const double wlo = E - 4.0 * slow;
  const double whi = E + 4.0 * sup;
  const double rlo = std::max(P.E[1], set.EMin);
  const double rhi = std::min(P.E[n], set.EMax);
  if (rlo > rhi || !Overlaps(wlo, whi, rlo, rhi)) return r;
  double lo;
  double hi;
  Intersection(wlo, whi, rlo, rhi, lo, hi);
  const int il = std::min(CrSecPoints_Index(lo, CrSecNumber), n - 1);
  const int iu = std::min(CrSecPoints_Index(hi, CrSecNumber), n - 1);
  double x0 = lo;
  double S0 = SegmentValue(P, il, lo);
  for (int j = il; j <= iu; ++j) {
    const double x1 = j == iu ? hi : P.E[j + 1];
    const double S1 = j == iu ? SegmentValue(P, iu, hi) : P.Sigma[j + 1];
    const bool tail = x1 <= E - 2.0 * slow || x0 >= E + 2.0 * sup;
    AddScaled(r, SegmentMoments(*this, x0, S0, x1, S1, Angle, CrSecNumber, E, slow, sup, j == iu),
              tail ? TailFactor : 1.0);
    x0 = x1;
    S0 = S1;
  }
  return r;
}

TArray4 TIsotope::CrossSec_aGauss4(double Theta, int CrSecNumber, TScreeningModel ScreeningModel,
                                   double E, double slow, double sup, TMomentRule Rule) const {
  TArray4 r{};
  const TCrSecData& set = *CrSecData[CrSecNumber];
  if (E < set.EMin - 4.0 * sup || E > set.EMax + 4.0 * slow) return r;
  if (IsRecoilTyp(set.Typ) && Theta > kHalfPi) return r;
  // PIXE points too, so that the averaged and the point values of a set agree.
  if (HasPoints(set) && UsesPoints(set.Typ))
    return CrSecPoints_aGauss4(Theta, CrSecNumber, E, slow, sup);
  if (!IsRutherfordTyp(set.Typ)) return r;
  const TFunc4 F = RutherfordFunction(set.Typ, ScreeningModel);
  if (F == nullptr) return r;
  return Rutherford_aGauss4(set.ZA, set.MA, E, Theta, F, slow, sup, set.EMin, set.EMax, Rule);
}

double TIsotope::Rutherford_aGauss(int Z1, double M1, double E, double Theta, TFunc4 F, double slow,
                                   double sup, double EMin, double EMax, int p) const {
  if (p < 0 || p > 3) return 0.0;
  return Element(Rutherford_aGauss4(Z1, M1, E, Theta, F, slow, sup, EMin, EMax), p);
}

double TIsotope::CrSec2Points_aGauss(int i, double Angle, int CrSecNumber, double E, double slow,
                                     double sup, int p) const {
  if (p < 0 || p > 3) return 0.0;
  return Element(CrSec2Points_aGauss4(i, Angle, CrSecNumber, E, slow, sup), p);
}

double TIsotope::CrSecPoints_aGauss(double Angle, int CrSecNumber, double E, double slow,
                                    double sup, int p) const {
  if (p < 0 || p > 3) return 0.0;
  return Element(CrSecPoints_aGauss4(Angle, CrSecNumber, E, slow, sup), p);
}

double TIsotope::CrossSec_aGauss(double Theta, int CrSecNumber, TScreeningModel ScreeningModel,
                                 double E, double slow, double sup, int p) const {
  if (p < 0 || p > 3) return 0.0;
  return Element(CrossSec_aGauss4(Theta, CrSecNumber, ScreeningModel, E, slow, sup), p);
}

double TIsotope::CrossSec_aGauss_Integral(double E1, double Vlow1, double Vup1, double E2,
                                          double Vlow2, double Vup2, double Theta, int CrSecNumber,
                                          TScreeningModel ScreeningModel, int p,
                                          TMomentRule Rule) const {
  if (E1 > E2) {
    std::swap(E1, E2);
    std::swap(Vlow1, Vlow2);
    std::swap(Vup1, Vup2);
  }
  if (Vlow1 == 0.0 && Vup1 == 0.0 && Vlow2 == 0.0 && Vup2 == 0.0 && p == 0)
    return CrossSec_Integral(E1, E2, Theta, CrSecNumber, ScreeningModel);
  if (E1 == E2) return 0.0;
  const double dlow = (Vlow2 - Vlow1) / (E2 - E1);
  const double dup = (Vup2 - Vup1) / (E2 - E1);
  const auto f = [&](double E) {
    const double Vlow = Vlow1 + dlow * (E - E1);
    const double Vup = Vup1 + dup * (E - E1);
    if (p < 0 || p > 3) return 0.0;
    return Element(
        CrossSec_aGauss4(Theta, CrSecNumber, ScreeningModel, E, std::sqrt(std::max(Vlow, 0.0)),
                         std::sqrt(std::max(Vup, 0.0)), Rule),
        p);
  };
  double sum = 0.0;
  const TCrSecData& set = *CrSecData[CrSecNumber];
  if ((Rule == TMomentRule::HalfGauss || Rule == TMomentRule::NarrowHalfGauss) &&
      IsRutherfordTyp(set.Typ) && !(HasPoints(set) && UsesPoints(set.Typ))) {
    // 2-point Gauss-Legendre: nodes +-1/sqrt(3), weights 1; for 1/E^2 over
    // a tenth of the energy the relative error is 3e-6, over the usual
    // slab of a few percent below 1e-8.
    constexpr double x = 0.5773502691896258;
    const double mid = (E1 + E2) / 2.0, h = (E2 - E1) / 2.0;
    return h * (f(mid - x * h) + f(mid + x * h));
  }
  Nodes5(E1, E2, [&](double E, double w) { sum += w * f(E); });
  return sum;
}
