#include "simulation/SpectrumAccumulation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/FastExp.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace {

// Five-point Gauss-Legendre rule on [-1, 1].
constexpr double kNode[5] = {-0.90617985, -0.53846931, 0, 0.53846931, 0.90617985};
constexpr double kWeight[5] = {0.23692689, 0.47862867, 0.5688888889, 0.47862867, 0.23692689};

// Product weights of the double integral, row: node of the channel energy,
// column: node of the emission energy. Entry [0][3] is the program's value
// and not the product of its weights; kKernelFactor brings the sum of all
// weights (4.0206) back to about 4.
constexpr double kKernelWeight[5][5] = {
    {0.056134351205072, 0.113400002247936, 0.134785075202633, 0.13400002247936, 0.056134351205072},
    {0.113400002247936, 0.229085403745969, 0.272286532271985, 0.229085403745969, 0.113400002247936},
    {0.134785075202633, 0.272286532271985, 0.323634567913877, 0.272286532271985, 0.134785075202633},
    {0.113400002247936, 0.229085403745969, 0.272286532271985, 0.229085403745969, 0.113400002247936},
    {0.056134351205072, 0.113400002247936, 0.134785075202633, 0.113400002247936, 0.056134351205072},
};
constexpr double kKernelFactor = 0.994874;

// Channels of the spectra are bounded long before the int range; counts of
// absurd widths or energies stay on the far side of the bounds.
constexpr double kChannelBound = 1e8;

int ToChannel(double x) {
  if (!(x > -kChannelBound)) return -static_cast<int>(kChannelBound);
  if (!(x < kChannelBound)) return static_cast<int>(kChannelBound);
  return static_cast<int>(x);
}

double SlopeOf(int Z) {
  const TCalibration& cal = Setup->Calibration;
  if (Z < 0 || Z > MaxCalibrationZ) return cal.Geta();
  return cal.ElementCalibration[static_cast<std::size_t>(Z)].a;
}

// Channels covered by n widths of w at a slope of aZ keV per channel.
int WidthInChannels(double n, double w, double aZ) {
  if (!(aZ > 0)) return 0;
  return ToChannel(std::nearbyint(n * w / aZ));
}

void Extend(TSpectrum* S, int HighChannel) {
  if (S != nullptr && S->HighChannel() < HighChannel) S->Set_HighChannel(HighChannel);
}

void AddToChannel(TSpectrum* S, int i, double h) {
  if (S != nullptr && i >= 0) S->AddToData(i, h);
}

constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kInvSqrt2 = 0.7071067811865476;

// R(x) = erfc(x) exp(x^2) on [0, kTailTableEnd] by cubic Hermite
// interpolation of a table with its exact derivative R' = 2 x R - 2/sqrt(pi);
// relative error below 1e-10.
constexpr double kTailTableStep = 1.0 / 64;
constexpr int kTailTablePoints = 385;  // up to x = 6
constexpr double kTailTableEnd = (kTailTablePoints - 1) * kTailTableStep;

struct TTailTable {
  double R[kTailTablePoints];
  double D[kTailTablePoints];
  TTailTable() {
    for (int i = 0; i < kTailTablePoints; ++i) {
      const double x = i * kTailTableStep;
      R[i] = std::erfc(x) * std::exp(x * x);
      D[i] = 2 * x * R[i] - 1.1283791670955126;
    }
  }
};

const TTailTable& TailTable() {
  static const TTailTable table;  // read only once built
  return table;
}

// Phi(-z) and phi(z) = exp(-z^2/2)/sqrt(2 pi) for z >= 0, with one exponential.
inline void NormalTail(double z, double& Phi, double& phi, const TTailTable& T) {
  phi = kInvSqrt2Pi * FastExp(-0.5 * z * z);
  const double x = z * kInvSqrt2;
  if (!(x < kTailTableEnd)) {
    Phi = 0.5 * std::erfc(x);
    return;
  }
  const double f = x / kTailTableStep;
  const int i = static_cast<int>(f);
  const double t = f - i, h = kTailTableStep;
  const double t2 = t * t, t3 = t2 * t;
  const double R = (2 * t3 - 3 * t2 + 1) * T.R[i] + (t3 - 2 * t2 + t) * h * T.D[i] +
                   (-2 * t3 + 3 * t2) * T.R[i + 1] + (t3 - t2) * h * T.D[i + 1];
  // erfc(x) = R exp(-x^2), exp(-x^2) = sqrt(2 pi) phi.
  Phi = 0.5 * R * 2.5066282746310002 * phi;
}

