#include "gui/dialogs/Registration.h"

#include "gui/dialogs/FitForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/SetupExperimentForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Help.h"

namespace zorvik::gui {

void RegisterDialogs() {
  RegisterFitFormMaker(MakeTFitForm);
  SetHelpOpener([](const std::string& FormName, int Number) { ShowHelp(FormName, Number); });
  // Setup > Experiment
  RegisterSetupExperimentAccess({ShowSetupExperimentForm,
                                 [] {
                                   if (SetupExperimentForm) SetupExperimentForm->CloseForms();
                                 },
                                 []() -> TZorvikForm* { return SetupExperimentForm; }});
}

void UnregisterDialogs() {
  RegisterFitFormMaker(nullptr);
  SetHelpOpener(nullptr);
  RegisterSetupExperimentAccess({});
  FreeSetupExperimentForm();
}

}  // namespace zorvik::gui
