/*
 * Installs factories that build the two reader dialogs as windows and hand each new one to its
 * caller through a unique_ptr to the data layer's type; registering null takes the factories out
 * again.
 */
#include "gui/main/ReaderDialogs.h"

#include <memory>

#include "gui/main/MultipleSelectForm.h"
#include "gui/main/RebinForm.h"

namespace zorvik::gui {

namespace {

std::unique_ptr<::TMultipleSelectForm> MakeMultipleSelectForm() {
  return std::make_unique<TMultipleSelectForm>();
}

std::unique_ptr<::TRebinForm> MakeRebinForm() { return std::make_unique<TRebinForm>(); }

}  // namespace

// ---------------------------------------------------------------------------

void RegisterReaderDialogs() {
  RegisterMultipleSelectForm(MakeMultipleSelectForm);
  RegisterRebinForm(MakeRebinForm);
}

void UnregisterReaderDialogs() {
  RegisterMultipleSelectForm(nullptr);
  RegisterRebinForm(nullptr);
}

}  // namespace zorvik::gui
