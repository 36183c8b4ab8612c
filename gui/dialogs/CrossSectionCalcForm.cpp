/*
 * Fits the shared calculator window out for Rutherford cross-sections: a constant supplies the
 * texts and layout values, a TCrossSecLogic the results. One global pointer tracks the window from
 * constructor to destructor.
 */
#include "gui/dialogs/CrossSectionCalcForm.h"

namespace zorvik::gui {

TCrossSecForm* CrossSecForm = nullptr;

namespace {

const TCalculatorDesign CrossSecDesign = {
    "Calculation of Cross-sections",
    "Rutherford cross-sections",
    {"Scattered", "from"},
    "Rutherford scattering cross section in mb/sr",
    {"Scattering", "cross-section (mb/sr)"},
    "If the projectile is heavier than the target two solutions may be possible.",
    "Recoil",
    {"Recoil", "cross-section (mb/sr)"},
    "Screened Rutherford recoil cross section in mb/sr",
    400,
    100,
    true,
    true,
};

}  // namespace

TCrossSecForm::TCrossSecForm(QWidget* AOwner)
    : TCalculatorForm(std::make_unique<TCrossSecLogic>(), CrossSecDesign, AOwner) {
  // The cast holds because the constructor passed exactly this type to the base; FLogic does not
  // own it.
  FLogic = &static_cast<TCrossSecLogic&>(CalculatorLogic());
  CrossSecForm = this;
  FinishDesign();
}

TCrossSecForm::~TCrossSecForm() {
  if (CrossSecForm == this) CrossSecForm = nullptr;
}

TCrossSecForm& CrossSecFormInstance(QWidget* Owner) {
  // The result of new is not lost, since the constructor stores itself in CrossSecForm.
  if (CrossSecForm == nullptr) new TCrossSecForm(Owner);
  return *CrossSecForm;
}

void FreeCrossSecForm() { delete CrossSecForm; }

}  // namespace zorvik::gui
