#pragma once
// The summary of a layer stack: its number of layers and the total amount
// of each element.

#include "gui/main/ZorvikForm.h"

class QPlainTextEdit;
class TTarget;

namespace zorvik::gui {

// The number of layers and the total amount of each element of a stack.
class TTargetSummaryForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TTargetSummaryForm(QWidget* AOwner = nullptr);
  void UpdateMemo(const TTarget& Target);
  QPlainTextEdit* Memo = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
};

}  // namespace zorvik::gui
