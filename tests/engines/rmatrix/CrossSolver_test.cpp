// The optical-model S-matrix of the R-matrix engines' module (float potential, 200
// Numerov steps) against the reaction engines' partial-wave solver (double precision,
// its own mesh) for the same Woods-Saxon potentials.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <sstream>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/OpticalModel.h"
#include "engines/rmatrix/OpticalModel.h"

namespace {

struct Case {
  const char* name;
  int iza1, code, twoS;
  double mp;
  float V, r, a, Wd, rwd, awd, rc, ecm;
};

TEST(CrossSolver, SMatrixAgreesWithTheReactionEnginesSolver) {
  const Case cases[] = {
      {"p + 12C", 1001, 2, 1, 1.007825, 50.0f, 1.2f, 0.6f, 6.0f, 1.3f, 0.5f, 1.3f, 8.0f},
      {"p + 12C low", 1001, 2, 1, 1.007825, 52.0f, 1.25f, 0.65f, 3.0f, 1.25f, 0.45f, 1.25f, 3.0f},
      {"a + 12C", 2004, 6, 0, 4.002603, 100.0f, 1.3f, 0.6f, 10.0f, 1.3f, 0.5f, 1.3f, 15.0f},
      {"a + 12C real", 2004, 6, 0, 4.002603, 90.0f, 1.35f, 0.55f, 0.0f, 1.3f, 0.5f, 1.3f, 9.0f},
  };
  for (const Case& c : cases) {
    // The reaction engines' solver.
    std::ostringstream console;
    engine::RunTime rt(console);
    reaction::PotentialBlock pot;
    pot.Vv = c.V, pot.rvv = c.r, pot.avv = c.a;
    pot.Wd = c.Wd, pot.rwd = c.rwd, pot.awd = c.awd;
    pot.rcou = c.rc;
    reaction::ReactionProfile profile = reaction::DwbaEngineProfile();
    // The callback ignores its energy argument and hands over the same well each time. It refers
    // to pot, which therefore has to live as long as the engine is used.
    profile.strategies.opticalPotential = [&](reaction::ReactionEngine& e, float) {
      e.potential = pot;
    };
    auto eng = std::make_unique<reaction::ReactionEngine>(rt, profile);
    reaction::FACLOG(eng->faclog, 550);
    auto ws = std::make_unique<reaction::OpticalWorkspace>(*eng);
    reaction::WorkingSet& w = eng->sets.first;
    w.projectileZA = c.iza1;
    w.targetZA = 6012;
    // The identifier is 1000 Z + A: 2004 gives Z = 2 here and A = 4 from the remainder below.
    w.projectileZ = c.iza1 / 1000;
    w.targetZ = 6;
    w.targetA = 12;
    w.twoS = c.twoS;
    w.projectileMass = static_cast<float>(c.mp);
    w.targetMass = 12.0f;
    w.targetCubeRoot = std::cbrt(12.0f);
    w.projectileCubeRoot = std::cbrt(static_cast<float>(c.iza1 % 1000));
    float sigang = 0.0f;
    reaction::SPHOPT(*eng, *ws, 0, 1, 1, w.twoS, "+   ", 12, "p   ", "C   ", 0,
                     w.projectileMass / w.targetMass, w.targetCubeRoot, w.projectileCubeRoot, 0, 0,
                     -c.ecm, nullptr, sigang);
    const reaction::SlotResults& R = ws->slot[1];
    // The block stores real and imaginary parts in turn, NLM waves for each m. With NLM = 20, m =
    // 2 and L = 3 the element is 23, read from b[46] and b[47], and S is 1 + 2i times that
    // amplitude.
    auto S = [&](int m, int L) {
      const double* b = ws->Block(1, 5);
      const auto e = static_cast<std::size_t>((m - 1) * R.NLM + L);
      return 1.0 +
             2.0 * std::complex<double>(0.0, 1.0) * std::complex<double>(b[2 * e], b[2 * e + 1]);
    };

    // The R-matrix engines' module at the same c.m. energy.
    rmatrix::OmArguments p{};
    p[0] = c.r, p[1] = c.a;
    // This module takes a real depth for each of six entries; equal values make the well the same
    // for them, as in the other solver.
    for (std::size_t l = 0; l < 6; ++l) p[2 + l] = c.V;
    p[9] = c.rwd, p[10] = c.awd, p[11] = c.Wd;
    p[16] = c.rc;
    auto om = std::make_unique<rmatrix::OmStore>();
    rmatrix::OMSCAT(*om, c.ecm, 6, 12.0f, c.code, p);
    ASSERT_GT(om->lmax, 4) << c.name;
    // The S-matrices are comparable only at one energy, so the two c.m. values are matched first.
    EXPECT_NEAR(static_cast<double>(om->ecm[1]), R.Ecm, 1e-5 * R.Ecm) << c.name;

    // Only waves that both solvers computed can be compared.
    const int waves = std::min(om->lmax, R.NLM);
    int compared = 0;
    for (int L = 0; L < waves; ++L)
      for (int m = 1; m <= c.twoS + 1; ++m) {
        // For spin 1/2, m = 1 stands for j = L - 1/2 and m = 2 for j = L + 1/2.
        if (c.twoS == 1 && m == 1 && L == 0) continue;  // no j = -1/2
        const auto mi = static_cast<std::size_t>(m);
        const auto li = static_cast<std::size_t>(L + 1);
        // X and Y hold 1 - Re S and Im S, with both indices starting at 1, so wave L is at L + 1.
        const std::complex<double> mine(1.0 - om->X[mi][li], om->Y[mi][li]);
        const std::complex<double> theirs = S(m, L);
        if (theirs == 1.0) continue;  // a wave the reaction solver drops as negligible
        EXPECT_NEAR(std::abs(mine), std::abs(theirs), 1e-3) << c.name << " L=" << L << " m=" << m;
        // The phase of the product with the conjugate is the phase difference without a jump at
        // pi: 3.141 and -3.141 differ by about 0.001 here, where subtraction would give 6.282.
        EXPECT_NEAR(std::arg(mine * std::conj(theirs)), 0.0, 1e-3)
            << c.name << " L=" << L << " m=" << m;
        ++compared;
      }
    // Skipped waves are not counted, so this keeps a case from passing with almost nothing
    // compared.
    EXPECT_GT(compared, 5) << c.name;
  }
}

}  // namespace
