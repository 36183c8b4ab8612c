#include "simulation/SpectrumAccumulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/FastExp.h"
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

double SlopeOf(const TSetup& Setup, int Z) {
  const TCalibration& cal = Setup.Calibration;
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

// R(x) = erfc(x) exp(x^2) on [0, kTailTableEnd] by cubic Hermite
// interpolation of a table with its exact derivative R' = 2 x R - 2/sqrt(pi);
// relative error below 1e-10.
constexpr double kTailTableStep = 1.0 / 64;
constexpr int kTailTablePoints = 385;  // up to x = 6
constexpr double kTailTableEnd = (kTailTablePoints - 1) * kTailTableStep;

struct TTailTable {
  // The cubic of interval i in t = x/step - i: C[i][0] + t (C[i][1] + ...).
  double C[kTailTablePoints - 1][4];
  TTailTable() {
    double R[kTailTablePoints], D[kTailTablePoints];
    for (int i = 0; i < kTailTablePoints; ++i) {
      const double x = i * kTailTableStep;
      R[i] = std::erfc(x) * std::exp(x * x);
      D[i] = (2 * x * R[i] - k2OverSqrtPi) * kTailTableStep;
    }
    for (int i = 0; i + 1 < kTailTablePoints; ++i) {
      C[i][0] = R[i];
      C[i][1] = D[i];
      C[i][2] = -3 * R[i] - 2 * D[i] + 3 * R[i + 1] - D[i + 1];
      C[i][3] = 2 * R[i] + D[i] - 2 * R[i + 1] + D[i + 1];
    }
  }
};

const TTailTable& TailTable() {
  static const TTailTable table;  // read only once built
  return table;
}

// Phi(-z) for x = z/sqrt(2) >= 0 from phi(z) = exp(-z^2/2)/sqrt(2 pi).
inline double TailFromDensity(double x, double phi, const TTailTable& T) {
  if (!(x < kTailTableEnd)) return 0.5 * std::erfc(x);
  const double f = x * (1 / kTailTableStep);
  const int i = static_cast<int>(f);
  const double t = f - i;
  const double* c = T.C[i];
  const double R = c[0] + t * (c[1] + t * (c[2] + t * c[3]));
  // erfc(x) = R exp(-x^2), exp(-x^2) = sqrt(2 pi) phi; Phi(-z) = erfc(x)/2.
  constexpr double kHalfSqrt2Pi = 0.5 * kSqrt2Pi;
  return R * (kHalfSqrt2Pi * phi);
}

// Phi(-z) and phi(z) for z >= 0, with one exponential.
inline void NormalTail(double z, double& Phi, double& phi, const TTailTable& T) {
  phi = kInvSqrt2Pi * FastExp(-0.5 * z * z);
  Phi = TailFromDensity(z * kInvSqrt2, phi, T);
}

// The channel-centre rule's five nodes of the emission interval with all
// that does not depend on the channel: aGauss(Ec, y, sl, su) times the
// node's weight and density, computed as aGauss computes it.
struct TCentreRule {
  struct TNode {
    double y = 0, w = 0;          // node, weight times count density
    double g[2] = {}, c[2] = {};  // 1/s and 2 s/(sl + su) below (0) and above (1) y
    double s[2] = {};
    double atNode = 0;  // the density at y itself where a side has width 0
  } Node[5];
  TCentreRule() = default;  // no nodes: set before use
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

// Smallest density carried from one boundary to the next by products. The
// ratio of a density above it cannot overflow: |z| < 36 bounds its exponent
// -z h g - (h g)^2/2 by 648.
constexpr double kCarriedDensityMin = 1e-280;

// Largest width change of one piece of the closed form, relative to the
// narrower width. The error of a piece is of second order in that change and
// grows with the fourth power of the distance from the piece in widths: at
// 5 % a wide slab at the rear of a film leaves the foot of its edge 0.2 %
// low three widths below it, at 2.5 % 0.08 %.
constexpr double kPieceWidthChange = TClosedFormKernel::DefaultPieceWidthChange;

// The low accuracy: the band of its spread in widths of each side (4 widths
// leave out 3e-5 of a slab's counts), and the width change of its pieces.
constexpr double kLowAccuracyBand = 4;
constexpr double kLowAccuracyPieceWidthChange = 0.1;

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

// out[i + j] += f a[i] b[j] for i < NA, j < NB, i + j < NOut.
template <int NOut, int NA, int NB>
inline void AddProduct(double* out, const double* a, const double* b, double f) {
  for (int i = 0; i < NA; ++i) {
    const double fa = f * a[i];
    for (int j = 0; j < NB && i + j < NOut; ++j) out[i + j] += fa * b[j];
  }
}

// A form in Phi and psi = s phi: polynomials of u of degrees 3 and 2.
struct TPrimitiveForm {
  double Phi[4] = {}, Psi[3] = {};
};

// Primitives at v <= 0 of Phi(v/s) v^m (P) and of (v/s) phi(v/s) v^m (Q),
// m = 0, 1, 2, as forms in Phi(v/s) and psi = s phi(v/s):
//   P0 = v Phi + psi, P1 = ((v^2 - s^2) Phi + v psi)/2,
//   P2 = (v^3 Phi + (v^2 + 2 s^2) psi)/3,
//   Q0 = -psi, Q1 = s^2 Phi - v psi, Q2 = -(v^2 + 2 s^2) psi,
// in u = v (Sign 1, below the maximum) or u = -v (Sign -1, above it).
// All zero for s = 0.
struct TPrimitiveForms {
  TPrimitiveForm P[3], Q[3];
  TPrimitiveForms(double s, double Sign) {
    if (!(s > 0)) return;
    const double s2 = s * s;
    P[0].Phi[1] = Sign;
    P[0].Psi[0] = 1;
    P[1].Phi[0] = -0.5 * s2;
    P[1].Phi[2] = 0.5;
    P[1].Psi[1] = 0.5 * Sign;
    P[2].Phi[3] = Sign / 3;
    P[2].Psi[0] = 2 * s2 / 3;
    P[2].Psi[2] = 1.0 / 3;
    Q[0].Psi[0] = -1;
    Q[1].Phi[0] = s2;
    Q[1].Psi[1] = -Sign;
    Q[2].Psi[0] = -2 * s2;
    Q[2].Psi[2] = -1;
  }
};

// The primitives at v = 0 (Phi = 1/2, phi = 1/sqrt(2 pi)).
struct TPrimitivesAtZero {
  double P[3], Q[3];
  explicit TPrimitivesAtZero(double s) {
    const double sphi = s * kInvSqrt2Pi;
    P[0] = sphi;
    P[1] = -0.25 * s * s;
    P[2] = 2 * s * s * sphi / 3;
    Q[0] = -sphi;
    Q[1] = 0.5 * s * s;
    Q[2] = -2 * s * s * sphi;
  }
};

inline double Poly3(const double* c, double u) { return c[0] + u * (c[1] + u * c[2]); }
inline double Poly5(const double* c, double u) {
  return c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4])));
}
inline double Poly6(const double* c, double u) {
  return c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * (c[4] + u * c[5]))));
}

}  // namespace

