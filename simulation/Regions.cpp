/*
 * Compares a measured with a simulated spectrum over channel ranges and yields chi-square, sums or
 * the largest difference. A region first cuts its inclusive range down to the channels the arrays
 * hold, through Overlap, and then loops over what is left, so a region may reach past the end of
 * the data. TRegions repeats this for its first F_NumRegions entries and adds the results up or
 * takes their maximum. The free functions at the end wrap spectra as spans for it. The evaluations
 * are const: they leave the members Chi2 and Chi2Red as they are.
 */
#include "simulation/Regions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "simulation/Spectrum.h"

namespace {

// Channels 0 to the spectrum's HighChannel.
std::span<const double> Channels(const TSpectrum& Spectrum) {
  // HighChannel is itself a valid channel, hence the + 1. The span does not own the data and must
  // not outlive the spectrum.
  return {Spectrum.DataPointer(), static_cast<std::size_t>(Spectrum.HighChannel()) + 1};
}

int ClampChannel(int Value) { return std::clamp(Value, 0, MaxSpectrumChannel); }

// A scaled bound, rounded with halves to even and clamped to the channel range.
int ScaledChannel(int Channel, double Alpha) {
  const double x = std::nearbyint(Alpha * Channel);
  if (!(x > 0)) return 0;  // also NaN
  // The limits are applied while the value is still a double, because converting a double outside
  // the range of int is undefined.
  if (x > MaxSpectrumChannel) return MaxSpectrumChannel;
  return static_cast<int>(x);
}

// [lo1, hi1] and [lo2, hi2] overlap when the lower bound of one lies in the
// other; the overlap is then the middle two of the four bounds.
bool Overlap(int lo1, int hi1, int lo2, int hi2, int& OverlapMin, int& OverlapMax) {
  // The bounds are inclusive, so ranges that merely touch overlap: 0..10 and 10..20 share channel
  // 10.
  const bool overlap = (lo1 <= lo2 && lo2 <= hi1) || (lo2 <= lo1 && lo1 <= hi2);
  if (!overlap) {
    // 0..0 is also a genuine overlap of one channel, so callers must go by the return value and
    // not by the bounds.
    OverlapMin = 0;
    OverlapMax = 0;
    return false;
  }
  // Example: 10..50 against 0..30 sorts to 0, 10, 30, 50 and gives 10..30.
  std::array<int, 4> bounds{lo1, hi1, lo2, hi2};
  std::sort(bounds.begin(), bounds.end());
  OverlapMin = bounds[1];
  OverlapMax = bounds[2];
  return true;
}

// Highest channel common to the arrays; -1 when one is empty.
int DataHigh(std::span<const double> a, std::span<const double> b) {
  if (a.empty() || b.empty()) return -1;
  return static_cast<int>(std::min(a.size(), b.size())) - 1;
}

// The two branches meet at E = 4, where 1/E is 0.25, and an empty channel never leads to a
// division by zero.
double DefaultWeight(double E) { return E > 4 ? 1 / E : 0.25; }

}  // namespace

// ---------------------------------------------------------------------------
// TRegion

void TRegion::SetMinChannel(int Value) { F_MinChannel = ClampChannel(Value); }

void TRegion::SetMaxChannel(int Value) { F_MaxChannel = ClampChannel(Value); }

// The setters clamp each bound on its own and do not order them. Until this is called, a region
// set to 20..10 stays reversed and its NumChannels is -9.
void TRegion::Normalize() {
  if (F_MaxChannel < F_MinChannel) std::swap(F_MinChannel, F_MaxChannel);
}

// Example: 101..203 with Alpha 0.5 gives 50.5 and 101.5, which round to 50 and 102.
void TRegion::Scale(double Alpha) {
  SetMinChannel(ScaledChannel(F_MinChannel, Alpha));
  SetMaxChannel(ScaledChannel(F_MaxChannel, Alpha));
}

bool TRegion::OverlapRange(int RangeMin, int RangeMax, int& OverlapMin, int& OverlapMax) const {
  return Overlap(F_MinChannel, F_MaxChannel, RangeMin, RangeMax, OverlapMin, OverlapMax);
}

