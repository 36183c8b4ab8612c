#include "gui/dialogs/Registration.h"

#include "gui/dialogs/CalcWindows.h"
#include "gui/dialogs/CrossSectionCalcForm.h"
#include "gui/dialogs/ExperimentOptionsForms.h"
#include "gui/dialogs/FitForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/KinematicsForm.h"
#include "gui/dialogs/ReactForm.h"
#include "gui/dialogs/SetupExperimentForm.h"
#include "gui/dialogs/TargetForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Help.h"

namespace zorvik::gui {

void RegisterDialogs() {
  RegisterFitFormMaker(MakeTFitForm);
  RegisterCalculatorFormGetters(
      [](QWidget* Owner, bool Create) -> TZorvikForm* {
        return Create ? &KinematikFormInstance(Owner) : KinematikForm;
      },
      [](QWidget* Owner, bool Create) -> TZorvikForm* {
        return Create ? &CrossSecFormInstance(Owner) : CrossSecForm;
      });
  SetHelpOpener([](const std::string& FormName, int Number) { ShowHelp(FormName, Number); });
  RegisterExperimentOptionForms();
  // Setup > Experiment
  RegisterSetupExperimentAccess({ShowSetupExperimentForm,
                                 [] {
                                   if (SetupExperimentForm) SetupExperimentForm->CloseForms();
                                 },
                                 []() -> TZorvikForm* { return SetupExperimentForm; }});
  // The calculation setup and the small calculators.
  RegisterCalcWindowOpeners({ShowSetupCalculation, ShowCalculationStopping, ShowParticlesSr,
                             ShowBeta, ShowPileupSubtract});
  RegisterTargetEditors(TargetEditorHooks());
  RegisterReactFormGetter([](QWidget* Owner) -> TZorvikForm* { return &ReactFormInstance(Owner); });
}

void UnregisterDialogs() {
  RegisterFitFormMaker(nullptr);
  RegisterCalculatorFormGetters(nullptr, nullptr);
  FreeKinematikForm();
  FreeCrossSecForm();
  SetHelpOpener(nullptr);
  UnregisterExperimentOptionForms();
  RegisterSetupExperimentAccess({});
  FreeSetupExperimentForm();
  RegisterCalcWindowOpeners({});
  FreeCalcWindows();
  RegisterTargetEditors({});
  RegisterReactFormGetter(nullptr);
  FreeReactForm();
}

}  // namespace zorvik::gui
