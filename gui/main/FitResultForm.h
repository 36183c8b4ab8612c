#pragma once
// The "Fit Results" window: draws the global fit-result record, the
// headline, chi-square with the quality of fit and up to 45 result lines in
// a scroll box. It installs itself as the record's OnShow, so that the fit
// shows it without waiting. Created at start-up and kept to the end.

#include <QFont>

#include "gui/main/ZorvikForm.h"
#include "simulation/FitResults.h"

class QLabel;
class QScrollArea;

namespace zorvik::gui {

class TFitResultForm : public TZorvikForm {
  Q_OBJECT

 public:
  // Draws Results (the global record when null); the record must outlive
  // the window.
  explicit TFitResultForm(QWidget* AOwner = nullptr, TFitResults* Results = nullptr);
  ~TFitResultForm() override;

  // Copies the record's texts and visibility into the labels.
  void SetValues() override;

  QLabel* Label1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Label2 = nullptr;
  TArray1<QLabel*, MaxFitResults> ResultLabel{};

 private:
  // The window as wide as its longest line needs (at least its design
  // width), the lines placed in the design font.
  void FitFont();

  TFitResults* FResults = nullptr;
  QFont FDesignFont;
};

// The program's fit-result window; null outside its life.
extern TFitResultForm* FitResultForm;

}  // namespace zorvik::gui
