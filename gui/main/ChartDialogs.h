#pragma once
// The dialogs of the spectrum chart: range, tick increment, logarithmic
// scale and grid of one axis; the legend texts and place; colour and symbol
// of a shown spectrum. Each is created for one showing and freed after it;
// the chart's double clicks and the Plot menu reach them through the chart.

#include <vector>

#include "gui/main/RBSChart.h"
#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zorvik::gui {

class TElEdit;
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

// Acts on the chart's series at once; closing keeps every change.
class TSeriesDialogForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TSeriesDialogForm(QWidget* AOwner = nullptr);

  void Init(const TListOfSeries& ListOfSeries0, const TSpectrumSeries* ActiveSeries);
  void SetValues() override;
  // The series chosen in SeriesCombo; null for none.
  TSpectrumSeries* SelectedSeries() const;

  TListOfSeries ListOfSeries{};
  QComboBox* SeriesCombo = nullptr;
  QComboBox* ColorCombo = nullptr;
  QCheckBox* SymbolCheck = nullptr;
  QComboBox* SymbolCombo = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  std::vector<int> FEntries;  // combo index to entry of ListOfSeries
};

// The chart's dialog hooks (TRBSChart::Dialogs) served by these dialogs;
// Shown runs with each dialog before it is shown modally (tests drive it
// there), null for none.
void InstallChartDialogs();
void SetChartDialogHook(std::function<void(TZorvikForm& Dialog)> Shown);

}  // namespace zorvik::gui
