#pragma once
// The tool window "Calculation of Kinematics": for a chosen incident
// particle, energy, angle and target element, the energies of the scattered
// projectile (both kinematic solutions where two exist) and of the recoil
// for every isotope, and for a nuclear reaction of the cross-section index
// the energies of the light and the heavy product and Q. It works on its own
// copies and never writes the model. One window for the whole run, created
// on first use.

#include "gui/dialogs/CalculatorForm.h"
#include "gui/dialogs/KinematicsLogic.h"

class QComboBox;
class QLineEdit;

namespace zorvik::gui {

struct TMessage;

class TKinematikForm : public TCalculatorForm {
  Q_OBJECT

 public:
  explicit TKinematikForm(QWidget* AOwner = nullptr);
  ~TKinematikForm() override;

  void SetValues() override;
  // A change reported by another window re-reads the reactions while the
  // window is shown; then the refresh of the form base.
  void ProcessAppMessage(const TMessage& Msg) override;

  void ReactComboBoxChange(int Index);

  TKinematikLogic& Logic() { return *FLogic; }

  QGroupBox* ReactionGroup = nullptr;
  QComboBox* ReactComboBox = nullptr;
  QLineEdit* QEdit = nullptr;
  QLineEdit* EHeavyEdit = nullptr;
  QLineEdit* ELightEdit = nullptr;

 protected:
  void ReadReactionList() override;

 private:
  TKinematikLogic* FLogic = nullptr;
};

// The program's kinematics calculator; null until first created.
extern TKinematikForm* KinematikForm;

// The window, created hidden with Owner on first use and kept.
TKinematikForm& KinematikFormInstance(QWidget* Owner = nullptr);
// Frees the window, if there is one.
void FreeKinematikForm();

}  // namespace zorvik::gui
