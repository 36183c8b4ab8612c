/*
 * Hands the data layer factories for its progress windows, and takes them back by registering
 * null.
 */
#include "gui/main/ProgressForms.h"

#include "gui/main/MainForm.h"
#include "gui/main/MorvantisProgressForm.h"
#include "gui/main/ReactIgnoredForm.h"
#include "gui/main/ReactListProgressForm.h"

namespace zorvik::gui {

namespace {

// The global name is the data layer's class and the unqualified one is this namespace's window
// derived from it.
std::unique_ptr<::TReactListProgressForm> MakeReactListProgressForm() {
  return std::make_unique<TReactListProgressForm>();
}

std::unique_ptr<::TReactIgnoredForm> MakeReactIgnoredForm() {
  return std::make_unique<TReactIgnoredForm>();
}

std::unique_ptr<::TMorvantisProgressForm> MakeMorvantisProgressForm() {
  // MainForm is read when the window is made, not when the factory is registered.
  return std::make_unique<TMorvantisProgressForm>(MainForm);
}

}  // namespace

// ---------------------------------------------------------------------------

void RegisterProgressForms() {
  RegisterCrSecListForms(MakeReactListProgressForm, MakeReactIgnoredForm);
  RegisterMorvantisProgressForm(MakeMorvantisProgressForm);
}

void UnregisterProgressForms() {
  RegisterCrSecListForms(nullptr, nullptr);
  RegisterMorvantisProgressForm(nullptr);
}

}  // namespace zorvik::gui
