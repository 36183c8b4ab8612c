/*
 * Computes the Coulomb functions F and G with their derivatives over a range of L at one point,
 * and separately the complex gamma function. COULWF drives the local helpers: the first fraction
 * gives F'/F at lmax, a recurrence takes F down to lmin, and the second fraction links G to F
 * there. The Wronskian F'G - FG' = 1 sets the scale before G is carried upward. Below the turning
 * point, G is found at that point and integrated back to rho.
 */
#include "engines/rmatrix/CoulombWave.h"

#include <cmath>

namespace rmatrix {

namespace {

constexpr double kFirstFractionTerms = 20000.0;
constexpr double kSecondFractionCounter = 46000.0;
constexpr double kIntegrationOverflow = 1e60;

// Steed's first continued fraction for F'/F at wave L and radius r (r is raised by
// 1e-6 while the leading denominator vanishes). f is the sign of the unnormalised F.
bool FirstFraction(double eta, double& r, int L, double acc, double& fp, double& f) {
  const double eta2 = eta * eta;
  for (;;) {
    double pl = L + 1.0;
    const double etar = eta * r;
    if (pl * pl + pl + etar == 0.0) {
      r += 1e-6;
      continue;
    }
    const double rho2 = r * r;
    const double pmx = pl + 0.5;
    const double dk = 2.0 * etar;
    fp = eta / pl + pl / r;
    double del = 0.0, d = 0.0;
    f = 1.0;
    double k = (pl * pl - pl + etar) * (2.0 * pl - 1.0);
    for (;;) {
      const double h = (pl * pl + eta2) * (1.0 - pl * pl) * rho2;
      k += dk + 6.0 * pl * pl;
      d = 1.0 / (d * h + k);
      del = del * (d * k - 1.0);
      // True on the first pass only, since pl starts at L + 1 and pmx is L + 1.5. It seeds del,
      // which the product above would leave at 0.
      if (pl < pmx) del = -r * (pl * pl + eta2) * (pl + 1.0) * d / pl;
      pl += 1.0;
      fp += del;
      if (d < 0.0) f = -f;
      if (pl > kFirstFractionTerms) return false;
      if (std::fabs(del / fp) < acc) break;
    }
    // With f = +-1, this keeps fp / f equal to the ratio just summed.
    fp *= f;
    return true;
  }
}

// Steed's second continued fraction (G' + iF')/(G + iF) = p + iq at wave lmin.
bool SecondFraction(double eta, double r, double xll1, double acc, double& p, double& q) {
  const double eta2 = eta * eta;
  p = 0.0;
  q = r - eta;
  double pl = 0.0;
  double ar = -(eta2 + xll1), ai = eta;
  const double br = 2.0 * q;
  double bi = 2.0;
  const double wi = 2.0 * eta;
  double dr = br / (br * br + bi * bi);
  double di = -bi / (br * br + bi * bi);
  double dp = -(ar * di + ai * dr);
  double dq = ar * dr - ai * di;
  for (;;) {
    p += dp;
    q += dq;
    pl += 2.0;
    ar += pl;
    ai += wi;
    bi += 2.0;
    const double d = ar * dr - ai * di + br;
    di = ai * dr + ar * di + bi;
    const double t = 1.0 / (d * d + di * di);
    dr = t * d;
    di = -t * di;
    const double h = br * dr - bi * di - 1.0;
    const double x = bi * dr + br * di;
    const double tt = dp * h - dq * x;
    dq = dp * x + dq * h;
    dp = tt;
    // pl grows by 2 a pass, so the limit allows about 23000 passes.
    if (pl > kSecondFractionCounter) return false;
    if (std::fabs(dp) + std::fabs(dq) < (std::fabs(p) + std::fabs(q)) * acc) break;
  }
  p /= r;
  q /= r;
  return true;
}

// G and G' of wave lmin carried from the turning point `turn` inward to rho.
bool InwardIntegration(double rho, double eta, double turn, double xll1, double pace, double& g,
                       double& gp) {
  // Far inside the turning point the path gets 1000 steps: with turn = 6 this applies below rho =
  // 1.2. A pace of 10 likewise means 11 steps, and h is negative because r shrinks.
  if (rho < 0.2 * turn) pace = 999.0;
  const double h = (rho - turn) / (pace + 1.0);
  const double h2 = 0.5 * h;
  const double etah = eta * h;
  const double h2ll = h2 * xll1;
  double r = turn;
  // The equation is G'' = (2 eta / r + L(L+1) / r^2 - 1) G. s is that factor times half a step at
  // the start of a step, t the same at its middle; the s of the end is reused by the next step.
  double s = (etah + h2ll / r) / r - h2;
  for (int i = static_cast<int>(pace + 0.001); i >= 0; --i) {
    const double rh2 = r + h2;
    const double t = (etah + h2ll / rh2) / rh2 - h2;
    const double k1 = h2 * gp;
    const double m1 = s * g;
    const double k2 = h2 * (gp + m1);
    const double m2 = t * (g + k1);
    const double k3 = h * (gp + m2);
    const double m3 = 2.0 * t * (g + k2);
    const double k4 = h2 * (gp + m3);
    const double rh = r + h;
    s = (etah + h2ll / rh) / rh - h2;
    const double m4 = s * (g + k3);
    g += (k1 + 2.0 * k2 + k3 + k4) / 3.0;
    gp += (m1 + 2.0 * m2 + m3 + m4) / 3.0;
    r = rh;
    if (std::fabs(gp) > kIntegrationOverflow) return false;
  }
  return true;
}

}  // namespace

bool COULWF(float rhoIn, float etaIn, int lmin, int lmax, double* fc, double* fcp, double* gc,
            double* gcp, float accur, float step, const CoulombSettings& range) {
  const double rho = rhoIn, eta = etaIn;
  double pace = step < 10.0f ? 10.0 : static_cast<double>(step);
  double acc = accur;
  // The caller's accuracy, held within what the fractions reach: a tighter one runs at the
  // tightest of the range, a looser one at the forced value.
  if (acc < range.lowestAccuracy)
    acc = range.lowestAccuracy;
  else if (acc > range.highestAccuracy)
    acc = range.forced;

  auto fail = [&] {
    for (int L = lmin; L <= lmax; ++L) fc[L] = fcp[L] = gc[L] = gcp[L] = 0.0;
    return false;
  };
  // The negated comparison also catches a NaN rho.
  if (!(rho > 0.0) || lmax < lmin || lmin < 0) return fail();

  const double xll1 = static_cast<double>(lmin) * (lmin + 1);
  // Zero of 1 - 2 eta / r - L(L+1) / r^2 at L = lmin: eta = 3 with lmin = 0 gives 6.
  const double turn = eta + std::sqrt(eta * eta + xll1);
  const bool inward = rho < turn && std::fabs(eta) >= 1e-6;

  // F'/F at lmax, then unnormalised F, F' down to lmin at rho.
  double r = rho;
  double fp = 0.0, f = 0.0;
  if (!FirstFraction(eta, r, lmax, acc, fp, f)) return fail();
  fc[lmax] = f;
  fcp[lmax] = fp;
  // F is carried downward because in the upward direction rounding errors can grow like G and
  // swamp it.
  for (int L = lmax; L > lmin; --L) {
    const double pl = L;
    const double gl = eta / pl + pl / r;
    const double sl = std::sqrt(eta * eta + pl * pl) / pl;
    fc[L - 1] = (gl * fc[L] + fcp[L]) / sl;
    fcp[L - 1] = gl * fc[L - 1] - sl * fc[L];
  }
  f = fc[lmin];
  fp = fcp[lmin];
  const double fRho = f, fpRho = fp;

  // Below the turning point the second fraction runs at the turning point.
  if (inward) {
    r = turn;
    if (!FirstFraction(eta, r, lmin, acc, fp, f)) return fail();
  }
  double p = 0.0, q = 0.0;
  if (!SecondFraction(eta, r, xll1, acc, p, q)) return fail();
  double g = (fp - p * f) / q;
  double gp = p * g - q * f;
  // The root holds q (f^2 + g^2), so dividing by it removes the arbitrary scale that f brought
  // from the first fraction.
  double w = 1.0 / std::sqrt(fp * g - f * gp);
  g *= w;
  gp *= w;
  if (inward) {
    if (!InwardIntegration(rho, eta, r, xll1, pace, g, gp)) return fail();
    // G is already normalised here and only the scale of F at rho is open, so the Wronskian enters
    // without a square root. The f of the turning point has another scale and cannot be used.
    w = 1.0 / (fpRho * g - fRho * gp);
  }

  // G upward from lmin; F and F' normalised.
  gc[lmin] = g;
  gcp[lmin] = gp;
  for (int L = lmin + 1; L <= lmax; ++L) {
    const double pl = L;
    const double gl = eta / pl + pl / rho;
    const double sl = std::sqrt(eta * eta + pl * pl) / pl;
    gc[L] = (gl * gc[L - 1] - gcp[L - 1]) / sl;
    gcp[L] = sl * gc[L - 1] - gl * gc[L];
  }
  for (int L = lmin; L <= lmax; ++L) {
    fc[L] *= w;
    fcp[L] *= w;
  }
  // At small rho G can overflow for high L; one non-finite value fails the whole range, not just
  // that wave.
  for (int L = lmin; L <= lmax; ++L)
    if (!std::isfinite(fc[L]) || !std::isfinite(fcp[L]) || !std::isfinite(gc[L]) ||
        !std::isfinite(gcp[L]))
      return fail();
  return true;
}

std::complex<float> CGAMMA(std::complex<float> z) {
  static constexpr double kC[16] = {
      41.624436916439068, -51.224241022374774, 11.338755813488977, -0.747732687772388,
      0.008782877493061,  -0.000001899030264,  0.000000001946335,  -0.000000000199345,
      0.000000000008433,  0.000000000001486,   -0.000000000000806, 0.000000000000293,
      -0.000000000000102, 0.000000000000037,   -0.000000000000014, 0.000000000000006};
  constexpr float kSqrtTwoPi = static_cast<float>(2.506628274631001);
  constexpr float kPi = 3.1415925f;
  using C = std::complex<float>;
  const float x = z.real();
  // Moves the argument to a real part of at least 1; the returns below undo it. z = 0.5 gives w =
  // 1.5 and 0.886 / 0.5 = 1.772, while z = -0.5 gives w = 1 - z = 1.5 and, by reflection, pi / (-1
  // * 0.886) = -3.545.
  C w = x >= 1.0f ? z : (x >= 0.0f ? z + 1.0f : C(1.0f - x, -z.imag()));

  C series(static_cast<float>(kC[0]));
  C product(1.0f);
  for (int k = 1; k <= 15; ++k) {
    product *= (w - static_cast<float>(k)) / (w + static_cast<float>(k - 1));
    series += static_cast<float>(kC[k]) * product;
  }
  const C gw = kSqrtTwoPi * std::exp((w - 0.5f) * std::log(w + 4.5f) - (w + 4.5f)) * series;
  if (x >= 1.0f) return gw;
  if (x >= 0.0f) return gw / z;
  return kPi / (std::sin(kPi * z) * gw);
}

}  // namespace rmatrix
