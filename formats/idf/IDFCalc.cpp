/*
 * Carries calculation settings between the physics settings of a document and a TCalc. Fixed word
 * tables tie the words in the elements to numeric codes, and small helpers turn those codes into
 * modes and back, so reader and writer share one vocabulary. Reading starts from a reset TCalc and
 * passes each settings group through one reader twice, first with the spectrum's defaults and then
 * with the node's overrides, so the later value wins. Writing goes to the defaults alone and uses
 * words and units that the readers convert back. Energies are held in keV, while the energy
 * accessor delivers eV.
 */
#include "formats/idf/IDFCalc.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Modes.h"
#include "core/ProgVer.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "platform/ProgramIdentity.h"

namespace {

// One entry of a word table. Both lookups scan from the front and stop at the first match, so a
// repeated word or code would hide the later entry. Words are compared exactly, including case.
struct TWord {
  std::string_view Word;
  int Code;
};

// The word "none" is missing here because it is no model: it switches straggling off and is
// handled apart by both reader and writer.
constexpr TWord kStragglingModels[] = {{"Bohr", 1}, {"Chu", 2}, {"Yang", 3}};
// "Unknown" is also the fallback word of the writer for a model without an entry here.
constexpr TWord kMSModels[] = {{"Szilagyi (1995)", 0}, {"Amsel (2003) TF", 1}, {"Unknown", -1}};
constexpr TWord kStragglingShapes[] = {{"Gaussian", 0}, {"TPND", 1}};
// Codes start at 1. Any code other than 1 or 2 is written as "unknown", a word the reader finds in
// no entry and therefore ignores.
constexpr TWord kCrSecStraggling[] = {{"point", 1}, {"mean", 2}};
constexpr TWord kScreeningModels[] = {
    {"none", 0}, {"Andersen", 1}, {"Ecuyer", 2}, {"Universal", 3}, {"Test", 4}};
// The codes are not contiguous. A model whose number is not listed, 5 for example, is written as
// "unknown", and reading that back leaves the stopping model as it was.
constexpr TWord kStoppingCodes[] = {{"ZORVIK AZ", 0}, {"ZORVIK ZB", 1}, {"ZORVIK KKKNS", 2},
                                    {"ZORVIK XY", 3}, {"SRIM", 4},      {"DPASS", 7}};
constexpr TWord kNuclearStopping[] = {{"none", 0}, {"universal", 1}};
// Shared by the dual-scattering roughness, the pile-up model and the calculation accuracy, so a
// changed word or code affects all three in files already written.
constexpr TWord kAccurateFast[] = {{"accurate", 0}, {"fast", 1}};
// These are words, not numbers: "2.5" gives code 1, while "2" or "2.50" matches nothing and leaves
// the setting alone.
constexpr TWord kSubstrateDimensions[] = {{"2.0", 0}, {"2.5", 1}, {"3.0", 2}};

// Marks an energy that could not be read. Zero would not do, since it can be a real setting.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

template <std::size_t N>
bool CodeOfWord(const TWord (&Table)[N], std::string_view Word, int& Code) {
  // A linear scan; Code is assigned only on a match, so the caller's value survives an unlisted
  // word.
  for (const TWord& entry : Table)
    if (entry.Word == Word) {
      Code = entry.Code;
      return true;
    }
  return false;
}

// The word of Code; Other when the table has none.
template <std::size_t N>
std::string WordOfCode(const TWord (&Table)[N], int Code, std::string_view Other) {
  for (const TWord& entry : Table)
    if (entry.Code == Code) return std::string(entry.Word);
  return std::string(Other);
}

// A mode := the mode of the word's code; a word without a code, or a code
// that names no mode, leaves it.
template <std::size_t N, typename TMode>
requires std::is_enum_v<TMode>
bool CodeOfWord(const TWord (&Table)[N], std::string_view Word, TMode& Mode) {
  int code = 0;
  // The local code is an int, which is no enum, so this call resolves to the plain lookup above
  // and does not recurse. The result is true only if the word is listed and its code names a mode.
  return CodeOfWord(Table, Word, code) && ModeFromNumber(code, Mode);
}

// Value := the code of the element's word; other words leave it.
template <std::size_t N, typename TValue>
void ReadWord(xmlNodePtr Node, const TWord (&Table)[N], TValue& Value) {
  // The type of Value picks the overload: an int receives the code itself, an enum goes through
  // the mode check. The result is dropped because an unlisted word simply means no change.
  CodeOfWord(Table, IDFGetContent(Node), Value);
}

// Writes the word of Code; with Other empty and no word the element is left.
template <std::size_t N>
void WriteWord(xmlNodePtr Node, const TWord (&Table)[N], int Code, std::string_view Other) {
  const std::string word = WordOfCode(Table, Code, Other);
  // Leaving the element alone keeps the text it already holds, where an empty string would erase
  // it.
  if (!word.empty()) IDFWriteContent(Node, word);
}

template <std::size_t N, typename TMode>
requires std::is_enum_v<TMode>
void WriteWord(xmlNodePtr Node, const TWord (&Table)[N], TMode Mode, std::string_view Other) {
  // The mode becomes its number first, so the call goes to the overload for int codes.
  WriteWord(Node, Table, ModeNumber(Mode), Other);
}

// An energy in keV; an unreadable element leaves Value.
void ReadEnergykeV(xmlNodePtr Node, double& Value) {
  // An element of 10 keV arrives as 10000 eV and is stored as 10. Testing for NaN, rather than
  // passing the old value as default, spares an unchanged setting the trip through eV and its
  // rounding.
  const double eV = IDFGetEnergy(Node, kNoValue);
  if (!std::isnan(eV)) Value = eV * 0.001;
}

void ReadBoolean(xmlNodePtr Node, bool& Value) { Value = IDFGetBoolean(Node, Value); }
void ReadInteger(xmlNodePtr Node, int& Value) { Value = IDFGetInteger(Node, Value); }

// Default group Path below D, then override group Path below O.
void ReadGroups(xmlNodePtr D, std::string_view DefaultPath, xmlNodePtr O,
                std::string_view OverridePath, void (*Reader)(xmlNodePtr, TCalc&), TCalc& Calc) {
  // The order carries the precedence: the override runs second and replaces what the default group
  // set. Each reader returns at once on a null group, so either one may be absent.
  Reader(IDFPathPtr(D, DefaultPath), Calc);
  Reader(IDFPathPtr(O, OverridePath), Calc);
}

}  // namespace

