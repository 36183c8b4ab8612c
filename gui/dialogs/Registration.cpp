#include "gui/dialogs/Registration.h"

#include "gui/dialogs/CalcWindows.h"
#include "gui/dialogs/FitForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Help.h"

namespace zorvik::gui {

void RegisterDialogs() {
  RegisterFitFormMaker(MakeTFitForm);
  SetHelpOpener([](const std::string& FormName, int Number) { ShowHelp(FormName, Number); });
  // The calculation setup and the small calculators.
  RegisterCalcWindowOpeners({ShowSetupCalculation, ShowCalculationStopping, ShowParticlesSr,
                             ShowBeta, ShowPileupSubtract});
}

void UnregisterDialogs() {
  RegisterFitFormMaker(nullptr);
  SetHelpOpener(nullptr);
  RegisterCalcWindowOpeners({});
  FreeCalcWindows();
}

}  // namespace zorvik::gui