// The channel-centre rule's five nodes of the emission interval with all
// that does not depend on the channel: aGauss(Ec, y, sl, su) times the
// node's weight and density, computed as aGauss computes it.
struct TCentreRule {
  struct TNode {
    double y, w;        // node, weight times count density
    double g[2], c[2];  // 1/s and 2 s/(sl + su) below (0) and above (1) y
    double s[2];
    double atNode;  // the density at y itself where a side has width 0
  } Node[5];
  TCentreRule(double J, double H, double kl, double dl, double ku, double du, double A, double t) {
    for (int k = 0; k < 5; ++k) {
      TNode& n = Node[k];
      n.y = J + H * kNode[k];
      n.w = kWeight[k] * (A * n.y + t);
      const double sl = kl * n.y + dl, su = ku * n.y + du;
      n.s[0] = sl;
      n.s[1] = su;
      for (int side = 0; side < 2; ++side) {
        n.g[side] = 1 / n.s[side];
        n.c[side] = 2 * n.s[side] / (sl + su);
      }
      n.atNode = sl + su > 0 ? 2 / (sl + su) * kInvSqrt2Pi : 0.0;
    }
  }
  // Sum over the nodes of weight * density * aGauss(Ec, ...).
  double Sum(double Ec) const {
    double sum = 0;
    for (const TNode& n : Node) {
      const int side = Ec <= n.y ? 0 : 1;
      double a = 0;
      if (!(n.s[side] > 0)) {
        a = Ec == n.y ? n.atNode : 0.0;
      } else {
        const double u = (Ec - n.y) * n.g[side];
        const double z = -0.5 * (u * u);
        if (z >= -707) {
          double er, p2n;
          FastExpSplit(z, er, p2n);
          a = er * (n.g[side] * (p2n * kInvSqrt2Pi)) * n.c[side];
        }
      }
      sum += n.w * a;
    }
    return sum;
  }
};

// Largest width change of one piece of the closed form, relative to the
// narrower width, and the bound of the pieces.
constexpr double kPieceWidthChange = 0.05;

}  // namespace

double IntegrateKernel(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                       double du, double A, double t) {
  const double Mid = (E1 + E2) / 2;
  const double wmin = std::min(2 * (kl * Mid + dl), 2 * (ku * Mid + du));
  const double ratio = (E2 - E1) / wmin;
  const int n =
      wmin > 0 && ratio < MaxKernelIntervals - 1 ? static_cast<int>(ratio) + 1 : MaxKernelIntervals;
  const double Delta = (E2 - E1) / n;
  const double Xc = (El + Eh) / 2;
  const double Xh = (Eh - El) / 2;
  const double Hk = Delta / 2;
  double total = 0;
  for (int k = 0; k < n; ++k) {
    const double Ck = E1 + (k + 0.5) * Delta;
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
      const double x = Xc + kNode[i] * Xh;
      for (int j = 0; j < 5; ++j) {
        const double y = Ck + kNode[j] * Hk;
        sum += kKernelWeight[i][j] * (A * y + t) * aGauss(x, y, kl * y + dl, ku * y + du);
      }
    }
    total += sum * Xh * Hk;
  }
  return kKernelFactor * total;
}

namespace {

// Primitives at v <= 0 of Phi(v/s) v^m (P) and of (v/s) phi(v/s) v^m (Q),
// m = 0, 1, 2, from Phi(v/s) and phi(v/s).
struct TPrimitives {
  double P[3], Q[3];
  TPrimitives(double v, double s, double Phi, double phi) {
    const double sphi = s * phi, v2 = v * v;
    P[0] = v * Phi + sphi;
    P[1] = 0.5 * ((v2 - s * s) * Phi + v * sphi);
    P[2] = (v2 * v * Phi + (v2 + 2 * s * s) * sphi) / 3;
    Q[0] = -sphi;
    Q[1] = -v * sphi + s * s * Phi;
    Q[2] = -(v2 + 2 * s * s) * sphi;
  }
};

}  // namespace

