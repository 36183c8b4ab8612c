#include "engines/reaction/core/ChannelKinematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engines/reaction/core/Masses.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/Program.h"

namespace {

using namespace reaction;

// Independent constants of the kinematics.
constexpr double kAmu = 931.5017646, kHbarC = 197.328604, kAlphaInv = 137.0360411;
const double kC1 = 2 * kAmu / (kHbarC * kHbarC);
const double kE2 = kHbarC / kAlphaInv;

constexpr double kNeutron = 1.008665, kFe56 = 55.934942, kProton = 1.007825;
constexpr double kAlpha = 4.002603, kO16 = 15.994915, kPb208 = 207.976652;

class KinematicsTest : public ::testing::Test {
 protected:
  KinematicsTest() : rt(console), eng(rt, DwbaEngineProfile()) {}
  // Channel quantities of projectile iza1 on target iza2 with the kinematics switch.
  void Channel(int iza1, int iza2, int irel, float radiusScale = 3.8243802f) {
    eng.channel.radiusScale = radiusScale;
    BINDEN(eng, 4189, 0, irel, 0, 0, iza1, iza2);
  }
  // Optical potential with real volume, imaginary surface and spin-orbit terms.
  void Potential(float Vv = 50.0f) {
    PotentialBlock& p = eng.potential;
    p = PotentialBlock();
    p.Vv = Vv;
    p.rvv = 1.17f;
    p.avv = 0.75f;
    p.Wd = 8.0f;
    p.rwd = 1.32f;
    p.awd = 0.6f;
    p.Vsor = 6.2f;
    p.rsor = 1.01f;
    p.asor = 0.75f;
  }
  struct Mesh {
    double Elab = 0, Ecm = 0, h = 0, k = 0, eta = 0;
    int NRA = 0, NLM = 0;
  };
  static double F(float v) { return static_cast<double>(v); }
  // Range of the potential of Potential(): 10 a + r R13 of its largest term.
  double Range() const {
    const double R13 = eng.channel.radiusScale;
    return std::max({10 * F(0.75f) + F(1.17f) * R13, 10 * F(0.75f) + F(1.01f) * R13,
                     10 * F(0.6f) + F(1.32f) * R13});
  }
  Mesh Radmesh(int NRAin, int NLMin, double hin, double E, double m1, double m2) {
    Mesh m;
    RADMESH(eng, NRAin, NLMin, hin, E, m.Elab, m.Ecm, m.h, m.k, m.eta, m.NRA, m.NLM, m1, m2);
    return m;
  }
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(KinematicsTest, ChannelQuantitiesForNeutronsAndProtons) {
  auto Sn = [](int Z, int N) {
    int f = 0;
    return MASSEX(f, 0, 1) + MASSEX(f, Z, N - 1) - MASSEX(f, Z, N);
  };
  auto Sp = [](int Z, int N) {
    int f = 0;
    return MASSEX(f, 1, 0) + MASSEX(f, Z - 1, N) - MASSEX(f, Z, N);
  };
  Channel(1, 26056, 0);
  const ChannelQuantities& q = eng.channel;
  EXPECT_EQ(q.nopt, 4189);
  EXPECT_EQ(q.Z1, 0.0f);
  EXPECT_EQ(q.Z2, 26.0f);
  EXPECT_EQ(q.A, 56.0f);
  EXPECT_FLOAT_EQ(q.asymmetry, 4.0f / 56.0f);
  EXPECT_EQ(q.coulombTerm, 0.0f);
  EXPECT_EQ(q.coulombCorrection, 0.0f);
  EXPECT_NEAR(q.fermiEnergy, -(Sn(26, 30) + Sn(26, 31)) / 2, 1e-5);
  EXPECT_LT(q.fermiEnergy, -5.0f);

  Channel(1001, 26056, 0);
  EXPECT_EQ(q.Z1, 1.0f);
  EXPECT_NEAR(q.coulombTerm, 6.798487f, 2e-6f);
  EXPECT_FLOAT_EQ(q.coulombCorrection, 0.4f * q.coulombTerm);
  EXPECT_NEAR(q.fermiEnergy, -(Sp(26, 30) + Sp(27, 30)) / 2, 1e-5);
}

TEST_F(KinematicsTest, EnergiesInBothFrames) {
  struct Case {
    int irel;
    double E, Elab, Ecm;
  };
  const Case cases[] = {{0, 10.0, 10.0, 9.82287},
                        {1, 10.0, 10.0, 9.82196},
                        {0, -5.0, 5.09016, 5.0},
                        {1, -5.0, 5.09040, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.irel << " " << c.E);
    Channel(1, 26056, c.irel);
    double Elab = 0, Ecm = 0, k = 0, eta = 0;
    KINEM(eng, c.E, Elab, Ecm, k, eta, kNeutron, kFe56);
    EXPECT_NEAR(Elab, c.Elab, 1e-5);
    EXPECT_NEAR(Ecm, c.Ecm, 1e-5);
    EXPECT_EQ(eta, 0.0);
  }
  // The relativistic inverse: Elab of -Ecm gives Ecm back.
  Channel(1, 26056, 1);
  double Elab = 0, Ecm = 0, k = 0, eta = 0, Ecm2 = 0;
  KINEM(eng, -5.0, Elab, Ecm, k, eta, kNeutron, kFe56);
  KINEM(eng, Elab, Elab, Ecm2, k, eta, kNeutron, kFe56);
  EXPECT_NEAR(Ecm2, 5.0, 2e-6);
}

TEST_F(KinematicsTest, RelativisticFormTendsToTheClassicalOne) {
  for (double E : {0.001, 10.0}) {
    double r[2][4];
    for (int irel : {0, 1}) {
      Channel(1001, 26056, irel);
      KINEM(eng, E, r[irel][0], r[irel][1], r[irel][2], r[irel][3], kProton, kFe56);
    }
    const double dE = std::fabs(r[1][1] / r[0][1] - 1),
                 dk2 = std::fabs(r[1][2] * r[1][2] / (r[0][2] * r[0][2]) - 1);
    if (E < 0.01) {
      EXPECT_LT(dE, 1e-6);
      EXPECT_LT(dk2, 1e-6);
    } else {
      EXPECT_GT(dE, 5e-5);  // the forms do differ at 10 MeV
    }
  }
}

TEST_F(KinematicsTest, SommerfeldParameterAndSharedProducts) {
  Channel(1001, 26056, 0);
  double Elab = 0, Ecm = 0, k = 0, eta = 0;
  KINEM(eng, 10.0, Elab, Ecm, k, eta, kProton, kFe56);
  const double mu = kProton * kFe56 / (kProton + kFe56);
  EXPECT_NEAR(k, std::sqrt(kC1 * mu * 10.0 * kFe56 / (kProton + kFe56)), 1e-6 * k);
  EXPECT_NEAR(eta * k, 26 * kE2 * mu * kC1 / 2, 1e-6 * eta * k);
  EXPECT_NEAR(eng.channel.twoMuOverHbar2, kC1 * mu, 1e-6 * kC1 * mu);
  EXPECT_NEAR(eng.channel.etaSqrtEcm, eta * std::sqrt(Ecm), 1e-6 * eta * std::sqrt(Ecm));
}

TEST_F(KinematicsTest, AutomaticMeshFollowsThePotentialAndTheWaveNumber) {
  Potential();
  Channel(1001, 26056, 0);
  for (double E : {1.0, 10.0, 60.0, 200.0}) {
    SCOPED_TRACE(E);
    Mesh m = Radmesh(0, 0, 0.0, E, kProton, kFe56);
    EXPECT_LE(m.k * m.h, 0.1 + 1e-12);
    EXPECT_LE(m.h, F(0.6f) / 2);  // half the smallest diffuseness
    // Matching radius: range of the potential plus avv ln(Vv / Ecm).
    const double rm = Range() + 0.75 * std::log(50.0 / m.Ecm);
    EXPECT_EQ(m.NRA, static_cast<int>(rm / m.h));
    EXPECT_GE(m.NLM, 4);
  }
  // A tiny step: the mesh stops at 3000 points.
  Mesh tiny = Radmesh(0, 0, 0.001, 10.0, kProton, kFe56);
  EXPECT_EQ(tiny.NRA, 3000);
  EXPECT_EQ(tiny.h, 0.001);
  // Given values are kept.
  Mesh given = Radmesh(123, 17, 0.05, 10.0, kProton, kFe56);
  EXPECT_EQ(given.NRA, 123);
  EXPECT_EQ(given.NLM, 17);
  EXPECT_EQ(given.h, 0.05);
  // A given mesh size with an automatic step.
  Mesh size = Radmesh(250, 0, 0.0, 10.0, kProton, kFe56);
  EXPECT_EQ(size.NRA, 250);
  EXPECT_DOUBLE_EQ(size.h, std::min(0.1 / size.k, 0.3));
  // No real volume depth: the mesh ends at the potential's range.
  Potential(0.0f);
  Mesh flat = Radmesh(0, 0, 0.1, 10.0, kProton, kFe56);
  EXPECT_EQ(flat.NRA, static_cast<int>(Range() / 0.1));
}

TEST_F(KinematicsTest, PartialWaveRules) {
  Potential();
  // A slow alpha on 16O: 14 - 2.7 eta = 3.40, raised to 4.
  Channel(2004, 8016, 0, 2.5195751f);
  Mesh a = Radmesh(0, 0, 0.0, 1.65, kAlpha, kO16);
  EXPECT_NEAR(a.k, 0.4496, 1e-4);
  EXPECT_NEAR(a.eta, 3.9246, 1e-4);
  EXPECT_NEAR(a.eta / a.k, 8.73, 5e-3);
  EXPECT_NEAR(14 - 2.7 * a.eta, 3.40, 5e-3);
  EXPECT_EQ(a.NLM, 4);

  // eta / k above 10 with k above 0.6: 4, where the general rule gives more.
  Channel(2004, 82208, 0, 5.9247704f);
  Mesh b = Radmesh(0, 0, 0.0, 10.9, kAlpha, kPb208);
  const double x = b.k * b.NRA * b.h;
  ASSERT_GT(b.eta / b.k, 10.0);
  ASSERT_GE(b.k, 0.6);
  ASSERT_GT(std::min({1.5 * x + 1, (x + 20 - 2 * b.eta) * x * 1.34, x - b.eta + 6}), 6.0);
  EXPECT_EQ(b.NLM, 4);

  // A fast proton: the smallest of the three estimates.
  Channel(1001, 26056, 0);
  Mesh p = Radmesh(0, 0, 0.0, 30.0, kProton, kFe56);
  const double xp = p.k * p.NRA * p.h;
  EXPECT_EQ(p.NLM, static_cast<int>(std::min(
                       {1.5 * xp + 1, (xp + 20 - 2 * p.eta) * xp * 1.34, xp - p.eta + 6})));

  // Neutrons: the 6k term only below A = 80; never fewer than 4 waves.
  struct Case {
    int iza2;
    double m2, E;
  };
  for (const Case& c :
       {Case{26056, kFe56, 5.0}, Case{82208, kPb208, 5.0}, Case{2004, kAlpha, 0.001}}) {
    SCOPED_TRACE(c.iza2);
    Channel(1, c.iza2, 0);
    Mesh n = Radmesh(0, 0, 0.0, c.E, kNeutron, c.m2);
    const double A = c.iza2 % 1000;
    double L = ((6.74 - 0.0206 * A) + (18.82 - 0.0553 * A) * n.k) * A * 0.01 + 2.25;
    if (A < 80) L += 6 * n.k;
    EXPECT_EQ(n.NLM, std::max(4, static_cast<int>(L)));
  }
}

TEST_F(KinematicsTest, NoMeshWithoutEnergy) {
  // Kinematics at rest: no wave number, and a neutral channel keeps eta 0.
  Channel(1, 26056, 0);
  double Elab = -1, Ecm = -1, k = -1, eta = -1;
  KINEM(eng, 0.0, Elab, Ecm, k, eta, kNeutron, kFe56);
  EXPECT_EQ(Ecm, 0.0);
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(eta, 0.0);
  Potential();
  Channel(1001, 26056, 0);
  console.str("");
  EXPECT_EQ(engine::RunProgram(rt, [&] { Radmesh(0, 0, 0.0, 0.0, kProton, kFe56); }), 1);
  EXPECT_EQ(console.str(), "\n\nStop in RADMESH because Ecm=0 <= 0\nStop - Program terminated.\n");
}

TEST_F(KinematicsTest, PhasesOfADecayChannel) {
  // Neutrons: both tables stay zero.
  double Ecm = 0, k = 0, eta = 0;
  double sigma[6], phi[6];
  std::fill(std::begin(sigma), std::end(sigma), 9.0);
  std::fill(std::begin(phi), std::end(phi), 9.0);
  CHPHAS(eng, 3.0, 6, 0, kNeutron, 12.0, 5.0, 0.0, Ecm, k, eta, sigma, phi);
  EXPECT_EQ(eta, 0.0);
  for (int L = 0; L < 6; ++L) EXPECT_EQ(sigma[L] + phi[L], 0.0);

  // Protons on 12C at 3 MeV, R = 5 fm: arg Gamma(L + 1 + i eta) and -atan2(F_L, G_L) at
  // rho = k R from arbitrary-precision Coulomb functions (eta 0.5476779, rho 1.7543513).
  const double m1 = 1.0 + 7.289027 / 931.5012;
  CHPHAS(eng, 3.0, 6, 0, m1, 12.0, 5.0, 6.0, Ecm, k, eta, sigma, phi);
  EXPECT_NEAR(Ecm, 2.7675649, 1e-6);
  EXPECT_NEAR(k, 0.35087026, 1e-7);
  EXPECT_NEAR(eta, 0.54767792, 1e-6);
  const double s[] = {-0.258791851032717, 0.242266825751465, 0.509553307354334,
                      0.690124122608448,  0.826197492550829, 0.93529813262766};
  const double p[] = {-0.842497851112047,   -0.322540416106841,    -0.0624053951493782,
                      -0.00573766227127525, -0.000284977889956089, -8.89476214260545e-6};
  for (int L = 0; L < 6; ++L) {
    EXPECT_NEAR(sigma[L], s[L], 2e-6) << L;
    EXPECT_NEAR(phi[L], p[L], 2e-6) << L;
  }
}

}  // namespace
