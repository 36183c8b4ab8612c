// Built-in optical potentials and the Gaussian start of the later build.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/PotentialShapes.h"

namespace {

using namespace reaction;

// Checks which words OPTSET writes into the engine's potential block. Set() gives the engine a
// potential number, a target and an energy, fills the block with a marker value, runs OPTSET and
// returns a copy of the result. The override test edits the fixture's `changes` between such
// calls, and they persist from one Set() to the next until the test resets them. The stand-alone
// tests further down call FORMWS directly and compare its radial tables with formulas written out
// here.
class LaterPotentialTest : public ::testing::Test {
 protected:
  LaterPotentialTest() : rt(console), eng(rt, DwbaEngine2Profile()) {}
  // The block of potential nopt on the target (Z, A) at E.
  PotentialBlock Set(int nopt, int Z, int A, float E) {
    eng.channel.nopt = nopt;
    eng.channel.Z2 = static_cast<float>(Z);
    eng.channel.A = static_cast<float>(A);
    // Filled with 7 so that a word OPTSET fails to write or clear shows up as 7 instead of passing
    // for a zero. The copy below reads sizeof eng.potential bytes, so this array must be at least
    // as large as the block.
    std::array<float, 26> leftOver;  // words of an earlier set
    leftOver.fill(7.0f);
    std::memcpy(static_cast<void*>(&eng.potential), leftOver.data(), sizeof eng.potential);
    OPTSET(eng, changes, E);
    return eng.potential;
  }
  // Declaration order matters: rt is constructed from console and eng from rt, and members are
  // initialised in this order.
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  ParameterChanges changes;
};

// The ten words of 6101 and 6107 in their override order o(1)..o(10).
std::vector<float> Words(const PotentialBlock& p) {
  // Element i holds o(i + 1), so index 6 is Wd, o(7), and index 8 is awd, o(9).
  return {p.Vv, p.rvv, p.avv, p.Vsor, p.rsor, p.asor, p.Wd, p.rwd, p.awd, p.rcou};
}

// Every word that a set does not name is 0.
void ExpectOthersZero(const PotentialBlock& p) {
  for (float w : {p.Vd, p.rvd, p.avd, p.Wv, p.rwv, p.awv, p.Wsoi, p.rsoi, p.asoi, p.wcou, p.acou})
    EXPECT_EQ(w, 0.0f);
  for (float w : p.further) EXPECT_EQ(w, 0.0f);
}

TEST_F(LaterPotentialTest, SetsByNumberTargetAndEnergy) {
  const std::vector<float> k6107 = {121.78f, 0.9f,    0.9f,   1.6746f,  0.9f,
                                    0.9f,    4.5414f, 2.861f, 0.48304f, 1.3f};
  const std::vector<float> k6101 = {120.02f, 0.9f,   0.9f,   2.03f, 0.9f,
                                    0.9f,    4.024f, 2.861f, 0.5f,  1.3f};
  struct Case {
    int Z, A;
    float E;
  };
  // Three different targets and energies must give the same block, which shows that 6107 depends
  // on neither.
  for (const Case& c : {Case{6, 12, 0.0f}, Case{8, 16, 10.0f}, Case{82, 208, 55.0f}}) {
    SCOPED_TRACE(testing::Message() << c.Z << " " << c.A << " " << c.E);
    const PotentialBlock p = Set(6107, c.Z, c.A, c.E);
    EXPECT_EQ(Words(p), k6107);
    ExpectOthersZero(p);
  }
  // 6101: oxygen-16 has an energy-dependent surface diffuseness; every other target
  // keeps the table.
  std::vector<float> o16 = k6101;
  // The vectors are compared exactly, so this stays a float expression; at 10 MeV it gives
  // 0.0000134 + 4.1216 = 4.1216134.
  o16[8] = 1.34E-5f + 0.41216f * 10.0f;
  EXPECT_EQ(Words(Set(6101, 8, 16, 10.0f)), o16);
  EXPECT_FLOAT_EQ(Set(6101, 8, 16, 10.0f).awd, 4.1216134f);
  EXPECT_EQ(Words(Set(6101, 6, 12, 10.0f)), k6101);
  EXPECT_EQ(Words(Set(6101, 26, 56, 10.0f)), k6101);
  ExpectOthersZero(Set(6101, 8, 16, 10.0f));

  const PotentialBlock p2503 = Set(2503, 6, 12, 5.0f);
  EXPECT_EQ(Words(p2503), (std::vector<float>{51.3f, 1.325f, 0.5f, 9.65f, 1.325f, 0.5f, 0.0f, 0.0f,
                                              0.0f, 1.25f}));
  ExpectOthersZero(p2503);
  EXPECT_EQ(Words(Set(4189, 6, 12, 5.0f)), (std::vector<float>{57.32f, 1.25f, 0.425f, 0.0f, 0.0f,
                                                               0.0f, 7.7f, 1.207f, 0.254f, 1.25f}));
  // Any other number: all 26 words 0.
  const PotentialBlock none = Set(1234, 6, 12, 5.0f);
  const PotentialBlock zero{};
  // A bytewise comparison is stricter than comparing values: a negative zero would fail it.
  EXPECT_EQ(std::memcmp(&none, &zero, sizeof none), 0);
}

TEST_F(LaterPotentialTest, OverridesOnlyFromAnAppliedLastRecordOfAnActiveFit) {
  struct Case {
    int fitMode, last;
    bool applied;
    float o7;  // o(7) in the last record, the override of Wd
    float Wd;
  };
  // The first two rows apply the override, showing that the sign of a nonzero fit mode does not
  // matter. Each later row breaks one condition: fit mode 0, no last record, record not applied,
  // or an override of 0, which means "keep the table value".
  const Case cases[] = {{1, 3, true, 5.0f, 5.0f},     {-2, 3, true, 5.0f, 5.0f},
                        {0, 3, true, 5.0f, 4.5414f},  {1, 0, true, 5.0f, 4.5414f},
                        {1, 3, false, 5.0f, 4.5414f}, {1, 3, true, 0.0f, 4.5414f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.fitMode << " " << c.last << " " << c.applied << " " << c.o7);
    changes = ParameterChanges();
    changes.fitMode = c.fitMode;
    changes.last = c.last;
    changes.records[3].applied = c.applied;
    changes.Value(3, 7) = c.o7;
    changes.Value(3, 1) = 100.0f;
    changes.Value(2, 7) = 9.0f;  // another record is never read
    const PotentialBlock p = Set(6107, 6, 12, 0.0f);
    EXPECT_EQ(p.Wd, c.Wd);
    // o7 is left out on purpose: in the last row Wd keeps 4.5414 while Vv still becomes 100, so a
    // zero skips its own word and not the whole record.
    const bool active = c.fitMode != 0 && c.last > 0 && c.applied;
    EXPECT_EQ(p.Vv, active ? 100.0f : 121.78f);
    EXPECT_EQ(p.rwd, 2.861f);  // o(8) is 0
  }
  // 6101 on oxygen-16: o(11) replaces the constant and o(12) the slope of awd.
  changes = ParameterChanges();
  changes.fitMode = 1;
  // `last` is itself the index of the record that is read, so both must move together.
  changes.last = 100;
  changes.records[100].applied = true;
  changes.Value(100, 11) = 0.25f;
  changes.Value(100, 12) = 0.01f;
  changes.Value(100, 10) = 1.2f;
  const PotentialBlock o = Set(6101, 8, 16, 20.0f);
  // 0.25 + 0.01 x 20 = 0.45, in place of the table's formula for oxygen-16.
  EXPECT_EQ(o.awd, 0.25f + 0.01f * 20.0f);
  EXPECT_EQ(o.rcou, 1.2f);
  EXPECT_EQ(Set(6101, 6, 12, 20.0f).awd, 0.5f);  // o(11), o(12) act on oxygen-16 only
  // The built-in sets without overrides ignore an active fit.
  EXPECT_EQ(Set(2503, 6, 12, 20.0f).rcou, 1.25f);
}

double WoodsSaxon(double r, double R, double a) { return 1.0 / (1.0 + std::exp((r - R) / a)); }

TEST(LaterPotentialTerms, ShapesAgreeWithTheirClosedForms) {
  const int n = 2000;
  const double h = 0.005, R = 4.3, a = 0.6, V = -42.0;
  // Seven tables so that the kind, 1 to 6, serves as the index; table 0 stays unused.
  std::vector<std::vector<double>> t(7, std::vector<double>(n, 0.0));
  for (int kind = 1; kind <= 6; ++kind)
    FORMWS(kind, n, h, V, R, a, 1, t[static_cast<std::size_t>(kind)].data(),
           GaussianStart::FirstPoint);
  for (int j = 1; j <= n; ++j) {
    // With this sign of the exponent, e * u equals 1 / (1 + exp((r - R) / a)), the Woods-Saxon
    // form. At r = R, e = 1 and u = 1/2, so kind 1 is V / 2 = -21 and kind 3 vanishes.
    const double r = j * h, e = std::exp((R - r) / a), u = 1.0 / (1.0 + e);
    // Kinds 1 to 4 are the shape and its first three derivatives; kinds 5 and 6 are kinds 2 and 3
    // divided by -r.
    const double closed[7] = {0,
                              V * e * u,
                              -(V / a) * e * u * u,
                              (V / (a * a)) * (1 - e) * e * u * u * u,
                              -(V / (a * a * a)) * e * (e * e - 4 * e + 1) * u * u * u * u,
                              (V / a) * e * u * u / r,
                              -(V / (a * a)) * (1 - e) * e * u * u * u / r};
    for (int kind = 1; kind <= 6; ++kind) {
      // The tolerance follows the size of the terms: each derivative brings another 1/a, and at
      // the first point 1/r is already 200.
      const double scale = std::fabs(V) / (kind <= 4 ? std::pow(a, kind - 1) : a * a * r);
      ASSERT_NEAR(t[static_cast<std::size_t>(kind)][static_cast<std::size_t>(j - 1)], closed[kind],
                  1e-12 * scale)
          << kind << " " << j;
    }
  }
  EXPECT_NEAR(t[1][0], V * WoodsSaxon(h, R, a), 1e-12 * std::fabs(V));
  // Kinds 2 to 4 are the derivatives of kind 1: central differences on the mesh.
  for (int j = 3; j <= n - 2; ++j) {
    const auto f = [&](int i) { return t[1][static_cast<std::size_t>(i - 1)]; };
    const double d1 = (f(j + 1) - f(j - 1)) / (2 * h);
    const double d2 = (f(j + 1) - 2 * f(j) + f(j - 1)) / (h * h);
    // This stencil reaches two points to either side, which is why the loop runs from 3 to n - 2.
    const double d3 = (f(j + 2) - 2 * f(j + 1) + 2 * f(j - 1) - f(j - 2)) / (2 * h * h * h);
    // The error of a central difference grows as h squared times a higher derivative, so the
    // tolerance widens from d1 to d3.
    ASSERT_NEAR(t[2][static_cast<std::size_t>(j - 1)], d1, 1e-3) << j;
    ASSERT_NEAR(t[3][static_cast<std::size_t>(j - 1)], d2, 1e-2) << j;
    ASSERT_NEAR(t[4][static_cast<std::size_t>(j - 1)], d3, 1e-1) << j;
  }
}

// A negative diffuseness makes kind 2 a Gaussian, -V exp(-((r - R) / a)^2), written only between
// two cut-off points.
TEST(LaterPotentialTerms, GaussianStartsAtItsFirstPoint) {
  std::ostringstream console;
  engine::RunTime rt(console);
  EXPECT_EQ(BuildGaussianStart(ReactionEngine(rt, DwbaEngine2Profile())),
            GaussianStart::FirstPoint);
  EXPECT_EQ(BuildGaussianStart(ReactionEngine(rt, DwbaEngineProfile())),
            GaussianStart::PointBefore);
  struct Case {
    double R, a;
    int i1, i2;  // the points that receive -V g(r)
  };
  // R - 5|a| = 1.05 fm: i1 = 10; R - 5|a| below 5h: i1 = 5.
  const Case cases[] = {{6.05, -1.0, 10, 110}, {0.3, -1.0, 5, 52}, {2.0, -0.2, 10, 30}};
  // 200 points reach 20 fm, beyond the largest upper cut-off, point 110 at 11 fm, so the zeros
  // after it are checked too.
  const int n = 200;
  const double h = 0.1, V = 3.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.R);
    std::vector<double> t(n, 0.0);
    FORMWS(2, n, h, V, c.R, c.a, 1, t.data(), GaussianStart::FirstPoint);
    for (int j = 1; j <= n; ++j) {
      const double r = j * h, x = (r - c.R) / c.a;
      // At the outer cut-offs the term is still about 3 exp(-25) = 4E-11, above the 1E-12
      // tolerance, so a range one point too short fails. For R = 0.3, point 4 must be 0 although
      // the Gaussian is near its peak there.
      if (j >= c.i1 && j <= c.i2)
        ASSERT_NEAR(t[static_cast<std::size_t>(j - 1)], -V * std::exp(-x * x), 1e-12) << j;
      else
        ASSERT_EQ(t[static_cast<std::size_t>(j - 1)], 0.0) << j;
    }
  }
}

}  // namespace
