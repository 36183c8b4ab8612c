// Chi-square regions: overlap with the data, channel and integral
// chi-square, weights, and the chi-square of spectra.

#include "simulation/Regions.h"

#include <gtest/gtest.h>

#include <vector>

#include "simulation/Spectrum.h"

namespace {

// The last channel is included: Constant(100, v) holds 101 values, for channels 0 to 100.
std::vector<double> Constant(int high, double value) {
  return std::vector<double>(static_cast<std::size_t>(high) + 1, value);
}

// The bounds are clamped to 0..8192 but not swapped, so reversed regions can be built for the
// tests.
TRegion MakeRegion(int lo, int hi) {
  TRegion r;
  r.SetMinChannel(lo);
  r.SetMaxChannel(hi);
  return r;
}

TEST(Region, BoundsAreClampedAndOrdered) {
  TRegion r;
  r.SetMinChannel(-5);
  r.SetMaxChannel(9000);
  EXPECT_EQ(r.MinChannel(), 0);
  EXPECT_EQ(r.MaxChannel(), 8192);
  EXPECT_EQ(r.NumChannels(), 8193);

  TRegion reversed = MakeRegion(500, 400);
  // Counted as max - min + 1, here 400 - 500 + 1, which goes negative until Normalize swaps the
  // bounds.
  EXPECT_EQ(reversed.NumChannels(), -99);
  reversed.Normalize();
  EXPECT_EQ(reversed.MinChannel(), 400);
  EXPECT_EQ(reversed.MaxChannel(), 500);

  TRegion scaled = MakeRegion(101, 203);
  scaled.Scale(0.5);  // 50.5 and 101.5 go to the even neighbours
  EXPECT_EQ(scaled.MinChannel(), 50);
  EXPECT_EQ(scaled.MaxChannel(), 102);
  // Scaled bounds are clamped like set ones: 102 * 1000 ends at 8192, and a negative factor ends
  // at 0.
  scaled.Scale(1000);
  EXPECT_EQ(scaled.MaxChannel(), 8192);
  scaled.Scale(-1);
  EXPECT_EQ(scaled.MinChannel(), 0);
}

TEST(Region, OverlapWithTheDataRange) {
  // Data arrays ending at channels 1000 and 800: the data range is 0..800.
  const std::vector<double> e = Constant(1000, 16), m = Constant(800, 12);
  struct {
    int lo, hi;
    int channels;
  } const cases[] = {
      {0, 8192, 801},  {900, 1000, 0}, {700, 900, 101}, {800, 800, 1},
      {500, 400, 101}, {850, 700, 0},  {0, 0, 1},
  };
  for (const auto& c : cases) {
    const TRegion r = MakeRegion(c.lo, c.hi);
    // Starting from -1 shows that a region without data really writes 0 to both results.
    double chi2 = -1;
    int n = -1;
    r.GetChi2(e, m, chi2, n);
    EXPECT_EQ(n, c.channels) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(chi2, c.channels * 1.0) << c.lo << ".." << c.hi;  // (16 - 12)^2 / 16
  }
  // The overlap is the middle two of the four bounds; none gives 0 and 0.
  int lo = -1, hi = -1;
  EXPECT_TRUE(MakeRegion(500, 400).OverlapRange(0, 1000, lo, hi));
  EXPECT_EQ(lo, 400);
  EXPECT_EQ(hi, 500);
  // A reversed region counts as its ordered range while both bounds lie in the data. Here the
  // minimum of 500 is beyond 450 and nothing overlaps, although the ordered region 400..500 below
  // gives 400..450. The case 850..700 above gives 0 channels for the same reason.
  EXPECT_FALSE(MakeRegion(500, 400).OverlapRange(0, 450, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_TRUE(MakeRegion(400, 500).OverlapRange(0, 450, lo, hi));
  EXPECT_EQ(hi, 450);

  // Without data there is no range.
  double chi2 = -1;
  int n = -1;
  MakeRegion(0, 10).GetChi2({}, m, chi2, n);
  EXPECT_EQ(chi2, 0);
  EXPECT_EQ(n, 0);
}

// Each squared difference is divided by the measured content, but by no less than 4: contents 0
// and 2 give 4 / 4 = 1, -3 and 1 give 16 / 4 = 4, while 4.5 and 1.5 give 9 / 4.5 = 2.
TEST(Region, DefaultWeightsCountSmallContentsAsFourCounts) {
  struct {
    double e, m, chi2;
  } const cases[] = {
      {0, 2, 1}, {16, 12, 1}, {4, 0, 4}, {-3, 1, 4}, {4.5, 1.5, 2},
  };
  for (const auto& c : cases) {
    double chi2 = 0;
    int n = 0;
    MakeRegion(0, 0).GetChi2(std::vector<double>{c.e}, std::vector<double>{c.m}, chi2, n);
    EXPECT_DOUBLE_EQ(chi2, c.chi2) << c.e << " " << c.m;
  }
}

TEST(Region, ExplicitWeightsMustCoverTheChannels) {
  const std::vector<double> e = Constant(100, 10), m = Constant(100, 8);
  const TRegion r = MakeRegion(50, 100);
  double chi2 = 0;
  int n = 0;
  r.GetChi2(e, m, Constant(100, 0.5), chi2, n);
  EXPECT_EQ(n, 51);
  // An explicit weight multiplies the squared difference and replaces the division by the content:
  // (10 - 8)^2 * 0.5 = 2 per channel, 102 for channels 50 to 100.
  EXPECT_DOUBLE_EQ(chi2, 51 * 4 * 0.5);
  // A weights array that ends at channel 70 bounds the channels evaluated
  // instead of being read beyond its end.
  r.GetChi2(e, m, Constant(70, 0.5), chi2, n);
  EXPECT_EQ(n, 21);
  EXPECT_DOUBLE_EQ(chi2, 21 * 4 * 0.5);
  r.GetChi2(e, m, Constant(40, 0.5), chi2, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(chi2, 0);
  r.GetChi2(e, m, std::vector<double>{}, chi2, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(chi2, 0);
}

TEST(Region, SumsIntegralsAndDifferences) {
  std::vector<double> e = Constant(100, 2), m = Constant(50, 1);
  e[60] = 10;
  const TRegion r = MakeRegion(40, 70);
  // Channels 40 to 70 hold 2 each, and channel 60 has 8 more, which makes 70. The array m ends at
  // channel 50 and adds only its 11 channels.
  EXPECT_EQ(r.Sum(e), 31 * 2 + 8);
  EXPECT_EQ(r.Sum(m), 11);
  EXPECT_EQ(MakeRegion(200, 300).Sum(e), 0);
  EXPECT_EQ(r.Sum({}), 0);
  double chi2 = 0;
  r.GetChi2Integral(e, m, chi2);  // sums over each array's own part of the region
  EXPECT_DOUBLE_EQ(chi2, (70.0 - 11) * (70 - 11) / 70);
  MakeRegion(0, 1).GetChi2Integral(std::vector<double>{1, 2}, std::vector<double>{0, 0}, chi2);
  // The lower limit of 4 holds for the integral too: the measured sum is 3, so 3^2 is divided by
  // 4.
  EXPECT_DOUBLE_EQ(chi2, 9 * 0.25);

  std::vector<double> model = Constant(100, 2);
  model[45] = -5;
  model[80] = 100;  // outside the region
  // Channel 60 differs by 10 - 2 = 8 and channel 45 by 2 + 5 = 7; the larger one is returned,
  // without regard to sign.
  EXPECT_EQ(r.MaxDifference(e, model), 8);
  EXPECT_EQ(MakeRegion(0, 44).MaxDifference(e, model), 0);
  EXPECT_EQ(MakeRegion(200, 300).MaxDifference(e, model), 0);
}

TEST(Regions, DefaultsAndCounts) {
  // Regions are indexed from 1, and their number is held between 1 and 20. Regions that come into
  // use by raising the number span the full range of 8193 channels.
  TRegions regions;
  EXPECT_EQ(regions.NumRegions(), 1);
  EXPECT_EQ(regions.Chi2Evaluation, Chi2Evaluation_Channels);
  for (int i = 1; i <= MaxRegions; ++i) {
    ASSERT_EQ(regions.Region[i].MinChannel(), 0);
    ASSERT_EQ(regions.Region[i].MaxChannel(), 8192);
  }
  regions.SetNumRegions(0);
  EXPECT_EQ(regions.NumRegions(), 1);
  regions.SetNumRegions(25);
  EXPECT_EQ(regions.NumRegions(), 20);
  EXPECT_EQ(regions.NumChannels(), 20 * 8193);

  // A reset set over spectra ending at 1000 and 800.
  TRegions fresh;
  double chi2 = 0;
  int n = 0;
  fresh.GetChi2(Constant(1000, 16), Constant(800, 12), chi2, n);
  EXPECT_EQ(n, 801);
  EXPECT_DOUBLE_EQ(chi2, 801);
}

TEST(Regions, OverlappingRegionsCountTwice) {
  TRegions regions;
  regions.SetNumRegions(3);
  regions.Region[1] = MakeRegion(100, 200);
  regions.Region[2] = MakeRegion(150, 250);
  regions.Region[3] = MakeRegion(9000, 9000);  // 8192, beyond the data
  std::vector<double> e = Constant(1000, 16), m = Constant(1000, 12);
  e[175] = 25;
  m[175] = 20;
  double chi2 = 0;
  int n = 0;
  regions.GetChi2(e, m, chi2, n);
  // Channel 175 lies in both regions and enters twice, as 5^2 / 25 = 1 each time. The other 200
  // entries give 16 / 16 = 1, and the third region has no data.
  EXPECT_EQ(n, 202);
  EXPECT_DOUBLE_EQ(chi2, 200 + 2 * 1.0);
  regions.GetChi2(e, m, Constant(1000, 1), chi2, n);
  EXPECT_EQ(n, 202);
  EXPECT_DOUBLE_EQ(chi2, 200 * 16 + 2 * 25.0);
  EXPECT_EQ(regions.MaxDifference(e, m), 5);
  // This count looks at the regions alone, not at the data, so the third region adds its one
  // channel, 8192.
  EXPECT_EQ(regions.NumChannels(), 101 + 101 + 1);

  // Integral mode: one count per region, the outside region contributing 0.
  regions.GetChi2Integral(e, m, chi2, n);
  EXPECT_EQ(n, 3);
  // Each of the first two regions sums to 1625 measured and 1220 simulated counts, so each gives
  // 405^2 / 1625, about 100.9.
  const double se1 = 101 * 16 + 9, sm1 = 101 * 12 + 8;
  const double se2 = se1, sm2 = sm1;
  EXPECT_DOUBLE_EQ(chi2, (se1 - sm1) * (se1 - sm1) / se1 + (se2 - sm2) * (se2 - sm2) / se2);

  regions.Scale(2);
  EXPECT_EQ(regions.Region[1].MaxChannel(), 400);
  EXPECT_EQ(regions.Region[3].MinChannel(), 8192);
}

TEST(Regions, SetEqualCopiesTheRegionsInUse) {
  TRegions a, b;
  a.SetNumRegions(2);
  a.Region[1] = MakeRegion(10, 20);
  a.Region[2] = MakeRegion(30, 40);
  a.Region[3] = MakeRegion(50, 60);  // not in use
  a.Chi2Evaluation = Chi2Evaluation_Integrals;
  a.Chi2 = 12.5;
  a.Chi2Red = 0.5;
  b.SetEqual(&a);
  EXPECT_EQ(b.NumRegions(), 2);
  EXPECT_EQ(b.Region[2].MaxChannel(), 40);
  // Only the two regions in use are copied; region 3 of b keeps its own default.
  EXPECT_EQ(b.Region[3].MaxChannel(), 8192);
  EXPECT_EQ(b.Chi2Evaluation, Chi2Evaluation_Integrals);
  EXPECT_EQ(b.Chi2, 12.5);
  EXPECT_EQ(b.Chi2Red, 0.5);
  // A null source leaves b as it was.
  b.SetEqual(nullptr);
  EXPECT_EQ(b.NumRegions(), 2);
  b.Reset();
  EXPECT_EQ(b.NumRegions(), 1);
  EXPECT_EQ(b.Region[1].MinChannel(), 0);
  EXPECT_EQ(b.Chi2, 0);
}

TEST(SpectrumChi2, ChannelAndIntegralChi2OfSpectra) {
  TSpectrum exp, sim, weights;
  for (int i = 0; i <= 300; ++i) exp.Set_Data(i, 10);
  for (int i = 0; i <= 200; ++i) sim.Set_Data(i, 8);
  for (int i = 0; i <= 300; ++i) weights.Set_Data(i, 0.1);
  TRegions regions;
  regions.Region[1] = MakeRegion(100, 250);
  // The simulated spectrum ends at 200: channels 100..200.
  EXPECT_NEAR(Chi2(exp, sim, weights, regions), 101 * 4 * 0.1, 1e-9);
  // Shortening the weights cuts the evaluated channels to 100..150, 51 in all.
  weights.Set_HighChannel(150);
  EXPECT_NEAR(Chi2(exp, sim, weights, regions), 51 * 4 * 0.1, 1e-9);
  // The integral form does not cut both spectra to a common range: the measured sum runs over
  // 100..250, the simulated one stops at 200, giving 1510 against 808.
  const double se = 151 * 10, sm = 101 * 8;
  EXPECT_DOUBLE_EQ(Chi2Integral(exp, sim, regions), (se - sm) * (se - sm) / se);
}

}  // namespace
