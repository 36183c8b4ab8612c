#include "gui/main/DialogMakers.h"

namespace zorvik::gui {

namespace {

TFitFormMaker FitFormMaker = nullptr;
TSetupExperimentAccess SetupExperiment;

}  // namespace

void RegisterFitFormMaker(TFitFormMaker Maker) { FitFormMaker = Maker; }

std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner) {
  return FitFormMaker ? FitFormMaker(Owner) : nullptr;
}

void RegisterSetupExperimentAccess(const TSetupExperimentAccess& Access) {
  SetupExperiment = Access;
}

void ShowSetupExperiment() {
  if (SetupExperiment.Show) SetupExperiment.Show();
}

void CloseSetupExperimentForms() {
  if (SetupExperiment.CloseForms) SetupExperiment.CloseForms();
}

TZorvikForm* SetupExperimentWindow() {
  return SetupExperiment.Window ? SetupExperiment.Window() : nullptr;
}

}  // namespace zorvik::gui