// Restores straggling, geometrical spread, multiple scattering and their accuracies from one
// group. It runs for the defaults and again for the overrides, so the values in Calc on entry may
// already come from the document.
void IDFGetEnergySpread(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  const std::string straggling = IDFGetContent(IDFGetFirstChild(Group, "energylossstraggling"));
  // "none" clears the flag but keeps the model. A listed model sets both, so "Chu" selects that
  // model and turns straggling on. Any other text, or a missing element, changes neither.
  if (straggling == "none") {
    Calc.Straggling = false;
  } else if (CodeOfWord(kStragglingModels, straggling, Calc.ElectronicStragglingModel)) {
    Calc.Straggling = true;
  }

  xmlNodePtr geometric = IDFGetFirstChild(Group, "geometricspread");
  // One flag in Calc stands for two elements, and either being true sets it. The detector aperture
  // is consulted only when the beam size leaves the flag false, so an aperture of false cannot
  // cancel a beam size of true.
  Calc.GeometricalStraggling =
      IDFGetBoolean(IDFGetFirstChild(geometric, "beamsize"), Calc.GeometricalStraggling);
  if (!Calc.GeometricalStraggling)
    Calc.GeometricalStraggling =
        IDFGetBoolean(IDFGetFirstChild(geometric, "detectoraperture"), false);

  ReadBoolean(IDFGetFirstChild(Group, "multiplescattering"), Calc.MultipleScattering);
  // A file that names no model was written by a program that knows only the
  // original one.
  const std::string model = IDFGetContent(ZORVIKGetFirstChild(Group, "multiplescatteringmodel"));
  if (model.empty())
    Calc.MSModel = TMSModel::Szilagyi;
  else
    CodeOfWord(kMSModels, model, Calc.MSModel);
  ReadWord(ZORVIKGetFirstChild(Group, "energyspreadshape"), kStragglingShapes,
           Calc.StragglingShape);
  ReadWord(ZORVIKGetFirstChild(Group, "energyspreadcrosssection"), kCrSecStraggling,
           Calc.AccuracyCrSecStragg);
  Calc.AccuracyStragg2 =
      IDFGetDouble(IDFPathPtr(Group, "z:accuracies/z:accuracystraggling"), Calc.AccuracyStragg2);
}

