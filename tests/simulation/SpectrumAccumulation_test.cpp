#include "simulation/SpectrumAccumulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Calc.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace {

// Exact asymmetric-Gaussian density.
double Density(double x, double E0, double slow, double sup) {
  const double s = x <= E0 ? slow : sup;
  if (s <= 0) return 0;
  const double u = (x - E0) / s;
  return std::sqrt(2 / 3.141592653589793) / (slow + sup) * std::exp(-0.5 * u * u);
}

// Midpoint rule with n x n cells of the kernel's double integral.
double BruteForceKernel(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                        double du, double A, double t, int n) {
  const double hx = (Eh - El) / n, hy = (E2 - E1) / n;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double x = El + (i + 0.5) * hx;
    for (int j = 0; j < n; ++j) {
      const double y = E1 + (j + 0.5) * hy;
      sum += (A * y + t) * Density(x, y, kl * y + dl, ku * y + du);
    }
  }
  return sum * hx * hy;
}

TEST(IntegrateKernel, AgreesWithABruteForceDoubleIntegral) {
  const struct {
    const char* name;
    double El, Eh, E1, E2, kl, dl, ku, du, A, t;
    double tolerance;  // relative
  } cases[] = {
      // Widths far above the intervals: a nearly constant integrand, which the
      // weight table with its factor integrates almost exactly.
      {"wide", 1000, 1001, 999, 1002, 0, 50, 0, 60, 0, 1.0 / 3, 1e-4},
      // Gaussian of 2 keV over a 4 keV wide emission interval, flat density.
      {"symmetric, channel inside", 1000, 1001, 998, 1002, 0, 2, 0, 2, 0, 0.25, 0.01},
      {"symmetric, channel at the edge", 1002, 1003, 998, 1002, 0, 2, 0, 2, 0, 0.25, 0.01},
      // Widths growing from 1 to 3 keV and a rising density.
      {"asymmetric, rising", 1004, 1005, 1000, 1010, 0.1, -99, 0.2, -198, 0.002, -1.9, 0.01},
      // Emission interval many widths long: many sub-intervals.
      {"narrow peak", 1020, 1021, 1000, 1050, 0, 0.3, 0, 0.5, 0, 0.02, 0.01},
      // One-sided at both ends without any resolution: the narrower width is
      // 0 and the number of sub-intervals is bounded.
      {"one-sided", 1003, 1004, 1000, 1006, 0, 0, 0, 1.5, 0, 1.0 / 6, 0.02},
  };
  for (const auto& c : cases) {
    const double kernel = IntegrateKernel(c.El, c.Eh, c.E1, c.E2, c.kl, c.dl, c.ku, c.du, c.A, c.t);
    const double exact =
        BruteForceKernel(c.El, c.Eh, c.E1, c.E2, c.kl, c.dl, c.ku, c.du, c.A, c.t, 1500);
    ASSERT_GT(exact, 1e-3) << c.name;
    EXPECT_NEAR(kernel, exact, c.tolerance * exact) << c.name;
  }
}

// Composite five-point Gauss-Legendre rule of f over [a, b] in n cells.
template <class F>
double Quadrature(F f, double a, double b, int n) {
  static constexpr double x[5] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                                  0.9061798459386640};
  static constexpr double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                  0.4786286704993665, 0.2369268850561891};
  if (!(b > a)) return 0;
  const double h = (b - a) / n;
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 5; ++k) sum += w[k] * f(a + (i + 0.5 + 0.5 * x[k]) * h);
  return sum * h / 2;
}

// The channel's double integral by a fine quadrature in both energies, the
// integrals split where the integrand has kinks (E = E', E' at the channel
// boundaries).
double FineKernel(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                  double du, double A, double t) {
  const auto inner = [&](double y) {
    const double sl = kl * y + dl, su = ku * y + du;
    const auto g = [&](double x) { return Density(x, y, sl, su); };
    const double m = std::clamp(y, El, Eh);
    return (A * y + t) * (Quadrature(g, El, m, 40) + Quadrature(g, m, Eh, 40));
  };
  double cuts[4] = {E1, std::clamp(El, E1, E2), std::clamp(Eh, E1, E2), E2};
  double total = 0;
  for (int k = 0; k < 3; ++k) total += Quadrature(inner, cuts[k], cuts[k + 1], 60);
  return total;
}

