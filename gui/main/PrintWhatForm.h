#pragma once
// The question before printing ("Print what?"): the experimental conditions
// and the graph, both checked at the start.

#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QPushButton;

namespace zorvik::gui {

class TPrintWhatForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TPrintWhatForm(QWidget* AOwner = nullptr);

  QCheckBox* ConditionsCheck = nullptr;
  QCheckBox* GraphCheck = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
};

}  // namespace zorvik::gui