TClosedFormKernel::TClosedFormKernel(double E1, double E2, double kl, double dl, double ku,
                                     double du, double A, double t, int Pieces)
    : FPieces(std::clamp(Pieces, 1, MaxPieces)),
      FMid((E1 + E2) / 2),
      FTotal(A / 2 * (E2 * E2 - E1 * E1) + t * (E2 - E1)) {
  // With u = x - E' and F the distribution function of the asymmetric
  // Gaussian centred at 0 (cl Phi(u/sl) below 0, 1 - cu Phi(-u/su) above),
  // the count of a piece below x is
  //   Int rho(E') F(u) dE' = (A x + t) Int F du - A Int u F du
  // over u in [x - q, x - p], and the count above x the same with 1 - F.
  // The widths run linearly over the piece: to first order F changes by
  // (E' - m) G(u) with G = kl dF/dsl + ku dF/dsu = alpha Phi - beta (u/s) phi
  // on either side (alpha = 2 (kl su - ku sl)/(sl + su)^2, beta = k c/s),
  // whose integral against rho(E') (E' - m) is q0 + q1 u + q2 u^2 (q0 = a1
  // b1, q1 = -(a1 + A b1), q2 = A, a1 = A x + t, b1 = x - m) times these
  // primitives. The count below gains it, the count above loses it. Each
  // end's share is written as a form in u = x - e, in which a1 and b1 are
  // linear: a1 = A u + A e + t, b1 = u + e - m.
  const double Delta = (E2 - E1) / FPieces;
  for (int k = 0; k < FPieces; ++k) {
    TPiece& P = FPiece[k];
    P.p = E1 + k * Delta;
    P.q = k + 1 == FPieces ? E2 : P.p + Delta;
    const double m = (P.p + P.q) / 2;
    const double sl = std::max(kl * m + dl, 0.0), su = std::max(ku * m + du, 0.0);
    P.s[0] = sl;
    P.s[1] = su;
    P.g[0] = sl > 0 ? 1 / sl : 0;
    P.g[1] = su > 0 ? 1 / su : 0;
    P.gx[0] = P.g[0] * kInvSqrt2;
    P.gx[1] = P.g[1] * kInvSqrt2;
    const double sum = sl + su;
    const double alpha = sum > 0 ? 2 * (kl * su - ku * sl) / (sum * sum) : 0;
    const double c[2] = {sum > 0 ? 2 * sl / sum : 0, sum > 0 ? 2 * su / sum : 0};
    const double K0l = c[0] * sl * kInvSqrt2Pi, K0u = c[1] * su * kInvSqrt2Pi;
    const double K1l = -0.25 * c[0] * sl * sl, K1u = -0.25 * c[1] * su * su;
    const double beta[2] = {sl > 0 ? kl * c[0] / sl : 0, su > 0 ? ku * c[1] / su : 0};
    const TPrimitivesAtZero zl(sl), zu(su);
    double Hz[2][3];
    for (int j = 0; j < 3; ++j) {
      Hz[0][j] = sl > 0 ? alpha * zl.P[j] - beta[0] * zl.Q[j] : 0;
      Hz[1][j] = su > 0 ? alpha * zu.P[j] + beta[1] * zu.Q[j] : 0;
    }
    const TPrimitiveForms forms[2] = {TPrimitiveForms(sl, 1), TPrimitiveForms(su, -1)};
    // The first-order forms alpha P_j +- beta Q_j of either side, the same
    // for both ends.
    TPrimitiveForm G[2][3];
    for (int up = 0; up < 2; ++up) {
      if (!(P.s[up] > 0)) continue;
      const TPrimitiveForms& f = forms[up];
      const double b = up == 0 ? -beta[0] : beta[1];
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 4; ++i) G[up][j].Phi[i] = alpha * f.P[j].Phi[i] + b * f.Q[j].Phi[i];
        for (int i = 0; i < 3; ++i) G[up][j].Psi[i] = alpha * f.P[j].Psi[i] + b * f.Q[j].Psi[i];
      }
    }
    for (int end = 0; end < 2; ++end) {
      const double e = end == 0 ? P.p : P.q;
      const double a1[2] = {A * e + t, A};
      const double b1[2] = {e - m, 1};
      const double q[3][3] = {{a1[0] * b1[0], a1[0] + a1[1] * b1[0], a1[1]},
                              {-(a1[0] + A * b1[0]), -(a1[1] + A), 0},
                              {A, 0, 0}};
      const int qn[3] = {3, 2, 1};
      // L = a1 (u + K0l - K0u) - A (u^2/2 + K1l + K1u); H0 the first-order
      // form at u = 0 of both sides.
      double L[3] = {}, H0[3] = {};
      const double z0[2] = {K0l - K0u, 1};
      AddProduct<3, 2, 2>(L, a1, z0, 1);
      L[0] -= A * (K1l + K1u);
      L[2] -= 0.5 * A;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < qn[j]; ++i)
          H0[i] += q[j][i] * (Hz[0][j] + (j == 1 ? -1 : 1) * Hz[1][j]);
      for (int up = 0; up < 2; ++up) {
        TForm& F = P.Form[end][up];
        std::fill(F.Phi, F.Phi + 6, 0.0);
        std::fill(F.Psi, F.Psi + 5, 0.0);
        const TPrimitiveForms& f = forms[up];
        const double cs = c[up];
        if (P.s[up] > 0) {
          // Below: a1 cl P0 - A cl P1 + H; above: a1 cu P0 + A cu P1 - H',
          // H = sum q_j (alpha P_j - beta Q_j), H' = q0 (alpha P0 + beta Q0)
          // - q1 (alpha P1 + beta Q1) + q2 (alpha P2 + beta Q2).
          const double sign = up == 0 ? 1 : -1;
          AddProduct<6, 2, 4>(F.Phi, a1, f.P[0].Phi, cs);
          AddProduct<5, 2, 3>(F.Psi, a1, f.P[0].Psi, cs);
          for (int i = 0; i < 4; ++i) F.Phi[i] -= sign * A * cs * f.P[1].Phi[i];
          for (int i = 0; i < 3; ++i) F.Psi[i] -= sign * A * cs * f.P[1].Psi[i];
          const TPrimitiveForm* g = G[up];
          const double w0 = up == 0 ? 1 : -1, w1 = 1, w2 = w0;
          AddProduct<6, 3, 4>(F.Phi, q[0], g[0].Phi, w0);
          AddProduct<5, 3, 3>(F.Psi, q[0], g[0].Psi, w0);
          AddProduct<6, 2, 4>(F.Phi, q[1], g[1].Phi, w1);
          AddProduct<5, 2, 3>(F.Psi, q[1], g[1].Psi, w1);
          AddProduct<6, 1, 4>(F.Phi, q[2], g[2].Phi, w2);
          AddProduct<5, 1, 3>(F.Psi, q[2], g[2].Psi, w2);
        }
        for (int i = 0; i < 5; ++i) F.PsiS[i] = P.s[up] * F.Psi[i];
        for (int i = 0; i < 3; ++i) {
          F.Const[0][i] = up == 0 ? 0 : L[i] + H0[i];
          F.Const[1][i] = up == 0 ? L[i] : -H0[i];
        }
      }
    }
  }
}

