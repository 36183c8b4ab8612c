/*
 * Computes Coulomb phases, Coulomb functions by two separate routes, and associated Legendre
 * functions. COULFG calls OneRadius, where two continued fractions and the Wronskian settle G at L
 * = 0; G is then recursed upward in L, and F is rebuilt at the top wave from G and recursed
 * downward. COULF2 takes G at L = 0 from a series, integrates it to both radii, and scales a
 * downward recursion for F against the finished G. These directions matter: G grows with L and F
 * shrinks beyond the turning point, so the opposite direction would let rounding errors take over.
 * A form struct, built once per call, carries the constants and the order of products.
 */
#include "engines/reaction/core/CoulombFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

// Bounds both continued fractions, so that one which does not settle returns false and ends the
// run through NoConvergence instead of looping on.
constexpr int kMaxFractionTerms = 100000;

[[noreturn]] void NoConvergence(double eta, double rho) {
  char text[128];
  std::snprintf(text, sizeof text, "Stop in COULFG: no convergence for eta=%g rho=%g", eta, rho);
  throw engine::EngineStop({"", "", text});
}

// arg Gamma(x + i eta) by the Stirling series.
double StirlingPhase(double eta, double x) {
  // The series runs in inverse powers of r. Phases calls it with x of at least 50, so the terms
  // fall quickly and five of them are enough.
  const double phi = std::atan(eta / x);
  const double r = std::sqrt(x * x + eta * eta);
  const double r2 = r * r;
  const double r3 = r2 * r, r5 = r3 * r2, r7 = r5 * r2, r9 = r7 * r2;
  return eta * (std::log(r) - 1.0) + (x - 0.5) * phi - std::sin(phi) / (12.0 * r) +
         std::sin(3.0 * phi) / (360.0 * r3) - std::sin(5.0 * phi) / (1260.0 * r5) +
         std::sin(7.0 * phi) / (1680.0 * r7) - std::sin(9.0 * phi) / (1188.0 * r9);
}

// Phases sigma[0..count-1] from x = max(count, 50) downward.
void Phases(double eta, int count, double* sigma, bool singlePrecision) {
  for (int i = 0; i < count; ++i) sigma[i] = 0.0;
  if (eta == 0.0) return;
  auto round = [singlePrecision](double v) {
    return singlePrecision ? static_cast<double>(static_cast<float>(v)) : v;
  };
  // The start is never below 50, where the Stirling series is accurate, even if few phases are
  // wanted. With count = 3 the recursion walks from x = 50 down to 1 and stores only at x = 3, 2
  // and 1, into sigma[2], sigma[1] and sigma[0].
  int ix = std::max(count, 50);
  double x = ix;
  double s = round(StirlingPhase(eta, x));
  if (ix <= count) sigma[ix - 1] = s;
  for (int step = 1; step < std::max(count, 50); ++step) {
    --ix;
    x = ix;
    // Uses arg Gamma(x + i eta) = arg Gamma(x + 1 + i eta) - atan(eta / x). Rounding the running
    // value, not just the stored one, carries the 32-bit error on into the lower waves.
    s = round(s - std::atan(eta / x));
    if (ix <= count) sigma[ix - 1] = s;
  }
}

// Constants and arithmetic of the continued-fraction routine. The later build holds its
// constants as the nearest 32-bit reals and forms some products in another order.
struct SteedForm {
  bool later = false;
  // Far below double resolution, so a fraction has stopped changing well before its loop ends.
  double tiny = 1e-40;    // relative end of both continued fractions
  double huge = 1e40;     // size at which the Wronskian is formed scaled
  double etaMin = 1e-6;   // smallest |eta| of the inside path; also the radius shift
  double sumTol = 1e-12;  // relative end of the cross-Wronskian sums
  double inner = 0.2;     // fraction of the turning point below which 1001 steps are taken
};

