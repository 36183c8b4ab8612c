#pragma once
// The user's guide: a PDF file in the manual folder, opened with the
// desktop's viewer at a named destination. Which destination belongs to which
// window comes from "destination.txt" beside the guide, in records of three
// lines (a comment, the window's component name, the destination); the n-th
// record of a window is its destination number n.
//
// The viewer is an outside program started with an argument vector, never
// through a shell, and not waited for. By default it is "xdg-open <guide>",
// which opens the guide at its first page. The setting "PDF Viewer" of the
// settings key may name a command instead, for example
//   evince --page-index={page} --named-dest={dest} {file}
// It is split into arguments at blanks once; each argument then has its
// placeholders filled, and an argument whose placeholder has no value
// (page below 0, no destination) is left out.

#include <functional>
#include <map>
#include <string>
#include <vector>

class QTextStream;

namespace zorvik::gui {

// The guide and its destination list in the manual folder.
std::string UsersGuideFileName();    // Path.ManualPath + "ZORVIK-Users-Guide.pdf"
std::string DestinationsFileName();  // Path.ManualPath + "destination.txt"

// --- Destinations -----------------------------------------------------------

// One record: the ignored line, then the key and the value, both trimmed
// (empty past the end of the stream).
void ReadItem(QTextStream& Reader, std::string& Key, std::string& Value);

// The list in memory: key "FitForm 1", "FitForm 2", ... to destination.
class THelpDestinations {
 public:
  // Empties the list and reads the file (UTF-8, or UTF-16 with a byte-order
  // mark). False when the file cannot be opened; the list then stays empty.
  bool ReadHelpDestinationsFile(const std::string& FileName);
  // The destination of window Topic, number Number; the file is read when
  // the list is empty, so a file that was missing is found by a later call.
  std::string GetHelpDestination(const std::string& FileName, const std::string& Topic, int Number);
  bool Empty() const { return FItems.empty(); }
  void Clear() { FItems.clear(); }

 private:
  std::map<std::string, std::string> FItems;
};

// The program's list; null outside Initialization .. Finalization.
extern THelpDestinations* HelpDestinations;
void HelpInitialization();  // also makes ShowHelp the Help of the data-file dialogs
void HelpFinalization();

// Through the program's list ("" without one).
std::string GetHelpDestination(const std::string& FileName, const std::string& Topic, int Number);

// --- Viewer -----------------------------------------------------------------

// Starts a program (a path or a name searched in PATH) with its arguments
// (argument 0 is the program) and does not wait for it. False with the
// system's error number when it cannot be started. Tests replace it.
using TViewerStarter = std::function<bool(const std::string& Program,
                                          const std::vector<std::string>& Args, int& ErrorCode)>;
void SetViewerStarter(TViewerStarter Starter);  // empty: the process runner
bool StartViewer(const std::string& Program, const std::vector<std::string>& Args, int& ErrorCode);

// The viewer command of the settings ("" for the default).
std::string PDFViewerCommand();
// The argument vector (argument 0 the program) for the guide FileName.
// NamedDest with control characters is dropped.
std::vector<std::string> ViewerArguments(const std::string& Command, const std::string& FileName,
                                         int Page, const std::string& NamedDest);

// Starts the viewer on FileName at Page (when >= 0) or NamedDest (when not
// empty). A failed start shows "Problem opening PDF viewer" and returns false.
bool OpenPDF_GeneralEx(const std::string& FileName, int Page, const std::string& NamedDest);
// The same; a failure is followed by "Unable to open PDF file".
void OpenPDF(const std::string& FileName, int Page, const std::string& NamedDest);

// The Help button of window FormName: the guide at its destination Number.
void ShowHelp(const std::string& FormName, int Number = 1);

}  // namespace zorvik::gui