TClosedFormKernel::TClosedFormKernel(double E1, double E2, double kl, double dl, double ku,
                                     double du, double A, double t, int Pieces)
    : FPieces(std::clamp(Pieces, 1, MaxPieces)),
      FA(A),
      Ft(t),
      FMid((E1 + E2) / 2),
      FTotal(A / 2 * (E2 * E2 - E1 * E1) + t * (E2 - E1)),
      Fkl(kl),
      Fku(ku) {
  const double Delta = (E2 - E1) / FPieces;
  for (int k = 0; k < FPieces; ++k) {
    TPiece& P = FPiece[k];
    P.p = E1 + k * Delta;
    P.q = k + 1 == FPieces ? E2 : P.p + Delta;
    const double y = (P.p + P.q) / 2;
    P.s[0] = std::max(kl * y + dl, 0.0);
    P.s[1] = std::max(ku * y + du, 0.0);
    const double sum = P.s[0] + P.s[1];
    P.m = y;
    P.alpha = sum > 0 ? 2 * (kl * P.s[1] - ku * P.s[0]) / (sum * sum) : 0;
    for (int side = 0; side < 2; ++side) {
      P.c[side] = sum > 0 ? 2 * P.s[side] / sum : 0;
      P.K0[side] = P.c[side] * P.s[side] * kInvSqrt2Pi;
      P.K1[side] = -0.25 * P.c[side] * P.s[side] * P.s[side];
      P.beta[side] = P.s[side] > 0 ? (side == 0 ? kl : ku) * P.c[side] / P.s[side] : 0;
      const TPrimitives zero(0, P.s[side], 0.5, kInvSqrt2Pi);
      std::copy(zero.P, zero.P + 3, P.Zero[side].P);
      std::copy(zero.Q, zero.Q + 3, P.Zero[side].Q);
    }
    for (int j = 0; j < 3; ++j) {
      P.Hz[0][j] = P.alpha * P.Zero[0].P[j] - P.beta[0] * P.Zero[0].Q[j];
      P.Hz[1][j] = P.alpha * P.Zero[1].P[j] + P.beta[1] * P.Zero[1].Q[j];
    }
  }
}

int TClosedFormKernel::PiecesFor(double E1, double E2, double kl, double dl, double ku, double du) {
  const double Mid = (E1 + E2) / 2;
  const double s = std::min(kl * Mid + dl, ku * Mid + du);
  const double change = std::max(std::fabs(kl), std::fabs(ku)) * (E2 - E1);
  if (!(change > 0)) return 1;
  if (!(s > 0)) return MaxPieces;
  // No width changing by more than kPieceWidthChange of it over one piece.
  const double n = std::ceil(change / (kPieceWidthChange * s));
  return n < MaxPieces ? std::max(1, static_cast<int>(n)) : MaxPieces;
}

