// Pile-up window, pile-up spectra of the accurate and the fast model against
// closed forms, progress and abort, live-time correction and pile-up loss.

#include "simulation/Pileup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/StringUtils.h"
#include "platform/StatusSink.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

namespace {

namespace pf = zorvik::platform;

// A spectrum with the given channel contents.
TSpectrum Spectrum(const std::map<int, double>& Counts) {
  TSpectrum s("Measured");
  for (const auto& [c, n] : Counts) s.Set_Data(c, n);
  return s;
}

class PileupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    StatusInitialization();
    Status->StatusMinorPanel = &minor;
    pf::InstallEventPump(&pump);
    setup.TReal = 10;
    setup.TLive = 9;
    setup.PulseRiseTime = 1e-6;
    setup.FastTime = 1e-6;
    setup.PUROn = false;
  }
  void TearDown() override {
    pf::InstallEventPump(nullptr);
    StatusFinalization();
    SetUserDecimalSeparator("");
  }

  TSetup setup;
  pf::RecordingStatusPanel minor;
  pf::RecordingEventPump pump;
};

TEST(PileupTime, WindowOfPulseSeparations) {
  const double R = 1e-6;
  struct {
    int i, j, k;
    bool PUROn;
    double PURTime;
    double Expected;
  } cases[] = {
      {0, 5, 3, false, 0, 0},     // no pulse height
      {5, 0, 3, false, 0, 0},     //
      {-1, -1, -5, false, 0, 0},  // two negative channels: no window, no root of -6
      {3, 4, 8, false, 0, 0},     // above the sum of the heights
      {2, 2, 4, false, 0, R},     // g = 1, h = 0
      {2, 2, 3, false, 0, R * (std::sqrt(2.0) - 1)},    // h = 1
      {2, 2, 3, true, 1e-5, R * (std::sqrt(2.0) - 1)},  // rejector slower than the pulse
      {2, 2, 3, true, 1.2e-6, 1.2e-6 - R},              // upper bound cut at the resolution time
      {2, 2, 3, true, 0.5e-6, 0},  // both bounds beyond: every pair is rejected
      {2, 2, 3, true, 0, 0},       //
      {100, 100, 150, false, 0, R * (std::sqrt(51 * 0.02) - std::sqrt(50 * 0.02))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.i << " " << c.j << " " << c.k << " " << c.PUROn << " " << c.PURTime);
    const double t = PileupTime(c.i, c.j, c.k, R, c.PURTime, c.PUROn);
    EXPECT_NEAR(t, c.Expected, 1e-12 * R);
  }
}

TEST(PileupTime, LossWindowIsTheTelescopedSumOfTheWindows) {
  const double R = 1e-6;
  for (int c : {1, 2, 7, 100, 511})
    for (int k : {1, 3, 7, 250, 512}) {
      double sum = 0;
      for (int l = std::max(c, k); l <= c + k; ++l) sum += PileupTime(c, k, l, R, 0, false);
      EXPECT_NEAR(PileupLossWindow(c, k, R), sum, 1e-13 * sum) << c << " " << k;
    }
  EXPECT_EQ(PileupLossWindow(0, 5, R), 0);
}

TEST_F(PileupTest, FastModelOfOneChannel) {
  const double s = 1000;
  TSpectrum measured = Spectrum({{100, s}});
  TSpectrum pileup;
  ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Fast, false, setup));

  const double tau = setup.FastTime, N = s, rate = N / setup.TReal;
  const double F = std::exp(-rate * tau) / setup.TReal;
  EXPECT_EQ(pileup.Name, "Pile-up");
  EXPECT_EQ(pileup.HighChannel(), 200);
  EXPECT_NEAR(pileup.Get_Data(200), F * tau * s * s, 1e-12);
  EXPECT_NEAR(pileup.Get_Data(100), -2 * N * F * tau * s, 1e-12);
  for (int c = 0; c <= 200; ++c) {
    if (c == 100 || c == 200) continue;
    ASSERT_EQ(pileup.Get_Data(c), 0) << c;
  }
  EXPECT_EQ(measured.HighChannel(), 100);  // not added
  EXPECT_EQ(measured.Get_Data(100), s);
}