SteedForm MakeForm(bool later) {
  SteedForm f;
  if (!later) return f;
  auto s = [](float v) { return static_cast<double>(v); };
  f.later = true;
  f.tiny = s(1e-40f);
  // Formed as a reciprocal because 1e40 exceeds the range of a 32-bit real. As 1e-40f is subnormal
  // and holds few digits, the result is only close to 1e40.
  f.huge = 1.0 / f.tiny;
  f.etaMin = s(1e-6f);
  f.sumTol = s(1e-12f);
  f.inner = s(0.2f);
  return f;
}

// First continued fraction F'/F at wave L; rho keeps a small increase when the fraction
// would divide by zero. Returns the sign of the unnormalised F in `sign`.
bool FirstFraction(const SteedForm& form, double eta, double& rho, int L, double& fp,
                   double& sign) {
  for (;;) {
    double pl = L + 1.0;
    const double er = eta * rho;
    // The first denominator k below works out to (2 pl + 1)(pl^2 + pl + eta rho), so this test
    // catches a division by zero before it happens. For L = 0 that is eta rho = -2, for example
    // eta = -2 and rho = 1. The shifted rho goes back to the caller, which must use it from then
    // on.
    if (pl * pl + pl + er == 0.0) {
      rho += form.etaMin;
      continue;
    }
    const double rho2 = rho * rho, eta2 = eta * eta, dk = 2.0 * er;
    double f = eta / pl + pl / rho;
    double del = 0.0, d = 0.0, s = 1.0;
    double k = (pl * pl - pl + er) * (2.0 * pl - 1.0);
    for (int term = 0;; ++term) {
      if (term >= kMaxFractionTerms) return false;
      const double h = form.later ? (1.0 - pl * pl) * (eta2 + pl * pl) * rho2
                                  : (pl * pl + eta2) * (1.0 - pl * pl) * rho2;
      k += dk + 6.0 * pl * pl;
      d = 1.0 / (d * h + k);
      // True from the second term on: pl is L + 1 on the first pass, which needs its own starting
      // value of del, and at least L + 2 afterwards.
      if (pl >= L + 1.5)
        del = del * (d * k - 1.0);
      else if (form.later)
        del = -(1.0 + 1.0 / pl) * (eta2 + pl * pl) * rho * d;
      else
        del = -rho * (pl * pl + eta2) * (pl + 1.0) * d / pl;
      pl += 1.0;
      f += del;
      // Each negative denominator flips the sign of the unnormalised F. Without this count the
      // ratio F'/F would be right but F itself could have the wrong sign.
      if (d < 0.0) s = -s;
      if (std::fabs(del / f) <= form.tiny) break;
    }
    fp = f;
    sign = s;
    return true;
  }
}

// Second continued fraction (G' + iF')/(G + iF) = p + iq at L = 0.
bool SecondFraction(const SteedForm& form, double eta, double rho, double& p, double& q) {
  p = 0.0;
  q = rho - eta;
  // Complex numbers are held as real and imaginary pairs. The numerators follow a = n(n + 1) -
  // eta^2 + i eta (2n + 1), which is why pk grows by 2 before it is added to ar; the denominators
  // are b = 2(rho - eta) + 2i(n + 1).
  double pk = 0.0, ar = -eta * eta, ai = eta, br = 2.0 * q, bi = 2.0;
  const double wi = 2.0 * eta;
  double den = br * br + bi * bi;
  double dr = br / den, di = -bi / den;
  double dp = -(ar * di + ai * dr), dq = ar * dr - ai * di;
  for (int term = 0;; ++term) {
    if (term >= kMaxFractionTerms) return false;
    p += dp;
    q += dq;
    pk += 2.0;
    ar += pk;
    ai += wi;
    bi += 2.0;
    const double d = ar * dr - ai * di + br;
    const double e = ai * dr + ar * di + bi;
    if (form.later && e != 0.0) {
      // The same reciprocal 1 / (d + i e) as in the other branch, reached through the ratio d / e
      // without squaring both parts. It needs e to be nonzero, hence the guard.
      const double t = d / e, c = 1.0 / (t * d + e);
      dr = c * t;
      di = -c;
    } else {
      den = d * d + e * e;
      dr = d / den;
      di = -e / den;
    }
    const double h = br * dr - bi * di - 1.0;
    const double k = bi * dr + br * di;
    // The new dp waits in t because dq still needs the old one.
    const double t = dp * h - dq * k;
    dq = dp * k + dq * h;
    dp = t;
    if (std::fabs(dp) + std::fabs(dq) <= form.tiny * (std::fabs(p) + std::fabs(q))) break;
  }
  p /= rho;
  q /= rho;
  return true;
}

