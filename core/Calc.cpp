/*
 * Holds the settings of a simulation run, gives them their defaults and prints them as a text
 * report. A settings object starts either from the defaults or as a copy of another one, and both
 * ways go through the same methods that can be called later to reset or overwrite it. The
 * step-width rule and the report read the same pair of automatic flags and fixed widths, one for
 * each direction of ion movement. The report turns model codes into words through a table of
 * names, so the order of those names is tied to the numeric values of the codes.
 */
#include "core/Calc.h"

#include <algorithm>
#include <ios>
#include <limits>
#include <string>
#include <vector>

#include "core/StringUtils.h"

namespace {

// Names of the model codes as the report prints them (index outside: "Unknown").
enum TNameTable {
  // Each enumerator is the index of a row in kTables, so the two lists must keep the same order
  // and length.
  ntAccuracy,
  ntScreening,
  ntElectronicStopping,
  ntNuclearStopping,
  ntElectronicStraggling,
  ntStragglingShape,
  ntSubstrateRoughnessDim,
  ntMSModel,
  ntPUModel
};

// Within a row the position is the code: CodeName(ntAccuracy, 1) gives "Low". A new model needs
// its name at the place of its number, or the report names the wrong one. The table is built once,
// at the first call.
std::string CodeName(TNameTable Table, int Code) {
  static const std::vector<std::string> kTables[] = {
      {"High", "Low"},
      {"None", "Andersen", "L'Ecuyer", "Universal", "Test"},
      {"Andersen-Ziegler", "Ziegler-Biersack", "KKKNS", "x-y values", "SRIM", "ICRU", "MSTAR",
       "DPASS"},
      {"None", "Universal"},
      {"None", "Bohr", "Chu", "Yang"},
      {"Gaussian", "asymmetric Gaussian"},
      {"2", "2.5", "3"},
      {"Szilagyi (1995)", "Amsel (2003) Thomas-Fermi"},
      {"Accurate", "Fast"},
  };
  return StringFromStrings(kTables[Table], Code);
}

const char* YesNo(bool b) { return b ? "Yes" : "No"; }

}  // namespace

TCalc::TCalc() { Reset(); }

TCalc::TCalc(const TCalc* ACalc) { SetEqual(ACalc); }

// Puts the settings back to their defaults. The fixed step widths of 10 and 200 keV have no effect
// while the automatic flags set beside them are on; they are the values found when a flag is
// turned off.
void TCalc::Reset() {
  FAutoStepWidths[IonMove_In] = true;
  FAutoStepWidths[IonMove_Out] = true;
  FStepWidths[IonMove_In] = 10;
  FStepWidths[IonMove_Out] = 200;
  Isotopes = true;
  Straggling = true;
  MultipleScattering = false;
  DualScattering = false;
  ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
  HighEStopping = true;
  NuclearStoppingModel = TNuclearStoppingModel::Universal;
  StragglingShape = TStragglingShape::AsymmetricGaussian;
  ElectronicStragglingModel = TElectronicStragglingModel::Chu;
  MSModel = TMSModel::Amsel;
  // WriteFile prints "Yes" for straggling in the cross-section calculation only at the value 2.
  AccuracyCrSecStragg = 2;
  ScreeningModel = TScreeningModel::Andersen;
  LogFile = false;
  EMin = 10;
  PUModel = TPileupModel::Fast;
  NumDVariation = 10;
  NumAlphaVariation = 20;
  SubstrateRoughnessDim = TSubstrateRoughnessDim::TwoAndHalfD;
  DualScatteringRoughness = TDualScatteringRoughness::Fast;
  GeometricalStraggling = false;
  ElementSpectrum = false;
  IsotopeSpectrum = false;
  CreateSpectrum = true;
  CreateSpectrumFromLayerNr = 0;
  // Code 0 is "High" and 1 is "Low", so the smaller number is the finer calculation.
  Accuracy = 0;
  AccuracyRK = 0.001;
  AccuracyStragg2 = 0.002;
  NumberofPUIterations = 3;
  // The largest double stands for no depth limit, since no finite depth exceeds it.
  MaxDepth = std::numeric_limits<double>::max();
  CalculateToEMin = false;
  EarlierNumerics = false;
}

