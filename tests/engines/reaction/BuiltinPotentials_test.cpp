#include "engines/reaction/core/BuiltinPotentials.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

#include "engines/reaction/core/Fit.h"
#include "engines/reaction/core/RunData.h"

namespace {

using namespace reaction;
using Words = std::array<float, 26>;

class BuiltinPotentialsTest : public ::testing::Test {
 protected:
  BuiltinPotentialsTest() : rt(console), eng(rt, DwbaEngineProfile()) {}
  Words Set(int nopt, float E, float Z = 6, float A = 12) {
    eng.channel.nopt = nopt;
    eng.channel.Z2 = Z;
    eng.channel.A = A;
    eng.potential.further.fill(9.0f);  // OPTSET clears every word
    OPTSET(eng, E);
    Words w;
    std::memcpy(w.data(), &eng.potential, sizeof w);
    return w;
  }
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

TEST_F(BuiltinPotentialsTest, SetsNameTheirWordsOnly) {
  // Word order: Vv rvv avv Vd rvd avd Wv rwv awv Wd rwd awd Vsor rsor asor Wsoi rsoi asoi
  // rcou wcou acou and five further words.
  const struct {
    int nopt;
    Words expected;
  } cases[] = {
      {2503, {51.3f, 1.325f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9.65f, 1.325f, 0.5f, 0, 0, 0, 1.25f}},
      {4189,
       {57.32f, 1.25f, 0.425f, 0, 0, 0, 0, 0, 0, 7.7f, 1.207f, 0.254f, 0, 0, 0, 0, 0, 0, 1.25f}},
      {6101,
       {120.02f, 0.9f, 0.9f, 0, 0, 0, 0, 0, 0, 4.024f, 2.861f, 0.5f, 2.03f, 0.9f, 0.9f, 0, 0, 0,
        1.3f}},
      {6107, {}},  // a set of the later builds only: zero here, without a warning
      {1234, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Set(c.nopt, 10.0f), c.expected) << c.nopt;
  EXPECT_EQ(console.str(), "");
}

TEST_F(BuiltinPotentialsTest, SurfaceDiffusenessOfSet6101) {
  EXPECT_EQ(Set(6101, 10.0f, 8, 16)[11], 4.1216134f);
  EXPECT_EQ(Set(6101, 0.0f, 8, 16)[11], 1.34E-05f);
  for (float E : {0.0f, 10.0f, 55.0f}) EXPECT_EQ(Set(6101, E)[11], 0.5f) << E;
}

// Overrides come from the data set that code 4 of the objective function writes.
TEST_F(BuiltinPotentialsTest, OverridesFromTheFitDataTable) {
  eng.run.ifit = 1;
  eng.fit.params[1] = {4, 1, 0, 7};
  const struct {
    double x;
    float Wd;
  } cases[] = {{0.0, 4.024f}, {5.0, 5.0f}};
  for (const auto& c : cases) {
    double x[1] = {c.x}, f = 0;
    CALCHI2(eng, 1, 1, x, nullptr, f);
    EXPECT_EQ(Set(6101, 10.0f)[9], c.Wd) << c.x;
    EXPECT_EQ(Set(6101, 10.0f)[0], 120.02f);
  }
  eng.run.ifit = 0;  // fit not active: the data table is not consulted
  EXPECT_EQ(Set(6101, 10.0f)[9], 4.024f);
}

TEST_F(BuiltinPotentialsTest, OtherTargetsStopSet6101) {
  try {
    Set(6101, 10.0f, 7.9f, 14.2f);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    ASSERT_EQ(e.Lines().size(), 1u);
    EXPECT_EQ(e.Lines()[0], engine::ListWrite({"izt=", 7, "  iat=", 14}));
    EXPECT_EQ(e.Lines()[0].rfind(" izt=", 0), 0u);
    EXPECT_EQ(e.Code(), 0);
  }
}

}  // namespace
