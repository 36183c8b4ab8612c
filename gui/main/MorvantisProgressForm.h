#pragma once
// The progress of the outside cross-section calculator: the data layer's
// state of the window, which the run fills, drawn; the hourglass shows
// while the window exists.

#include "formats/MorvantisProgress.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/ZorvikForm.h"

class QLabel;

namespace zorvik::gui {

class TMorvantisProgressForm : public TZorvikForm, public ::TMorvantisProgressForm {
  Q_OBJECT

 public:
  // Over the main window when there is one; the hourglass shows from here
  // to the destruction.
  explicit TMorvantisProgressForm(QWidget* AOwner = nullptr);
  ~TMorvantisProgressForm() override;

  void Close() override { hide(); }

  QLabel* CrossSectionText = nullptr;

 protected:
  void ShowWindow() override;
  void Repaint() override;

 private:
  TWaitCursor FCursor{true};
};

// The window during one run; null otherwise.
extern TMorvantisProgressForm* MorvantisProgressForm;

}  // namespace zorvik::gui
