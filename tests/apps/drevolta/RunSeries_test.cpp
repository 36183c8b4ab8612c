// The run series against a scripted main program: the grid of each
// calculation, the calls made per point, the combination into curves and
// matrices at the chosen depth, failures and the abort.
#include "apps/drevolta/model/RunSeries.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "apps/drevolta/model/Combiners.h"
#include "apps/drevolta/model/IntervalStep.h"
#include "platform/MessagePresenter.h"
#include "tests/apps/drevolta/ScriptedRun.h"

namespace {

using zorvik::test::FinalTitle;
using zorvik::test::ScriptedResolution;
using zorvik::test::TScriptedRun;
namespace pf = zorvik::platform;

// Runs the angle, energy and combined series against a scripted program that logs its calls and
// yields resolutions the tests can compute themselves. A result is therefore checked twice: the
// curve or matrix against ScriptedResolution at the same energy, angle and depth, and the log
// against the expected order of calls. The message presenter is installed anew for each test of
// the fixture, so the boxes counted belong to that test alone. The grid points and the tolerance
// of the combiner are tested directly, without a scripted run.
class RunSeries : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
  }
  // Takes the presenter out while Boxes still exists, since the installed pointer refers to this
  // fixture's member.
  void TearDown() override {
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // Static, so that the lambdas without a capture in the abort test can call it too.
  static TIntervalStep Grid(double Min, double Max, int N) {
    TIntervalStep s;
    s.SetValues(Min, Max, N);
    return s;
  }
  // Pairs the x and y values of the column titled T, up to its NumPoints. A title that is not
  // there gives an empty list, so a test can check the size without asking for the column first.
  static std::vector<std::pair<double, double>> Points(const TSimData& Data, const std::string& T) {
    std::vector<std::pair<double, double>> p;
    const int k = Data.Index(T);
    if (k < 0) return p;
    for (int i = 0; i < Data.Column[k]->NumPoints; ++i)
      p.emplace_back(Data.Column[k]->x[i], Data.Column[k]->y[i]);
    return p;
  }
  // Counts log entries equal to the whole text of Call, argument included.
  long Count(const TScriptedRun& Run, const std::string& Call) {
    return std::count(Run.Calls.begin(), Run.Calls.end(), Call);
  }
  pf::RecordingMessagePresenter Boxes;
};

TEST(IntervalStep, GridPoints) {
  struct Case {
    double min, max;
    int n;
    std::vector<double> grid;
  } cases[] = {
      {0, 90, 4, {0, 30, 60, 90}},
      {500, 5000, 20, {}},  // checked by its ends below
      {15, 80, 1, {15}},    // one point at From, step width 0
      {15, 80, 0, {}},
      {15, 80, -3, {}},
      {90, 0, 4, {90, 60, 30, 0}},  // From > To: descending
  };
  for (const Case& c : cases) {
    TIntervalStep s;
    s.SetValues(c.min, c.max, c.n);
    std::vector<double> grid;
    // Step counts from 1, so Step(1) is From. For 0 to 90 with 4 points the width is 90 / 3 = 30
    // and Step(4) is 90. A count of zero or below leaves the list empty.
    for (int i = 1; i <= s.FNumSteps; ++i) grid.push_back(s.Step(i));
    // This case carries no expected list and has to leave the loop before the sizes are compared.
    if (c.n == 20) {
      ASSERT_EQ(grid.size(), 20u);
      EXPECT_DOUBLE_EQ(grid.front(), 500);
      EXPECT_DOUBLE_EQ(grid.back(), 5000);
      EXPECT_DOUBLE_EQ(s.FStepWidth, 4500.0 / 19);
      continue;
    }
    ASSERT_EQ(grid.size(), c.grid.size()) << c.min << " " << c.max << " " << c.n;
    for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_DOUBLE_EQ(grid[i], c.grid[i]);
    // With fewer than two points there is no gap to divide the range by, so the width must be 0.
    if (c.n < 2) {
      EXPECT_EQ(s.FStepWidth, 0);
    }
  }
}

