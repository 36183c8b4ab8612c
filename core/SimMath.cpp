/*
 * Works on arrays that the caller owns: prunes, sorts, searches, smooths, integrates, interpolates
 * and re-bins them. The routines build on one another. The insertion sort carries the medians, and
 * the medians carry the smoothers. Index finds the interval for table interpolation, table
 * integrals and random binning, and the 10-point rule carries the adaptive integration and the
 * Gaussian integrals. SplinePreset must fill the second derivatives before SplineInterpolate reads
 * them. The only state kept between calls is the random generator with its lock; scratch arrays
 * are local to each call.
 */
#include "core/SimMath.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <tuple>

#include "core/Constants.h"
#include "core/GaussLegendre.h"

namespace {

// Signed on purpose: an empty array gives -1, so loops that count down from High do not run and
// range checks fail as they should.
int High(std::size_t size) { return static_cast<int>(size) - 1; }

// a and b equal within the tolerance t: relative test when the larger
// magnitude is at least t, absolute test below; both strict.
bool EqualWithin(double a, double b, double t) {
  // Two zeros reach the absolute test and are equal for a positive t; the relative test would
  // compare 0 < 0 and reject them. Since both tests are strict, t = 0 makes even identical values
  // unequal.
  const double larger = std::max(std::fabs(a), std::fabs(b));
  if (larger >= t) return std::fabs(a - b) < t * std::fabs((a + b) / 2);
  return std::fabs(a - b) < t;
}

template <typename K>
bool NonDecreasing(std::span<const K> x) {
  // Writing i + 1 < size keeps an empty span from wrapping below zero. The negated comparison
  // makes a NaN key count as unsorted.
  for (std::size_t i = 0; i + 1 < x.size(); ++i)
    if (!(x[i] <= x[i + 1])) return false;
  return true;
}

// Stable insertion sort of the keys; each companion element moves with its key.
template <typename K, typename... C>
void InsertionSort(std::span<K> keys, bool check, std::span<C>... companions) {
  // A companion may be longer than the keys; its surplus elements stay where they are.
  assert(((companions.size() >= keys.size()) && ...));
  if (check && NonDecreasing(std::span<const K>(keys))) return;
  for (std::size_t j = 1; j < keys.size(); ++j) {
    const K key = keys[j];
    // The companions' elements at j are saved before the shift below overwrites them, just as the
    // key is.
    const std::tuple<C...> held{companions[j]...};
    std::size_t i = j;
    // The strict comparison stops at an equal key, which is what keeps the sort stable. The work
    // grows with the square of the length for unordered keys, but stays nearly linear for keys
    // almost in order.
    for (; i > 0 && keys[i - 1] > key; --i) {
      keys[i] = keys[i - 1];
      ((companions[i] = companions[i - 1]), ...);
    }
    keys[i] = key;
    std::apply([&](const C&... value) { ((companions[i] = value), ...); }, held);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Scalar guards

int QuadLogic(bool a, bool b) {
  if (a && b) return 0;
  if (a) return 1;
  if (b) return 2;
  return 3;
}

void Swap(std::uint8_t& a, std::uint8_t& b) {
  const std::uint8_t t = a;
  a = b;
  b = t;
}

int EnsureMin(int value, int minimum) { return value < minimum ? minimum : value; }

int EnsureMax(int value, int maximum) { return value > maximum ? maximum : value; }

double sqrtX(double x) { return x > 0 ? std::sqrt(x) : 0.0; }

double arccosX(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

std::int32_t NearestEven(double x) {
  // The step for an odd number goes up for negative numbers too: 3.9 gives 3, then 4, and -3.7
  // gives -3, then -2. The truncated x must fit 32 bits, as the conversion is undefined otherwise.
  const auto n = static_cast<std::int32_t>(x);
  return n % 2 != 0 ? n + 1 : n;
}

std::int32_t NearestOdd(double x) {
  // 4.2 gives 4, then 5; -4.5 gives -4, then -3.
  const auto n = static_cast<std::int32_t>(x);
  return n % 2 != 0 ? n : n + 1;
}

// ---------------------------------------------------------------------------
// Filling, copying, removing

void SetZeroDoubleArray(std::span<double> x) { std::fill(x.begin(), x.end(), 0.0); }

void SetZeroIntegerArray(std::span<std::int32_t> x) { std::fill(x.begin(), x.end(), 0); }

void CopyArray(const double* source, double* destination, int count) {
  // The test also keeps a negative count from turning into a huge unsigned size.
  if (count > 0)
    std::memmove(destination, source, sizeof(double) * static_cast<std::size_t>(count));
}

void RemoveValue(std::span<double> x, int index) {
  const int high = High(x.size());
  if (index < 0 || index > high) return;
  for (int i = index; i < high; ++i) x[i] = x[i + 1];
  x[high] = 0.0;
}

void RemoveValue(std::span<double> x, double value, double tolerance, int& count) {
  count = static_cast<int>(x.size());
  // Running downward, the elements that a removal moves into place i have been tested already, so
  // none is skipped. The zeros of the freed tail lie above i and are not taken for matches when
  // value is 0: {1, 0, 2} becomes {1, 2, 0} with count 2.
  for (int i = High(x.size()); i >= 0; --i) {
    if (EqualWithin(x[i], value, tolerance)) {
      RemoveValue(x, i);
      --count;
    }
  }
}

void RemoveDuplicate(std::span<double> x, double tolerance, int& count) {
  count = static_cast<int>(x.size());
  // Here count shrinks while the loops run, so the zeros of the freed tail are not compared. For
  // {1, 2, 1, 2}, r = 0 leaves {1, 2, 2, 0} with count 3, and r = 1 leaves {1, 2, 0, 0} with count
  // 2. The first pass is let through even for an empty array, where the inner loop does nothing.
  for (int r = 0; r == 0 || r <= count - 2; ++r) {
    for (int i = count - 1; i >= r + 1; --i) {
      if (EqualWithin(x[i], x[r], tolerance)) {
        RemoveValue(x, i);
        --count;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Sorting

bool Sorted(std::span<const double> x) { return NonDecreasing(x); }

bool SortedI(std::span<const std::int32_t> x) { return NonDecreasing(x); }

void Sort(std::span<double> x, bool check) { InsertionSort(x, check); }

void SortI(std::span<std::int32_t> x, bool check) { InsertionSort(x, check); }

void Sort2(std::span<double> x, std::span<double> y, bool check) { InsertionSort(x, check, y); }

void Sort2I(std::span<double> x, std::span<std::int32_t> y, bool check) {
  InsertionSort(x, check, y);
}

void Sort2P(std::span<double> x, std::span<void*> y, bool check) { InsertionSort(x, check, y); }

void Sort4(std::span<double> x, std::span<double> y1, std::span<double> y2, std::span<double> y3,
           bool check) {
  InsertionSort(x, check, y1, y2, y3);
}

// ---------------------------------------------------------------------------
// Search

int Index(double x0, std::span<const double> x) {
  if (x.empty()) return 0;
  const int high = High(x.size());
  if (x0 < x[0]) return 0;
  if (x0 >= x[high]) return high + 1;
  // The two guards above leave x[0] <= x0 < x[high], so a table of two points has one possible
  // answer.
  if (high <= 1) return 1;
  // The bisection keeps x[lo] <= x0 < x[hi]. Among equal elements it ends at the last one: for {0,
  // 1, 1, 2} and x0 = 1, lo moves to 1 and then 2, and the result is 3.
  int lo = 0;
  int hi = high;
  while (hi > lo + 1) {
    const int mid = (lo + hi) / 2;
    if (x0 >= x[mid])
      lo = mid;
    else
      hi = mid;
  }
  return lo + 1;
}

int Index1(double x0, std::span<const double> x) { return Index(x0, x); }

double SmallestDistanceValue(std::span<const double> x, double x0) {
  if (x.empty()) return 0.0;
  double best = x[0];
  double distance = std::fabs(x[0] - x0);
  // A full scan instead of a bisection, so the result does not depend on the order of x.
  for (std::size_t i = 1; i < x.size(); ++i) {
    const double d = std::fabs(x[i] - x0);
    if (d < distance) {
      distance = d;
      best = x[i];
    }
  }
  return best;
}

bool Equidistant(std::span<const double> x, double& MinStep, double& MaxStep) {
  // The largest double is a start value that the first step replaces; without a step it would be
  // returned, hence the 0 for short arrays. MaxStep starts at 0, so a descending table is reported
  // as not equidistant unless its steps are tiny.
  MinStep = x.size() >= 2 ? std::numeric_limits<double>::max() : 0.0;
  MaxStep = 0.0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    const double step = x[i] - x[i - 1];
    MinStep = std::min(MinStep, step);
    MaxStep = std::max(MaxStep, step);
  }
  // In an ascending table whose steps are all below 1e-6 the absolute test applies, and the table
  // passes whatever the ratio of its steps.
  return EqualWithin(MinStep, MaxStep, 1e-6);
}

// ---------------------------------------------------------------------------
// Statistics

double MeanAbove(std::span<const double> x, double threshold) {
  double sum = 0.0;
  int n = 0;
  for (const double v : x) {
    if (std::fabs(v) > threshold) {
      sum += v;
      ++n;
    }
  }
  return n > 0 ? sum / n : 0.0;
}

double MeanOfDistribution(std::span<const double> x, std::span<const double> w) {
  if (x.size() != w.size()) return 0.0;
  double sxw = 0.0;
  double sw = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxw += x[i] * w[i];
    sw += w[i];
  }
  return std::fabs(sw) > 1e-20 ? sxw / sw : 0.0;
}

double Median(std::span<double> x) {
  if (x.empty()) return 0.0;
  Sort(x, true);
  const std::size_t high = x.size() - 1;
  // Both indices meet at the middle element for an odd length and take the two middle ones for an
  // even length: five elements use x[2] twice, four use x[1] and x[2].
  return (x[high / 2] + x[(high + 1) / 2]) / 2;
}

double Median(std::span<const double> x, int First, int Last) {
  First = std::max(First, 0);
  Last = std::min(Last, High(x.size()));
  if (Last < First) return 0.0;
  // The median sorts its argument in place, so it gets a copy of the window and x keeps its order.
  std::vector<double> window(x.begin() + First, x.begin() + Last + 1);
  return Median(std::span<double>(window));
}

void MedianArray(std::span<const double> x, std::span<double> y, int width) {
  if (x.size() != y.size()) return;
  // Half width h, with m taking one point off the right for an even width. Width 3 covers i - 1 to
  // i + 1, width 4 covers i - 2 to i + 1, and width 2 covers i - 1 to i.
  const int h = width / 2;
  const int m = (width + 1) % 2;
  // Computed aside so that x and y may be the same array.
  std::vector<double> result(x.size());
  for (int i = 0; i < static_cast<int>(x.size()); ++i) result[i] = Median(x, i - h, i + h - m);
  std::copy(result.begin(), result.end(), y.begin());
}

// ---------------------------------------------------------------------------
// Smoothing

void SmoothN23HArray(std::span<const double> x, std::span<double> y, int N) {
  if (x.size() != y.size() || x.empty()) return;
  // The copy allows y to be the same array as x and keeps the input for the last point below.
  const std::vector<double> in(x.begin(), x.end());
  const std::size_t high = in.size() - 1;
  std::vector<double> a(in.size());
  std::vector<double> t(in.size());

  MedianArray(in, a, N);
  // Running mean of pairs, shifted back by one; the last point keeps its input.
  MedianArray(a, t, 2);
  // For an even N the first median leans half a point to the left. Element t[i + 1] is the mean of
  // a[i] and a[i + 1] and leans half a point to the right, so the two shifts cancel and peaks keep
  // their position.
  for (std::size_t i = 0; i < high; ++i) a[i] = t[i + 1];
  a[high] = in[high];
  // Source and destination may be the same here because MedianArray collects its result aside.
  MedianArray(a, a, N + 1);
  // Hanning over the median of three.
  MedianArray(a, t, 3);
  // The weighted mean below needs a neighbour on both sides, so the ends take the median as it is.
  // Its weights 0.25, 0.5 and 0.25 add up to 1, which leaves a constant spectrum unchanged.
  y[0] = t[0];
  y[high] = t[high];
  for (std::size_t i = 1; i < high; ++i) y[i] = 0.25 * t[i - 1] + 0.5 * t[i] + 0.25 * t[i + 1];
}

void SmoothN23HTArray(std::span<const double> x, std::span<double> y, int N) {
  if (x.size() != y.size()) return;
  // The residual is formed from the input after y has been written, so the input is kept aside in
  // case y is the same array.
  const std::vector<double> in(x.begin(), x.end());
  SmoothN23HArray(in, y, N);
  std::vector<double> residual(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) residual[i] = in[i] - y[i];
  std::vector<double> smoothed(in.size());
  SmoothN23HArray(residual, smoothed, N);
  // The smoothed residual returns structure that the first pass flattened, while its
  // point-to-point noise has been smoothed away.
  for (std::size_t i = 0; i < in.size(); ++i) y[i] += smoothed[i];
}

// ---------------------------------------------------------------------------
// Gaussian widths and densities

double FWHM(double variance) { return kSigmaToFWHM * sqrtX(variance); }

double Variance(double fwhm) { return fwhm * fwhm * kVariancePerFWHM2; }

double Sigma(double hwhm) { return hwhm * kHWHMToSigma; }

double Gauss(double x, double mean, double sigma) {
  // A zero width has no density; without the guard it divides by zero.
  if (!(sigma > 0)) return 0.0;
  const double u = (x - mean) / sigma;
  // 1/sqrt(2 pi) with the thirteen digits the density has always used.
  return (1 / sigma) * 0.3989422804014 * std::exp(-0.5 * u * u);
}

double GaussCos1(double x, double mean, double sigma) {
  const double c = std::cos(x);
  // The quotient keeps the sign of the cosine, so angles beyond 90 degrees give negative values.
  if (std::fabs(c) > 1e-300) return Gauss(x, mean, sigma) / c;
  return std::numeric_limits<double>::max();
}

// Two zero widths count as Gaussian, since 0 <= 0 holds. A one-sided shape with one width 0 and
// the other positive does not.
bool IsGaussian(double slow, double sup) { return std::fabs(slow - sup) <= 0.001 * (slow + sup); }

double aGaussSetTruncated(double mean, double variance, double Side, double& E0, double& slow,
                          double& sup) {
  // Width of a half-Gaussian of the given variance: variance / (1 - 2/pi),
  // with the program's value of the factor.
  const double s = std::sqrt(std::max(variance * 2.7519383938833184, 0.0));
  if (Side >= 0) {
    sup = s;
    slow = 0.0;
  } else {
    slow = s;
    sup = 0.0;
  }
  // The sign of d follows the side, and E0 = mean - d serves both. For variance 1 the width is
  // about 1.6589 and d about 1.3236, so with Side >= 0 the edge E0 lies 1.3236 below the mean;
  // with Side < 0 it lies as far above, and the returned value is negative.
  const double d = (sup - slow) * kSqrt2OverPi;  // sqrt(2/pi)
  E0 = mean - d;
  return d;
}

// ---------------------------------------------------------------------------
// Integration

double Integrate1D10Par2(double a, double b, double p1, double p2, TFunc1DPar2 f) {
  const double xm = (a + b) / 2;
  const double xr = (b - a) / 2;
  double sum = 0.0;
  // The nodes lie in pairs around the midpoint, so one stored entry serves two evaluations. The
  // ends a and b themselves are not evaluated. With b < a, xr is negative and the integral changes
  // sign.
  for (std::size_t j = 0; j < GaussLegendre10X.size(); ++j) {
    const double dx = xr * GaussLegendre10X[j];
    sum += GaussLegendre10W[j] * (f(xm + dx, p1, p2) + f(xm - dx, p1, p2));
  }
  return xr * sum;
}

namespace {

// One bisection level; whole is the 10-point rule over [a, b] of the level above.
double Adaptive(double a, double b, double whole, double p1, double p2, double accuracy,
                TFunc1DPar2 f, int depth) {
  if (a == b) return 0.0;
  const double mid = (a + b) / 2;
  const double left = Integrate1D10Par2(a, mid, p1, p2, f);
  const double right = Integrate1D10Par2(mid, b, p1, p2, f);
  const double sum = left + right;
  // The estimate of the level above is compared with the sum of its halves, relative to the part
  // at hand and not to the whole range. Allowing equality ends the recursion at once where the
  // integrand is 0, since both sides are then 0.
  if (std::fabs(whole - sum) <= std::fabs(accuracy * sum) || depth >= Integrate1DMaxDepth ||
      !std::isfinite(sum))
    return sum;
  // The two half estimates go down as the next levels' whole values, so no rule is evaluated
  // twice.
  return Adaptive(a, mid, left, p1, p2, accuracy, f, depth + 1) +
         Adaptive(mid, b, right, p1, p2, accuracy, f, depth + 1);
}

}  // namespace

double Integrate1DPar2(double a, double b, double p1, double p2, double accuracy, TFunc1DPar2 f) {
  if (a == b) return 0.0;
  // The 10-point rule over the full range is the first estimate to be checked against its halves.
  return Adaptive(a, b, Integrate1D10Par2(a, b, p1, p2, f), p1, p2, accuracy, f, 1);
}

double GaussInt10(double mean, double sigma, double a, double b) {
  // The half-open interval lets adjoining intervals count a point mass exactly once.
  if (sigma <= 0) return (a <= mean && mean < b) ? 1.0 : 0.0;
  // The mean and sigma travel as p1 and p2 of the integrand. A single rule without subdivision
  // needs an interval that is not wide against sigma, as its ten points could otherwise miss the
  // peak.
  return Integrate1D10Par2(a, b, mean, sigma, Gauss);
}

double GaussCos1Int10(double mean, double sigma, double a, double b) {
  if (sigma <= 0) return (a <= mean && mean < b) ? 1 / std::cos(mean) : 0.0;
  return Integrate1D10Par2(a, b, mean, sigma, GaussCos1);
}

double GaussCos1Mean(double mean, double sigma) {
  constexpr double Cutoff = 1.553343034275;  // 89 degrees
  if (sigma <= 0 || std::fabs(mean) > Cutoff) return 1 / std::cos(mean);
  // The mean is taken over two standard deviations to either side. For a mean of 1.5 and sigma
  // 0.05 the range 1.4 to 1.6 is cut to 1.4 to 1.5533, which stays short of 90 degrees, where
  // 1/cos diverges.
  double lo = mean - 2 * sigma;
  double hi = mean + 2 * sigma;
  bool cut = false;
  if (hi > Cutoff) {
    hi = Cutoff;
    cut = true;
  }
  if (lo < -Cutoff) {
    lo = -Cutoff;
    cut = true;
  }
  // 1.047669: inverse of the probability within +-2 sigma.
  if (!cut) return GaussCos1Int10(mean, sigma, lo, hi) * 1.047669;
  // A cut range holds an unknown part of the distribution, so the fixed factor does not apply and
  // the probability is integrated over the same limits.
  return GaussCos1Int10(mean, sigma, lo, hi) / GaussInt10(mean, sigma, lo, hi);
}

namespace {

// Integral of y (or x*y when weighted) over [x1, x2] clipped to the table,
// y linear between the points.
double TableIntegral(double x1, double x2, std::span<const double> x, std::span<const double> y,
                     bool weighted) {
  if (x.size() < 2 || x.size() != y.size()) return 0.0;
  const int high = High(x.size());
  // Either the table starts between the limits or x1 lies inside the table. Without this test,
  // sorting the limits of two separate ranges would yield the gap between them as the integration
  // range.
  const bool overlap = (x1 <= x[0] && x[0] <= x2) || (x[0] <= x1 && x1 <= x[high]);
  if (!overlap) return 0.0;
  double limits[4] = {x1, x2, x[0], x[high]};
  // Of the four sorted limits the middle two bound the overlap: limits 2 and 9 on a table from 0
  // to 5 sort to 0, 2, 5, 9 and give 2 to 5.
  Sort(limits, false);
  const double lower = limits[1];
  const double upper = limits[2];

  // Copies, because the points next to the limits are moved onto the limits below.
  std::vector<double> xc(x.begin(), x.end());
  std::vector<double> yc(y.begin(), y.end());
  const int i1 = Index(lower, xc) - 1;
  int i2 = Index(upper, xc) - 1;
  // An upper limit on the last point would select an interval beyond the table; the last real
  // interval is used instead.
  if (i2 == high) i2 = high - 1;
  // An interval that meets the table only at its last point holds nothing.
  if (i1 < 0 || i1 >= high) return 0.0;
  // With both limits in one interval, the second interpolation starts from the point moved here.
  // That point lies on the same straight line, so the value at the upper limit is unaffected.
  yc[i1] = Interpolate(xc[i1], yc[i1], xc[i1 + 1], yc[i1 + 1], lower);
  xc[i1] = lower;
  yc[i2 + 1] = Interpolate(xc[i2], yc[i2], xc[i2 + 1], yc[i2 + 1], upper);
  xc[i2 + 1] = upper;

  double sum = 0.0;
  for (int k = i1; k <= i2; ++k) {
    const double dx = xc[k + 1] - xc[k];
    // The weighted form is the exact integral of x times a straight line. From (0, 0) to (1, 1) it
    // gives 1/6 * (0 + 1 * 2) = 1/3, whereas the trapezoid of the products would give 1/2.
    if (weighted)
      sum += dx * (1.0 / 6.0) *
             (xc[k] * (2 * yc[k] + yc[k + 1]) + xc[k + 1] * (yc[k] + 2 * yc[k + 1]));
    else
      sum += (yc[k] + yc[k + 1]) * 0.5 * dx;
  }
  return sum;
}

}  // namespace

double IntegrateXY(double x1, double x2, std::span<const double> x, std::span<const double> y) {
  return TableIntegral(x1, x2, x, y, false);
}

double IntegratexXY(double x1, double x2, std::span<const double> x, std::span<const double> y) {
  return TableIntegral(x1, x2, x, y, true);
}

bool NormalizeXY(std::span<const double> x, std::span<double> y) {
  if (x.empty() || x.size() != y.size()) return false;
  // A table of one point integrates to 0 and is therefore refused. A negative integral is accepted
  // and flips the signs of y, so the result still integrates to 1.
  const double integral = IntegrateXY(x[0], x[x.size() - 1], x, y);
  if (integral == 0) return false;
  const double factor = 1 / integral;
  for (double& v : y) v *= factor;
  return true;
}

// ---------------------------------------------------------------------------
// Interpolation

double Interpolate(double x1, double y1, double x2, double y2, double x) {
  if (x1 == x2) return (y1 + y2) / 2;
  return y1 + (y2 - y1) / (x2 - x1) * (x - x1);
}

namespace {

// Interval i of x0 in the table (x[i] <= x0 <= x[i+1]); -1 outside the table.
// A one-point table yields 0 for its own abscissa.
int TableInterval(std::span<const double> x, double x0, bool remembered) {
  if (x.empty()) return -1;
  const int high = High(x.size());
  if (x0 < x[0] || x0 > x[high]) return -1;
  if (high == 0) return 0;
  // Index counts the elements up to x0, so one less is the left end of the interval. At x0 =
  // x[high] this gives high, which the next line moves back to the last interval so that callers
  // can read x[i + 1].
  int i = (remembered ? Index1(x0, x) : Index(x0, x)) - 1;
  if (i >= high) i = high - 1;
  return std::max(i, 0);
}

double TableInterpolate(std::span<const double> x, std::span<const double> y, double x0,
                        double Default, bool remembered) {
  assert(y.size() >= x.size());
  const int i = TableInterval(x, x0, remembered);
  if (i < 0) return Default;
  // The single point has no right neighbour to interpolate with.
  if (x.size() == 1) return y[0];
  return Interpolate(x[i], y[i], x[i + 1], y[i + 1], x0);
}

}  // namespace

double ArrayInterpolate(std::span<const double> x, std::span<const double> y, double x0,
                        double Default) {
  return TableInterpolate(x, y, x0, Default, false);
}

double ArrayInterpolate1(std::span<const double> x, std::span<const double> y, double x0,
                         double Default) {
  return TableInterpolate(x, y, x0, Default, true);
}

double ArrayInterpolate1(std::span<const double> x, std::span<const double> y,
                         std::span<const double> s, double x0, double Default) {
  assert(y.size() >= x.size() && s.size() >= x.size());
  const int i = TableInterval(x, x0, true);
  if (i < 0) return Default;
  // No right neighbour is read, so a table of one point needs no special case. In longer tables
  // the last point is reached with the slope of the interval before it.
  return y[i] + s[i] * (x0 - x[i]);
}

void SplinePreset(std::span<const double> x, std::span<const double> y, double dy1, double dyn,
                  std::span<double> y2) {
  assert(y.size() >= x.size() && y2.size() >= x.size());
  const std::size_t n = x.size();
  if (n < 2) {
    // A single point carries no curvature.
    std::fill(y2.begin(), y2.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    return;
  }
  // From here on x must be strictly ascending, since the differences of neighbouring points are
  // divisors.
  const std::size_t high = n - 1;
  // Scratch of the forward sweep, sized from the table.
  std::vector<double> u(n);
  if (dy1 > 9.9e29) {
    y2[0] = 0.0;
    u[0] = 0.0;
  } else {
    y2[0] = -0.5;
    u[0] = (3 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - dy1);
  }
  // Forward sweep of the tridiagonal system that makes the first derivative continuous at the
  // inner points. Until the back substitution, y2 holds the elimination factors and u the reduced
  // right-hand sides.
  for (std::size_t i = 1; i < high; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2;
    y2[i] = (sig - 1) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  double qn = 0.0;
  double un = 0.0;
  if (!(dyn > 9.9e29)) {
    qn = 0.5;
    un = (3 / (x[high] - x[high - 1])) * (dyn - (y[high] - y[high - 1]) / (x[high] - x[high - 1]));
  }
  y2[high] = (un - qn * u[high - 1]) / (qn * y2[high - 1] + 1);
  // Back substitution from the last point turns the factors into second derivatives. For x = {0,
  // 1, 2}, y = {0, 1, 0} and natural ends, the sweep leaves y2[1] = -0.25 and u[1] = -3, and this
  // loop gives y2 = {0, -3, 0}.
  for (std::size_t k = high; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
}

void SplineInterpolate(std::span<const double> x, std::span<const double> y,
                       std::span<const double> y2, double x0, double& y0) {
  assert(y.size() >= x.size() && y2.size() >= x.size());
  if (x.empty()) {
    y0 = 0.0;
    return;
  }
  if (x.size() == 1) {
    y0 = y[0];
    return;
  }
  // The ends are not checked, so an x0 outside the table settles in the first or last interval,
  // whose cubic then continues outward.
  std::size_t lo = 0;
  std::size_t hi = x.size() - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (x0 < x[mid])
      hi = mid;
    else
      lo = mid;
  }
  const double h = x[hi] - x[lo];
  const double A = (x[hi] - x0) / h;
  const double B = (x0 - x[lo]) / h;
  // A and B are the linear weights of the two points; the cubic terms vanish at both, so the curve
  // passes through the table. With y2 = {0, -3, 0} from x = {0, 1, 2} and y = {0, 1, 0}, x0 = 0.5
  // gives 0.5 + 0.1875 = 0.6875.
  y0 = A * y[lo] + B * y[hi] + ((A * A * A - A) * y2[lo] + (B * B * B - B) * y2[hi]) * (h * h) / 6;
}

// ---------------------------------------------------------------------------
// Random re-binning

namespace {

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// The one generator of the process, seeded from the clock at its first use;
// the lock guards it.
std::mutex RandomLock;
// Hands out the generator without locking: a caller holds RandomLock until it has finished with
// the reference, since a draw changes the generator's state.
std::mt19937_64& RandomGenerator() {
  static std::mt19937_64 generator(ClockSeed());
  return generator;
}

// Uniform in [0, 1): the top 53 bits of one draw.
double UniformRandom() {
  const std::lock_guard<std::mutex> lock(RandomLock);
  // Dropping 11 of the 64 bits leaves an integer that a double holds exactly; the largest result
  // is 1 - 2^-53, so 1 itself cannot occur.
  return static_cast<double>(RandomGenerator()() >> 11) * 0x1.0p-53;
}

}  // namespace

void SeedRandomGenerator(std::uint64_t seed) {
  const std::lock_guard<std::mutex> lock(RandomLock);
  RandomGenerator().seed(seed);
}

std::int32_t RedistributeArrayLength(std::span<const double> x, double w) {
  if (x.empty() || !(w > 0)) return 0;
  // A last position exactly on a bin edge belongs to the bin that starts there: 10 with w = 2.5
  // gives 4 + 1 = 5.
  const double n = std::trunc(x[x.size() - 1] / w) + 1;
  constexpr double Largest = std::numeric_limits<std::int32_t>::max();
  constexpr double Smallest = std::numeric_limits<std::int32_t>::min();
  // The negated test also catches NaN. Both limits are applied before the conversion, which is
  // undefined for values outside 32 bits.
  if (!(n <= Largest)) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::max(n, Smallest));
}

void RedistributeBin(std::int32_t n, std::span<const double> p, std::span<std::int32_t> c) {
  if (c.empty()) return;
  assert(p.size() >= c.size());
  SetZeroIntegerArray(c);
  // Cumulative sums with a leading 0, so that bin k owns the draws from q[k] up to but not
  // including q[k + 1].
  std::vector<double> q(c.size() + 1);
  q[0] = 0.0;
  for (std::size_t k = 0; k < c.size(); ++k) q[k + 1] = q[k] + p[k];
  const int high = High(c.size());
  for (std::int32_t e = 0; e < n; ++e) {
    // Equal cumulative sums are passed over, so bins of weight 0 get nothing.
    const int k = Index(UniformRandom(), q) - 1;
    // A draw at or above the last sum gives k = high + 1 and is dropped, so weights that sum below
    // 1 lose events.
    if (k >= 0 && k <= high) ++c[k];
  }
}

void RedistributeBinLargestRemainder(std::int64_t n, std::span<const double> p,
                                     std::span<std::int64_t> c) {
  if (c.empty()) return;
  assert(p.size() >= c.size());
  std::fill(c.begin(), c.end(), 0);
  // Negative counts are placed as their magnitude, with their sign.
  const long double sign = n < 0 ? -1.0L : 1.0L;
  const long double total = sign * static_cast<long double>(n);
  std::vector<long double> fraction(c.size());
  long double placedShare = 0;
  std::int64_t placed = 0;
  for (std::size_t k = 0; k < c.size(); ++k) {
    // A negative or NaN weight counts as 0.
    const long double weight = p[k] > 0 ? static_cast<long double>(p[k]) : 0.0L;
    placedShare += weight;
    // For 10 events and weights 0.25, 0.25 and 0.5 the shares are 2.5, 2.5 and 5. The whole parts
    // place 9 events, and the one left goes to the first of the two bins with fraction 0.5, giving
    // 3, 2, 5.
    const long double quota = total * weight;
    const long double whole = std::floor(quota);
    c[k] = static_cast<std::int64_t>(whole);
    fraction[k] = quota - whole;
    placed += c[k];
  }
  // The events of the summed weights; a sum below 1 loses the rest.
  const auto wanted = static_cast<std::int64_t>(
      std::min(total, std::nearbyint(total * std::min(placedShare, 1.0L))));
  std::int64_t left = wanted - placed;
  if (left > 0) {
    std::vector<std::size_t> order(c.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Bins of equal fraction (the inner bins of a wide source bin) take the
    // extra events in the order of the golden-ratio sequence, so that a few
    // events over many bins spread over all of them instead of filling the
    // first ones.
    const auto spread = [](std::size_t k) {
      // The fractional parts for k = 0 to 4 are 0, 0.618, 0.236, 0.854 and 0.472, so five bins of
      // equal fraction are served in the order 0, 2, 4, 1, 3.
      const double x = static_cast<double>(k) * 0.6180339887498949;
      return x - std::floor(x);
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (fraction[a] != fraction[b]) return fraction[a] > fraction[b];
      const double sa = spread(a), sb = spread(b);
      // The index as last criterion leaves no ties, so the order is reproducible although
      // std::sort is not stable.
      return sa != sb ? sa < sb : a < b;
    });
    // left > 0 needs a positive weight, so the loop ends.
    for (std::size_t j = 0; left > 0; j = (j + 1) % order.size()) {
      if (!(p[order[j]] > 0)) continue;
      ++c[order[j]];
      --left;
    }
  }
  // Rounding of very large counts can place one too many: taken back from
  // the bins with the smallest fractions.
  for (std::size_t k = c.size(); left < 0 && k-- > 0;)
    if (c[k] > 0) {
      --c[k];
      ++left;
    }
  if (n < 0)
    for (std::int64_t& v : c) v = -v;
}

void RedistributeArray(std::span<const double> x, std::span<const std::int64_t> counts,
                       std::span<std::int64_t> newCounts, double w) {
  // Returns before the fill, so newCounts keeps its former contents.
  if (x.size() < 2 || !(w >= 1e-6)) return;
  assert(counts.size() >= x.size());
  std::fill(newCounts.begin(), newCounts.end(), 0);
  const double r = 1 / w;
  const double length = static_cast<double>(newCounts.size());
  const double high = length - 1;
  auto addTo = [&](double index, std::int64_t n) {
    // The index is checked as a double, before the conversion, and counts that fall outside the
    // new bins are dropped.
    if (index >= 0 && index <= high) newCounts[static_cast<std::size_t>(index)] += n;
  };

  std::vector<double> p;
  std::vector<std::int64_t> c;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const double lo = std::trunc(x[i] * r);
    const double hi = std::trunc(x[i + 1] * r);
    if (lo > high) continue;
    // At most length bins from lo are considered; from below -length none is inside.
    if (lo < -length) continue;
    const double bins = std::min(hi - lo + 1, length);
    if (!(bins >= 1)) continue;
    const auto m = static_cast<std::size_t>(bins);
    p.assign(m, 1.0);
    // Weights are the covered fractions of the new bins, 1 for the inner ones. A source bin from
    // 0.5 to 2.75 with w = 1 gives 0.5, 1 and 0.75; divided by their sum 2.25, they split 9 counts
    // into 2, 4 and 3.
    p[0] = ((lo + 1) * w - x[i]) * r;
    // When the source bin lies within one new bin this replaces the weight set above; the division
    // by the sum then makes it 1.
    p[m - 1] = (x[i + 1] - hi * w) * r;
    double sum = 0.0;
    for (const double v : p) sum += v;
    c.assign(m, 0);
    if (sum > 0) {
      for (double& v : p) v /= sum;
      RedistributeBinLargestRemainder(counts[i], p, c);
    } else {
      // A zero-width source bin on a bin edge lies in that one bin.
      c[0] = counts[i];
    }
    for (std::size_t k = 0; k < m; ++k) addTo(lo + static_cast<double>(k), c[k]);
  }
  // The last position has no right edge to spread towards, so its count goes whole into the bin
  // that contains it.
  addTo(std::trunc(x[x.size() - 1] * r), counts[counts.size() - 1]);
}

void RedistributeArray(std::span<const double> x, std::span<const std::int32_t> counts,
                       std::span<std::int32_t> newCounts, double w) {
  // The same test as in the 64-bit version, which would return with the zeros of result untouched;
  // without it here, those zeros would overwrite newCounts.
  if (x.size() < 2 || !(w >= 1e-6)) return;
  // The sums are formed in 64 bits because several source bins can add up in one new bin beyond
  // the 32-bit range.
  const std::vector<std::int64_t> wide(counts.begin(), counts.end());
  std::vector<std::int64_t> result(newCounts.size());
  RedistributeArray(x, wide, result, w);
  constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t Smallest = std::numeric_limits<std::int32_t>::min();
  for (std::size_t k = 0; k < result.size(); ++k)
    newCounts[k] = static_cast<std::int32_t>(std::clamp(result[k], Smallest, Largest));
}
