#pragma once
// "Calculation of Beta": the exit angle β from the incident angle α and the
// scattering angle θ for the IBM and Cornell geometries; Update hands β to
// the experimental setup.

#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TBetaForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TBetaForm(QWidget* AOwner = nullptr);
  ~TBetaForm() override;

  // β of the angles from the edits and the chosen geometry.
  void SetValues() override;
  // Radians; shows both in degrees and recalculates.
  void SetAlphaTheta(double Alpha, double Theta);
  // The last result, rad.
  double Beta() const { return FBeta; }

  void GeometryGroupClick();
  void UpdateButtonClick();
  void HelpButtonClick();

  QGroupBox* GeometryGroup = nullptr;
  QButtonGroup* GeometryButtons = nullptr;
  TNumEdit* AlphaEdit = nullptr;
  TNumEdit* ThetaEdit = nullptr;
  TNumEdit* BetaEdit = nullptr;
  QPushButton* UpdateButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  double FBeta = 0;
};

// The program's exit-angle calculator; null outside its life.
extern TBetaForm* BetaForm;

}  // namespace zorvik::gui
