#pragma once
// The legend dialog of the spectrum chart: the legend texts and place.

#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QPushButton;

namespace zorvik::gui {

class TElEdit;

class TLegendDialog : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TLegendDialog(QWidget* AOwner = nullptr);

  TElEdit* ExpLegendEdit = nullptr;
  TElEdit* SimLegendEdit = nullptr;
  QCheckBox* LegendOutsideCheck = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
};

}  // namespace zorvik::gui
