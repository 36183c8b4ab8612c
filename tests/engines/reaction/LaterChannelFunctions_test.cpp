// Coulomb functions, channel kinematics, radial mesh, potential table and phases of the
// later build's profile.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/reaction/optical/PotentialShapes.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/Program.h"

namespace {

using namespace reaction;

// Passed as the last argument of COULFG; leaving it out selects the shared form, which the tests
// use for comparison.
constexpr bool kLater = true;  // COULFG in the later build's form

// Reference values: mpmath at 40 digits (coulombf, coulombg and their derivatives).
struct CoulombCase {
  // F and G are the regular and irregular functions for the parameter eta and the partial wave L;
  // Fp and Gp are their derivatives with respect to rho.
  double eta, rho;
  int L;
  double F, Fp, G, Gp;
  // The tolerance follows the way the values are reached: 1e-10 outside the turning point, 1e-9
  // and 1e-5 where an integration has to carry them inwards.
  double tol;  // relative
};

// The turning point of wave L is eta + sqrt(eta^2 + L (L + 1)). It is 4.61 for the first row, with
// rho 5, and 10.2 for the second, with rho 12, so both lie outside it.
const CoulombCase kCoulomb[] = {
    // outside the turning point, repulsive and attractive
    {1, 5, 3, 0.904222651420796, 0.406603168927166, 1.09153533307188, -0.615089960092337, 1e-10},
    {5, 12, 1, 1.40803812300413, 0.146364627552656, 0.588016376130562, -0.649084131445854, 1e-10},
    {2, 20, 10, -1.17271200532066, 0.0247371552474029, 0.0062617996278158, 0.85259219344061, 1e-10},
    {-2, 5, 0, -0.335190747304665, -1.07400313684882, -0.79643190889262, 0.431484558347225, 1e-10},
    {-2, 5, 4, 0.700540049999352, -0.736216410079314, -0.703914614767677, -0.68770730426308, 1e-10},
    {-0.5, 30, 7, 0.854946794006732, -0.525652525928209, -0.53271383454526, -0.842131501423834,
     1e-10},
    // just below the turning point 2 eta: 501 Runge-Kutta steps
    {10, 19.5, 0, 0.890883478715108, 0.282848324673269, 2.03386668139859, -0.476744969129064, 1e-9},
    {10, 19.5, 3, 0.731255469880339, 0.263560419710102, 2.32509040928074, -0.529497845574264, 1e-9},
    // below 0.4 eta: 1001 steps
    {10, 3, 0, 2.57854561103455e-8, 6.40114123315596e-8, 8133270.08463105, -18591018.6330352, 1e-5},
    {10, 3, 2, 1.23853603487662e-8, 3.2527696456638e-8, 16015308.6276684, -38679448.0588161, 1e-5},
    {0.5, 0.1, 0, 0.0395188024090403, 0.413339867860209, 2.12437448411681, -3.08489437983756, 1e-5},
};

// Relative, because the reference values run from about 1e-8 to 4e7 in size; one absolute
// tolerance could not serve both ends.
void ExpectRelative(double got, double want, double tol, const std::string& what) {
  EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

TEST(LaterCoulombFunctions, ValuesAndWronskian) {
  for (const CoulombCase& c : kCoulomb) {
    // With n = L + 1 the wanted wave is the last one computed; with 15 there are higher waves
    // above it. Both must give the same values, whatever the number of waves asked for.
    for (int n : {c.L + 1, 15}) {
      // COULFG fills four consecutive blocks of n values: F, F', G and G'. Wave L of block b is
      // therefore at b * n + L.
      std::vector<double> t(4 * static_cast<std::size_t>(n), 99.0);
      COULFG(0, c.eta, c.rho, 0.0, n, t.data(), kLater);
      const std::string id = "eta=" + std::to_string(c.eta) + " rho=" + std::to_string(c.rho) +
                             " L=" + std::to_string(c.L) + " n=" + std::to_string(n);
      ExpectRelative(t[c.L], c.F, c.tol, "F " + id);
      ExpectRelative(t[n + c.L], c.Fp, c.tol, "F' " + id);
      ExpectRelative(t[2 * n + c.L], c.G, c.tol, "G " + id);
      ExpectRelative(t[3 * n + c.L], c.Gp, c.tol, "G' " + id);
      // The Wronskian F' G - F G' is 1 for every wave, so this also checks the waves that have no
      // reference value. For the first row it is 0.4438 + 0.5562.
      for (int L = 0; L < n; ++L)
        EXPECT_NEAR(t[n + L] * t[2 * n + L] - t[L] * t[3 * n + L], 1.0, 1e-10) << id << " " << L;
      // The shared form computes the same functions.
      std::vector<double> shared(t.size());
      COULFG(0, c.eta, c.rho, 0.0, n, shared.data());
      // The added 1e-300 keeps the tolerance above zero should a shared value be exactly 0.
      for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i], shared[i], 1e-9 * std::fabs(shared[i]) + 1e-300) << id << " " << i;
    }
  }
}