double ClosedForm(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                  double du, double A, double t) {
  const TClosedFormKernel k(E1, E2, kl, dl, ku, du, A, t,
                            TClosedFormKernel::PiecesFor(E1, E2, kl, dl, ku, du));
  return k.Channel(El, Eh);
}

TEST(ClosedFormKernel, AgreesWithAFineQuadratureOfTheSameDoubleIntegral) {
  // Widths that do not change over the emission interval: the closed form
  // is exact.
  const struct {
    const char* name;
    double El, Eh, E1, E2, sl, su, A, t;
  } cases[] = {
      {"symmetric, channel inside", 1000, 1001, 998, 1002, 2, 2, 0, 0.25},
      {"symmetric, channel at the edge", 1002, 1003, 998, 1002, 2, 2, 0, 0.25},
      {"asymmetric, sloped density, inside", 1004, 1005, 1000, 1010, 1, 3, 0.002, -1.9},
      {"asymmetric, sloped density, below", 995, 996, 1000, 1010, 1.5, 3, 0.002, -1.9},
      {"asymmetric, sloped density, above", 1019, 1020, 1000, 1010, 1.5, 3, 0.002, -1.9},
      {"channel wider than the interval", 995, 1015, 1002, 1006, 2, 5, -0.01, 10.3},
      {"narrow peak, long interval", 1020, 1021, 1000, 1050, 0.3, 0.5, 0, 0.02},
      {"one-sided", 1003, 1004, 1000, 1006, 0, 1.5, 0, 1.0 / 6},
      {"wide, far tail", 1040, 1042, 999, 1002, 7, 8, 0.001, 0.1},
  };
  for (const auto& c : cases) {
    const double closed = ClosedForm(c.El, c.Eh, c.E1, c.E2, 0, c.sl, 0, c.su, c.A, c.t);
    const double fine = FineKernel(c.El, c.Eh, c.E1, c.E2, 0, c.sl, 0, c.su, c.A, c.t);
    ASSERT_GT(fine, 1e-9) << c.name;
    EXPECT_NEAR(closed, fine, 1e-7 * fine) << c.name;
  }
}

TEST(ClosedFormKernel, WidthsRunningLinearlyAreFollowedPieceByPiece) {
  // A slab near the surface of a gold film (detected widths falling from
  // 6.68 to 6.43 keV over 12.7 keV) and one with widths growing by 10 and
  // 30 % over 6 keV, over channels from 15 keV below to 15 keV above the
  // slab. The closed form (exact to first order in the widths' change) stays
  // within 0.15 % of the fine quadrature in these tails, the product rule
  // with its weight table is off by half a percent.
  const struct {
    double E1, E2, sl1, su1, sl2, su2, a, b;
    double tolerance, productError;
  } slabs[] = {
      {1830.6144, 1843.3480, 6.6766, 6.6454, 6.4304, 6.4240, 482029, 480198, 1.5e-3, 3e-3},
      {1000, 1006, 6, 6, 6.6, 7.8, 0.9, 1.1, 1.5e-3, 3e-3},
  };
  for (const auto& c : slabs) {
    const double m = c.E2 - c.E1;
    const double kl = (c.sl2 - c.sl1) / m, dl = c.sl1 - kl * c.E1;
    const double ku = (c.su2 - c.su1) / m, du = c.su1 - ku * c.E1;
    const double A = (c.b - c.a) / (m * m), t = c.a / m - A * c.E1;
    double worstClosed = 0, worstProduct = 0;
    for (double El = std::floor(c.E1) - 15; El <= c.E2 + 15; El += 3) {
      const double fine = FineKernel(El, El + 1, c.E1, c.E2, kl, dl, ku, du, A, t);
      const double closed = ClosedForm(El, El + 1, c.E1, c.E2, kl, dl, ku, du, A, t);
      const double product = IntegrateKernel(El, El + 1, c.E1, c.E2, kl, dl, ku, du, A, t);
      worstClosed = std::max(worstClosed, std::fabs(closed / fine - 1));
      worstProduct = std::max(worstProduct, std::fabs(product / fine - 1));
    }
    std::printf("slab %g..%g: closed form %.2e, product rule %.2e\n", c.E1, c.E2, worstClosed,
                worstProduct);
    EXPECT_LT(worstClosed, c.tolerance) << c.E1;
    EXPECT_GT(worstProduct, c.productError) << c.E1;
  }
}

