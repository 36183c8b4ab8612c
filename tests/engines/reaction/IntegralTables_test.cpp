/*
 * Exercises the routines that fill and print the optical model tables. STRFUN turns transmission
 * coefficients or a reaction cross-section into strength functions, and VOLRMS turns the potential
 * block into volume integrals and radii; both are compared with values worked out here in double
 * precision. INTOUT and EXCOUT print table entries that the tests set by hand, and the text of
 * unit N is read back from fort.N. Energies, angles and levels count from 1 in these tables, while
 * xs[0] holds the elastic ratio to Rutherford.
 */
#include "engines/reaction/optical/IntegralTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;
constexpr double kPi = std::numbers::pi;
// The potential parameters are assigned as float, so the reference moments must start from the
// same rounded value: 1.2f widened to double is not 1.2.
double F(float v) { return static_cast<double>(v); }

// Members are built in declaration order: console before rt, which takes it, and rt before eng,
// which takes rt. Reordering them would hand a constructor an object that does not exist yet.
class TablesTest : public ::testing::Test {
 protected:
  TablesTest() : rt(console), eng(rt, DwbaEngineProfile()) {}
  std::string File(const std::string& name) {
    // The commit comes before the read, so a test can call a writer and compare its file straight
    // away.
    rt.Commit();
    return wf.Read(name);
  }
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  IntegralTables tab;
};

TEST_F(TablesTest, NeutronStrengthFunctions) {
  eng.channel.radiusScale = std::cbrt(56.0f);
  eng.potential.rvv = 1.25f;
  const double Ecm = 0.5, k = 0.153, R = 1.25 * std::cbrt(56.0), rho = k * R;
  // Penetrabilities for l = 0, 1, 2, which the strengths are divided by. Here R = 4.782 and rho =
  // 0.7317, so v is 1, 0.3487 and 0.0263: the same T gives a d-wave strength about 38 times the
  // s-wave one.
  const double v[3] = {1.0, rho * rho / (1 + rho * rho),
                       std::pow(rho, 4) / (9 + 3 * rho * rho + std::pow(rho, 4))};
  const double c = 1.0 / (1000 * kPi * std::sqrt(Ecm));
  const int NLM = 5;
  for (int iform : {1, 2, 3})
    for (double T : {0.02, 0.5, 0.9}) {
      std::vector<double> Tc(2 * NLM, T);
      STRFUN(eng, tab, 1, iform, 7, NLM, Ecm, k, 0.0, 1234.5, 0.0, Tc.data());
      // The three forms agree to first order in T and part as T grows, hence the spread of T
      // values. T = 0.02 gives 0.0100, 0.01005 and 0.0101, while T = 0.9 gives 0.45, 0.684 and
      // 1.151.
      const double g = iform == 1   ? T / 2
                       : iform == 2 ? 1 - std::sqrt(1 - T)
                                    : -std::log(1 - T) / 2;
      const float* s[3] = {&tab.s0[7], &tab.s1[7], &tab.s2[7]};
      for (int l = 0; l < 3; ++l) {
        const double expect = c * g / v[l];
        EXPECT_NEAR(*s[l], expect, 2e-5 * expect) << iform << " " << T << " " << l;
      }
    }
  // Only the j = 1/2 wave counts for s0.
  std::vector<double> Tc(2 * NLM, 0.0);
  // Tc holds two blocks of NLM values. Element NLM is the l = 0 entry of the second block, and the
  // first block's l = 0 entry stays 0. Form 1 then gives 0.15 / (1000 pi sqrt(0.5)) = 6.75e-5.
  Tc[NLM] = 0.3;
  STRFUN(eng, tab, 1, 1, 2, NLM, Ecm, k, 0.0, 1234.5, 0.0, Tc.data());
  EXPECT_NEAR(tab.s0[2], 0.3 / (2 * kPi * 1000 * std::sqrt(Ecm)), 1e-10);
  // The argument 1234.5 comes back as the radius R of 4 pi R^2 = 123.45, which is 3.134.
  EXPECT_NEAR(tab.Rprime[2], std::sqrt(1234.5 / 10 / (4 * kPi)), 1e-5);
  EXPECT_EQ(tab.s0[1], 0.0f);  // other energies untouched
}

