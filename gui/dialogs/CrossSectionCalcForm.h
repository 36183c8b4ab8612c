#pragma once
// The window "Calculation of Cross-sections": for a chosen incident
// particle, energy, angle and target element, the screened Rutherford
// cross-sections of the scattered projectile (both kinematic solutions
// where two exist) and of the recoil for every isotope, with the screening
// model of the calculation settings. The twin of the kinematics calculator
// without reactions; it works on its own copies and never writes the model.
// One window for the whole run, created on first use. The single values of
// the automation need no window (CrossSectionCalc.h).

#include "gui/dialogs/CalculatorForm.h"
#include "gui/dialogs/CrossSectionCalc.h"

namespace zorvik::gui {

class TCrossSecForm : public TCalculatorForm {
  Q_OBJECT

 public:
  explicit TCrossSecForm(QWidget* AOwner = nullptr);
  ~TCrossSecForm() override;

  TCrossSecLogic& Logic() { return *FLogic; }

 private:
  TCrossSecLogic* FLogic = nullptr;
};

// The program's cross-section calculator; null until first created.
extern TCrossSecForm* CrossSecForm;

// The window, created hidden with Owner on first use and kept.
TCrossSecForm& CrossSecFormInstance(QWidget* Owner = nullptr);
// Frees the window, if there is one.
void FreeCrossSecForm();

}  // namespace zorvik::gui