// Inward fourth-order Runge-Kutta leg of G'' = (2 eta / r - 1) G from rt to rho.
void InwardLeg(const SteedForm& form, double eta, double rt, double rho, double& g, double& gp) {
  // The leg takes p + 1 steps, and h is negative because rho lies below rt. For eta = 10, rt is
  // 20; rho = 3 is below 0.2 * 20 = 4, so 1001 steps of about -0.017 are taken. Inward is the
  // stable direction for G, which grows under the barrier.
  const int p = rho < form.inner * rt ? 1000 : 500;
  const double h = (rho - rt) / (p + 1);
  const double h2 = h / 2.0;
  auto S = [eta, h, h2](double r) { return eta * h / r - h2; };
  double r = rt;
  for (int i = 0; i <= p; ++i) {
    const double k1 = h2 * gp, m1 = S(r) * g;
    const double t = S(r + h2);
    const double k2 = h2 * (gp + m1), m2 = t * (g + k1);
    const double k3 = h * (gp + m2), m3 = 2.0 * t * (g + k2);
    const double k4 = h2 * (gp + m3), m4 = S(r + h) * (g + k3);
    g += (k1 + 2.0 * k2 + k3 + k4) / 3.0;
    gp += (m1 + 2.0 * m2 + m3 + m4) / 3.0;
    r += h;
  }
}

// Normalised F and F' at the top wave from the irregular functions beyond it (the
// cross-Wronskian sums), starting from G, G' there.
void FFromG(const SteedForm& form, double eta, double rho, int top, double G, double Gp, double& F,
            double& Fp) {
  // The difference F_L/G_L - F_(L+1)/G_(L+1) equals 1 / (R G_L G_(L+1)), with R the RL of wave L +
  // 1. Since F/G tends to zero at large L, adding these differences from the top wave up gives F/G
  // there, and the starting G turns that into F. The derivatives are summed the same way. The
  // starting values must be kept because G and Gp are overwritten as L climbs.
  const double Gtop = G, Gptop = Gp;
  double sumF = 0.0, sumFp = 0.0;
  for (int k = top, term = 0; term < 10000; ++k, ++term) {
    const int L = k + 1;
    const double SL = eta / L + L / rho, RL = std::sqrt(1.0 + eta * eta / (double(L) * L));
    double Gn, Gpn, tF, tFp;
    if (form.later) {
      const double q = 1.0 / RL;
      Gn = (SL * G - Gp) * q;
      Gpn = G / q - SL * Gn;
      tF = Gtop * q / (G * Gn);
      tFp = Gptop * (1.0 / q - SL * SL * q) / (Gp * Gpn);
    } else {
      Gn = (SL * G - Gp) / RL;
      Gpn = RL * G - SL * Gn;
      tF = 1.0 / (RL * G * Gn);
      tFp = (RL - SL * SL / RL) / (Gp * Gpn);
    }
    sumF += tF;
    sumFp += tFp;
    G = Gn;
    Gp = Gpn;
    // Both sums must have settled, since one loop serves F and F'; the loop bound of 10000 terms
    // ends it otherwise.
    if (std::fabs(tF) < form.sumTol * std::fabs(sumF) &&
        std::fabs(tFp) < form.sumTol * std::fabs(sumFp))
      break;
  }
  F = form.later ? sumF : Gtop * sumF;
  Fp = form.later ? sumFp : Gptop * sumFp;
}

