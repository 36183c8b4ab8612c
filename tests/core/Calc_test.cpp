/*
 * Checks the calculation settings object: its defaults, copying, the limit on step widths, the
 * cut-off energy and the text report. Two helpers carry most of it: one builds settings that
 * differ from the defaults in each compared field, the other compares two objects field by field,
 * so a field missed by a reset or a copy shows up. The report tests write into a string and
 * compare it line by line with a stored text in the fixtures folder.
 */
#include "core/Calc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every field of two settings objects, step widths and automatic flags included.
void ExpectSameCalc(const TCalc& a, const TCalc& b) {
  for (TIonMovement im : {IonMove_In, IonMove_Out}) {
    EXPECT_EQ(a.GetAutoStepWidth(im), b.GetAutoStepWidth(im));
    EXPECT_EQ(a.GetStepWidth(im), b.GetStepWidth(im));
  }
  EXPECT_EQ(a.Isotopes, b.Isotopes);
  EXPECT_EQ(a.Straggling, b.Straggling);
  EXPECT_EQ(a.MultipleScattering, b.MultipleScattering);
  EXPECT_EQ(a.DualScattering, b.DualScattering);
  EXPECT_EQ(a.ElectronicStoppingModel, b.ElectronicStoppingModel);
  EXPECT_EQ(a.HighEStopping, b.HighEStopping);
  EXPECT_EQ(a.NuclearStoppingModel, b.NuclearStoppingModel);
  EXPECT_EQ(a.StragglingShape, b.StragglingShape);
  EXPECT_EQ(a.ElectronicStragglingModel, b.ElectronicStragglingModel);
  EXPECT_EQ(a.MSModel, b.MSModel);
  EXPECT_EQ(a.AccuracyCrSecStragg, b.AccuracyCrSecStragg);
  EXPECT_EQ(a.ScreeningModel, b.ScreeningModel);
  EXPECT_EQ(a.LogFile, b.LogFile);
  EXPECT_EQ(a.EMin, b.EMin);
  EXPECT_EQ(a.PUModel, b.PUModel);
  EXPECT_EQ(a.NumDVariation, b.NumDVariation);
  EXPECT_EQ(a.NumAlphaVariation, b.NumAlphaVariation);
  EXPECT_EQ(a.SubstrateRoughnessDim, b.SubstrateRoughnessDim);
  EXPECT_EQ(a.DualScatteringRoughness, b.DualScatteringRoughness);
  EXPECT_EQ(a.GeometricalStraggling, b.GeometricalStraggling);
  EXPECT_EQ(a.ElementSpectrum, b.ElementSpectrum);
  EXPECT_EQ(a.IsotopeSpectrum, b.IsotopeSpectrum);
  EXPECT_EQ(a.CreateSpectrum, b.CreateSpectrum);
  EXPECT_EQ(a.CreateSpectrumFromLayerNr, b.CreateSpectrumFromLayerNr);
  EXPECT_EQ(a.Accuracy, b.Accuracy);
  EXPECT_EQ(a.AccuracyRK, b.AccuracyRK);
  EXPECT_EQ(a.AccuracyStragg2, b.AccuracyStragg2);
  EXPECT_EQ(a.NumberofPUIterations, b.NumberofPUIterations);
  EXPECT_EQ(a.MaxDepth, b.MaxDepth);
  EXPECT_EQ(a.CalculateToEMin, b.CalculateToEMin);
}

