#pragma once
// "Live Time and Pile-up": real and live time, the live-time correction,
// the pile-up calculation and its parameters. Not modal, on top; edits the
// global Setup and keeps copies for Cancel. The main window refreshes it on
// changes of the times and of the pile-up model.

#include "gui/dialogs/ExperimentOptionsLogic.h"
#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TDeadTimeForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TDeadTimeForm(QWidget* AOwner = nullptr);
  ~TDeadTimeForm() override;

  void SetValues() override;

  void DeadTimeCheckClick();
  void PileUpCheckClick();
  void RealTimeEditExit();
  void LiveTimeEditExit();
  void RiseTimeEditExit();
  void PURTimeEditExit();
  void PUROnRadioGroupClick(int Item);
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  TDeadTimeLogic Logic;

  QCheckBox* DeadTimeCheck = nullptr;
  QLabel* RealTimeLabel = nullptr;
  TNumEdit* RealTimeEdit = nullptr;
  QLabel* LiveTimeLabel = nullptr;
  TNumEdit* LiveTimeEdit = nullptr;
  QCheckBox* PileUpCheck = nullptr;
  QLabel* RiseTimeLabel = nullptr;
  TNumEdit* RiseTimeEdit = nullptr;
  QGroupBox* PUROnRadioGroup = nullptr;
  QButtonGroup* PUROnButtons = nullptr;
  QLabel* PURTimeLabel1 = nullptr;
  QLabel* PURTimeLabel2 = nullptr;
  TNumEdit* PURTimeEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

extern TDeadTimeForm* DeadTimeForm;

}  // namespace zorvik::gui
