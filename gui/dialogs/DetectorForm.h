#pragma once
// "Detector Type": solid-state, time-of-flight or electrostatic detector
// with its parameters, and the detector sensitivity, unity or read from a
// file. Not modal, on top; edits the global Setup and keeps copies for
// Cancel.

#include "gui/dialogs/ExperimentOptionsLogic.h"
#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TDetectorForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TDetectorForm(QWidget* AOwner = nullptr);
  ~TDetectorForm() override;

  void SetValues() override;
  // Reads the detector sensitivity; the file edit shows FileName.
  bool ReadSensitivityFile(const std::string& FileName, int Typ);

  // Handlers of the controls.
  void DetectorTypeGroupClick(int Item);
  void SSDThicknessGroupClick(int Item);
  void SSDThicknessEditExit();
  void TOFLengthEditExit();
  void TOFResolutionEditExit();
  void ESDRatioEditExit();
  void SensitivityGroupClick(int Item);
  void SensitivityFileButtonClick();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  TDetectorLogic Logic;

  QGroupBox* DetectorTypeGroup = nullptr;
  QButtonGroup* DetectorTypeButtons = nullptr;
  QGroupBox* SSDGroupBox = nullptr;
  QGroupBox* SSDThicknessGroup = nullptr;
  QButtonGroup* SSDThicknessButtons = nullptr;
  TNumEdit* SSDThicknessEdit = nullptr;
  QLabel* SSDMaterialLabel = nullptr;
  QGroupBox* TOFGroupBox = nullptr;
  QLabel* TOFLengthLabel = nullptr;
  TNumEdit* TOFLengthEdit = nullptr;
  QLabel* TOFResolutionLabel = nullptr;
  TNumEdit* TOFResolutionEdit = nullptr;
  QGroupBox* ESDGroupBox = nullptr;
  QLabel* ESDRatioLabel = nullptr;
  TNumEdit* ESDRatioEdit = nullptr;
  QGroupBox* SensitivityGroup = nullptr;
  QButtonGroup* SensitivityButtons = nullptr;
  QLineEdit* SensitivityFileEdit = nullptr;
  QPushButton* SensitivityFileButton = nullptr;
  QLabel* SensitivityLabel = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

inline constexpr char SensitivityFileFilter[] =
    "Zorvik data files (*.xzvk)|*.xzvk|IBA data format files (*.xml; *.idf)|*.xml;*.idf|Data "
    "files (*.dat; *.txt)|*.dat;*.txt|All files (*.*)|*.*";

// The program's detector window; null outside its life.
extern TDetectorForm* DetectorForm;

}  // namespace zorvik::gui