// F, G (and F', G' when fp, gp are given) at one radius for L = 0..n-1.
void OneRadius(const SteedForm& form, double eta, double rho, int n, double* fv, double* fpv,
               double* gv, double* gpv) {
  // Kept for the stop text, because rho may be shifted later.
  const double rhoIn = rho;
  // Written as a negation so that a NaN radius stops here as well.
  if (!(rho > 0.0)) NoConvergence(eta, rhoIn);
  // Below the L = 0 turning point 2 eta the second fraction converges poorly, so both fractions
  // are evaluated at the turning point and G is integrated inward afterwards. For eta = 5 and rho
  // = 3 the work starts at x = 10 with L = 0 only. Otherwise it starts at rho itself with the top
  // wave n - 1.
  const bool inside = rho < 2.0 * eta && std::fabs(eta) > form.etaMin;
  double x = inside ? 2.0 * eta : rho;
  const int top = inside ? 0 : n - 1;
  double f, s;
  if (!FirstFraction(form, eta, x, top, f, s)) NoConvergence(eta, rhoIn);
  double F = s, Fp = s * f;
  // FirstFraction may have raised x, and the recursions must use the same radius as the fraction.
  if (!inside) rho = x;
  // Brings the unnormalised F and F' down to L = 0, where the second fraction applies. Inside the
  // turning point top is 0 and the loop is skipped.
  for (int L = top; L >= 1; --L) {
    const double SL = eta / L + L / rho, RL = std::sqrt(1.0 + eta * eta / (L * L));
    const double Fm = (SL * F + Fp) / RL;
    Fp = SL * Fm - RL * F;
    F = Fm;
  }
  double p, q;
  if (!SecondFraction(form, eta, x, p, q)) NoConvergence(eta, rhoIn);
  double G = (Fp - p * F) / q;
  double Gp = p * G - q * F;
  // Scales large values down before the products, so that F'G - FG' does not overflow. The factors
  // cancel in w, which is 1 / sqrt(F'G - FG') and brings the Wronskian to 1.
  const double sg = (std::fabs(G) >= form.huge || std::fabs(Gp) >= form.huge) ? form.tiny : 1.0;
  const double sf = (std::fabs(F) >= form.huge || std::fabs(Fp) >= form.huge) ? form.tiny : 1.0;
  const double w =
      form.later ? std::sqrt(sg * sf / ((Fp * sf) * (G * sg) - (F * sf) * (Gp * sg)))
                 : std::sqrt(sf * sg) / std::sqrt((Fp * sf) * (G * sg) - (F * sf) * (Gp * sg));
  // Only G and G' are normalised; F is replaced below by the value FFromG derives from them.
  G *= w;
  Gp *= w;
  if (inside) InwardLeg(form, eta, x, rho, G, Gp);
  gv[0] = G;
  if (gpv) gpv[0] = Gp;
  for (int L = 1; L < n; ++L) {
    const double SL = eta / L + L / rho, RL = std::sqrt(1.0 + eta * eta / (L * L));
    const double Gn = (SL * G - Gp) / RL;
    Gp = RL * G - SL * Gn;
    G = Gn;
    gv[L] = G;
    if (gpv) gpv[L] = Gp;
  }
  FFromG(form, eta, rho, n - 1, G, Gp, F, Fp);
  fv[n - 1] = F;
  if (fpv) fpv[n - 1] = Fp;
  for (int L = n - 1; L >= 1; --L) {
    const double SL = eta / L + L / rho, RL = std::sqrt(1.0 + eta * eta / (L * L));
    const double Fm = (SL * F + Fp) / RL;
    Fp = SL * Fm - RL * F;
    F = Fm;
    fv[L - 1] = F;
    if (fpv) fpv[L - 1] = Fp;
  }
}

}  // namespace

// sigma must hold lmax + 1 values; a negative lmax leaves it untouched.
void COULPH(double eta, int lmax, double* sigma, bool singlePrecision) {
  if (lmax < 0) return;
  Phases(eta, lmax + 1, sigma, singlePrecision);
}

// The table is four columns of n values, so in mode 0 with n = 3 the value G_1 is table[7]. Any
// mode other than 0 takes the two-radius layout, where derivatives are computed but not stored;
// mode 0 ignores rho2. With n below 1 the table is not touched.
void COULFG(int mode, double eta, double rho, double rho2, int n, double* table,
            bool singlePrecisionConstants) {
  if (n < 1) return;
  for (int i = 0; i < 4 * n; ++i) table[i] = 0.0;
  const SteedForm form = MakeForm(singlePrecisionConstants);
  if (mode == 0) {
    OneRadius(form, eta, rho, n, table, table + n, table + 2 * n, table + 3 * n);
  } else {
    OneRadius(form, eta, rho, n, table, nullptr, table + 2 * n, nullptr);
    OneRadius(form, eta, rho2, n, table + n, nullptr, table + 3 * n, nullptr);
  }
}

