#pragma once
// The experiment dialog ("Setup: Experiment") without a widget: the number
// fields with their units, decimals, checks and change bits, which control
// groups are enabled, the tests of OK, and the setup files and strings with
// the program's default setup.

#include <string>

#include "core/Modes.h"

class TElement;
class TSetup;

namespace zorvik::gui {

// The number fields of the dialog.
enum TSetupField : int {
  sfEnergy,            // Setup.E0, keV; tested on OK only
  sfAlpha,             // degrees shown, radians stored
  sfBeta,              // degrees; [180, 360] folds to 360 - beta before the check
  sfTheta,             // degrees
  sfOffset,            // calibration b, keV
  sfEnergyPerChannel,  // calibration a, keV/ch
  sfQuadraticTerm,     // calibration c, keV/ch^2
  sfNdO,               // particles * sr
  sfResolution,        // default detector resolution, keV FWHM
  sfESpread            // beam spread, keV FWHM, stored as a symmetric spread
};
inline constexpr int NumSetupFields = 10;

// Decimals of the field's text.
int SetupFieldDecimals(TSetupField Field);
// The model value in the field's unit.
double SetupFieldValue(const TSetup& Setup, TSetupField Field);

// The outcome of leaving a field: the check's details when it failed
// (the last valid value is stored again then) and the bits of the change
// message.
struct TSetupCommit {
  std::string Message;  // empty: the value passed
  int What = 0;
};
// Stores Value (in the field's unit) through the model's setter and checks
// it with the field's check (Z: the incident particle's; the energy too);
// a value that fails is replaced by the field's value before the edit.
TSetupCommit CommitSetupField(TSetup& Setup, int Z, TSetupField Field, double Value);

// Which control groups are enabled.
struct TSetupEnables {
  bool Calibration = true;  // offset, energy per channel, quadratic term and their button
  bool Resolution = true;   // detector resolution and its button
  bool ESpread = true;      // the spread edit: only for a symmetric spread
};
// SimulationMode 0 particle spectra, 1 gamma lines; a time-of-flight or
// electrostatic detector has no energy resolution of its own.
TSetupEnables SetupEnables(const TSetup& Setup, TSimulationMode SimulationMode);

// The tests of OK: the incident particle, then its energy, which is
// replaced when it fails. Empty when the dialog may close, else the
// details to show.
std::string SetupOKMessage(TSetup& Setup, const TElement& Projectile);

// --- Files and strings

// "Save setup as...": filter and the extension of filter index 1, 2, 3
// ("xsetup", "xzvk", "xml"); "xsetup" for other indices.
extern const char* const SaveSetupFilter;
std::string SaveSetupExtension(int FilterIndex);
// "Read setup...": filter and the file type of filter index 1..5 (2, -1, 2,
// 0, -1); -1 for other indices.
extern const char* const ReadSetupFilter;
int ReadSetupFileType(int FilterIndex);

// Writes Setup and Projectile as a setup description file from the
// program's template, in one step: a failed write leaves the old file.
// Shows nothing; Cause is the reason of a failed write (empty when the
// document could not be built).
bool SaveSetupFile(const std::string& FileName, const TSetup& Setup, const TElement& Projectile,
                   std::string& Cause);
bool SaveSetupFile(const std::string& FileName, const TSetup& Setup, const TElement& Projectile);
// Reads a setup file of type FileType (-1 by the extension, 0 legacy data
// file, 1 and 2 XML). The setup and the particle change only when the read
// succeeds; a failure shows the read-file error.
bool OpenSetupFile(const std::string& FileName, int FileType, TSetup& Setup, TElement& Projectile);
// The same in XML text, without a message.
bool SaveSetupString(std::string& S, const TSetup& Setup, const TElement& Projectile);
bool OpenSetupString(const std::string& S, TSetup& Setup, TElement& Projectile);
// Writes Path.DefaultPath + "setup.xsetup"; on success the presets become
// the current setup and particle and an information box says so, on
// failure the write-file error (with the cause) is shown and the presets stay.
bool SaveSetupDefaultFile(const TSetup& Setup, const TElement& Projectile);

}  // namespace zorvik::gui
