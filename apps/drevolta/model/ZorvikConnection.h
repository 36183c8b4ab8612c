#pragma once
// The client side of a depth-resolution run in the main program: claiming a
// free Zorvik process through its automation classes, opening a data file
// in it, switching off what the calculation log cannot carry, running one
// calculation with only the log and reading the log into a TSimData.
//
// All calls go late-bound by member name and block until Zorvik answers.
// A call that fails or is lost (a server that ended) makes the operation a
// failure with a message box; nothing is thrown out of the class.

#include <functional>
#include <string>

#include "apps/drevolta/model/SimData.h"
#include "platform/StatusSink.h"
#include "platform/automation/Client.h"

// The mouse cursor of the owner's window: the hourglass while Zorvik works.
class TCursorSink {
 public:
  virtual ~TCursorSink() = default;
  virtual void SetBusy(bool Busy) = 0;
};

// Who claims the process and with which objects.
struct TZorvikClient {
  std::string Name = "Drevolta";  // written into OLEUser
  bool CreateSetup = true;        // the log viewer works without "Zorvik.Setup"
  int CreateTimeoutMs = 60000;    // for each creation
  int MaxPasses = 10;             // claimed processes passed over at most
};

class TZorvikConnection {
 public:
  using TAutoObject = zorvik::platform::automation::TAutoObject;

  explicit TZorvikConnection(TZorvikClient Client = {});
  ~TZorvikConnection();
  TZorvikConnection(const TZorvikConnection&) = delete;
  TZorvikConnection& operator=(const TZorvikConnection&) = delete;

  TAutoObject ZORVIK;  // "Zorvik.App"
  TAutoObject Setup, Calc, Target, Foil;
  TAutoObject Window;  // empty for a Zorvik of version 6.52 or lower
  double ZORVIKVersionNr = 0;
  // Set by the owner's abort command: a run does nothing while it is set.
  bool AbortCalculation = false;
  // Data file of the current document as Zorvik names it.
  std::string ActiveFileName;

  // Where status texts and the cursor go (not owned; none: not shown).
  zorvik::platform::StatusPanel* StatusPanel = nullptr;
  zorvik::platform::StatusPanel* StatusPanel2 = nullptr;
  TCursorSink* Cursor = nullptr;
  // The run after a successful open.
  std::function<void()> OnFileOpened;

  // Creates the objects until a process whose OLEUser is empty answers,
  // then claims it. False, with "Problem connecting to ZORVIK" and the
  // reason, when a creation fails or no free process is found in
  // Client.MaxPasses passes; no object is then held.
  bool Connect();
  // Releases every object; OLEUser is not cleared.
  void Disconnect();
  bool Connected() const { return !ZORVIK.Empty(); }

  // Version of Zorvik as a number ("." as separator); 1 for a text that is
  // no number or a failed call.
  double GetVersionNumber();
  // Whether any layer of a target, foil or window object has roughness;
  // false for an empty object.
  bool HasRoughness(const TAutoObject& Obj);
  // Switches off roughness, dual scattering, pile-up and the accurate
  // weighting of cross-sections, with a message for each; the changes stay
  // in Zorvik. False when a call failed.
  bool CheckAndAdjustInput();
  // One calculation to Depth (the whole spectrum for the largest double)
  // with only the log, and the depth resolutions of its log into Data. The
  // log and spectrum switches are restored on every path. True at once when
  // AbortCalculation is set; false, with a box and Data unchanged, when the
  // run or the reading of the log fails.
  bool CalculateDepthResolution(TSimData& Data, double Depth);
  // Opens FileName in Zorvik (the format by the extension), then runs
  // OnFileOpened. False with the box "Problem opening file" otherwise.
  bool OpenDataFile(const std::string& FileName);

  // The log beside a data file: "Zorvik.log" in its folder, or the one name
  // there that differs from it in case only.
  static std::string LogFileBeside(const std::string& DataFileName);

 private:
  void ShowStatus(const std::string& Text, const std::string& Text2 = {});
  void SetBusy(bool Busy);
  void CheckAndAdjust();
  void Release();

  TZorvikClient FClient;
};
