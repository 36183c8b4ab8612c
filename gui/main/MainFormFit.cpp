// The fit's side of the main window: the fit window shown, its settings
// and the measured spectrum handed to the fit command, and the change
// messages after a fit of the menu.

#include <QAction>
#include <QApplication>
#include <exception>
#include <string>

#include "core/MessageDlgX.h"
#include "gui/main/ChangeHub.h"
#include "gui/main/Commands.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/ZorvikForm.h"
#include "simulation/Fit.h"
#include "simulation/Globals.h"
#include "simulation/ProgramFit.h"
#include "simulation/Regions.h"
#include "simulation/Spectrum.h"

namespace zorvik::gui {

namespace {

// The fit window created at start-up; null without one.
IFitSettings* FitWindow() { return dynamic_cast<IFitSettings*>(AppForm("FitForm")); }

}  // namespace

void TMainForm::CalculateFitClick() {
  // The pointer is null both when no such form is found and when the form does not implement
  // IFitSettings; the command then does nothing.
  IFitSettings* settings = FitWindow();
  if (!settings) return;
  TZorvikForm& w = settings->Form();
  w.show();
  w.raise();
  w.activateWindow();
}

std::optional<TFitSettings> TMainForm::FitSettings(bool ErrorsOff) {
  IFitSettings* window = FitWindow();
  if (!window) return std::nullopt;
  // The window shows what the fit computes.
  if (ErrorsOff) window->SetShowErrorChecked(false);
  TFitSettings s;
  s.EnergyCalibration = window->CalibChecked();
  s.ParticlesSr = window->NdOChecked();
  s.LayerRoughness = window->RoughnessChecked();
  s.LayerComposition = window->CompositionChecked();
  s.LayerNr = window->LayerNr();
  s.MaxIterations = window->MaxIterations();
  s.MaxError = window->MaxError();
  // Read after the ErrorsOff step above, so the settings carry what the window's box shows at that
  // moment.
  s.CalculateErrors = window->ShowErrorChecked();
  return s;
}

bool TMainForm::MeasuredSpectrum(TSpectrum& S) {
  // S goes through the conversion whether or not measured data exist; callers must go by the
  // return value, not by the contents of S.
  SeriesToSpectrum(FRBSChart->ExpSeries, &S);
  return FRBSChart->ExpSeriesExists();
}

bool TMainForm::ShownChi2(double& Chi2Value, double& Chi2Red) {
  // Chi2 needs the regions and both series. When one is missing, the two results are left as the
  // caller had them.
  if (!::Regions || !FRBSChart->ExpSeriesExists() || !FRBSChart->SimSeriesExists()) return false;
  Chi2(Chi2Value, Chi2Red);
  return true;
}

void TMainForm::FocusForClient() {
  if (isVisible()) setFocus();
}

// Exceptions from the fit end here as a warning. The beep and the change messages follow in either
// case, and they go by the boxes ticked in the fit window, not by the fit's result.
void TMainForm::PerformFit(const TMessage&) {
  try {
    FCommands->FitSpectrum();
  } catch (const std::exception& e) {
    if (MessageDlgX) MessageDlgX->ShowWarning("Fit failed", e.what());
  } catch (...) {
    if (MessageDlgX)
      MessageDlgX->ShowWarning("Fit failed",
                               "An unknown problem occured while fitting the spectrum.");
  }
  QApplication::beep();
  IFitSettings* settings = FitWindow();
  if (!settings) return;
  if (settings->CalibChecked()) SendMessageSetupChange(4);
  if (settings->NdOChecked()) SendMessageSetupChange(0);
  // Composition and roughness both belong to the target, so they share one message. With
  // calibration, composition and roughness ticked, two messages go out: one setup change with 4
  // and one target change.
  if (settings->CompositionChecked() || settings->RoughnessChecked()) SendMessageTargetChange(0);
}

void TMainForm::ConnectSpectrumCommands() {
  // Joins a menu path to a member function. A path without an action is skipped silently, so the
  // texts below must match the menu captions exactly, dots included.
  const auto wire = [this](const char* Path, auto Run) {
    QAction* a = MenuAction(Path);
    if (!a) return;
    connect(a, &QAction::triggered, this, [this, Run] {
      // The action is also disabled during a run by GuardWhileBusy; this test at the moment of
      // triggering covers a trigger that comes while the action is still enabled.
      if (!Busy()) (this->*Run)();
    });
    GuardWhileBusy(a);
  };
  wire("Calculate > Fit spectrum...", &TMainForm::CalculateFitClick);
  wire("Tools > Resize experimental spectrum...", &TMainForm::ToolsResizeSpectrumClick);
  wire("File > Write spectrum data...", &TMainForm::FileWriteDataClick);
  wire("File > Print...", &TMainForm::FilePrintClick);
  wire("Edit > Copy data", &TMainForm::EditCopyDataClick);
  wire("Edit > Copy page", &TMainForm::EditCopyPageClick);
}

}  // namespace zorvik::gui
