/*
 * Drives a Zorvik process through late-bound automation calls: claims a free one, opens data files
 * in it, adjusts its input and runs a calculation whose log becomes a TSimData. The helpers Get,
 * Put and Call turn a failed call into EFailedCall, which the public operations catch and report
 * as failure, so a sequence of calls needs no test after each step. Connect has to succeed first,
 * since the other operations use the objects it fills. OpenDataFile sets ActiveFileName, and
 * CalculateDepthResolution later looks for the log in the folder of that file.
 */
#include "apps/drevolta/model/ZorvikConnection.h"

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

#include "apps/drevolta/model/ReadLogFile.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "simulation/CalcLog.h"

namespace pa = zorvik::platform::automation;
namespace fs = std::filesystem;

namespace {

// A call of Zorvik that failed or was lost: the client's reason.
class EFailedCall : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The client's own description is preferred; only an empty one is replaced, for instance by "The
// call of 'OpenAs' failed.", so that the message box is not left without a reason.
pa::TVariant Checked(const pa::TCallResult& r, const std::string& Member) {
  if (!r.Ok) {
    std::string reason = r.Error.Description;
    if (reason.empty()) reason = "The call of '" + Member + "' failed.";
    throw EFailedCall(reason);
  }
  return r.Value;
}

pa::TVariant Get(const pa::TAutoObject& o, const std::string& Member,
                 std::vector<pa::TVariant> Index = {}) {
  return Checked(o.Get(Member, std::move(Index)), Member);
}
// The last element is the value and those before it are indices: {2, false} on HasLayerRoughness
// sets layer 2 to false.
void Put(const pa::TAutoObject& o, const std::string& Member,
         std::vector<pa::TVariant> IndexAndValue) {
  Checked(o.Put(Member, std::move(IndexAndValue)), Member);
}
pa::TVariant Call(const pa::TAutoObject& o, const std::string& Member,
                  std::vector<pa::TVariant> Args = {}) {
  return Checked(o.Call(Member, std::move(Args)), Member);
}

std::string LowerCase(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

void ShowError(const std::string& Title, const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowError(Title, Text);
}
void ShowWarning(const std::string& Title, const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowWarning(Title, Text);
}
void ShowInformation(const std::string& Title, const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowInformation(Title, Text);
}

constexpr double kLargest = std::numeric_limits<double>::max();
// Depths this close to the largest double mean the whole spectrum.
constexpr double kWholeSpectrumBand = 1.7976931348623154e302;

// Switches off the roughness of every layer of a stack.
void SwitchOffLayerRoughness(const pa::TAutoObject& Obj) {
  // Zorvik counts layers from 1, so the loop runs up to and including n; a count of 0 changes
  // nothing.
  const int n = Get(Obj, "NumberOfLayers").AsInteger();
  for (int i = 1; i <= n; ++i)
    Put(Obj, "HasLayerRoughness", {pa::TVariant(i), pa::TVariant(false)});
}

}  // namespace

TZorvikConnection::TZorvikConnection(TZorvikClient Client) : FClient(std::move(Client)) {}

TZorvikConnection::~TZorvikConnection() { Release(); }

void TZorvikConnection::ShowStatus(const std::string& Text, const std::string& Text2) {
  if (StatusPanel) StatusPanel->SetText(Text);
  if (StatusPanel2 && !Text2.empty()) StatusPanel2->SetText(Text2);
}

void TZorvikConnection::SetBusy(bool Busy) {
  if (Cursor) Cursor->SetBusy(Busy);
}

// Touches only the automation objects: ActiveFileName and ZORVIKVersionNr keep their last values.
// Connected() is false afterwards because it tests ZORVIK.
void TZorvikConnection::Release() {
  ZORVIK.Clear();
  Setup.Clear();
  Calc.Clear();
  Target.Clear();
  Foil.Clear();
  Window.Clear();
}

// --- Claiming a process -----------------------------------------------------

bool TZorvikConnection::Connect() {
  ShowStatus("Creating connection to ZORVIK...");
  const auto create = [&](const std::string& ProgId, TAutoObject& Into) {
    pa::TAutomationError error;
    Into = pa::CreateOleObject(ProgId, error, FClient.CreateTimeoutMs);
    if (Into.Empty())
      throw EFailedCall(error.Description.empty()
                            ? "The class '" + ProgId + "' could not be created."
                            : error.Description);
  };
  try {
    // Every creation takes a single-use class object, so a process that
    // another client holds is not offered again: each pass after a claimed
    // process reaches another one.
    for (int pass = 1; pass <= FClient.MaxPasses; ++pass) {
      create("Zorvik.App", ZORVIK);
      if (FClient.CreateSetup)
        create("Zorvik.Setup", Setup);
      else
        Setup.Clear();
      create("Zorvik.Calc", Calc);
      create("Zorvik.Target", Target);
      create("Zorvik.Foil", Foil);
      // The version has to be known before the next step, because "Zorvik.Window" is requested
      // only above 6.52. An unreadable version counts as 1 and so leaves Window empty.
      ZORVIKVersionNr = GetVersionNumber();
      if (ZORVIKVersionNr > 6.52)
        create("Zorvik.Window", Window);
      else
        Window.Clear();
      // An empty OLEUser marks a process that nobody has claimed, and writing the client's name
      // claims it. If a name is found, the next pass overwrites the objects with newly created
      // ones.
      if (Get(ZORVIK, "OLEUser").AsString().empty()) {
        Put(ZORVIK, "OLEUser", {pa::TVariant(FClient.Name)});
        return true;
      }
    }
    throw EFailedCall("No free ZORVIK process was found in " + std::to_string(FClient.MaxPasses) +
                      " attempts: every process reached is used by another program.");
  } catch (const EFailedCall& e) {
    Release();
    ShowStatus("");
    ShowError("Problem connecting to ZORVIK", e.what());
    return false;
  }
}

void TZorvikConnection::Disconnect() {
  ShowStatus("Closing connection to ZORVIK...");
  Release();
}

double TZorvikConnection::GetVersionNumber() {
  // Calls ZORVIK directly instead of through Get, so that a failed call ends in the fallback 1
  // rather than in an exception that would stop Connect.
  const pa::TCallResult r = ZORVIK.Get("Version");
  double v = 0;
  if (r.Ok && TryStrToNumber(Trim(r.Value.AsString()), v)) return v;
  return 1;
}

// --- Preparing the input ----------------------------------------------------

bool TZorvikConnection::HasRoughness(const TAutoObject& Obj) {
  if (Obj.Empty()) return false;
  // A failed call counts as no roughness here. CheckAndAdjust has a test of its own that lets the
  // failure through, so that it does not go on without an answer.
  try {
    const int n = Get(Obj, "NumberOfLayers").AsInteger();
    for (int i = 1; i <= n; ++i)
      if (Get(Obj, "HasLayerRoughness", {pa::TVariant(i)}).AsBool()) return true;
  } catch (const EFailedCall&) {
  }
  return false;
}

// Each setting is read first and written only when it has to change, so a message appears only for
// an actual change. The first failed call throws and leaves the later settings as they are, while
// the earlier changes stay.
void TZorvikConnection::CheckAndAdjust() {
  const auto rough = [&](const TAutoObject& Obj) {
    if (Obj.Empty()) return false;
    const int n = Get(Obj, "NumberOfLayers").AsInteger();
    for (int i = 1; i <= n; ++i)
      if (Get(Obj, "HasLayerRoughness", {pa::TVariant(i)}).AsBool()) return true;
    return false;
  };
  // The substrate has a flag of its own besides the layers; if either is set, both are switched
  // off under a single message.
  if (rough(Target) || Get(Target, "HasSubstrateRoughness").AsBool()) {
    SwitchOffLayerRoughness(Target);
    Put(Target, "HasSubstrateRoughness", {pa::TVariant(false)});
    ShowWarning("Target roughness not supported",
                "DREVOLTA does not support target roughness.\r\nTarget roughness has "
                "been switched OFF.");
  }
  if (rough(Foil)) {
    SwitchOffLayerRoughness(Foil);
    ShowWarning(
        "Foil roughness not supported",
        "DREVOLTA does not support foil roughness.\r\nFoil roughness has been switched OFF.");
  }
  if (rough(Window)) {
    SwitchOffLayerRoughness(Window);
    ShowWarning(
        "Window roughness not supported",
        "DREVOLTA does not support window roughness.\r\nWindow roughness has been switched OFF.");
  }
  if (Get(Calc, "DualScattering").AsBool()) {
    Put(Calc, "DualScattering", {pa::TVariant(false)});
    ShowInformation(
        "Dual scattering switched off",
        "Dual scattering has been switched OFF.\r\nDual scattering has no influence on depth "
        "resolution calculations and slows down the calculation considerably.");
  }
  if (!Setup.Empty() && Get(Setup, "PUCalculation").AsBool()) {
    Put(Setup, "PUCalculation", {pa::TVariant(false)});
    ShowInformation(
        "Pile-up calculation switched off",
        "The pile-up calculation has been switched OFF.\r\nPile-up has no influence on depth "
        "resolution calculations and slows down the calculation considerably.");
  }
  if (Get(Calc, "CrossSecStraggling").AsInteger() == 2) {
    Put(Calc, "CrossSecStraggling", {pa::TVariant(std::int32_t{1})});
    ShowInformation(
        "Weighting of cross-sections by straggling changed",
        "Weighting of cross-sections by straggling has been set to FAST\r\nDepth resolution "
        "calculations are numerically less stable if \"Weighting of cross-sections by "
        "straggling\" is set to accurate.");
  }
}

bool TZorvikConnection::CheckAndAdjustInput() {
  try {
    CheckAndAdjust();
    return true;
  } catch (const EFailedCall&) {
    return false;
  }
}

// --- One run ----------------------------------------------------------------

std::string TZorvikConnection::LogFileBeside(const std::string& DataFileName) {
  const fs::path folder = fs::path(DataFileName).parent_path();
  const fs::path exact = folder / LogFileName;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact.string();
  // A file system that tells case apart: the name that differs in case only.
  const std::string wanted = LowerCase(LogFileName);
  // A bare file name has an empty parent path, which is scanned as ".". If the folder cannot be
  // opened, the loop has no entries and the exact name is returned, so the problem shows when the
  // log is read.
  for (const auto& e : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec))
    if (LowerCase(e.path().filename().string()) == wanted) return e.path().string();
  return exact.string();
}