TEST_F(TablesTest, ChargedStrengthFunction) {
  eng.channel.radiusScale = std::cbrt(12.0f);
  eng.potential.rvv = 1.2f;
  eng.potential.rwd = 1.4f;
  const double k = 0.45, eta = 0.55, sigR = 420.0;
  const int NLM = 8;
  // irad picks the radius at which the penetrabilities are taken: from rvv, from rwd, or from one
  // of two fixed formulas that ignore the potential block. For A = 12 the radii are 2.747, 3.205,
  // 3.320 and 3.616, far enough apart that a wrong choice misses the tolerance.
  for (const auto& [irad, R] :
       {std::pair{1, 1.2 * std::cbrt(12.0)}, std::pair{2, 1.4 * std::cbrt(12.0)},
        std::pair{3, 1.45 * std::cbrt(12.0)}, std::pair{4, 1.23 * std::cbrt(12.0) + 0.8}}) {
    // Coulomb functions by the outward integration of the s wave and recursion.
    std::vector<double> f1(NLM), f2(NLM), g1(NLM), g2(NLM), sg(NLM);
    // COULF2 takes two radii. Only the values at the first, rho = k R, enter D; the second is
    // there to complete the call.
    COULF2(k * R, k * R + 1, eta, NLM, 0.01, f1.data(), f2.data(), g1.data(), g2.data(), sg.data());
    double D = 0;
    // Sum over the partial waves of (2L + 1) / (F^2 + G^2). The expected strength is the reaction
    // cross-section shared out over this sum, so neither T nor the energy 4.0 appears in it.
    for (int L = 0; L < NLM; ++L) D += (2 * L + 1) / (f1[L] * f1[L] + g1[L] * g1[L]);
    std::vector<double> T(2 * NLM, 0.1);
    // The -1 marks show what a charged projectile leaves alone: s0 is written, while s1 and Rprime
    // must still hold -1 afterwards.
    tab.s1[3] = tab.s2[3] = tab.Rprime[3] = -1;
    STRFUN(eng, tab, irad, 1, 3, NLM, 4.0, k, eta, 0.0, sigR, T.data());
    const double expect = k * sigR * 0.00253302 / D;
    EXPECT_NEAR(tab.s0[3], expect, 1e-5 * expect) << irad;
    EXPECT_EQ(tab.s1[3], -1.0f);
    EXPECT_EQ(tab.Rprime[3], -1.0f);
  }
}

TEST_F(TablesTest, VolumeIntegralsAndRadii) {
  eng.channel.radiusScale = std::cbrt(56.0f);
  PotentialBlock& p = eng.potential;
  p.Vv = 50, p.rvv = 1.2f, p.avv = 0.7f;
  p.Vd = 5, p.rvd = 1.3f, p.avd = 0.6f;
  p.Wv = 3, p.rwv = 1.25f, p.awv = 0.65f;
  p.Wd = 7, p.rwd = 1.3f, p.awd = 0.5f;
  VOLRMS(eng, tab, 4);
  // Numerical moments of the shapes on a fine mesh.
  const double A13 = std::cbrt(56.0);
  // Returns the volume integral per nucleon, 4 pi V m0 / 56, and the rms radius, sqrt(m2 / m0).
  // The depth V scales only J and cancels in the radius. The surface shape carries the factor 4 so
  // that it peaks at 1 where x equals the radius (e = 1).
  const auto moments = [&](double V, double r, double a, bool surface, double& J, double& rms) {
    double m0 = 0, m2 = 0;
    // Midpoint rule: the first x is half a step from 0. The upper end 40 lies some 35 beyond the
    // largest radius, 1.3 * 3.826 = 4.97, so with diffuseness 0.7 or less the dropped tail is
    // negligible.
    for (double x = 0.0005; x < 40; x += 0.001) {
      const double e = std::exp((x - r * A13) / a);
      const double f = surface ? 4 * e / ((1 + e) * (1 + e)) : 1 / (1 + e);
      m0 += f * x * x * 0.001;
      m2 += f * x * x * x * x * 0.001;
    }
    J = 4 * kPi * V * m0 / 56;
    rms = std::sqrt(m2 / m0);
  };
  double J, rms, Jd, rd;
  moments(50, F(1.2f), F(0.7f), false, J, rms);
  EXPECT_NEAR(tab.Jv[4], J, 1e-3 * J);
  EXPECT_NEAR(tab.rmsV[4], rms, 1e-3 * rms);
  moments(5, F(1.3f), F(0.6f), true, Jd, rd);
  // The radius of the whole real part weights each part's mean square radius by its volume
  // integral. The real surface integral Jd is checked only through this value.
  EXPECT_NEAR(tab.rmsReal[4], std::sqrt((J * rms * rms + Jd * rd * rd) / (J + Jd)), 2e-3 * rms);
  double Jw, rw, Jwd, rwd;
  moments(3, F(1.25f), F(0.65f), false, Jw, rw);
  moments(7, F(1.3f), F(0.5f), true, Jwd, rwd);
  EXPECT_NEAR(tab.Jwv[4], Jw, 1e-3 * Jw);
  EXPECT_NEAR(tab.Jwd[4], Jwd, 2e-3 * Jwd);
  EXPECT_NEAR(tab.rmsWd[4], rwd, 2e-3 * rwd);
  EXPECT_NEAR(tab.rmsImag[4], std::sqrt((Jw * rw * rw + Jwd * rwd * rwd) / (Jw + Jwd)), 2e-3 * rw);
}

