#pragma once
// The dialogs of the spectrum chart: range, tick increment, logarithmic
// scale and grid of one axis; the legend texts and place; colour and symbol
// of a shown spectrum. Each is created for one showing and freed after it;
// the chart's double clicks and the Plot menu reach them through the chart.

// The dialogs themselves: AxisDialog.h, LegendDialog.h, SeriesDialogForm.h.

#include <functional>

#include "gui/main/ZorvikForm.h"

namespace zorvik::gui {

// The chart's dialog hooks (TRBSChart::Dialogs) served by these dialogs;
// Shown runs with each dialog before it is shown modally (tests drive it
// there), null for none.
void InstallChartDialogs();
void SetChartDialogHook(std::function<void(TZorvikForm& Dialog)> Shown);

}  // namespace zorvik::gui