namespace {

// Constants and arithmetic of COULF2. The later build holds its constants as the nearest
// 32-bit reals and writes the recursions with A = L - 1, B = L.
struct TwoRadiusForm {
  bool later = false;
  double startFactor = 0.41666666;  // of eta^2 + 4 eta + 3 in the asymptotic start radius
  double seriesTol = 1e-10;         // relative last term of the asymptotic series
  double millerStart = 1e-20;       // start value and rescaling of Miller's recursion
};

TwoRadiusForm MakeTwoRadiusForm(bool later) {
  TwoRadiusForm f;
  if (!later) return f;
  f.later = true;
  f.startFactor = static_cast<double>(static_cast<float>(5.0 / 12.0));
  f.seriesTol = static_cast<double>(1e-10f);
  f.millerStart = static_cast<double>(1e-20f);
  return f;
}

// G_0, G_0' at rho0 from the asymptotic series, at most 25 terms. Returns |f/Sf| of the
// last term when the series was cut above its tolerance, else 0.
double AsymptoticStart(const TwoRadiusForm& form, double eta, double rho0, double sigma0, double& g,
                       double& gp) {
  double f = 1.0, gg = 0.0, fs = 0.0, gs = 1.0 - eta / rho0;
  double sf = f, sg = gg, sfs = fs, sgs = gs;
  bool converged = false;
  for (int k = 0; k < 25; ++k) {
    // Each pass needs the previous f, gg, fs and gs together, so the new values are formed in full
    // before any is replaced. For eta = 0 both a and b vanish at k = 0, the series ends at once,
    // and the result is G = cos(rho0), G' = -sin(rho0).
    const double a = (2.0 * k + 1.0) * eta / ((2.0 * k + 2.0) * rho0);
    const double b = (eta * eta - k * (k + 1.0)) / ((2.0 * k + 2.0) * rho0);
    const double nf = a * f - b * gg, ng = a * gg + b * f;
    const double nfs = a * fs - b * gs - nf / rho0, ngs = a * gs + b * fs - ng / rho0;
    f = nf;
    gg = ng;
    fs = nfs;
    gs = ngs;
    sf += f;
    sg += gg;
    sfs += fs;
    sgs += gs;
    if (std::fabs(f / sf) <= form.seriesTol) {
      converged = true;
      break;
    }
  }
  const double theta = rho0 - eta * std::log(2.0 * rho0) + sigma0;
  const double c = std::cos(theta), s = std::sin(theta);
  g = c * sf - s * sg;
  gp = c * sfs - s * sgs;
  return converged ? 0.0 : std::fabs(f / sf);
}

// G_0, G_0' at the turning point rho = 2 eta (single-precision coefficients).
void TurningPointStart(double eta, double& g, double& gp) {
  // The exponents, like the coefficients, are 32-bit values widened to double. The bracketed
  // series run in falling powers of eta and so need a large eta; COULF2 comes here only for eta of
  // at least 5.
  const double e23 = std::pow(eta, static_cast<double>(2.0f / 3.0f));
  const double e16 = std::pow(eta, static_cast<double>(1.0f / 6.0f));
  const double e43 = e23 * e23, e2 = eta * eta;
  const double e103 = e2 * e43, e4 = e2 * e2, e163 = e4 * e43;
  const double e83 = e2 * e23, e143 = e4 * e23;
  auto c = [](float v) { return static_cast<double>(v); };
  g = c(1.223404f) * e16 *
      (1.0 + c(0.049595702f) / e43 - c(0.0088888891f) / e2 + c(0.0024551991f) / e103 -
       c(0.00091089582f) / e4 + c(0.00084536202f) / e163);
  gp = -(c(0.70788175f) / e16) *
       (1.0 - c(0.17282604f) / e23 + c(0.0003174603f) / e2 - c(0.0035812149f) / e83 +
        c(0.00031178247f) / e4 - c(0.00090739666f) / e143);
}

// Runge-Kutta-Nystrom leg of u'' = (2 eta / rho - 1) u over the length d.
void NystromLeg(double eta, double& rho, double d, double step, double& g, double& gp) {
  // Rounds the number of steps so that none is longer than |step|, which must not be zero. With d
  // = -1 and step = 0.3, n is 4 and dl is -0.25. A zero d gives one step of length zero and leaves
  // G and G' as they were.
  const int n = static_cast<int>(std::fabs(d / step) + 1.0);
  const double dl = d / n;
  for (int i = 0; i < n; ++i) {
    const double k1 = (2.0 * eta / rho - 1.0) * g * dl;
    // rho moves in two halves, so k1, k2 and k3 see the start, middle and end of the step. On
    // return it holds the end radius.
    rho += dl / 2.0;
    const double k2 = (gp * dl / 2.0 + k1 * dl / 8.0 + g) * (2.0 * eta / rho - 1.0) * dl;
    rho += dl / 2.0;
    const double k3 = (gp * dl + k2 * dl / 2.0 + g) * (2.0 * eta / rho - 1.0) * dl;
    g += dl * (gp + (k1 + 2.0 * k2) / 6.0);
    gp += (k1 + 4.0 * k2 + k3) / 6.0;
  }
}

// G_L for L = 0..lm-1 from G_0, G_0' at rho by the upward recursion.
void UpwardG(const TwoRadiusForm& form, double eta, double rho, int lm, double g0, double gp0,
             double* g) {
  g[0] = g0;
  // Written without a check on lm, so callers must ask for at least two waves. The derivative is
  // needed only here; from L = 2 on, the two preceding waves are enough.
  g[1] = ((1.0 / rho + eta) * g0 - gp0) / std::sqrt(1.0 + eta * eta);
  for (int L = 2; L < lm; ++L) {
    if (form.later) {
      const double A = L - 1.0, B = L;
      g[L] =
          ((A * B / rho + eta) * (A + B) * g[L - 1] - B * std::sqrt(A * A + eta * eta) * g[L - 2]) /
          (A * std::sqrt(B * B + eta * eta));
    } else {
      g[L] = ((2.0 * L - 1.0) * (eta + L * (L - 1.0) / rho) * g[L - 1] -
              L * std::sqrt((L - 1.0) * (L - 1.0) + eta * eta) * g[L - 2]) /
             ((L - 1.0) * std::sqrt(double(L) * L + eta * eta));
    }
  }
}

// F_(M-1) from F_M, F_(M+1) at rho (Miller's downward recursion).
double DownwardF(const TwoRadiusForm& form, double eta, double rho, int M, double fM, double fM1) {
  if (form.later) {
    const double A = M, B = M + 1.0;
    return ((A * B / rho + eta) * (A + B) * fM - A * std::sqrt(B * B + eta * eta) * fM1) /
           (B * std::sqrt(A * A + eta * eta));
  }
  const double c0 = (M + 1.0) * std::sqrt(double(M) * M + eta * eta);
  const double c2 = M * std::sqrt((M + 1.0) * (M + 1.0) + eta * eta);
  return ((2.0 * M + 1.0) * (eta + M * (M + 1.0) / rho) * fM - c2 * fM1) / c0;
}

}  // namespace

