// Passage of a particle state through a layer: depth steps with and without
// straggling, stopped and parallel particles, the way out to a boundary, the
// deposited energy and the sub-layers of a thickness distribution.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/Calc.h"
#include "physics/transport/Layer.h"
#include "tests/transport/LayerTestSupport.h"

namespace {

using zorvik::test::SameShape;
using zorvik::test::SameState;
using zorvik::test::StopTable;

constexpr int ZHe = 2;
constexpr double MHe = 4.0026032497;
constexpr int ZSi = 14;
constexpr double Infinity = std::numeric_limits<double>::infinity();

// A silicon layer from x0 = 1000 to x1 = 3000 whose helium stopping falls
// from 0.09 at 300 keV to 0.05 at 3 MeV (0 below 10 keV).
class LayerTransport : public zorvik::test::FixtureElementTable {
 protected:
  void SetUp() override {
    FixtureElementTable::SetUp();
    Calc.ElectronicStoppingModel = TElectronicStoppingModel::XY;
    Calc.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
    Calc.EMin = 10;
    Stop = StopTable(ZHe, MHe, ZSi, {{10, 0.04}, {300, 0.09}, {3000, 0.05}});
    Add(L, ZSi, 1.0, Stop.get());
    L.D = 2000;
    L.x0 = 1000;
    L.x1 = 3000;
  }

  // A helium ion at depth x with an electronic spread, and non-zero
  // porosity and multiple-scattering parts.
  static TIonState Helium(double x, double E) {
    TIonState ion(ZHe, MHe);
    ion.x = x;
    ion.ElStraggling.SetEqual(E, 3, 4);
    ion.ElStraggling.StraggErr2 = 0.5;
    ion.EInitial = E + 100;
    ion.PorosityStraggling.SetEqual(0, 1, 1);
    ion.MSStraggling.EPara.SetEqual(0, 2, 1);
    ion.MSStraggling.AngleMS = 0.01;
    ion.MSStraggling.Mu_Sum1 = 5;
    ion.MSStraggling.Mu_Sum2 = 1;
    return ion;
  }

  double Loss(double E, double dx) const {
    double err2 = 0;
    return L.EnergyLoss(ZHe, MHe, E, dx, IonMove_In, Calc, err2);
  }

