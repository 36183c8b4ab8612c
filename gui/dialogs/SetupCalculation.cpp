/*
 * Holds what the calculation setup dialog knows apart from its widgets: the choices of each radio
 * group, the check boxes, which controls are enabled, the hints and the file filters. A choice
 * travels from button position to mode number through CalcGroupValue and into TCalc through
 * SetCalcGroupValue; GetCalcGroupValue and CalcGroupItem lead back. Position and number often
 * differ, so the two must not be mixed. Files are read into a copy of the settings, which replaces
 * the caller's settings only on success.
 */
#include "gui/dialogs/SetupCalculation.h"

#include <cstddef>
#include <utility>

#include "core/Calc.h"
#include "core/StringUtils.h"
#include "formats/SimIO.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFPartial.h"

namespace zorvik::gui {

namespace {

// The entries must stand in the order of TCalcGroup, which is used as the index. In each entry the
// list of numbers runs parallel to the list of labels: SRIM is the fourth label and has number 4,
// User defined is the sixth and has number 3. A new label needs its number at the same place. The
// table is built on the first call.
const std::array<TCalcGroupInfo, cgCount>& Groups() {
  static const std::array<TCalcGroupInfo, cgCount> groups{{
      {"ElectronicStoppingSelectGroup",
       "Electronic stopping power model",
       {"Andersen/Ziegler", "Ziegler/Biersack", "ZB+KKK", "SRIM", "DPASS", "User defined"},
       {0, 1, 2, 4, 7, 3},
       4},
      {"NuclearStoppingSelectGroup",
       "Nuclear stopping power model",
       {"None", "Universal"},
       {0, 1},
       4},
      {"StragglingShapeGroup",
       "Shape of straggling distributions",
       {"Gaussian", "Asymmetric Gaussian"},
       {0, 1},
       16},
      {"StragglingModelGroup",
       "Energy-loss straggling model",
       {"Bohr", "Chu", "Chu + Yang"},
       {1, 2, 3},
       16},
      {"MSModelGroup", "Multiple-scattering model", {"Szilagyi", "Amsel"}, {0, 1}, 16},
      {"ResonancesGroup",
       "Weighting of cross-sections by straggling",
       {"Fast", "Accurate"},
       {1, 2},
       16},
      {"ScreeningModelGroup",
       "Screening to Rutherford cross-section",
       {"None", "L'Ecuyer", "Andersen", "Universal"},
       {0, 2, 1, 3},
       8},
      {"IncIonStepWidth", "Stepwidth incident particles", {"Automatic", "Fixed (keV)"}, {1, 0}, 4},
      {"OutIonStepWidth", "Stepwidth outgoing particles", {"Automatic", "Fixed (keV)"}, {1, 0}, 4},
      {"PileUpGroup", "Pile-up model", {"Fast", "Accurate"}, {1, 0}, 2},
      {"RoughnessDimRadioGroup",
       "Dimension of substrate roughness",
       {"2D", "2.5D"},
       {0, 1},
       NoPost},
      {"DSRoughnessRadioGroup",
       "Calculation of dual scattering and roughness",
       {"Accurate", "Fast"},
       {0, 1},
       NoPost},
  }};
  return groups;
}

// The order must follow TCalcCheck, which is used as the index.
const std::array<TCalcCheckInfo, ccCount> Checks{{
    {"IsotopesCheck", "Isotopes", 1},
    {"StragglingCheck", "Straggling", 16},
    {"MultipleScatteringCheck", "Multiple scattering", 16},
    {"DualScatteringCheck", "Dual scattering", NoPost},
    {"HighECheck", "High energy stopping", 4},
    {"LogFileCheck", "Logfile", NoPost},
}};

}  // namespace

// An index outside the table, cgCount included, makes at() throw std::out_of_range.
const TCalcGroupInfo& CalcGroupInfo(TCalcGroup Group) { return Groups().at(Group); }

// Looks the number up in the group's list: for the electronic stopping group 7 gives position 4
// (DPASS) and 3 gives position 5 (User defined). A number not in the list gives -1, meaning that
// no button matches.
int CalcGroupItem(TCalcGroup Group, int Value) {
  const TCalcGroupInfo& info = CalcGroupInfo(Group);
  for (std::size_t i = 0; i < info.Values.size(); ++i)
    if (info.Values[i] == Value) return static_cast<int>(i);
  // The test value has no label in the table. It takes position 4, the one after the four listed
  // models.
  if (Group == cgScreening && Value == ScreeningTestValue) return 4;
  return -1;
}

// The reverse of CalcGroupItem. For an invalid position, such as -1 when no button is chosen, it
// returns false and leaves Value as it was, so the caller must look at the result before using
// Value.
bool CalcGroupValue(TCalcGroup Group, int Item, int& Value) {
  const TCalcGroupInfo& info = CalcGroupInfo(Group);
  if (Item >= 0 && Item < static_cast<int>(info.Values.size())) {
    Value = info.Values[static_cast<std::size_t>(Item)];
    return true;
  }
  if (Group == cgScreening && Item == 4) {
    Value = ScreeningTestValue;
    return true;
  }
  return false;
}

// Returns the mode number, not the button position; CalcGroupItem turns it into one.
int GetCalcGroupValue(const TCalc& Calc, TCalcGroup Group) {
  switch (Group) {
    case cgElectronicStopping:
      return ModeNumber(Calc.ElectronicStoppingModel);
    case cgNuclearStopping:
      return ModeNumber(Calc.NuclearStoppingModel);
    case cgStragglingShape:
      return ModeNumber(Calc.StragglingShape);
    case cgStragglingModel:
      return ModeNumber(Calc.ElectronicStragglingModel);
    case cgMSModel:
      return ModeNumber(Calc.MSModel);
    case cgResonances:
      return Calc.AccuracyCrSecStragg;
    case cgScreening:
      return ModeNumber(Calc.ScreeningModel);
    case cgIncIonStepWidth:
      // The flag becomes 1 for automatic and 0 for fixed, as in the group's list {1, 0}. Automatic
      // is thus position 0 although its number is 1.
      return Calc.GetAutoStepWidth(IonMove_In) ? 1 : 0;
    case cgOutIonStepWidth:
      return Calc.GetAutoStepWidth(IonMove_Out) ? 1 : 0;
    case cgPileUp:
      return ModeNumber(Calc.PUModel);
    case cgRoughnessDim:
      return ModeNumber(Calc.SubstrateRoughnessDim);
    case cgDSRoughness:
      return ModeNumber(Calc.DualScatteringRoughness);
    case cgCount:
      break;
  }
  return -1;
}

// Value is a mode number as CalcGroupValue delivers it. Passing the position instead would pick
// another model: SRIM is at position 3, but number 3 is User defined.
void SetCalcGroupValue(TCalc& Calc, TCalcGroup Group, int Value) {
  switch (Group) {
    case cgElectronicStopping:
      ModeFromNumber(Value, Calc.ElectronicStoppingModel);
      break;
    case cgNuclearStopping:
      ModeFromNumber(Value, Calc.NuclearStoppingModel);
      break;
    case cgStragglingShape:
      ModeFromNumber(Value, Calc.StragglingShape);
      break;
    case cgStragglingModel:
      ModeFromNumber(Value, Calc.ElectronicStragglingModel);
      break;
    case cgMSModel:
      ModeFromNumber(Value, Calc.MSModel);
      break;
    case cgResonances:
      // This setting is a plain integer in TCalc, so the number is stored without conversion to a
      // mode.
      Calc.AccuracyCrSecStragg = Value;
      break;
    case cgScreening:
      ModeFromNumber(Value, Calc.ScreeningModel);
      break;
    case cgIncIonStepWidth:
      Calc.SetAutoStepWidth(IonMove_In, Value != 0);
      break;
    case cgOutIonStepWidth:
      Calc.SetAutoStepWidth(IonMove_Out, Value != 0);
      break;
    case cgPileUp:
      ModeFromNumber(Value, Calc.PUModel);
      break;
    case cgRoughnessDim:
      ModeFromNumber(Value, Calc.SubstrateRoughnessDim);
      break;
    case cgDSRoughness:
      ModeFromNumber(Value, Calc.DualScatteringRoughness);
      break;
    case cgCount:
      break;
  }
}

const TCalcCheckInfo& CalcCheckInfo(TCalcCheck Check) { return Checks.at(Check); }

bool GetCalcCheck(const TCalc& Calc, TCalcCheck Check) {
  switch (Check) {
    case ccIsotopes:
      return Calc.Isotopes;
    case ccStraggling:
      return Calc.Straggling;
    case ccMultipleScattering:
      return Calc.MultipleScattering;
    case ccDualScattering:
      return Calc.DualScattering;
    case ccHighE:
      return Calc.HighEStopping;
    case ccLogFile:
      return Calc.LogFile;
    case ccCount:
      break;
  }
  // Reached only for ccCount or a value outside the enumeration, which reads as unchecked.
  return false;
}

void SetCalcCheck(TCalc& Calc, TCalcCheck Check, bool Value) {
  switch (Check) {
    case ccIsotopes:
      Calc.Isotopes = Value;
      break;
    case ccStraggling:
      Calc.Straggling = Value;
      break;
    case ccMultipleScattering:
      Calc.MultipleScattering = Value;
      break;
    case ccDualScattering:
      Calc.DualScattering = Value;
      // Dual scattering is kept together with straggling, so switching it on switches straggling
      // on as well. Switching it off leaves straggling as it is. CalcSetupEnables disables the
      // straggling box for as long as dual scattering is on.
      if (Value) Calc.Straggling = true;
      break;
    case ccHighE:
      Calc.HighEStopping = Value;
      break;
    case ccLogFile:
      Calc.LogFile = Value;
      break;
    case ccCount:
      break;
  }
}

// Works only from the present settings, so it has to be called again after a change of the
// projectile, the simulation mode or a setting it reads, such as a step width or the stopping
// model.
TCalcSetupEnables CalcSetupEnables(const TCalc& Calc, int ProjectileZ,
                                   TSimulationMode SimulationMode) {
  TCalcSetupEnables e;
  const bool particles = SimulationMode == TSimulationMode::Particles;
  e.DualScattering = particles;
  e.Screening = particles;
  e.PileUp = particles;
  e.IncIonStepWidth = ProjectileZ > 0;
  // A neutron's incident step width is made automatic.
  e.dEin = !(Calc.GetAutoStepWidth(IonMove_In) || ProjectileZ <= 0);
  e.dEout = !Calc.GetAutoStepWidth(IonMove_Out);
  // The multiple-scattering model needs both boxes checked, while the other straggling controls
  // need only Straggling.
  e.MSModel = Calc.Straggling && Calc.MultipleScattering;
  e.StragglingDependents = Calc.Straggling;
  // High energy stopping is offered only with the Andersen/Ziegler model, and not for helium
  // projectiles (Z = 2).
  e.HighE =
      Calc.ElectronicStoppingModel == TElectronicStoppingModel::AndersenZiegler && ProjectileZ != 2;
  // Unchecking straggling is blocked while dual scattering depends on it.
  e.Straggling = !Calc.DualScattering;
  return e;
}

const char* const ElectronicStoppingHint =
    "Select which stopping power data are used: Andersen/Ziegler (1977); Ziegler/Biersack (1985) "
    "(identical to SRIM 1997);\r\nKKK for Konac et al. (1998); SRIM for SRIM 2003 and later; DPASS "
    "for the DPASS code.\r\nZiegler/Biersack is recommended.";
const char* const HighEHint =
    "Use high energy stopping for E > 1000 keV/amu (Andersen-Ziegler only)";
const char* const IsotopesHint =
    "Check to include all isotopes. If unchecked: Only mean masses will be used";
const char* const StragglingModelHint =
    "Select electronic energy-loss straggling model. Chu+Yang is recommended.";
const char* const ScreeningModelHint =
    "Select electronic screening function to Rutherford cross-section. Andersen is recommended.";
const char* const MSModelHint = "Select multiple-scattering model. Amsel is recommended.";
const char* const LogFileHint =
    "Check to create a logfile (ZORVIK.LOG) with detailed information about the calculation";
const char* const EminLabelHint = "Cutoff energy for calculation (must be above 10 keV)";
const char* const IncIonStepWidthHint =
    "Stepwidth of the incident particle. Automatic: The program choses the stepwidth "
    "automatically (recommended)";

// A function and not a constant like the other hints, because the text is put together by calls at
// run time.
std::string LogStragglingHint() {
  return DQuotedStr("Check to create the logfiles", "Zorvik_Layer_ElectronicStraggling.log", "and",
                    "Zorvik_Target_ElectronicStraggling.log",
                    "with detailed information about the straggling calculation.") +
         "\r\n" + DQuotedStr("The logfiles are created by clicking", "Calculate > Stopping", ".");
}

// Entries are pairs of description and patterns separated by bars. CalcSaveExtension relies on
// their order, so both must be changed together.
const char* const CalcSaveFilter =
    "Calculation setup files (*.xcalc)|*.xcalc|Zorvik data files (*.xzvk)|*.xzvk|IBA data format "
    "files (*.xml)|*.xml";
// CalcReadFileType relies on the order of these five entries.
const char* const CalcReadFilter =
    "Calculation setup files (*.xcalc)|*.xcalc|All Zorvik data files (*.xzvk; *.zvk)|*.xzvk;*.zvk|"
    "Zorvik data files (*.xzvk)|*.xzvk|Zorvik data files version 6 and earlier (*.zvk)|*.zvk|All "
    "files (*.*)|*.*";
const char* const CalcSaveTitle = "Save calculation setup as...";
const char* const CalcReadTitle = "Read Setup...";
const char* const CalcDefaultFileName = "calc.xcalc";

// FilterIndex counts from 1 in the order of CalcSaveFilter. Entry 1 and any index without an entry
// give the calculation setup extension.
std::string CalcSaveExtension(int FilterIndex) {
  switch (FilterIndex) {
    case 2:
      return "xzvk";
    case 3:
      return "xml";
    default:
      return "xcalc";
  }
}

// FilterIndex counts from 1 in the order of CalcReadFilter. Entries 2 and 5 admit several formats,
// so they give Unknown, and ReadCalcFileInto then determines the type from the file name it is
// given.
int CalcReadFileType(int FilterIndex) {
  switch (FilterIndex) {
    case 1:
      return ZVKFileType_XZVK;
    case 3:
      return ZVKFileType_XZVK;
    case 4:
      return ZVKFileType_Legacy;
    default:
      return ZVKFileType_Unknown;
  }
}

namespace {

// The entries "description" and "patterns" of a filter.
std::vector<std::pair<std::string, std::string>> FilterEntries(const std::string& Filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = Filter.find('|', start);
    // After the last bar, npos as the length takes the rest of the string.
    parts.push_back(Filter.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  // Parts are taken in twos: "A|*.a|B|*.b" gives (A, *.a) and (B, *.b). A last part without a
  // partner is dropped, so an empty filter gives no entries.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    entries.emplace_back(parts[i], parts[i + 1]);
  return entries;
}

// Cuts the patterns out of the description and appends them in Qt's form, with spaces between
// them. "All Zorvik data files (*.xzvk; *.zvk)" with "*.xzvk;*.zvk" becomes "All Zorvik data files
// (*.xzvk *.zvk)".
std::string QtEntry(const std::string& Description, const std::string& Patterns) {
  std::string name = Description.substr(0, Description.find(" ("));
  std::string patterns = Patterns;
  for (char& c : patterns)
    if (c == ';') c = ' ';
  return name + " (" + patterns + ")";
}

}  // namespace

// Finds the 1-based position that CalcSaveExtension and CalcReadFileType expect, by rebuilding
// each entry's Qt text and comparing it exactly. The text passed in must therefore have the form
// QtEntry produces; without a match the first entry is assumed.
int QtFilterIndex(const std::string& Filter, const std::string& QtFilter) {
  int index = 0;
  for (const auto& [description, patterns] : FilterEntries(Filter)) {
    ++index;
    if (QtEntry(description, patterns) == QtFilter) return index;
  }
  return 1;
}

bool ReadCalcFileInto(const std::string& FileName, int FileType, TCalc& Calc) {
  if (FileType == ZVKFileType_Unknown) FileType = ZVKFileType(FileName);
  // Starting from a copy lets settings that the reader doesn't set keep their present values. It
  // also keeps a read that fails halfway from leaving Calc partly changed.
  TCalc read(Calc);
  bool ok = false;
  // A type still unknown after the look at the file name is tried as IDF. Types not named in
  // either branch leave ok false.
  if (FileType == ZVKFileType_Unknown || FileType == ZVKFileType_IDF ||
      FileType == ZVKFileType_XZVK)
    ok = ReadIDFCalcFromFile(FileName, read);
  else if (FileType == ZVKFileType_Legacy)
    ok = ReadCalcFile(FileName, read);
  if (ok) Calc = read;
  return ok;
}

// Reads IDF text only, with no choice of type. As with files, a failed read returns false and
// leaves Calc as it was.
bool ReadCalcStringInto(const std::string& Text, TCalc& Calc) {
  TCalc read(Calc);
  if (!ReadIDFCalcFromMemory(Text, read)) return false;
  Calc = read;
  return true;
}

}  // namespace zorvik::gui
