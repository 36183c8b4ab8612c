#pragma once
// What the main window decides without a widget: the switches of the
// command line, the wait of the start-up window, the caption, the gamma-line
// text, the file types of the open and save dialogs, the answers to the
// save-changes question, the one busy state that every command reads and
// the document's flags.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Modes.h"

class TPIGEList;

namespace zorvik::gui {

// The document's two flags and the process's automation identity.
// ReactionsChoosen: reactions were chosen for the current document.
// DataSaved: the document has no unsaved changes.
extern bool ReactionsChoosen;
extern bool DataSaved;
// "User" when the program runs normally, "" as automation server.
extern std::string OLEUser;
// Pixels per inch of the screen when the main window was created.
extern int InitialDPI;

// The switches of a command line: "-" or "/" and the word in any case,
// anywhere after the program; the document is the last argument when it is
// no switch (an absolute path begins with "/" too, so only "/" with a
// switch word counts as a switch).
struct TStartOptions {
  bool Server = false;  // EMBEDDING or AUTOMATION
  bool Register = false;
  bool Unregister = false;
  bool PIGE = false;
  bool Timing = false;
  std::string DocumentName;
  // No start-up window for a server and for the installer runs.
  bool ShowStartUp() const { return !Server && !Register && !Unregister; }
  // The installer runs work minimised and end at once.
  bool Minimised() const { return Register || Unregister; }
};
TStartOptions ReadStartOptions(const std::vector<std::string>& Args);

// Milliseconds the start-up window still waits when it hides after
// ShowTime ms: up to 2000 ms in all, never for an automation server.
std::uint32_t StartUpWaitTime(std::uint32_t ShowTime, bool Server);

// "ZORVIK", "ZORVIK/PIGE" in mode 1.
std::string CaptionProgramPart(TSimulationMode SimulationMode);

// The lines of the gamma-line text.
std::vector<std::string> PIGEMemoLines(const TPIGEList& List);

// File type of the open dialog's chosen filter (1-based): 2 -> 2, 3 -> 0,
// 4 -> 1, anything else -1 (decide by the extension).
int OpenDialogFileType(int FilterIndex);
// The name chosen in the save dialog with the extension of its filter:
// 1 the program's XML file, 2 the IBA data format.
std::string SaveDialogFileName(const std::string& FileName, int FilterIndex);

// The filters of the document dialogs.
extern const char* const OpenDocumentFilter;
extern const char* const SaveDocumentFilter;

// What a command that would replace or end the document does after the
// save-changes question (6 Yes, 7 No, 2 Cancel). Yes goes on only when the
// save left the document saved: a failed or cancelled save keeps it.
enum class TSaveQueryAction { GoOn, Stop, Save };
TSaveQueryAction SaveQueryAction(bool Saved, int Answer);

// The main window's state apart from its controls.
class TMainFormState {
 public:
  bool ShowDualScatteringWarningAgain = true;
  bool ShowTiming = false;
  // A simulation starts from empty spectra; false adds to those shown.
  bool DeleteSpectrumOnCalculate = true;
  bool CalculatingSpectrum = false;  // simulation, pile-up, dual scattering
  bool FittingSpectrum = false;
  bool PileupRunning = false;
  bool SpectrumChanged = false;

  // The one busy state: an engine run uses the model and the spectra.
  // CalculatingSpectrum alone is false between the simulations of a fit.
  bool Busy() const { return CalculatingSpectrum || FittingSpectrum || PileupRunning; }
  // New, Open, Save, Save as, Exit, the imports and the editors of the
  // document wait for the run's end; Abort stays.
  bool DocumentCommandsEnabled() const { return !Busy(); }
  // Without chosen reactions a run asks for them first.
  bool CalculateEnabled() const { return !Busy(); }

  // The flags of a new document.
  void ResetDocumentFlags();
};

}  // namespace zorvik::gui