double TClosedFormKernel::Sum(double x, int Side) const {
  // With u = x - E' and F the distribution function of the asymmetric
  // Gaussian centred at 0 (cl Phi(u/sl) below 0, 1 - cu Phi(-u/su) above),
  // the count of a piece below x is
  //   Int rho(E') F(u) dE' = (A x + t) Int F du - A Int u F du
  // over u in [x - q, x - p], and the count above x the same with 1 - F.
  // The widths run linearly over the piece: to first order F changes by
  // (E' - m) G(u) with G = kl dF/dsl + ku dF/dsu = alpha Phi - beta (u/s) phi
  // on either side (alpha = 2 (kl su - ku sl)/(sl + su)^2, beta = k c/s),
  // whose integral against rho(E') (E' - m) is a polynomial of degree 2 in u
  // times these forms. The count below gains it, the count above loses it.
  double total = 0;
  const double a1 = FA * x + Ft;
  const TTailTable& table = TailTable();
  for (int k = 0; k < FPieces; ++k) {
    const TPiece& P = FPiece[k];
    const double sl = P.s[0], su = P.s[1], cl = P.c[0], cu = P.c[1];
    const double b1 = x - P.m;
    const double q[3] = {a1 * b1, -(a1 + FA * b1), FA};
    // The first-order primitives from below and from above, the latter in
    // w = -u with the polynomial in -w.
    const auto lower = [&](const double* Pm, const double* Qm) {
      return q[0] * (P.alpha * Pm[0] - P.beta[0] * Qm[0]) +
             q[1] * (P.alpha * Pm[1] - P.beta[0] * Qm[1]) +
             q[2] * (P.alpha * Pm[2] - P.beta[0] * Qm[2]);
    };
    const auto upper = [&](const double* Pm, const double* Qm) {
      return q[0] * (P.alpha * Pm[0] + P.beta[1] * Qm[0]) -
             q[1] * (P.alpha * Pm[1] + P.beta[1] * Qm[1]) +
             q[2] * (P.alpha * Pm[2] + P.beta[1] * Qm[2]);
    };
    // Both forms at 0, for an end above x.
    const auto atZero = [&] {
      const double H0l = sl > 0 ? q[0] * P.Hz[0][0] + q[1] * P.Hz[0][1] + q[2] * P.Hz[0][2] : 0;
      const double H0u = su > 0 ? q[0] * P.Hz[1][0] - q[1] * P.Hz[1][1] + q[2] * P.Hz[1][2] : 0;
      return H0l + H0u;
    };
    double Z0[2], Z1[2], H[2];
    const double u[2] = {x - P.q, x - P.p};
    const double H0 = u[1] > 0 ? atZero() : 0;  // u[1] >= u[0]
    for (int e = 0; e < 2; ++e) {
      const double ue = u[e];
      if (ue <= 0) {
        double Phi = 0, phi = 0;
        if (sl > 0) NormalTail(-ue / sl, Phi, phi, table);
        const TPrimitives T = sl > 0 ? TPrimitives(ue, sl, Phi, phi) : TPrimitives(0, 0, 0, 0);
        H[e] = sl > 0 ? lower(T.P, T.Q) : 0;
        if (Side == 0) {
          Z0[e] = cl * T.P[0];
          Z1[e] = cl * T.P[1];
        } else {
          // 1 - F below 0, continuous with the form above at 0.
          Z0[e] = ue - cl * T.P[0] + P.K0[0] - P.K0[1];
          Z1[e] = 0.5 * ue * ue - cl * T.P[1] + P.K1[0] + P.K1[1];
        }
      } else {
        double Phi = 0, phi = 0;
        if (su > 0) NormalTail(ue / su, Phi, phi, table);
        const TPrimitives T = su > 0 ? TPrimitives(-ue, su, Phi, phi) : TPrimitives(0, 0, 0, 0);
        H[e] = H0 - (su > 0 ? upper(T.P, T.Q) : 0);
        if (Side == 0) {
          Z0[e] = P.K0[0] + ue + cu * T.P[0] - P.K0[1];
          Z1[e] = P.K1[0] + 0.5 * ue * ue - cu * T.P[1] + P.K1[1];
        } else {
          Z0[e] = -cu * T.P[0];
          Z1[e] = cu * T.P[1];
        }
      }
    }
    const double zeroth = a1 * (Z0[1] - Z0[0]) - FA * (Z1[1] - Z1[0]);
    const double first = H[1] - H[0];
    total += Side == 0 ? zeroth + first : zeroth - first;
  }
  return total;
}

double TClosedFormKernel::Cumulative(double x) const { return Sum(x, 0); }

double TClosedFormKernel::Boundary(double x) const { return Sum(x, x < FMid ? 0 : 1); }

double TClosedFormKernel::Between(double El, double Bl, double Eh, double Bh) const {
  const bool lowUpper = !(El < FMid), highUpper = !(Eh < FMid);
  if (lowUpper) return Bl - Bh;    // counts above El less those above Eh
  if (!highUpper) return Bh - Bl;  // counts below Eh less those below El
  return FTotal - Bh - Bl;         // the rest between the two
}