TEST(LaterCoulombFunctions, NeutralAndAsymptotic) {
  for (double rho : {0.3, 2.7, 9.0}) {
    // With two waves the blocks start at 0, 2, 4 and 6, so t[4] and t[5] are G0 and G1 and t[2] is
    // F0'.
    double t[8];
    COULFG(0, 0.0, rho, 0.0, 2, t, kLater);
    EXPECT_NEAR(t[0], std::sin(rho), 1e-13);
    EXPECT_NEAR(t[4], std::cos(rho), 1e-13);
    EXPECT_NEAR(t[1], std::sin(rho) / rho - std::cos(rho), 1e-13);
    EXPECT_NEAR(t[5], std::cos(rho) / rho + std::sin(rho), 1e-13);
    EXPECT_NEAR(t[2], std::cos(rho), 1e-13);  // F0'
  }
  // Far out, F and G are sin and cos of rho - eta ln 2 rho - L pi / 2 + sigma_L with
  // corrections of order (eta^2 + L (L + 1)) / (2 rho).
  const double rho = 4000.0;
  // The values include a negative eta (attraction) and 0, so the logarithm in the phase is tried
  // with both signs and absent.
  for (double eta : {-1.5, 0.0, 0.7, 3.0}) {
    const int n = 4;
    double t[16], sigma[n];
    COULFG(0, eta, rho, 0.0, n, t, kLater);
    // COULPH takes the highest L, not the number of waves: 3 fills the four elements of sigma.
    COULPH(eta, n - 1, sigma, true);
    for (int L = 0; L < n; ++L) {
      const double theta = rho - eta * std::log(2.0 * rho) - L * DPI() / 2.0 + sigma[L];
      // Twice the leading correction, plus a small floor for eta = 0 and L = 0, where the
      // correction vanishes. For eta = 3 and L = 3 it is 2 * (9 + 12) / 8000 = 0.00525.
      const double tol = 2.0 * (eta * eta + L * (L + 1.0)) / (2.0 * rho) + 1e-6;
      EXPECT_NEAR(t[L], std::sin(theta), tol) << eta << " " << L;
      EXPECT_NEAR(t[2 * n + L], std::cos(theta), tol) << eta << " " << L;
    }
  }
}

// arg Gamma(L + 1 + i eta) from the Weierstrass product.
double ArgGamma(double eta, int L) {
  double s = -0.57721566490153286 * eta;
  // The terms fall as eta^3 / (3 k^3), so the part cut off is about eta^3 / (6 * 200000^2), or
  // 7e-9 for eta = 12, well below the tolerance of 2e-6.
  for (int k = 1; k <= 200000; ++k) s += eta / k - std::atan(eta / k);
  // Each step up in L adds atan(eta / L) to the phase.
  for (int l = 1; l <= L; ++l) s += std::atan(eta / l);
  return s;
}

