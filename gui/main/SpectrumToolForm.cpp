/*
 * Keeps a tool window in step with the chart it reads. Showing the window, choosing a spectrum and
 * leaving a numeric edit all end in SetValues, which rebuilds the list of active series, settles
 * the chosen index and hands that series to the derived window's OwnPart. PerformingSetValues
 * stops events raised by a refill from starting another.
 */
#include "gui/main/SpectrumToolForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "core/StringUtils.h"
#include "gui/main/Edits.h"
#include "gui/main/RBSChart.h"
#include "gui/main/ToolFormsLogic.h"
#include "gui/main/ToolWidgets.h"

namespace zorvik::gui {

TSpectrumToolForm::TSpectrumToolForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  if (AOwner) setWindowFlags(Qt::Tool);
  SpectrumCombo = new QComboBox;
  SpectrumCombo->setToolTip("Select the spectrum");
  SpectrumCombo->setMinimumContentsLength(18);
  SpectrumCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Qt emits activated only for a choice by the user, so filling the list and setting its index in
  // SetValues do not come back here.
  connect(SpectrumCombo, QOverload<int>::of(&QComboBox::activated), this,
          [this](int Index) { SpectrumChosen(Index); });
}

void TSpectrumToolForm::SetValues(TRBSChart* Chart) {
  if (!isVisible()) return;
  ResetResult();
  SpectrumCombo->clear();
  if (!Chart) return;
  RBSChart = Chart;
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  HideOwnMarks(*Chart);
  TListOfSeries list;
  Chart->ListActiveSeries(list);
  const int n = NumberOfActiveSeries(list);
  for (int i = 0; i < n; ++i) SpectrumCombo->addItem(list[static_cast<std::size_t>(i)]->Title());
  // The series may have become fewer since the last refill: index 3 with two active series falls
  // back to 0. With none it stays -1, which clears the selection and skips OwnPart.
  if (ActiveSpectrum > n - 1) ActiveSpectrum = -1;
  if (ActiveSpectrum == -1 && n > 0) ActiveSpectrum = 0;
  SpectrumCombo->setCurrentIndex(ActiveSpectrum);
  if (ActiveSpectrum >= 0) OwnPart(*Chart, *list[static_cast<std::size_t>(ActiveSpectrum)]);
}

void TSpectrumToolForm::ConnectEdit(TEdit& Edit, std::function<void(double)> Take) {
  auto* num = dynamic_cast<TNumEdit*>(&Edit);
  Edit.OnExit = [this, num, Take = std::move(Take)](TEdit&) {
    if (PerformingSetValues || !num) return;
    // The value is stored before the refill, so that the refill already works with it.
    Take(num->GetNumber());
    SetValues(RBSChart);
  };
}

void TSpectrumToolForm::SpectrumChosen(int Index) {
  if (PerformingSetValues) return;
  if (RBSChart) RBSChart->HideDataReader();
  ActiveSpectrum = Index;
  SetValues(RBSChart);
}

void TSpectrumToolForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues(RBSChart);
}

void TSpectrumToolForm::hideEvent(QHideEvent* Event) {
  if (RBSChart) HideMarks(*RBSChart);
  TZorvikForm::hideEvent(Event);
}

}  // namespace zorvik::gui
