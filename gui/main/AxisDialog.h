#pragma once
// The axis dialog of the spectrum chart: range, tick increment,
// logarithmic scale and grid of one axis.

#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;

class TAxisDialog : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TAxisDialog(QWidget* AOwner = nullptr);

  void SetValues() override;

  double MinValue = 0, MaxValue = 0, IncValue = 0;
  TNumEdit* MinimumEdit = nullptr;
  TNumEdit* MaximumEdit = nullptr;
  TNumEdit* IncrementEdit = nullptr;
  QCheckBox* LogCheckBox = nullptr;
  QCheckBox* GridCheckBox = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace zorvik::gui
