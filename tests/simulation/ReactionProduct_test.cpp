/*
 * Follows one helium ion from its reaction in a silicon target to the detector and checks the
 * energy distribution at each stage against hand calculation. The fixture is also the log:
 * Evaluate passes itself to CalculateReactionProduct, which calls Stage back, and MeanAt looks up
 * what was recorded there. Tests first change the global Setup, Calc, Target or Foil and then call
 * Evaluate; a newly added layer needs Init in between. The result stays in P, which successive
 * evaluations reuse.
 */
#include "simulation/ReactionProduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "physics/nuclear/CrossSec.h"
#include "tests/simulation/SimulationTestSupport.h"

namespace {

using zorvik::test::kMHe;

// Helium backscattered from 28Si in a silicon sample of 1000e15 atoms/cm^2
// with constant stopping: 0.5 keV per 1e15 atoms/cm^2 in silicon, 0.4 in
// carbon, no straggling of the incident ion, no detector resolution, the
// cross-section at the mean energy (the weighting over a delta leaves a
// width of rounding noise).
class ReactionProductTest : public zorvik::test::SimulationTest, public TReactionProductLog {
 protected:
  void SetUp() override {
    SimulationTest::SetUp();
    UseTableStopping();
    Calc->AccuracyCrSecStragg = 1;
    // Equal values at both ends of the table make the loss thickness times stopping, whatever the
    // energy: 100e15 atoms/cm^2 of silicon cost 50 keV.
    WriteStoppingTable(2, 4, 14, {{1, 0.5}, {5000, 0.5}});
    WriteStoppingTable(2, 4, 6, {{1, 0.4}, {5000, 0.4}});
    Target->DeleteAllLayers();
    AddLayer(*Target, 1000, {{14, 1}});
    Target->AddRBSRutherford(2, kMHe, TCrSecKind::RBS, *ListOfCrSecs);
    ::Setup->SSDEnergyResolution.SetFWHM(0);
    Init();
    // K is the fraction of its energy that the helium keeps in the collision, so K * 2000 is the
    // product's energy before any loss, about 1130 keV.
    K = Target->Layer[1]->Element[1]->Isotope[1]->K_Projectile1(kMHe, ::Setup->Theta());
  }

