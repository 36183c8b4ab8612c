// Advice on the calculation settings: the physics ratings of multiple and
// dual scattering, the DPASS tests against the stopping maxima, and the
// ratings of the models by the particles of the chosen cross-sections and
// the scattering angle.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "physics/nuclear/CrossSec.h"
#include "simulation/Setup.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/ValidateCalc.h"

namespace {

using zorvik::test::kEstimateFixtures;

// Radians per degree; SetTheta and the screening rating take radians, so 165 degrees goes in as
// about 2.88.
constexpr double kDeg = std::numbers::pi / 180;

// The rating methods return only a level and leave their texts in this one static item. The next
// rating overwrites it, so texts must be checked right after the call they belong to.
const TWarningItem& Item() { return TValidate::WarningItem; }

bool EndsWith(const std::string& S, const std::string& End) {
  // The size test must come first: with a longer End the unsigned difference would wrap and
  // compare would throw.
  return S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0;
}

// A chosen data set of incident (ZA, MA) and outgoing (ZB, MB) particle.
void AddReaction(TListOfCrSecs& List, TCrSecKind Typ, int ZA, double MA, int ZB, double MB) {
  TCrSecData c(2, false);
  c.Typ = Typ;
  c.ZAA = 14;
  c.MAA = 27.977;
  c.ZA = ZA;
  c.MA = MA;
  c.ZB = ZB;
  c.MB = MB;
  c.EMin = 0;
  c.EMax = 5000;
  c.Reaction = std::to_string(ZA) + "-" + std::to_string(ZB);
  ASSERT_TRUE(List.AddCrSec(c, true));
}

// Common starting point of the ratings: helium of 2000 keV, detected at 165 degrees. Tests that
// need another energy change Setup.E0 themselves.
class CalcAdvice : public zorvik::test::InstalledPhysics {
 protected:
  void SetUp() override {
    InstalledPhysics::SetUp();
    Setup.E0 = 2000;
    Setup.SetTheta(165 * kDeg);
    Helium.GetAtomData(2, false);
  }

