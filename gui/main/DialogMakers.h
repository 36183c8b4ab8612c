#pragma once
// The windows of the dialogs layer as this layer reaches them. The dialogs
// library lies above the main window's; at start-up it registers a maker
// for each window that the main window creates, and the main window holds
// that window through the small interface declared here.

#include <memory>

class QWidget;

namespace zorvik::gui {

class TZorvikForm;
struct TMessage;

// The fit settings window ("Fit"): what the fit command reads when it runs.
class IFitSettings {
 public:
  virtual ~IFitSettings() = default;

  // The window itself, to show it and to pass it the change messages.
  virtual TZorvikForm& Form() = 0;

  virtual int LayerNr() const = 0;        // 1-based layer of composition and roughness
  virtual int MaxIterations() const = 0;  // of the simplex
  virtual double MaxError() const = 0;    // the fit accuracy
  virtual bool CalibChecked() const = 0;  // "Energy calibration"
  virtual bool NdOChecked() const = 0;    // "Particles*sr"
  virtual bool CompositionChecked() const = 0;
  virtual bool RoughnessChecked() const = 0;
  virtual bool ShowErrorChecked() const = 0;  // "Calculate fit error"
  virtual void SetShowErrorChecked(bool Value) = 0;
};

using TFitFormMaker = std::unique_ptr<IFitSettings> (*)(QWidget* Owner);
// Null unregisters.
void RegisterFitFormMaker(TFitFormMaker Maker);
// A new fit window, owned by the caller; null when no maker is registered.
std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner = nullptr);

// The calculators of the Calculate menu, "Calculation of Kinematics" and
// "Calculation of Cross-sections": one window each for the whole run, owned
// by the dialogs. A getter gives the window, creating it hidden with Owner
// on first use when Create is set; null while it does not exist or no
// getter is registered.
using TCalculatorFormGetter = TZorvikForm* (*)(QWidget* Owner, bool Create);
// Null unregisters.
void RegisterCalculatorFormGetters(TCalculatorFormGetter Kinematik, TCalculatorFormGetter CrossSec);
TZorvikForm* KinematikFormWindow(QWidget* Owner = nullptr, bool Create = true);
TZorvikForm* CrossSecFormWindow(QWidget* Owner = nullptr, bool Create = true);
bool CalculatorFormsRegistered();
// The experiment dialog "Setup: Experiment" (menu Setup > Experiment): one
// window of the dialogs layer, created on first use and kept.
struct TSetupExperimentAccess {
  void (*Show)() = nullptr;            // shows it over the global model
  void (*CloseForms)() = nullptr;      // closes it and its sub-dialogs
  TZorvikForm* (*Window)() = nullptr;  // the window; null before its first use
};
// An empty record unregisters.
void RegisterSetupExperimentAccess(const TSetupExperimentAccess& Access);
// Each does nothing (null) without a registered dialog.
void ShowSetupExperiment();
void CloseSetupExperimentForms();
TZorvikForm* SetupExperimentWindow();
bool SetupExperimentRegistered();

}  // namespace zorvik::gui

namespace zorvik::gui {

// The calculation setup ("Setup > Calculation", also on one of its pages:
// 0 "Parameter" .. 4 "Roughness", -1 keeps the page) and the calculators
// of stopping, particles*sr, the exit angle and the pile-up subtraction.
// Each opener creates its window on first use and shows it; a null opener
// does nothing.
struct TCalcWindowOpeners {
  void (*ShowSetupCalculation)(int Page) = nullptr;
  void (*ShowCalculationStopping)() = nullptr;
  void (*ShowParticlesSr)() = nullptr;
  void (*ShowBeta)() = nullptr;
  void (*ShowPileupSubtract)() = nullptr;
};
// Empty openers unregister.
void RegisterCalcWindowOpeners(const TCalcWindowOpeners& Openers);
const TCalcWindowOpeners& CalcWindowOpeners();
// The layer-stack editors ("Target", "Foil", "Window" and the target of the
// outgoing path; Kind as TTargetType 0..3). Unset hooks do nothing.
struct TTargetEditorHooks {
  // Creates the kind's editor when needed and shows it.
  void (*Show)(int Kind) = nullptr;
  // The kind's editor, created hidden when Make; null when there is none.
  TZorvikForm* (*Editor)(int Kind, bool Make) = nullptr;
  // The target editor exists and its target holds only elements it held
  // when the editor was shown.
  bool (*HasOldElements)() = nullptr;
  // WM_TARGETSUMMARYCLOSE, handed to the target, foil and window editors.
  void (*TargetSummaryClose)(const TMessage& Msg) = nullptr;
  // Closes the target, foil and window editors and their windows.
  void (*CloseAll)() = nullptr;
};
// Empty hooks unregister.
void RegisterTargetEditors(const TTargetEditorHooks& Hooks);
const TTargetEditorHooks& TargetEditors();

}  // namespace zorvik::gui

#include <functional>

namespace zorvik::gui {

// The Reactions dialog (modal, one window created on first use over the
// global list of cross-sections). The dialogs register the getter of the
// window; RunReactionsDialog shows it and gives its modal result.
using TReactFormGetter = TZorvikForm* (*)(QWidget* Owner);
// Null unregisters.
void RegisterReactFormGetter(TReactFormGetter Getter);
inline constexpr char ReactionsWithoutDisplayText[] =
    "The Reactions dialog cannot be shown without a display.";
// A test's answer to a modal dialog: it runs once the dialog is shown
// modally and ends it (OK, Cancel); an empty function removes it.
using TModalDialogAnswer = std::function<void(TZorvikForm& Dialog)>;
void SetReactionsDialogAnswer(TModalDialogAnswer Answer);
// The dialog's modal result (mrOk, mrCancel). Where no user could see it
// (no dialog registered, a hidden main window of an automation server, the
// "offscreen" or "minimal" platform without a test's answer) nothing is
// shown, the message object's last message becomes
// ReactionsWithoutDisplayText and the result is mrCancel.
int RunReactionsDialog(QWidget* Owner);

}  // namespace zorvik::gui
