#include "engines/rmatrix/OpticalModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engines/rmatrix/CollisionMatrix.h"
#include "tests/engines/rmatrix/ReferenceCrossSection.h"

namespace {

using namespace rmatrix;

// Parameters in the file order p1..p20 (1-based): a Woods-Saxon real well, derivative
// surface absorption, spin-orbit and Coulomb radius.
std::array<float, 21> FileParameters(float v0, float wd, float vso = 0.0f, float r2 = 1.25f) {
  std::array<float, 21> p{};
  p[1] = 1.25f, p[2] = 0.65f;                                        // r1, a1
  for (int l = 3; l <= 8; ++l) p[static_cast<std::size_t>(l)] = v0;  // D0..D5
  p[9] = r2, p[10] = 0.5f, p[11] = wd;                               // r2, a2, W_D
  p[12] = 1.1f, p[13] = 0.6f, p[14] = vso;                           // spin-orbit
  p[15] = 1.3f;                                                      // r5
  p[16] = 0.0f, p[17] = 1.2f, p[18] = 0.6f;                          // VD, r6, a6
  p[19] = 0.0f, p[20] = 0.0f;                                        // slopes
  return p;
}

std::unique_ptr<OmStore> Solve(float energy, int zt, float mt, int code,
                               const std::array<float, 21>& p, int angleMode = 2) {
  auto s = std::make_unique<OmStore>();
  s->angleMode = angleMode;
  OMSCAT(*s, energy, zt, mt, code, ArgumentsFromFile(p));
  return s;
}

TEST(Omscat, EnergyFrameSpinStatesAndFixedValues) {
  const auto alpha = Solve(-5.0f, 8, 16.0f, 6, FileParameters(50, 5));
  EXPECT_NEAR(alpha->ecm[1], 5.0f * 16.0f / (16.0f + 4.002603f), 1e-6f);
  EXPECT_EQ(alpha->elab[1], 5.0f);
  const auto cm = Solve(5.0f, 8, 16.0f, 6, FileParameters(50, 5));
  EXPECT_EQ(cm->ecm[1], 5.0f);
  struct Case {
    int code, ns;
  };
  for (const Case& c : {Case{6, 1}, Case{2, 2}, Case{3, 3}, Case{1, 2}})
    EXPECT_EQ(Solve(-5.0f, 8, 16.0f, c.code, FileParameters(50, 5))->ns, c.ns) << c.code;
  // The imaginary volume term is fixed: depth 0, geometry 1.25 / 0.65; the cap is 100.
  EXPECT_EQ(alpha->pot.c0[3], 0.0f);
  EXPECT_EQ(alpha->pot.c1[3], 0.0f);
  EXPECT_EQ(alpha->pot.r[3], 1.25f);
  EXPECT_EQ(alpha->pot.a[3], 0.65f);
  EXPECT_EQ(alpha->pot.ecap, 100.0f);
  EXPECT_EQ(alpha->absR2, 1.25f);
}

TEST(Omscat, ParametersTakeTheirSlots) {
  std::array<float, 21> p{};
  for (int i = 1; i <= 20; ++i) p[static_cast<std::size_t>(i)] = static_cast<float>(i) + 0.5f;
  p[9] = 1.2f;  // keep the derivative form
  OmStore s;
  s.angularOutput = false;
  OMSCAT(s, -10.0f, 6, 12.0f, 6, ArgumentsFromFile(p));
  const PotentialStore& v = s.pot;
  EXPECT_EQ(v.r[1], 1.5f);
  EXPECT_EQ(v.a[1], 2.5f);
  for (int l = 0; l < 6; ++l)
    EXPECT_EQ(v.D[static_cast<std::size_t>(l)], 3.5f + static_cast<float>(l));
  EXPECT_EQ(v.c0[1], 3.5f);
  EXPECT_EQ(v.c1[1], 19.5f);
  EXPECT_EQ(v.r[2], 1.2f);
  EXPECT_EQ(v.a[2], 10.5f);
  EXPECT_EQ(v.c0[2], 11.5f);
  EXPECT_EQ(v.c1[2], 20.5f);
  EXPECT_EQ(v.r[4], 12.5f);
  EXPECT_EQ(v.a[4], 13.5f);
  EXPECT_EQ(v.c0[4], 14.5f);
  EXPECT_EQ(v.r[5], 15.5f);
  EXPECT_EQ(v.vd, 16.5f);
  EXPECT_EQ(v.r[6], 17.5f);
  EXPECT_EQ(v.a[6], 18.5f);
}

TEST(Ompsys, RowsOfTheTable) {
  OmStore s;
  s.mt = 40.0f;
  s.zt = 20.0f;
  PotentialStore before;
  before.r.fill(9.0f);
  before.a.fill(9.0f);
  before.c0.fill(9.0f);
  before.c1.fill(9.0f);
  before.c2.fill(9.0f);
  before.c3.fill(9.0f);
  before.vd = before.a2slope = before.range = before.ecap = 9.0f;
  s.pot = before;
  OMPSYS(s, 6, 0);
  PotentialStore expected = before;
  expected.c0[1] = 185.0f;
  expected.c0[3] = 25.0f;
  expected.r[1] = expected.r[3] = expected.r[5] = 1.4f;
  expected.a[1] = expected.a[3] = 0.52f;
  EXPECT_EQ(s.pot.r, expected.r);
  EXPECT_EQ(s.pot.a, expected.a);
  EXPECT_EQ(s.pot.c0, expected.c0);
  EXPECT_EQ(s.pot.c1, expected.c1);
  EXPECT_EQ(s.pot.c2, expected.c2);
  EXPECT_EQ(s.pot.ecap, 9.0f);
  // The real depth reaches the per-partial-wave depths of the radial solution.
  for (float d : s.pot.D) EXPECT_EQ(d, 185.0f);

  s.mt = 100.0f;
  s.zt = 40.0f;
  OMPSYS(s, 1, 1);
  EXPECT_NEAR(s.pot.r[4], 1.278f, 1e-5f);
  EXPECT_EQ(s.pot.r[1], s.pot.r[4]);

  // An unknown code takes the neutron set of its selector.
  for (int selector : {1, 2, 3, 4, 5}) {
    OmStore a, b;
    a.mt = b.mt = 56.0f;
    a.zt = b.zt = 26.0f;
    OMPSYS(a, 9, selector);
    OMPSYS(b, 1, selector);
    EXPECT_EQ(a.pot.r, b.pot.r) << selector;
    EXPECT_EQ(a.pot.c0, b.pot.c0) << selector;
    EXPECT_EQ(a.pot.ecap, b.pot.ecap) << selector;
  }
  OmStore n;
  n.mt = 56.0f, n.zt = 26.0f;
  OMPSYS(n, 1, 5);
  EXPECT_EQ(n.pot.ecap, 10.0f);
  EXPECT_NEAR(n.pot.c0[1], 50.378f - 27.073f * (4.0f / 56.0f), 1e-4f);
}

TEST(Omsmat, SpinStatesAbsorptionAndTheCut) {
  // Alpha: one spin state; without absorption A = 1 - |S|^2 = 0 in every wave.
  const auto real = Solve(-20.0f, 6, 12.0f, 6, FileParameters(100, 0));
  ASSERT_GT(real->lmax, 3);
  for (int L = 1; L <= kOmWaves; ++L) {
    EXPECT_NEAR(real->A[1][static_cast<std::size_t>(L)], 0.0f, 2e-5f) << L;
    EXPECT_EQ(real->X[2][static_cast<std::size_t>(L)], 0.0f);
    EXPECT_EQ(real->X[3][static_cast<std::size_t>(L)], 0.0f);
  }
  // A negative depth polynomial counts as 0.
  const auto negative = Solve(-20.0f, 6, 12.0f, 6, FileParameters(100, -7));
  EXPECT_EQ(negative->X, real->X);
  EXPECT_EQ(negative->Y, real->Y);
  // Absorption by either surface form; r2 <= 0 selects the Gaussian.
  const auto derivative = Solve(-20.0f, 6, 12.0f, 6, FileParameters(100, 10, 0, 1.25f));
  const auto gaussian = Solve(-20.0f, 6, 12.0f, 6, FileParameters(100, 10, 0, -1.25f));
  EXPECT_GT(derivative->A[1][1], 0.05f);
  EXPECT_GT(gaussian->A[1][1], 0.05f);
  EXPECT_GT(std::fabs(gaussian->A[1][1] - derivative->A[1][1]), 1e-3f);
  EXPECT_EQ(gaussian->absR2, 1.25f);

  // The loop ends at the first wave whose last spin state gives X <= 0; its entries are
  // cleared. Neutrons at 1 MeV on a light target stop early, at 100 MeV on a heavy one
  // every wave is kept.
  const auto slow = Solve(-1.0f, 0, 12.0f, 1, FileParameters(50, 0, 6));
  ASSERT_LT(slow->lmax, kOmWaves);
  for (int L = 1; L <= slow->lmax; ++L) EXPECT_GT(slow->X[2][static_cast<std::size_t>(L)], 0.0f);
  EXPECT_EQ(slow->X[1][static_cast<std::size_t>(slow->lmax + 1)], 0.0f);
  EXPECT_EQ(slow->X[2][static_cast<std::size_t>(slow->lmax + 1)], 0.0f);
  EXPECT_EQ(slow->lmaxMinus1, slow->lmax - 1);
  const auto fast = Solve(-100.0f, 0, 208.0f, 1, FileParameters(40, 8, 6));
  EXPECT_EQ(fast->lmax, kOmWaves);
}

TEST(Omsmat, NoNuclearPotentialGivesAUnitSMatrix) {
  // With no nuclear potential the S-matrix of a charged particle is 1 (point charge).
  auto p = FileParameters(0, 0);
  p[15] = 0.0f;  // point Coulomb field everywhere
  const auto s = Solve(-8.0f, 6, 12.0f, 6, p);
  for (int L = 1; L <= kOmWaves; ++L) {
    EXPECT_NEAR(s->X[1][static_cast<std::size_t>(L)], 0.0f, 1e-4f) << L;
    EXPECT_NEAR(s->Y[1][static_cast<std::size_t>(L)], 0.0f, 1e-4f) << L;
  }
}

TEST(Xsspn, IntegratedCrossSections) {
  OmStore s;
  s.k2 = 0.8f;
  XSSPN0(s, 1, 10, 3);  // S = 1 everywhere
  EXPECT_EQ(s.sigmaR[1], 0.0f);
  EXPECT_EQ(s.sigmaSE[1], 0.0f);
  EXPECT_EQ(s.sigmaT[1], 0.0f);
  for (float t : s.T[1]) EXPECT_EQ(t, 0.0f);
  s.X[1][1] = 1.0f;  // S_0 = 0
  s.A[1][1] = 1.0f;
  XSSPN0(s, 1, 10, 3);
  const float unit = 10.0f * 3.1415927f / 0.8f;
  EXPECT_NEAR(s.sigmaR[1], unit, 1e-4f);
  EXPECT_NEAR(s.sigmaSE[1], unit, 1e-4f);
  EXPECT_NEAR(s.sigmaT[1], 2.0f * unit, 1e-4f);
  EXPECT_EQ(s.T[1][1], 1.0f);
  // Spin 1/2 and 1: every state of l = 2 fully absorbed gives T = 1 and (2l+1) units.
  for (int states : {2, 3}) {
    OmStore t;
    t.k2 = 0.8f;
    for (int jj = 1; jj <= states; ++jj)
      t.X[static_cast<std::size_t>(jj)][3] = t.A[static_cast<std::size_t>(jj)][3] = 1.0f;
    if (states == 2)
      XSSPNH(t, 2, 5, 3);
    else
      XSSPN1(t, 2, 5, 3);
    EXPECT_NEAR(t.T[2][3], 1.0f, 1e-6f) << states;
    EXPECT_NEAR(t.sigmaR[2], 5.0f * unit, 1e-3f) << states;
  }
}

TEST(Angular, NeutronIntegralEqualsTheShapeElasticCrossSection) {
  const auto s = Solve(-4.0f, 0, 27.0f, 1, FileParameters(48, 6, 6));
  ASSERT_EQ(s->nang, 101);
  EXPECT_NEAR(s->integral / s->sigmaSE[1], 1.0f, 2e-3f);
  EXPECT_GT(s->sigmaSE[1], 100.0f);
}

TEST(Angular, ChargedDistributions) {
  // Protons without nuclear potential: the ratio to Rutherford is 1 at every angle but 0.
  auto p = FileParameters(0, 0);
  p[15] = 0.0f;
  const auto proton = Solve(-3.0f, 20, 40.0f, 2, p);
  EXPECT_EQ(proton->fC[1], std::complex<float>(0.0f));  // theta = 0
  EXPECT_EQ(proton->sigmaC[1], 1.0f);
  for (int i = 2; i <= 101; ++i)
    EXPECT_NEAR(proton->ratio[static_cast<std::size_t>(i)], 1.0f, 1e-3f) << i;
  // Rutherford against the reference at 90 degrees (i = 51), in mb/sr.
  const float x = 0.5f;
  const float rutherford = std::pow(proton->eta / (2.0f * x), 2.0f) / proton->k2 * 10.0f;
  EXPECT_NEAR(proton->sigmaC[51] / rutherford, 1.0f, 1e-5f);
  // Deuterons (spin 1) get no distribution.
  const auto deuteron = Solve(-10.0f, 6, 12.0f, 3, FileParameters(90, 10, 6));
  for (int i = 1; i <= 101; ++i) EXPECT_EQ(deuteron->sigma[static_cast<std::size_t>(i)], 0.0f);
  // Polarised protons with a nuclear potential: a finite analysing power within 100 %.
  const auto polarised = Solve(-12.0f, 6, 12.0f, 2, FileParameters(50, 6, 6));
  float largest = 0.0f;
  for (int i = 2; i <= 101; ++i) {
    const float a = std::fabs(polarised->analysing[static_cast<std::size_t>(i)]);
    EXPECT_LE(a, 100.0f + 1e-3f);
    largest = std::max(largest, a);
  }
  EXPECT_GT(largest, 1.0f);
}

TEST(OpticalBackground, PhasesFromTheSMatrix) {
  WaveTerms t;
  t.sigma = {0.0f, 0.3f, 0.5f, 0.6f, 0.7f, 0.75f};
  // S = e^{2i 0.4}; S = 0.5 i (cos 2 delta = 0); S = 0 (fully absorbed).
  const float X[3] = {1.0f - std::cos(0.8f), 1.0f, 1.0f};
  const float Y[3] = {std::sin(0.8f), 0.5f, 0.0f};
  OpticalBackground(t, 3, X, Y);
  EXPECT_NEAR(std::abs(t.omega[0] - std::exp(std::complex<float>(0.0f, 0.0f + 0.4f))), 0.0f, 1e-6f);
  EXPECT_NEAR(t.phi[0].real(), -0.4f, 1e-6f);
  EXPECT_NEAR(t.phi[0].imag(), 0.0f, 1e-6f);
  EXPECT_NEAR(std::abs(t.omega[1] -
                       std::sqrt(0.5f) * std::exp(std::complex<float>(0.0f, 0.3f + 0.785398f))),
              0.0f, 1e-6f);
  EXPECT_NEAR(t.phi[1].imag(), 0.5f * std::log(0.5f), 1e-6f);
  EXPECT_EQ(t.omega[2], std::complex<float>(0.0f));
  for (int l = 0; l < 3; ++l) {
    EXPECT_TRUE(std::isfinite(t.phi[static_cast<std::size_t>(l)].real()));
    EXPECT_TRUE(std::isfinite(t.phi[static_cast<std::size_t>(l)].imag()));
  }
}

TEST(OpticalBackground, TheHardSphereSMatrixGivesTheHardSphereResult) {
  // The same background handed in as an optical-model S-matrix changes nothing.
  const EngineConfig config = RmatrixAlphaEngineConfig();
  const RunConstants run = MakeRunConstants(config, 0.0f, 4, 12.0f, 6.0f, 1.4f, 150.0f);
  auto w = std::make_unique<Workspace>();
  FACTAB(w->factorials);
  BuildSlots(0.0f, 4, w->slots, nullptr);
  std::array<std::array<float, 13>, 13> ebl{};
  for (auto& row : ebl) row.fill(4.0f);
  BoundaryShifts(run, ebl, *w);
  const std::vector<LevelChannels> levels =
      PrepareLevels(run, w->slots, {{0, 0, -1.0f, 0.1f, 0, 0.2f, 4.5f}}, "x.dat");
  const ChannelKinematics kin = Kinematics(run, 4.3f);
  const WaveTerms hard = HardSphereTerms(run, kin);
  WaveTerms optical = hard;
  float X[4], Y[4];
  for (int l = 0; l < 4; ++l) {
    const float phi = hard.phi[static_cast<std::size_t>(l)].real();
    X[l] = 1.0f - std::cos(-2.0f * phi);
    Y[l] = std::sin(-2.0f * phi);
  }
  OpticalBackground(optical, 4, X, Y);
  RMATRX(levels, 4.3f, *w);
  CollisionMatrices(run, hard, 4.3f, *w);
  w->cacheFilled = false;
  const float a = CrossSection(run, kin, *w);
  CollisionMatrices(run, optical, 4.3f, *w);
  const float b = CrossSection(run, kin, *w);
  EXPECT_NEAR(b / a, 1.0f, 1e-5f);
}

}  // namespace

