/*
 * Creates, finds and frees the three experiment windows, whose global pointers serve as the
 * registry. The main window's library reaches them through the function table registered here, so
 * it needs no knowledge of the concrete classes.
 */
#include "gui/dialogs/ExperimentOptionsForms.h"

#include "gui/dialogs/DeadTimeForm.h"
#include "gui/dialogs/DetectorForm.h"
#include "gui/dialogs/GeometryForm.h"

namespace zorvik::gui {

TDetectorForm& TheDetectorForm() {
  if (DetectorForm == nullptr) new TDetectorForm;  // registers itself
  return *DetectorForm;
}

TZorvikForm* MakeExperimentForm(TExperimentForm Kind) {
  switch (Kind) {
    case TExperimentForm::DetectorType:
      return &TheDetectorForm();
    case TExperimentForm::DetectorGeometry:
      if (GeometryForm == nullptr) new TGeometryForm;
      return GeometryForm;
    case TExperimentForm::LiveTime:
      if (DeadTimeForm == nullptr) new TDeadTimeForm;
      return DeadTimeForm;
  }
  return nullptr;
}

// Unlike MakeExperimentForm this creates nothing; the result is null for a window not opened yet.
TZorvikForm* FindExperimentForm(TExperimentForm Kind) {
  switch (Kind) {
    case TExperimentForm::DetectorType:
      return DetectorForm;
    case TExperimentForm::DetectorGeometry:
      return GeometryForm;
    case TExperimentForm::LiveTime:
      return DeadTimeForm;
  }
  return nullptr;
}

void RegisterExperimentOptionForms() {
  TExperimentFormMakers makers;
  makers.Form = MakeExperimentForm;
  makers.Existing = FindExperimentForm;
  // Reading a sensitivity file creates the detector window if needed, as the reading is a method
  // of that window.
  makers.ReadSensitivityFile = [](const std::string& FileName, int Typ) {
    return TheDetectorForm().ReadSensitivityFile(FileName, Typ);
  };
  RegisterExperimentForms(makers);
}

void UnregisterExperimentOptionForms() {
  // The table is emptied first, so that no window can be requested through it while they are being
  // deleted.
  RegisterExperimentForms({});
  delete DetectorForm;
  delete GeometryForm;
  delete DeadTimeForm;
}

}  // namespace zorvik::gui