int TClosedFormKernel::PiecesFor(double E1, double E2, double kl, double dl, double ku, double du,
                                 double WidthChange) {
  const double Mid = (E1 + E2) / 2;
  const double s = std::min(kl * Mid + dl, ku * Mid + du);
  const double change = std::max(std::fabs(kl), std::fabs(ku)) * (E2 - E1);
  if (!(change > 0)) return 1;
  if (!(s > 0)) return MaxPieces;
  // No width changing by more than kPieceWidthChange of it over one piece.
  const double n = std::ceil(change / (WidthChange * s));
  return n < MaxPieces ? std::max(1, static_cast<int>(n)) : MaxPieces;
}

double TClosedFormKernel::Sum(double x, int Side) const {
  double total = 0;
  const TTailTable& table = TailTable();
  const double sign = Side == 0 ? 1 : -1;
  for (int k = 0; k < FPieces; ++k) {
    const TPiece& P = FPiece[k];
    const double u[2] = {x - P.p, x - P.q};
    double v[2];
    for (int end = 0; end < 2; ++end) {
      const double ue = u[end];
      const int up = ue > 0 ? 1 : 0;
      const TForm& F = P.Form[end][up];
      v[end] = Poly3(F.Const[Side], ue);
      const double s = P.s[up];
      if (s > 0) {
        double Phi = 0, phi = 0;
        NormalTail(std::fabs(ue) * P.g[up], Phi, phi, table);
        v[end] += sign * (Poly6(F.Phi, ue) * Phi + Poly5(F.PsiS, ue) * phi);
      }
    }
    total += v[0] - v[1];
  }
  return total;
}

