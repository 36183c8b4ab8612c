// The fit of the measured spectrum from the fit window: the settings are
// read from the window, the fit runs on the global model, and the chart
// shows the final simulation with the fitted values on every path.

#include <QAction>
#include <QApplication>
#include <exception>
#include <string>

#include "core/MessageDlgX.h"
#include "gui/main/ChangeHub.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SimulateCommands.h"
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
IFitSettings* FitSettings() { return dynamic_cast<IFitSettings*>(AppForm("FitForm")); }

}  // namespace

void TMainForm::CalculateFitClick() {
  IFitSettings* settings = FitSettings();
  if (!settings) return;
  TZorvikForm& w = settings->Form();
  w.show();
  w.raise();
  w.activateWindow();
}

bool TMainForm::FitSpectrum() {
  // 1. A fit started while one runs leaves the running one alone; it is
  // refused, as it fitted nothing.
  if (FittingSpectrum) return false;
  IFitSettings* settings = FitSettings();
  if (Busy() || !settings || !MessageDlgX || !::Regions) return false;
  // 2., 3.
  if (!ReactionsChoosen) ReactionsMenuClick();
  if (SimulateInputError()) return false;
  bool failed = true;
  std::string message;
  // Reduced chi-square before, for a fit that stops at its iteration limit.
  double chi2Before = 0, redBefore = -1;
  if (FRBSChart->ExpSeriesExists() && FRBSChart->SimSeriesExists()) Chi2(chi2Before, redBefore);
  // 6. The final simulation on every path, also when the fit raises; the
  // exception then goes on to the caller.
  const auto finish = [this] {
    FittingSpectrum = false;
    SimulateSpectrum();
    RunEnded();
  };
  try {
    // 4.
    FittingSpectrum = true;
    UpdateCommandStates();
    TWaitCursor cursor(true);
    TSpectrum spectrum;
    SeriesToSpectrum(FRBSChart->ExpSeries, &spectrum);
    // 5.
    double chi2 = 0;
    FitProgramModel(settings->CalibChecked(), settings->NdOChecked(), settings->RoughnessChecked(),
                    settings->CompositionChecked(), settings->LayerNr(), ::Regions->Chi2Evaluation,
                    spectrum, settings->MaxIterations(), settings->MaxError(),
                    settings->ShowErrorChecked(), 0, chi2, failed, message);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (failed && message == FitNotConverged)
    message = NotConvergedText(settings->MaxIterations(), redBefore,
                               FRBSChart->SimSeriesExists() ? ::Regions->Chi2Red : -1);
  if (failed) MessageDlgX->ShowWarning("Fit failed", message);
  // 7.
  return !failed;
}

void TMainForm::PerformFit(const TMessage&) {
  try {
    FitSpectrum();
  } catch (const std::exception& e) {
    if (MessageDlgX) MessageDlgX->ShowWarning("Fit failed", e.what());
  } catch (...) {
    if (MessageDlgX)
      MessageDlgX->ShowWarning("Fit failed",
                               "An unknown problem occured while fitting the spectrum.");
  }
  QApplication::beep();
  IFitSettings* settings = FitSettings();
  if (!settings) return;
  if (settings->CalibChecked()) SendMessageSetupChange(4);
  if (settings->NdOChecked()) SendMessageSetupChange(0);
  if (settings->CompositionChecked() || settings->RoughnessChecked()) SendMessageTargetChange(0);
}

void TMainForm::ConnectSpectrumCommands() {
  const auto wire = [this](const char* Path, auto Run) {
    QAction* a = MenuAction(Path);
    if (!a) return;
    connect(a, &QAction::triggered, this, [this, Run] {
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