void IDFGetCrossSection(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  ReadWord(IDFGetFirstChild(Group, "screening"), kScreeningModels, Calc.ScreeningModel);
  ReadBoolean(ZORVIKGetFirstChild(Group, "isotopes"), Calc.Isotopes);
}

void IDFGetStoppingPower(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  ReadWord(IDFPathPtr(Group, "i:computercode/i:name"), kStoppingCodes,
           Calc.ElectronicStoppingModel);
  ReadWord(ZORVIKGetFirstChild(Group, "nuclearstopping"), kNuclearStopping,
           Calc.NuclearStoppingModel);
  ReadBoolean(ZORVIKGetFirstChild(Group, "highenergystopping"), Calc.HighEStopping);
}

void IDFGetEnergyLossCalculation(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  for (const TIonMovement direction : {IonMove_In, IonMove_Out}) {
    const bool in = direction == IonMove_In;
    // The width is fetched first and stored again, so a missing element puts back the same value.
    // In and out directions have their own elements and do not affect each other.
    double step = Calc.GetStepWidth(direction);
    ReadEnergykeV(ZORVIKGetFirstChild(Group, in ? "energystepin" : "energystepout"), step);
    Calc.SetStepWidth(direction, step);
  }
  ReadEnergykeV(ZORVIKGetFirstChild(Group, "energymin"), Calc.EMin);
  ReadEnergykeV(IDFPathPtr(Group, "z:accuracies/z:accuracyRK"), Calc.AccuracyRK);
  for (const TIonMovement direction : {IonMove_In, IonMove_Out}) {
    const bool in = direction == IonMove_In;
    // The same fetch, read and store pattern, as the flag is reachable only through accessors and
    // ReadBoolean needs a variable to change.
    bool automatic = Calc.GetAutoStepWidth(direction);
    ReadBoolean(ZORVIKGetFirstChild(Group, in ? "autoenergystepin" : "autoenergystepout"),
                automatic);
    Calc.SetAutoStepWidth(direction, automatic);
  }
}

void IDFGetDualScattering(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  ReadBoolean(ZORVIKGetFirstChild(Group, "dualscattering"), Calc.DualScattering);
  ReadWord(ZORVIKGetFirstChild(Group, "fastroughness"), kAccurateFast,
           Calc.DualScatteringRoughness);
}

void IDFGetRoughnessCalculation(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  ReadInteger(ZORVIKGetFirstChild(Group, "thicknessvariations"), Calc.NumDVariation);
  ReadInteger(ZORVIKGetFirstChild(Group, "angularvariations"), Calc.NumAlphaVariation);
  ReadWord(ZORVIKGetFirstChild(Group, "substratedimension"), kSubstrateDimensions,
           Calc.SubstrateRoughnessDim);
}

void IDFGetPileupCalculation(xmlNodePtr Group, TCalc& Calc) {
  if (!Group) return;
  ReadWord(ZORVIKGetFirstChild(Group, "pileupmodel"), kAccurateFast, Calc.PUModel);
  ReadInteger(ZORVIKGetFirstChild(Group, "pileupiterations"), Calc.NumberofPUIterations);
}

