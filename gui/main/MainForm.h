#pragma once
// The main window: the frame of the program with its menus, tool bar,
// spectrum chart, gamma-line text and status bar. It holds the open
// document's state (its file name, whether it was saved, whether reactions
// were chosen), switches between particle spectra and gamma lines, empties,
// opens and saves the document, runs a simulation and receives the change
// messages of the other windows.
//
// Every menu item is an action found by its menu path, the captions without
// their "&" joined by " > " ("Calculate > Calculate spectrum"); the items of
// commands this window does not run yet are disabled until their windows
// connect them.

#include <QList>
#include <QPointer>
#include <QUrl>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/main/ChangeHub.h"
#include "gui/main/Commands.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/ZorvikForm.h"

struct TIDFObjects;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QImage;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPainter;
class QPrinter;
class QStackedLayout;
class QStatusBar;
class QToolBar;

struct TIDFParameters;
class TListOfSpectra;
class TSpectrumGraphic;

namespace zorvik::gui {

class TRBSChart;
class TStream;
class TWaitCursor;

class TMainForm : public TZorvikForm, public TMainFormState, private TCommandView {
  Q_OBJECT

 public:
  // FormCreate.
  explicit TMainForm(QWidget* AOwner = nullptr);
  // FormDestroy.
  ~TMainForm() override;

  const std::string& ZVKFileName() const { return FZVKFileName; }
  void SetZVKFileName(const std::string& Value);
  // "ZORVIK", "/PIGE" in mode 1, " - " and the document's path shortened in
  // its middle to fit the window's width.
  void SetCaption();

  int GetSimulationMode() const;
  void SetSimulationMode(int Value);
  void UpdatePIGEMemo();
  // Empties the document; the simulation mode stays.
  void Reset();

  void SetCustomScaling(int OldDPI, int NewDPI) override;

  // The Close item of the window menu, kept for the automation interface.
  void SetCloseButtonEnabled(bool Value);
  bool CloseButtonEnabled() const { return FCloseButtonEnabled; }
  // Below the other windows, without moving or sizing.
  void BringToRear();
  // How often the window was sent below the others.
  int BroughtToRear() const { return FBroughtToRear; }

  // Write the default settings, or delete this version's settings, then
  // end the program.
  void PerformRegister();
  void PerformUnregister();
  // The program was told to end (REGISTER, UNREGISTER).
  bool TerminateRequested() const { return FTerminateRequested; }

  // --- Document commands
  void FileNewClick();
  void FileOpenClick();
  void FileSaveClick();
  void FileSaveAsClick();
  void FileExitClick();
  // FileType -1 decides by the extension, 0 legacy, 1 IDF, 2 the program's XML.
  bool OpenZVKFile(const std::string& FileName, int FileType);
  bool SaveZVKFile(const std::string& FileName);
  // The save-changes question, also when boxes are off; Yes saves first.
  // The answer: 6 Yes, 7 No, 2 Cancel.
  int QuerySaveCurrentFile();

  // --- Documents in memory and streams, dropped files, thumbnails
  // (MainFormDocuments.cpp). FileType 0 legacy, 1 IDF, 2 the program's XML;
  // a document that cannot be read leaves the open one as it was.
  bool OpenZVKString(const std::string& S, int FileType);
  bool OpenZVKStream(const std::shared_ptr<TStream>& Stream, int FileType);
  // The document as the program's XML text; "" on failure. Name, saved flag
  // and log folder stay.
  bool SaveZVKString(std::string& S);
  // A new memory stream holding the text; null on failure.
  bool SaveZVKStream(std::shared_ptr<TStream>& Stream);
  // Files dropped on the window: the first local file is opened after the
  // save-changes question.
  void WMDROPFILES(const QList<QUrl>& Urls);
  // The chart (mode 0) or the gamma-line text (mode 1) at most W pixels wide.
  void MakeThumbnail(QImage& Image, int W);
  // As a BMP file; a failure is reported and leaves an old file intact.
  void SaveThumbnailAs(const std::string& FileName, int W);
  // The BMP file's bytes; nullopt when there is no picture.
  void GetThumbnailAsVariant(std::optional<std::vector<std::uint8_t>>& V, int W);