namespace {

// Sum of (E - M)^2 w(i) over the region's part of the channels 0..High.
template <class TWeight>
void ChannelChi2(const TRegion& Region, std::span<const double> E, std::span<const double> M,
                 int High, TWeight Weight, double& Chi2, int& NumChannelsInRange) {
  // Both results are set before the early return, so a region outside the data reports 0 and 0
  // channels.
  Chi2 = 0;
  NumChannelsInRange = 0;
  int lo = 0, hi = 0;
  // The test of High must come first: for High = -1 a region starting at channel 0 would still
  // count as overlapping 0..-1, and the loop would read an empty array.
  if (High < 0 || !Region.OverlapRange(0, High, lo, hi)) return;
  NumChannelsInRange = hi - lo + 1;
  for (int i = lo; i <= hi; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double d = E[k] - M[k];
    Chi2 += d * d * Weight(k);
  }
}

}  // namespace

// The weight comes from the measured content and not from the model: E = 100 and M = 90 add
// 100/100 = 1, while E = 0 and M = 2 add 4 * 0.25 = 1.
void TRegion::GetChi2(std::span<const double> ExperimentalValues,
                      std::span<const double> ModelValues, double& Chi2,
                      int& NumChannelsInRange) const {
  ChannelChi2(
      *this, ExperimentalValues, ModelValues, DataHigh(ExperimentalValues, ModelValues),
      [&](std::size_t k) { return DefaultWeight(ExperimentalValues[k]); }, Chi2,
      NumChannelsInRange);
}

void TRegion::GetChi2(std::span<const double> ExperimentalValues,
                      std::span<const double> ModelValues, std::span<const double> Weights,
                      double& Chi2, int& NumChannelsInRange) const {
  // A channel without a weight cannot be evaluated: the weights bound the
  // data range as well.
  const int high =
      std::min(DataHigh(ExperimentalValues, ModelValues), static_cast<int>(Weights.size()) - 1);
  // Weights is indexed by the channel number, like the spectra, and not by the position within the
  // region.
  ChannelChi2(
      *this, ExperimentalValues, ModelValues, high, [&](std::size_t k) { return Weights[k]; }, Chi2,
      NumChannelsInRange);
}

void TRegion::GetChi2Integral(std::span<const double> ExperimentalValues,
                              std::span<const double> ModelValues, double& Chi2) const {
  // The contents are summed before the comparison, so differences of opposite sign within the
  // region cancel. Sums of 400 and 380 give 400/400 = 1.
  const double se = Sum(ExperimentalValues);
  const double sm = Sum(ModelValues);
  const double d = se - sm;
  Chi2 = se > 4 ? d * d / se : d * d * 0.25;
}

double TRegion::Sum(std::span<const double> Values) const {
  int lo = 0, hi = 0;
  // The empty case needs its own test, since the last index would be -1 and a region starting at
  // channel 0 would pass the overlap test.
  if (Values.empty() || !OverlapRange(0, static_cast<int>(Values.size()) - 1, lo, hi)) return 0;
  double sum = 0;
  for (int i = lo; i <= hi; ++i) sum += Values[static_cast<std::size_t>(i)];
  return sum;
}

double TRegion::MaxDifference(std::span<const double> ExperimentalValues,
                              std::span<const double> ModelValues) const {
  int lo = 0, hi = 0;
  const int high = DataHigh(ExperimentalValues, ModelValues);
  if (high < 0 || !OverlapRange(0, high, lo, hi)) return 0;
  double result = 0;
  for (int i = lo; i <= hi; ++i) {
    const auto k = static_cast<std::size_t>(i);
    result = std::max(result, std::fabs(ExperimentalValues[k] - ModelValues[k]));
  }
  return result;
}

// ---------------------------------------------------------------------------
// TRegions

TRegions::TRegions() { Reset(); }

// Regions beyond F_NumRegions are reset too, so that one brought into use later by SetNumRegions
// starts with the full range.
void TRegions::Reset() {
  for (int i = 1; i <= MaxRegions; ++i) {
    Region[i].SetMinChannel(0);
    Region[i].SetMaxChannel(MaxSpectrumChannel);
  }
  F_NumRegions = 1;
  Chi2Evaluation = Chi2Evaluation_Channels;
  Chi2 = 0;
  Chi2Red = 0;
}

// Unlike the assignment operator, this copies the bounds of the regions in use and leaves the
// later ones of this object unchanged.
void TRegions::SetEqual(const TRegions* ARegions) {
  if (ARegions == nullptr || ARegions == this) return;
  SetNumRegions(ARegions->F_NumRegions);
  for (int i = 1; i <= F_NumRegions; ++i) {
    Region[i].SetMinChannel(ARegions->Region[i].MinChannel());
    Region[i].SetMaxChannel(ARegions->Region[i].MaxChannel());
  }
  Chi2Evaluation = ARegions->Chi2Evaluation;
  Chi2 = ARegions->Chi2;
  Chi2Red = ARegions->Chi2Red;
}