// A null pointer or the object itself leaves the settings unchanged; otherwise each member is
// assigned, so a new field is copied without a change here.
void TCalc::SetEqual(const TCalc* ACalc) {
  if (ACalc == nullptr || ACalc == this) return;
  *this = *ACalc;
}

// With automatic steps dE comes back as it is. Otherwise the fixed width is an upper bound and not
// a replacement: at 10 keV, a dE of 25 becomes 10, while a dE of 4 stays 4.
double TCalc::EnsureStepWidth(double dE, TIonMovement IonMovement) const {
  if (GetAutoStepWidth(IonMovement)) return dE;
  return std::min(dE, GetStepWidth(IonMovement));
}

// Writes one setting per line in a fixed order. The stream is tested after each line and the first
// failure throws, so the lines before it may already be in the output.
void TCalc::WriteFile(std::ostream& F) const {
  auto line = [&F](const std::string& s) {
    F << s << '\n';
    if (!F) throw std::ios_base::failure("Write error in the calculation report");
  };
  // The width is printed only when it is in use, so an automatic direction never shows its stored
  // number.
  auto step = [this](TIonMovement im) -> std::string {
    if (GetAutoStepWidth(im)) return "Auto";
    return "Fixed " + FormatFixedWidth(GetStepWidth(im), 7, 3) + " keV";
  };

  line("Calculation");
  line(ConcatWords("Accuracy:", CodeName(ntAccuracy, Accuracy)));
  line(ConcatWords("Isotopes:", YesNo(Isotopes)));
  line(ConcatWords("Screening of Rutherford cross sections:",
                   CodeName(ntScreening, ModeNumber(ScreeningModel))));
  line(ConcatWords("Electronic stopping:",
                   CodeName(ntElectronicStopping, ModeNumber(ElectronicStoppingModel))));
  // This line appears only for the Andersen-Ziegler model, so the number of lines in the report
  // varies with the settings, as it does for the multiple scattering model below.
  if (ElectronicStoppingModel == TElectronicStoppingModel::AndersenZiegler)
    line(ConcatWords("High energy stopping:", YesNo(HighEStopping)));
  line(ConcatWords("Nuclear stopping:",
                   CodeName(ntNuclearStopping, ModeNumber(NuclearStoppingModel))));
  line("Accuracy of energy loss calculation: " + FormatReal23(AccuracyRK) + " keV");
  line(ConcatWords("Electronic energy-loss straggling model:",
                   CodeName(ntElectronicStraggling, ModeNumber(ElectronicStragglingModel))));
  line(ConcatWords("Shape of straggling distributions:",
                   CodeName(ntStragglingShape, ModeNumber(StragglingShape))));
  // The setting is a number but is reported as yes or no; each value other than 2 reads "No".
  line(ConcatWords("Include straggling in cross-section calculation:",
                   YesNo(AccuracyCrSecStragg == 2)));
  line("Stepwidth incident ions: " + step(IonMove_In));
  line("Stepwidth outgoing ions: " + step(IonMove_Out));
  line("Cutoff energy (keV): " + FormatFixedWidth(EMin, 7, 3));
  line(ConcatWords("Thickness variations:", std::to_string(NumDVariation)));
  line(ConcatWords("Angular variations:", std::to_string(NumAlphaVariation)));
  line(ConcatWords("Dimensionality of substrate roughness:",
                   CodeName(ntSubstrateRoughnessDim, ModeNumber(SubstrateRoughnessDim))));
  line(ConcatWords("Straggling:", YesNo(Straggling)));
  line(ConcatWords("Geometrical straggling:", YesNo(GeometricalStraggling)));
  line(ConcatWords("Dual scattering:", YesNo(DualScattering)));
  line(ConcatWords("Multiple scattering:", YesNo(MultipleScattering)));
  if (MultipleScattering)
    line(ConcatWords("Multiple scattering model:", CodeName(ntMSModel, ModeNumber(MSModel))));
  line(ConcatWords("Pile-up model:", CodeName(ntPUModel, ModeNumber(PUModel))));
  line(ConcatWords("Number of iterations:", std::to_string(NumberofPUIterations)));
  // An empty line closes the section, so that further text can follow in the same stream.
  line("");
}