  TSetup Setup;
  TElement Helium;
  // No test adds layers to these two, so only the target differs between the cases.
  TTarget Window{ttWindow}, Foil{ttFoil};
};

TEST_F(CalcAdvice, MultipleAndDualScatteringByTheHeavyElements) {
  TCalc calc = ZBBohr();
  TTarget siO(ttTarget);
  AddLayer(siO, {{14, 0.33}, {8, 0.67}}, 5000);

  calc.MultipleScattering = true;
  EXPECT_EQ(TValidateCalc::GetWarningLevelMultipleScattering(Helium, 2000, Window, siO, Foil, Setup,
                                                             calc),
            wlOk);
  EXPECT_TRUE(
      EndsWith(Item().Details, "This is assumed to give accurate results for all targets."));
  // The level stays wlOk with the option off, but for another reason, so only the text tells the
  // two results apart.
  calc.MultipleScattering = false;
  EXPECT_EQ(TValidateCalc::GetWarningLevelMultipleScattering(Helium, 2000, Window, siO, Foil, Setup,
                                                             calc),
            wlOk);
  EXPECT_TRUE(EndsWith(Item().Details,
                       "because the energy spread by multiple scattering is estimated to be "
                       "smaller than the detector resolution."));
  EXPECT_EQ(TValidateCalc::GetWarningLevelDualScattering(Helium, 2000, Window, siO, Setup, calc),
            wlOk);
  EXPECT_TRUE(EndsWith(Item().Details,
                       "because the energy loss by heavy elements is estimated to "
                       "be small."));

  // The two gold targets differ in thickness alone, 5000 against 100, which decides between wlHint
  // and wlOk for dual scattering.
  TTarget thickGold(ttTarget), thinGold(ttTarget);
  AddLayer(thickGold, {{79, 1.0}}, 5000);
  AddLayer(thinGold, {{79, 1.0}}, 100);
  EXPECT_EQ(
      TValidateCalc::GetWarningLevelDualScattering(Helium, 2000, Window, thickGold, Setup, calc),
      wlHint);
  EXPECT_EQ(Item().Title, "Calculational setup: Dual scattering");
  EXPECT_EQ(Item().Action, "Click Setup > Calculation : Parameter and check 'Dual scattering'.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Parameter");
  EXPECT_EQ(
      TValidateCalc::GetWarningLevelDualScattering(Helium, 2000, Window, thinGold, Setup, calc),
      wlOk);
  // MultipleScattering is still false from above; the same setting was fine for the light target
  // and earns a hint for thick gold.
  EXPECT_EQ(TValidateCalc::GetWarningLevelMultipleScattering(Helium, 2000, Window, thickGold, Foil,
                                                             Setup, calc),
            wlHint);
  EXPECT_EQ(Item().Action,
            "Click Setup > Calculation : Parameter and check 'Multiple scattering'.");
  EXPECT_EQ(thickGold.Layer[1]->NumElements, 1);  // the inputs stay as they were
}

TEST_F(CalcAdvice, DPASSLightIonsAgainstTheStoppingMaximum) {
  const TCalc calc;
  TElement lithium(3, false);
  TTarget si(ttTarget), empty(ttTarget);
  AddLayer(si, {{14, 1.0}}, 1000);
  // Lithium is turned away for its Z, so this case doesn't need the stopping fixture set further
  // down.
  EXPECT_EQ(TValidateCalc::GetWarningLevelDPASSLight(lithium, 2000, Window, si, Foil, Setup, calc),
            wlDisregard);
  EXPECT_EQ(Item().Title, "Calculational setup: DPASS stopping powers for light ions");
  EXPECT_EQ(
      Item().Details,
      "The projectile is Li. The check for accuracy of light ion DPASS stopping powers is only "
      "valid for hydrogen and helium isotopes.");

  Path->StopDataPath = kEstimateFixtures;  // helium in silicon: 250 keV/amu
  // An empty target gives the same wlDisregard as the wrong projectile; the text shows which of
  // the two reasons applied.
  EXPECT_EQ(
      TValidateCalc::GetWarningLevelDPASSLight(Helium, 2000, Window, empty, Foil, Setup, calc),
      wlDisregard);
  EXPECT_EQ(Item().Details,
            "The test of using DPASS stopping powers for light ions is inconclusive.");

  struct Case {
    double E0;
    TWarningLevel Level;
  };
  // With the maximum at 250 keV/amu, about 1000 keV for helium, the cases lie at about 62, 2500
  // and 2000 keV/amu. The level doesn't simply rise with energy: 8000 keV is rated worse than
  // 10000 keV. It stands last because the checks after the loop read its texts.
  for (const Case& c : {Case{250, wlOk}, Case{10000, wlHint}, Case{8000, wlWarning}}) {
    // The energy is passed twice, in Setup and as an argument, and both must agree.
    Setup.E0 = c.E0;
    EXPECT_EQ(TValidateCalc::GetWarningLevelDPASSLight(Helium, c.E0, Window, si, Foil, Setup, calc),
              c.Level)
        << c.E0;
  }
  EXPECT_EQ(Item().Action,
            "It is recommended to replace the DPASS model by SRIM. Click Setup > Calculation : "
            "Parameter and select 'SRIM' in 'Electronic stopping power model'.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Parameter");
  Setup.E0 = 250;
  // Repeated only for its texts, since the loop left those of the 8000 keV case; the level was
  // checked there.
  TValidateCalc::GetWarningLevelDPASSLight(Helium, 250, Window, si, Foil, Setup, calc);
  EXPECT_EQ(Item().Details,
            "All particle energies are well below the stopping power maximum. At these energies "
            "DPASS stopping powers are assumed to have good accuracy.");
  // A good rating leaves no action, which also shows that the text of the previous warning was
  // cleared.
  EXPECT_EQ(Item().Action, "");

  // The flags go in by reference and aren't reset between the two calls. A first value of 0 leaves
  // both alone although it is smaller than 1 and 2, whereas 3 clears only below.
  bool below = true, above = true;
  TValidateCalc::CompareRange(0, 1, 2, below, above);
  EXPECT_TRUE(below && above);
  TValidateCalc::CompareRange(3, 1, 2, below, above);
  EXPECT_FALSE(below);
  EXPECT_TRUE(above);
}

TEST_F(CalcAdvice, DPASSHeavyIonsByTheParticlesOfTheReactions) {
  TListOfCrSecs none, light, heavy, mixed;
  // An empty list and a list with light particles only both give wlDisregard, so the texts are
  // compared to tell them apart.
  EXPECT_EQ(TValidateCalc::GetWarningLevelDPASSHeavy(none), wlDisregard);
  EXPECT_EQ(Item().Details,
            "The test of using DPASS stopping powers for heavy ions is inconclusive.");
  AddReaction(light, TCrSecKind::RBS, 1, 1.0078, 1, 1.0078);
  EXPECT_EQ(TValidateCalc::GetWarningLevelDPASSHeavy(light), wlDisregard);
  EXPECT_EQ(Item().Details, "Only light ions with Z ≤ 2 detected as exit particles.");
  AddReaction(heavy, TCrSecKind::RBS, 6, 12.0, 6, 12.0);
  EXPECT_EQ(TValidateCalc::GetWarningLevelDPASSHeavy(heavy), wlOk);
  // Despite the list's name it holds one reaction. The exit particle has Z = 0, yet the result
  // isn't the wlDisregard of the light list, so the incident carbon counts as well.
  AddReaction(mixed, TCrSecKind::NRA, 6, 12.0, 0, 1.0087);  // a neutron leaves
  EXPECT_EQ(TValidateCalc::GetWarningLevelDPASSHeavy(mixed), wlHint);
}

TEST_F(CalcAdvice, ModelRatings) {
  TListOfCrSecs protons, helium, nonRutherford;
  AddReaction(protons, TCrSecKind::RBS, 1, 1.0078, 1, 1.0078);
  AddReaction(helium, TCrSecKind::RBS, 2, 4.0026, 2, 4.0026);
  // Same particles as in the protons list and only the kind differs, so a different rating of the
  // two comes from EBS against RBS.
  AddReaction(nonRutherford, TCrSecKind::EBS, 1, 1.0078, 1, 1.0078);

  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStragglingModel(2, protons), wlOk);
  // Model 2 was fine for protons just above; the heavier helium alone lowers the rating.
  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStragglingModel(2, helium), wlHint);
  EXPECT_EQ(Item().Action,
            "It is recommended to use a different straggling model. Click Setup > Calculation : "
            "Parameter and select a valid 'Energy-loss straggling model'. 'Chu + Yang' is "
            "recommended.");
  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStragglingModel(0, helium), wlWarning);
  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStragglingModel(5, helium), wlError);

  // The limit of 150 degrees belongs to the good range: 150 passes and 149.9 gives a hint. Code
  // that changes how the limit is computed must not let rounding push 150 * kDeg below it.
  EXPECT_EQ(TValidateCalc::GetWarningLevelScreeningModel(2, 150 * kDeg), wlOk);
  EXPECT_EQ(TValidateCalc::GetWarningLevelScreeningModel(2, std::numbers::pi), wlOk);
  EXPECT_EQ(TValidateCalc::GetWarningLevelScreeningModel(2, 149.9 * kDeg), wlHint);
  EXPECT_EQ(Item().Action,
            "It is recommended to replace the screening model 'L'Ecuyer' by the 'Andersen' model. "
            "Click Setup > Calculation : Parameter and select 'Andersen' in 'Screening to "
            "Rutherford cross-section'.");
  // The angle doesn't decide here: model 4 gets a warning at 165 degrees, while model 1 is
  // accepted at 10 degrees, far below the limit of model 2.
  EXPECT_EQ(TValidateCalc::GetWarningLevelScreeningModel(4, 165 * kDeg), wlWarning);
  EXPECT_EQ(TValidateCalc::GetWarningLevelScreeningModel(1, 10 * kDeg), wlOk);

  EXPECT_EQ(TValidateCalc::GetWarningLevelAccuracyCrSecStragg(1, protons), wlOk);
  EXPECT_EQ(TValidateCalc::GetWarningLevelAccuracyCrSecStragg(1, nonRutherford), wlHint);
  EXPECT_EQ(Item().Action,
            "Click Setup > Calculation : Parameter. Select 'Weighting of cross-sections by "
            "straggling' as 'Accurate' for non-Rutherford cross-sections with resonant "
            "structures.");
  // Setting 2 satisfies the advice that the same list got with setting 1.
  EXPECT_EQ(TValidateCalc::GetWarningLevelAccuracyCrSecStragg(2, nonRutherford), wlOk);

  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStoppingModel(1), wlWarning);
  EXPECT_EQ(Item().Details,
            "Electronic stopping power model 'Ziegler-Biersack' is valid. However, this model is "
            "outdated and its accuracy is limited. It is recommended to replace the "
            "'Ziegler-Biersack' model by 'SRIM'.");
  EXPECT_EQ(Item().Action,
            "Click Setup > Calculation : Parameter and select 'SRIM' in 'Electronic stopping power "
            "model'.");
  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStoppingModel(4), wlOk);
  EXPECT_EQ(TValidateCalc::GetWarningLevelElectronicStoppingModel(6), wlError);
  // Only part of the text is compared, so the wording around it may change freely.
  EXPECT_NE(Item().Details.find("This model is not implemented or unknown."), std::string::npos);

  EXPECT_EQ(TValidateCalc::GetWarningLevelIsotopes(false), wlHint);
  EXPECT_EQ(Item().Action,
            "It is recommended to enable isotopes. Click Setup > Calculation : Parameter and check "
            "'Isotopes'.");
  EXPECT_EQ(TValidateCalc::GetWarningLevelStraggling(true), wlOk);
  EXPECT_EQ(TValidateCalc::GetWarningLevelPUModel(0), wlOk);
  // Even a wlOk rating can carry advice in Details, so callers can't take the level alone as the
  // whole answer. Only the end of the text is fixed here.
  EXPECT_TRUE(EndsWith(Item().Details, "you may want to switch to the 'Fast' model."));
  EXPECT_EQ(TValidateCalc::GetWarningLevelPUModel(2), wlWarning);
  EXPECT_EQ(TValidateCalc::GetWarningLevelStragglingShape(0), wlOk);
  EXPECT_TRUE(
      EndsWith(Item().Details, "the Asymmetric Gaussian model may provide better accuracy."));
  EXPECT_EQ(TValidateCalc::GetWarningLevelMSModel(1), wlOk);
}

}  // namespace
