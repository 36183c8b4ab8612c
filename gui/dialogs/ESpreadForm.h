#pragma once
// The window "Energy Spread": the shape of the incident beam's energy
// distribution in the global Setup, Gaussian (one FWHM) or asymmetric
// Gaussian (a half width to either side). Each edit is stored, checked and
// announced when its control is left; Cancel restores the spread the
// window showed.

#include <memory>

#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class TaGauss;

namespace zorvik::gui {

class TNumEdit;

class TESpreadForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TESpreadForm(QWidget* AOwner = nullptr);
  ~TESpreadForm() override;

  void SetValues() override;

  // 0 "Gaussian", 1 "Asymmetric Gaussian".
  void ShapeGroupClick(int Index);
  void HWHMLowEditExit();
  void HWHMUpEditExit();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  int Shape() const;

  std::unique_ptr<TaGauss> OldBeamSpread;

  QGroupBox* ShapeGroup = nullptr;
  QButtonGroup* ShapeButtons = nullptr;
  QLabel* HWHMLowLabel = nullptr;
  TNumEdit* HWHMLowEdit = nullptr;
  QLabel* HWHMUpLabel = nullptr;
  TNumEdit* HWHMUpEdit = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

// The program's energy-spread dialog; null before its first use.
extern TESpreadForm* ESpreadForm;

}  // namespace zorvik::gui