void IDFGetCalc(xmlDocPtr, xmlNodePtr Node, TCalc& Calc) {
  // Readers keep whatever they find no element for, so without this reset settings of an earlier
  // document would leak into this one.
  Calc.Reset();
  // The defaults belong to the spectrum that contains Node, while the overrides hang on Node
  // itself. Several nodes of a spectrum can thus share defaults and still differ.
  xmlNodePtr D = IDFPhysicsDefaultsPtr(IDFSpectrumPtrForNode(Node));
  xmlNodePtr O = IDFPhysicsOverridesPtr(Node);

  ReadGroups(D, "i:energyspreaddefault", O, "i:energyspreads/i:energyspread/i:energyspreadoverride",
             IDFGetEnergySpread, Calc);
  ReadGroups(D, "i:crosssectiondefault", O, "i:crosssections/i:crosssection/i:crosssectionoverride",
             IDFGetCrossSection, Calc);
  ReadGroups(D, "i:stoppingpowerdefault", O,
             "i:stoppingpowers/i:stoppingpower/i:stoppingpoweroverride", IDFGetStoppingPower, Calc);
  ReadGroups(D, "z:energylosscalculationdefault", O,
             "z:energylosscalculations/z:energylosscalculation/z:energylosscalculationoverride",
             IDFGetEnergyLossCalculation, Calc);
  ReadGroups(D, "z:dualscatteringdefault", O,
             "z:dualscatterings/z:dualscattering/z:dualscatteringoverride", IDFGetDualScattering,
             Calc);
  ReadGroups(D, "z:roughnesscalculationdefault", O,
             "z:roughnesscalculations/z:roughnesscalculation/z:roughnesscalculationoverride",
             IDFGetRoughnessCalculation, Calc);
  ReadGroups(D, "z:pileupcalculationdefault", O,
             "z:pileupcalculations/z:pileupcalculation/z:pileupcalculationoverride",
             IDFGetPileupCalculation, Calc);

  // The default holds a word, or the number of an accuracy that has none.
  xmlNodePtr accuracy = IDFPathPtr(D, "z:accuracydefault/z:calculationaccuracy");
  // "fast" gives 1 through the table. A text such as "2" has no entry and is then read as an
  // integer.
  if (!CodeOfWord(kAccurateFast, IDFGetContent(accuracy), Calc.Accuracy))
    ReadInteger(accuracy, Calc.Accuracy);
  // The override is read as a number only, with no table lookup; without a readable number the
  // accuracy found above stays.
  ReadInteger(IDFPathPtr(O,
                         "z:calculationaccuracies/z:calculationaccuracy/"
                         "z:calculationaccuracyoverride"),
              Calc.Accuracy);
}

