// Physics estimates: the Coulomb-barrier table and its fit, the stopping
// maxima, the stopping in elements and layers, the energy loss and its
// straggling across layers and stacks checked against hand integrations
// and Bohr's formula, the heavy-element loss, the multiple-scattering
// spread and the kinematic factors.

#include "validation/Estimates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "physics/nuclear/Isotope.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/Startup.h"

namespace {

using zorvik::test::InstalledPhysics;
using zorvik::test::kEstimateFixtures;
using zorvik::test::MHe;
using zorvik::test::ZHe;

constexpr double kDeg = std::numbers::pi / 180;

// --- Coulomb barrier and stopping maxima ------------------------------------------

class Barrier : public zorvik::test::ValidationPaths {
 protected:
  void TearDown() override {
    ValidationShutdown();
    ValidationPaths::TearDown();
  }
};

TEST_F(Barrier, TableRecordsInTheLaboratoryFrame) {
  Paths.AtomDataPath = kEstimateFixtures;
  ValidationStartup();
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_NEAR(CoulombBarrier(2, 4.0026, 14, 28), 1000 * 3.25 * 32.0026 / 28, 1e-9);
  // The rest of a line is ignored; a repeated key keeps its first record.
  EXPECT_NEAR(CoulombBarrier(1, 1.0078, 6, 12), 2500 * 13.0078 / 12, 1e-9);
  EXPECT_NEAR(CoulombBarrier(8, 15.995, 79, 197), 12500 * (15.995 + 197) / 197, 1e-9);
  // A record after an empty line and a short line is still read; the
  // malformed records (a word, a mass that is no integer) are skipped, so
  // those pairs take the fit.
  EXPECT_NEAR(CoulombBarrier(2, 4.0026, 15, 31), (0.249 * 15 - 0.08) * 1000 * 35.0026 / 31, 1e-9);
  EXPECT_NEAR(CoulombBarrier(2, 4.0026, 16, 32), (0.249 * 16 - 0.08) * 1000 * 36.0026 / 32, 1e-9);
}

TEST_F(Barrier, ProjectileMassRoundsHalvesToEven) {
  Paths.AtomDataPath = kEstimateFixtures;
  ValidationStartup();
  // 4.5 rounds to 4 and finds the record of (2, 4, 14); rounding away from
  // zero would ask for helium-5, which has no fit: 0.
  EXPECT_NEAR(CoulombBarrier(2, 4.5, 14, 28), 3250 * 32.5 / 28, 1e-9);
  EXPECT_NEAR(CoulombBarrier(2, 3.5, 14, 28), 3250 * 31.5 / 28, 1e-9);
}

TEST_F(Barrier, MissingFileGivesTheFitAndOneReadError) {
  ValidationStartup();  // the atomic-data folder of the test is empty
  ASSERT_EQ(NumberOfBoxes(), 1);
  const auto& box = Boxes.Boxes().front();
  EXPECT_EQ(box.Title, "Unable to read file");
  EXPECT_NE(box.Text.find("CoulombBarriers.dat"), std::string::npos);
  EXPECT_NE(box.Text.find("The file could not be opened.\r\nPlease check the path in Options > "
                          "Preferences : Directories."),
            std::string::npos)
      << box.Text;
  EXPECT_NEAR(CoulombBarrier(2, 4.0026, 14, 28), (0.249 * 14 - 0.08) * 1000 * 32.0026 / 28, 1e-9);
  EXPECT_NEAR(CoulombBarrier(2, 4.0026, 14, 28), 3892.89, 0.005);
  EXPECT_EQ(NumberOfBoxes(), 1);  // read once, at start-up
}

TEST_F(Barrier, NoTargetMassAndUnknownProjectilesGiveZero) {
  Paths.AtomDataPath = kEstimateFixtures;
  ValidationStartup();
  EXPECT_EQ(CoulombBarrier(2, 4.0026, 14, 0), 0);
  EXPECT_EQ(CoulombBarrier(3, 8.0225, 14, 28), 0);
  EXPECT_EQ(TCBData::CBFit({3, 8, 14}), 0);
  EXPECT_NEAR(TCBData::CBFit({8, 16, 20}), (1.02 * 20 + 0.388) * 1000, 1e-9);
  EXPECT_NEAR(TCBData::CBFit({1, 1, 6}), (0.116 * 6 - 0.152) * 1000, 1e-9);
}

class StoppingMaxima : public zorvik::test::ValidationPaths {};

TEST_F(StoppingMaxima, TablesPerProjectile) {
  Paths.StopDataPath = kEstimateFixtures;
  TStoppingMaxima maxima;
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_NEAR(maxima.StoppingMaximum(2, MHe, 14), 250 * MHe, 1e-9);
  EXPECT_NEAR(maxima.StoppingMaximum(2, MHe, 100), 300 * MHe, 1e-9);  // entry of 92
  EXPECT_NEAR(maxima.StoppingMaximum(2, MHe, -3), 0, 1e-12);          // entry of 1, unset
  EXPECT_NEAR(maxima.StoppingMaximum(1, 1.0078, 1), 80 * 1.0078, 1e-9);
  EXPECT_NEAR(maxima.StoppingMaximum(1, 2.0141, 14), 110 * 2.0141, 1e-9);
  EXPECT_EQ(maxima.StoppingMaximum(1, 1.0078, 79), 0);  // not in the file
  EXPECT_EQ(maxima.StoppingMaximum(3, 7.016, 14), 0);
  // Each table answers for its own projectile only.
  EXPECT_EQ(maxima.Maximum[1]->StoppingMaximum(2, MHe, 14), 0);
  // The row with x = 0 is ignored.
  EXPECT_EQ(maxima.Maximum[2]->FStoppingMaximum[1], 0);
  TStoppingMaximum other;
  EXPECT_FALSE(other.ReadStoppingMaximum(3));
  EXPECT_EQ(other.ZProjectile, 3);
}

TEST_F(StoppingMaxima, MissingFilesGiveTheDefaults) {
  TStoppingMaxima maxima;  // the stopping folder of the test is empty
  ASSERT_EQ(NumberOfBoxes(), 2);
  for (const auto& box : Boxes.Boxes()) EXPECT_EQ(box.Title, "Unable to read file");
  EXPECT_NE(Boxes.Boxes()[0].Text.find("StopMax_H.dat"), std::string::npos);
  EXPECT_NE(Boxes.Boxes()[1].Text.find("StopMax_He.dat"), std::string::npos);
  for (int z2 : {1, 14, 92}) {
    EXPECT_NEAR(maxima.StoppingMaximum(1, 1.0078, z2), 150 * 1.0078, 1e-9);
    EXPECT_NEAR(maxima.StoppingMaximum(2, MHe, z2), 250 * MHe, 1e-9);
  }
}

// --- Stopping and energy loss with the installed data ---------------------------------

class Estimates : public InstalledPhysics {
 protected:
  // Energy after layer Lay of T by Euler steps of the layer's stopping,
  // taken from a copy of the layer with stopping data of the test's own.
  double HandEuler(int Z1, double M1, double E, const TTarget& T, int Lay, const TCalc& Calc,
                   int Steps) {
    TLayer layer(T.Layer[Lay].get());
    TZandMList projectile;
    projectile[1] = TZandM(Z1, M1);
    EXPECT_TRUE(layer.InitStop(projectile, 1, HandStops, Calc));
    const double dx = layer.D / Steps;
    for (int i = 0; i < Steps; ++i) E -= layer.Stopping(Z1, M1, E, Calc) * dx;
    return E;
  }