// The last argument is 0 for the neutron and 1 for the proton. The neutron gets direct elastic and
// total blocks, the proton does not, and both get the reaction block. The two flags after the
// unit, set together in the second call, add the absorption, strength function and R-potential
// blocks.
TEST_F(TablesTest, IntegralTablesByProjectile) {
  eng.run.nener = 2;
  eng.run.E[1] = 1.5f;
  eng.run.E[2] = 10.0f;
  tab.shapeElastic[1] = 2345.6f, tab.shapeElastic[2] = 2600.0f;
  tab.total[1] = 5000.0f, tab.total[2] = 4500.25f;
  tab.reaction[1] = 1500.0f, tab.reaction[2] = 1400.0f;
  tab.s0[1] = 3.2e-4f, tab.s0[2] = 3.1e-4f;
  INTOUT(eng, tab, 49, 0, 0, "n   ", "Fe  ", 56, 0);
  INTOUT(eng, tab, 18, 1, 1, "p   ", "C   ", 12, 1);
  // 4500.25 is exact in binary, so four decimals are a tie, and the expected text takes the even
  // digit: 4.5002E+03.
  EXPECT_EQ(File("fort.49"),
            "\n n +  56Fe dir. elast.\n     1.5000 2.3456E+03\n    10.0000 2.6000E+03\n"
            "\n n +  56Fe total xsec.\n     1.5000 5.0000E+03\n    10.0000 4.5002E+03\n"
            "\n n +  56Fe reac. xsec.\n     1.5000 1.5000E+03\n    10.0000 1.4000E+03\n");
  // Entries that no one filled are printed as zeros; a block is not dropped for being empty.
  EXPECT_EQ(File("fort.18"),
            "\n p +  12C  reac. xsec.\n     1.5000 1.5000E+03\n    10.0000 1.4000E+03\n"
            "\n p +  12C  absorp. xsec.\n     1.5000 0.0000E+00\n    10.0000 0.0000E+00\n"
            "\n p +  12C  s0 str. fn.\n     1.5000 3.2000E-04\n    10.0000 3.1000E-04\n"
            "\n p +  12C  s1 str. fn.\n     1.5000 0.0000E+00\n    10.0000 0.0000E+00\n"
            "\n p +  12C  s2 str. fn.\n     1.5000 0.0000E+00\n    10.0000 0.0000E+00\n"
            "\n p +  12C  R-potential\n     1.5000 0.0000E+00\n    10.0000 0.0000E+00\n");
}