  void Init() {
    ASSERT_TRUE(Target->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
    ASSERT_TRUE(Foil->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
    ASSERT_TRUE(::Setup->DetectorLayer.Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
  }

  // Incident helium of 2000 keV at depth x with a symmetric width s (keV).
  static TIonState Incident(double x, double s = 0) {
    TIonState ion(2, kMHe);
    ion.x = x;
    // The energy stays at 2000 keV whatever the depth x. The loss on the way in is left out, so
    // expected values contain only what happens from the reaction on.
    ion.EInitial = 2000;
    ion.ElStraggling.SetEqual(2000, s, s);
    return ion;
  }

  void Evaluate(const TIonState& In, TReactionPass Pass = TReactionPass::Back) {
    // Emptied first, because MeanAt returns the first match and would otherwise find a stage of
    // the previous evaluation.
    Stages.clear();
    Means.clear();
    CalculateReactionProduct(
        {*::Setup, *::Calc, *::Target, *::TargetOut, *::Foil, ::SimulationMode, ::Calc->EMin}, Pass,
        In, 1, 1, 1, 1, P, this);
  }

  void Stage(TReactionStage S, const TReactionProduct& Product) override {
    Stages.push_back(S);
    // The mean is stored as a number at the time of the call, since the distribution goes on
    // changing in the stages that follow.
    Means.push_back(Product.IonOut.ElStraggling.Mean());
  }
  double MeanAt(TReactionStage S) const {
    for (std::size_t i = 0; i < Stages.size(); ++i)
      if (Stages[i] == S) return Means[i];
    // A mean of 0 is a valid result for a product below the cut-off, so a missing stage has to be
    // reported as a failure of its own. The test continues after it.
    ADD_FAILURE() << "stage not reached";
    return 0;
  }

  TReactionProduct P;
  std::vector<TReactionStage> Stages;
  std::vector<double> Means;
  double K = 0;
};

TEST_F(ReactionProductTest, WithAllSpreadsZeroTheDetectedDistributionIsADeltaOrTheResolution) {
  for (const double fwhm : {0.0, 15.0}) {
    ::Setup->SSDEnergyResolution.SetFWHM(fwhm);
    Evaluate(Incident(0));
    const TStraggling& El = P.IonOut.ElStraggling;
    EXPECT_NEAR(El.E0, K * 2000, 1e-9) << fwhm;
    // Converts a full width at half maximum to a standard deviation, 1/(2 sqrt(2 ln 2)): 15 keV
    // become 6.37 keV, expected on both sides of the mean.
    const double sigma = fwhm * 0.424660900146;
    EXPECT_NEAR(El.slow, sigma, 1e-9) << fwhm;
    EXPECT_NEAR(El.sup, sigma, 1e-9) << fwhm;
    EXPECT_EQ(P.SurfaceShift, 0);
    EXPECT_EQ(P.FoilShift, 0);
    EXPECT_FALSE(P.EnergyBelowZero);
    EXPECT_EQ(P.IonOut.Z, 2);
    const TIsotope& si28 = *Target->Layer[1]->Element[1]->Isotope[1];
    EXPECT_NEAR(P.CrSec, si28.CrossSec(2000, ::Setup->Theta(), 1, Calc->ScreeningModel),
                1e-9 * P.CrSec);
    EXPECT_GT(P.CrSec, 0);
  }
}

TEST_F(ReactionProductTest, TheProductLosesTheStoppingOfItsWayOutAndOfTheFoil) {
  Calc->Straggling = false;
  AddLayer(*Foil, 100, {{6, 1}});
  // The foil has just received its layer, so everything is initialized again before the
  // evaluation.
  Init();
  Evaluate(Incident(100));
  const std::vector<TReactionStage> order = {
      TReactionStage::AfterReaction, TReactionStage::AtSurface, TReactionStage::SurfaceTotal,
      TReactionStage::FoilPorosity,  TReactionStage::AfterFoil, TReactionStage::Detected};
  EXPECT_EQ(Stages, order);
  // The way out is longer than the depth by 1/cosBeta, so silicon takes 50 keV / cosBeta. The foil
  // is crossed without such a factor and takes 100 * 0.4 = 40 keV.
  const double atSurface = K * 2000 - 0.5 * 100 / ::Setup->cosBeta;
  EXPECT_NEAR(MeanAt(TReactionStage::AfterReaction), K * 2000, 1e-9);
  EXPECT_NEAR(MeanAt(TReactionStage::AtSurface), atSurface, 1e-6);
  EXPECT_NEAR(MeanAt(TReactionStage::AfterFoil), atSurface - 40, 1e-6);
  EXPECT_NEAR(P.IonOut.ElStraggling.E0, atSurface - 40, 1e-6);
  EXPECT_EQ(P.IonOut.ElStraggling.slow + P.IonOut.ElStraggling.sup, 0);
}

TEST_F(ReactionProductTest, AThickDetectorSkipsTheDeadLayerAThinOneKeepsTheDepositedEnergy) {
  Calc->Straggling = false;
  // Time-of-flight and ESD detectors count as thick even at D = 1000, while a solid state detector
  // does so only through its D. In the thin case the detected energy is the 500 keV left in the
  // layer, not the 630 keV or so that the ion still has behind it.
  const struct {
    int type;
    double D;
    bool thick;
  } cases[] = {
      {Detector_SolidState, std::numeric_limits<double>::infinity(), true},
      {Detector_SolidState, 1e10, true},
      {Detector_TOF, 1000, true},
      {Detector_ESD, 1000, true},
      {Detector_SolidState, 1000, false},
  };
  for (const auto& c : cases) {
    ::Setup->DetectorType = c.type;
    ::Setup->DetectorLayer.D = c.D;
    Evaluate(Incident(0));
    const double afterFoil = MeanAt(TReactionStage::AfterFoil);
    EXPECT_NEAR(afterFoil, K * 2000, 1e-9);
    // 1000e15 atoms/cm^2 of silicon take 500 keV of the product's 1130 keV.
    EXPECT_NEAR(MeanAt(TReactionStage::Detected), c.thick ? afterFoil : 500, 1e-6) << c.D;
    EXPECT_NEAR(P.IonOut.ElStraggling.E0, c.thick ? afterFoil : 500, 1e-6) << c.D;
  }
}

TEST_F(ReactionProductTest, AProductBelowTheCutOffIsNotCarriedOutExceptInTheGammaMode) {
  // Evaluate hands Calc->EMin over with each call, so it must be set before. The reaction itself
  // still reports K * 2000; only the following stages drop to 0 in the particle mode.
  Calc->EMin = 1500;  // above the product's energy, below the incident one
  for (const TSimulationMode mode : {TSimulationMode::Particles, TSimulationMode::GammaLines}) {
    SimulationMode = mode;
    Evaluate(Incident(0));
    EXPECT_NEAR(MeanAt(TReactionStage::AfterReaction), K * 2000, 1e-9);
    EXPECT_NEAR(MeanAt(TReactionStage::AtSurface),
                mode == TSimulationMode::Particles ? 0 : K * 2000, 1e-9)
        << ModeNumber(mode);
    EXPECT_NEAR(P.IonOut.ElStraggling.E0, mode == TSimulationMode::Particles ? 0 : K * 2000, 1e-9)
        << ModeNumber(mode);
  }
  // SimulationMode is a global, not part of the fixture, so the test puts it back itself.
  SimulationMode = TSimulationMode::Particles;
}

TEST_F(ReactionProductTest, ASpreadWiderThanItsEnergyMarksTheReactionAndClearsTheProduct) {
  // A width of 3000 keV at 2000 keV reaches far below zero energy.
  for (const TReactionPass pass : {TReactionPass::Front, TReactionPass::Back}) {
    Evaluate(Incident(0, 3000), pass);
    EXPECT_TRUE(P.EnergyBelowZero);
    const bool front = pass == TReactionPass::Front;
    // Both passes clear the energy and the widths, but the front pass keeps the ion's Z while the
    // back pass sets it to 0.
    EXPECT_EQ(P.IonOut.Z, front ? 2 : 0);
    EXPECT_EQ(P.IonOut.ElStraggling.E0, 0);
    EXPECT_EQ(P.IonOut.ElStraggling.slow + P.IonOut.ElStraggling.sup, 0);
  }
  // P still carries the flag from the loop above, so this evaluation has to reset it.
  Evaluate(Incident(0, 20));
  EXPECT_FALSE(P.EnergyBelowZero) << "cleared by every evaluation";
}

TEST_F(ReactionProductTest, TheGeometricalAndMultipleScatteringSpreadsRunOnlyWhenAskedFor) {
  // A beam spot and an aperture that spread the exit angle, and an incident
  // ion that carries an angular spread from multiple scattering.
  ::Setup->DetectorGeometry.BeamWidth = 1;
  ::Setup->DetectorGeometry.ApertureWidth = 5;
  ::Setup->DetectorGeometry.Distance = 100;
  // The same ion serves all cases, angular spread included, so only the switches, the mode and the
  // pass decide which spreads appear.
  TIonState in = Incident(100, 5);
  in.MSStraggling.AngleMS = 0.02;
  in.MSStraggling.Tau_eff = 1;
  const auto spread = [](const TaGauss& G) { return G.slow + G.sup > 0; };
  const struct {
    bool geometrical, multiple;
    TSimulationMode mode;
    TReactionPass pass;
    bool geo, ms;
  } cases[] = {
      {false, false, TSimulationMode::Particles, TReactionPass::Back, false, false},
      {true, false, TSimulationMode::Particles, TReactionPass::Back, true, false},
      {false, true, TSimulationMode::Particles, TReactionPass::Front, false, true},
      {false, true, TSimulationMode::GammaLines, TReactionPass::Back, false, true},
      // The gamma mode computes multiple scattering in the back pass only.
      {false, true, TSimulationMode::GammaLines, TReactionPass::Front, false, false},
  };
  for (const auto& c : cases) {
    Calc->GeometricalStraggling = c.geometrical;
    Calc->MultipleScattering = c.multiple;
    SimulationMode = c.mode;
    Evaluate(in, c.pass);
    EXPECT_EQ(spread(P.GeoStraggling), c.geo);
    EXPECT_EQ(spread(P.MSInStraggling), c.ms);
  }
  SimulationMode = TSimulationMode::Particles;
}

}  // namespace
