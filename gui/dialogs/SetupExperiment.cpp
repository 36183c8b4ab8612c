/*
 * Moves values between the experimental setup and the outside without any widget: number fields,
 * files, XML text and the program default. An edit is stored in the model first, then checked
 * there, and the earlier setup is put back when the check fails. Readers fill copies and hand them
 * to the caller's objects only after a complete read. The reason for a failed check lies in the
 * shared TValidate::WarningItem, so it is copied before anything else can run another check.
 * Angles are degrees at this border and radians in the model.
 */
#include "gui/dialogs/SetupExperiment.h"

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "formats/SimIO.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFPartial.h"
#include "physics/nuclear/Element.h"
#include "platform/AtomicFile.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

namespace zorvik::gui {

namespace {

using V = TValidateSetup;

// Two lines joined by CR LF; an empty first line is left out.
std::string TwoLines(const std::string& First, const std::string& Second) {
  return First.empty() ? Second : First + "\r\n" + Second;
}

}  // namespace

// The order of the entries is tied to the cases in SaveSetupExtension, counted from 1. Inserting
// an entry here without changing the switch gives files the wrong extension.
const char* const SaveSetupFilter =
    "Setup description files (*.xsetup)|*.xsetup|Zorvik data files (*.xzvk)|*.xzvk|IBA data "
    "format files (*.xml)|*.xml";
// ReadSetupFileType maps these five entries by position, so both have to change together.
const char* const ReadSetupFilter =
    "Setup description files (*.xsetup)|*.xsetup|All Zorvik data files (*.xzvk; "
    "*.zvk)|*.xzvk;*.zvk|Zorvik data files (*.xzvk)|*.xzvk|Zorvik data files version 6 and "
    "earlier (*.zvk)|*.zvk|All files (*.*)|*.*";

int SetupFieldDecimals(TSetupField Field) {
  switch (Field) {
    case sfAlpha:
    case sfBeta:
    case sfTheta:
      return 2;
    case sfEnergyPerChannel:
    case sfQuadraticTerm:
      return 5;
    default:
      return 3;
  }
}

// The inverse of StoreSetupField: both must use the same unit for a field, otherwise leaving an
// edit without typing would change the model. The switch names each field, so the 0 at the end is
// reached only by a number outside the enum.
double SetupFieldValue(const TSetup& Setup, TSetupField Field) {
  switch (Field) {
    case sfEnergy:
      return Setup.E0;
    case sfAlpha:
      return Setup.Alpha() * kRadToDeg;
    case sfBeta:
      return Setup.Beta() * kRadToDeg;
    case sfTheta:
      return Setup.Theta() * kRadToDeg;
    case sfOffset:
      return Setup.Calibration.Getb();
    case sfEnergyPerChannel:
      return Setup.Calibration.Geta();
    case sfQuadraticTerm:
      return Setup.Calibration.Getc();
    case sfNdO:
      return Setup.NdO;
    case sfResolution:
      return Setup.SSDEnergyResolution.GetFWHM();
    case sfESpread:
      return Setup.BeamSpread.FWHM();
  }
  return 0;
}

namespace {

// Stores Value (in the field's unit) through the model's setter.
void StoreSetupField(TSetup& Setup, TSetupField Field, double Value) {
  switch (Field) {
    case sfEnergy:
      Setup.E0 = Value;
      break;
    case sfAlpha:
      Setup.SetAlpha(Value * kDegToRad);
      break;
    case sfBeta:
      // The range test reads the angle back from the model in radians. An entry of 190 degrees
      // becomes 360 - 190 = 170; 180 stays 180 and 360 becomes 0.
      Setup.SetBeta(Value * kDegToRad);
      // An exit angle in transmission written the other way round.
      if (Setup.Beta() >= kPi && Setup.Beta() <= 2 * kPi) Setup.SetBeta(2 * kPi - Setup.Beta());
      break;
    case sfTheta:
      Setup.SetTheta(Value * kDegToRad);
      break;
    case sfOffset:
      Setup.Calibration.Setb(Value);
      break;
    case sfEnergyPerChannel:
      Setup.Calibration.Seta(Value);
      break;
    case sfQuadraticTerm:
      Setup.Calibration.Setc(Value);
      break;
    case sfNdO:
      Setup.NdO = Value;
      break;
    case sfResolution:
      Setup.SSDEnergyResolution.SetFWHM(Value);
      break;
    case sfESpread: {
      // A symmetric spread of the width; E0 of the spread stays.
      const double sigma = Sigma(Value / 2);
      // Both sides get the same sigma, so the spread is symmetric and SetupEnables can leave the
      // edit enabled. Sigma receives half the full width: 10 for an entry of 20 keV.
      Setup.BeamSpread.slow = sigma;
      Setup.BeamSpread.sup = sigma;
      break;
    }
  }
}

// The field's check of the stored value.
bool CheckSetupField(const TSetup& Setup, int Z, TSetupField Field) {
  // Tests what the model holds after the setter, not the number typed, so a folded exit angle is
  // judged by its folded value. Angles are therefore passed in radians. Z matters only for the
  // energy and the scattering angle.
  switch (Field) {
    case sfEnergy:
      return V::IsValidE0(Setup.E0, Z);
    case sfAlpha:
      return V::IsValidAlpha(Setup.Alpha());
    case sfBeta:
      return V::IsValidBeta(Setup.Beta());
    case sfTheta:
      return V::IsValidTheta(Z, Setup.Theta());
    case sfOffset:
      return V::IsValidOffset(Setup.Calibration.Getb());
    case sfEnergyPerChannel:
      return V::IsValidEnergyPerChannel(Setup.Calibration.Geta());
    case sfQuadraticTerm:
      return V::IsValidQuadraticTerm(Setup.Calibration.Getc());
    case sfNdO:
      return V::IsValidNdO(Setup.NdO);
    case sfResolution:
      return V::IsValidSSDResolution(Setup.SSDEnergyResolution.GetFWHM());
    case sfESpread:
      return V::IsValidBeamSpread(Setup.BeamSpread.FWHM());
  }
  return true;
}

}  // namespace

// The change bits are set before the check, so a rejected scattering angle still returns 2 and a
// rejected calibration value 4, together with the message. The other fields return 0.
TSetupCommit CommitSetupField(TSetup& Setup, int Z, TSetupField Field, double Value) {
  TSetupCommit result;
  if (Field == sfTheta) result.What = 2;
  if (Field == sfOffset || Field == sfEnergyPerChannel || Field == sfQuadraticTerm)
    result.What = 4;
  // A value that fails its check is not taken: the field and the model keep
  // the last valid value, and the check's details say why.
  const TSetup last(&Setup);
  // The copy taken before this line spans the whole setup, so the undo need not know which members
  // a field touches; the beam spread alone writes two.
  StoreSetupField(Setup, Field, Value);
  if (CheckSetupField(Setup, Z, Field)) return result;
  result.Message = TValidate::WarningItem.Details;
  Setup.SetEqual(&last);
  return result;
}

TSetupEnables SetupEnables(const TSetup& Setup, int SimulationMode) {
  TSetupEnables e;
  e.Calibration = SimulationMode == 0;
  e.Resolution = Setup.DetectorType != Detector_TOF && Setup.DetectorType != Detector_ESD;
  // One number cannot describe a spread whose two sides differ, and storing one would overwrite
  // both sides.
  e.ESpread = IsGaussian(Setup.BeamSpread.slow, Setup.BeamSpread.sup);
  return e;
}

// The particle is tested first because the energy check depends on its Z.
std::string SetupOKMessage(TSetup& Setup, const TElement& Projectile) {
  if (!V::IsValidProjectile(Projectile)) return TValidate::WarningItem.Details;
  if (!V::IsValidE0(Setup.E0, Projectile.Z)) {
    // Copied before GetValidE0 runs, so the message still describes the rejected energy whatever
    // that call does.
    std::string details = TValidate::WarningItem.Details;
    // The setup is changed although a message is returned, so the next OK tests the replacement
    // and not the rejected energy.
    Setup.E0 = V::GetValidE0(Setup.E0, Projectile.Z);
    return details;
  }
  return {};
}

std::string SaveSetupExtension(int FilterIndex) {
  switch (FilterIndex) {
    case 2:
      return "xzvk";
    case 3:
      return "xml";
    default:
      return "xsetup";
  }
}

// Entries 2 and 5 admit files of different kinds, so they give the unknown type and leave the
// decision to the extension in OpenSetupFile.
int ReadSetupFileType(int FilterIndex) {
  switch (FilterIndex) {
    case 1:
    case 3:
      return ZVKFileType_XZVK;
    case 4:
      return ZVKFileType_Legacy;
    default:
      return ZVKFileType_Unknown;
  }
}

bool SaveSetupFile(const std::string& FileName, const TSetup& Setup, const TElement& Projectile,
                   std::string& Cause) {
  Cause.clear();
  if (Path == nullptr) return false;
  // The document as the file writer builds it (it names the file), written
  // in one step; the callers report a failure once, with its cause.
  xmlDocPtr doc = nullptr;
  std::string text;
  // An empty text is the sign of failure for both steps: the document was not built, or it gave no
  // output. Cause stays empty then.
  if (WriteIDFSetupToDoc(doc, Path->IDFTemplateFileName(), FileName, Setup, Projectile))
    IDFGetMemoryFromDoc(doc, text);
  // Released before the early return below, so neither outcome leaks the document.
  IDFReleaseDoc(doc);
  if (text.empty()) return false;
  int error = 0;
  if (zorvik::platform::WriteFileAtomically(FileName, text, &error)) return true;
  Cause = zorvik::platform::AtomicWriteErrorText(FileName, error);
  return false;
}

bool SaveSetupFile(const std::string& FileName, const TSetup& Setup, const TElement& Projectile) {
  std::string cause;
  return SaveSetupFile(FileName, Setup, Projectile, cause);
}

bool OpenSetupFile(const std::string& FileName, int FileType, TSetup& Setup, TElement& Projectile) {
  // A type that is still unknown after looking at the extension is tried as XML below. A type
  // without a case leaves ok false and ends in the error message.
  if (FileType == ZVKFileType_Unknown) FileType = ZVKFileType(FileName);
  // Read into copies, so that a file that fails half-way leaves the model as it was.
  TSetup setup(&Setup);
  TElement projectile(&Projectile);
  bool ok = false;
  switch (FileType) {
    case ZVKFileType_Unknown:
    case ZVKFileType_IDF:
    case ZVKFileType_XZVK:
      ok = ReadIDFSetupFromFile(FileName, setup, projectile);
      break;
    case ZVKFileType_Legacy:
      ok = ReadSetupFile(FileName, setup, projectile);
      break;
    default:
      break;
  }
  if (ok) {
    Setup.SetEqual(&setup);
    Projectile.SetEqual(&projectile, false);
  } else if (MessageDlgX != nullptr) {
    MessageDlgX->ShowReadFileError(
        FileName, "The file does not exist, or it is not a valid setup description file.");
  }
  return ok;
}

bool SaveSetupString(std::string& S, const TSetup& Setup, const TElement& Projectile) {
  if (Path == nullptr) return false;
  return WriteIDFSetupToMemory(Path->IDFTemplateFileName(), S, Setup, Projectile);
}

// Follows the same copy-then-assign pattern as OpenSetupFile, but the caller has to report a
// failure.
bool OpenSetupString(const std::string& S, TSetup& Setup, TElement& Projectile) {
  TSetup setup(&Setup);
  TElement projectile(&Projectile);
  if (!ReadIDFSetupFromMemory(S, setup, projectile)) return false;
  Setup.SetEqual(&setup);
  Projectile.SetEqual(&projectile, false);
  return true;
}

bool SaveSetupDefaultFile(const TSetup& Setup, const TElement& Projectile) {
  if (Path == nullptr) return false;
  // The name is appended without a separator, so DefaultPath must already end in one.
  const std::string fileName = Path->DefaultPath + "setup.xsetup";
  std::string cause;
  const bool ok = SaveSetupFile(fileName, Setup, Projectile, cause);
  if (ok) {
    // The presets change only after the file is written, so a failed write cannot leave the
    // running program with a default that differs from the stored one. They are created on first
    // need.
    if (SetupPreset == nullptr) SetupPreset = new TSetup();
    if (ProjectilePreset == nullptr) ProjectilePreset = new TElement();
    SetupPreset->SetEqual(&Setup);
    ProjectilePreset->SetEqual(&Projectile, false);
    if (MessageDlgX != nullptr)
      MessageDlgX->ShowInformation("",
                                   "The current experimental setup was saved as default setup.");
  } else if (MessageDlgX != nullptr) {
    // When the document could not be built the cause is empty, and TwoLines then shows just the
    // second sentence without a blank line above it.
    MessageDlgX->ShowWriteFileError(
        fileName, TwoLines(cause, "The current experimental setup could not be saved as default."));
  }
  return ok;
}

}  // namespace zorvik::gui
