#pragma once
// "Subtraction of Pile-up": the live-time and pile-up parameters of the
// setup and the number of pile-up iterations, with the commands that ask
// the main window to calculate the pile-up of the measured spectrum or to
// subtract it.

#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TPileupSubtractForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TPileupSubtractForm(QWidget* AOwner = nullptr);
  ~TPileupSubtractForm() override;

  void SetValues() override;

  void RealTimeEditExit();
  void LiveTimeEditExit();
  void RiseTimeEditExit();
  void PURTimeEditExit();
  void PUROnRadioGroupClick();
  void NumIterationsEditExit();
  void CalculateButtonClick();
  void SubtractButtonClick();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  QGroupBox* ParameterGroup = nullptr;
  TNumEdit* RealTimeEdit = nullptr;
  TNumEdit* LiveTimeEdit = nullptr;
  QLabel* RiseTimeLabel = nullptr;
  TNumEdit* RiseTimeEdit = nullptr;
  QGroupBox* PUROnRadioGroup = nullptr;
  QButtonGroup* PUROnButtons = nullptr;
  QLabel* PURTimeLabel1 = nullptr;
  QLabel* PURTimeLabel2 = nullptr;
  TNumEdit* PURTimeEdit = nullptr;
  TNumEdit* NumIterationsEdit = nullptr;
  QGroupBox* ActionGroup = nullptr;
  QPushButton* CalculateButton = nullptr;
  QPushButton* SubtractButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  double OldTReal = 0;
  double OldTlive = 0;
  double OldPulseRiseTime = 0;
  double OldFastTime = 0;
  bool OldPUROn = false;
  double OldPURTime = 0;
  int OldNumIterations = 1;
};

// The program's pile-up subtraction window; null outside its life.
extern TPileupSubtractForm* PileupSubtractForm;

}  // namespace zorvik::gui