TEST_F(PileupTest, FastModelOfTwoChannelsAddedToTheSpectrum) {
  // Counts in channel 0 count for the rate but are no pulse height.
  const double a = 300, b = 500, zero = 200;
  TSpectrum measured = Spectrum({{0, zero}, {40, a}, {70, b}});
  TSpectrum pileup;
  ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Fast, true, setup));

  const double tau = setup.FastTime, N = a + b + zero;
  const double F = std::exp(-N / setup.TReal * tau) / setup.TReal;
  const std::map<int, double> expected = {
      {40, -2 * N * F * tau * a}, {70, -2 * N * F * tau * b}, {80, F * tau * a * a},
      {110, F * tau * 2 * a * b}, {140, F * tau * b * b},
  };
  ASSERT_EQ(pileup.HighChannel(), 140);
  ASSERT_EQ(measured.HighChannel(), 140);
  for (int c = 0; c <= 140; ++c) {
    const auto it = expected.find(c);
    const double p = it == expected.end() ? 0 : it->second;
    ASSERT_NEAR(pileup.Get_Data(c), p, 1e-12) << c;
  }
  EXPECT_EQ(measured.Get_Data(0), zero);
  EXPECT_NEAR(measured.Get_Data(40), a + expected.at(40), 1e-9);
  EXPECT_NEAR(measured.Get_Data(110), expected.at(110), 1e-12);
}

// Sums over the pile-up window telescope: summed over every result channel
// a pair of heights k, i gains R sqrt(min(k, i) g) and each of its pulses
// loses R sqrt((min(k, i) + 1) g), g = (k + i)/(k i).
TEST_F(PileupTest, AccurateModelAgainstTheTelescopedWindows) {
  const double R = setup.PulseRiseTime;
  {
    SCOPED_TRACE("one channel");
    const double s = 1000;
    TSpectrum measured = Spectrum({{100, s}});
    TSpectrum pileup;
    ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Accurate, false, setup));
    const double F = std::exp(-s / setup.TReal * R) / setup.TReal;
    ASSERT_EQ(pileup.HighChannel(), 200);
    EXPECT_NEAR(pileup.Get_Data(100), -2 * F * s * s * R * std::sqrt(101 * 0.02), 1e-12);
    double gain = 0;
    for (int c = 1; c <= 200; ++c) {
      if (c < 100) {
        ASSERT_EQ(pileup.Get_Data(c), 0) << c;
      }
      if (c <= 100) continue;
      ASSERT_GT(pileup.Get_Data(c), 0) << c;
      gain += pileup.Get_Data(c);
    }
    EXPECT_NEAR(gain, F * s * s * R * std::sqrt(2.0), 1e-12);
  }
  {
    SCOPED_TRACE("two channels");
    const std::map<int, double> counts = {{50, 400}, {80, 700}};
    TSpectrum measured = Spectrum(counts);
    TSpectrum pileup;
    ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Accurate, false, setup));
    const double F = std::exp(-1100 / setup.TReal * R) / setup.TReal;
    double expected = 0;
    for (const auto& [k, Sk] : counts)
      for (const auto& [i, Si] : counts) {
        const double g = double(k + i) / (double(k) * i);
        const int m = std::min(k, i);
        expected += F * Sk * Si * R * (std::sqrt(m * g) - 2 * std::sqrt((m + 1) * g));
      }
    EXPECT_NEAR(pileup.Sum(), expected, 1e-12);
  }
}

// The gain of the accurate model window by window: every pair of pulses of
// heights k <= i adds to channel k + i - n the part of the separations
// between sqrt(n g) and sqrt((n + 1) g) rise times that the rejector lets
// through.
std::vector<double> PairwiseGains(const TSpectrum& S, const TSetup& Setup, double F) {
  const int high = S.HighChannel(), H = std::min(2 * high, 8192);
  std::vector<double> gains(H + 1, 0.0);
  const auto seen = [&](double t) { return Setup.PUROn ? std::min(t, Setup.PURTime) : t; };
  for (int k = 1; k <= high; ++k)
    for (int i = k; i <= high; ++i) {
      const double w = S.Get_Data(k) * S.Get_Data(i) * (i == k ? 1 : 2);
      const double Rg = Setup.PulseRiseTime * std::sqrt(double(k + i) / (double(k) * i));
      for (int n = 0; n < k && k + i - n <= H; ++n)
        gains[k + i - n] += F * w * (seen(Rg * std::sqrt(n + 1.0)) - seen(Rg * std::sqrt(n)));
    }
  return gains;
}

TEST_F(PileupTest, AccurateModelGainsAreThoseOfEveryPairOfPulses) {
  // 300 channels of uneven contents, some empty; the rejector off, cutting
  // inside the windows of most pairs, and shorter than any window.
  std::map<int, double> counts;
  for (int c = 1; c <= 300; ++c)
    if (c % 7 != 3) counts[c] = 50 + 40 * std::sin(0.37 * c) + (c > 240 ? 900 : 0);
  TSpectrum measured = Spectrum(counts);
  double N = 0;
  for (const auto& [c, n] : counts) N += n;
  const double F = std::exp(-N / setup.TReal * setup.PulseRiseTime) / setup.TReal;
  for (const double pur : {-1.0, 3e-6, 2e-7, 1e-9}) {
    SCOPED_TRACE(pur);
    setup.PUROn = pur > 0;
    setup.PURTime = std::max(pur, 0.0);
    TSpectrum pileup;
    ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Accurate, false, setup));
    const std::vector<double> gains = PairwiseGains(measured, setup, F);
    ASSERT_EQ(pileup.HighChannel(), 600);
    for (int c = 1; c <= 600; ++c) {
      const double Sc = measured.Get_Data(c);
      double loss = 0;
      for (int k = 1; k <= 300; ++k)
        loss += measured.Get_Data(k) * PileupLossWindow(c, k, setup.PulseRiseTime);
      const double expected = gains[c] - std::min(2 * F * Sc * loss, Sc);
      ASSERT_NEAR(pileup.Get_Data(c), expected, 1e-12 * (std::fabs(gains[c]) + Sc)) << c;
    }
  }
}