  TCalc Calc;
  TLayer L;
  std::unique_ptr<TStopData> Stop;
};

TEST_F(LayerTransport, EnergyLossOnlyShiftsTheMean) {
  struct Case {
    const char* name;
    bool energyLossOnly, straggling;
    double cosAngle;
  } const cases[] = {
      {"energy loss only, into the depth", true, true, -0.7},
      {"energy loss only, towards the front", true, true, 0.7},
      {"straggling off", false, false, -0.5},
  };
  for (const Case& k : cases) {
    Calc.Straggling = k.straggling;
    Calc.MultipleScattering = true;  // not applied without straggling
    TIonState ion = Helium(2000, 2000);
    const TIonState before(ion);
    double err2 = 0;
    const double dE = L.EnergyLoss(ZHe, MHe, before.ElStraggling.Mean(),
                                   500 / std::fabs(k.cosAngle), IonMove_In, Calc, err2);
    L.MoveIon(ion, 500, k.cosAngle, IonMove_In, Calc, k.energyLossOnly);
    EXPECT_DOUBLE_EQ(ion.ElStraggling.Mean(), before.ElStraggling.Mean() + dE) << k.name;
    EXPECT_LT(dE, -10) << k.name;
    EXPECT_EQ(ion.ElStraggling.slow, 3) << k.name;
    EXPECT_EQ(ion.ElStraggling.sup, 4) << k.name;
    EXPECT_EQ(ion.ElStraggling.StraggErr2, 0.5) << k.name;
    EXPECT_EQ(ion.x, 2000 - (k.cosAngle > 0 ? 500 : -500)) << k.name;
    EXPECT_DOUBLE_EQ(ion.ELossErr2, err2) << k.name;
    EXPECT_TRUE(SameShape(ion.PorosityStraggling, before.PorosityStraggling)) << k.name;
    EXPECT_TRUE(SameShape(ion.MSStraggling.EPara, before.MSStraggling.EPara)) << k.name;
    EXPECT_EQ(ion.MSStraggling.AngleMS, 0.01) << k.name;
  }
}

TEST_F(LayerTransport, PathLengthFollowsTheDirection) {
  for (bool energyLossOnly : {true, false}) {
    TIonState normal = Helium(L.x0, 2000);
    const double E1 = normal.ElStraggling.Mean();
    L.MoveIon(normal, L.D, -1, IonMove_In, Calc, energyLossOnly);
    EXPECT_EQ(normal.x, L.x1);
    EXPECT_NEAR(normal.ElStraggling.Mean(), E1 + Loss(E1, L.D), 1e-9);

    // cos -0.5: the path and the loss of twice the depth step.
    TIonState tilted = Helium(L.x0, 2000);
    L.MoveIon(tilted, 500, -0.5, IonMove_In, Calc, energyLossOnly);
    EXPECT_EQ(tilted.x, L.x0 + 500);
    TIonState twice = Helium(L.x0, 2000);
    L.MoveIon(twice, 1000, -1, IonMove_In, Calc, energyLossOnly);
    EXPECT_DOUBLE_EQ(tilted.ElStraggling.Mean(), twice.ElStraggling.Mean());
    EXPECT_DOUBLE_EQ(tilted.ElStraggling.Variance(), twice.ElStraggling.Variance());
  }
}

TEST_F(LayerTransport, StragglingWidensAndPlacesTheDistribution) {
  L.Porosity.Set_cV(0.2);
  L.Porosity.Set_D(50);
  L.Porosity.HasPorosity = true;
  for (int shape : {0, 1}) {
    Calc.StragglingShape = static_cast<TStragglingShape>(shape);
    TIonState ion = Helium(L.x0, 2000);
    ion.PorosityStraggling.SetDelta(0);
    const double E2 = ion.ElStraggling.Mean() + Loss(ion.ElStraggling.Mean(), L.D);
    L.MoveIon(ion, L.D, -1, IonMove_In, Calc, false);
    EXPECT_NEAR(ion.ElStraggling.Mean(), E2, 1e-9) << shape;
    EXPECT_GT(ion.ElStraggling.Variance(),
              12 + 0.9 * L.ElStraggling(ZHe, MHe, 2000, TElectronicStragglingModel::Bohr) * L.D)
        << shape;
    EXPECT_NEAR(ion.PorosityStraggling.Mean(), 0, 1e-9) << shape;
    EXPECT_GT(ion.PorosityStraggling.Variance(), 0) << shape;
    if (shape == 0) {
      EXPECT_EQ(ion.ElStraggling.slow, ion.ElStraggling.sup);
    }
  }
}

TEST_F(LayerTransport, AStoppedIonKeepsOnlyItsPorositySpread) {
  L.Porosity.Set_cV(0.2);
  L.Porosity.Set_D(50);
  L.Porosity.HasPorosity = true;
  Calc.MultipleScattering = true;
  for (int shape : {0, 1}) {
    Calc.StragglingShape = static_cast<TStragglingShape>(shape);
    TIonState ion = Helium(L.x0, 80);
    L.MoveIon(ion, L.D, -1, IonMove_In, Calc, false);
    EXPECT_EQ(ion.x, L.x1);
    EXPECT_EQ(ion.ElStraggling.E0, 0) << shape;
    EXPECT_EQ(ion.ElStraggling.slow, 0) << shape;
    EXPECT_EQ(ion.ElStraggling.sup, 0) << shape;
    EXPECT_EQ(ion.ElStraggling.StraggErr2, 0) << shape;
    const TMSStraggling& ms = ion.MSStraggling;
    EXPECT_EQ(ms.Variance(), 0) << shape;
    EXPECT_EQ(ms.Mean(), 0) << shape;
    EXPECT_EQ(ms.AngleMS + ms.Tau_eff + ms.Mu_eff + ms.Mu_Sum1 + ms.Mu_Sum2, 0) << shape;
    EXPECT_EQ(ion.PorosityStraggling.slow, 1) << shape;
    EXPECT_EQ(ion.PorosityStraggling.sup, 1) << shape;
  }
}

TEST_F(LayerTransport, PathsParallelToTheSurfaceLoseTheParticle) {
  // The path length |dy / cos| has no finite value there.
  for (double cosAngle : {0.0, -0.0, 1e-9, -5e-7}) {
    for (bool energyLossOnly : {true, false}) {
      TIonState ion = Helium(2000, 2000);
      L.MoveIon(ion, 500, cosAngle, IonMove_In, Calc, energyLossOnly);
      EXPECT_EQ(ion.EMean(), 0) << cosAngle;
      EXPECT_EQ(ion.EVariance(), 0) << cosAngle;
      EXPECT_EQ(ion.x, 2000) << cosAngle;
      EXPECT_TRUE(std::isfinite(ion.ELossErr2)) << cosAngle;
    }
  }
  // Just above the limit the ion moves (and here stops on the long path).
  TIonState ion = Helium(2000, 2000);
  L.MoveIon(ion, 500, -2e-6, IonMove_In, Calc, true);
  EXPECT_EQ(ion.x, 2500);
  EXPECT_NEAR(ion.ElStraggling.Mean(), 0, 1e-12);
}

TEST_F(LayerTransport, MultipleScatteringOverTheStep) {
  zorvik::test::TTestMSTables tables;
  Calc.MultipleScattering = true;
  const TElement& Si = *L.Element[1];
  for (TMSModel model : {TMSModel::Szilagyi, TMSModel::Amsel}) {
    Calc.MSModel = model;
    TIonState ion(ZHe, MHe);
    ion.x = L.x0;
    ion.ElStraggling.SetDelta(2000);
    ion.EInitial = 2000;
    L.MoveIon(ion, L.D, -1, IonMove_In, Calc, false);
    const double E2 = ion.ElStraggling.Mean();
    ASSERT_LT(E2, 1950);
    // The angle lies between those of the whole path at the start and the
    // end energy; the energy spread follows from it.
    const TMSStraggling& ms = ion.MSStraggling;
    EXPECT_GT(ms.AngleMS, Si.MS_DeltaPhi(ZHe, 2000, L.D, model)) << ModeNumber(model);
    EXPECT_LT(ms.AngleMS, Si.MS_DeltaPhi(ZHe, E2, L.D, model)) << ModeNumber(model);
    EXPECT_DOUBLE_EQ(ms.Mu_eff, ms.Mu_Sum1 / ms.Mu_Sum2) << ModeNumber(model);
    // The spread is that of the whole loss of the step: the perpendicular
    // part one-sided with sqrt(2) dE (1 / cos(eps / 2) - 1) / sqrt(2 ln 2).
    const double eps = TMSData::DeltaEpsilon(model, ms.AngleMS, ms.Tau_eff);
    const double dE = 2000 - E2;
    const double perp = std::sqrt(2.0) * dE * (1 / std::cos(eps / 2) - 1) * 0.849321800292;
    EXPECT_GT(perp, 0) << ModeNumber(model);
    EXPECT_NEAR(ms.EPerp.slow, perp, 1e-9 * perp) << ModeNumber(model);
    EXPECT_EQ(ms.EPerp.sup, 0) << ModeNumber(model);
    EXPECT_GT(ms.EPara.Variance(), 0) << ModeNumber(model);
  }
}

// --- Leaving the layer -----------------------------------------------------

TEST_F(LayerTransport, EnergyAtSurfaceCases) {
  struct Case {
    const char* name;
    int Z;
    double M, x, E, cosAngle, D;
    double xAfter, EAfter;  // EAfter < 0: the energy lost on the way out
    bool unchanged;
  } const cases[] = {
      {"no thickness", 2, MHe, 2000, 2000, 0.5, 0, 2000, 2000, true},
      {"no thickness, photon", 0, 0, 2000, 2000, 0.5, 0, 2000, 2000, true},
      {"photon to the back", 0, 0, 2000, 500, -0.5, 2000, 3000, 500, false},
      {"neutron to the front", 0, 1.0087, 2000, 500, 0.5, 2000, 1000, 500, false},
      {"on the front boundary", 2, MHe, 1000, 2000, 0.5, 2000, 1000, 2000, true},
      {"in front of the layer", 2, MHe, 500, 2000, 0.5, 2000, 500, 2000, true},
      {"on the back boundary", 2, MHe, 3000, 2000, -0.5, 2000, 3000, 2000, true},
      {"parallel to the surface", 2, MHe, 2000, 2000, 0, 2000, 2000, 0, false},
      {"infinite layer from the front", 2, MHe, 1000, 2000, -0.5, Infinity, 1000, 0, false},
      {"infinite layer from the back", 2, MHe, 3000, 2000, 0.5, Infinity, 3000, 0, false},
      {"below the cut-off", 2, MHe, 2000, 8, 0.5, 2000, 2000, 0, false},
      {"out to the front", 2, MHe, 2500, 2000, 0.5, 2000, 1000, -1, false},
      {"out to the back", 2, MHe, 1500, 2000, -0.25, 2000, 3000, -1, false},
  };
  for (bool energyLossOnly : {true, false}) {
    for (const Case& k : cases) {
      L.D = k.D;
      TIonState ion = Helium(k.x, k.E);
      ion.Z = k.Z;
      ion.M = k.M;
      const TIonState before(ion);
      L.EnergyAtSurface(ion, k.cosAngle, Calc, energyLossOnly);
      if (k.unchanged) {
        EXPECT_TRUE(SameState(ion, before)) << k.name;
        continue;
      }
      EXPECT_EQ(ion.x, k.xAfter) << k.name;
      if (k.EAfter < 0) {
        const double dx = std::fabs((k.xAfter - k.x) / k.cosAngle);
        double err2 = 0;
        const double E1 = before.ElStraggling.Mean();
        const double dE = L.EnergyLoss(ZHe, MHe, E1, dx, IonMove_Out, Calc, err2);
        EXPECT_NEAR(ion.ElStraggling.Mean(), E1 + dE, 1e-9) << k.name;
        EXPECT_LT(dE, -10) << k.name;
      } else if (k.EAfter == 0) {
        EXPECT_EQ(ion.EMean(), 0) << k.name;
        EXPECT_EQ(ion.EVariance(), 0) << k.name;
      } else {
        EXPECT_TRUE(SameShape(ion.ElStraggling, before.ElStraggling)) << k.name;
      }
    }
  }
}

TEST_F(LayerTransport, EnergyDeposition) {
  // Leaving through the back: the deposit is the energy lost on the way.
  TIonState ion = Helium(L.x0, 2000);
  ion.PorosityStraggling.SetDelta(0);
  ion.MSStraggling.Reset();
  const TIonState before(ion);
  TStraggling dep;
  double EDiff = 1;
  L.EnergyDeposition(ion, dep, EDiff, -1, Calc, false);
  EXPECT_TRUE(SameState(ion, before));
  TIonState out(ion);
  L.EnergyAtSurface(out, -1, Calc, false);
  ASSERT_GT(out.ElStraggling.Mean(), 1000);
  EXPECT_NEAR(dep.Mean(), ion.EMean() - out.EMean(), 1e-9);
  EXPECT_NEAR(dep.Variance(), out.EVariance() - ion.EVariance(), 1e-6 * dep.Variance());
  EXPECT_NEAR(EDiff, 0, 1e-9);
  EXPECT_EQ(dep.StraggErr2, ion.ElStraggling.StraggErr2);

  // Stopping inside (also with energy loss only, which keeps the widths of
  // the stopped state): all the electronic energy is deposited; the
  // porosity and multiple-scattering parts of the ion add their means.
  for (bool energyLossOnly : {true, false}) {
    TIonState slow = Helium(L.x0, 60);
    slow.MSStraggling.EPara.SetEqual(0, 2, 1);
    L.EnergyDeposition(slow, dep, EDiff, -1, Calc, energyLossOnly);
    TIonState stopped(slow);
    L.EnergyAtSurface(stopped, -1, Calc, energyLossOnly);
    const double restMean = stopped.PorosityStraggling.Mean() + stopped.MSStraggling.Mean();
    EXPECT_NEAR(dep.Mean(), slow.EMean() - restMean, 1e-9) << energyLossOnly;
    EXPECT_NEAR(EDiff, slow.PorosityStraggling.Mean() + slow.MSStraggling.Mean() - restMean, 1e-9)
        << energyLossOnly;
    // The stopped particle's multiple-scattering part is cleared, so the
    // ion's own mean of it counts.
    if (!energyLossOnly) {
      EXPECT_NEAR(EDiff, slow.MSStraggling.Mean(), 1e-9);
    }
  }
}

// --- Thickness distributions -----------------------------------------------

TEST_F(LayerTransport, GammaDistributedThickness) {
  L.LayerRoughness.RoughnessType = RoughnessGamma;
  L.D = 1000;
  double t = 0, p = 0;
  L.s2 = 100 * 100;
  L.DDistribution(1, 1, t, p);
  EXPECT_EQ(t, 1000);
  EXPECT_EQ(p, 1);

  L.s2 = 0;
  for (int i = 1; i <= 5; ++i) {
    L.DDistribution(i, 5, t, p);
    EXPECT_EQ(t, 1000);
    EXPECT_DOUBLE_EQ(p, 0.2);
  }

  // Ten sub-layers: [2.5 lo - 1.5 D, lo], eight equal parts of [lo, hi],
  // [hi, 2 hi - D] with lo = D - 2 sigma, hi = D + 3 sigma.
  L.s2 = 100 * 100;
  const double lo = 800, hi = 1300;
  double sum = 0, last = 0;
  for (int i = 1; i <= 10; ++i) {
    L.DDistribution(i, 10, t, p);
    const double a = i == 1 ? 2.5 * lo - 1.5 * L.D : i == 10 ? hi : lo + (i - 2) * (hi - lo) / 8;
    const double b = i == 1 ? lo : i == 10 ? 2 * hi - L.D : a + (hi - lo) / 8;
    EXPECT_GT(p, 0) << i;
    EXPECT_GE(t, a) << i;
    EXPECT_LE(t, b) << i;
    EXPECT_GT(t, last) << i;
    last = t;
    sum += p;
  }
  const double covered =
      L.LayerRoughness.ProbabilityInt(2.5 * lo - 1.5 * L.D, 2 * hi - L.D, L.D, L.s2);
  EXPECT_NEAR(sum, covered, 1e-9);
  EXPECT_GT(sum, 0.99);

  // Two sub-layers split at D; more than ten widen the range.
  double t1 = 0, t2 = 0, p1 = 0, p2 = 0;
  L.DDistribution(1, 2, t1, p1);
  L.DDistribution(2, 2, t2, p2);
  EXPECT_LT(t1, L.D);
  EXPECT_GT(t2, L.D);
  EXPECT_NEAR(p1 + p2, L.LayerRoughness.ProbabilityInt(lo, hi, L.D, L.s2), 1e-9);
  // More than ten sub-layers widen the range by (Num - 10) * 0.05 sigma.
  double t20 = 0;
  L.DDistribution(1, 20, t20, p);
  EXPECT_LT(t20, lo - 50);
  EXPECT_GT(t20, 2.5 * (lo - 50) - 1.5 * L.D);
  L.DDistribution(20, 20, t20, p);
  EXPECT_GT(t20, hi + 50);

  // Outside 1..Num: nothing.
  L.DDistribution(0, 10, t, p);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(p, 0);
  L.DDistribution(11, 10, t, p);
  EXPECT_EQ(p, 0);
}

TEST_F(LayerTransport, TabulatedThickness) {
  L.LayerRoughness.RoughnessType = RoughnessFromFile;
  L.D = 200;
  double t = 0, p = 0;
  // A table that could not be read: no sub-layer has weight.
  L.DDistribution(1, 4, t, p);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(p, 0);

  L.LayerRoughness.x = {100, 200, 300};
  L.LayerRoughness.y = {1, 2, 1};
  ASSERT_TRUE(L.LayerRoughness.Normalize());
  double sum = 0, mean = 0;
  for (int i = 1; i <= 4; ++i) {
    L.DDistribution(i, 4, t, p);
    EXPECT_GE(t, 100 + (i - 1) * 50) << i;
    EXPECT_LE(t, 100 + i * 50) << i;
    sum += p;
    mean += p * t;
  }
  EXPECT_NEAR(sum, 1, 1e-9);
  EXPECT_NEAR(mean, 200, 1e-9);  // the symmetric table's mean

  L.LayerRoughness.RoughnessType = RoughnessNone;
  L.DDistribution(1, 4, t, p);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(t, 0);
}

}  // namespace
