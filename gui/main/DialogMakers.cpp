#include "gui/main/DialogMakers.h"

namespace zorvik::gui {

namespace {

TFitFormMaker FitFormMaker = nullptr;
TCalculatorFormGetter KinematikFormGetter = nullptr;
TCalculatorFormGetter CrossSecFormGetter = nullptr;

}  // namespace

void RegisterFitFormMaker(TFitFormMaker Maker) { FitFormMaker = Maker; }

std::unique_ptr<IFitSettings> MakeFitForm(QWidget* Owner) {
  return FitFormMaker ? FitFormMaker(Owner) : nullptr;
}

void RegisterCalculatorFormGetters(TCalculatorFormGetter Kinematik,
                                   TCalculatorFormGetter CrossSec) {
  KinematikFormGetter = Kinematik;
  CrossSecFormGetter = CrossSec;
}

TZorvikForm* KinematikFormWindow(QWidget* Owner, bool Create) {
  return KinematikFormGetter ? KinematikFormGetter(Owner, Create) : nullptr;
}

TZorvikForm* CrossSecFormWindow(QWidget* Owner, bool Create) {
  return CrossSecFormGetter ? CrossSecFormGetter(Owner, Create) : nullptr;
}

}  // namespace zorvik::gui