TEST_F(PileupTest, AccurateModelOfAFullSpectrumEnds) {
  // 2048 full channels pile up into all 4096 (of the order of 1e9 window
  // terms pair by pair): every pair gains its whole telescoped window
  // R sqrt(min(k, i) g), without and with a rejector that lets every
  // separation through, and each channel loses its pulses' loss windows.
  constexpr int n = 2048;
  std::vector<double> counts(n + 1, 0.0);
  TSpectrum measured("Measured");
  for (int c = 1; c <= n; ++c) measured.Set_Data(c, counts[c] = 10 + (c % 13));
  double N = 0;
  for (const double v : counts) N += v;
  const double R = setup.PulseRiseTime;
  const double F = std::exp(-N / setup.TReal * R) / setup.TReal;
  double gain = 0, lost = 0;
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) {
      const double w = counts[k] * counts[i];
      gain += w * std::sqrt(std::min(k, i) * double(k + i) / (double(k) * i));
      lost += w * PileupLossWindow(i, k, R);
    }
  const double expected = F * R * gain - 2 * F * lost;
  for (const bool pur : {false, true}) {
    SCOPED_TRACE(pur);
    setup.PUROn = pur;
    setup.PURTime = 1;
    TSpectrum pileup;
    ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Accurate, false, setup));
    ASSERT_EQ(pileup.HighChannel(), 2 * n);
    EXPECT_NEAR(pileup.Sum() / expected, 1, 1e-10);
  }
}

TEST_F(PileupTest, AtOnePulsePerRiseTimeAChannelLosesAtMostItsCounts) {
  // 1e7 pulses in channel 100 within 10 s and a rise time of 1 us: the
  // first-order loss would be 1.05 times the channel. The pile-up spectrum
  // takes the channel's counts, never more, and the total stays positive.
  const double s = 1e7;
  TSpectrum measured = Spectrum({{100, s}});
  TSpectrum pileup;
  ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Accurate, true, setup));
  EXPECT_EQ(pileup.Get_Data(100), -s);
  EXPECT_EQ(measured.Get_Data(100), 0);
  for (int c = 0; c <= measured.HighChannel(); ++c) ASSERT_GE(measured.Get_Data(c), 0) << c;
  EXPECT_GT(measured.Sum(), 0);  // the gains above channel 100
}

TEST_F(PileupTest, PerfectRejectorRemovesTheGainNotTheLoss) {
  const double s = 1000;
  TSpectrum measured = Spectrum({{100, s}});
  TSpectrum without, with;
  ASSERT_TRUE(CalculatePileup(measured, without, TPileupModel::Accurate, false, setup));
  setup.PUROn = true;
  setup.PURTime = 0;
  ASSERT_TRUE(CalculatePileup(measured, with, TPileupModel::Accurate, false, setup));
  EXPECT_EQ(with.Get_Data(100), without.Get_Data(100));
  for (int c = 101; c <= 200; ++c) ASSERT_EQ(with.Get_Data(c), 0) << c;
}

TEST_F(PileupTest, NoRealTimeGivesAnEmptyPileupSpectrum) {
  TSpectrum measured = Spectrum({{100, 1000}, {150, 20}});
  TSpectrum pileup("old", 3, 1);
  pileup.Set_Data(50, 7);
  for (double TReal : {0.0, 1e-6, -1.0}) {
    SCOPED_TRACE(TReal);
    setup.TReal = TReal;
    for (TPileupModel model : {TPileupModel::Accurate, TPileupModel::Fast}) {
      EXPECT_TRUE(CalculatePileup(measured, pileup, model, true, setup));
      EXPECT_EQ(pileup.Name, "Pile-up");
      EXPECT_EQ(pileup.HighChannel(), 0);
      EXPECT_EQ(pileup.Get_Data(0), 0);
      EXPECT_EQ(pileup.Z, 0);
      EXPECT_EQ(pileup.iso, 0);
      EXPECT_EQ(measured.HighChannel(), 150);
      EXPECT_EQ(measured.Sum(), 1020);
    }
  }
}