void AddToSpectrum(const TaGauss& G1, const TaGauss& G2, double a, double b, int Row, int Iso,
                   int Z, bool& Overflow, TKernelRule Rule) {
  Overflow = false;
  TaGauss g1(G1), g2(G2);
  if (g1.E0 > g2.E0) {
    std::swap(g1, g2);
    std::swap(a, b);
  }
  double m = g2.E0 - g1.E0;
  if (m < 0.1) {
    g1.E0 -= 0.1;
    m = g2.E0 - g1.E0;
  }
  if (Calc->Accuracy == 2) {
    g1.SetDelta(g1.E0);
    g2.SetDelta(g2.E0);
  }
  const int ch1 = ToChannel(Setup->RChannel(g1.E0, Z));
  const int ch2 = ToChannel(Setup->RChannel(g2.E0, Z));

  // Linear models over the emission energy E'.
  const double E1 = g1.E0, E2 = g2.E0;
  const double kl = (g2.slow - g1.slow) / m, dl = g1.slow - kl * E1;
  const double ku = (g2.sup - g1.sup) / m, du = g1.sup - ku * E1;
  const double A = (b - a) / (m * m), t = a / m - A * E1;
  const double w = std::max({g1.slow, g1.sup, g2.slow, g2.sup});

  const double aZ = SlopeOf(Z);
  const int s5 = WidthInChannels(5, w, aZ);
  const int s3 = WidthInChannels(3, w, aZ);
  // The low accuracy fills three widths and has no band of double integrals.
  const int spread = Calc->Accuracy == 1 ? s3 : s5;
  int first = ToChannel(static_cast<double>(ch1) - spread);
  int last = ToChannel(static_cast<double>(ch2) + spread);
  const int innerFirst = ToChannel(static_cast<double>(ch1) - s3);
  const int innerLast = ToChannel(static_cast<double>(ch2) + s3);

  first = std::max(first, ToChannel(Setup->RChannel(Calc->EMin, Z)));
  if (first > MaxSpectrumChannel) {
    Overflow = true;
    return;
  }
  if (last > MaxSpectrumChannel - 1) {
    last = MaxSpectrumChannel - 1;
    Overflow = true;
  }

  TSpectrum* element = nullptr;
  TSpectrum* isotope = nullptr;
  if (Row >= 1 && Row <= MaxSpectrumZ) {
    if (Calc->ElementSpectrum) element = SpectrumElements[Row][0];
    if (Calc->IsotopeSpectrum && Iso >= 1 && Iso <= MaxSpectrumIsotopes)
      isotope = SpectrumElements[Row][Iso];
  }
  Extend(Spectrum, last);
  if (Spectrum != nullptr) {
    Extend(element, Spectrum->HighChannel());
    Extend(isotope, Spectrum->HighChannel());
  }

  const TSensitivity& sensitivity = Setup->DetectorSensitivity;
  const bool closedForm = Rule == TKernelRule::ClosedForm && Calc->Accuracy == 0 && w >= 0.001;
  const TClosedFormKernel kernel(
      E1, E2, kl, dl, ku, du, A, t,
      closedForm ? TClosedFormKernel::PiecesFor(E1, E2, kl, dl, ku, du) : 1);
  const double J = (E1 + E2) / 2, H = (E2 - E1) / 2;
  const TCentreRule centre(J, H, kl, dl, ku, du, A, t);
  double El = Setup->Energy(first, Z);
  double Bl = closedForm ? kernel.Boundary(El) : 0;
  for (int i = first; i <= last; ++i) {
    const double Eh = Setup->Energy(i + 1, Z);
    const double Ec = (El + Eh) / 2;
    double h = 0;
    if (w < 0.001) {
      // Both ends are deltas: the count density over the channel's overlap
      // with the emission interval.
      if ((E1 <= El && El <= E2) || (El <= E1 && E1 <= Eh)) {
        double v[4] = {E1, E2, El, Eh};
        std::sort(v, v + 4);
        const double l = v[1], u = v[2];
        h = A / 2 * (u * u - l * l) + t * (u - l);
      }
    } else if (closedForm) {
      const double Bh = kernel.Boundary(Eh);
      h = kernel.Between(El, Bl, Eh, Bh);
      Bl = Bh;
    } else if (Calc->Accuracy == 0 && i >= innerFirst && i <= innerLast) {
      h = IntegrateKernel(El, Eh, E1, E2, kl, dl, ku, du, A, t);
    } else {
      // Channel-centre rule: the emission interval by five points, the
      // channel by its centre.
      h = (Eh - El) * H * centre.Sum(Ec);
    }
    if (sensitivity.NumPoints() > 0) h *= sensitivity.Sensitivity(Ec);
    AddToChannel(Spectrum, i, h);
    AddToChannel(element, i, h);
    AddToChannel(isotope, i, h);
    El = Eh;
  }
}

void AccumulateSlabRecords(const std::vector<TSlabRecord>& Records, std::size_t First,
                           TKernelRule Rule, bool& Overflow) {
  Overflow = false;
  for (std::size_t i = First; i < Records.size(); ++i) {
    const TSlabRecord& r = Records[i];
    bool overflow = false;
    AddToSpectrum(r.G1, r.G2, r.a, r.b, r.Row, r.Iso, r.Z, overflow, Rule);
    if (overflow) Overflow = true;
  }
}
