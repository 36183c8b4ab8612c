#pragma once
// Numerics shared by the whole program: scalar guards, array filling and
// pruning, stable sorts with companion arrays, position search in sorted
// tables, statistics, running medians and the spectrum smoother; Gaussian
// widths and densities, Gauss-Legendre and adaptive integration, tabulated
// integrals, linear and cubic-spline interpolation, the one-sided Gaussian
// and the random re-binning of integer spectra.
//
// Arrays are spans; High means size - 1. No routine changes a length.
// Evaluation routines return 0 (or the caller's Default) where they have no
// value and report nothing.

#include <cstdint>
#include <span>
#include <vector>

// Two-dimensional array; the ASCII readers fill it as [column][point].
using TMatrix = std::vector<std::vector<double>>;

// Integrand with two pass-through parameters: f(x, p1, p2).
using TFunc1DPar2 = double (*)(double x, double p1, double p2);

// ---------------------------------------------------------------------------
// Scalar guards

// 0 when both are true, 1 when only a, 2 when only b, 3 when neither.
int QuadLogic(bool a, bool b);
// Exchanges two bytes (byte-order reversal of the spectrum readers).
void Swap(std::uint8_t& a, std::uint8_t& b);
int EnsureMin(int value, int minimum);  // the larger of the two
int EnsureMax(int value, int maximum);  // the smaller of the two
// sqrt(x) for x > 0, else 0.
double sqrtX(double x);
// arccos of x clamped to [-1, 1], in radians.
double arccosX(double x);
// x truncated toward zero, then moved up by one when odd (even) respectively.
std::int32_t NearestEven(double x);
std::int32_t NearestOdd(double x);

// ---------------------------------------------------------------------------
// Filling, copying, removing

void SetZeroDoubleArray(std::span<double> x);
void SetZeroIntegerArray(std::span<std::int32_t> x);
// Copies count doubles as one memory move; the ranges may overlap.
void CopyArray(const double* source, double* destination, int count);
// Removes x[index]: the rest moves down one place and x[High] becomes 0.
// An index outside the array changes nothing.
void RemoveValue(std::span<double> x, int index);
// Removes every element equal to value within the tolerance; count is the
// number left, in their former order, the freed tail is 0.
void RemoveValue(std::span<double> x, double value, double tolerance, int& count);
// Removes every later element equal within the tolerance to an earlier
// survivor; count is the number left, the freed tail is 0.
void RemoveDuplicate(std::span<double> x, double tolerance, int& count);

// ---------------------------------------------------------------------------
// Sorting: stable insertion sorts in place, keys ascending. With check set,
// keys already in non-decreasing order return at once. Companion arrays move
// with their keys and must be at least as long as the keys.

bool Sorted(std::span<const double> x);
bool SortedI(std::span<const std::int32_t> x);
void Sort(std::span<double> x, bool check);
void SortI(std::span<std::int32_t> x, bool check);
void Sort2(std::span<double> x, std::span<double> y, bool check);
void Sort2I(std::span<double> x, std::span<std::int32_t> y, bool check);
void Sort2P(std::span<double> x, std::span<void*> y, bool check);
void Sort4(std::span<double> x, std::span<double> y1, std::span<double> y2, std::span<double> y3,
           bool check);

// ---------------------------------------------------------------------------
// Search in ascending tables

// Number of elements <= x0: 0 when x0 < x[0], High + 1 when x0 >= x[High],
// else the i with x[i-1] <= x0 < x[i]. 0 for an empty table.
int Index(double x0, std::span<const double> x);
// The same result; kept for the callers of the interpolations below. No
// search state is kept between calls, so that calls on several threads do
// not disturb each other.
int Index1(double x0, std::span<const double> x);
// The element nearest to x0 (the first of equally near ones); 0 when empty.
double SmallestDistanceValue(std::span<const double> x, double x0);
// Smallest and largest step between neighbours; true when they are equal
// within 1e-6 (relative). Fewer than two elements: 0, 0 and true.
bool Equidistant(std::span<const double> x, double& MinStep, double& MaxStep);

// ---------------------------------------------------------------------------
// Statistics

// Mean of the (signed) elements whose magnitude exceeds the threshold; 0 if none.
double MeanAbove(std::span<const double> x, double threshold);
// sum x*w / sum w; 0 when the lengths differ or |sum w| <= 1e-20.
double MeanOfDistribution(std::span<const double> x, std::span<const double> w);
// Sorts x in place and returns its median; 0 for an empty array.
double Median(std::span<double> x);
// Median of x[First .. Last], the range cut to the array; 0 for an empty range.
double Median(std::span<const double> x, int First, int Last);
// Running median of x into y over windows of the given width (odd: centred;
// even: one more on the left), cut at the ends. Nothing when lengths differ.
void MedianArray(std::span<const double> x, std::span<double> y, int width);

// ---------------------------------------------------------------------------
// Smoothing

// Compound median smoother (running medians N, 2, N + 1, 3, then Hanning);
// N = 4 is the 4253H smoother. Nothing unless both have the same length >= 1.
void SmoothN23HArray(std::span<const double> x, std::span<double> y, int N);
// The smoother, then the smoother over its residual added back (twicing).
void SmoothN23HTArray(std::span<const double> x, std::span<double> y, int N);

// ---------------------------------------------------------------------------
// Gaussian widths and densities