TEST(ClosedFormKernel, ChannelsMirroredAboutAFlatIntervalGetEqualCounts) {
  // Symmetric widths of 3 keV over a flat interval centred at 1000 keV.
  const TClosedFormKernel k(995, 1005, 0, 3, 0, 3, 0, 0.1, 1);
  for (double d : {0.0, 0.3, 2.0, 5.5, 9.0, 14.0, 19.0}) {
    const double below = k.Channel(1000 - d - 1, 1000 - d);
    const double above = k.Channel(1000 + d, 1000 + d + 1);
    ASSERT_GT(below, 0) << d;
    EXPECT_NEAR(above / below, 1, 1e-9) << d;
  }
  // All of the counts below the far upper end.
  EXPECT_NEAR(k.Cumulative(1100), 1, 1e-12);
  EXPECT_NEAR(k.Cumulative(900), 0, 1e-12);
}

TEST(ClosedFormKernel, SteppedChannelsAgreeWithBoundariesEvaluatedOneByOne) {
  // The stepper carries each piece end's Gaussian from boundary to boundary
  // by products, runs piece by piece over chunks of boundaries and splits
  // them where the side of the middle or of an end changes. Its channels
  // must be those of the boundaries evaluated one by one: slabs of one and
  // of many pieces, chunks that end before, at and after the middle, steps
  // that are not whole keV, and widths growing 6.4 -> 370 keV over a slab
  // (a band set by the wide end, where the narrow pieces' densities
  // underflow and are computed afresh).
  const struct {
    const char* name;
    double E1, E2, sl1, su1, sl2, su2, a, b;
    double x0, h;
    int n, chunk;
    double tolerance;  // relative, of a channel
  } cases[] = {
      {"thin, one piece", 1000, 1004, 6.4, 6.4, 6.45, 6.42, 1, 1.1, 960, 1, 90, 256, 1e-9},
      {"thick, many pieces", 1000, 1060, 6, 6, 9, 12, 0.9, 1.3, 955, 1, 180, 64, 1e-9},
      {"odd step, small chunks", 1000, 1020, 3, 4, 4, 6, 1, 1, 977.3, 0.731, 120, 7, 1e-9},
      {"one-sided above", 1000, 1006, 0, 1.5, 0, 1.8, 1, 1, 995, 0.5, 50, 13, 1e-9},
      // Products carried over some 1500 boundaries lose about j^2/2 ulps,
      // and here a channel is a difference of boundary values of 64 pieces
      // some 1e4 times larger than itself.
      {"grazing growth", 1000, 1040, 6.4, 6.4, 370, 370, 1, 1, -850, 1.25, 3040, 256, 1e-5},
  };
  for (const auto& c : cases) {
    const double m = c.E2 - c.E1;
    const double kl = (c.sl2 - c.sl1) / m, dl = c.sl1 - kl * c.E1;
    const double ku = (c.su2 - c.su1) / m, du = c.su1 - ku * c.E1;
    const double A = (c.b - c.a) / (m * m), t = c.a / m - A * c.E1;
    const TClosedFormKernel k(c.E1, c.E2, kl, dl, ku, du, A, t,
                              TClosedFormKernel::PiecesFor(c.E1, c.E2, kl, dl, ku, du));
    TClosedFormKernel::TStepper stepper(k, c.x0, c.h);
    std::vector<double> B(static_cast<std::size_t>(c.chunk) + 1),
        h(static_cast<std::size_t>(c.chunk));
    double total = 0, worst = 0;
    for (int j = 0; j < c.n; j += c.chunk) {
      const int n = std::min(c.chunk, c.n - j);
      stepper.Channels(j, n, B.data(), h.data());
      for (int i = 0; i < n; ++i) {
        const double El = c.x0 + (j + i) * c.h, Eh = c.x0 + (j + i + 1) * c.h;
        const double direct = std::max(k.Channel(El, Eh), 0.0);
        ASSERT_GE(h[static_cast<std::size_t>(i)], 0) << c.name << " channel " << j + i;
        const double dev = std::fabs(h[static_cast<std::size_t>(i)] - direct) /
                           std::max(direct, 1e-6 * (c.a + c.b) / 2);
        worst = std::max(worst, dev);
        total += h[static_cast<std::size_t>(i)];
      }
    }
    // The band holds the slab's counts but for the far tails.
    EXPECT_LT(worst, c.tolerance) << c.name;
    EXPECT_NEAR(total, (c.a + c.b) / 2, 1e-5 * (c.a + c.b) / 2) << c.name;
  }
}