TEST_F(TablesTest, AngularSections) {
  tab.angle[1] = 30.0f, tab.angle[2] = 90.0f;
  tab.rutherford[1] = 200.0f, tab.rutherford[2] = 0.0f;
  // Row 0 goes to unit 47 as the ratio to Rutherford, row 1 is the ground state on unit 51, and
  // rows 2 and 3 are the excited states on units 52 and 53.
  tab.xs[0][1] = 0.5f, tab.xs[0][2] = 0.25f;
  tab.xs[1][1] = 100.0f, tab.xs[1][2] = 10.0f;
  tab.xs[2][1] = 4.0f, tab.xs[2][2] = 2.0f;
  tab.xs[3][1] = 1.0f, tab.xs[3][2] = 1.0f;
  tab.state[2] = StateData{2.0f, "+", 0.8468f};
  tab.state[3] = StateData{4.0f, "+", 2.0851f};
  tab.compound[1][1] = 7.0f, tab.direct[1][1] = 93.0f;
  // Neutron, elastic only.
  EXCOUT(eng, tab, 10.0f, 0.0f, 1, 0, 0, 0, 2, 0, "n   ", "Fe  ", 56);
  // Proton: Rutherford ratio, state 3 above the limit is skipped and left out of the sums.
  EXCOUT(eng, tab, 5.0f, 1.0f, 1, 2, 0, 3, 2, 1, "p   ", "C   ", 12);
  // No sums for nsum 1 or a single level; nth 0 writes headings only.
  EXCOUT(eng, tab, 6.0f, 3.0f, 0, 2, 0, 1, 2, 1, "p   ", "C   ", 12);
  EXCOUT(eng, tab, 7.0f, 3.0f, 0, 1, 1, 3, 0, 1, "p   ", "C   ", 12);
  // The 6 MeV call has its elastic flag at 0 and adds nothing here. The 7 MeV call has it at 0
  // too, but its compound and direct flag still writes those two headings for the ground state.
  EXPECT_EQ(File("fort.51"),
            "*\n n +  56Fe ( 0.0+,  0.0000) Ei= 10.0000 MeV\n"
            "    30.0000 1.0000E+02\n    90.0000 1.0000E+01\n"
            "*\n p +  12C  ( 0.0+,  0.0000) Ei=  5.0000 MeV\n"
            "    30.0000 1.0000E+02\n    90.0000 1.0000E+01\n"
            "*\n p +  12C  ( 0.0+,  0.0000) compound for Ei=  7.0000 MeV\n"
            "*\n p +  12C  ( 0.0+,  0.0000)   direct for Ei=  7.0000 MeV\n");
  EXPECT_EQ(File("fort.47"),
            "*\n p +  12C  dif. elast/Ruther for Ei=  5.0000 MeV\n"
            "    30.0000 5.0000E-01\n    90.0000 2.5000E-01\n");
  EXPECT_EQ(File("fort.52"),
            "*\n p +  12C  ( 2.0+,  0.8468) Ei=  5.0000 MeV\n"
            "    30.0000 4.0000E+00\n    90.0000 2.0000E+00\n"
            "*\n p +  12C  ( 2.0+,  0.8468) Ei=  6.0000 MeV\n"
            "    30.0000 4.0000E+00\n    90.0000 2.0000E+00\n"
            "*\n p +  12C  ( 2.0+,  0.8468) Ei=  7.0000 MeV\n"
            "*\n p +  12C  ( 2.0+,  0.8468) compound for Ei=  7.0000 MeV\n"
            "*\n p +  12C  ( 2.0+,  0.8468)   direct for Ei=  7.0000 MeV\n");
  // State 3 at 2.0851 shows up only for the 6 MeV call, whose limit is 3.0. The 5 MeV call had the
  // limit 1.0, and the 7 MeV call asked for one excited state.
  EXPECT_EQ(File("fort.53"),
            "*\n p +  12C  ( 4.0+,  2.0851) Ei=  6.0000 MeV\n"
            "    30.0000 1.0000E+00\n    90.0000 1.0000E+00\n");
  // The sums are 100 + 4 = 104 and 10 + 2 = 12. The heading prints the requested count of 3
  // although state 3 was left out.
  EXPECT_EQ(File("fort.49"),
            "*\n  12C  Summ  3 levels at Ei=  5.0000 MeV\n"
            "    30.0000 1.0400E+02\n    90.0000 1.2000E+01\n");
  // 104 / 200 = 0.52 at 30 degrees. At 90 degrees the Rutherford value is 0, so the sum 12 is
  // printed undivided.
  EXPECT_EQ(File("fort.18"),
            "*\n  12C  Sum/Ruth.  3 levels at Ei=  5.0000 MeV\n"
            "    30.0000 5.2000E-01\n    90.0000 1.2000E+01\n");
}

// With the elastic flag and the level count at 0, the compound and direct flag alone writes the
// ground state's two parts, with no block for their total.
TEST_F(TablesTest, CompoundAndDirectSectionsOfTheGroundState) {
  tab.angle[1] = 45.0f;
  tab.compound[1][1] = 7.0f, tab.direct[1][1] = 93.0f;
  tab.state[1] = StateData{0.5f, "-", 0.0f};
  EXCOUT(eng, tab, 2.5f, 0.0f, 0, 0, 1, 0, 1, 0, "n   ", "Li  ", 7);
  EXPECT_EQ(File("fort.51"),
            "*\n n +   7Li ( 0.5-,  0.0000) compound for Ei=  2.5000 MeV\n"
            "    45.0000 7.0000E+00\n"
            "*\n n +   7Li ( 0.5-,  0.0000)   direct for Ei=  2.5000 MeV\n"
            "    45.0000 9.3000E+01\n");
}

