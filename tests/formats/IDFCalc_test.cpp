/*
 * Checks that calculation settings survive a trip through a data file and that the reader copes
 * with incomplete or unfamiliar content. The round-trip tests change a TCalc, write it into the
 * template document, turn that into text, parse the text and compare the result with the input.
 * The read tests build a small document from XML fragments instead and compare with reset settings
 * changed by hand. Both rest on the same rule: the reader first resets the TCalc it is given, then
 * applies the physics defaults of the spectrum, then the overrides of the simulation.
 */
#include "formats/idf/IDFCalc.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "tests/formats/IDFCompareTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::ExpectSameFileSettings;
using zorvik::test::IDFText;
using zorvik::test::TDoc;
using zorvik::test::TemplateFile;
using zorvik::test::Walk;

namespace {

// The settings that no file carries keep their reset values.
void ExpectResetNonFileSettings(const TCalc& C) {
  // A fresh TCalc supplies the expected values, so these checks follow the defaults of the class
  // and need no edit when a default changes.
  const TCalc reset;
  EXPECT_EQ(C.LogFile, reset.LogFile);
  EXPECT_EQ(C.ElementSpectrum, reset.ElementSpectrum);
  EXPECT_EQ(C.IsotopeSpectrum, reset.IsotopeSpectrum);
  EXPECT_EQ(C.CreateSpectrum, reset.CreateSpectrum);
  EXPECT_EQ(C.CreateSpectrumFromLayerNr, reset.CreateSpectrumFromLayerNr);
  EXPECT_EQ(C.MaxDepth, reset.MaxDepth);
  EXPECT_EQ(C.CalculateToEMin, reset.CalculateToEMin);
}

// Written into the template, saved as text, parsed again and read from the
// measured-data element.
TCalc RoundTrip(const TCalc& Calc, std::string* Text = nullptr) {
  // The writer fills a spectrum that already has its physics defaults, so the round trip starts
  // from the template; in a spectrum without them nothing would be written.
  TDoc doc = TDoc::FromFile(TemplateFile());
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand in
  // a function that returns a TCalc.
  EXPECT_TRUE(doc);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  IDFWriteCalc(doc.get(), spectrum, Calc);
  std::string text;
  IDFGetMemoryFromDoc(doc.get(), text);
  if (Text) *Text = text;
  // Parsing the saved text into a second document makes sure that what is read went through the
  // text form, including the rounding of its numbers, and not through nodes left in memory.
  TDoc back = TDoc::FromText(text);
  EXPECT_TRUE(back);
  TCalc read;
  read.LogFile = true;  // must be reset by the reader
  read.MaxDepth = 5;
  // The node passed in tells the reader which spectrum is meant. Here it is the data element of
  // spectrum 1; the read tests pass a simulation element.
  IDFGetCalc(back.get(), IDFDataPtr(back.get(), IDFSpectrumPtr(back.get(), 1)), read);
  return read;
}

// Each variant starts from a new TCalc, so changes do not add up from one to the next. The
// variants together walk through the enum values, because a setting holds one value per trip and
// each word needs its own.
TEST(IDFCalcRoundTrip, EverySettingComesBack) {
  // The first variant changes nothing and so sends the reset settings themselves through the file.
  const std::function<void(TCalc&)> variants[] = {
      [](TCalc&) {},
      [](TCalc& c) {
        c.Isotopes = false;
        c.MultipleScattering = true;
        c.DualScattering = true;
        c.ElectronicStoppingModel = TElectronicStoppingModel::SRIM;
        c.HighEStopping = false;
        c.NuclearStoppingModel = TNuclearStoppingModel::None;
        c.StragglingShape = TStragglingShape::Gaussian;
        c.ElectronicStragglingModel = TElectronicStragglingModel::Yang;
        c.MSModel = TMSModel::Szilagyi;
        c.AccuracyCrSecStragg = 1;
        c.ScreeningModel = TScreeningModel::Universal;
        c.EMin = 12.5;
        c.PUModel = TPileupModel::Accurate;
        c.NumDVariation = 17;
        c.NumAlphaVariation = 33;
        c.SubstrateRoughnessDim = TSubstrateRoughnessDim::ThreeD;
        c.DualScatteringRoughness = TDualScatteringRoughness::Accurate;
        c.GeometricalStraggling = true;
        c.Accuracy = 1;
        c.AccuracyRK = 1e-4;
        c.AccuracyStragg2 = 0.0123;
        c.NumberofPUIterations = 7;
        // The automatic flag and the width are separate settings. The incoming direction gets
        // both, the outgoing one just a width, and the comparison expects flag and width back for
        // each direction.
        c.SetAutoStepWidth(IonMove_In, false);
        c.SetStepWidth(IonMove_In, 3.3);
        c.SetStepWidth(IonMove_Out, 123.4);
      },
      [](TCalc& c) {
        c.ElectronicStoppingModel = TElectronicStoppingModel::DPASS;
        c.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
        c.ScreeningModel = TScreeningModel::None;
        c.SubstrateRoughnessDim = TSubstrateRoughnessDim::TwoD;
        c.SetAutoStepWidth(IonMove_Out, false);
        c.MSModel = TMSModel::Unknown;
        c.ScreeningModel = TScreeningModel::Test;
      },
      [](TCalc& c) {
        c.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
        c.ScreeningModel = TScreeningModel::LEcuyer;
        c.Accuracy = 2;  // an accuracy without a word is kept as a number
      },
      [](TCalc& c) {
        c.ElectronicStoppingModel = TElectronicStoppingModel::KKKNS;
        c.ElectronicStragglingModel = TElectronicStragglingModel::Chu;
      },
      [](TCalc& c) { c.ElectronicStoppingModel = TElectronicStoppingModel::XY; },
  };
  int n = 0;
  for (const auto& modify : variants) {
    // Failure messages carry the index of the variant, counted from 0 in the order of the array.
    SCOPED_TRACE(n++);
    TCalc calc;
    modify(calc);
    const TCalc read = RoundTrip(calc);
    ExpectSameFileSettings(read, calc);
    // RoundTrip put other values into LogFile and MaxDepth before reading, so a reader that left
    // these fields alone would be noticed here.
    ExpectResetNonFileSettings(read);
  }
}

// Pins the words in the saved text, which a round trip alone cannot do: a writer and a reader that
// agree on a wrong word would still give back the same setting. It also covers settings that do
// not come back as they were set.
TEST(IDFCalcRoundTrip, WrittenWords) {
  TCalc calc;
  calc.Straggling = false;
  calc.ElectronicStragglingModel = TElectronicStragglingModel::Yang;
  calc.SubstrateRoughnessDim = TSubstrateRoughnessDim::TwoAndHalfD;
  calc.AccuracyRK = 0.001;
  calc.ElectronicStoppingModel = TElectronicStoppingModel::SRIM;
  calc.MSModel = TMSModel::Amsel;
  // A value for which the writer has no word. It is written as "unknown" and does not make the
  // writing fail.
  calc.StragglingShape = static_cast<TStragglingShape>(5);
  std::string text;
  const TCalc read = RoundTrip(calc, &text);
  // The text is parsed once more here because RoundTrip hands out the text but not its document.
  TDoc doc = TDoc::FromText(text);
  xmlNodePtr D = Walk(IDFSpectrumPtr(doc.get(), 1), "i:process/i:physicsdefaults");
  // Switching straggling off takes the place of the model word, so the Yang set above is not in
  // the file and cannot be restored.
  EXPECT_EQ(IDFGetContent(Walk(D, "i:energyspreaddefault/i:energylossstraggling")), "none");
  EXPECT_EQ(IDFGetContent(Walk(D, "i:energyspreaddefault/i:Tschalareffect")), "true");
  EXPECT_EQ(IDFGetContent(Walk(D, "i:energyspreaddefault/z:multiplescatteringmodel")),
            "Amsel (2003) TF");
  EXPECT_EQ(IDFGetContent(Walk(D, "i:energyspreaddefault/z:energyspreadshape")), "unknown");
  EXPECT_EQ(IDFGetContent(Walk(D, "z:roughnesscalculationdefault/z:substratedimension")), "2.5");
  EXPECT_EQ(IDFGetContent(Walk(D, "i:stoppingpowerdefault/i:computercode/i:name")), "SRIM");
  // The name of the stopping code is known but no version of it, and the element is still written,
  // with a placeholder word.
  EXPECT_EQ(IDFGetContent(Walk(D, "i:stoppingpowerdefault/i:computercode/i:version")), "unknown");
  // Accuracy was not touched, so this is the word for the reset value 0; its counterpart "fast"
  // stands for 1.
  EXPECT_EQ(IDFGetContent(Walk(D, "z:accuracydefault/z:calculationaccuracy")), "accurate");
  xmlNodePtr rk = Walk(D, "z:energylosscalculationdefault/z:accuracies/z:accuracyRK");
  // The number has a unit attribute, and the value is expected back unchanged, so 0.001 is written
  // in keV as it stands.
  EXPECT_EQ(IDFGetUnits(rk), "keV");
  EXPECT_DOUBLE_EQ(read.AccuracyRK, 0.001);
  // Straggling off comes back off, with the model of the reset settings.
  EXPECT_FALSE(read.Straggling);
  EXPECT_EQ(read.ElectronicStragglingModel, TElectronicStragglingModel::Chu);
  EXPECT_EQ(read.SubstrateRoughnessDim, TSubstrateRoughnessDim::TwoAndHalfD);
  // "unknown" leaves the reset value.
  EXPECT_EQ(read.StragglingShape, TStragglingShape::AsymmetricGaussian);
}

// A document of one spectrum with the given physics defaults and, on its
// simulation, the given overrides.
TDoc CalcDoc(const std::string& Defaults, const std::string& Overrides) {
  // Defaults and overrides sit in different branches below process, which lets a case fill either
  // one alone. An empty string leaves the branch present but without content.
  return TDoc::FromText(
      IDFText("<sample><spectra><spectrum><data/><process><physicsdefaults>" + Defaults +
              "</physicsdefaults><simulations><simulation><physics>" + Overrides +
              "</physics></simulation></simulations></process></spectrum></spectra></sample>"));
}

// Reading from the simulation element and not from the data element is what brings the overrides
// into play.
xmlNodePtr SimulationOf(const TDoc& Doc) {
  return IDFSimulationPtr(Doc.get(), IDFSpectrumPtr(Doc.get(), 1), 1);
}

// Each case lists what must differ from the reset settings after reading. As all file settings are
// compared, a case also proves that nothing else was changed by its fragment.
TEST(IDFCalcRead, ForeignAndOverrideCases) {
  struct {
    const char* what;
    std::string defaults, overrides;
    std::function<void(TCalc&)> expected;  // applied to reset settings
  } const cases[] = {
      {"multiple scattering without model",
       "<energyspreaddefault><multiplescattering>true"
       "</multiplescattering></energyspreaddefault>",
       "",
       [](TCalc& c) {
         // A file that asks for multiple scattering without naming a model gets Szilagyi and not
         // the reset model. The other cases with an energy spread group carry a model element, so
         // this rule does not enter their expectations.
         c.MultipleScattering = true;
         c.MSModel = TMSModel::Szilagyi;
       }},
      {"straggling none",
       "<energyspreaddefault><energylossstraggling>none</energylossstraggling>"
       "<z:multiplescatteringmodel>Amsel (2003) TF</z:multiplescatteringmodel>"
       "</energyspreaddefault>",
       "", [](TCalc& c) { c.Straggling = false; }},
      {"straggling model words",
       "<energyspreaddefault><energylossstraggling> Yang </energylossstraggling>"
       "<z:multiplescatteringmodel>Unknown</z:multiplescatteringmodel>"
       "<z:energyspreadshape>TPND</z:energyspreadshape>"
       "<z:energyspreadcrosssection>point</z:energyspreadcrosssection>"
       "</energyspreaddefault>",
       "",
       [](TCalc& c) {
         // Blanks around a word are dropped, so " Yang " is found. Case does matter for model
         // words, as the next case shows with "bohr", which leaves the reset model in place.
         c.ElectronicStragglingModel = TElectronicStragglingModel::Yang;
         c.MSModel = TMSModel::Unknown;
         c.AccuracyCrSecStragg = 1;
       }},
      {"word in other case is not one",
       "<energyspreaddefault><energylossstraggling>bohr</energylossstraggling>"
       "<z:multiplescatteringmodel>Molière</z:multiplescatteringmodel>"
       "</energyspreaddefault>",
       "", [](TCalc&) {}},
      {"geometric spread from the aperture",
       "<energyspreaddefault><geometricspread><beamsize>false</beamsize>"
       "<detectoraperture>true</detectoraperture></geometricspread>"
       "<z:multiplescatteringmodel>Amsel (2003) TF</z:multiplescatteringmodel>"
       "</energyspreaddefault>",
       "", [](TCalc& c) { c.GeometricalStraggling = true; }},
      {"stopping codes",
       "<stoppingpowerdefault><computercode><name>SRIM</name></computercode>"
       "<z:nuclearstopping>none</z:nuclearstopping>"
       "<z:highenergystopping>FALSE</z:highenergystopping>"
       "</stoppingpowerdefault>",
       "",
       [](TCalc& c) {
         c.ElectronicStoppingModel = TElectronicStoppingModel::SRIM;
         c.NuclearStoppingModel = TNuclearStoppingModel::None;
         // Booleans are less strict than model words: "FALSE" in capitals is accepted.
         c.HighEStopping = false;
       }},
      {"unlisted stopping code",
       "<stoppingpowerdefault><computercode><name>MSTAR</name>"
       "</computercode></stoppingpowerdefault>",
       "", [](TCalc&) {}},
      {"accuracy override number",
       "<z:accuracydefault><z:calculationaccuracy>accurate"
       "</z:calculationaccuracy></z:accuracydefault>",
       "<z:calculationaccuracies><z:calculationaccuracy><z:calculationaccuracyoverride>1"
       "</z:calculationaccuracyoverride></z:calculationaccuracy></z:calculationaccuracies>",
       [](TCalc& c) { c.Accuracy = 1; }},
      {"accuracy override word ignored",
       "<z:accuracydefault><z:calculationaccuracy>fast"
       "</z:calculationaccuracy></z:accuracydefault>",
       "<z:calculationaccuracies><z:calculationaccuracy><z:calculationaccuracyoverride>accurate"
       "</z:calculationaccuracyoverride></z:calculationaccuracy></z:calculationaccuracies>",
       [](TCalc& c) { c.Accuracy = 1; }},
      {"override replaces only what it holds",
       "<z:energylosscalculationdefault><z:energystepin units=\"keV\">5</z:energystepin>"
       "<z:energymin units=\"MeV\">0.02</z:energymin>"
       "<z:autoenergystepin>false</z:autoenergystepin></z:energylosscalculationdefault>",
       "<z:energylosscalculations><z:energylosscalculation><z:energylosscalculationoverride>"
       "<z:energymin units=\"eV\">3000</z:energymin><z:energystepout units=\"kg\">1"
       "</z:energystepout></z:energylosscalculationoverride></z:energylosscalculation>"
       "</z:energylosscalculations>",
       [](TCalc& c) {
         // The override holds a minimum energy and an outgoing step. The minimum of 0.02 MeV, 20
         // keV, is replaced by 3000 eV, which is 3 keV. The step in "kg" has no energy unit and is
         // ignored, so the outgoing width stays at its reset value. The incoming width and its
         // flag are not in the override and keep the 5 keV and false of the defaults.
         c.SetStepWidth(IonMove_In, 5);
         c.SetAutoStepWidth(IonMove_In, false);
         c.EMin = 3;
       }},
      {"roughness, pile-up, dual scattering and cross-section groups",
       "<z:roughnesscalculationdefault><z:thicknessvariations>4</z:thicknessvariations>"
       "<z:angularvariations>x</z:angularvariations>"
       "<z:substratedimension>2.5</z:substratedimension></z:roughnesscalculationdefault>"
       "<z:pileupcalculationdefault><z:pileupmodel>accurate</z:pileupmodel>"
       "<z:pileupiterations>9</z:pileupiterations></z:pileupcalculationdefault>"
       "<z:dualscatteringdefault><z:dualscattering>true</z:dualscattering>"
       "<z:fastroughness>accurate</z:fastroughness></z:dualscatteringdefault>"
       "<crosssectiondefault><screening>Universal</screening><z:isotopes>false</z:isotopes>"
       "</crosssectiondefault>",
       "<crosssections><crosssection><crosssectionoverride><screening>Test</screening>"
       "</crosssectionoverride></crosssection></crosssections>"
       "<z:pileupcalculations><z:pileupcalculation><z:pileupcalculationoverride>"
       "<z:pileupmodel>fast</z:pileupmodel></z:pileupcalculationoverride></z:pileupcalculation>"
       "</z:pileupcalculations>",
       [](TCalc& c) {
         // The "x" for the angular variations is no number, so that count stays at its reset value
         // while its neighbour 4 is taken.
         c.NumDVariation = 4;
         // An override works per element and not per group: the model changes from accurate to
         // fast, while the 9 iterations of the same default group remain.
         c.PUModel = TPileupModel::Fast;
         c.NumberofPUIterations = 9;
         c.DualScattering = true;
         c.DualScatteringRoughness = TDualScatteringRoughness::Accurate;
         c.ScreeningModel = TScreeningModel::Test;
         c.Isotopes = false;
       }},
      {"dimension 3.0",
       "<z:roughnesscalculationdefault><z:substratedimension>3.0"
       "</z:substratedimension></z:roughnesscalculationdefault>",
       "", [](TCalc& c) { c.SubstrateRoughnessDim = TSubstrateRoughnessDim::ThreeD; }},
      {"dimension 3 is no word of the table",
       "<z:roughnesscalculationdefault>"
       "<z:substratedimension>3</z:substratedimension>"
       "</z:roughnesscalculationdefault>",
       "", [](TCalc&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDoc doc = CalcDoc(c.defaults, c.overrides);
    // A failed ASSERT leaves the whole test, so the cases after a document that cannot be parsed
    // are not run.
    ASSERT_TRUE(doc);
    TCalc read;
    read.EMin = 99;  // reset first
    IDFGetCalc(doc.get(), SimulationOf(doc), read);
    // Starts from reset settings like the reader does, so the lambda needs to name just the
    // differences.
    TCalc expected;
    c.expected(expected);
    ExpectSameFileSettings(read, expected);
  }
}

// Covers what happens when the settings cannot be found: no physics defaults in the spectrum, or a
// node from which no spectrum can be derived. In both situations the result is the reset settings
// and not what the caller had before.
TEST(IDFCalcRead, WithoutPhysicsDefaultsTheResetSettings) {
  TDoc doc =
      TDoc::FromText(IDFText("<sample><spectra><spectrum><data/></spectrum></spectra>"
                             "</sample>"));
  TCalc read;
  // Leftovers of an earlier use, which must not survive the call.
  read.Isotopes = false;
  read.Accuracy = 1;
  IDFGetCalc(doc.get(), IDFDataPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)), read);
  ExpectSameFileSettings(read, TCalc());
  // A node that is neither data nor simulation has no spectrum.
  TDoc other = CalcDoc(
      "<z:accuracydefault><z:calculationaccuracy>fast</z:calculationaccuracy>"
      "</z:accuracydefault>",
      "");
  // The document says "fast", which would give 1. The spectrum element itself is not accepted as a
  // starting point, so the reset value 0 results.
  IDFGetCalc(other.get(), IDFSpectrumPtr(other.get(), 1), read);
  EXPECT_EQ(read.Accuracy, 0);
  // The same document read from its simulation element does find the setting, which shows that the
  // 0 before came from the node and not from the content.
  IDFGetCalc(other.get(), SimulationOf(other), read);
  EXPECT_EQ(read.Accuracy, 1);
  // Writing into a spectrum without physics defaults writes nothing.
  IDFWriteCalc(doc.get(), IDFSpectrumPtr(doc.get(), 1), TCalc());
  // A null spectrum is accepted too, and the call returns without needing a node to write to.
  IDFWriteCalc(doc.get(), nullptr, TCalc());
}

}  // namespace