TEST_F(RunSeries, AngleSeriesGivesOnePointPerAngleAtTheDepth) {
  TScriptedRun run;
  TSimData data;
  const TSeriesResult r = CalculateAngleSeries(run, Grid(0, 90, 4), Geometry_Cornell, 200, data);
  EXPECT_EQ(r.Points, 4);
  EXPECT_EQ(r.Failed, 0);
  EXPECT_FALSE(r.Aborted);
  const auto p = Points(data, FinalTitle("Au"));
  ASSERT_EQ(p.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(p[i].first, 30.0 * i);
    // The series sets only the angle, so the 2000 is the energy the scripted run starts with.
    EXPECT_NEAR(p[i].second, ScriptedResolution(2000, 30.0 * i, 200), 1e-9);
  }
  // Both depth-resolution quantities of Au, nothing of Si.
  EXPECT_EQ(data.NumberOfColums(), 2);
  EXPECT_EQ(data.Index(FinalTitle("Si")), -1);
  EXPECT_EQ(data.Energy, 2000);
  // -1 marks the quantity that varies along the curve; the fixed energy and depth keep their
  // values.
  EXPECT_EQ(data.Angle, -1);
  EXPECT_EQ(data.Depth, 200);
  // Every run: the angle, the exit angle for Cornell, then the run to 200.
  const std::vector<std::string> expected = {
      "Alpha=0",  "SetBeta(1)", "Run(200)", "Alpha=30", "SetBeta(1)", "Run(200)",
      "Alpha=60", "SetBeta(1)", "Run(200)", "Alpha=90", "SetBeta(1)", "Run(200)"};
  EXPECT_EQ(run.Calls, expected);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(RunSeries, EnergySeriesAtTheSurfaceKeepsTheExitAngle) {
  TScriptedRun run;
  run.Alpha = 5;
  TSimData data;
  const TSeriesResult r = CalculateEnergySeries(run, Grid(500, 5000, 20), 0, data);
  EXPECT_EQ(r.Points, 20);
  const auto p = Points(data, FinalTitle("Au"));
  ASSERT_EQ(p.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const double e = 500 + i * 4500.0 / 19;
    EXPECT_NEAR(p[i].first, e, 1e-9);
    EXPECT_NEAR(p[i].second, ScriptedResolution(e, 5, 0), 1e-9);
  }
  // The sum is 0 only if none of the three geometries was ever set. The exit angle thus stays as
  // it was while the energy changes.
  EXPECT_EQ(Count(run, "SetBeta(0)") + Count(run, "SetBeta(1)") + Count(run, "SetBeta(2)"), 0);
  EXPECT_EQ(data.Energy, -1);
  EXPECT_EQ(data.Angle, 5);
  EXPECT_EQ(data.Depth, 0);
}

TEST_F(RunSeries, GridEdgesOfTheAngleSeries) {
  struct Case {
    double min, max;
    int n;
    std::vector<double> angles;
  } cases[] = {
      {20, 80, 1, {20}},
      {20, 80, 0, {}},
      {60, 0, 3, {60, 30, 0}},
  };
  // A single point lies at From and costs one run; a count of 0 makes no run and creates no
  // column. The descending grid keeps its points in the order of the runs, 60, 30, 0, without
  // sorting them.
  for (const Case& c : cases) {
    TScriptedRun run;
    TSimData data;
    const TSeriesResult r = CalculateAngleSeries(run, Grid(c.min, c.max, c.n), 0, 100, data);
    EXPECT_EQ(r.Points, static_cast<int>(c.angles.size()));
    EXPECT_EQ(run.RunsCalled, static_cast<int>(c.angles.size()));
    const auto p = Points(data, FinalTitle("Au"));
    ASSERT_EQ(p.size(), c.angles.size()) << c.n;
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_DOUBLE_EQ(p[i].first, c.angles[i]);
      EXPECT_NEAR(p[i].second, ScriptedResolution(2000, c.angles[i], 100), 1e-9);
    }
    if (c.angles.empty()) {
      EXPECT_EQ(data.NumberOfColums(), 0);
    }
  }
}