// optical-engine's level tables count from the ground state: level g goes to unit 50 + g.
class LevelTablesTest : public TablesTest {
 protected:
  // The base fixture has already built the engine with the other profile. Replacing it here works
  // because EXCOUT goes by the profile held in eng when it is called.
  LevelTablesTest() { eng.profile = OpticalEngineProfile(); }
  // Runs f as a program, expects exit code 1 and returns what it printed. The console is cleared
  // first, so the text of an earlier stop cannot mix into the comparison.
  std::string Stopped(const std::function<void()>& f) {
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }
};

TEST_F(LevelTablesTest, ElasticAndRutherfordBlocks) {
  tab.angle[1] = 30.0f, tab.angle[2] = 90.0f;
  tab.xs[0][1] = 0.5f, tab.xs[0][2] = 0.25f;
  tab.xs[1][1] = 100.0f, tab.xs[1][2] = 10.0f;
  tab.state[1].parity.clear();  // the level table holds no parity
  // Options 1, 0, 0, 0: a neutron writes one block on unit 51 and nothing on 47; a
  // proton also the ratio block on 47; no angles, the headers only.
  EXCOUT(eng, tab, 10.0f, 0.0f, 1, 0, 0, 0, 2, 0, "n   ", "Fe  ", 56);
  EXCOUT(eng, tab, 5.0f, 0.0f, 1, 0, 0, 0, 2, 1, "p   ", "C   ", 12);
  EXCOUT(eng, tab, 6.0f, 0.0f, 1, 0, 0, 0, 0, 1, "p   ", "C   ", 12);
  EXPECT_EQ(File("fort.51"),
            "*\n n +  56Fe ( 0.0 ,  0.0000) Ei= 10.0000 MeV\n"
            "    30.0000 1.0000E+02\n    90.0000 1.0000E+01\n"
            "*\n p +  12C  ( 0.0 ,  0.0000) Ei=  5.0000 MeV\n"
            "    30.0000 1.0000E+02\n    90.0000 1.0000E+01\n"
            "*\n p +  12C  ( 0.0 ,  0.0000) Ei=  6.0000 MeV\n");
  EXPECT_EQ(File("fort.47"),
            "*\n p +  12C  dif. elast/Ruther for Ei=  5.0000 MeV\n"
            "    30.0000 5.0000E-01\n    90.0000 2.5000E-01\n"
            "*\n p +  12C  dif. elast/Ruther for Ei=  6.0000 MeV\n");
  // A unit that receives no block leaves no file behind, not even an empty one.
  for (const char* name : {"fort.49", "fort.18", "fort.52"}) EXPECT_FALSE(wf.Exists(name));
}