namespace {

TEST(OpticalBackground, RealPotentialGivesRealPhases) {
  const auto s = Solve(-6.0f, 6, 12.0f, 6, FileParameters(120, 0));
  WaveTerms t;
  OpticalBackground(t, 6, s->X[1].data() + 1, s->Y[1].data() + 1);
  for (std::size_t l = 0; l < 6; ++l) {
    EXPECT_NEAR(std::abs(t.omega[l]), 1.0f, 1e-5f) << l;
    EXPECT_NEAR(t.phi[l].imag(), 0.0f, 1e-5f) << l;
  }
  EXPECT_GT(std::fabs(t.phi[0].real()), 0.05f);  // the well shifts the s-wave
}

}  // namespace

namespace {

TEST(Omsmat, CutAtTheEighthWaveKeepsSeven) {
  // Alphas of 2 MeV on 12C in a 50 MeV well: l = 7 is the first wave whose X is 0.
  const auto s = Solve(-2.0f, 6, 12.0f, 6, FileParameters(50, 0));
  ASSERT_EQ(s->lmax, 7);
  for (std::size_t L = 1; L <= 7; ++L) EXPECT_GT(s->X[1][L], 0.0f) << L - 1;
  for (std::size_t L = 8; L <= kOmWaves; ++L) {
    EXPECT_EQ(s->X[1][L], 0.0f) << L - 1;
    EXPECT_EQ(s->Y[1][L], 0.0f) << L - 1;
  }
}

}  // namespace
