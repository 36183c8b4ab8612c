#pragma once
// "Detector Geometry": beam and aperture shapes and sizes, the distance
// sample - aperture, whether geometrical straggling is calculated, and the
// detector position where the angles leave it ambiguous. Not modal, on top;
// edits the global Setup and Calc and keeps copies for Cancel.

#include "gui/dialogs/ExperimentOptionsLogic.h"
#include "gui/main/ZorvikForm.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TGeometryForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TGeometryForm(QWidget* AOwner = nullptr);
  ~TGeometryForm() override;

  void SetValues() override;

  void BeamWidthEditExit();
  void BeamHeightEditExit();
  void ApertureWidthEditExit();
  void ApertureHeightEditExit();
  void DistanceEditExit();
  void BeamShapeGroupClick(int Item);
  void ApertureShapeGroupClick(int Item);
  void GeometricalStragglingCheckClick();
  void DetectorPositionGroupClick(int Item);
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();

  TGeometryLogic Logic;

  QCheckBox* GeometricalStragglingCheck = nullptr;
  QGroupBox* BeamShapeGroup = nullptr;
  QButtonGroup* BeamShapeButtons = nullptr;
  QLabel* BeamWidthLabel = nullptr;
  TNumEdit* BeamWidthEdit = nullptr;
  QLabel* BeamHeightLabel = nullptr;
  TNumEdit* BeamHeightEdit = nullptr;
  QGroupBox* ApertureShapeGroup = nullptr;
  QButtonGroup* ApertureShapeButtons = nullptr;
  QLabel* ApertureWidthLabel = nullptr;
  TNumEdit* ApertureWidthEdit = nullptr;
  QLabel* ApertureHeightLabel = nullptr;
  TNumEdit* ApertureHeightEdit = nullptr;
  QLabel* DistanceLabel = nullptr;
  TNumEdit* DistanceEdit = nullptr;
  QGroupBox* DetectorPositionGroup = nullptr;
  QButtonGroup* DetectorPositionButtons = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

extern TGeometryForm* GeometryForm;

}  // namespace zorvik::gui
