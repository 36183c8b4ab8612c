#pragma once
// The common frame of the kinematics and the cross-section calculator: the
// incident-particle group, energy, angle, target element and isotope
// setting, and two scroll boxes of result lines, one line per isotope of the
// target element, for the scattered projectile and for the recoil. The
// window is a view over its calculator logic, which holds private copies of
// the model values; nothing here writes the model. Every showing presets
// the copies from the model.

#include <QString>
#include <memory>

#include "gui/dialogs/CalculatorLogic.h"
#include "gui/main/ZorvikForm.h"
#include "physics/nuclear/Nuclides.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

// A read-only result line without border, in the parent's font and colour.
QLineEdit* NewResultLine(QWidget* Parent);

// What tells the twins apart.
struct TCalculatorDesign {
  const char* Caption;
  const char* ResultCaption;
  // Above the scatter lines: the two-line captions of the name column and
  // of the value column, and their hints.
  const char* ScatterName[2];
  const char* ScatterNameHint;
  const char* ScatterValue[2];
  const char* ScatterValueHint;
  // Above the recoil lines.
  const char* RecoilName;
  const char* RecoilValue[2];
  const char* RecoilValueHint;
  int BoxWidth;          // of each scroll box of lines
  int LineMargin;        // the lines are this much narrower than the narrower box
  bool RoundedMasses;    // the mass list shows mass numbers
  bool HydrogenForAnyZ;  // a mass-1 particle of any Z but 0 selects "H"
};

class TCalculatorForm : public TZorvikForm {
  Q_OBJECT

 public:
  TCalculatorForm(std::unique_ptr<TCalculatorLogic> Logic, const TCalculatorDesign& Design,
                  QWidget* AOwner);

  // Fills the controls and the result lines from the logic's copies.
  void SetValues() override;

  // The handlers of the controls; none acts while the controls are filled.
  void IncIonRadioGroupClick(int Item);
  void ElementOtherEditExit();
  void ComboBox1Change(int Index);
  void EnergyNumEditExit();
  void AngleNumEditExit();
  void TargetEditExit();
  void IsotopesCheckClick(bool Checked);

  QGroupBox* InputGroup = nullptr;
  QGroupBox* IncIonRadioGroup = nullptr;
  QButtonGroup* IncIonButtons = nullptr;
  QGroupBox* OtherGroupBox = nullptr;
  TElEdit* ElementOtherEdit = nullptr;
  QComboBox* ComboBox1 = nullptr;
  TNumEdit* EnergyNumEdit = nullptr;
  TNumEdit* AngleNumEdit = nullptr;
  TElEdit* TargetEdit = nullptr;
  QCheckBox* IsotopesCheck = nullptr;
  QGroupBox* ResultGroup = nullptr;
  QScrollArea* ScatterScrollBox = nullptr;
  QScrollArea* RecoilScrollBox = nullptr;
  TArray1<QLineEdit*, MaxCalculatorLines> ScatterLabel{};
  TArray1<QLineEdit*, MaxCalculatorLines> RecoilLabel{};

 protected:
  // The reactions of projectile and target (the kinematics calculator).
  virtual void ReadReactionList() {}
  // The controls and lines, inside SetValues' guard.
  void FillControls();
  TCalculatorLogic& CalculatorLogic() const { return FLogic; }
  // The form's layout, to which a twin adds its own groups below.
  QVBoxLayout* FormLayout() const { return FFormLayout; }
  // After a twin added its groups: the controls are filled and the window
  // takes its fixed size.
  void FinishDesign();

  void showEvent(QShowEvent* Event) override;

 private:
  // The "Other" controls, the element edit, the mass list and the
  // reactions follow the selected item and the particle.
  void IncidentParticleShown(int Item);
  void FillMassList();
  // A scroll box of lines under a header of two captions.
  QWidget* LineColumn(QScrollArea*& Box, TArray1<QLineEdit*, MaxCalculatorLines>& Lines,
                      const QString& Name, const QString& NameHint, const QString& Value,
                      const QString& ValueHint);
  void ShowLines(TArray1<QLineEdit*, MaxCalculatorLines>& Lines, QScrollArea* Box,
                 const std::vector<std::string>& Texts);

  std::unique_ptr<TCalculatorLogic> FLogicObject;
  TCalculatorLogic& FLogic;
  const TCalculatorDesign& FDesign;
  QVBoxLayout* FFormLayout = nullptr;
  int FLineStep = 0;  // from the top of one result line to the next
  bool FCentred = false;
};

}  // namespace zorvik::gui
