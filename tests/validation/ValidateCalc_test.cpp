// Checks of the calculation settings: the model names, the model choices
// with their levels and links, the switches, the step widths and the
// cut-off energy with their replacements, the roughness steps and the SRIM
// installation on folders of the test.

#include "validation/ValidateCalc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "physics/nuclear/Element.h"
#include "tests/validation/ValidationTestSupport.h"

namespace {

using zorvik::test::TTestFolder;

// The tests call the static checks of TValidateCalc and then read back what they left in the one
// shared item TValidate::WarningItem. An IsValid function returns whether a setting is usable and
// fills title, details, level, action and link; a GetValid function returns the value to use in
// place of a bad one. Item() hands out a reference to the shared item, so expectations on it have
// to stand directly after the check they belong to, before another check writes to it. The SRIM
// tests also change the disk step by step between two calls, so their steps depend on their order.
const TWarningItem& Item() { return TValidate::WarningItem; }

// Gives the suite its name and takes its set-up from ValidationPaths without adding to it. The
// SRIM fixture further down derives from it.
class ValidateCalc : public zorvik::test::ValidationPaths {};

// The rows sit at the edges of the name tables, where an index slip would show: electronic
// stopping 7 still gives 'DPASS', while 8 and -1 give 'Unknown'. The tables don't all start at 0:
// for AccuracyCrSecStraggName the codes 1 and 2 have names, and 0 is as unknown as 3.
TEST_F(ValidateCalc, NamesAreUnknownOutsideTheirTables) {
  struct Case {
    // Holds any of the name functions, so one table can mix them. The result is a std::string,
    // which makes the comparison with Expected one of content; two const char* would be compared
    // by address.
    std::function<std::string(int)> Name;
    int Value;
    const char* Expected;
  };
  const std::vector<Case> cases = {
      {TValidateCalc::ElectronicStoppingModelName, 0, "Andersen-Ziegler"},
      {TValidateCalc::ElectronicStoppingModelName, 5, "ICRU"},
      {TValidateCalc::ElectronicStoppingModelName, 7, "DPASS"},
      {TValidateCalc::ElectronicStoppingModelName, 8, "Unknown"},
      {TValidateCalc::ElectronicStoppingModelName, -1, "Unknown"},
      {TValidateCalc::NuclearStoppingModelName, 1, "Universal"},
      {TValidateCalc::NuclearStoppingModelName, 2, "Unknown"},
      {TValidateCalc::StragglingShapeName, 1, "Asymmetric Gaussian"},
      {TValidateCalc::ElectronicStragglingModelName, 3, "Chu + Yang"},
      {TValidateCalc::ElectronicStragglingModelName, 4, "Unknown"},
      {TValidateCalc::MSModelName, 0, "Szilagyi"},
      {TValidateCalc::AccuracyCrSecStraggName, 0, "Unknown"},
      {TValidateCalc::AccuracyCrSecStraggName, 1, "Fast"},
      {TValidateCalc::AccuracyCrSecStraggName, 2, "Accurate"},
      {TValidateCalc::AccuracyCrSecStraggName, 3, "Unknown"},
      {TValidateCalc::ScreeningModelName, 2, "L'Ecuyer"},
      {TValidateCalc::ScreeningModelName, 4, "Test"},
      {TValidateCalc::PUModelName, 1, "Fast"},
      {TValidateCalc::SubstrateRoughnessDimName, 1, "2.5D"},
      {TValidateCalc::SubstrateRoughnessDimName, 2, "Unknown"},
      {TValidateCalc::DualScatteringRoughnessName, 0, "Accurate"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Name(c.Value), c.Expected) << c.Value;
  // This name depends on a switch with two states, not on a numbered code, so it stands outside
  // the table.
  EXPECT_EQ(TValidateCalc::AutoStepwidthName(true), "Automatic");
  EXPECT_EQ(TValidateCalc::AutoStepwidthName(false), "Fixed");
}

// Having a name and being usable are separate matters: stopping models 5 and 6 are named 'ICRU'
// and 'MSTAR' but rejected, 8 is rejected without a name, and 7 is accepted.
TEST_F(ValidateCalc, ModelChoicesGiveLevelNameAndLink) {
  struct Case {
    const char* What;
    std::function<bool()> Check;
    // Serves twice in the loop: as the expected return value and as the expected emptiness of
    // Action. A row therefore can't describe a usable choice that still asks the user for an
    // action.
    bool Usable;
    // Kept apart from Usable because a rejected choice is not always an error: pile-up 2 and
    // dimension 2 return false with wlWarning, stopping 5 returns false with wlError.
    TWarningLevel Level;
    // Only a part of the details, searched for at any position, so rows may leave out the leading
    // name of the setting.
    const char* InDetails;
    const char* Link;
  };
  const char* parameter = "Setup > Calculation : Parameter";
  // Each lambda fixes the code to be tested, which gives checks of different settings the same
  // signature without arguments.
  const std::vector<Case> cases = {
      {"stopping 5", [] { return TValidateCalc::IsValidElectronicStoppingModel(5); }, false,
       wlError, "'ICRU' is not valid. This model is not implemented or unknown.", parameter},
      {"stopping 6", [] { return TValidateCalc::IsValidElectronicStoppingModel(6); }, false,
       wlError, "'MSTAR' is not valid. This model is not implemented or unknown.", parameter},
      {"stopping 8", [] { return TValidateCalc::IsValidElectronicStoppingModel(8); }, false,
       wlError, "'Unknown' is not valid.", parameter},
      {"stopping 7", [] { return TValidateCalc::IsValidElectronicStoppingModel(7); }, true, wlOk,
       "'DPASS' is valid.", ""},
      {"weighting 0", [] { return TValidateCalc::IsValidAccuracyCrSecStragg(0); }, false, wlError,
       "'Unknown' is not valid.", parameter},
      {"weighting 1", [] { return TValidateCalc::IsValidAccuracyCrSecStragg(1); }, true, wlOk,
       "'Fast' is valid.", ""},
      {"weighting 2", [] { return TValidateCalc::IsValidAccuracyCrSecStragg(2); }, true, wlOk,
       "'Accurate' is valid.", ""},
      {"straggling 4", [] { return TValidateCalc::IsValidElectronicStragglingModel(4); }, false,
       wlError, "Energy-loss straggling model 'Unknown' is not valid.", parameter},
      {"screening 4", [] { return TValidateCalc::IsValidScreeningModel(4); }, true, wlOk,
       "Screening to Rutherford cross-section 'Test' is valid.", ""},
      {"nuclear 2", [] { return TValidateCalc::IsValidNuclearStoppingModel(2); }, false, wlError,
       "Nuclear stopping power model 'Unknown' is not valid.", parameter},
      {"pile-up 2", [] { return TValidateCalc::IsValidPUModel(2); }, false, wlWarning,
       "Pile-up model 'Unknown' is not valid.", "Setup > Calculation : Pile-up"},
      {"dimension 2", [] { return TValidateCalc::IsValidSubstrateRoughnessDim(2); }, false,
       wlWarning, "Dimension of substrate roughness 'Unknown' is not valid.",
       "Setup > Calculation : Roughness"},
      {"dual roughness 1", [] { return TValidateCalc::IsValidDualScatteringRoughness(1); }, true,
       wlOk, "Calculation of dual scattering and roughness 'Fast' is valid.", ""},
  };
  for (const Case& c : cases) {
    // Has to come first in the loop body, because calling Check is what fills the item that the
    // next expectations read.
    EXPECT_EQ(c.Check(), c.Usable) << c.What;
    EXPECT_EQ(Item().WarningLevel, c.Level) << c.What;
    EXPECT_NE(Item().Details.find(c.InDetails), std::string::npos)
        << c.What << ": " << Item().Details;
    EXPECT_EQ(Item().Link, c.Link) << c.What;
    EXPECT_EQ(Item().Action.empty(), c.Usable) << c.What;
  }
}

// Compares the complete texts for one rejected model. The table test above looks for a fragment of
// the details and asks merely whether an action exists, so changed wording around the fragment
// would pass there but fails here.
TEST_F(ValidateCalc, WholeItemOfAModelWithoutImplementation) {
  EXPECT_FALSE(TValidateCalc::IsValidElectronicStoppingModel(5));
  EXPECT_EQ(Item().Title, "Calculational setup: Electronic stopping power model");
  EXPECT_EQ(Item().Details,
            "Electronic stopping power model 'ICRU' is not valid. This model is not implemented "
            "or unknown.");
  EXPECT_EQ(Item().Action,
            "Click Setup > Calculation : Parameter and select a valid 'Electronic stopping power "
            "model'.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Parameter");
  EXPECT_EQ(Item().WarningLevel, wlError);
}

// Neither state of a switch is wrong, so the checks return true with level wlOk, and the
// information lies in the sentence about the effect. Each row tests one of the two states.
TEST_F(ValidateCalc, SwitchesAreAlwaysUsableAndStateTheirEffect) {
  struct Case {
    std::function<bool(bool)> Check;
    bool Value;
    const char* Title;
    const char* Details;
  };
  const std::vector<Case> cases = {
      {TValidateCalc::IsValidIsotopes, false, "Calculational setup: Isotopes",
       "The setting of 'Isotopes' is valid. Isotopes are neglected and only the mean mass of "
       "elements is used."},
      {TValidateCalc::IsValidStraggling, true, "Calculational setup: Straggling",
       "The setting of 'Straggling' is valid. Energy straggling is taken into account."},
      {TValidateCalc::IsValidMultipleScattering, false, "Calculational setup: Multiple scattering",
       "The setting of 'Multiple scattering' is valid. Multiple small-angle scattering is "
       "neglected."},
      {TValidateCalc::IsValidDualScattering, true, "Calculational setup: Dual scattering",
       "The setting of 'Dual scattering' is valid. Dual scattering is taken into account."},
      {TValidateCalc::IsValidGeometricalStragging, false,
       "Calculational setup: Geometrical straggling",
       "The setting of 'Geometrical straggling' is valid. Geometrical straggling is neglected. "
       "This setting has good accuracy for small detectors, but may cause inaccuracies for "
       "larger detectors."},
  };
  for (const Case& c : cases) {
    // Loads the shared item with an error level and leftover texts before each check. A check that
    // set its title and details but forgot to reset level, action or link would otherwise go
    // unnoticed when the item happened to be in a good state already.
    TValidate::WarningItem.SetLevel(wlError, "stale", "stale", "stale");
    EXPECT_TRUE(c.Check(c.Value));
    EXPECT_EQ(Item().Title, c.Title);
    EXPECT_EQ(Item().Details, c.Details);
    EXPECT_EQ(Item().WarningLevel, wlOk);
    EXPECT_EQ(Item().Action, "");
    EXPECT_EQ(Item().Link, "");
  }
}

// Both step widths share the lower limit of 0.001 keV, and the limit itself is allowed. Smaller
// values are raised to it: 0.0005 becomes 0.001, while 10 is returned unchanged.
TEST_F(ValidateCalc, StepWidthsHaveALowerLimit) {
  EXPECT_TRUE(TValidateCalc::IsValiddEin(0.001));
  EXPECT_EQ(Item().WarningLevel, wlOk);
  EXPECT_DOUBLE_EQ(TValidateCalc::GetValiddEin(0.0005), 0.001);
  EXPECT_DOUBLE_EQ(TValidateCalc::GetValiddEin(10), 10);
  // The two numbers in the message show the format by size: -1 is written with three decimals as
  // -1.000, the limit 0.001 with four significant digits as 0.001000.
  EXPECT_FALSE(TValidateCalc::IsValiddEin(-1));
  EXPECT_EQ(Item().Title, "Calculational setup: Stepwidth incident particles");
  EXPECT_EQ(Item().Details,
            "'Stepwidth incident particles' of -1.000 keV is not valid. It must be larger or equal "
            "than 0.001000.");
  EXPECT_EQ(Item().Action,
            "Click Setup > Calculation : Stepwidths and enter a valid 'Stepwidth incident "
            "particles'.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Stepwidths");

  // Zero is below the limit, so a step width of 0 is rejected as an error and replaced by 0.001,
  // just like a negative one.
  EXPECT_FALSE(TValidateCalc::IsValiddEout(0));
  EXPECT_EQ(Item().Title, "Calculational setup: Stepwidth outgoing particles");
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_DOUBLE_EQ(TValidateCalc::GetValiddEout(0), 0.001);
}

TEST_F(ValidateCalc, CutoffEnergyLiesBetweenTheMinimumAndTheIncidentEnergy) {
  // The first argument is the cut-off energy, the second the incident energy. The lower bound of 1
  // keV belongs to the valid range.
  EXPECT_TRUE(TValidateCalc::IsValidEMin(1, 2000));
  EXPECT_EQ(Item().Details,
            "'Cutoff energy' of 1.000 keV is valid. It is in the range between the minimum cutoff "
            "energy of 1.000 keV and the incident energy of 2000.000 keV.");
  EXPECT_EQ(Item().Link, "");

  // The upper bound does not belong to the range: a cut-off equal to the incident energy of 2000
  // keV is rejected.
  EXPECT_FALSE(TValidateCalc::IsValidEMin(2000, 2000));
  EXPECT_EQ(Item().Details,
            "'Cutoff energy' of 2000.000 keV is not valid. It must be smaller than the incident "
            "energy 2000.000 keV.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Stepwidths");

  // Breaks both bounds at once: 0.5 is below the minimum of 1 keV and not below the incident
  // energy of 0.4 keV. The check must report both, not stop at the first.
  EXPECT_FALSE(TValidateCalc::IsValidEMin(0.5, 0.4));
  // A reference into the shared item, not a copy. Another check placed before the last use of d
  // would change the text under it.
  const std::string& d = Item().Details;
  const auto minimum = d.find("It must be larger than the minimum cutoff energy of 1.000 keV.");
  const auto incident = d.find("It must be smaller than the incident energy 0.4000 keV.");
  // ASSERT is needed for both searches, because the order test after them means nothing if a
  // sentence is missing. npos is the largest value of its type, so a missing second sentence would
  // pass EXPECT_LT.
  ASSERT_NE(minimum, std::string::npos) << d;
  ASSERT_NE(incident, std::string::npos) << d;
  EXPECT_LT(minimum, incident);

  // The replacement is given no incident energy, so it can enforce the minimum alone. A result of
  // GetValidEMin may therefore still fail IsValidEMin.
  EXPECT_DOUBLE_EQ(TValidateCalc::GetValidEMin(0.5), 1);
  EXPECT_DOUBLE_EQ(TValidateCalc::GetValidEMin(5000), 5000);  // no upper limit
}

// Fixed step width is refused for a neutron and accepted for helium, and Automatic is accepted for
// the neutron too. The particles are filled in by hand, so the test needs no element table.
TEST_F(ValidateCalc, FixedStepWidthIsForIonsOnly) {
  TElement neutron;
  neutron.Name = "nn";
  neutron.Z = 0;
  neutron.M = 1.00866491597;
  TElement helium;
  helium.Name = "He";
  helium.Z = 2;
  helium.M = 4.0026;

  // The first argument is the switch itself: false stands for 'Fixed', true for 'Automatic'.
  EXPECT_FALSE(TValidateCalc::IsValidAutoStepWidthIn(false, neutron));
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_EQ(Item().Details,
            "Stepwidth incident particles 'Fixed' is not valid for neutrons or gammas.");
  EXPECT_EQ(Item().Action,
            "Click Setup > Calculation : Stepwidths and select 'Automatic' in 'Stepwidth incident "
            "particles'.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Stepwidths");
  // The result is the setting to use, not a verdict. True here means that 'Fixed' was turned into
  // 'Automatic' for the neutron; the false for helium below means that 'Fixed' was kept.
  EXPECT_TRUE(TValidateCalc::GetValidAutoStepWidthIn(false, neutron));

  // Accepted, though the details carry a caution about accuracy and computing time. A caller that
  // looks at the return value alone won't see it.
  EXPECT_TRUE(TValidateCalc::IsValidAutoStepWidthIn(false, helium));
  EXPECT_EQ(Item().Details,
            "Stepwidth incident particles 'Fixed' is valid. However, for large values of the "
            "stepwidth the accuracy may be limited, while for small values the computing time may "
            "be higher than necessary. In most cases the 'Automatic' setting provides very good "
            "accuracy and reasonable computing times.");
  EXPECT_FALSE(TValidateCalc::GetValidAutoStepWidthIn(false, helium));

  EXPECT_TRUE(TValidateCalc::IsValidAutoStepWidthIn(true, neutron));
  EXPECT_EQ(Item().Details,
            "Stepwidth incident particles 'Automatic' is valid. This setting is assumed to provide "
            "best possible accuracy.");

  // The check for outgoing particles is given no particle, so it can't refuse 'Fixed' for
  // neutrons, and the replacement leaves the setting as it is.
  EXPECT_TRUE(TValidateCalc::IsValidAutoStepWidthOut(false));
  EXPECT_EQ(Item().Title, "Calculational setup: Stepwidth outgoing particles");
  EXPECT_EQ(Item().WarningLevel, wlOk);
  EXPECT_FALSE(TValidateCalc::GetValidAutoStepWidthOut(false));
}

// Both step counts must be at least 1. Replacement raises 0 and -4 to 1 and leaves 1 and 2 alone.
// A bad count is reported as a warning, not as an error as for the step widths.
TEST_F(ValidateCalc, RoughnessStepsNeedOneStep) {
  EXPECT_EQ(TValidateCalc::GetValidNumDVariation(0), 1);
  EXPECT_EQ(TValidateCalc::GetValidNumDVariation(1), 1);
  EXPECT_EQ(TValidateCalc::GetValidNumDVariation(2), 2);
  EXPECT_EQ(TValidateCalc::GetValidNumAlphaVariation(-4), 1);
  EXPECT_FALSE(TValidateCalc::IsValidNumDVariation(0));
  EXPECT_EQ(Item().WarningLevel, wlWarning);
  EXPECT_EQ(Item().Details,
            "'Number of thickness steps' of 0 is not valid. It must be larger than 0.");
  EXPECT_EQ(Item().Link, "Setup > Calculation : Roughness");
  EXPECT_TRUE(TValidateCalc::IsValidNumAlphaVariation(20));
  EXPECT_EQ(Item().Details, "'Number of angular steps' of 20 is valid.");
}

// The SRIM folder of the test: present or not, with or without its module
// folder and module file.
class ValidateCalcSRIM : public ValidateCalc {
 protected:
  // Has no slash at its end, unlike the module text the tests build for comparing messages.
  std::filesystem::path Module() const { return Srim.Path() / "SR Module"; }
  void MakeModuleFolder() const { std::filesystem::create_directories(Module()); }
  // Needs MakeModuleFolder first, since an output stream does not create folders and would fail
  // without a word. The temporary stream is closed at the end of the statement, so the file is
  // complete before the next check looks for it.
  void MakeModuleFile() const { std::ofstream(Module() / "SRModule.exe") << "x"; }

  // googletest builds a new fixture object for each test. Both tests count on finding no 'SR
  // Module' in this folder when they start.
  TTestFolder Srim{"srim"};
};

// Walks through the stages of an installation, each adding one thing to the stage before: no
// directory, a directory without module folder, a module folder without module file, and the
// complete set. The steps can't be reordered, because the disk state carries over.
TEST_F(ValidateCalcSRIM, InstallationCases) {
  const std::string folder = Srim.Dir();
  // Dir() already ends with a slash, so the parts are joined as plain text. The messages are
  // compared letter by letter, including the slash at the end of the module folder.
  const std::string module = folder + "SR Module/";
  const std::string file = module + "SRModule.exe";
  const std::string reinstall =
      "Please install SRIM and set the correct SRIM directory in Options > Preferences : "
      "Directories.";

  Paths.SRIM2003Path = "";
  EXPECT_FALSE(TValidateCalc::IsValidSRIM2003Path());
  EXPECT_EQ(Item().Title, "Calculational setup: SRIM stopping powers");
  EXPECT_EQ(Item().Details,
            "SRIM stopping powers cannot be used, because the SRIM directory is not valid. This "
            "directory does not exist.");
  EXPECT_EQ(Item().Action, reinstall);
  EXPECT_EQ(Item().Link, "Options > Preferences : Directories");

  Paths.SRIM2003Path = folder;
  EXPECT_FALSE(TValidateCalc::IsValidSRIM2003Path());
  EXPECT_EQ(Item().Details, "SRIM stopping powers cannot be used, because the SRIM directory '" +
                                folder + "' is not valid. Directory '" + module +
                                "' does not exist.");
  EXPECT_EQ(Item().Action, reinstall);
  EXPECT_EQ(Item().Link, "Options > Preferences : Directories");

  // From here the directory itself is right and just the file is absent, so the action changes to
  // a reinstallation and the link to the preferences has to disappear.
  MakeModuleFolder();
  EXPECT_FALSE(TValidateCalc::IsValidSRIM2003Path());
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_EQ(Item().Details, "SRIM stopping powers cannot be used, because the SRIM directory '" +
                                folder + "' is not valid. Directory '" + module +
                                "' exists, but module file '" + file + "' does not exist.");
  EXPECT_EQ(Item().Action, "Please reinstall SRIM.");
  EXPECT_EQ(Item().Link, "");

  // The file holds a single letter and is still accepted, so the check asks for its existence and
  // not for its content.
  MakeModuleFile();
  EXPECT_TRUE(TValidateCalc::IsValidSRIM2003Path());
  EXPECT_EQ(Item().WarningLevel, wlOk);
  EXPECT_EQ(Item().Details, "SRIM stopping powers can be used. SRIM directory '" + folder +
                                "' is valid. Directory '" + module + "' and module file '" + file +
                                "' both exist.");
  EXPECT_EQ(Item().Action, "");
}

// This check concerns the module folder, not the SRIM folder above it, and it passes without
// SRModule.exe. It is thus no replacement for IsValidSRIM2003Path.
TEST_F(ValidateCalcSRIM, ModuleFolderMustBeWriteable) {
  const std::string module = Srim.Dir() + "SR Module/";
  Paths.SRIM2003Path = Srim.Dir();

  EXPECT_FALSE(TValidateCalc::IsSRIM2003PathWritable());  // missing folder
  EXPECT_EQ(Item().WarningLevel, wlError);
  EXPECT_EQ(Item().Details, "SRIM stopping powers cannot be used, because the directory '" +
                                module + "' does not exist or is not writeable.");
  EXPECT_EQ(Item().Action,
            "Please install SRIM and set the correct SRIM directory in Options > Preferences : "
            "Directories. Set the attributes of directory '" +
                module + "' to 'write access'.");
  EXPECT_EQ(Item().Link, "Options > Preferences : Directories");

  // Puts a plain file where the folder should be. A test for mere existence of the name would be
  // satisfied, but nothing can be written below it. The file has to be removed again before
  // MakeModuleFolder, which can't create a folder under a name that is taken.
  std::ofstream(Module()) << "a file in place of the folder";
  EXPECT_FALSE(TValidateCalc::IsSRIM2003PathWritable());
  std::filesystem::remove(Module());

  MakeModuleFolder();
  EXPECT_TRUE(TValidateCalc::IsSRIM2003PathWritable());
  EXPECT_EQ(Item().Details, "Directory '" + module + "' is writeable.");
  EXPECT_EQ(Item().Link, "");
  EXPECT_TRUE(std::filesystem::is_empty(Module()));  // the test file is gone
}

}  // namespace
