// The run dialogs' decisions: their defaults, the geometry shown for the
// remembered one, the exit angle shown, edits going to the setup at once
// and the values from before the dialog written back.
#include "apps/drevolta/model/RunDialogModel.h"

#include <gtest/gtest.h>

#include "tests/apps/drevolta/ScriptedRun.h"

namespace {

using zorvik::test::TScriptedRun;

// Builds a run dialog's model for one run kind and drives it through calls alone, with no window.
// Where a setup is needed, the model gets a pointer to a scripted one, so its edits land in that
// object's fields and the tests read them back there. Remember has to precede the edits, because
// RestoreInitial can only write back what was held before them. The interval edits need no model
// at all.
TEST(RunDialogModel, Defaults) {
  struct Case {
    TRunKind kind;
    TIntervalStep energy, alpha;
  } cases[] = {
      {TRunKind::Angle, {}, {90.0 / 19, 0, 90, 20}},
      {TRunKind::Energy, {4500.0 / 19, 500, 5000, 20}, {}},
      {TRunKind::AngleEnergy, {250, 500, 5000, 19}, {3, 0, 90, 31}},
  };
  for (const Case& c : cases) {
    const TRunDialogModel m(c.kind);
    EXPECT_EQ(m.D, 0);
    EXPECT_EQ(m.EnergyInterval.FNumSteps, c.energy.FNumSteps);
    EXPECT_DOUBLE_EQ(m.EnergyInterval.FMin, c.energy.FMin);
    EXPECT_DOUBLE_EQ(m.EnergyInterval.FMax, c.energy.FMax);
    EXPECT_DOUBLE_EQ(m.EnergyInterval.FStepWidth, c.energy.FStepWidth);
    EXPECT_EQ(m.AlphaInterval.FNumSteps, c.alpha.FNumSteps);
    EXPECT_DOUBLE_EQ(m.AlphaInterval.FMax, c.alpha.FMax);
    EXPECT_DOUBLE_EQ(m.AlphaInterval.FStepWidth, c.alpha.FStepWidth);
  }
}

TEST(RunDialogModel, GeneralShownAsCornellWhereNotOffered) {
  struct Case {
    TRunKind kind;
    int remembered, shown;
  } cases[] = {
      {TRunKind::Depth, 2, 2},       {TRunKind::Energy, 2, 2},  {TRunKind::Angle, 2, 1},
      {TRunKind::AngleEnergy, 2, 1}, {TRunKind::Angle, 0, 0},   {TRunKind::AngleEnergy, 1, 1},
      {TRunKind::Angle, 7, 1},
  };
  // A remembered 2 survives for depth and energy runs but becomes 1 for both angle kinds; an
  // unknown 7 also ends at 1 in an angle run.
  for (const Case& c : cases) {
    TRunDialogModel m(c.kind);
    m.ShowGeometry(c.remembered);
    EXPECT_EQ(m.Geometry, c.shown) << static_cast<int>(c.kind) << " " << c.remembered;
  }
}

TEST(RunDialogModel, ExitAngleFollowsTheGeometry) {
  TScriptedRun setup;
  setup.Alpha = 30;
  setup.Beta = 77;
  TRunDialogModel m(TRunKind::Depth);
  m.Setup = &setup;
  struct Case {
    int geometry;
    double beta;
    bool enabled;
  } cases[] = {{Geometry_IBM, 30, false}, {Geometry_Cornell, 140, false}, {Geometry_General, 140, true}};
  // The cases build on each other: Cornell stores 170 - 30 = 140, and General then shows that
  // stored 140, not the 77 set at the start.
  for (const Case& c : cases) {
    m.Geometry = c.geometry;
    const auto s = m.Shown();
    EXPECT_DOUBLE_EQ(s.Beta, c.beta) << c.geometry;
    EXPECT_EQ(s.BetaEnabled, c.enabled);
    EXPECT_DOUBLE_EQ(setup.Beta, c.beta) << "the computed exit angle is stored";
  }
}

TEST(RunDialogModel, EditsGoToTheSetupAndRestoreInitialPutsThemBack) {
  TScriptedRun setup;
  setup.Energy = 1500;
  setup.Alpha = 7;
  setup.Beta = 11;
  TRunDialogModel m(TRunKind::Energy);
  m.Setup = &setup;
  m.Remember();
  m.AlphaExit(40);
  m.BetaExit(50);
  m.Geometry = Geometry_Cornell;
  // Called for its side effect: with Cornell and alpha 40 it replaces the 50 just entered by 130.
  m.Shown();
  EXPECT_EQ(setup.Alpha, 40);
  EXPECT_EQ(setup.Beta, 130);
  setup.Energy = 3000;  // as a series leaves it
  m.RestoreInitial();
  EXPECT_EQ(setup.Energy, 1500);
  EXPECT_EQ(setup.Alpha, 7);
  EXPECT_EQ(setup.Beta, 11);
}

TEST(RunDialogModel, IntervalEdits) {
  TIntervalStep s;
  s.SetValues(0, 90, 20);
  // 3.6 rounds to 4 points, so three gaps share the range: 90 / 3 = 30.
  TRunDialogModel::StepsExit(s, 3.6);
  EXPECT_EQ(s.FNumSteps, 4);
  EXPECT_DOUBLE_EQ(s.FStepWidth, 30);
  TRunDialogModel::MaxExit(s, 60);
  EXPECT_DOUBLE_EQ(s.FStepWidth, 20);
  TRunDialogModel::MinExit(s, 90);
  EXPECT_DOUBLE_EQ(s.FStepWidth, -10);
  // A count far beyond the range of int must not turn negative.
  TRunDialogModel::StepsExit(s, 1e30);
  EXPECT_GT(s.FNumSteps, 0);
  TRunDialogModel::StepsExit(s, 0.4);
  EXPECT_EQ(s.FStepWidth, 0);
}

}  // namespace