// Full width at half maximum of a Gaussian of the given variance.
double FWHM(double variance);
// Variance of a Gaussian of the given full width at half maximum.
double Variance(double fwhm);
// Standard deviation from the half width at half maximum.
double Sigma(double hwhm);
// Normal density; 0 when sigma <= 0.
double Gauss(double x, double mean, double sigma);
// Gauss / cos x for an angle x in radians; the largest double where
// |cos x| <= 1e-300.
double GaussCos1(double x, double mean, double sigma);
// True when slow and sup differ by at most 0.1 % of their sum.
bool IsGaussian(double slow, double sup);
// One-sided Gaussian of the given mean and variance, above E0 when Side >= 0,
// below it otherwise. Returns the distance from E0 to the mean.
double aGaussSetTruncated(double mean, double variance, double Side, double& E0, double& slow,
                          double& sup);

// ---------------------------------------------------------------------------
// Integration

// The stored 10-point Gauss-Legendre rule over [a, b].
double Integrate1D10Par2(double a, double b, double p1, double p2, TFunc1DPar2 f);
// Adaptive bisection with the 10-point rule to the relative accuracy; 0 when
// a = b. An interval that never converges (a singular or discontinuous
// integrand) is halved at most Integrate1DMaxDepth times, to 2^-1000 of the
// range (about where an interval at 0 can no longer be halved in double
// precision), and its last estimate is taken; an estimate that is not finite
// is returned at once.
inline constexpr int Integrate1DMaxDepth = 1000;
double Integrate1DPar2(double a, double b, double p1, double p2, double accuracy, TFunc1DPar2 f);
// Normal density over [a, b] by the 10-point rule; a point mass at the mean
// (counted in [a, b)) when sigma <= 0.
double GaussInt10(double mean, double sigma, double a, double b);
// The same for GaussCos1; 1/cos(mean) for the point mass.
double GaussCos1Int10(double mean, double sigma, double a, double b);
// Mean of 1/cos over a Gaussian distribution of the angle (radians), cut at 89 degrees.
double GaussCos1Mean(double mean, double sigma);
// Integral of y dx (y linear between table points) from x1 to x2, clipped to
// the table; reversed limits inside the table give the same value.
double IntegrateXY(double x1, double x2, std::span<const double> x, std::span<const double> y);
// Integral of x*y dx over the same range, exact for y linear between points.
double IntegratexXY(double x1, double x2, std::span<const double> x, std::span<const double> y);
// Scales y to unit integral over the table; false, y unchanged, when the integral is 0.
bool NormalizeXY(std::span<const double> x, std::span<double> y);

// ---------------------------------------------------------------------------
// Interpolation

// Straight line through (x1, y1) and (x2, y2) at x; the mean of y1 and y2 when x1 = x2.
double Interpolate(double x1, double y1, double x2, double y2, double x);
// Linear interpolation in the table; Default outside [x[0], x[High]].
double ArrayInterpolate(std::span<const double> x, std::span<const double> y, double x0,
                        double Default);
// The same, the interval found with Index1.
double ArrayInterpolate1(std::span<const double> x, std::span<const double> y, double x0,
                         double Default);
// y[i] + s[i]*(x0 - x[i]) with tabulated slopes s; Default outside the table.
double ArrayInterpolate1(std::span<const double> x, std::span<const double> y,
                         std::span<const double> s, double x0, double Default);
// Second derivatives y2 of the cubic spline through the table; an end slope
// above 9.9e29 makes that end natural (callers pass 1e50).
void SplinePreset(std::span<const double> x, std::span<const double> y, double dy1, double dyn,
                  std::span<double> y2);
// Value y0 of the cubic spline at x0; outside the table the end cubic is extended.
void SplineInterpolate(std::span<const double> x, std::span<const double> y,
                       std::span<const double> y2, double x0, double& y0);

// ---------------------------------------------------------------------------
// Random re-binning

// Trunc(x[High] / w) + 1, the number of bins of width w up to the last position.
std::int32_t RedistributeArrayLength(std::span<const double> x, double w);
// Places n events at random into the bins of c with the probabilities p.
void RedistributeBin(std::int32_t n, std::span<const double> p, std::span<std::int32_t> c);
// Places n events into the bins of c by the largest remainders of n x p:
// each bin gets the whole part of its share, the events left over go one
// each to the bins with the largest fractions (bins of equal fraction in
// the order of the golden-ratio sequence, which spreads them evenly). The
// same counts always land the same way, and the time does not depend on n. Weights that sum below 1 lose the share beyond their sum.
void RedistributeBinLargestRemainder(std::int64_t n, std::span<const double> p,
                                     std::span<std::int64_t> c);
// Re-bins integer counts of source bins [x[i], x[i+1]) onto bins
// [k*w, (k+1)*w), each source bin's counts placed by the largest remainders
// of the widths it covers; counts up to 2^53 stay whole.
void RedistributeArray(std::span<const double> x, std::span<const std::int64_t> counts,
                       std::span<std::int64_t> newCounts, double w);
// The same for 32-bit counts; a new bin that would exceed the 32-bit range
// holds its largest value.
void RedistributeArray(std::span<const double> x, std::span<const std::int32_t> counts,
                       std::span<std::int32_t> newCounts, double w);
// The process-wide generator of the re-binning is seeded from the clock at
// its first use; tests fix the sequence with a seed of their own.
void SeedRandomGenerator(std::uint64_t seed);
