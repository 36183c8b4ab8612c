#pragma once
// Chi-square regions: up to 20 channel ranges over which a measured and a
// simulated spectrum are compared, channel by channel or by region integrals.
//
// Default weights: a channel (or a region integral) whose measured content E
// is above 4 has weight 1/E, otherwise 0.25, as if 4 counts had been measured.
// The arrays are indexed from channel 0; the data range of an evaluation is
// [0, min(n, m)] for arrays Exp[0..n] and Model[0..m], none when either is empty.

#include <span>

#include "physics/nuclear/Nuclides.h"

class TSpectrum;

enum TChi2Evaluation { Chi2Evaluation_Channels = 0, Chi2Evaluation_Integrals = 1 };

constexpr int MaxRegions = 20;
// A channel with fewer counts than this in both spectra is not counted in
// the degrees of freedom of chi-square.
constexpr double MinCountsOfAChannel = 1;

// Chi-square per degree of freedom; 0 when there is none.
inline double ReducedChi2(double Chi2, int DegreesOfFreedom) {
  return DegreesOfFreedom > 0 ? Chi2 / DegreesOfFreedom : 0;
}

class TRegion {
 public:
  int MinChannel() const { return F_MinChannel; }
  int MaxChannel() const { return F_MaxChannel; }
  // Clamp to 0..8192.
  void SetMinChannel(int Value);
  void SetMaxChannel(int Value);

  int NumChannels() const { return F_MaxChannel - F_MinChannel + 1; }
  // Orders the bounds.
  void Normalize();
  // Both bounds times Alpha, rounded (halves to even).
  void Scale(double Alpha);

  // Whether [RangeMin, RangeMax] overlaps the region: one range's lower
  // bound lies in the other. The overlap is the middle two of the four
  // bounds; 0 and 0 without one.
  bool OverlapRange(int RangeMin, int RangeMax, int& OverlapMin, int& OverlapMax) const;

  // Sum of (E - M)^2 w over the region's part of the data range, with the
  // default weights.
  void GetChi2(std::span<const double> ExperimentalValues, std::span<const double> ModelValues,
               double& Chi2, int& NumChannelsInRange) const;
  // The same with w from Weights; channels that Weights does not cover are
  // left out of the data range.
  void GetChi2(std::span<const double> ExperimentalValues, std::span<const double> ModelValues,
               std::span<const double> Weights, double& Chi2, int& NumChannelsInRange) const;
  // (SE - SM)^2 times the default weight of the region sum SE.
  void GetChi2Integral(std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues, double& Chi2) const;
  // Sum of Values over the region's part of [0, last index]; 0 without overlap.
  double Sum(std::span<const double> Values) const;
  // Largest |E - M| over the region's part of the data range.
  double MaxDifference(std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues) const;

 private:
  int F_MinChannel = 0;
  int F_MaxChannel = 0;
};

class TRegions {
 public:
  TRegions();
  TRegions(const TRegions&) = default;
  TRegions& operator=(const TRegions&) = default;

  // Every region 0..8192, one region, channel mode, results 0.
  void Reset();
  void SetEqual(const TRegions* ARegions);  // null is ignored

  int NumRegions() const { return F_NumRegions; }
  // Clamps to 1..20.
  void SetNumRegions(int Value);
  int NumChannels() const;
  void Scale(double Alpha);

  // Sums over the first NumRegions regions; overlapping regions count their
  // common channels more than once.
  void GetChi2(std::span<const double> ExperimentalValues, std::span<const double> ModelValues,
               double& Chi2Sum, int& NumChannelsInRange) const;
  void GetChi2(std::span<const double> ExperimentalValues, std::span<const double> ModelValues,
               std::span<const double> Weights, double& Chi2Sum, int& NumChannelsInRange) const;
  // NumChannelsInRange is NumRegions: one per region.
  void GetChi2Integral(std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues, double& Chi2Sum,
                       int& NumChannelsInRange) const;
  double MaxDifference(std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues) const;

  // The channels of the regions' part of the data range that hold at least
  // MinCountsOfAChannel in the measured or the simulated spectrum, counted
  // as the channel chi-square counts them (common channels of overlapping
  // regions more than once). A channel empty in both adds nothing to
  // chi-square and carries nothing of the comparison.
  int ChannelsWithCounts(std::span<const double> ExperimentalValues,
                         std::span<const double> ModelValues) const;
  // The degrees of freedom of a chi-square of the two spectra in mode
  // Evaluation with Parameters fitted: the channels with counts (the
  // regions for the integrals) less the parameters.
  int DegreesOfFreedom(TChi2Evaluation Evaluation, std::span<const double> ExperimentalValues,
                       std::span<const double> ModelValues, int Parameters) const;

  TArray1<TRegion, MaxRegions> Region;
  TChi2Evaluation Chi2Evaluation = Chi2Evaluation_Channels;
  double Chi2 = 0;
  double Chi2Red = 0;

 private:
  template <class TEvaluate>
  void SumOverRegions(TEvaluate Evaluate, double& Chi2Sum, int& NumChannelsInRange) const {
    Chi2Sum = 0;
    NumChannelsInRange = 0;
    for (int i = 1; i <= F_NumRegions; ++i) {
      double c = 0;
      int n = 0;
      Evaluate(Region[i], c, n);
      Chi2Sum += c;
      NumChannelsInRange += n;
    }
  }

  int F_NumRegions = 1;
};

// Channel chi-square with the weights spectrum, and integral chi-square, of
// the spectra over the regions; each array runs from channel 0 to its
// spectrum's HighChannel.
double Chi2(const TSpectrum& ExpSpectrum, const TSpectrum& SimSpectrum, const TSpectrum& Weights,
            const TRegions& Regions);
double Chi2Integral(const TSpectrum& ExpSpectrum, const TSpectrum& SimSpectrum,
                    const TRegions& Regions);
