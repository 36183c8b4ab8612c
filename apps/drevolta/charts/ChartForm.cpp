/*
 * Builds a window around one QCustomPlot and leaves the chart work to the shared free functions,
 * adding the state they need: the left margin and the flags for negative ranges. The constructor
 * sets the chart up first, then fonts and margins, then connects axis double clicks and range
 * changes. Clipboard and file output both draw on GetDataText, which the derived windows supply.
 */
#include "apps/drevolta/charts/ChartForm.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "apps/drevolta/charts/ChartWindowKit.h"

namespace zorvik::drevolta {

TChartForm::TChartForm(QWidget* AOwner, const char* Name, int LeftMarginPer120)
    : TZorvikForm(AOwner), FLeftMarginPer120(LeftMarginPer120) {
  setObjectName(Name);
  setWindowTitle(Name);
  QFont f("Segoe UI");
  f.setPointSize(9);
  setFont(f);
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  Chart = new QCustomPlot;
  layout->addWidget(Chart);
  SetUpChart(*Chart, *this, Qt::black);
  resize(701, 458);
  // The fixed 120 gives labels of 120 x 0.075 = 9 points and titles of 10.8, rounded to 11, on any
  // screen; the margins below follow the real density.
  SetFonts(120);
  SetPixelsPerInch(logicalDpiY());
  connect(Chart, &QCustomPlot::axisDoubleClick, this,
          [this](QCPAxis* Axis, QCPAxis::SelectablePart, QMouseEvent*) { ChartClickAxis(Axis); });
  // Zooming and scrolling keep the lower ends at 0 where negatives are not allowed.
  connect(Chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { KeepAxisNonNegative(*Chart->xAxis, NegativeXAllowed); });
  // Correcting the range emits rangeChanged again; the second pass finds the lower end at 0 and
  // stops.
  connect(Chart->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { KeepAxisNonNegative(*Chart->yAxis, NegativeYAllowed); });
}

void TChartForm::SetXAxisTitle(const std::string& Title) {
  Chart->xAxis->setLabel(QString::fromStdString(Title));
}
void TChartForm::SetYAxisTitle(const std::string& Title) {
  Chart->yAxis->setLabel(QString::fromStdString(Title));
}
std::string TChartForm::GetXAxisTitle() const { return Chart->xAxis->label().toStdString(); }
std::string TChartForm::GetYAxisTitle() const { return Chart->yAxis->label().toStdString(); }

void TChartForm::WriteDataToClipboard() { DataTextToClipboard(GetDataText()); }
bool TChartForm::WriteDataToFile(const std::string& FileName) {
  return DataTextToFile(GetDataText(), FileName);
}
void TChartForm::CopyPageToClipboard() { ChartToClipboard(*Chart); }

void TChartForm::SetPixelsPerInch(int DPI) {
  Chart->axisRect()->setMinimumMargins(ChartMargins(DPI, FLeftMarginPer120));
}
void TChartForm::SetFonts(int DPI) { ApplyFonts(*Chart, DPI); }

void TChartForm::ChartClickAxis(QCPAxis* Axis) {
  if (Axis) RunAxisDialog(*Chart, *Axis);
}

// A refused close leaves the window as it was, with no notice and no deletion.
void TChartForm::closeEvent(QCloseEvent* Event) {
  TZorvikForm::closeEvent(Event);
  if (!Event->isAccepted()) return;
  // Queued before the deletion that closing asks for, so the owner hears of
  // it after the window has closed.
  QMetaObject::invokeMethod(
      this, [this] { emit chartClosed(0, Number); }, Qt::QueuedConnection);
  // Qt looks at this attribute after closeEvent returns, so setting it here still takes effect for
  // the present close.
  setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace zorvik::drevolta
