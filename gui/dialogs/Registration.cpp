#include "gui/dialogs/Registration.h"

#include "gui/dialogs/FitForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/TargetForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Help.h"

namespace zorvik::gui {

void RegisterDialogs() {
  RegisterFitFormMaker(MakeTFitForm);
  SetHelpOpener([](const std::string& FormName, int Number) { ShowHelp(FormName, Number); });
  RegisterTargetEditors(TargetEditorHooks());
}

void UnregisterDialogs() {
  RegisterFitFormMaker(nullptr);
  SetHelpOpener(nullptr);
  RegisterTargetEditors({});
}

}  // namespace zorvik::gui
