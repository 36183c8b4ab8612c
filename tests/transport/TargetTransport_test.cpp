// Transport through a layer stack: stopping at a depth, the way of a
// particle to the front or the back through the layers, the surface-reach
// cache, parallel paths, and the scattering event at an isotope of a layer.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/transport/Target.h"
#include "tests/transport/LayerTestSupport.h"

namespace {

using zorvik::test::SameShape;
using zorvik::test::SameState;
using zorvik::test::StopTable;

constexpr int ZHe = 2;
constexpr double MHe = 4.0026032497;
constexpr int ZSi = 14;
constexpr double Pi = 3.141592653589793;

// Three silicon layers of 100, 200 and 300 whose helium stopping differs
// from layer to layer.
class TargetTransport : public zorvik::test::FixtureElementTable {
 protected:
  void SetUp() override {
    FixtureElementTable::SetUp();
    Calc.ElectronicStoppingModel = TElectronicStoppingModel::XY;
    Calc.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
    Calc.EMin = 10;
    for (double scale : {1.0, 2.0, 1.5}) {
      Stops.push_back(
          StopTable(ZHe, MHe, ZSi, {{1, 0.1 * scale}, {300, 0.5 * scale}, {3000, 0.3 * scale}}));
      TLayer L;
      Add(L, ZSi, 1.0, Stops.back().get());
      L.D = 100 * static_cast<double>(Stops.size());
      EXPECT_TRUE(T.AddLayer(&L));
    }
  }

  static TIonState Helium(double x, double E) {
    TIonState ion(ZHe, MHe);
    ion.x = x;
    ion.EInitial = E;
    ion.ElStraggling.SetEqual(E, 3, 4);
    ion.ElStraggling.StraggErr2 = 0.5;
    ion.PorosityStraggling.SetEqual(0, 1, 2);
    ion.PorosityStraggling.StraggErr2 = 0.25;
    ion.MSStraggling.EPara.SetEqual(0, 2, 1);
    ion.MSStraggling.AngleMS = 0.01;
    ion.MSStraggling.Mu_Sum1 = 5;
    return ion;
  }

  // Every layer's helium stopping replaced by a table of negligible stopping.
  void MakeTransparent() {
    Stops.push_back(StopTable(ZHe, MHe, ZSi, {{1, 1e-9}, {3000, 1e-9}}));
    for (int lay = 1; lay <= T.NumLayers; ++lay)
      T.Layer[lay]->Element[1]->StopData[1] = Stops.back().get();
  }