// Setup with 1 keV per channel from 0 keV, default calculation settings with
// a cut-off of 0, and the spectra of a run with element and isotope spectra
// of silicon (row 14, slots 1..3) and hydrogen (row 1, slots 1 and 2 only).
class AddToSpectrumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::Setup = &FSetup;
    Calc = &FCalc;
    FCalc.EMin = 0;
    FCalc.ElementSpectrum = true;
    FCalc.IsotopeSpectrum = true;
    Spectrum = new TSpectrum("Simulated");
    for (int iso = 0; iso <= 3; ++iso) SpectrumElements[14][iso] = new TSpectrum("Si", 14, iso);
    for (int iso = 0; iso <= 2; ++iso) SpectrumElements[1][iso] = new TSpectrum("H", 1, iso);
  }
  void TearDown() override {
    delete Spectrum;
    Spectrum = nullptr;
    for (auto& row : SpectrumElements)
      for (TSpectrum*& s : row) {
        delete s;
        s = nullptr;
      }
    ::Setup = nullptr;
    Calc = nullptr;
  }

  static TaGauss Delta(double E) {
    TaGauss g;
    g.SetDelta(E);
    return g;
  }
  static TaGauss Gauss(double E, double slow, double sup) {
    TaGauss g;
    g.SetEqual(E, slow, sup);
    return g;
  }
  bool Add(const TaGauss& G1, const TaGauss& G2, double a, double b, int Row = 14, int Iso = 1,
           TKernelRule Rule = TKernelRule::ClosedForm) {
    bool overflow = false;
    AddToSpectrum({*::Setup, *::Calc, ::Spectrum, &::SpectrumElements}, G1, G2, a, b, Row, Iso, 2,
                  overflow, Rule);
    return overflow;
  }
  // Sum and mean channel energy (channel centres) of a spectrum.
  static void Moments(const TSpectrum& S, double& Sum, double& Mean) {
    Sum = 0;
    double first = 0;
    for (int i = 0; i <= S.HighChannel(); ++i) {
      Sum += S.Get_Data(i);
      first += S.Get_Data(i) * (i + 0.5);
    }
    Mean = Sum > 0 ? first / Sum : 0;
  }

  TSetup FSetup;
  TCalc FCalc;
};

TEST_F(AddToSpectrumTest, WidthsGrowingManyTimesOverOneSlabGivePositiveCounts) {
  // Surface slabs at grazing exit with multiple scattering: the detected
  // width grows from the detector's 6.37 keV at the front (E2) to hundreds of
  // keV at the back (E1) of one slab, and the band of channels is set by the
  // wide end (energies raised by 2 MeV, so that the band stays above
  // channel 0). Every channel stays positive and near the fine quadrature,
  // and the counts add up to the slab's.
  const struct {
    double E1, E2, s1, s2, a, b;
  } slabs[] = {
      {3315.1325, 3330.2785, 370.04449, 6.3699135, 1906.5919, 1914.1111},
      {3178.16, 3180, 394.839, 6.36991, 0.586393, 0.586664},
      {1000, 1010, 2, 150, 1, 3},
  };
  for (const auto& c : slabs) {
    Spectrum->SetZero();
    Add(Gauss(c.E1, c.s1, c.s1), Gauss(c.E2, c.s2, c.s2), c.a, c.b);
    const double m = c.E2 - c.E1;
    const double k = (c.s2 - c.s1) / m, d = c.s1 - k * c.E1;
    const double A = (c.b - c.a) / (m * m), t = c.a / m - A * c.E1;
    const double total = (c.a + c.b) / 2;  // the density runs from a/m to b/m
    const double wide = std::max(c.s1, c.s2);
    double sum = 0, worst = 0;
    for (int i = 0; i <= Spectrum->HighChannel(); ++i) {
      const double h = Spectrum->Get_Data(i);
      ASSERT_GE(h, 0) << c.E1 << ", channel " << i;
      sum += h;
      if (i % 7 == 0 || std::fabs(i - c.E2) < 3 || std::fabs(i - c.E1) < 3) {
        const double fine = FineKernel(i, i + 1, c.E1, c.E2, k, d, k, d, A, t);
        if (fine > 1e-4 * total / wide) worst = std::max(worst, std::fabs(h / fine - 1));
      }
    }
    EXPECT_NEAR(sum, total, 1e-5 * total) << c.E1;
    EXPECT_LT(worst, 0.03) << c.E1;
  }
}

