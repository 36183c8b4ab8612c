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
};

using TFitFormMaker = std::unique_ptr<IFitSettings> (*)(QWidget* Owner);
// Null unregisters.
void RegisterFitFormMaker(TFitFormMaker Maker);
// A new fit window, owned by the caller; null when no maker is registered.
std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner = nullptr);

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