bool TZorvikConnection::CalculateDepthResolution(TSimData& Data, double Depth) {
  // Data is left untouched although the result is true, so a caller that uses Data has to look at
  // AbortCalculation as well.
  if (AbortCalculation) return true;

  bool remembered = false, logFile = false, createSpectrum = false, success = false;
  double energy = -1, alpha = -1;
  std::string reason;
  SetBusy(true);
  try {
    logFile = Get(Calc, "LogFile").AsBool();
    createSpectrum = Get(Calc, "CreateSpectrum").AsBool();
    // Set only once both switches have been read; before that there are no values to put back.
    remembered = true;
    CheckAndAdjust();
    Put(Calc, "LogFile", {pa::TVariant(true)});
    Put(Calc, "CreateSpectrum", {pa::TVariant(false)});
    std::string status = "Calculating";
    if (!Setup.Empty()) {
      energy = Get(Setup, "Energy").AsDouble();
      alpha = Get(Setup, "Alpha").AsDouble();
      status = "Calculating " + FloatToStrGeneral(energy, 6, UserDecimalSeparator()) + " keV   " +
               FloatToStrGeneral(alpha, 3, UserDecimalSeparator()) + "°";
    }
    ShowStatus(status, "Press ESC to abort calculation");
    zorvik::platform::ProcessPendingMessages();
    // The largest double itself gives a difference of 0, which is below the band, so the whole
    // spectrum is calculated. A depth of 5000 leaves a difference of about 1.8e308, far above the
    // band, and is passed on as a limit.
    if (kLargest - Depth < kWholeSpectrumBand)
      success = Call(ZORVIK, "CalculateSpectrum").AsBool();
    else
      success = Call(ZORVIK, "CalculateSpectrumToDepth", {pa::TVariant(Depth)}).AsBool();
    if (!success) reason = Get(ZORVIK, "LastMessage").AsString();
  } catch (const EFailedCall& e) {
    success = false;
    reason = e.what();
  }
  // The switches back as far as the calls succeed.
  SetBusy(false);
  if (remembered) {
    // The switches are put back after a failed run too. A failure here turns a successful run into
    // a failed one, but does not replace the reason of an earlier failure.
    const auto attempt = [&](const char* Member, const TAutoObject& Obj, bool Value) {
      const pa::TCallResult r = Obj.Put(Member, {pa::TVariant(Value)});
      if (!r.Ok && success) {
        success = false;
        reason = r.Error.Description;
      }
    };
    attempt("LogFile", Calc, logFile);
    attempt("CreateSpectrum", Calc, createSpectrum);
    attempt("SpectrumChanged", ZORVIK, false);
  } else {
    ZORVIK.Put("SpectrumChanged", {pa::TVariant(false)});
  }

  if (success) {
    SetBusy(true);
    // The log goes into a local set and is moved to Data only after reading and filtering, which
    // keeps Data unchanged on failure.
    TSimData read;
    try {
      ReadLogFile(LogFileBeside(ActiveFileName), read);
      read.DeleteAllCategoriesExcept({cat_DepthResolution});
      read.DeleteAllNoDataColumns();
    } catch (const ELogFileError& e) {
      success = false;
      reason = e.what();
    }
    SetBusy(false);
    ShowStatus("Ready");
    if (success) {
      Data = std::move(read);
      // Energy and angle were read from Setup and stay -1 if that object is empty; Depth is -1
      // because the columns run over depth.
      Data.Energy = energy;
      Data.Angle = alpha;
      Data.Depth = -1;
      return true;
    }
  }
  ShowStatus("Ready");
  ShowError(
      "Problem calculating depth resolution",
      "Problem calculating the depth resolution from file " + ActiveFileName + "\r\n" + reason);
  return false;
}

// --- Opening a file ---------------------------------------------------------

bool TZorvikConnection::OpenDataFile(const std::string& FileName) {
  // The requested name stays here after a failure; on success Zorvik's own name replaces it, so
  // the log is later sought beside the file as Zorvik names it.
  ActiveFileName = FileName;
  SetBusy(true);
  bool opened = false;
  try {
    opened =
        Call(ZORVIK, "OpenAs", {pa::TVariant(FileName), pa::TVariant(std::int32_t{-1})}).AsBool();
    if (opened) ActiveFileName = Get(ZORVIK, "FileName").AsString();
  } catch (const EFailedCall&) {
    opened = false;
  }
  SetBusy(false);
  if (!opened) {
    ShowError("Problem opening file", "A problem occured opening file " + FileName + "." + "\r\n" +
                                          "The file could not be opened.");
    return false;
  }
  if (OnFileOpened) OnFileOpened();
  return true;
}
