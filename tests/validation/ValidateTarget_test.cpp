// Checks of target, foil and window: each speaks of the object of its
// class, the foil and the window may be absent, the replacements keep a
// value only above their bound, and the layer checks name the faulty layer.

#include "validation/ValidateTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/validation/ValidationTestSupport.h"

namespace {

// Runs the checks of target, foil and window and compares the texts, levels, actions and links
// they leave behind. A check returns a bool and writes its message into the one static item read
// here, so an expectation on Item() speaks of the check called last and has to stand before the
// next call. The checks get plain numbers or ready-made strings, no target is built. The expected
// numbers in the texts depend on the "." decimal separator that the fixture sets.
const TWarningItem& Item() { return TValidate::WarningItem; }

// Adds nothing to the base and only names the group of tests. The SetUp of the base sets the path
// object and the decimal separator, and its TearDown resets both after each test.
class ValidateTarget : public zorvik::test::ValidationPaths {};

TEST_F(ValidateTarget, EmptyObjects) {
  // Zero layers is an error for the target alone. For foil and window the same count means that
  // the object is absent, which is allowed.
  EXPECT_FALSE(TValidateTarget::IsValidNumberOfLayers(0));
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_EQ(Item().Title, "Target: Total number of target layers");
  EXPECT_EQ(Item().Details,
            "Total number of target layers 0 is not valid. The target must contain at least one "
            "layer.");
  EXPECT_EQ(Item().Action, "Click Target > Target and 'Add' a layer.");
  EXPECT_EQ(Item().Link, "Target > Target");

  // The foil check runs first and the window check second, so after the loop the item holds the
  // message of the window. That is why the foil check is called again before its own texts are
  // compared. The braced list needs both functions to have the same signature.
  for (auto check : {TValidateFoil::IsValidNumberOfLayers, TValidateWindow::IsValidNumberOfLayers})
    EXPECT_TRUE(check(0));
  EXPECT_EQ(Item().Title, "Window: Total number of window layers");
  EXPECT_TRUE(TValidateFoil::IsValidNumberOfLayers(0));
  EXPECT_EQ(Item().WarningLevel, wlOk);
  EXPECT_EQ(Item().Title, "Foil: Total number of foil layers");
  EXPECT_EQ(Item().Details, "Total number of layers 0 is valid. A foil does not exist.");
  EXPECT_TRUE(TValidateFoil::IsValidNumberOfLayers(2));
  EXPECT_EQ(Item().Details,
            "Total number of layers 2 is valid. The foil contains one or more layers.");
  // Zero is the lower bound, so -1 is the first count that fails.
  EXPECT_FALSE(TValidateFoil::IsValidNumberOfLayers(-1));
  EXPECT_EQ(Item().Details,
            "Total number of layers -1 is not valid. It must be larger or equal than 0.");

  EXPECT_TRUE(TValidateWindow::IsValidNumberOfElements(0));
  EXPECT_EQ(Item().Details, "Total number of elements 0 is valid. A window does not exist.");
  EXPECT_EQ(Item().Title, "Window: Total number of window elements");
  EXPECT_TRUE(TValidateWindow::IsValidNumberOfElements(3));
  EXPECT_EQ(Item().Details, "Total number of elements 3 is valid.");
  // The element counts follow the layer counts: 0 passes for a window, which may be absent, and
  // fails for the target.
  EXPECT_FALSE(TValidateTarget::IsValidNumberOfElements(0));
  EXPECT_EQ(Item().Details,
            "Total number of target elements 0 is not valid. The target must contain at least one "
            "element.");
}

TEST_F(ValidateTarget, TotalThickness) {
  // The value is positive, yet the text speaks of an absent foil: a thickness as small as 5e-7
  // counts as none. It is printed in exponent form, while the 1000 further down gets three
  // decimals.
  EXPECT_TRUE(TValidateFoil::IsValidD(5e-7));
  EXPECT_EQ(Item().Title, "Foil: Total foil thickness");
  EXPECT_EQ(Item().Details,
            "Total thickness of 5.000E-07×10¹⁵ atoms/cm² is valid. A foil does not exist.");
  // There is no such tolerance below zero: -1e-7 is nearer to zero than 5e-7 and still fails. Only
  // the part of the text behind the number is compared.
  EXPECT_FALSE(TValidateFoil::IsValidD(-1e-7));
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_NE(Item().Details.find("is not valid. It must be larger or equal than 0.0."),
            std::string::npos);
  EXPECT_EQ(Item().Action, "Click Target > Foil.");
  EXPECT_TRUE(TValidateTarget::IsValidD(1000));
  EXPECT_EQ(Item().Details,
            "Total target thickness of 1000.000×10¹⁵ atoms/cm² is valid. It is larger than 0.0.");
  // The bound of the target is exclusive, so exactly 0 fails, whereas the rule of the foil is
  // larger or equal.
  EXPECT_FALSE(TValidateTarget::IsValidD(0));
  EXPECT_EQ(Item().Action,
            "Click Target > Target and add at least one layer with a 'Thickness' larger than 0.0.");
}

TEST_F(ValidateTarget, SubstrateRoughness) {
  struct Case {
    int Value;
    bool Target, Foil, Window;
  };
  // Expected results by roughness number. Of the values tried, the target accepts 0, 1 and 2,
  // while foil and window accept only 0; 3 and 7 are refused by all three.
  for (const Case& c : std::vector<Case>{{0, true, true, true},
                                         {1, true, false, false},
                                         {2, true, false, false},
                                         {3, false, false, false},
                                         {7, false, false, false}}) {
    EXPECT_EQ(TValidateTarget::IsValidSubstrateRoughness(c.Value), c.Target) << c.Value;
    // Has to be read before the foil check overwrites the item. A refused roughness is a warning,
    // not an error.
    EXPECT_EQ(Item().WarningLevel, c.Target ? wlOk : wlWarning);
    EXPECT_EQ(TValidateFoil::IsValidSubstrateRoughness(c.Value), c.Foil) << c.Value;
    EXPECT_EQ(Item().Title, "Foil: Substrate roughness distribution");
    EXPECT_EQ(TValidateWindow::IsValidSubstrateRoughness(c.Value), c.Window) << c.Value;
    EXPECT_EQ(Item().WarningLevel, c.Window ? wlOk : wlWarning);
  }
  // Left by the last call of the loop, the window check with 7. This number has no name, hence
  // 'Unknown'.
  EXPECT_EQ(Item().Details, "Substrate roughness distribution 'Unknown' is not valid.");
  EXPECT_EQ(Item().Action,
            "Click Target > Window and then click 'Layer and substrate roughness'. Select a valid "
            "'Substrate roughness distribution'.");
  // The names are looked up apart from the checks: 4 has a name of its own, and a negative number
  // falls back to 'Unknown'.
  EXPECT_EQ(TValidateTarget::RoughnessName(4), "From file");
  EXPECT_EQ(TValidateTarget::RoughnessName(-1), "Unknown");
}

TEST_F(ValidateTarget, ValuesAndReplacements) {
  // 40 is the last count accepted and 41 the first refused. The replacements clamp to the same
  // range at both ends: 41 gives 40 and -3 gives 0.
  EXPECT_TRUE(TValidateTarget::IsValidNumberOfElementsInLayer(40));
  EXPECT_FALSE(TValidateTarget::IsValidNumberOfElementsInLayer(41));
  EXPECT_EQ(
      Item().Details,
      "Number of elements of 41 is not valid. It must be in the range from 0 to 40. 40 is the "
      "maximum possible number of elements in a layer.");
  EXPECT_EQ(TValidateTarget::GetValidNumberOfElementsInLayer(41), 40);
  EXPECT_EQ(TValidateTarget::GetValidNumberOfElementsInLayer(-3), 0);
  // Zero is not a valid factor, so its replacement is a small positive number. A thickness may be
  // zero, so -2 becomes 0.
  EXPECT_DOUBLE_EQ(TValidateTarget::GetValidCorrectionFactor(0), 1e-6);
  EXPECT_DOUBLE_EQ(TValidateTarget::GetValidLayerThickness(-2), 0);
  // Comparisons with NaN are false. A replacement that only looked for values below the bound
  // would hand NaN through; one that keeps a value only when it is above the bound falls back to
  // the bound, as expected here.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TValidateTarget::GetValidLayerThickness(nan), 0);
  EXPECT_EQ(TValidateTarget::GetValidRoughnessFWHM(nan), 0);
  EXPECT_EQ(TValidateTarget::GetValidElementConcentration(nan), 0);
  EXPECT_DOUBLE_EQ(TValidateTarget::GetValidCorrectionFactor(nan), 1e-6);
  // The check has to agree with the replacement: NaN is refused even though it is not smaller than
  // 0.
  EXPECT_FALSE(TValidateTarget::IsValidLayerThickness(nan));

  // Called through the foil class, so title, action and link must name the foil and not the
  // target.
  EXPECT_FALSE(TValidateFoil::IsValidLayerThickness(-2));
  EXPECT_EQ(Item().Title, "Foil: Layer thickness");
  EXPECT_EQ(Item().Action, "Click Target > Foil and enter a valid 'Layer thickness'.");
  EXPECT_EQ(Item().Link, "Target > Foil");

  // The argument is in radians and the text shows degrees: -0.01 × 180 / π = -0.573.
  EXPECT_FALSE(TValidateTarget::IsValidRoughnessFWHM(-0.01));
  EXPECT_EQ(Item().Details,
            "FWHM of substrate roughness of -0.573° is not valid. It must be larger or equal than "
            "0.0.");
  EXPECT_EQ(Item().WarningLevel, wlWarning);
  EXPECT_FALSE(TValidateWindow::IsValidElementConcentration(-0.5));
  EXPECT_EQ(
      Item().Details,
      "Element concentration of -0.500000 is not valid. It must be larger or equal than 0.0.");

  // An empty ion name drops the "for ion" part of the text. The action names no menu here and the
  // link stays empty, in contrast to the thickness check of the foil above.
  EXPECT_FALSE(TValidateTarget::IsValidCorrectionFactor(0, ""));
  EXPECT_EQ(
      Item().Details,
      "Correction factor for stopping power of 0.000 is not valid. It must be larger than 0.0.");
  EXPECT_EQ(Item().Action, "Enter a valid 'Correction factor for stopping power'.");
  EXPECT_EQ(Item().Link, "");
  EXPECT_TRUE(TValidateTarget::IsValidCorrectionFactor(1.05, "He"));
  EXPECT_EQ(Item().Details, "Correction factor for stopping power of 1.050 for ion He is valid.");
  EXPECT_EQ(Item().Link, "");
}

TEST_F(ValidateTarget, LayerChecksNameTheFaultyLayer) {
  // The first argument is the number of the faulty layer, the second its value as formatted text,
  // which appears unchanged in the message.
  EXPECT_FALSE(TValidateTarget::IsValidLayerThicknesses(2, "-5.000"));
  EXPECT_EQ(Item().WarningLevel, wlWarning);
  EXPECT_EQ(
      Item().Details,
      "The 'Layer thickness' of -5.000 is not valid in layer 2. It must be larger or equal than "
      "0.0.");
  EXPECT_EQ(Item().Action,
            "Click Target > Target, navigate to layer 2 and enter a valid 'Layer thickness'.");
  EXPECT_EQ(Item().Link, "Target > Target");

  struct Case {
    // A std::function takes both the plain one-argument checks and the lambdas that supply a
    // second argument.
    std::function<bool(int)> Check;
    const char* Title;
    const char* Ok;
    const char* Fault;
    const char* Action;
    TWarningLevel Level;
  };
  // Each row holds the texts for no fault and for a fault in layer 3. The lambdas pass an ion,
  // name or value only for a positive n, since without a faulty layer there is nothing to quote.
  const std::vector<Case> cases = {
      {TValidateTarget::IsValidLayerNumberOfElements, "Target: Number of elements",
       "All layers have a valid 'Number of elements'.",
       "The 'Number of elements' is not valid in layer 3. It must be larger or equal than 0.0.",
       "Click Target > Target, navigate to layer 3 and enter a valid 'Number of elements'.",
       wlWarning},
      {TValidateFoil::IsValidUnknownElement, "Foil: Unknown element",
       "The foil does not contain the unknown element 'XX'.",
       "The foil contains the unknown element 'XX' in layer 3.",
       "Click Target > Foil and navigate to layer 3. Enter a valid element.", wlError},
      {TValidateWindow::IsValidElementConcentrations, "Window: Element concentrations",
       "The sum of concentrations is equal to 1.0 in all window layers.",
       "The sum of concentrations is not equal to 1.0 in window layer 3.",
       "Click Target > Window and navigate to layer 3. Check 'Element concentrations'.", wlError},
      {[](int n) { return TValidateTarget::IsValidCorrectionFactors(n, n > 0 ? "Si" : ""); },
       "Target: Correction factor(s) for stopping power",
       "All 'Correction factor(s) for stopping power' are valid in all layers.",
       "The 'Correction factor(s) for stopping power' for ion Si is not valid in layer 3. It must "
       "be larger than 0.0.",
       "Click Target > Target and navigate to layer 3. Click 'Correction factor(s) for stopping "
       "power' and enter a valid 'Factor'.",
       wlError},
      {[](int n) { return TValidateTarget::IsValidLayerRoughnesses(n, n > 0 ? "Lorentz" : ""); },
       "Target: Layer roughness distribution",
       "All layers have a valid 'Layer roughness distribution'.",
       "The 'Layer roughness distribution' of 'Lorentz' is not valid in layer 3.",
       "Click Target > Target and navigate to layer 3. Click 'Layer and substrate roughness' and "
       "select a valid 'Layer roughness distribution'",
       wlWarning},
      {[](int n) { return TValidateTarget::IsValidLayers2es(n, n > 0 ? "-1.000" : ""); },
       "Target: FWHM of thickness distribution",
       "All layers have a valid 'FWHM of thickness distribution'.",
       "The 'FWHM of thickness distribution' of -1.000×10¹⁵ atoms/cm² is not valid in layer 3. It "
       "must be larger or equal than 0.0.",
       "Click Target > Target and navigate to layer 3. Click 'Layer and substrate roughness' and "
       "enter a valid 'FWHM of thickness distribution' larger or equal to 0.0.",
       wlWarning},
  };
  for (const Case& c : cases) {
    // -1 stands for no faulty layer. This passing call follows a failing one, either the layer 2
    // check above or the previous row, so the empty action and link below show that success clears
    // what a failure left.
    EXPECT_TRUE(c.Check(-1)) << c.Title;
    EXPECT_EQ(Item().Title, c.Title);
    EXPECT_EQ(Item().Details, c.Ok);
    EXPECT_EQ(Item().WarningLevel, wlOk);
    EXPECT_EQ(Item().Action, "");
    EXPECT_EQ(Item().Link, "");
    EXPECT_FALSE(c.Check(3)) << c.Title;
    EXPECT_EQ(Item().Details, c.Fault);
    EXPECT_EQ(Item().Action, c.Action);
    // The level depends on the property: unknown elements, concentration sums and correction
    // factors give errors, the other three rows warnings.
    EXPECT_EQ(Item().WarningLevel, c.Level) << c.Title;
    EXPECT_FALSE(Item().Link.empty());
  }
}

TEST_F(ValidateTarget, EnergyAfterWindow) {
  // The arguments are the window thickness, the energy behind the window and the minimum energy of
  // calculations, both energies in keV.
  EXPECT_TRUE(TValidateWindow::IsValidEnergyAfterWindow(50, 1823.4, 10));
  EXPECT_EQ(Item().Title, "Window: Mean incident energy after window");
  EXPECT_EQ(Item().Details, "Mean incident energy after window is 1823.4 keV. This is valid.");
  EXPECT_EQ(Item().WarningLevel, wlOk);

  // An energy equal to the minimum, 10 against 10, already gives the hint. The check still returns
  // true, so a caller that looks only at the result does not notice the hint.
  EXPECT_TRUE(TValidateWindow::IsValidEnergyAfterWindow(5000, 10, 10));
  EXPECT_EQ(Item().WarningLevel, wlHint);
  EXPECT_EQ(
      Item().Details,
      "Mean incident energy after window is 10.0 keV. This is valid. However, the window "
      "thickness of 5000.000×10¹⁵ atoms/cm² is so large that this energy is below the minimum "
      "energy of calculations of 10.0 keV. This might be intended behavior, but it might also "
      "point towards a mistake in the window thickness.");
  EXPECT_EQ(Item().Action, "Click Target > Window and check the thicknesses of all layers.");
  EXPECT_EQ(Item().Link, "Target > Window");

  // The window's own thickness check (that of an object that may be absent)
  // comes first; a bad thickness stops there.
  EXPECT_FALSE(TValidateWindow::IsValidEnergyAfterWindow(-1, 2000, 10));
  EXPECT_EQ(Item().Title, "Window: Total window thickness");
  EXPECT_EQ(Item().WarningLevel, wlError);
  // The missing word shows that the energy sentence is not added once the thickness has failed.
  EXPECT_EQ(Item().Details.find("energy"), std::string::npos);
  EXPECT_EQ(Item().Action, "Click Target > Window.");
  EXPECT_TRUE(TValidateWindow::IsValidEnergyAfterWindow(0, 2000, 10));  // no window at all
}

}  // namespace