TEST_F(AddToSpectrumTest, TwoDeltasSpreadTheirCountsEvenlyOverTheInterval) {
  EXPECT_FALSE(Add(Delta(100), Delta(200), 1, 1));
  EXPECT_EQ(Spectrum->HighChannel(), 200);
  for (int i = 0; i <= 200; ++i)
    EXPECT_NEAR(Spectrum->Get_Data(i), i >= 100 && i <= 199 ? 0.01 : 0, 1e-12) << "channel " << i;
  // The order of the ends does not matter; the counts add.
  Add(Delta(200), Delta(100), 1, 1);
  EXPECT_NEAR(Spectrum->Get_Data(150), 0.02, 1e-12);
}

TEST_F(AddToSpectrumTest, TheCountDensityRunsLinearlyBetweenTheWeightsOfTheEnds) {
  // a at the lower end, b at the upper: density 1/100 at 100 keV, 3/100 at 200 keV.
  Add(Delta(200), Delta(100), 3, 1);
  double sum = 0, mean = 0;
  Moments(*Spectrum, sum, mean);
  EXPECT_NEAR(sum, 2, 1e-9);
  // Channel centres instead of the channels' own means: 1e-3 keV.
  EXPECT_NEAR(mean, 100 + 100 * 7.0 / 12, 2e-3);
  EXPECT_NEAR(Spectrum->Get_Data(100), 0.01 + 0.02 * 0.5 / 100, 1e-12);
}

TEST_F(AddToSpectrumTest, EndsCloserThanATenthOfAKeVAreMovedApart) {
  Add(Delta(150.05), Delta(150.05), 1, 1);
  // The lower end moves to 149.95 keV: half of the counts in each channel.
  EXPECT_NEAR(Spectrum->Get_Data(149), 0.5, 1e-9);
  EXPECT_NEAR(Spectrum->Get_Data(150), 0.5, 1e-9);
  EXPECT_NEAR(Spectrum->Sum(), 1, 1e-9);
}

TEST_F(AddToSpectrumTest, CountsAreCutAtTheTopOfTheSpectrum) {
  const struct {
    double E1, E2;
    double sum;
    int high;
    bool overflow;
  } cases[] = {
      {7000, 8000, 1, 8000, false},
      {8100, 8300, 92.0 / 200, 8191, true},  // channels 8100..8191 of 200 keV
      {8192.5, 8300, 0, 8191, true},         // first channel 8192: nothing fits
      {8200, 8300, 0, 0, true},              // first channel above 8192
  };
  for (const auto& c : cases) {
    Spectrum->Reset();
    EXPECT_EQ(Add(Delta(c.E1), Delta(c.E2), 1, 1), c.overflow) << c.E1;
    EXPECT_NEAR(Spectrum->Sum(), c.sum, 1e-9) << c.E1;
    EXPECT_EQ(Spectrum->HighChannel(), c.high) << c.E1;
  }
}

TEST_F(AddToSpectrumTest, ChannelsBelowTheCutOffEnergyGetNothing) {
  FCalc.EMin = 150;
  Add(Delta(100), Delta(200), 1, 1);
  EXPECT_EQ(Spectrum->Get_Data(149), 0);
  EXPECT_NEAR(Spectrum->Get_Data(150), 0.01, 1e-12);
  EXPECT_NEAR(Spectrum->Sum(), 0.5, 1e-9);
}

TEST_F(AddToSpectrumTest, BroadEndsKeepTheCountsAndTheirMeanInEveryAccuracy) {
  // Widths of 3 and 4 keV, asymmetric at the upper end, 1 keV channels.
  for (int accuracy : {0, 1}) {
    Spectrum->Reset();
    FCalc.Accuracy = accuracy;
    Add(Gauss(1000, 3, 3), Gauss(1010, 3.5, 4.5), 1, 3);
    double sum = 0, mean = 0;
    Moments(*Spectrum, sum, mean);
    EXPECT_NEAR(sum, 2, 0.02) << "accuracy " << accuracy;
    // Mean emission energy plus the mean shift sqrt(2/pi) (sup - slow) of the
    // distributions, both weighted by the density.
    const double shift = 0.7978845608028 * 7.0 / 12;
    EXPECT_NEAR(mean, 1000 + 10 * 7.0 / 12 + shift, 0.05) << "accuracy " << accuracy;
  }
}

