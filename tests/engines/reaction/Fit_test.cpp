/*
 * Checks how trial values of fit variables are routed into the engine state and what objective
 * value comes back. Entry n of eng.fit.params, counted from 1, names the destination of x[n-1],
 * and the tests read that destination back. Some tests call CALCHI2 through Evaluate, others enter
 * by EvaluateObjective or FITFUN. Calls within one test share the fixture's eng and console, so
 * their order matters.
 */
#include "engines/reaction/core/Fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/engines/reaction/ResonanceFixture.h"

namespace {

using namespace reaction;

constexpr const char* kZeroLine = "     Total Hi2=  0.0000D+00  npoint=   0";

class FitTest : public reaction::test::ResonanceFixture {
 protected:
  // The default f of -7 is a marker: getting it back shows that CALCHI2 did not write the
  // objective.
  double Evaluate(int ifit, std::vector<double> x, double f = -7.0) {
    eng.run.ifit = ifit;
    CALCHI2(eng, static_cast<int>(x.size()), 1, x.data(), nullptr, f);
    return f;
  }
  std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(FitTest, FitModes) {
  eng.fit.params[1] = {4, 3, 0, 2};
  EXPECT_EQ(Evaluate(0, {1.5}), -7.0) << "f untouched";
  EXPECT_FALSE(eng.fit.present[3]) << "nothing applied";
  EXPECT_EQ(console.str(), "");

  // The console was still empty after the mode 0 call, so both copies of the summary line counted
  // below come from this call.
  EXPECT_EQ(Evaluate(-1, {1.5}), 0.0);
  EXPECT_FALSE(eng.fit.present[3]) << "-1 applies nothing";
  EXPECT_EQ(Count(console.str(), std::string(kZeroLine) + "\n"), 2u) << "unit 6 and the console";
  rt.Commit();
  EXPECT_EQ(wf.Read("fort.19"), std::string(kZeroLine) + "\n");
}

TEST_F(FitTest, ParametersAndBounds) {
  eng.fit.params[1] = {4, 3, 0, 2};
  eng.fit.bounds = true;
  // Element 0 is filler; parameter 1 has the bounds 1 and 2. The deviations give the objective
  // inside them: 0.5² + (-2)² = 4.25.
  eng.fit.lower = {0.0, 1.0};
  eng.fit.upper = {0.0, 2.0};
  eng.fit.deviations = {0.5f, -2.0f};
  const struct {
    int ifit;
    double x, f;
  } cases[] = {
      {-2, 5.0, 4.25},                  // applied, bounds not tested
      {1, 1.5, 4.25},                   // inside
      {1, 2.0, 9.999999884841548E+26},  // equal to a bound counts as outside
      {1, 1.0, 9.999999884841548E+26},
      {1, 2.0000000001, 9.999999884841548E+26},  // compared in single precision
  };
  // The last case rounds to 2.0f, because floats near 2 are about 2.4e-7 apart, and so meets the
  // upper bound exactly.
  for (const auto& c : cases) {
    EXPECT_EQ(Evaluate(c.ifit, {c.x}), c.f) << c.ifit << " " << c.x;
    EXPECT_EQ(eng.fit.data[3][2], static_cast<float>(c.x));
    EXPECT_EQ(eng.fit.lastSet, 3);
  }
}

TEST_F(FitTest, CodesStagedForTheResonanceSum) {
  Channel(1, 1001, 6012, 5);
  eng.run.nsel = 1;
  eng.levels.nlev = 1;
  const struct {
    FitState::Entry e;
    float* target;
  } cases[] = {
      {{89, 1, 0, 1}, &eng.levels.level[1].Er},
      {{89, 1, 0, 2}, &eng.levels.level[1].Gamma},
      {{88, 1, 0, 3}, &eng.levels.PairValue(1, 0, 1, 3)},
      {{87, 1, 2, 4}, &eng.levels.PairValue(1, 2, 1, 4)},
  };
  for (const auto& c : cases) {
    eng.fit.params[1] = c.e;
    Evaluate(1, {0.375});
    // 0.375 is exact in single precision, so equality is a fair test. A count of 1 on every pass
    // shows that nrecorded does not accumulate across evaluations.
    EXPECT_EQ(*c.target, 0.375f) << c.e.code << " " << c.e.c;
    EXPECT_EQ(eng.fit.nrecorded, 1);
    *c.target = 0.0f;
  }
}

TEST_F(FitTest, EmptyEntryChangesNothing) {
  eng.run.ifit = 1;
  EvaluateObjective(eng);
  EXPECT_EQ(eng.run.objectiveCalls, 1);
  EXPECT_TRUE(
      std::all_of(eng.fit.model.begin(), eng.fit.model.end(), [](float v) { return v == 0; }));
  EXPECT_EQ(eng.fit.lastSet, 0);
  EXPECT_EQ(eng.fit.nrecorded, 0);
}

TEST_F(FitTest, PrintSwitchHandedOnOnceInFitMode) {
  std::vector<int> seen;
  eng.run.idwba = 1;
  eng.run.iprnt = 1;
  eng.run.ifit = 1;
  eng.profile.strategies.dwbaDriver = [&seen](ReactionEngine& e) { seen.push_back(e.run.iprnt); };
  double x[1] = {0}, f = 0;
  for (int i = 0; i < 3; ++i) FITFUN(eng, 0, 1, 1, x, nullptr, nullptr, f);
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(eng.run.objectiveCalls, 3);
}

// Stepping: the trial point base + x times direction is evaluated.
TEST_F(FitTest, SteppingEvaluatesTheTrialPoint) {
  eng.run.ifit = 1;
  eng.fit.params[1] = {4, 1, 0, 1};
  eng.fit.params[2] = {4, 1, 0, 2};
  eng.fit.stepping = true;
  eng.fit.directionOffset = 2;
  eng.fit.stride = 2;
  // The direction starts at w[1], the base at w[3] and the trial at w[5], each block 2 apart. The
  // trial becomes 10 + 0.5·1 = 10.5 and 20 + 3·(-2) = 14; using the filler 99 by an offset error
  // would give 59.5 instead.
  std::vector<double> w = {99, 1.0, -2.0, 10.0, 20.0, 0, 0};  // direction, base, trial
  double x[2] = {0.5, 3.0}, f = 0;
  FITFUN(eng, 0, 2, 1, x, nullptr, w.data(), f);
  EXPECT_EQ(w[5], 10.5);
  EXPECT_EQ(w[6], 14.0);
  EXPECT_EQ(eng.fit.data[1][1], 10.5f);
  EXPECT_EQ(eng.fit.data[1][2], 14.0f);
}

}  // namespace
