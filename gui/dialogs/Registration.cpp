/*
 * Connects the dialogs to the main window's library by handing it functions that create, find or
 * open them, so that the library needs no direct knowledge of the dialog classes. RegisterDialogs
 * installs these hooks and UnregisterDialogs replaces them with empty ones and frees windows. The
 * two mirror each other, so a hook added to one needs its counterpart in the other.
 */
#include "gui/dialogs/Registration.h"

#include "gui/dialogs/CalcWindows.h"
#include "gui/dialogs/CalculationStoppingForm.h"
#include "gui/dialogs/CrossSectionCalcForm.h"
#include "gui/dialogs/DeadTimeForm.h"
#include "gui/dialogs/ESpreadForm.h"
#include "gui/dialogs/ExperimentOptionsForms.h"
#include "gui/dialogs/FitForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/IsotopeForm.h"
#include "gui/dialogs/KinematicsForm.h"
#include "gui/dialogs/LayerPropertyForm.h"
#include "gui/dialogs/PileupSubtractForm.h"
#include "gui/dialogs/ReactForm.h"
#include "gui/dialogs/SetupCalculationForm.h"
#include "gui/dialogs/SetupExperimentForm.h"
#include "gui/dialogs/TargetForm.h"
#include "gui/main/ChangeHub.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Help.h"

namespace zorvik::gui {

namespace {

// The windows the main window's change messages reach, by their globals.
void RegisterAppForms(bool Join) {
  // The lambda keeps the address of the global pointer, not its present value. A window created,
  // freed or replaced after registration is therefore found correctly at the time of each message,
  // and a null global is passed on as null.
  const auto join = [Join](const char* Name, auto* const* Global) {
    if (Join)
      RegisterAppForm(Name, [Global]() -> TZorvikForm* { return *Global; });
    else
      UnregisterAppForm(Name);
  };
  join("SetupExperimentForm", &SetupExperimentForm);
  join("ESpreadForm", &ESpreadForm);
  join("DeadTimeForm", &DeadTimeForm);
  join("SetupCalculationForm", &SetupCalculationForm);
  join("FitForm", &FitForm);
  join("CalculationStoppingForm", &CalculationStoppingForm);
  join("PileupSubtractForm", &PileupSubtractForm);
  join("TargetForm", &TargetForm);
  join("FoilForm", &FoilForm);
  join("WindowForm", &WindowForm);
  join("TargetRoughnessForm", &TargetRoughnessForm);
  join("FoilRoughnessForm", &FoilRoughnessForm);
  join("WindowRoughnessForm", &WindowRoughnessForm);
  join("IsotopeForm", &IsotopeForm);
  join("KinematikForm", &KinematikForm);
  join("CrossSecForm", &CrossSecForm);
}

}  // namespace

void RegisterDialogs() {
  RegisterAppForms(true);
  RegisterFitFormMaker(MakeTFitForm);
  RegisterCalculatorFormGetters(
      [](QWidget* Owner, bool Create) -> TZorvikForm* {
        // Without Create the caller gets whatever the global holds, possibly null, and no window
        // is made just by asking.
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
                                   // Closing must not create the window, so the global is tested
                                   // instead of going through a function that might make one.
                                   if (SetupExperimentForm) SetupExperimentForm->CloseForms();
                                 },
                                 []() -> TZorvikForm* { return SetupExperimentForm; }});
  // The calculation setup and the small calculators.
  RegisterCalcWindowOpeners({ShowSetupCalculation, ShowCalculationStopping, ShowParticlesSr,
                             ShowBeta, ShowPileupSubtract});
  RegisterTargetEditors(TargetEditorHooks());
  RegisterReactFormGetter([](QWidget* Owner) -> TZorvikForm* { return &ReactFormInstance(Owner); });
}

// Hooks come out before the windows behind them are freed; in the other order a call in between
// could reach a deleted window or create a new one. The null and empty arguments are what clears a
// hook.
void UnregisterDialogs() {
  RegisterAppForms(false);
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