TEST_F(AddToSpectrumTest, TheClosedFormKeepsTheCountsAndTheProductRuleItsDocumentedSkew) {
  // 6.4 keV wide ends 6 keV apart, 1 keV channels: the closed form spreads
  // exactly the slab's counts over the five widths; the product rule with its
  // documented weight table is off by a few tenths of a percent.
  const TaGauss front = Gauss(1500, 6.4, 6.5), back = Gauss(1506, 6.45, 6.6);
  Add(front, back, 1, 1.2);
  double closed = 0, closedMean = 0;
  Moments(*Spectrum, closed, closedMean);
  EXPECT_NEAR(closed, 1.1, 1.1 * 2e-6) << "five widths hold all but 6e-7 of the counts";
  const TSpectrum closedSpectrum(Spectrum);
  Spectrum->Reset();
  Add(front, back, 1, 1.2, 14, 1, TKernelRule::ProductRule5x5);
  double product = 0, productMean = 0;
  Moments(*Spectrum, product, productMean);
  EXPECT_GT(std::fabs(product / closed - 1), 1e-4);
  EXPECT_LT(std::fabs(product / closed - 1), 5e-3);
  // Channel by channel the two rules agree to a few tenths of a percent.
  for (int i = 1495; i <= 1512; ++i)
    EXPECT_NEAR(Spectrum->Get_Data(i) / closedSpectrum.Get_Data(i), 1, 5e-3) << i;
}

TEST_F(AddToSpectrumTest, AccuracyTwoSpreadsLikeTwoDeltas) {
  FCalc.Accuracy = 2;
  Add(Gauss(300, 8, 5), Gauss(420, 2, 9), 2, 1);
  const TSpectrum broad(Spectrum);
  Spectrum->Reset();
  FCalc.Accuracy = 0;
  Add(Delta(300), Delta(420), 2, 1);
  EXPECT_EQ(broad.HighChannel(), Spectrum->HighChannel());
  for (int i = 0; i <= Spectrum->HighChannel(); ++i)
    EXPECT_EQ(broad.Get_Data(i), Spectrum->Get_Data(i)) << "channel " << i;
}

TEST_F(AddToSpectrumTest, TheSensitivityScalesOnlyWithinItsTable) {
  ASSERT_TRUE(FSetup.DetectorSensitivity.AddPoint(500, 0.5));
  ASSERT_TRUE(FSetup.DetectorSensitivity.AddPoint(1000, 0.5));
  Add(Delta(400), Delta(1100), 1, 1);
  const double h = 1.0 / 700;
  EXPECT_NEAR(Spectrum->Get_Data(450), h, 1e-12);
  EXPECT_NEAR(Spectrum->Get_Data(700), 0.5 * h, 1e-12);
  EXPECT_NEAR(Spectrum->Get_Data(1050), h, 1e-12);
}

TEST_F(AddToSpectrumTest, ElementAndIsotopeSpectraReceiveTheSameCountsWhenAskedFor) {
  const struct {
    bool element, isotope;
    int row, iso;
  } cases[] = {
      {true, true, 14, 2},
      {true, false, 14, 2},
      {false, true, 14, 2},
      {false, false, 14, 2},
      // Hydrogen has no slot 3 (tritium) in this run: it gets nothing.
      {true, true, 1, 3},
  };
  for (const auto& c : cases) {
    Spectrum->Reset();
    for (auto& row : SpectrumElements)
      for (TSpectrum* s : row)
        if (s != nullptr) s->Reset();
    FCalc.ElementSpectrum = c.element;
    FCalc.IsotopeSpectrum = c.isotope;
    Add(Delta(100), Delta(200), 1, 1, c.row, c.iso);
    EXPECT_NEAR(Spectrum->Sum(), 1, 1e-9);
    const TSpectrum* element = SpectrumElements[c.row][0];
    EXPECT_NEAR(element->Sum(), c.element ? 1 : 0, 1e-9) << c.row << " " << c.iso;
    for (int iso = 1; iso <= MaxSpectrumIsotopes; ++iso) {
      const TSpectrum* isotope = SpectrumElements[c.row][iso];
      if (isotope != nullptr) {
        EXPECT_NEAR(isotope->Sum(), iso == c.iso && c.isotope ? 1 : 0, 1e-9) << iso;
      }
    }
  }
}

}  // namespace