TEST_F(PileupTest, PileupSpectrumEndsAtTheLastChannel) {
  TSpectrum measured = Spectrum({{4000, 10}, {5000, 10}});
  TSpectrum pileup;
  ASSERT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Fast, true, setup));
  EXPECT_EQ(pileup.HighChannel(), MaxSpectrumChannel);
  EXPECT_EQ(measured.HighChannel(), MaxSpectrumChannel);
  EXPECT_GT(pileup.Get_Data(8000), 0);  // 4000 + 4000
  EXPECT_EQ(measured.Get_Data(8000), pileup.Get_Data(8000));
}

TEST_F(PileupTest, UnknownModelGivesZeroChannels) {
  TSpectrum measured = Spectrum({{100, 1000}});
  TSpectrum pileup;
  ASSERT_TRUE(CalculatePileup(measured, pileup, static_cast<TPileupModel>(2), true, setup));
  EXPECT_EQ(pileup.HighChannel(), 200);
  EXPECT_EQ(pileup.Sum(), 0);
  EXPECT_EQ(measured.HighChannel(), 200);
  EXPECT_EQ(measured.Sum(), 1000);
}

// The program's hooks show the progress in the status bar and see its
// abort command.
TEST_F(PileupTest, AccurateModelShowsProgressAndStopsOnAbort) {
  TSpectrum measured = Spectrum({{60, 1000}, {120, 500}});
  TSpectrum pileup;
  ASSERT_TRUE(
      CalculatePileup(measured, pileup, TPileupModel::Accurate, true, setup, &ProgramRunHooks()));
  EXPECT_EQ(minor.History(), (std::vector<std::string>{"Channel 0", "Channel 100", "Channel 200"}));
  const TSpectrum complete = pileup;
  EXPECT_NE(measured.Sum(), 1500);  // added

  // The abort command arrives while the messages of channel 100 are handled.
  measured = Spectrum({{60, 1000}, {120, 500}});
  const int start = pump.Count();
  pump.OnProcessMessages = [this, start] {
    if (pump.Count() == start + 2) Status->AbortCalculation = true;
  };
  EXPECT_FALSE(
      CalculatePileup(measured, pileup, TPileupModel::Accurate, true, setup, &ProgramRunHooks()));
  Status->AbortCalculation = false;
  EXPECT_EQ(pileup.HighChannel(), 240);
  for (int c = 1; c < 100; ++c) ASSERT_EQ(pileup.Get_Data(c), complete.Get_Data(c)) << c;
  for (int c = 100; c <= 240; ++c) ASSERT_EQ(pileup.Get_Data(c), 0) << c;
  // Not added after an abort.
  EXPECT_EQ(measured.HighChannel(), 120);
  EXPECT_EQ(measured.Sum(), 1500);
}

// Without hooks the calculation tells nothing and runs to its end.
TEST_F(PileupTest, AccurateModelWithoutHooksWritesNoStatus) {
  TSpectrum measured = Spectrum({{60, 1000}, {120, 500}});
  TSpectrum pileup;
  Status->AbortCalculation = true;
  EXPECT_TRUE(CalculatePileup(measured, pileup, TPileupModel::Accurate, true, setup));
  Status->AbortCalculation = false;
  EXPECT_TRUE(minor.History().empty());
  EXPECT_EQ(pump.Count(), 0);
  EXPECT_EQ(pileup.HighChannel(), 240);
}

TEST(LiveTime, CorrectionAndLoss) {
  struct {
    double TLive, TReal, Factor;
  } cases[] = {
      {0.5, 1, 0.5},   // halves every channel
      {1, 0.5, 2},     // exchanged times undo it
      {0.5, 1e-7, 1},  // real time too short for a measurement
      {0, 1, 1},       // no live time
      {1e-6, 1, 1},    //
      {-0.5, -1, 1},   //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.TLive << " " << c.TReal);
    TSpectrum s = Spectrum({{0, 4}, {10, 100}, {20, 6}});
    CorrectLiveTime(&s, c.TLive, c.TReal);
    EXPECT_EQ(s.HighChannel(), 20);
    EXPECT_DOUBLE_EQ(s.Get_Data(0), 4 * c.Factor);
    EXPECT_DOUBLE_EQ(s.Get_Data(10), 100 * c.Factor);
    EXPECT_DOUBLE_EQ(s.Get_Data(20), 6 * c.Factor);
  }
  CorrectLiveTime(nullptr, 0.5, 1);  // no spectrum: nothing happens

  EXPECT_DOUBLE_EQ(PileUpLoss(100, 90, 4e-7, 1e4), 2 * 1e8 * 100 * 4e-7 / 8100);
  EXPECT_EQ(PileUpLoss(100, 0, 4e-7, 1e4), 0);
  EXPECT_EQ(PileUpLoss(100, 90, 4e-7, 0), 0);
}

}  // namespace