TClosedFormKernel::TStepper::TStepper(const TClosedFormKernel& Kernel, double x0, double h)
    : FK(Kernel), FX0(x0), Fh(h) {
  for (int k = 0; k < FK.FPieces; ++k)
    for (int up = 0; up < 2; ++up) {
      const double g = FK.FPiece[k].g[up];
      FKappa[k][up] = FastExp(-(h * g) * (h * g));
      FEnd[k][up] = {-1, 0, 0};
    }
}

namespace {

// The first j in [Lo, Hi) for which Holds(j), Hi if none; Holds turns true
// once and stays so.
template <class TPredicate>
int FirstWhere(int Lo, int Hi, TPredicate Holds) {
  while (Lo < Hi) {
    const int mid = Lo + (Hi - Lo) / 2;
    if (Holds(mid))
      Hi = mid;
    else
      Lo = mid + 1;
  }
  return Lo;
}

}  // namespace

namespace {

// The two ends of a piece side by side: the compiler's vector of two
// doubles (packed SSE2 on x86-64), whose lanes round as the scalar
// operations do.
using TPair = double __attribute__((vector_size(16)));

// Poly3, Poly5 and Poly6 in both lanes.
inline TPair Poly3(const TPair* c, TPair u) { return c[0] + u * (c[1] + u * c[2]); }
inline TPair Poly5(const TPair* c, TPair u) {
  return c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4])));
}
inline TPair Poly6(const TPair* c, TPair u) {
  return c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * (c[4] + u * c[5]))));
}