  // --- Simulation: the commands run the engine; the window shows it.
  TCommands& Commands() { return *FCommands; }
  void CalculateSpectrumClick();
  // The simulation with the current model into the chart; false when the
  // engine failed.
  bool SimulateSpectrum() { return FCommands->SimulateSpectrum(); }
  void SimulatedSpectraToSeries(bool WithElements);
  void SeriesToSimulatedSpectra(bool WithElements);
  void AbortCalculationClick();
  // MainFormSimulate.cpp.
  void CalculateSpectrumFastClick();
  // Every failed check before a run in one box; true when the input is invalid.
  bool SimulateInputError() { return FCommands->InputError(); }
  void ReactionsMenuClick();
  bool CreateAndSelectCrSecs();
  bool CreateListOfCrSecs();
  // False when the command stops: a lock wait ended by Esc or failed.
  bool CreateMorvantisCrSecs();
  void OptionsCreateReactionListClick();
  void Chi2(double& Chi2Value, double& Chi2Norm);
  void ShowChi2();
  void MaxDifference(double& Difference, int& Channel);
  void ShowMaxDifference();
  void CheckInputClick();
  // The dual-scattering background of the current model into its series;
  // AddToSpectrum adds it to the simulated series too.
  bool CalculateDSBackground(bool AddToSpectrum) {
    return FCommands->CalculateDSBackground(AddToSpectrum);
  }

  // --- Fit, pile-up, smoothing and resize (MainFormFit.cpp, MainFormPileup.cpp)
  // Calculate > Fit spectrum...: shows the fit window.
  void CalculateFitClick();
  // The fit with the fit window's settings (TCommands::FitSpectrum).
  bool FitSpectrum() { return FCommands->FitSpectrum(); }
  // WM_FITPERFORM, WM_PILEUPCALCULATE and WM_SMOOTHCHANGE.
  void PerformFit(const TMessage& Msg);
  void DoPileup(const TMessage& Msg);
  void SmoothChange(const TMessage& Msg);
  // The pile-up of the simulated spectrum; false when an exception occurred.
  bool CalculatePileup();
  // The pile-up contained in the measured spectrum, shown as the pile-up series.
  void CalculatePileupExp();
  // The measured spectrum minus the pile-up series, which is hidden.
  void SubtractPileup();
  void ToolsResizeSpectrumClick();
  // The measured spectrum re-binned onto NumChannels channels (1..8193;
  // anything else does nothing), with the calibration, axes, regions and
  // tool windows following when asked.
  void ResizeSpectrum(int NumChannels, bool ResizeCalibration);

  // --- Spectrum output (MainFormSpectrumFiles.cpp)
  bool WriteDataFile(const std::string& FileName, bool WriteChannelNumbers, bool WriteEnergies,
                     bool WriteExpData, bool WriteExpSmoothData, bool WriteSimData,
                     bool WriteElementData, bool WritePileupData);
  void FileWriteDataClick();
  void EditCopyDataClick();
  void EditCopyPageClick();
  void FilePrintClick();

  // --- Shown spectra and their menu items
  void SetExpSpectrumActive(bool Value);
  void SetSimSpectrumActive(bool Value);
  void SetPileupSpectrumActive(bool Value);
  void SetSmoothedSpectrumActive(bool Value);
  void SetElementSpectraActive(bool Value);
  void SetIsotopeSpectraActive(bool Value);
  void SetSpectraActive(bool Exp, bool Sim, bool Pileup, bool Smoothed, bool Element, bool Isotope);
  void SetExpSpectrumEnabled();
  void SetSimSpectrumEnabled();
  void SetSmoothedSpectrumEnabled();
  void SetElementSpectraEnabled();
  void SetIsotopeSpectraEnabled();
  void SetSpectraEnabled();
  void ResetShowSpectra();
  bool AutoScaling() const;
  void SetAutoScaling(bool Value);

  // --- Hubs that the tool windows and the editors join.
  // Refreshes the open spectrum tool windows from the chart.
  void UpdateSpectrumForms();
  // Closes the document's editors before the document is replaced.
  void CloseForms();
  // The tool windows and editors join under their globals' names; an empty
  // function leaves.
  static void SetSpectrumForm(const std::string& Name, std::function<void(TRBSChart&)> Refresh);
  static void SetDocumentEditorCloser(const std::string& Name, std::function<void()> Close);

  // A change message of another window (posted or sent).
  void ProcessChange(const TMessage& Msg);

  // Enables the commands by the document and the busy state; an action
  // joined with GuardWhileBusy is enabled only while no run goes on.
  void UpdateCommandStates();
  void GuardWhileBusy(QAction* Action);

  // The action of a menu path, null when there is none.
  QAction* MenuAction(const QString& Path) const;
  QMenu* Menu(const QString& Path) const;
  QStringList MenuPaths() const;