TEST(LaterCoulombFunctions, PhasesHeldInSinglePrecision) {
  for (double eta : {-3.0, 0.4, 2.5, 12.0}) {
    const int lmax = 59;  // LMAX + 1 above 50: the series starts at LMAX + 1
    // The array has one element more than the lmax + 1 phases; its 77 must survive, which shows
    // that COULPH stops at LMAX.
    std::vector<double> sigma(lmax + 2, 77.0);
    COULPH(eta, lmax, sigma.data(), true);
    for (int L : {0, 1, 7, 49, 58, 59}) {
      const double ref = ArgGamma(eta, L);
      EXPECT_NEAR(sigma[L], ref, 2e-6 * std::max(1.0, std::fabs(ref))) << eta << " " << L;
    }
    // A round trip through float must change nothing, since this form stores phases rounded to
    // single precision. That rounding is also why the comparison above allows 2e-6.
    for (int L = 0; L <= lmax; ++L)
      EXPECT_EQ(sigma[L], static_cast<double>(static_cast<float>(sigma[L]))) << L;
    EXPECT_EQ(sigma[lmax + 1], 77.0);
  }
  // LMAX + 1 below 5 writes only those elements; eta = 0 gives zeros.
  double few[6] = {9, 9, 9, 9, 9, 9};
  COULPH(1.3, 2, few, true);
  EXPECT_NEAR(few[2], ArgGamma(1.3, 2), 2e-6);
  EXPECT_EQ(few[3], 9.0);
  COULPH(0.0, 2, few, true);
  EXPECT_EQ(few[0], 0.0);
  EXPECT_EQ(few[2], 0.0);
  EXPECT_EQ(few[3], 9.0);
}

TEST(LaterCoulombFunctions, TwoRadiiAndSingleWave) {
  const int n = 6;
  // The two values cover both regimes: for eta = 1.3 both radii are beyond 2 eta = 2.6, for eta =
  // 10 both are inside 2 eta = 20.
  for (double eta : {1.3, 10.0}) {
    std::vector<double> two(4 * n), at1(4 * n), at2(4 * n);
    COULFG(1, eta, 11.0, 13.5, n, two.data(), kLater);
    COULFG(0, eta, 11.0, 0.0, n, at1.data(), kLater);
    COULFG(0, eta, 13.5, 0.0, n, at2.data(), kLater);
    for (int L = 0; L < n; ++L) {
      // Exact equality: a call for two radii must go through the same arithmetic as two separate
      // calls. In this mode the blocks are F at rho1, F at rho2, G at rho1 and G at rho2, so
      // derivatives are not available.
      EXPECT_EQ(two[L], at1[L]);
      EXPECT_EQ(two[n + L], at2[L]);  // F at rho2, never F'
      EXPECT_EQ(two[2 * n + L], at1[2 * n + L]);
      EXPECT_EQ(two[3 * n + L], at2[2 * n + L]);  // G at rho2
    }
    // With n = 1 the four blocks shrink to one element each, so one[b] matches at1[b * n]. The
    // tolerance allows for a recursion that starts from a different highest wave.
    double one[4];
    COULFG(0, eta, 11.0, 0.0, 1, one, kLater);
    for (int b = 0; b < 4; ++b) EXPECT_NEAR(one[b], at1[b * n], 1e-10 * std::fabs(at1[b * n]));
  }
}

TEST(LaterCoulombFunctions, RadiusNotPositiveStops) {
  double t[4];
  for (double rho : {0.0, -2.0}) {
    try {
      COULFG(0, 1.0, rho, 0.0, 1, t, kLater);
      FAIL() << "no stop at rho=" << rho;
    } catch (const engine::EngineStop& e) {
      // The stop reason is the last line of the exception, and the numbers in it are printed
      // without trailing decimals.
      EXPECT_EQ(e.Lines().back(), "Stop in COULFG: no convergence for eta=1 rho=" +
                                      std::string(rho == 0.0 ? "0" : "-2"));
    }
  }
}

// Independent constants of the kinematics.
constexpr double kAmu = 931.5017646, kHbarC = 197.328604, kAlphaInv = 137.0360411;
// Twice the mass unit over (hbar c)^2, about 0.047845, so that k^2 = kC1 * mu * Ecm with the
// energy in MeV and k in 1/fm.
const double kC1 = 2 * kAmu / (kHbarC * kHbarC);
constexpr double kNeutron = 1.008665, kFe56 = 55.934942, kProton = 1.007825, kPb208 = 207.976652;
constexpr double kC12 = 12.0;

double S(float v) { return static_cast<double>(v); }

