#pragma once
// The smoothing window: the width of the running smoothing of the measured
// spectrum and the switch of the smoothed spectrum. It reports each change
// to the main window at once (sent, bit 1 the switch, bit 2 the width).

#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QPushButton;

namespace zorvik::gui {

class TNumEdit;
class TUpDown;

class TSmoothForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TSmoothForm(QWidget* AOwner = nullptr);

  // SmoothWindowWidth := 5.
  void Reset();
  void SetValues() override;
  // The width typed into the edit: rounded, clamped into the up-down's
  // range (the controls refilled) and made odd.
  int GetWindowWidth();

  QCheckBox* ShowSmoothedSpectrumCheck = nullptr;
  TNumEdit* WindowWidthEdit = nullptr;
  TUpDown* UpDown = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

// The window, created with Owner on first use and kept; null before.
extern TSmoothForm* SmoothForm;
TSmoothForm& GetSmoothForm(QWidget* Owner);
// Tools > Smoothed experimental spectrum...
void ShowSmoothForm(QWidget* Owner);

}  // namespace zorvik::gui
