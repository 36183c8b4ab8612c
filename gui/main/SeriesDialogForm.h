#pragma once
// The series dialog of the spectrum chart: colour and symbol of a shown
// spectrum.

#include <vector>

#include "gui/main/RBSChart.h"
#include "gui/main/ZorvikForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zorvik::gui {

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

}  // namespace zorvik::gui
