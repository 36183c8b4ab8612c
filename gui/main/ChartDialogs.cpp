/*
 * Fills the three hooks in TRBSChart::Dialogs with functions that build a dialog on the stack,
 * load it with the chart's values and run it modally. The axis and legend functions write back
 * through their reference parameters after OK and return true; on any other result they return
 * false with the values untouched. The series function hands the chart's objects to its dialog and
 * returns nothing. InstallChartDialogs has to run before the chart calls a hook.
 */
#include "gui/main/ChartDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "gui/main/AxisDialog.h"
#include "gui/main/Edits.h"
#include "gui/main/LegendDialog.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SeriesDialogForm.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// A function-local static is built on first use, so the hook can be set from other static
// initialisers.
std::function<void(TZorvikForm&)>& ShownHook() {
  static std::function<void(TZorvikForm&)> hook;
  return hook;
}

// An empty hook is skipped, since calling an empty std::function throws.
int ShowDialog(TZorvikForm& Dialog) {
  if (ShownHook()) ShownHook()(Dialog);
  return Dialog.ShowModal();
}

}  // namespace

// ---------------------------------------------------------------- the chart's hooks

void SetChartDialogHook(std::function<void(TZorvikForm& Dialog)> Shown) {
  ShownHook() = std::move(Shown);
}

void InstallChartDialogs() {
  TRBSChart::Dialogs.Axis = [](const QString& Caption, TAxisDialogValues& Values) {
    TAxisDialog dialog;
    dialog.setWindowTitle(Caption);
    dialog.MinValue = Values.Min;
    dialog.MaxValue = Values.Max;
    dialog.IncValue = Values.Increment;
    dialog.LogCheckBox->setChecked(Values.Log);
    dialog.GridCheckBox->setChecked(Values.Grid);
    if (ShowDialog(dialog) != pf::mrOk) return false;
    Values.Min = dialog.MinValue;
    Values.Max = dialog.MaxValue;
    Values.Increment = dialog.IncValue;
    Values.Log = dialog.LogCheckBox->isChecked();
    Values.Grid = dialog.GridCheckBox->isChecked();
    return true;
  };
  TRBSChart::Dialogs.Legend = [](QString& Exp, QString& Sim, bool& LegendOutside) {
    TLegendDialog dialog;
    dialog.ExpLegendEdit->setText(Exp);
    dialog.SimLegendEdit->setText(Sim);
    dialog.LegendOutsideCheck->setChecked(LegendOutside);
    if (ShowDialog(dialog) != pf::mrOk) return false;
    Exp = dialog.ExpLegendEdit->text();
    Sim = dialog.SimLegendEdit->text();
    LegendOutside = dialog.LegendOutsideCheck->isChecked();
    return true;
  };
  TRBSChart::Dialogs.Series = [](const TListOfSeries& List, TSpectrumSeries* Series) {
    TSeriesDialogForm dialog;
    dialog.Init(List, Series);
    ShowDialog(dialog);
  };
}

}  // namespace zorvik::gui