// Settings with every field away from its default.
TCalc NonDefaultCalc() {
  // Each value here has to differ from the one checked in the Defaults test. A field set to its
  // default would pass the reset and copy tests even if Reset or SetEqual skipped it. A new field
  // needs a line here, one in ExpectSameCalc and one in Defaults.
  TCalc c;
  c.SetAutoStepWidth(IonMove_In, false);
  c.SetAutoStepWidth(IonMove_Out, false);
  c.SetStepWidth(IonMove_In, 2.5);
  c.SetStepWidth(IonMove_Out, 1234.5678);
  c.Isotopes = false;
  c.Straggling = false;
  c.MultipleScattering = true;
  c.DualScattering = true;
  c.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
  c.HighEStopping = false;
  c.NuclearStoppingModel = TNuclearStoppingModel::None;
  c.StragglingShape = TStragglingShape::Gaussian;
  c.ElectronicStragglingModel = TElectronicStragglingModel::Yang;
  c.MSModel = TMSModel::Szilagyi;
  c.AccuracyCrSecStragg = 1;
  c.ScreeningModel = TScreeningModel::LEcuyer;
  c.LogFile = true;
  c.EMin = 12345.5;
  c.PUModel = TPileupModel::Accurate;
  c.NumDVariation = 0;
  c.NumAlphaVariation = 100;
  c.SubstrateRoughnessDim = TSubstrateRoughnessDim::ThreeD;
  c.DualScatteringRoughness = TDualScatteringRoughness::Accurate;
  c.GeometricalStraggling = true;
  c.ElementSpectrum = true;
  c.IsotopeSpectrum = true;
  c.CreateSpectrum = false;
  c.CreateSpectrumFromLayerNr = 4;
  c.Accuracy = 1;
  c.AccuracyRK = 2.5e-5;
  c.AccuracyStragg2 = 0.01;
  c.NumberofPUIterations = 12;
  c.MaxDepth = 5000;
  c.CalculateToEMin = true;
  return c;
}

TEST(TCalcTest, Defaults) {
  const TCalc c;
  EXPECT_TRUE(c.GetAutoStepWidth(IonMove_In));
  EXPECT_TRUE(c.GetAutoStepWidth(IonMove_Out));
  EXPECT_EQ(c.GetStepWidth(IonMove_In), 10.0);
  EXPECT_EQ(c.GetStepWidth(IonMove_Out), 200.0);
  EXPECT_TRUE(c.Isotopes);
  EXPECT_TRUE(c.Straggling);
  EXPECT_FALSE(c.MultipleScattering);
  EXPECT_FALSE(c.DualScattering);
  EXPECT_EQ(c.ElectronicStoppingModel, TElectronicStoppingModel::ZieglerBiersack);
  EXPECT_TRUE(c.HighEStopping);
  EXPECT_EQ(c.NuclearStoppingModel, TNuclearStoppingModel::Universal);
  EXPECT_EQ(c.StragglingShape, TStragglingShape::AsymmetricGaussian);
  EXPECT_EQ(c.ElectronicStragglingModel, TElectronicStragglingModel::Chu);
  EXPECT_EQ(c.MSModel, TMSModel::Amsel);
  EXPECT_EQ(c.AccuracyCrSecStragg, 2);
  EXPECT_EQ(c.ScreeningModel, TScreeningModel::Andersen);
  EXPECT_FALSE(c.LogFile);
  EXPECT_EQ(c.EMin, 10.0);
  EXPECT_EQ(c.PUModel, TPileupModel::Fast);
  EXPECT_EQ(c.NumDVariation, 10);
  EXPECT_EQ(c.NumAlphaVariation, 20);
  EXPECT_EQ(c.SubstrateRoughnessDim, TSubstrateRoughnessDim::TwoAndHalfD);
  EXPECT_EQ(c.DualScatteringRoughness, TDualScatteringRoughness::Fast);
  EXPECT_FALSE(c.GeometricalStraggling);
  EXPECT_FALSE(c.ElementSpectrum);
  EXPECT_FALSE(c.IsotopeSpectrum);
  EXPECT_TRUE(c.CreateSpectrum);
  EXPECT_EQ(c.CreateSpectrumFromLayerNr, 0);
  EXPECT_EQ(c.Accuracy, 0);
  EXPECT_EQ(c.AccuracyRK, 0.001);
  EXPECT_EQ(c.AccuracyStragg2, 0.002);
  EXPECT_EQ(c.AccuracyStraggFWHM(), 0.001);
  EXPECT_EQ(c.NumberofPUIterations, 3);
  // The literal is the largest finite double, so by default no finite depth lies beyond the limit.
  EXPECT_EQ(c.MaxDepth, 1.7976931348623157E308);
  EXPECT_FALSE(c.CalculateToEMin);

  // Starts from settings that are all changed, so Reset has to write every compared field to match
  // a newly built object.
  TCalc changed = NonDefaultCalc();
  changed.Reset();
  ExpectSameCalc(changed, c);
}

