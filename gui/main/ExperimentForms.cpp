/*
 * Forwards requests for the experiment windows through a table of function pointers, which starts
 * out empty and is replaced as a whole by registration. While a pointer is null, its lookup gives
 * null, showing a window does nothing and reading a file gives false.
 */
#include "gui/main/ExperimentForms.h"

#include "gui/main/ZorvikForm.h"

namespace zorvik::gui {

namespace {

TExperimentFormMakers Makers;

}  // namespace

void RegisterExperimentForms(const TExperimentFormMakers& AMakers) { Makers = AMakers; }

bool ExperimentFormsRegistered() { return Makers.Form != nullptr; }

TZorvikForm* ExperimentForm(TExperimentForm Kind) {
  return Makers.Form ? Makers.Form(Kind) : nullptr;
}

TZorvikForm* ExistingExperimentForm(TExperimentForm Kind) {
  return Makers.Existing ? Makers.Existing(Kind) : nullptr;
}

void ShowExperimentForm(TExperimentForm Kind) {
  TZorvikForm* form = ExperimentForm(Kind);
  if (form == nullptr) return;
  form->show();
  form->raise();
  form->activateWindow();
}

bool ReadSensitivityFile(const std::string& FileName, int Typ) {
  return Makers.ReadSensitivityFile && Makers.ReadSensitivityFile(FileName, Typ);
}

}  // namespace zorvik::gui