TEST_F(RunSeries, AngleAndEnergyGiveMatricesWithEveryNode) {
  TScriptedRun run;
  TSimMatrixData m;
  const TSeriesResult r = CalculateAngleEnergySeries(run, Grid(1000, 3000, 3), Grid(0, 60, 4),
                                                     Geometry_IBM, 200, m);
  EXPECT_EQ(r.Points, 12);
  // The energy is the outer loop.
  EXPECT_EQ(run.Calls[0], "Energy=1000");
  EXPECT_EQ(run.Calls[1], "Alpha=0");
  EXPECT_EQ(run.Calls[2], "SetBeta(0)");
  // One energy takes 1 + 4 x 3 = 13 entries: its own, then angle, exit angle and run for each of
  // four angles. Index 13 is therefore where the second energy begins.
  EXPECT_EQ(run.Calls[13], "Energy=2000");
  ASSERT_EQ(m.Count(), 2);
  const int k = m.Index(FinalTitle("Au"));
  ASSERT_GE(k, 0);
  const TDataMatrix& final = m.Matrix[k];
  ASSERT_EQ(final.x.size(), 4u);
  ASSERT_EQ(final.y.size(), 3u);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      // x holds the angles and y the energies, so z is indexed by angle first although the energy
      // is the outer loop.
      EXPECT_DOUBLE_EQ(final.x[i], 20.0 * i);
      EXPECT_DOUBLE_EQ(final.y[j], 1000.0 + 1000 * j);
      EXPECT_NEAR(final.z[i][j], ScriptedResolution(1000.0 + 1000 * j, 20.0 * i, 200), 1e-9);
    }
  EXPECT_EQ(m.Depth, 200);
}

TEST_F(RunSeries, FailedRunsLeaveTheirCellsAtTheMaximumAndOneSummaryBox) {
  TScriptedRun run;
  // Runs count from 1 with four angles per energy: run 7 is 4 + 3, the second energy at its third
  // angle.
  run.FailingRuns = {2, 5, 7};
  TSimMatrixData m;
  const TSeriesResult r = CalculateAngleEnergySeries(run, Grid(1000, 3000, 3), Grid(0, 60, 4),
                                                     Geometry_Cornell, 200, m);
  EXPECT_EQ(r.Failed, 3);
  const TDataMatrix& final = m.Matrix[m.Index(FinalTitle("Au"))];
  // The axes come from the runs that calculated: all four angles and three
  // energies are still met; no -1 among them.
  ASSERT_EQ(final.x.size(), 4u);
  ASSERT_EQ(final.y.size(), 3u);
  EXPECT_EQ(final.x, (TVector{0, 20, 40, 60})) << "ascending, though angle 20 failed first";
  // The fill value is the largest one calculated in the matrix. Here it comes from run 12, the
  // last node, which does not fail.
  const double largest = ScriptedResolution(3000, 60, 200);
  // Runs 2, 5, 7: (E 1000, a 20), (E 2000, a 0), (E 2000, a 40).
  EXPECT_DOUBLE_EQ(final.z[1][0], largest);
  EXPECT_DOUBLE_EQ(final.z[0][1], largest);
  EXPECT_DOUBLE_EQ(final.z[2][1], largest);
  EXPECT_NEAR(final.z[0][0], ScriptedResolution(1000, 0, 200), 1e-9);
  // The first failure's own box, then the summary; the other two recorded.
  ASSERT_EQ(Boxes.Boxes().size(), 2u);
  EXPECT_EQ(Boxes.Boxes()[0].Text, "Run 2 failed");
  EXPECT_EQ(Boxes.Boxes()[1].Title, SeriesFailureTitle);
  // The summary quotes the last failure, run 7, while the box before it showed the first.
  EXPECT_EQ(Boxes.Boxes()[1].Text,
            SeriesFailureText(3, 12, "Problem calculating depth resolution Run 7 failed"));
  // Message display must be on again after the series, or later messages would be recorded without
  // a box.
  EXPECT_TRUE(MessageDlgX->ShowMessage);
}

TEST_F(RunSeries, AllFailedMatrixIsDeletedAndNoAxisValueOfMinusOne) {
  TScriptedRun run;
  // Si only at the highest energy, where the runs fail: its matrices are never filled.
  run.HasReaction = [](const std::string& R, double E, double) { return R == "Au" || E > 2500; };
  // These are the four angles at 3000, after 2 x 4 runs at the lower energies.
  run.FailingRuns = {9, 10, 11, 12};
  TSimMatrixData m;
  CalculateAngleEnergySeries(run, Grid(1000, 3000, 3), Grid(0, 60, 4), 1, 200, m);
  EXPECT_EQ(m.Index(FinalTitle("Si")), -1);
  // The two left are the quantities of Au, filled by the eight runs that succeeded.
  ASSERT_EQ(m.Count(), 2);
  for (const TDataMatrix& mm : m.Matrix) {
    EXPECT_EQ(mm.y.size(), 2u) << "the failed energy adds no row";
    for (double a : mm.x) EXPECT_NE(a, -1);
    for (double e : mm.y) EXPECT_NE(e, -1);
  }
}