// The density at u of an end with inverse width g: carried on from the
// density phi of the previous boundary and the ratio rho, or computed afresh
// where phi is not above kCarriedDensityMin; rho becomes the next ratio.
inline double NextDensity(double phi, double& rho, double u, double g, double h, double kappa) {
  if (phi > kCarriedDensityMin) {
    const double d = phi * rho;
    rho *= kappa;
    return d;
  }
  const double z = u * g;
  rho = FastExp(-0.5 * (2 * u * h + h * h) * g * g);
  return kInvSqrt2Pi * FastExp(-0.5 * z * z);
}

}  // namespace

template <int Side>
void TClosedFormKernel::TStepper::Run(int k, int j0, int j1, int Up0, int Up1, double* B) {
  // B[0] belongs to boundary j0. Over the run neither the side of the
  // boundaries nor the side of u at either end changes; lane 0 is the lower
  // end of the piece, lane 1 the upper one. A side of width 0 has forms of
  // zeros in Phi and psi, so that it adds nothing.
  constexpr double sign = Side == 0 ? 1 : -1;
  constexpr double kHalfSqrt2Pi = 0.5 * kSqrt2Pi;
  const TTailTable& table = TailTable();
  const TPiece& P = FK.FPiece[k];
  const TForm& F0 = P.Form[0][Up0];
  const TForm& F1 = P.Form[1][Up1];
  TPair cConst[3], cPhi[6], cPsi[5];
  for (int i = 0; i < 3; ++i) cConst[i] = TPair{F0.Const[Side][i], F1.Const[Side][i]};
  for (int i = 0; i < 6; ++i) cPhi[i] = TPair{F0.Phi[i], F1.Phi[i]};
  for (int i = 0; i < 5; ++i) cPsi[i] = TPair{F0.PsiS[i], F1.PsiS[i]};
  const TPair at = {P.p, P.q};
  const TPair g = {P.g[Up0], P.g[Up1]}, gx = {P.gx[Up0], P.gx[Up1]};
  const TPair kappa = {FKappa[k][Up0], FKappa[k][Up1]};
  // |u| = u times the sign of u's side.
  const TPair uSign = {Up0 != 0 ? 1.0 : -1.0, Up1 != 0 ? 1.0 : -1.0};
  // A density carried over from the previous run of the same side.
  const TEnd& e0 = FEnd[k][0];
  const TEnd& e1 = FEnd[k][1];
  TPair phi = {e0.Up == Up0 ? e0.phi : 0, e1.Up == Up1 ? e1.phi : 0};
  TPair rho = {e0.rho, e1.rho};
  for (int j = j0; j < j1; ++j) {
    const double x = FX0 + j * Fh;
    const TPair u = TPair{x, x} - at;
    TPair v = Poly3(cConst, u);
    // phi(u + h)/phi(u) = exp(-(2 u h + h^2) g^2/2), and that ratio changes
    // by exp(-h^2 g^2) from one boundary to the next. A density that
    // underflowed (a narrow piece far from a band set by a wide one) cannot
    // be carried on by products: it is computed afresh until it is a normal
    // number again.
    TPair d;
    const auto carried = phi > kCarriedDensityMin;
    if ((carried[0] & carried[1]) != 0) {
      d = phi * rho;
      rho *= kappa;
    } else {
      double r0 = rho[0], r1 = rho[1];
      const double d0 = NextDensity(phi[0], r0, u[0], g[0], Fh, kappa[0]);
      const double d1 = NextDensity(phi[1], r1, u[1], g[1], Fh, kappa[1]);
      d = TPair{d0, d1};
      rho = TPair{r0, r1};
    }
    phi = d;
    const TPair xt = (u * uSign) * gx;
    TPair Phi;
    const auto inTable = xt < kTailTableEnd;
    if ((inTable[0] & inTable[1]) != 0) {
      // TailFromDensity in both lanes.
      const TPair f = xt * (1 / kTailTableStep);
      const int i0 = static_cast<int>(f[0]), i1 = static_cast<int>(f[1]);
      const TPair t = f - TPair{static_cast<double>(i0), static_cast<double>(i1)};
      const double* c0 = table.C[i0];
      const double* c1 = table.C[i1];
      const TPair R =
          TPair{c0[0], c1[0]} +
          t * (TPair{c0[1], c1[1]} + t * (TPair{c0[2], c1[2]} + t * TPair{c0[3], c1[3]}));
      Phi = R * (kHalfSqrt2Pi * d);
    } else {
      Phi = TPair{TailFromDensity(xt[0], d[0], table), TailFromDensity(xt[1], d[1], table)};
    }
    v += sign * (Poly6(cPhi, u) * Phi + Poly5(cPsi, u) * d);
    B[j - j0] += v[0] - v[1];
  }
  FEnd[k][0] = {Up0, phi[0], rho[0]};
  FEnd[k][1] = {Up1, phi[1], rho[1]};
}