double COULF2(double rho1, double rho2, double eta, int lm, double step, double* f1, double* f2,
              double* g1, double* g2, double* sigma, bool later) {
  if (lm < 2) {
    throw engine::EngineStop({"", "", "Stop in COULF2 because lm=" + std::to_string(lm) + " < 2"});
  }
  const TwoRadiusForm form = MakeTwoRadiusForm(later);
  Phases(eta, lm, sigma, false);
  // T is the radius from which the asymptotic series is used. For eta = 5 it is about 20, and the
  // turning point is 10: rho1 = 12 lies nearer to 10 and starts there, while rho1 = 18 lies nearer
  // to 20, starts at 20 and is integrated inward. With eta = 0 the series is exact at any radius,
  // so it starts at rho1 directly.
  const double T = std::max(10.0, form.startFactor * (eta * eta + 4.0 * eta + 3.0));
  double rho0, g, gp, cut = 0.0;
  if (eta >= 5.0 && std::fabs(rho1 - T) > std::fabs(rho1 - 2.0 * eta)) {
    rho0 = 2.0 * eta;
    TurningPointStart(eta, g, gp);
  } else {
    rho0 = (rho1 < T && eta != 0.0) ? T : rho1;
    cut = AsymptoticStart(form, eta, rho0, sigma[0], g, gp);
  }
  double rho = rho0;
  if (rho0 != rho1) NystromLeg(eta, rho, rho1 - rho0, step, g, gp);
  UpwardG(form, eta, rho1, lm, g, gp, g1);
  // Resets rho to the exact radius, dropping the rounding left by the added half steps.
  rho = rho1;
  NystromLeg(eta, rho, rho2 - rho1, step, g, gp);
  UpwardG(form, eta, rho2, lm, g, gp, g2);
  // Miller's downward recursion at both radii.
  const int top = std::max(static_cast<int>(2.0 * rho1 + 11.0), lm + 11);
  const double tiny = form.millerStart;
  // The starting values are arbitrary: recursing downward from well above the wanted waves, the
  // regular solution outgrows the rest, and only an overall factor remains unknown.
  double a1 = tiny, b1 = 0.0, a2 = tiny, b2 = 0.0;  // F_M and F_(M+1)
  for (int M = top; M >= 1; --M) {
    const double n1 = DownwardF(form, eta, rho1, M, a1, b1);
    const double n2 = DownwardF(form, eta, rho2, M, a2, b2);
    b1 = a1;
    a1 = n1;
    b2 = a2;
    a2 = n2;
    if (M - 1 < lm) {
      f1[M - 1] = a1;
      f2[M - 1] = a2;
    } else if (std::fabs(a1) > 1.0) {
      // Rescaling stops once waves are being stored, so the stored values of one radius share a
      // single factor. Both members of a pair must shrink together, or the recursion would change
      // its solution.
      a1 *= tiny;
      b1 *= tiny;
      a2 *= tiny;
      b2 *= tiny;
    }
  }
  // F_0 G_1 - F_1 G_0 must equal 1 / sqrt(1 + eta^2), so w1 and w2 are the unknown factors of the
  // two radii, and dividing by them normalises F.
  const double s = std::sqrt(1.0 + eta * eta);
  const double w1 = (g1[1] * f1[0] - g1[0] * f1[1]) * s;
  const double w2 = (g2[1] * f2[0] - g2[0] * f2[1]) * s;
  for (int L = 0; L < lm; ++L) {
    f1[L] /= w1;
    f2[L] /= w2;
  }
  return cut;
}

void LEGEND(int lmax, int mmax, double theta, double* p) {
  const int rows = lmax + 1;
  const double t = theta / RADDEG();
  const double c = std::cos(t), s = std::sin(t) / 2.0;
  for (int m = 0; m <= mmax; ++m) {
    double* col = p + static_cast<long>(rows) * m;
    double pmm = 1.0;
    // The product gives (2m - 1)!! sin^m(theta), with the halves already in s. For m = 2 it is 3 *
    // 4 * sin^2 / 4 = 3 sin^2. For m = 0 it stays 1.
    for (int j = 1; j <= m; ++j) pmm *= (m + j) * s;
    for (int l = 0; l <= lmax; ++l) {
      if (l < m) {
        col[l] = 0.0;
      } else if (l == m) {
        col[l] = pmm;
      } else {
        // Just above the diagonal there is no second lower value, and the guard also keeps l = 1,
        // m = 0 from reading before the column. For l = 2, m = 0 the next line gives (3c * c - 1)
        // / 2.
        const double prev2 = l - 2 >= m ? col[l - 2] : 0.0;
        col[l] = ((2.0 * l - 1.0) * c * col[l - 1] - (l + m - 1.0) * prev2) / (l - m);
      }
    }
  }
}

}  // namespace reaction
