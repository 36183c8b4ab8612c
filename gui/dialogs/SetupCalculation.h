#pragma once
// The calculation setup without a window: the radio groups and check boxes
// with the TCalc fields they edit (item index <-> model value) and the bits
// of the calculation-change message each posts, the enable rules of the
// controls, the hints, and the reading and writing of calculation files and
// texts with their dialog filters and index maps.

#include <array>
#include <string>
#include <vector>

#include "gui/dialogs/FileNameAsker.h"

class TCalc;

namespace zorvik::gui {

// Bits of the calculation-change message; NoPost: the control posts nothing.
inline constexpr int NoPost = -1;

// The radio groups of the calculation setup.
enum TCalcGroup : int {
  cgElectronicStopping,
  cgNuclearStopping,
  cgStragglingShape,
  cgStragglingModel,
  cgMSModel,
  cgResonances,
  cgScreening,
  cgIncIonStepWidth,  // value 1: automatic, 0: fixed
  cgOutIonStepWidth,
  cgPileUp,
  cgRoughnessDim,
  cgDSRoughness,
  cgCount
};

struct TCalcGroupInfo {
  const char* Name;     // the control's name
  const char* Caption;  // the group box's caption
  std::vector<std::string> Items;
  std::vector<int> Values;  // model value of item i
  int What;                 // posted bits, or NoPost
};

const TCalcGroupInfo& CalcGroupInfo(TCalcGroup Group);
// The item of a model value; -1 when the value is outside the map. The
// screening model 4 is the item "Test" (index 4, appended by the window).
int CalcGroupItem(TCalcGroup Group, int Value);
// False for an item outside the map.
bool CalcGroupValue(TCalcGroup Group, int Item, int& Value);
// The group's TCalc field (the step-width groups: 1 automatic, 0 fixed).
int GetCalcGroupValue(const TCalc& Calc, TCalcGroup Group);
void SetCalcGroupValue(TCalc& Calc, TCalcGroup Group, int Value);

inline constexpr int ScreeningTestValue = 4;
inline constexpr const char* ScreeningTestItem = "Test";

// The check boxes of the calculation setup.
enum TCalcCheck : int {
  ccIsotopes,
  ccStraggling,
  ccMultipleScattering,
  ccDualScattering,
  ccHighE,
  ccLogFile,
  ccCount
};

struct TCalcCheckInfo {
  const char* Name;
  const char* Caption;
  int What;
};

const TCalcCheckInfo& CalcCheckInfo(TCalcCheck Check);
bool GetCalcCheck(const TCalc& Calc, TCalcCheck Check);
// Dual scattering ticked also switches straggling on.
void SetCalcCheck(TCalc& Calc, TCalcCheck Check, bool Value);

// Which controls are enabled, from the settings, the projectile's atomic
// number and the simulation mode (0 particles, 1 gamma lines).
struct TCalcSetupEnables {
  bool DualScattering = true;
  bool Screening = true;
  bool PileUp = true;
  bool IncIonStepWidth = true;
  bool dEin = true;
  bool dEout = true;
  bool MSModel = true;
  bool StragglingDependents = true;  // shape, resonances, straggling model, multiple scattering
  bool HighE = true;
  bool Straggling = true;
};
TCalcSetupEnables CalcSetupEnables(const TCalc& Calc, int ProjectileZ, int SimulationMode);

// The hints of the controls that have one, quoted as the program shows them.
extern const char* const ElectronicStoppingHint;
extern const char* const HighEHint;
extern const char* const IsotopesHint;
extern const char* const StragglingModelHint;
extern const char* const ScreeningModelHint;
extern const char* const MSModelHint;
extern const char* const LogFileHint;
extern const char* const EminLabelHint;
extern const char* const IncIonStepWidthHint;
// The hint of the hidden check box of the straggling log files.
std::string LogStragglingHint();

// --- Files

// Filters in the "description|patterns|..." form of the program.
extern const char* const CalcSaveFilter;
extern const char* const CalcReadFilter;
extern const char* const CalcSaveTitle;        // "Save calculation setup as..."
extern const char* const CalcReadTitle;        // "Read Setup..."
extern const char* const CalcDefaultFileName;  // "calc.xcalc"

// The extension of the save dialog's filter (1-based); "xcalc" otherwise.
std::string CalcSaveExtension(int FilterIndex);
// The file type of the read dialog's filter (1-based); -1 otherwise.
int CalcReadFileType(int FilterIndex);
// The 1-based index of the entry of Filter that QtFilter (one entry of
// QtFileFilter's result) stands for; 1 when none.
int QtFilterIndex(const std::string& Filter, const std::string& QtFilter);

// Reads a calculation file into a copy of Calc and takes the copy over when
// the read succeeds: -1 decides by the extension; -1 still, 1 and 2 read
// the XML file, 0 the legacy text file, other codes fail without reading.
bool ReadCalcFileInto(const std::string& FileName, int FileType, TCalc& Calc);
// The same for the XML text.
bool ReadCalcStringInto(const std::string& Text, TCalc& Calc);

}  // namespace zorvik::gui