  TListOfStops HandStops;
};

TEST_F(Estimates, StoppingInElementZeroCases) {
  const TCalc calc = ZBBohr();
  EXPECT_EQ(StoppingInElement(ZHe, MHe, 0, 79, calc), 0);
  EXPECT_EQ(StoppingInElement(0, 1.00866491597, 2000, 79, calc), 0);  // neutron
  EXPECT_EQ(StoppingInElement(ZHe, MHe, 1e12, 79, calc), 0);          // above the table
  TCalc icru = calc;
  icru.ElectronicStoppingModel = TElectronicStoppingModel::ICRU;
  EXPECT_EQ(StoppingInElement(ZHe, MHe, 2000, 79, icru), 0);
  EXPECT_GT(StoppingInElement(ZHe, MHe, 2000, 79, calc), 0);
}

TEST_F(Estimates, StoppingInElementEqualsTheElementsStopping) {
  for (int model : {0, 1}) {
    TCalc calc = ZBBohr();
    calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(model);
    for (int z2 : {6, 14, 79})
      for (double e : {300.0, 2000.0}) {
        TElement element(z2, true);
        TListOfStops stops;
        TZandMList projectile;
        projectile[1] = TZandM(ZHe, MHe);
        ASSERT_TRUE(element.InitStop(projectile, 1, stops, calc));
        const double expected = element.Stopping(ZHe, MHe, e, calc);
        EXPECT_GT(expected, 0);
        EXPECT_NEAR(StoppingInElement(ZHe, MHe, e, z2, calc), expected, 1e-12 * expected)
            << model << " " << z2 << " " << e;
      }
  }
}

TEST_F(Estimates, EnergyLossOfOneLayerMatchesAHandIntegrationAndBohr) {
  const TCalc calc = ZBBohr();
  TTarget au(ttTarget);
  AddLayer(au, {{79, 1.0}}, 100);
  double loss = 0, variance = 0;
  EnergyLossInLayer(ZHe, MHe, 2000, au, 1, calc, loss, variance);
  const double hand = 2000 - HandEuler(ZHe, MHe, 2000, au, 1, calc, 1000);
  EXPECT_GT(hand, 5);
  EXPECT_NEAR(loss, hand, 1e-3);
  // The stopping integrated is that of the estimate.
  TLayer copy(au.Layer[1].get());
  TZandMList projectile;
  projectile[1] = TZandM(ZHe, MHe);
  ASSERT_TRUE(copy.InitStop(projectile, 1, HandStops, calc));
  for (double e : {1990.0, 2000.0})
    EXPECT_NEAR(StoppingInLayer(ZHe, MHe, e, au, 1, calc), copy.Stopping(ZHe, MHe, e, calc), 1e-12);
  // Bohr: 4 pi e^4 Z1^2 Z2 Nt with e^2 = 1.439964e-10 keV cm.
  const double e2 = 1.439964e-10;
  const double bohr = 4 * std::numbers::pi * e2 * e2 * 4 * 79 * 100e15;
  EXPECT_NEAR(bohr, 8.23, 0.005);
  EXPECT_NEAR(variance, bohr, 0.02 * bohr);

  double lossTarget = 0, varianceTarget = 0;
  EnergyLossInTarget(ZHe, MHe, 2000, au, calc, lossTarget, varianceTarget);
  EXPECT_NEAR(lossTarget, loss, 1e-9 * loss);
  EXPECT_NEAR(varianceTarget, variance, 1e-9 * variance);
}

TEST_F(Estimates, BadLayerNumbersAndEmptyStacksGiveZero) {
  const TCalc calc = ZBBohr();
  TTarget au(ttTarget);
  AddLayer(au, {{79, 1.0}}, 100);
  for (int lay : {0, 2}) {
    double loss = -1, variance = -1;
    EnergyLossInLayer(ZHe, MHe, 2000, au, lay, calc, loss, variance);
    EXPECT_EQ(loss, 0);
    EXPECT_EQ(variance, 0);
    EXPECT_EQ(StoppingInLayer(ZHe, MHe, 2000, au, lay, calc), 0);
  }
  for (TTargetType kind : {ttTarget, ttFoil, ttWindow}) {
    TTarget empty(kind);
    double loss = -1, variance = -1;
    EnergyLossInTarget(ZHe, MHe, 2000, empty, calc, loss, variance);
    EXPECT_EQ(loss, 0);
    EXPECT_EQ(variance, 0);
  }
}

TEST_F(Estimates, FoilIsCrossedFromTheBackWindowFromTheFront) {
  const TCalc calc = ZBBohr();
  TTarget foil(ttFoil), window(ttWindow);
  for (TTarget* t : {&foil, &window}) {
    AddLayer(*t, {{79, 1.0}}, 1000);
    AddLayer(*t, {{6, 1.0}}, 2000);
  }
  const double e0 = 1000;
  double foilLoss = 0, windowLoss = 0, variance = 0;
  EnergyLossInTarget(ZHe, MHe, e0, foil, calc, foilLoss, variance);
  EnergyLossInTarget(ZHe, MHe, e0, window, calc, windowLoss, variance);
  // By hand: the foil carbon first, the window gold first.
  const double foilHand =
      e0 - HandEuler(ZHe, MHe, HandEuler(ZHe, MHe, e0, foil, 2, calc, 2000), foil, 1, calc, 2000);
  const double windowHand = e0 - HandEuler(ZHe, MHe, HandEuler(ZHe, MHe, e0, window, 1, calc, 2000),
                                           window, 2, calc, 2000);
  EXPECT_NEAR(foilLoss, foilHand, 2e-4 * foilHand);
  EXPECT_NEAR(windowLoss, windowHand, 2e-4 * windowHand);
  EXPECT_GT(std::fabs(foilLoss - windowLoss), 10 * 2e-4 * foilHand);
}

TEST_F(Estimates, GivenStackEndsWithItsBoundariesAndNoStaleReferences) {
  const TCalc calc = ZBBohr();
  TTarget t(ttTarget);
  AddLayer(t, {{79, 1.0}}, 100);
  AddLayer(t, {{14, 1.0}}, 500);
  t.Layer[1]->D = 200;  // boundaries now out of date
  double loss = 0, variance = 0;
  EnergyLossInTarget(ZHe, MHe, 2000, t, calc, loss, variance);
  EXPECT_DOUBLE_EQ(t.Layer[1]->x1, 200);
  EXPECT_DOUBLE_EQ(t.Layer[2]->x0, 200);
  EXPECT_DOUBLE_EQ(t.Layer[2]->x1, 700);
  EXPECT_DOUBLE_EQ(t.D, 700);
  // The temporary stopping lists are gone, and so are the references.
  for (int lay = 1; lay <= 2; ++lay) {
    EXPECT_EQ(t.Layer[lay]->Element[1]->NumStops, 0);
    EXPECT_EQ(t.Layer[lay]->Element[1]->StraggData, nullptr);
  }
  // Estimates run again on the same stack give the same answer.
  double again = 0;
  EnergyLossInTarget(ZHe, MHe, 2000, t, calc, again, variance);
  EXPECT_DOUBLE_EQ(again, loss);
  EXPECT_GT(StoppingInLayer(ZHe, MHe, 2000, t, 2, calc), 0);
  EXPECT_EQ(t.Layer[2]->Element[1]->NumStops, 0);
}

TEST_F(Estimates, HeavyElementLossKeepsOnlyHeavyAbundantElements) {
  const TCalc calc = ZBBohr();
  TTarget light(ttTarget);
  AddLayer(light, {{6, 0.5}, {8, 0.5}}, 1000);
  double loss = -1, variance = -1;
  EnergyLossInTargetHeavy(ZHe, MHe, 2000, light, calc, 0.1, 20, loss, variance);
  EXPECT_EQ(loss, 0);
  EXPECT_EQ(variance, 0);

  TTarget mixed(ttTarget);
  AddLayer(mixed, {{6, 0.5}, {8, 0.5}}, 1000);
  AddLayer(mixed, {{79, 1.0}}, 300);
  EnergyLossInTargetHeavy(ZHe, MHe, 2000, mixed, calc, 0.1, 20, loss, variance);
  TTarget goldAlone(ttTarget);
  AddLayer(goldAlone, {{79, 1.0}}, 300);
  double goldLoss = 0, goldVariance = 0;
  EnergyLossInTarget(ZHe, MHe, 2000, goldAlone, calc, goldLoss, goldVariance);
  EXPECT_GT(goldLoss, 10);
  EXPECT_NEAR(loss, goldLoss, 1e-9 * goldLoss);
  EXPECT_NEAR(variance, goldVariance, 1e-9 * goldVariance);
  // A trace of gold below cmin does not count.
  TTarget trace(ttTarget);
  AddLayer(trace, {{14, 0.95}, {79, 0.05}}, 300);
  EnergyLossInTargetHeavy(ZHe, MHe, 2000, trace, calc, 0.1, 20, loss, variance);
  EXPECT_EQ(loss, 0);
  // The given stack is unchanged.
  ASSERT_EQ(mixed.NumLayers, 2);
  EXPECT_EQ(mixed.Layer[1]->NumElements, 2);
  EXPECT_DOUBLE_EQ(mixed.Layer[1]->D, 1000);
  EXPECT_DOUBLE_EQ(mixed.Layer[1]->Element[1]->c, 0.5);
}

TEST_F(Estimates, MultipleScatteringSpreadLeavesTheSettingsAlone) {
  TCalc calc = ZBBohr();
  TTarget foil(ttFoil);
  AddLayer(foil, {{79, 1.0}}, 3000);
  const double spreadOff = EnergySpreadByMSInTarget(ZHe, MHe, 2000, foil, calc);
  EXPECT_FALSE(calc.MultipleScattering);
  calc.MultipleScattering = true;
  const double spreadOn = EnergySpreadByMSInTarget(ZHe, MHe, 2000, foil, calc);
  EXPECT_TRUE(calc.MultipleScattering);
  EXPECT_DOUBLE_EQ(spreadOff, spreadOn);  // the setting of the caller does not matter
  // The FWHM difference of the two runs, by hand.
  TCalc on = calc, off = calc;
  off.MultipleScattering = false;
  double loss = 0, v0 = 0, v1 = 0;
  EnergyLossInTarget(ZHe, MHe, 2000, foil, off, loss, v0);
  EnergyLossInTarget(ZHe, MHe, 2000, foil, on, loss, v1);
  EXPECT_GE(v1, v0);
  EXPECT_NEAR(spreadOn, 2.354820045031 * (std::sqrt(v1) - std::sqrt(v0)), 1e-9);
}

// --- Kinematic factors ------------------------------------------------------------------

TEST(KinematicFactors, AgreeWithTheIsotopeKinematics) {
  struct Case {
    double M1, M2, ThetaDeg;
    double Elastic, Second, Recoil;  // expected to 5 digits; negative: not checked
  };
  const double he = 4.002603, au = 196.966569, si = 27.976927, c = 12.0, h = 1.007825;
  const std::vector<Case> cases = {
      {he, au, 165, 0.92320, 0, 0},
      {he, si, 165, 0.56752, 0, 0},
      {c, he, 10, 0.90638, 0.27555, -1},
      {c, he, 25, 0, 0, -1},
      {he, h, 30, -1, -1, 0.48206},
      {he, au, 90, -1, -1, 0},
      {c, he, 90, -1, -1, 0},
      {he, si, 89.9999, -1, -1, -1},
  };
  for (const Case& k : cases) {
    const double theta = k.ThetaDeg * kDeg;
    const TIsotope target(1, k.M2);
    const double elastic = ElasticKinematicFactor(k.M1, k.M2, theta);
    const double second = SecondKinematicFactor(k.M1, k.M2, theta);
    const double recoil = RecoilKinematicFactor(k.M1, k.M2, theta);
    EXPECT_NEAR(elastic, target.K_Projectile1(k.M1, theta), 1e-12) << k.M2 << " " << k.ThetaDeg;
    EXPECT_NEAR(second, target.K_Projectile2(k.M1, theta), 1e-12) << k.M2 << " " << k.ThetaDeg;
    EXPECT_NEAR(recoil, target.K_Recoil(k.M1, theta), 1e-12) << k.M2 << " " << k.ThetaDeg;
    if (k.Elastic >= 0) {
      EXPECT_NEAR(elastic, k.Elastic, 5e-6) << k.M2 << " " << k.ThetaDeg;
    }
    if (k.Second >= 0) {
      EXPECT_NEAR(second, k.Second, 5e-6) << k.M2 << " " << k.ThetaDeg;
    }
    if (k.Recoil >= 0) {
      EXPECT_NEAR(recoil, k.Recoil, 5e-6) << k.M2 << " " << k.ThetaDeg;
    }
  }
}

}  // namespace
