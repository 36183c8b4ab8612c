#pragma once
// The base of the tool windows that read values off the spectra of the
// chart and mark what they read in it (InspectionForms.h): the chart, the
// chosen spectrum and the refill from the chart.

#include <QPointer>
#include <QString>
#include <functional>

#include "gui/main/RBSChart.h"
#include "gui/main/ZorvikForm.h"

class QComboBox;
class QLabel;

namespace zorvik::gui {

class TEdit;
class TSpectrumSeries;

// What the three windows share: the chart, the chosen spectrum and the
// refill from the chart.
class TSpectrumToolForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TSpectrumToolForm(QWidget* AOwner);

  // Refills the window from Chart (nothing while the window is hidden).
  void SetValues(TRBSChart* Chart);
  void SetValues() override { SetValues(RBSChart); }

  QPointer<TRBSChart> RBSChart;  // null until a chart is handed over
  int ActiveSpectrum = -1;       // index into the shown series, -1 for none
  int MaxChannel = 8192;
  QComboBox* SpectrumCombo = nullptr;

 protected:
  // Resets the result field.
  virtual void ResetResult() = 0;
  // Removes the marks the refill draws anew.
  virtual void HideOwnMarks(TRBSChart& Chart) = 0;
  virtual void OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) = 0;
  // The marks removed on closing.
  virtual void HideMarks(TRBSChart& Chart) = 0;
  // A numeric edit left: the window's field from the entry, then the refill.
  void ConnectEdit(TEdit& Edit, std::function<void(double)> Take);

  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void SpectrumChosen(int Index);
};

}  // namespace zorvik::gui