TEST_F(LevelTablesTest, LevelsFromTheGroundStateAndTheirSums) {
  tab.angle[1] = 0.0f, tab.angle[2] = 90.0f;
  tab.rutherford[1] = 0.0f, tab.rutherford[2] = 20.0f;
  // Values 10 g + t make every contribution traceable: levels 1 and 3 sum to 11 + 31 = 42 and 12 +
  // 32 = 44, whereas level 2 would have added 21 and 22.
  for (int g = 1; g <= 3; ++g)
    for (int t = 1; t <= 2; ++t) tab.xs[g][t] = static_cast<float>(10 * g + t);
  tab.state[2] = StateData{2.0f, "+", 4.439f};
  // Energy 0 keeps this level within the limit Emax = 0, which is what lets level 3 through while
  // level 2 is dropped.
  tab.state[3] = StateData{1.0f, "-", 0.0f};
  tab.compound[3][1] = 7.0f, tab.direct[3][1] = 26.0f;
  // Three levels with Emax 0: level 2 at 4.439 MeV is skipped and left out of the sum;
  // level 3 goes to unit 53 with its compound and direct parts.
  EXCOUT(eng, tab, 5.0f, 0.0f, 0, 3, 1, 3, 2, 1, "p   ", "C   ", 12);
  EXPECT_FALSE(wf.Exists("fort.52"));
  EXPECT_EQ(File("fort.53"),
            "*\n p +  12C  ( 1.0-,  0.0000) Ei=  5.0000 MeV\n"
            "     0.0000 3.1000E+01\n    90.0000 3.2000E+01\n"
            "*\n p +  12C  ( 1.0-,  0.0000) compound for Ei=  5.0000 MeV\n"
            "     0.0000 7.0000E+00\n    90.0000 0.0000E+00\n"
            "*\n p +  12C  ( 1.0-,  0.0000)   direct for Ei=  5.0000 MeV\n"
            "     0.0000 2.6000E+01\n    90.0000 0.0000E+00\n");
  EXPECT_EQ(File("fort.49"),
            "*\n  12C  Summ  3 levels at Ei=  5.0000 MeV\n"
            "     0.0000 4.2000E+01\n    90.0000 4.4000E+01\n");
  // At 0 degrees the Rutherford cross-section is 0: the line carries the plain sum.
  EXPECT_EQ(File("fort.18"),
            "*\n  12C  Sum/Ruth.  3 levels at Ei=  5.0000 MeV\n"
            "     0.0000 4.2000E+01\n    90.0000 2.2000E+00\n");
  // levelSum ends up with the values printed on unit 18, after the division: 44 / 20 = 2.2 at 90
  // degrees, and the undivided 42 where Rutherford is 0.
  EXPECT_EQ(tab.levelSum[1], 42.0f);
  EXPECT_FLOAT_EQ(tab.levelSum[2], 2.2f);
  // The first build counts the levels beyond the ground state: two of them here.
  eng.profile = DwbaEngineProfile();
  // Under this profile the same count of 3 reaches state 4 and unit 54; under the other it ended
  // at level 3 on unit 53.
  tab.state[4] = StateData{3.0f, "-", 0.0f};
  EXCOUT(eng, tab, 5.0f, 0.0f, 0, 3, 0, 0, 1, 1, "p   ", "C   ", 12);
  EXPECT_EQ(File("fort.54"),
            "*\n p +  12C  ( 3.0-,  0.0000) Ei=  5.0000 MeV\n"
            "     0.0000 0.0000E+00\n");
}

TEST_F(LevelTablesTest, CountsBeyondTheTablesStop) {
  // 50 levels (the last on unit 100), 50 in the sum and 500 angles are accepted.
  tab.state[50] = StateData{3.5f, "-", 0.0f};
  EXCOUT(eng, tab, 5.0f, 0.0f, 0, 50, 0, 50, 1, 0, "n   ", "Fe  ", 56);
  EXCOUT(eng, tab, 5.0f, 0.0f, 1, 0, 0, 0, 500, 0, "n   ", "Fe  ", 56);
  EXPECT_EQ(File("fort.100"),
            "*\n n +  56Fe ( 3.5-,  0.0000) Ei=  5.0000 MeV\n"
            "     0.0000 0.0000E+00\n");
  const std::string lv1 = File("fort.51");
  // One block is a star line, a heading and 500 angles, 502 lines in all. The count also shows
  // that the preceding call, with its elastic flag at 0, put nothing on unit 51.
  EXPECT_EQ(std::count(lv1.begin(), lv1.end(), '\n'), 502);
  const std::string stop = "\n\nStop in EXCOUT because ";
  // Each of the three calls takes one count a single step past its limit and keeps the others
  // small, so the message must name that count.
  EXPECT_EQ(Stopped([&] { EXCOUT(eng, tab, 5.0f, 0.0f, 0, 51, 0, 2, 1, 0, "n   ", "Fe  ", 56); }),
            stop + "nlev=51 > 50\nStop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { EXCOUT(eng, tab, 5.0f, 0.0f, 0, 2, 0, 51, 1, 0, "n   ", "Fe  ", 56); }),
            stop + "nsum=51 > 50\nStop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { EXCOUT(eng, tab, 5.0f, 0.0f, 1, 0, 0, 0, 501, 0, "n   ", "Fe  ", 56); }),
            stop + "nang=501 > 500\nStop - Program terminated.\n");
}

TEST_F(TablesTest, WritersOffInTheProfileWriteNothing) {
  eng.profile.strategies.writeIntegralTables = false;
  eng.run.nener = 1;
  EXCOUT(eng, tab, 10.0f, 0.0f, 1, 0, 0, 0, 1, 0, "n   ", "Fe  ", 56);
  INTOUT(eng, tab, 49, 1, 0, "n   ", "Fe  ", 56, 0);
  // The commit is needed before the absence checks: without it, a missing file could simply mean
  // output not yet written out.
  rt.Commit();
  EXPECT_FALSE(wf.Exists("fort.51"));
  EXPECT_FALSE(wf.Exists("fort.49"));
}

}  // namespace
