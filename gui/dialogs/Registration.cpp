#include "gui/dialogs/Registration.h"

#include "gui/dialogs/FitForm.h"
#include "gui/main/DialogMakers.h"

namespace zorvik::gui {

void RegisterDialogs() { RegisterFitFormMaker(MakeTFitForm); }

void UnregisterDialogs() { RegisterFitFormMaker(nullptr); }

}  // namespace zorvik::gui