TEST_F(RunSeries, ReactionOnlyAtSomeGridPointsHasPointsOnlyThere) {
  TScriptedRun run;
  // Of the angles 0, 30, 60 and 90 only the last two reach 45, so Si has two points and no
  // placeholders for the others.
  run.HasReaction = [](const std::string& R, double, double A) { return R == "Au" || A >= 45; };
  TSimData data;
  CalculateAngleSeries(run, Grid(0, 90, 4), 1, 200, data);
  const auto si = Points(data, FinalTitle("Si"));
  ASSERT_EQ(si.size(), 2u);
  EXPECT_DOUBLE_EQ(si[0].first, 60);
  EXPECT_DOUBLE_EQ(si[1].first, 90);
  EXPECT_EQ(Points(data, FinalTitle("Au")).size(), 4u);
}

TEST_F(RunSeries, DepthOutsideTheRunsGivesNoPoint) {
  TScriptedRun run;
  TSimData data;
  CalculateEnergySeries(run, Grid(500, 1000, 2), 1500, data);
  // The curves are neither extended to 1500 nor held at their last value, and no empty column
  // stays behind.
  EXPECT_EQ(data.NumberOfColums(), 0);
}

TEST_F(RunSeries, AbortAfterTheSecondRunStopsTheCalls) {
  struct Case {
    const char* name;
    // One signature for all three series, so that the same checks run on each; the data they fill
    // is dropped.
    std::function<TSeriesResult(TScriptedRun&)> series;
  } cases[] = {
      {"angle",
       [](TScriptedRun& run) {
         TSimData d;
         return CalculateAngleSeries(run, Grid(0, 90, 5), 1, 200, d);
       }},
      {"energy",
       [](TScriptedRun& run) {
         TSimData d;
         return CalculateEnergySeries(run, Grid(500, 5000, 5), 200, d);
       }},
      {"angle and energy",
       [](TScriptedRun& run) {
         TSimMatrixData m;
         // The abort comes at the second angle of the first energy. Leaving the angle loop alone
         // would not be enough, because the energies 2750 and 5000 would still start runs.
         return CalculateAngleEnergySeries(run, Grid(500, 5000, 3), Grid(0, 90, 3), 1, 200, m);
       }},
  };
  for (const Case& c : cases) {
    TScriptedRun run;
    run.AbortAfterRun = 2;
    const TSeriesResult r = c.series(run);
    EXPECT_EQ(run.RunsCalled, 2) << c.name;
    EXPECT_TRUE(r.Aborted) << c.name;
    EXPECT_EQ(std::count(run.Calls.begin(), run.Calls.end(), std::string("Run(200)")), 2) << c.name;
  }
}

TEST(Combiners, SameAxisValuesWithinTheTolerance) {
  // Runs at angles that differ by less than 1e-6 relative share a column.
  TSimDataArray runs;
  // The first two angles differ by 5e-6 in 10, which is 5e-7 relative and within the tolerance.
  for (double a : {10.0, 10.0 + 5e-6, 20.0}) {
    TSimData& r = *runs.SimData[runs.AddSimData()];
    const int k = r.CreateColumn();
    r.SetTitle(k, FinalTitle("Au"));
    r.Set_Category(k, cat_DepthResolution);
    // Both points have the angle as their value, so interpolating at depth 50 gives the angle back
    // and a cell shows which run filled it.
    r.Column[k]->AddXY(0, a, false);
    r.Column[k]->AddXY(100, a, false);
    r.Energy = 1000;
    r.Angle = a;
  }
  TSimMatrixData m;
  CombineFunctionOfAngleAndEnergy(runs, m, 50);
  ASSERT_EQ(m.Count(), 1);
  ASSERT_EQ(m.Matrix[0].x.size(), 2u);
  // Had the close angles stayed apart, index 1 would hold 10.000005 in place of 20.
  EXPECT_DOUBLE_EQ(m.Matrix[0].x[1], 20);
  EXPECT_DOUBLE_EQ(m.Matrix[0].z[1][0], 20);
}

}  // namespace
