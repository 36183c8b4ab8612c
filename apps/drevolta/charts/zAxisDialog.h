#pragma once
// The contour window's dialog "Axis": the range of the contour levels and
// their number. Nothing is checked; OK returns the values as typed.

#include "gui/main/Edits.h"
#include "gui/main/ZorvikForm.h"

class QPushButton;

namespace zorvik::drevolta {

class TzAxisDialog : public gui::TZorvikForm {
  Q_OBJECT

 public:
  explicit TzAxisDialog(QWidget* AOwner = nullptr);

  void SetValues() override;

  double MinValue = 0, MaxValue = 0;
  int NumContours = 0;
  gui::TNumEdit* MinimumEdit = nullptr;
  gui::TNumEdit* MaximumEdit = nullptr;
  gui::TNumEdit* ContourEdit = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

}  // namespace zorvik::drevolta