void TClosedFormKernel::TStepper::Boundaries(int j0, int n, double* B) {
  std::fill(B, B + n, 0.0);
  const int j1 = j0 + n;
  auto X = [this](int j) { return FX0 + j * Fh; };
  // Side 1 (the count above x) from the middle of the interval on.
  const int jm = FirstWhere(j0, j1, [&](int j) { return !(X(j) < FK.FMid); });
  for (int k = 0; k < FK.FPieces; ++k) {
    const TPiece& P = FK.FPiece[k];
    // u > 0 at the lower end from jp on, at the upper end from jq on.
    const int jp = FirstWhere(j0, j1, [&](int j) { return X(j) - P.p > 0; });
    const int jq = FirstWhere(jp, j1, [&](int j) { return X(j) - P.q > 0; });
    int cut[5] = {j0, jm, jp, jq, j1};
    std::sort(cut, cut + 5);
    for (int c = 0; c < 4; ++c) {
      const int a = cut[c], b = cut[c + 1];
      if (a == b) continue;
      const int up0 = a >= jp ? 1 : 0, up1 = a >= jq ? 1 : 0;
      if (a < jm)
        Run<0>(k, a, b, up0, up1, B + (a - j0));
      else
        Run<1>(k, a, b, up0, up1, B + (a - j0));
    }
  }
}

