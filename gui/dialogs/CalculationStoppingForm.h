#pragma once
// "Calculation of Stopping": the stopping power of an ion in an element and
// in a chosen layer of the target, foil or window, and the energy loss and
// its straggling in that layer and in a whole target, foil or window. The
// calculator keeps its own ion and energy and never changes the setup or
// the program's layer stacks.

#include <memory>

#include "gui/dialogs/SmallCalculators.h"
#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TElement;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

class TCalculationStoppingForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TCalculationStoppingForm(QWidget* AOwner = nullptr);
  ~TCalculationStoppingForm() override;

  void SetValues() override;

  // The ion and energy of the calculator (the main window's command copies
  // those of the setup before showing it).
  double E0 = 2000;  // keV
  std::unique_ptr<TElement> Projectile;
  std::unique_ptr<TElement> Element;  // the target's first element at first
  // The results shown.
  const TStoppingResults& Results() const { return FResults; }

  void EnergyEditExit();
  void ElementEditExit();
  void IncIonRadioGroupClick(int Index);
  void ElementOtherEditExit();
  void ComboBox1Change(int Index);

  TNumEdit* EnergyEdit = nullptr;
  QGroupBox* IncIonRadioGroup = nullptr;
  QButtonGroup* IncIonButtons = nullptr;
  QGroupBox* OtherGroupBox = nullptr;
  TElEdit* ElementOtherEdit = nullptr;
  QComboBox* ComboBox1 = nullptr;
  TElEdit* ElementEdit = nullptr;
  QLineEdit* StoppingPowerLabel = nullptr;
  QComboBox* LayerCombo = nullptr;
  QLineEdit* StoppingPowerLabel2 = nullptr;
  QLineEdit* EnergyLossLabel = nullptr;
  QLineEdit* EnergyStraggLabel = nullptr;
  QComboBox* FoilWindowCombo = nullptr;
  QLineEdit* EnergyLossFoilLabel = nullptr;
  QLineEdit* StraggFoilLabel = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // The list of masses of the projectile's isotopes.
  void FillComboBox1();
  // The particle item of the projectile's mass number; its click behaviour
  // runs when the selection changes.
  void SetIncIonRadioGroupItemIndex();
  void FillLayerCombo();

  TStoppingResults FResults;
  bool FElementPreset = false;
};

// The program's stopping calculator; null outside its life.
extern TCalculationStoppingForm* CalculationStoppingForm;

}  // namespace zorvik::gui
