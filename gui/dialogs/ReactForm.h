#pragma once
// "Reactions": the cross-section data sets the simulation uses, element by
// element of the target. One row per data set of the element shown, with
// its choice, source and energy window; sorted, grouped by colour and
// optionally filtered to data measured near the scattering angle. OK checks
// that no two chosen sets of one reaction overlap and marks every set as
// chosen by the user; Cancel restores the list as it was when shown.

#include <QFrame>
#include <memory>
#include <vector>

#include "gui/main/ZorvikForm.h"
#include "physics/nuclear/Nuclides.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TListOfCrSecs;

namespace zorvik::gui {

class TNumEdit;

// One row: the choice, the source and the energy window of data set CrSecNr.
class TReactInput : public QFrame {
  Q_OBJECT

 public:
  explicit TReactInput(QWidget* Parent);

  void SetValues(int ACrsecNr, const std::string& Name, const std::string& Name2, bool Selected,
                 double EMin, double EMax);
  void SetPositions();
  // The largest of Value, the parent's width less a scroll bar, and the
  // extents of the check box and the source label.
  void SetWidth(int Value);
  void SetColor(std::uint32_t Color);
  bool Checked() const;

  int CrSecNr = 0;
  QCheckBox* CheckBox = nullptr;
  QLabel* Name2Label = nullptr;
  QLabel* EMinLabel = nullptr;
  TNumEdit* EMinEdit = nullptr;
  QLabel* EMaxLabel = nullptr;
  TNumEdit* EMaxEdit = nullptr;
};

class TReactForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TReactForm(QWidget* AOwner = nullptr);
  ~TReactForm() override;

  void SetValues() override;

  void PrevButtonClick();
  void NextButtonClick();
  void RutherfordButtonClick();
  void NoRutherfordButtonClick();
  void MorvantisButtonClick();
  void NoMorvantisButtonClick();
  void OKButtonClick();
  void CancelButtonClick();

  int ActiveElement() const { return FActiveElement; }
  int NumElements = 0;
  TElementZList Z{};
  double AngleRange;
  std::unique_ptr<TListOfCrSecs> OldListOfCrSecs;
  std::vector<TReactInput*> ReactInputs;

  QLabel* ElNumLabel = nullptr;
  QLabel* ElLabel = nullptr;
  QPushButton* PrevButton = nullptr;
  QPushButton* NextButton = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QWidget* RowBox = nullptr;
  QPushButton* RutherfordButton = nullptr;
  QPushButton* NoRutherfordButton = nullptr;
  QPushButton* MorvantisButton = nullptr;
  QPushButton* NoMorvantisButton = nullptr;
  QCheckBox* FilterCheck = nullptr;
  TNumEdit* AngleRangeEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void FormShow();
  void SetActiveElement(int Value);
  int FActiveElement = 0;
};

// The one dialog, created with Owner on first use.
TReactForm& ReactFormInstance(QWidget* Owner = nullptr);
void FreeReactForm();
extern TReactForm* ReactForm;

}  // namespace zorvik::gui