// A copy from a null pointer is not a default object: the step widths and EMin are 0 instead of 10
// or 200, and the flags that default to true are false. The cast gives the null a pointer type,
// which selects the constructor that takes a pointer.
TEST(TCalcTest, CopyFromNullIsAllZero) {
  const TCalc c(static_cast<const TCalc*>(nullptr));
  for (TIonMovement im : {IonMove_In, IonMove_Out}) {
    EXPECT_FALSE(c.GetAutoStepWidth(im));
    EXPECT_EQ(c.GetStepWidth(im), 0.0);
  }
  EXPECT_FALSE(c.Isotopes);
  EXPECT_FALSE(c.Straggling);
  EXPECT_FALSE(c.HighEStopping);
  EXPECT_FALSE(c.CreateSpectrum);
  // The zeroed stopping model reads as AndersenZiegler, whereas a default object has
  // ZieglerBiersack.
  EXPECT_EQ(c.ElectronicStoppingModel, TElectronicStoppingModel::AndersenZiegler);
  EXPECT_EQ(c.ElectronicStragglingModel, TElectronicStragglingModel::None);
  EXPECT_EQ(c.AccuracyCrSecStragg, 0);
  EXPECT_EQ(c.EMin, 0.0);
  EXPECT_EQ(c.NumDVariation, 0);
  EXPECT_EQ(c.NumAlphaVariation, 0);
  EXPECT_EQ(c.AccuracyRK, 0.0);
  EXPECT_EQ(c.AccuracyStragg2, 0.0);
  EXPECT_EQ(c.NumberofPUIterations, 0);
  EXPECT_EQ(c.MaxDepth, 0.0);
}

TEST(TCalcTest, CopyAndRestoreAreExact) {
  TCalc c = NonDefaultCalc();
  const TCalc saved(&c);
  ExpectSameCalc(saved, NonDefaultCalc());

  // Reset first moves every field away from the saved values, so that SetEqual has real work to do
  // in each of them.
  c.Reset();
  c.SetEqual(saved);
  ExpectSameCalc(c, NonDefaultCalc());

  // Unlike the constructor, SetEqual with a null pointer changes nothing: the object keeps its
  // restored values and is not zeroed.
  c.SetEqual(static_cast<const TCalc*>(nullptr));
  ExpectSameCalc(c, NonDefaultCalc());
}

// Step width and automatic flag are kept per direction. Changing the outgoing pair to 50 and fixed
// leaves the incident pair at its defaults, 10 and automatic.
TEST(TCalcTest, StepWidthsByDirection) {
  TCalc c;
  c.SetStepWidth(IonMove_Out, 50);
  c.SetAutoStepWidth(IonMove_Out, false);
  EXPECT_EQ(c.GetStepWidth(IonMove_In), 10.0);
  EXPECT_TRUE(c.GetAutoStepWidth(IonMove_In));
  EXPECT_EQ(c.GetStepWidth(IonMove_Out), 50.0);
  EXPECT_FALSE(c.GetAutoStepWidth(IonMove_Out));

  struct Case {
    bool autoStep;
    double dE, expected;
  } cases[] = {{false, 5, 5}, {false, 50, 10}, {false, 10, 10}, {true, 50, 50}, {true, 5, 5}};
  // With a fixed step the result is the smaller of dE and the step width, here the default of 10:
  // 50 becomes 10, while 5 stays 5. With the automatic step dE comes back unchanged, so 50 stays
  // 50.
  for (const Case& k : cases) {
    TCalc s;
    s.SetAutoStepWidth(IonMove_In, k.autoStep);
    EXPECT_EQ(s.EnsureStepWidth(k.dE, IonMove_In), k.expected) << k.autoStep << " " << k.dE;
  }
  // The outgoing fixed step of 50 keV does not cap incident ions.
  EXPECT_EQ(c.EnsureStepWidth(80, IonMove_Out), 50.0);
  // The incident direction of c is still automatic, so 80 passes although its stored step width is
  // 10.
  EXPECT_EQ(c.EnsureStepWidth(80, IonMove_In), 80.0);
}