void TRegions::SetNumRegions(int Value) { F_NumRegions = std::clamp(Value, 1, MaxRegions); }

// Counts the nominal widths, whether or not the spectra reach that far; the evaluations report the
// channels really compared.
int TRegions::NumChannels() const {
  int n = 0;
  for (int i = 1; i <= F_NumRegions; ++i) n += Region[i].NumChannels();
  return n;
}

void TRegions::Scale(double Alpha) {
  for (int i = 1; i <= F_NumRegions; ++i) Region[i].Scale(Alpha);
}

void TRegions::GetChi2(std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues, double& Chi2Sum,
                       int& NumChannelsInRange) const {
  SumOverRegions([&](const TRegion& r, double& c,
                     int& n) { r.GetChi2(ExperimentalValues, ModelValues, c, n); },
                 Chi2Sum, NumChannelsInRange);
}

void TRegions::GetChi2(std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues, std::span<const double> Weights,
                       double& Chi2Sum, int& NumChannelsInRange) const {
  SumOverRegions([&](const TRegion& r, double& c,
                     int& n) { r.GetChi2(ExperimentalValues, ModelValues, Weights, c, n); },
                 Chi2Sum, NumChannelsInRange);
}

void TRegions::GetChi2Integral(std::span<const double> ExperimentalValues,
                               std::span<const double> ModelValues, double& Chi2Sum,
                               int& NumChannelsInRange) const {
  Chi2Sum = 0;
  for (int i = 1; i <= F_NumRegions; ++i) {
    double c = 0;
    Region[i].GetChi2Integral(ExperimentalValues, ModelValues, c);
    Chi2Sum += c;
  }
  // A region without data adds 0 to the sum but is still counted here.
  NumChannelsInRange = F_NumRegions;
}

int TRegions::ChannelsWithCounts(std::span<const double> ExperimentalValues,
                                 std::span<const double> ModelValues) const {
  const int high = DataHigh(ExperimentalValues, ModelValues);
  int channels = 0;
  for (int i = 1; i <= F_NumRegions; ++i) {
    int lo = 0, hi = 0;
    if (high < 0 || !Region[i].OverlapRange(0, high, lo, hi)) continue;
    for (int c = lo; c <= hi; ++c) {
      const auto k = static_cast<std::size_t>(c);
      // One spectrum reaching the limit is enough: a measured 0 against a simulated 1.5 counts, 0
      // against 0.5 does not.
      if (ExperimentalValues[k] >= MinCountsOfAChannel || ModelValues[k] >= MinCountsOfAChannel)
        ++channels;
    }
  }
  return channels;
}

int TRegions::DegreesOfFreedom(TChi2Evaluation Evaluation,
                               std::span<const double> ExperimentalValues,
                               std::span<const double> ModelValues, int Parameters) const {
  const int channels = Evaluation == Chi2Evaluation_Integrals
                           ? F_NumRegions
                           : ChannelsWithCounts(ExperimentalValues, ModelValues);
  // May be zero or negative, for example 3 regions less 5 parameters = -2; ReducedChi2 turns such
  // a value into 0.
  return channels - Parameters;
}

double TRegions::MaxDifference(std::span<const double> ExperimentalValues,
                               std::span<const double> ModelValues) const {
  double result = 0;
  for (int i = 1; i <= F_NumRegions; ++i)
    result = std::max(result, Region[i].MaxDifference(ExperimentalValues, ModelValues));
  return result;
}

// ---------------------------------------------------------------------------
// Chi-square of spectra

double Chi2(const TSpectrum& ExpSpectrum, const TSpectrum& SimSpectrum, const TSpectrum& Weights,
            const TRegions& Regions) {
  double chi2 = 0;
  int n = 0;
  // The shortest of the three spectra ends the comparison, the weights included. The channel count
  // n is dropped.
  Regions.GetChi2(Channels(ExpSpectrum), Channels(SimSpectrum), Channels(Weights), chi2, n);
  return chi2;
}

double Chi2Integral(const TSpectrum& ExpSpectrum, const TSpectrum& SimSpectrum,
                    const TRegions& Regions) {
  double chi2 = 0;
  int n = 0;
  Regions.GetChi2Integral(Channels(ExpSpectrum), Channels(SimSpectrum), chi2, n);
  return chi2;
}