void TClosedFormKernel::TStepper::Channels(int j0, int n, double* B, double* h) {
  if (j0 == 0) {
    Boundaries(0, n + 1, B);
  } else {
    B[0] = FLast;
    Boundaries(j0 + 1, n, B + 1);
  }
  FLast = B[n];
  // As Between: below the middle counts below the boundaries, above it
  // counts above them, the channel across it the rest. The exact count is
  // never negative; differences of boundary values in the far tails may
  // round below zero.
  const int jm = FirstWhere(j0, j0 + n + 1, [&](int j) { return !(FX0 + j * Fh < FK.FMid); });
  const int below = std::clamp(jm - j0 - 1, 0, n);
  int i = 0;
  for (; i < below; ++i) h[i] = std::max(B[i + 1] - B[i], 0.0);
  if (i < n && j0 + i < jm) {
    h[i] = std::max(FK.FTotal - B[i + 1] - B[i], 0.0);
    ++i;
  }
  for (; i < n; ++i) h[i] = std::max(B[i] - B[i + 1], 0.0);
}

double TClosedFormKernel::Cumulative(double x) const { return Sum(x, 0); }

double TClosedFormKernel::Boundary(double x) const { return Sum(x, x < FMid ? 0 : 1); }

double TClosedFormKernel::Between(double El, double Bl, double Eh, double Bh) const {
  const bool lowUpper = !(El < FMid), highUpper = !(Eh < FMid);
  if (lowUpper) return Bl - Bh;    // counts above El less those above Eh
  if (!highUpper) return Bh - Bl;  // counts below Eh less those below El
  return FTotal - Bh - Bl;         // the rest between the two
}

namespace {

// Channels spread at a time.
constexpr int kChunkChannels = 256;

// Channels Start .. Start + n - 1 into every spectrum that takes them.
void AddChunk(const std::array<TSpectrum*, 3>& Into, int Start, const double* h, int n) {
  for (TSpectrum* S : Into)
    if (S != nullptr) S->AddToData(Start, h, n);
}

// Channels First .. Last of the closed form on a linear calibration (channel
// i from Efirst + (i - First) step to the next boundary), boundary values
// by the stepper.
void SpreadStepped(const TClosedFormKernel& Kernel, double Efirst, double Step, int First, int Last,
                   const TSensitivity& Sensitivity, const std::array<TSpectrum*, 3>& Into) {
  TClosedFormKernel::TStepper stepper(Kernel, Efirst, Step);
  double B[kChunkChannels + 1], chunk[kChunkChannels];
  for (int start = First; start <= Last; start += kChunkChannels) {
    const int n = std::min(kChunkChannels, Last - start + 1), j = start - First;
    stepper.Channels(j, n, B, chunk);
    if (Sensitivity.NumPoints() > 0)
      for (int c = 0; c < n; ++c) {
        const double El = Efirst + (j + c) * Step, Eh = Efirst + (j + c + 1) * Step;
        chunk[c] *= Sensitivity.Sensitivity((El + Eh) / 2);
      }
    AddChunk(Into, start, chunk, n);
  }
}

}  // namespace

