#include "gui/main/DialogMakers.h"

namespace zorvik::gui {

namespace {

TFitFormMaker FitFormMaker = nullptr;

}  // namespace

void RegisterFitFormMaker(TFitFormMaker Maker) { FitFormMaker = Maker; }

std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner) {
  return FitFormMaker ? FitFormMaker(Owner) : nullptr;
}

}  // namespace zorvik::gui

namespace zorvik::gui {

namespace {

TCalcWindowOpeners TheCalcWindowOpeners;

}  // namespace

void RegisterCalcWindowOpeners(const TCalcWindowOpeners& Openers) {
  TheCalcWindowOpeners = Openers;
}

const TCalcWindowOpeners& CalcWindowOpeners() { return TheCalcWindowOpeners; }

}  // namespace zorvik::gui