// An energy is below the cut-off only if Z is at least 1 and E is strictly less than EMin, 10 by
// default: 9.999 is below, 10 is not. For Z of 0 or -1 the answer is false whatever the energy,
// even -5. EnergyAboveEMin must be the exact opposite in each case, so it is true at E equal to
// EMin.
TEST(TCalcTest, CutOffEnergy) {
  struct Case {
    int Z;
    double E;
    bool below;
  } cases[] = {{0, 1, false},  {0, -5, false},   {-1, 1, false}, {1, 9.999, true},
               {1, 10, false}, {2, 10.5, false}, {92, 0, true}};
  for (const Case& k : cases) {
    const TCalc c;
    EXPECT_EQ(c.EnergyBelowEMin(k.Z, k.E), k.below) << k.Z << " " << k.E;
    EXPECT_EQ(c.EnergyAboveEMin(k.Z, k.E), !k.below) << k.Z << " " << k.E;
  }
  // Even with a huge cut-off, Z = 0 is not reported as below it.
  TCalc high;
  high.EMin = 1e9;
  EXPECT_FALSE(high.EnergyBelowEMin(0, 1));
}

// getline drops the line feed and yields no extra entry after the last one, so "a\n\n" gives "a"
// and an empty line. A text without its final line feed would give the same lines as one with it,
// which is why ExpectReport also looks at the last two characters.
std::vector<std::string> Lines(std::istream& in) {
  std::vector<std::string> lines;
  std::string s;
  while (std::getline(in, s)) lines.push_back(s);
  return lines;
}

// Writes the report of c to memory and compares it with the named fixture. A change to the wording
// or order of the report therefore needs the fixture files changed too.
void ExpectReport(const TCalc& c, const std::string& fixture) {
  std::ostringstream out;
  c.WriteFile(out);
  std::istringstream got(out.str());
  std::ifstream want(std::string(ZORVIK_FIXTURES_DIR) + "/calc/" + fixture);
  ASSERT_TRUE(want.is_open()) << fixture;
  const std::vector<std::string> g = Lines(got), w = Lines(want);
  // The sizes have to agree before the loop, which indexes both lists by the lines of the fixture.
  // On a mismatch the whole report is printed, since a single line would not show what is missing
  // or added.
  ASSERT_EQ(g.size(), w.size()) << fixture << ":\n" << out.str();
  for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(g[i], w[i]) << fixture << " line " << i + 1;
  // Every line ends with a line feed, the last one is empty.
  EXPECT_EQ(out.str().substr(out.str().size() - 2), "\n\n");
}

TEST(TCalcTest, ReportWithDefaults) { ExpectReport(TCalc(), "report-defaults.txt"); }

TEST(TCalcTest, ReportWithConditionalLines) {
  // Andersen-Ziegler adds the high-energy line, multiple scattering the model line.
  ExpectReport(NonDefaultCalc(), "report-conditional-lines.txt");
}

// The codes lie outside the enumerations at both ends, such as 8 and -1, so finding a name by code
// has to cope with too large and with negative values. Plain numbers get odd values as well, such
// as -1e12 and -3.
TEST(TCalcTest, ReportOfUnknownCodes) {
  TCalc c;
  c.Accuracy = 2;
  // No reader makes these out of range; the report still names them.
  c.ScreeningModel = static_cast<TScreeningModel>(5);
  c.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(8);
  c.NuclearStoppingModel = static_cast<TNuclearStoppingModel>(-1);
  c.AccuracyRK = -1e12;
  c.ElectronicStragglingModel = static_cast<TElectronicStragglingModel>(4);
  c.StragglingShape = static_cast<TStragglingShape>(-1);
  c.AccuracyCrSecStragg = 3;
  c.SetAutoStepWidth(IonMove_Out, false);
  c.EMin = 0;
  c.NumDVariation = -3;
  c.SubstrateRoughnessDim = static_cast<TSubstrateRoughnessDim>(3);
  // The model line appears only with multiple scattering on; without this the unknown model below
  // would not reach the report.
  c.MultipleScattering = true;
  c.MSModel = TMSModel::Unknown;
  // No reader makes a pile-up model out of range; the report still names it.
  c.PUModel = static_cast<TPileupModel>(-1);
  ExpectReport(c, "report-unknown-codes.txt");
}

// A stream does not throw by default but only sets its error state. WriteFile has to turn that
// state into an exception, or a report that was never written would pass for a good one.
TEST(TCalcTest, ReportWriteFailureReachesTheCaller) {
  std::ofstream closed;  // never opened: every write fails
  EXPECT_THROW(TCalc().WriteFile(closed), std::ios_base::failure);
}

}  // namespace