// Holds an engine with the later profile and helpers that prepare a channel, a potential and a
// mesh. Channel must come before KINEM, RADMESH and POTMESH, and again whenever the pair of nuclei
// or irel changes, because they work from eng.channel. The member order matters too: eng takes rt,
// and rt takes console.
class LaterChannelTest : public ::testing::Test {
 protected:
  LaterChannelTest() : rt(console), eng(rt, DwbaEngine2Profile()) {}
  // Nuclei are coded as 1000 Z + A, as in 26056 and 82208. The neutron is 0 and the proton 1000,
  // both with A = 0.
  void Channel(int iza1, int iza2, int irel, float radiusScale) {
    eng.channel.radiusScale = radiusScale;
    BINDEN(eng, 4189, 0, irel, 0, 0, iza1, iza2);
  }
  void Potential(float Vv = 50.0f) {
    PotentialBlock& p = eng.potential;
    // Resetting the block first puts every parameter not listed here back to its default, so
    // values set before the call, such as the Coulomb radius, are lost. Set those afterwards.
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
  // Passing 0 for the number of points, the number of waves or the step asks RADMESH to choose it;
  // a nonzero value is the caller's own.
  Mesh Radmesh(int NRAin, int NLMin, double hin, double E, double m1, double m2) {
    Mesh m;
    RADMESH(eng, NRAin, NLMin, hin, E, m.Elab, m.Ecm, m.h, m.k, m.eta, m.NRA, m.NLM, m1, m2);
    return m;
  }
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(LaterChannelTest, Kinematics) {
  double Elab, Ecm, k, eta;
  Channel(0, 9018, 0, 2.08f);
  // A negative energy is taken as a centre-of-mass energy. With masses 1 and 9, -10 gives Ecm = 10
  // and Elab = 10 * (1 + 9) / 9 = 11.11.
  KINEM(eng, -10.0, Elab, Ecm, k, eta, 1.0, 9.0);
  EXPECT_NEAR(Elab, 100.0 / 9.0, 1e-5);
  EXPECT_EQ(Ecm, 10.0);
  Channel(0, 26056, 0, 3.8243802f);
  KINEM(eng, 10.0, Elab, Ecm, k, eta, kNeutron, kFe56);
  EXPECT_NEAR(Ecm, 10.0 * kFe56 / (kNeutron + kFe56), 1e-5);
  EXPECT_NEAR(Ecm, 9.82287, 1e-5);
  const double mu = kNeutron * kFe56 / (kNeutron + kFe56);
  EXPECT_NEAR(k, std::sqrt(kC1 * mu * Ecm), 1e-6);
  EXPECT_NEAR(S(eng.channel.twoMuOverHbar2), kC1 * mu, 1e-6 * kC1 * mu);
  EXPECT_EQ(eta, 0.0);
  // Relativistic energies and k^2 tend to the classical ones at low energy.
  for (double E : {0.001, 0.01}) {
    double El2, Ec2, k2, eta2;
    Channel(0, 26056, 0, 3.8243802f);
    KINEM(eng, E, Elab, Ecm, k, eta, kNeutron, kFe56);
    Channel(0, 26056, 1, 3.8243802f);
    KINEM(eng, E, El2, Ec2, k2, eta2, kNeutron, kFe56);
    // The relativistic correction grows in proportion to the energy, so the tolerance does too:
    // 1e-6 at 0.001 and 1e-5 at 0.01.
    EXPECT_NEAR(Ec2 / Ecm, 1.0, 1e-6 * (E / 0.001)) << E;
    EXPECT_NEAR(k2 * k2 / (k * k), 1.0, 2e-6 * (E / 0.001)) << E;
  }
  // A proton: eta sqrt(Ecm) with the constants above, and eta from the stored product.
  Channel(1000, 82208, 0, 5.925f);
  KINEM(eng, 20.0, Elab, Ecm, k, eta, kProton, kPb208);
  const double mup = kProton * kPb208 / (kProton + kPb208);
  // eta sqrt(Ecm) does not depend on the energy: it is sqrt(kC1 mu) Z1 Z2 e^2 / 2, with e^2 = hbar
  // c / 137.036 = 1.43998 MeV fm.
  const double product = std::sqrt(kC1 * mup) * 82.0 * (kHbarC / kAlphaInv) / 2.0;
  EXPECT_NEAR(S(eng.channel.etaSqrtEcm), product, 1e-6 * product);
  // Exact, because eta has to come from the stored single-precision product and not from a fresh
  // double-precision one.
  EXPECT_EQ(eta, S(eng.channel.etaSqrtEcm) / std::sqrt(Ecm));
}

TEST_F(LaterChannelTest, RadialMesh) {
  Channel(0, 26056, 0, 3.8243802f);
  Potential();
  // Given step and mesh: no search, only the partial waves are chosen.
  Mesh given = Radmesh(400, 0, 0.05, 10.0, kNeutron, kFe56);
  EXPECT_EQ(given.NRA, 400);
  EXPECT_EQ(given.h, 0.05);
  // The automatic mesh: h = min(0.1 / k, a_min / 2), R_m = R_max + avv ln(Vv / Ecm).
  const double R13 = 3.8243802f;
  // R_max is the largest radius plus ten diffusenesses over the three terms: 11.97, 11.36 and
  // 11.05, so the real volume term decides it.
  const double Rmax = std::max({10 * S(0.75f) + S(1.17f) * R13, 10 * S(0.75f) + S(1.01f) * R13,
                                10 * S(0.6f) + S(1.32f) * R13});
  for (float Vv : {50.0f, 5.0f, 0.0f, -3.0f}) {
    Potential(Vv);
    Mesh m = Radmesh(0, 0, 0.0, 10.0, kNeutron, kFe56);
    EXPECT_EQ(m.h, std::min(0.1 / m.k, S(0.6f) / 2.0));
    // With k = 0.6824 the step is 0.1465. Vv = 50 gives R_m = 13.195 and 90 points, and Vv = 5
    // gives 11.468 and 78 points. For 0 and -3 the logarithm is skipped, leaving 11.975 and 81
    // points.
    const double Rm = Vv > 0.0f ? Rmax + S(0.75f) * std::log(S(Vv) / m.Ecm) : Rmax;
    EXPECT_EQ(m.NRA, static_cast<int>(Rm / m.h)) << Vv;  // Vv < Ecm shortens, Vv <= 0 keeps R_max
  }
  Potential();
  Mesh fine = Radmesh(0, 0, 1e-4, 10.0, kNeutron, kFe56);
  // The range of about 13.2 at a step of 1e-4 would need some 132000 points; the count is cut to
  // 3000.
  EXPECT_EQ(fine.NRA, 3000);
  // Neutron partial waves with the 32-bit constants; no 6 k at A >= 80.
  for (int iza2 : {26056, 82208}) {
    const double A = iza2 % 1000;
    Channel(0, iza2, 0, static_cast<float>(std::cbrt(A)));
    Mesh m = Radmesh(0, 0, 0.0, 10.0, kNeutron, A);
    // For A = 56 and k = 0.682 this is 9.14 + 2.25, and 6 k = 4.09 brings it to 15.48, so 15
    // waves. For A = 208 it is 17.88 without the 6 k, so 17.
    double L =
        ((S(6.74f) - S(0.0206f) * A) + (S(18.82f) - S(0.0553f) * A) * m.k) * A * S(0.01f) + 2.25;
    if (A < 80) L += 6.0 * m.k;
    EXPECT_EQ(m.NLM, std::max(static_cast<int>(L), 4)) << iza2;
  }
  // A slow, strongly charged projectile: eta / k > 10 gives 4 waves.
  Channel(1000, 82208, 0, 5.925f);
  Mesh slow = Radmesh(0, 0, 0.0, 1.0, kProton, kPb208);
  // Secures the premise first (the ratio is about 59 here), so that the 4 below does come from
  // this rule.
  ASSERT_GT(slow.eta / slow.k, 10.0);
  EXPECT_EQ(slow.NLM, 4);
  // Never more than 3000 points, never fewer than 4 waves.
  for (double E : {0.05, 0.5, 5.0, 60.0}) {
    Channel(1000, 6012, 0, 2.2894285f);
    Mesh m = Radmesh(0, 0, 0.0, E, kProton, kC12);
    EXPECT_LE(m.NRA, 3000);
    EXPECT_GE(m.NLM, 4);
  }
}

TEST_F(LaterChannelTest, PotentialTable) {
  const int N = 3000;
  const double h = 0.05, k = 0.9, eta = 0.6, At13 = 2.2894285, Ap13 = 1.0;
  PotentialBlock& p = eng.potential;
  Potential();
  p.rcou = 1.25f;
  p.acou = 0.0f;
  // Exactly 7 N values: a write past them is caught by the address sanitizer.
  std::vector<double> V(7 * N, 5.0);
  Channel(1000, 6012, 0, static_cast<float>(At13));
  POTMESH(eng, 0, 0.0, h, k, eta, At13, Ap13, 0, 0, N, V.data());
  std::vector<double> ref(7 * N, 0.0);
  // The expected Coulomb slot is built by FORMWS with strength 2 eta k = 1.08 and radius 1.25 *
  // 2.2894 = 2.862. The comparison therefore tests the arguments POTMESH passes and the slot it
  // uses, not the shape itself.
  FORMWS(0, N, h, 2.0 * eta * k, S(p.rcou) * At13, S(p.acou), 6, ref.data());
  for (int i = 0; i < N; ++i) EXPECT_EQ(V[5 * N + i], ref[5 * N + i]) << i;
  for (int slot : {3, 5, 7})  // no imaginary volume, further term or imaginary spin-orbit
    for (int i = 0; i < N; ++i) ASSERT_EQ(V[(slot - 1) * N + i], 0.0) << slot;
  // A neutron leaves the Coulomb slot empty; without imaginary depths slots 3, 4, 7 stay 0.
  p.Wd = 0.0f;
  Channel(0, 6012, 0, static_cast<float>(At13));
  POTMESH(eng, 0, 0.0, h, k, 0.0, At13, Ap13, 0, 0, N, V.data());
  for (int slot : {3, 4, 6, 7})
    for (int i = 0; i < N; ++i) ASSERT_EQ(V[(slot - 1) * N + i], 0.0) << slot;
  // Radius conventions: 2 takes the radius parameter as the radius, 3 scales it by
  // mt^(1/3) + m1^(1/3).
  for (int irad : {0, 2, 3}) {
    // For the real volume term the radius is 1.17 * 2.2894 = 2.679 with irad 0, 1.17 with irad 2
    // and 1.17 * 3.2894 = 3.849 with irad 3.
    const double scale = irad == 2 ? 1.0 : irad == 3 ? At13 + Ap13 : At13;
    POTMESH(eng, 0, 0.0, h, k, 0.0, At13, Ap13, irad, 0, N, V.data());
    std::vector<double> want(7 * N, 0.0);
    FORMWS(1, N, h, -S(p.Vv), S(p.rvv) * scale, S(p.avv), 1, want.data());
    // The spin-orbit term goes to slot 2 with strength -4 Vsor. The loop below compares slots 1
    // and 2 together, 2 N values in a row.
    FORMWS(5, N, h, -4.0 * S(p.Vsor), S(p.rsor) * scale, S(p.asor), 2, want.data());
    for (int i = 0; i < 2 * N; ++i) ASSERT_EQ(V[i], want[i]) << irad << " " << i;
  }
}

TEST_F(LaterChannelTest, PenetrationPhases) {
  const int n = 6;
  // One element beyond what PENFAC fills is kept in each array: it writes n + 1 values of sigma
  // but only n of phi, and the 55 after them must remain.
  std::vector<double> sigma(n + 2, 55.0), phi(n + 1, 55.0);
  double Ecm, k, eta;
  PENFAC(eng, 8.0, n, 0, kNeutron, kC12, 4.5, 0.0, Ecm, k, eta, sigma.data(), phi.data());
  EXPECT_EQ(eta, 0.0);
  for (int L = 0; L <= n; ++L) EXPECT_EQ(sigma[L], 0.0);
  // Without charge phi is set to 0; it is not computed as -atan2(F, G) from the neutral functions.
  for (int L = 0; L < n; ++L) EXPECT_EQ(phi[L], 0.0);
  EXPECT_EQ(phi[n], 55.0);

  PENFAC(eng, 8.0, n, 0, kProton, kC12, 4.5, 6.0, Ecm, k, eta, sigma.data(), phi.data());
  const double mu = kProton * kC12 / (kProton + kC12);
  EXPECT_NEAR(Ecm, 8.0 * kC12 / (kProton + kC12), 1e-5);
  EXPECT_NEAR(eta, std::sqrt(kC1 * mu) * 6.0 * (kHbarC / kAlphaInv) / (2.0 * std::sqrt(Ecm)),
              1e-6 * eta);
  std::vector<double> phases(n + 1), t(4 * n);
  COULPH(eta, n, phases.data(), true);
  COULFG(0, eta, k * 4.5, 0.0, n, t.data(), kLater);
  for (int L = 0; L <= n; ++L) EXPECT_EQ(sigma[L], phases[L]) << L;  // n + 1 phases
  EXPECT_EQ(sigma[n + 1], 55.0);
  // phi is minus the angle whose tangent is F / G at the radius 4.5. PENFAC must evaluate it at
  // rho = k * 4.5 with the later form of COULFG for the values to match exactly.
  for (int L = 0; L < n; ++L) EXPECT_EQ(phi[L], -std::atan2(t[L], t[2 * n + L])) << L;
  EXPECT_EQ(phi[n], 55.0);
}

const LogFactorials& Factorials() {
  // The table is built once, on first use, and is then shared read-only by the coupling tests.
  static const LogFactorials f = [] {
    LogFactorials t;
    FACLOG(t, 550);
    return t;
  }();
  return f;
}

// The later build's 3j sign is (-1)^(L/2 + 1 - l2), so (0 0 0; 0 0 0) = -1.
TEST(LaterCoupling, ThreeJSignFromTheSecondArgument) {
  const LogFactorials& F = Factorials();
  EXPECT_EQ(THRJ0(F, 0, 0, 0, true), -1.0);
  // Arguments are twice the angular momenta, so this is (1 1 1; 0 0 0), which vanishes because 1 +
  // 1 + 1 is odd.
  EXPECT_EQ(THRJ0(F, 2, 2, 2, true), 0.0);
  for (int j1 = 0; j1 <= 12; j1 += 2)
    for (int j2 = 0; j2 <= 12; j2 += 2)
      for (int j3 = 0; j3 <= 12; j3 += 2) {
        // The usual 3j symbol from the Clebsch-Gordan coefficient: (-1)^(l1 - l2) C / sqrt(2 l3 +
        // 1), where j3 is already 2 l3. For l = 1, 1, 0 it is -0.577, and the later sign factor,
        // +1 for l2 = 1, leaves it so.
        const double usual =
            IPHASE((j1 - j2) / 2) * CLEBG(F, j1, j2, j3, 0, 0, 0) / std::sqrt(j3 + 1.0);
        ASSERT_NEAR(THRJ0(F, j1, j2, j3, true), IPHASE(1 - j2 / 2) * usual, 1e-12)
            << j1 << " " << j2 << " " << j3;
      }
}

TEST(LaterCoupling, RotationFunctionsAndLegendre) {
  const LogFactorials& F = Factorials();
  for (int j = 0; j <= 6; ++j)
    for (int m = -j; m <= j; m += 2)
      for (int mp = -j; mp <= j; mp += 2)
        EXPECT_EQ(WIGD(F, j, m, mp, 0.0), m == mp ? 1.0 : 0.0) << j << " " << m << " " << mp;
  // d^j_(m0) is sqrt((j-m)!/(j+m)!) P_j^m up to the sign (-1)^m.
  const double theta = 1.1;
  const int lmax = 4;
  double p[(lmax + 1) * (lmax + 1)];
  // LEGEND takes degrees whereas WIGD takes radians, hence the conversion. The values of one m lie
  // together, with P_l^m at m * (lmax + 1) + l.
  LEGEND(lmax, lmax, theta * RADDEG(), p);
  for (int m = 0; m <= lmax; ++m) {
    double ratio = 1.0;
    // Builds (lmax - m)! / (lmax + m)! without forming the factorials: for m = 1 it divides by 4
    // and 5, giving 1/20; for m = 0 the loop is empty and the ratio stays 1.
    for (int i = lmax - m + 1; i <= lmax + m; ++i) ratio /= i;
    EXPECT_NEAR(WIGD(F, 2 * lmax, 2 * m, 0, theta),
                IPHASE(m) * std::sqrt(ratio) * p[m * (lmax + 1) + lmax], 1e-12)
        << m;
  }
  // No Condon-Shortley sign; columns with m > LMAX are 0.
  double q[3 * 5];
  // Three values of l for each of five m fill the 15 elements. Those for m = 3 and 4 start at 9,
  // and LEGEND must clear them because q is not initialised.
  LEGEND(2, 4, 90.0, q);
  EXPECT_NEAR(q[3 + 1], 1.0, 1e-15);  // P_1^1(90)
  EXPECT_NEAR(q[6 + 2], 3.0, 1e-15);  // P_2^2(90)
  for (int i = 9; i < 15; ++i) EXPECT_EQ(q[i], 0.0) << i;
}

}  // namespace