  TRBSChart* RBSChart() const { return FRBSChart; }
  QMainWindow* Frame() const { return FFrame; }
  QMenuBar* MainMenu1() const { return FMainMenu; }
  QToolBar* ToolBar() const { return FToolBar; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  QLabel* StatusBarPanel(int Index) const {
    return FPanelLabels.at(static_cast<std::size_t>(Index));
  }
  QPlainTextEdit* PIGEMemo() const { return FPIGEMemo; }

  // The actions this window runs, and those that its tool buttons share.
  QAction* FileNew = nullptr;
  QAction* FileOpen = nullptr;
  QAction* FileSave = nullptr;
  QAction* FileSaveAs = nullptr;
  QAction* FileExit = nullptr;
  QAction* CalculateSpectrumItem = nullptr;
  QAction* CalculateSpectrumFastItem = nullptr;
  QAction* AbortCalculationItem = nullptr;
  QAction* AutoScalingItem = nullptr;
  QAction* ShowExpSpectrumItem = nullptr;
  QAction* ShowSmoothedSpectrumItem = nullptr;
  QAction* ShowSimSpectrumItem = nullptr;
  QAction* ShowElementSpectraItem = nullptr;
  QAction* ShowIsotopeSpectraItem = nullptr;
  QAction* ASCIIToolButton = nullptr;
  QAction* CAMToolButton = nullptr;
  QAction* UserToolButton = nullptr;
  QAction* FitToolButton = nullptr;

 protected:
  bool event(QEvent* Event) override;
  // FormShow.
  void showEvent(QShowEvent* Event) override;
  // FormCloseQuery.
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  class TPanel;
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  QAction* AddItem(QMenu* Menu, const QString& Path, const QString& Caption,
                   const QKeySequence& Shortcut = {});
  QMenu* AddMenu(QMenu* Parent, const QString& Path, const QString& Caption);
  bool AskSaveChanges(bool Forced);
  void AfterOpen(const std::string& FileName, const TIDFParameters& View);
  // A reader's view state: empty spectra, the look of Chart, axes unset.
  void PrepareRead(TIDFParameters& P, TSpectrumGraphic& Graphic, TListOfSpectra& Spectra,
                   const TRBSChart& Chart) const;
  // The document for a writer, with the chart's spectra and look.
  TIDFParameters DocumentToWrite(TListOfSpectra& Spectra, TSpectrumGraphic& Graphic) const;
  // TCommandView: what the commands show.
  TMainFormState& RunState() override { return *this; }
  void ChooseReactions() override { ReactionsMenuClick(); }
  void RunStateChanged() override { UpdateCommandStates(); }
  void ShowWaitCursor(bool On) override;
  std::vector<int> ShownElementZ() override;
  void ShownToSimulated() override { SeriesToSimulatedSpectra(true); }
  void ShowSimulated() override;
  void ShowDSBackground(const TSpectrum& Background, bool AddToSpectrum) override;
  void GammaLinesChanged() override { UpdatePIGEMemo(); }
  bool MeasuredSpectrum(TSpectrum& S) override;
  bool ShownChi2(double& Chi2Value, double& Chi2Red) override;
  bool ShownCounts(std::vector<double>& Measured, std::vector<double>& Simulated) override;
  std::optional<TFitSettings> FitSettings(bool ErrorsOff) override;
  void RunFinished() override;
  void RunEnded() override;
  void FocusForClient() override;
  // The actions of the fit, pile-up, resize and output commands.
  void ConnectSpectrumCommands();
  // The parts of a printout, drawn by one painter into one job; the graph
  // begins a page of its own after what was printed before.
  bool PrintConditions(QPainter& Painter, QPrinter& Printer);
  bool PrintGraph(QPainter& Painter, QPrinter& Printer, bool NewPage);
  TLockWaitHooks LockWaitHooks();
  void FormShow();

  std::unique_ptr<TCommands> FCommands;
  // The wait cursors of the commands, innermost last.
  std::vector<std::unique_ptr<TWaitCursor>> FWaitCursors;
  std::string FZVKFileName;
  QMainWindow* FFrame = nullptr;
  QMenuBar* FMainMenu = nullptr;
  QToolBar* FToolBar = nullptr;
  TRBSChart* FRBSChart = nullptr;
  QPlainTextEdit* FPIGEMemo = nullptr;
  QStackedLayout* FClientStack = nullptr;
  QStatusBar* FStatusBar = nullptr;
  std::array<QLabel*, 4> FPanelLabels{};
  std::array<std::unique_ptr<TPanel>, 3> FPanels;
  std::map<QString, QAction*> FActions;
  std::map<QString, QMenu*> FMenus;
  std::vector<QPointer<QAction>> FGuarded;
  TDeferredEffects FDeferred;
  bool FCloseButtonEnabled = true;
  int FBroughtToRear = 0;
  bool FTerminateRequested = false;
  bool FCloseAfterRun = false;
  bool FShownOnce = false;
};

// The document named last on the command line ("" when the last argument
// is a switch).
std::string DocumentArgument(const std::vector<std::string>& Args);

// The program's main window; null outside its life.
extern TMainForm* MainForm;

// Whether automation objects are in use (set by the serving program); a
// close of the main window then asks first.
extern bool (*AutomationObjectsInUse)();

// A document read into objects of its own replaces the global model.
void TakeModel(const TIDFObjects& Read);

}  // namespace zorvik::gui
