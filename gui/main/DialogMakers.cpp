#include "gui/main/DialogMakers.h"

namespace zorvik::gui {

namespace {

TFitFormMaker FitFormMaker = nullptr;
TTargetEditorHooks TargetEditorHooks;

}  // namespace

void RegisterFitFormMaker(TFitFormMaker Maker) { FitFormMaker = Maker; }

std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner) {
  return FitFormMaker ? FitFormMaker(Owner) : nullptr;
}

void RegisterTargetEditors(const TTargetEditorHooks& Hooks) { TargetEditorHooks = Hooks; }

const TTargetEditorHooks& TargetEditors() { return TargetEditorHooks; }

}  // namespace zorvik::gui