void AddToSpectrum(const TRunSpectra& Into, const TaGauss& G1, const TaGauss& G2, double a,
                   double b, int Row, int Iso, int Z, bool& Overflow, TKernelRule Rule) {
  const TSetup* Setup = &Into.Setup;
  const TCalc* Calc = &Into.Calc;
  TSpectrum* Spectrum = Into.Total;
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

  const double aZ = SlopeOf(*Setup, Z);
  const int s5 = WidthInChannels(5, w, aZ);
  const int s3 = WidthInChannels(3, w, aZ);
  // The closed form spreads both accuracies; the low one over fewer widths
  // with coarser pieces (it is meant for wide slabs and 1 %).
  const bool low = Calc->Accuracy == 1;
  const double band = low ? kLowAccuracyBand : 5;
  const bool closedForm =
      Rule == TKernelRule::ClosedForm && (Calc->Accuracy == 0 || low) && w >= 0.001;
  // The closed form fills five widths of each side (four at the low
  // accuracy); the earlier rules three widths at the low accuracy, with no
  // band of double integrals, and five widths otherwise.
  const int spreadLow = closedForm ? WidthInChannels(band, std::max(g1.slow, g2.slow), aZ)
                        : Calc->Accuracy == 1 ? s3
                                              : s5;
  const int spreadUp = closedForm            ? WidthInChannels(band, std::max(g1.sup, g2.sup), aZ)
                       : Calc->Accuracy == 1 ? s3
                                             : s5;
  int first = ToChannel(static_cast<double>(ch1) - spreadLow);
  int last = ToChannel(static_cast<double>(ch2) + spreadUp);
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
    if (Calc->ElementSpectrum && Into.Elements != nullptr) element = (*Into.Elements)[Row][0];
    if (Calc->IsotopeSpectrum && Into.Elements != nullptr && Iso >= 1 && Iso <= MaxSpectrumIsotopes)
      isotope = (*Into.Elements)[Row][Iso];
  }
  Extend(Spectrum, last);
  if (Spectrum != nullptr) {
    Extend(element, Spectrum->HighChannel());
    Extend(isotope, Spectrum->HighChannel());
  }

  const TSensitivity& sensitivity = Setup->DetectorSensitivity;
  const double change = low ? kLowAccuracyPieceWidthChange : kPieceWidthChange;
  const TClosedFormKernel kernel(
      E1, E2, kl, dl, ku, du, A, t,
      closedForm ? TClosedFormKernel::PiecesFor(E1, E2, kl, dl, ku, du, change) : 1);
  const double J = (E1 + E2) / 2, H = (E2 - E1) / 2;
  // The channel-centre rule only where it spreads.
  TCentreRule centre;
  if (!closedForm && !(w < 0.001)) centre = TCentreRule(J, H, kl, dl, ku, du, A, t);
  // A linear calibration (no second difference beyond rounding) steps the
  // boundaries' Gaussians by products.
  double El = Setup->Energy(first, Z);
  const double Efirst = El, step = Setup->Energy(first + 1, Z) - El;
  const double curvature = Setup->Energy(first + 2, Z) - El - 2 * step;
  const bool stepped =
      closedForm && step > 0 && std::fabs(curvature) <= 1e-12 * (std::fabs(El) + step);
  const std::array<TSpectrum*, 3> into = {Spectrum, element, isotope};
  if (stepped) {
    SpreadStepped(kernel, Efirst, step, first, last, sensitivity, into);
    return;
  }
  double Bl = closedForm ? kernel.Boundary(El) : 0;
  double chunk[kChunkChannels];
  int n = 0;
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
      h = std::max(kernel.Between(El, Bl, Eh, Bh), 0.0);
      Bl = Bh;
    } else if (Calc->Accuracy == 0 && i >= innerFirst && i <= innerLast) {
      h = IntegrateKernel(El, Eh, E1, E2, kl, dl, ku, du, A, t);
    } else {
      // Channel-centre rule: the emission interval by five points, the
      // channel by its centre.
      h = (Eh - El) * H * centre.Sum(Ec);
    }
    if (sensitivity.NumPoints() > 0) h *= sensitivity.Sensitivity(Ec);
    chunk[n++] = h;
    if (n == kChunkChannels || i == last) {
      AddChunk(into, i + 1 - n, chunk, n);
      n = 0;
    }
    El = Eh;
  }
}

void AccumulateSlabRecords(const TRunSpectra& Into, const std::vector<TSlabRecord>& Records,
                           std::size_t First, TKernelRule Rule, bool& Overflow) {
  Overflow = false;
  for (std::size_t i = First; i < Records.size(); ++i) {
    const TSlabRecord& r = Records[i];
    bool overflow = false;
    AddToSpectrum(Into, r.G1, r.G2, r.a, r.b, r.Row, r.Iso, r.Z, overflow, Rule);
    if (overflow) Overflow = true;
  }
}