void IDFWriteCalc(xmlDocPtr, xmlNodePtr Spectrum, const TCalc& Calc) {
  xmlNodePtr D = IDFPhysicsDefaultsPtr(Spectrum);
  // Without a defaults element there is nothing to fill, and the settings are not written anywhere
  // else.
  if (!D) return;

  xmlNodePtr spread = IDFGetFirstChild(D, "energyspreaddefault");
  xmlNodePtr straggling = IDFGetFirstChild(spread, "energylossstraggling");
  // The off state has no model of its own, so "none" replaces the model's word and the chosen
  // model is not kept in the document. A model without a word leaves the element's present text.
  if (!Calc.Straggling)
    IDFWriteContent(straggling, std::string("none"));
  else
    WriteWord(straggling, kStragglingModels, Calc.ElectronicStragglingModel, "");
  // A constant, not a setting: Calc has no part in it and the readers here do not look at it.
  IDFWriteContent(IDFGetFirstChild(spread, "Tschalareffect"), std::string("true"));
  // The single flag goes into both elements. Since the reader joins them with a logical or,
  // writing only one could let an old true in the other switch the spread back on.
  IDFWriteBoolean(IDFPathPtr(spread, "i:geometricspread/i:beamsize"), Calc.GeometricalStraggling);
  IDFWriteBoolean(IDFPathPtr(spread, "i:geometricspread/i:detectoraperture"),
                  Calc.GeometricalStraggling);
  IDFWriteBoolean(IDFGetFirstChild(spread, "multiplescattering"), Calc.MultipleScattering);
  WriteWord(ZORVIKGetFirstChild(spread, "multiplescatteringmodel"), kMSModels, Calc.MSModel,
            "Unknown");
  WriteWord(ZORVIKGetFirstChild(spread, "energyspreadshape"), kStragglingShapes,
            Calc.StragglingShape, "unknown");
  WriteWord(ZORVIKGetFirstChild(spread, "energyspreadcrosssection"), kCrSecStraggling,
            Calc.AccuracyCrSecStragg, "unknown");
  IDFWriteContent(IDFPathPtr(spread, "z:accuracies/z:accuracystraggling"), Calc.AccuracyStragg2);

  xmlNodePtr crosssection = IDFGetFirstChild(D, "crosssectiondefault");
  WriteWord(IDFGetFirstChild(crosssection, "screening"), kScreeningModels, Calc.ScreeningModel, "");
  IDFWriteBoolean(ZORVIKGetFirstChild(crosssection, "isotopes"), Calc.Isotopes);

  xmlNodePtr stopping = IDFGetFirstChild(D, "stoppingpowerdefault");
  WriteWord(IDFPathPtr(stopping, "i:computercode/i:name"), kStoppingCodes,
            Calc.ElectronicStoppingModel, "unknown");
  // Only the program's own stopping models carry its version.
  const TElectronicStoppingModel model = Calc.ElectronicStoppingModel;
  const bool own = model == TElectronicStoppingModel::AndersenZiegler ||
                   model == TElectronicStoppingModel::ZieglerBiersack ||
                   model == TElectronicStoppingModel::KKKNS;
  // Other models get "unknown" so that the program's version is not taken for the version of a
  // foreign stopping code.
  IDFWriteContent(
      IDFPathPtr(stopping, "i:computercode/i:version"),
      own ? ProgramVersion(zorvik::platform::ExecutablePath()) : std::string("unknown"));
  WriteWord(ZORVIKGetFirstChild(stopping, "nuclearstopping"), kNuclearStopping,
            Calc.NuclearStoppingModel, "unknown");
  IDFWriteBoolean(ZORVIKGetFirstChild(stopping, "highenergystopping"), Calc.HighEStopping);

  xmlNodePtr energyloss = ZORVIKGetFirstChild(D, "energylosscalculationdefault");
  // The unit is written with the number, so the reader can convert: 10 with "keV" is read as 10000
  // eV and becomes 10 again. The same holds for the other energies of this group.
  IDFWriteContentAndUnits(ZORVIKGetFirstChild(energyloss, "energystepin"),
                          Calc.GetStepWidth(IonMove_In), "keV");
  IDFWriteContentAndUnits(ZORVIKGetFirstChild(energyloss, "energystepout"),
                          Calc.GetStepWidth(IonMove_Out), "keV");
  IDFWriteContentAndUnits(ZORVIKGetFirstChild(energyloss, "energymin"), Calc.EMin, "keV");
  IDFWriteContentAndUnits(IDFPathPtr(energyloss, "z:accuracies/z:accuracyRK"), Calc.AccuracyRK,
                          "keV");
  IDFWriteBoolean(ZORVIKGetFirstChild(energyloss, "autoenergystepin"),
                  Calc.GetAutoStepWidth(IonMove_In));
  IDFWriteBoolean(ZORVIKGetFirstChild(energyloss, "autoenergystepout"),
                  Calc.GetAutoStepWidth(IonMove_Out));

  xmlNodePtr dual = ZORVIKGetFirstChild(D, "dualscatteringdefault");
  IDFWriteBoolean(ZORVIKGetFirstChild(dual, "dualscattering"), Calc.DualScattering);
  WriteWord(ZORVIKGetFirstChild(dual, "fastroughness"), kAccurateFast, Calc.DualScatteringRoughness,
            "unknown");

  xmlNodePtr roughness = ZORVIKGetFirstChild(D, "roughnesscalculationdefault");
  IDFWriteContent(ZORVIKGetFirstChild(roughness, "thicknessvariations"), Calc.NumDVariation);
  IDFWriteContent(ZORVIKGetFirstChild(roughness, "angularvariations"), Calc.NumAlphaVariation);
  // The empty fallback means that a dimension without a word leaves the element as it is instead
  // of writing "unknown".
  WriteWord(ZORVIKGetFirstChild(roughness, "substratedimension"), kSubstrateDimensions,
            Calc.SubstrateRoughnessDim, "");

  xmlNodePtr pileup = ZORVIKGetFirstChild(D, "pileupcalculationdefault");
  WriteWord(ZORVIKGetFirstChild(pileup, "pileupmodel"), kAccurateFast, Calc.PUModel, "unknown");
  IDFWriteContent(ZORVIKGetFirstChild(pileup, "pileupiterations"), Calc.NumberofPUIterations);

  // An accuracy without a word is written as its number, which the reader
  // takes back.
  xmlNodePtr accuracy = IDFPathPtr(D, "z:accuracydefault/z:calculationaccuracy");
  // Accuracy 1 is written as "fast". Accuracy 2 has no word, so the empty result selects the
  // numeric form.
  const std::string word = WordOfCode(kAccurateFast, Calc.Accuracy, "");
  if (word.empty())
    IDFWriteContent(accuracy, Calc.Accuracy);
  else
    IDFWriteContent(accuracy, word);
}