  TCalc Calc;
  TTarget T;
  std::vector<std::unique_ptr<TStopData>> Stops;
};

TEST_F(TargetTransport, StoppingAndStragglingOfTheLayerAtADepth) {
  const struct {
    double Depth;
    int Layer;
  } cases[] = {{-0.1, 0}, {0, 1}, {50, 1}, {100, 2}, {300, 3}, {600, 3}, {600.1, 0}};
  for (const auto& c : cases) {
    const double S = T.Stopping(c.Depth, ZHe, MHe, 1000, Calc);
    const double W = T.ElStraggling(c.Depth, ZHe, MHe, 1000, TElectronicStragglingModel::Bohr);
    if (c.Layer == 0) {
      EXPECT_EQ(S, 0) << c.Depth;
      EXPECT_EQ(W, 0) << c.Depth;
    } else {
      EXPECT_EQ(S, T.Layer[c.Layer]->Stopping(ZHe, MHe, 1000, Calc)) << c.Depth;
      EXPECT_GT(S, 0);
      EXPECT_EQ(W, T.Layer[c.Layer]->ElStraggling(ZHe, MHe, 1000, TElectronicStragglingModel::Bohr))
          << c.Depth;
      EXPECT_GT(W, 0);
    }
  }
  EXPECT_GT(T.Stopping(100, ZHe, MHe, 1000, Calc), T.Stopping(99.99, ZHe, MHe, 1000, Calc));
}

// The walk equals the passage of the layers one after the other.
TEST_F(TargetTransport, WalkPassesTheLayersInOrder) {
  struct TCase {
    const char* Name;
    double x, cosAngle, Shift, Start;  // Start: depth of the manual walk
    std::vector<int> Layers;           // as passed by hand
    double End;
  } const cases[] = {
      {"from inside layer 3 to the front", 450, 0.8, 0, 450, {3, 2, 1}, 0},
      {"from the boundary of 2 and 3", 300, 0.8, 0, 300 - 1e-6, {2, 1}, 0},
      {"into the depth", 50, -0.6, 0, 50, {1, 2, 3}, 600},
      {"below the back, to the front", 700, 0.9, 0, 600, {3, 2, 1}, 0},
      {"above the front, into the depth", -20, -0.9, 0, 0, {1, 2, 3}, 600},
      {"shifted into layer 2", 150, 0.7, 100, 250, {2, 1}, 0},
  };
  for (const TCase& c : cases) {
    T.TargetOutShift = c.Shift;
    TIonState ion = Helium(c.x, 2000);
    TIonState expected = Helium(c.Start, 2000);
    for (int lay : c.Layers) T.Layer[lay]->EnergyAtSurface(expected, c.cosAngle, Calc, false);
    T.EnergyAtSurface(ion, c.cosAngle, Calc, false);
    EXPECT_TRUE(SameState(ion, expected)) << c.Name;
    EXPECT_EQ(ion.x, c.End) << c.Name;
    EXPECT_LT(ion.ElStraggling.Mean(), 2000 - 100) << c.Name;
    EXPECT_GT(ion.ElStraggling.Mean(), Calc.EMin) << c.Name;
  }
}

// Particles that are already at the surface they move to keep their state;
// the shift alone moves them.
TEST_F(TargetTransport, AtTheExitSurfaceNothingHappens) {
  struct TCase {
    double x, cosAngle, Shift, End;
  } const cases[] = {
      {0, 0.5, 0, 0}, {50, 0.5, -100, -50}, {600, -0.5, 0, 600}, {650, -0.5, 0, 650}};
  for (const TCase& c : cases) {
    T.TargetOutShift = c.Shift;
    TIonState ion = Helium(c.x, 1500);
    TIonState expected = Helium(c.End, 1500);
    T.EnergyAtSurface(ion, c.cosAngle, Calc, false);
    EXPECT_TRUE(SameState(ion, expected)) << c.x << " " << c.Shift;
  }
  TTarget empty;
  TIonState ion = Helium(50, 1500);
  empty.EnergyAtSurface(ion, 0.5, Calc, false);
  EXPECT_TRUE(SameState(ion, Helium(50, 1500)));
}

TEST_F(TargetTransport, NeutralParticlesKeepTheirEnergy) {
  for (double cosAngle : {0.3, -0.3}) {
    TIonState photon(0, 0);
    photon.x = 250;
    photon.ElStraggling.SetEqual(1779, 0.5, 0.5);
    T.EnergyAtSurface(photon, cosAngle, Calc, false);
    EXPECT_EQ(photon.x, cosAngle > 0 ? 0 : 600);
    EXPECT_EQ(photon.ElStraggling.E0, 1779);
    EXPECT_EQ(photon.ElStraggling.slow, 0.5);
  }
}

// A path along the surface never arrives, also where the cut-off energy
// would not end the walk.
TEST_F(TargetTransport, ParallelPathsLoseTheParticle) {
  Calc.EMin = 0;
  for (int Z : {0, ZHe}) {
    for (double cosAngle : {0.0, 5e-7, -5e-7}) {
      TIonState p = Helium(250, 1500);
      p.Z = Z;
      T.EnergyAtSurface(p, cosAngle, Calc, false);
      EXPECT_EQ(p.ElStraggling.Mean(), 0) << Z << " " << cosAngle;
      EXPECT_EQ(p.EMean(), 0) << Z << " " << cosAngle;
    }
  }
}

// A particle seen to stop above one cut-off says nothing about a walk
// under a lower one: that walk is made, and leaves the cache alone.
TEST_F(TargetTransport, AStopRecordedUnderOneCutOffDoesNotStopAWalkUnderALowerOne) {
  TCalc high = Calc;
  high.EMin = 80;
  TIonState first = Helium(500, 100);
  T.EnergyAtSurface(first, 0.5, high, false);
  ASSERT_EQ(T.ReachSurfaceCache().Count(), 1);

  MakeTransparent();
  TCalc low = high;
  low.EMin = 10;
  low.Straggling = false;
  TIonState ion = Helium(550, 90);
  T.EnergyAtSurface(ion, 0.4, low, false);
  EXPECT_EQ(ion.x, 0);
  EXPECT_GT(ion.ElStraggling.Mean(), 85);
  // Under the cut-off of the entry the walk is still cut short.
  TIonState same = Helium(550, 90);
  high.Straggling = false;
  T.EnergyAtSurface(same, 0.4, high, false);
  EXPECT_EQ(same.x, 550);
  EXPECT_EQ(same.ElStraggling.Mean(), 0);
}

TEST_F(TargetTransport, StoppedParticleSkipsLaterWalksOfItsKind) {
  // 100 keV from depth 500 along cos 0.5 loses far more than it has.
  TIonState first = Helium(500, 100);
  T.EnergyAtSurface(first, 0.5, Calc, false);
  EXPECT_EQ(first.ElStraggling.Mean(), 0);
  ASSERT_EQ(T.ReachSurfaceCache().Count(), 1);
  const TDepthEnergy& e = T.ReachSurfaceCache().Entry(0);
  EXPECT_EQ(e.Z, ZHe);
  EXPECT_EQ(e.M, 4);
  EXPECT_EQ(e.D, 500);
  EXPECT_EQ(e.E, Helium(500, 100).ElStraggling.Mean());
  EXPECT_EQ(e.cosAngle, 0.5);

  // From now on a walk would bring every particle out nearly unslowed.
  MakeTransparent();
  TIonState deeper = Helium(550, 90);
  T.EnergyAtSurface(deeper, 0.4, Calc, false);
  EXPECT_EQ(deeper.x, 550) << "no layer was passed";
  EXPECT_EQ(deeper.ElStraggling.Mean(), 0);
  EXPECT_EQ(deeper.ElStraggling.StraggErr2, 0);
  EXPECT_EQ(deeper.MSStraggling.Variance(), 0);
  EXPECT_EQ(deeper.MSStraggling.AngleMS, 0);
  EXPECT_EQ(deeper.MSStraggling.Mu_Sum1, 0);
  EXPECT_TRUE(SameShape(deeper.PorosityStraggling, Helium(0, 0).PorosityStraggling));
  EXPECT_EQ(deeper.PorosityStraggling.StraggErr2, 0.25);

  TCalc noStraggling = Calc;
  noStraggling.Straggling = false;
  struct TCase {
    const char* Name;
    TIonState Ion;
    double cosAngle;
  } const walks[] = {
      {"shallower", Helium(450, 90), 0.4},
      {"more energy", Helium(550, 110), 0.4},
      {"steeper", Helium(550, 90), 0.6},
      {"another species", TIonState(1, 1.008), 0.4},
  };
  for (const TCase& w : walks) {
    TIonState ion = w.Ion;
    if (ion.Z == 1) {
      ion.x = 550;
      ion.ElStraggling.SetDelta(90);
    }
    T.EnergyAtSurface(ion, w.cosAngle, noStraggling, false);
    EXPECT_EQ(ion.x, 0) << w.Name;
    EXPECT_GT(ion.ElStraggling.Mean(), 85) << w.Name;
  }

  TTarget copy(&T);
  EXPECT_EQ(copy.ReachSurfaceCache().Count(), 1);
  T.ResetReachSurface();
  TIonState again = Helium(550, 90);
  T.EnergyAtSurface(again, 0.4, noStraggling, false);
  EXPECT_EQ(again.x, 0);
  EXPECT_GT(again.ElStraggling.Mean(), 85);
}

// The event of the stack is the isotope's own.
TEST_F(TargetTransport, ScatteringIsThatOfTheIsotope) {
  TListOfCrSecs crsecs;
  T.AddRBSRutherford(ZHe, MHe, TCrSecKind::RBS, crsecs);
  const TIsotope& si28 = *T.Layer[2]->Element[1]->Isotope[1];
  ASSERT_GE(si28.NumCrSecs, 1);
  const double theta = 165 * Pi / 180;
  TCalc calc = Calc;
  calc.ScreeningModel = TScreeningModel::LEcuyer;
  calc.AccuracyCrSecStragg = 2;

  TIonState viaTarget = Helium(150, 1800);
  TIonState viaIsotope = Helium(150, 1800);
  double csTarget = 0, csIsotope = 0;
  T.StragglingByCrossSec(2, 1, 1, 1, viaTarget, theta, csTarget, calc);
  si28.StragglingByCrossSec(viaIsotope, theta, csIsotope, 1, calc);
  EXPECT_GT(csTarget, 0);
  EXPECT_EQ(csTarget, csIsotope);
  EXPECT_TRUE(SameState(viaTarget, viaIsotope));

  T.Scatter(2, 1, 1, 1, viaTarget, theta);
  si28.Scatter(viaIsotope, theta, 1);
  EXPECT_TRUE(SameState(viaTarget, viaIsotope));
  EXPECT_NEAR(viaTarget.ElStraggling.E0, si28.K_Projectile1(MHe, theta) * 1800, 50);
  EXPECT_EQ(viaTarget.MSStraggling.AngleMS, 0);
}

}  // namespace
