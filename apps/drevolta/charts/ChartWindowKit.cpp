/*
 * Supplies the look and behaviour of the chart windows as free functions that keep no state of
 * their own. SetUpChart is meant to run once per chart and hooks the legend fitting to each
 * replot, while fonts and margins are worked out from a density and can be applied again. The axis
 * dialog reads its start values from the axis and writes them back through ApplyAxisScale. Output
 * takes either the finished data text or the chart itself, and problems are reported through the
 * message object if one is set.
 */
#include "apps/drevolta/charts/ChartWindowKit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/MessageDlgX.h"
#include "gui/main/AxisDialog.h"
#include "platform/AtomicFile.h"
#include "platform/MessagePresenter.h"

namespace zorvik::drevolta {

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// QMargins takes left, top, right, bottom. At 96 DPI with LeftPer120 = 80 this gives 64, 2 (from
// 1.6), 2 and 21 (from 20.8).
QMargins ChartMargins(int DPI, int LeftPer120) {
  const int side = RoundHalfEven(DPI / 60.0);
  return {RoundHalfEven(DPI * LeftPer120 / 120.0), side, side, RoundHalfEven(DPI * 26 / 120.0)};
}

// The title size is taken from the unrounded label size: at 96 DPI the label is 7.2, so 7, and the
// title 8.64, so 9; from the rounded 7 it would be 8.
TChartFontSizes ChartFontSizes(int DPI) {
  const double label = DPI * 0.075;
  return {RoundHalfEven(label), RoundHalfEven(1.2 * label)};
}

void SetUpChart(QCustomPlot& Chart, QWidget& Window, const QColor& YTitleColour) {
  Chart.setBackground(Qt::white);
  Chart.legend->setVisible(true);
  // The legend stands at the top, above the plot.
  auto* legendRow = new QCPLayoutGrid;
  // The new row pushes the plot area down to row 1. Adding the legend to legendRow then takes it
  // out of its default place inside the plot.
  Chart.plotLayout()->insertRow(0);
  Chart.plotLayout()->addElement(0, 0, legendRow);
  legendRow->addElement(0, 0, Chart.legend);
  Chart.legend->setFillOrder(QCPLegend::foColumnsFirst);
  Chart.legend->setBorderPen(Qt::NoPen);
  // The tiny stretch factor leaves the spare height to the plot, so the legend row stays as low as
  // its entries allow.
  Chart.plotLayout()->setRowStretchFactor(0, 0.001);
  for (QCPAxis* axis : {Chart.xAxis, Chart.yAxis}) axis->grid()->setVisible(false);
  Chart.xAxis->setLabel("x");
  Chart.yAxis->setLabel("y");
  Chart.yAxis->setLabelColor(YTitleColour);
  Chart.setInteractions(QCP::iRangeDrag | QCP::iSelectPlottables | QCP::iSelectAxes |
                        QCP::iSelectLegend);
  // Fast lines as the spectrum chart draws them: no antialiasing of the
  // curves, polylines in one piece.
  Chart.setNoAntialiasingOnDrag(true);
  Chart.setPlottingHint(QCP::phFastPolylines, true);
  Chart.setNotAntialiasedElements(QCP::aePlottables | QCP::aeLegendItems);
  Chart.setSelectionRectMode(QCP::srmZoom);
  // The width is read at each replot, so the legend follows a resized window. Window is captured
  // by reference and must outlive the chart's replots.
  QObject::connect(&Chart, &QCustomPlot::beforeReplot, &Chart,
                   [&Chart, &Window] { FitLegendColumns(Chart, Window.width()); });
  Chart.selectionRect()->setPen(QPen(Qt::black, 1, Qt::DotLine));
  Chart.selectionRect()->setBrush(QColor(192, 192, 192, 80));
}

// The font family comes from the chart widget, so the window's font has to be set before this
// call. Nothing is replotted here.
void ApplyFonts(QCustomPlot& Chart, int DPI) {
  const TChartFontSizes sizes = ChartFontSizes(DPI);
  QFont label = Chart.font();
  label.setPointSize(sizes.Label);
  QFont title = label;
  title.setPointSize(sizes.Title);
  title.setBold(true);
  for (QCPAxis* axis : {Chart.xAxis, Chart.yAxis}) {
    axis->setTickLabelFont(label);
    axis->setLabelFont(title);
  }
  Chart.legend->setFont(label);
}

// The widest entry sets the column width: with Width 701 and 120 pixels for the widest entry, 681
// / 120 gives 5 columns. Starting at 1 avoids a division by zero for an empty legend, and an entry
// wider than the window still gets one column.
void FitLegendColumns(QCustomPlot& Chart, int Width) {
  int widest = 1;
  for (int i = 0; i < Chart.legend->elementCount(); ++i)
    if (QCPLayoutElement* e = Chart.legend->elementAt(i))
      widest = std::max(widest, e->minimumOuterSizeHint().width() + Chart.legend->columnSpacing());
  const int columns = std::max(1, (Width - 20) / widest);
  // Spares the rearranging when the count is unchanged, as this runs before each replot.
  if (Chart.legend->wrap() == columns) return;
  Chart.legend->setWrap(columns);
  Chart.legend->setFillOrder(Chart.legend->fillOrder(), true);  // rearranged by the new wrap
}

std::string AxisDialogCaption(const QCustomPlot& Chart, const QCPAxis* Axis) {
  if (Axis == Chart.xAxis) return "x-Axis Scale";
  if (Axis == Chart.yAxis) return "y-Axis Scale";
  return "Axis Scale";
}

// Inc counts on a linear axis only; 0 or less there means automatic ticks. The caller has to
// replot.
void ApplyAxisScale(QCPAxis& Axis, double Min, double Max, double Inc, bool Log, bool Grid) {
  Axis.grid()->setVisible(Grid);
  Axis.setScaleType(Log ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  if (Log) {
    Axis.setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    // A logarithmic axis cannot show 0 or negative values.
    if (Min <= 0) Min = 0.8;
  } else {
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    if (Inc > 0) {
      ticker->setTickStep(Inc);
      // Lets the ticker use whole multiples of Inc, so a small step over a long range does not
      // flood the axis with ticks.
      ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
      Axis.setTicker(ticker);
    } else {
      Axis.setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
  }
  // Set after the scale type, because switching to a logarithmic scale can itself alter the range.
  Axis.setRange(Min, Max);
}

namespace {

// The step between the axis's tick labels.
double TickStep(const QCPAxis& Axis) {
  const QVector<double> ticks = Axis.tickVector();
  return ticks.size() > 1 ? ticks[1] - ticks[0] : 0;
}

}  // namespace

void RunAxisDialog(QCustomPlot& Chart, QCPAxis& Axis) {
  gui::TAxisDialog dialog(&Chart);
  dialog.setWindowFlag(Qt::Window);
  dialog.setWindowTitle(QString::fromStdString(AxisDialogCaption(Chart, &Axis)));
  dialog.MinValue = Axis.range().lower;
  dialog.MaxValue = Axis.range().upper;
  dialog.IncValue = TickStep(Axis);
  dialog.LogCheckBox->setChecked(Axis.scaleType() == QCPAxis::stLogarithmic);
  dialog.GridCheckBox->setChecked(Axis.grid()->visible());
  if (dialog.ShowModal() != platform::mrOk) return;
  ApplyAxisScale(Axis, dialog.MinValue, dialog.MaxValue, dialog.IncValue,
                 dialog.LogCheckBox->isChecked(), dialog.GridCheckBox->isChecked());
  Chart.replot();
}

// A range of -5 to 20 becomes 0 to 20: the upper end stays, so the visible span shrinks instead of
// shifting.
void KeepAxisNonNegative(QCPAxis& Axis, bool NegativeAllowed) {
  if (NegativeAllowed || Axis.range().lower >= 0) return;
  Axis.setRangeLower(0);
}

namespace {

bool EmptyText(const std::string& Text) {
  if (!Text.empty()) return false;
  if (MessageDlgX) MessageDlgX->ShowInformation("", "The window contains no data");
  return true;
}

}  // namespace

void DataTextToClipboard(const std::string& Text) {
  EmptyText(Text);
  QApplication::clipboard()->setText(QString::fromStdString(Text));
}

// False means nothing new was written, either for an empty text, where the file is not touched, or
// for a failed write.
bool DataTextToFile(const std::string& Text, const std::string& FileName) {
  if (EmptyText(Text)) return false;
  int error = 0;
  if (platform::WriteFileAtomically(FileName, Text, &error)) return true;
  if (MessageDlgX) MessageDlgX->ShowWriteFileError(FileName, std::strerror(error));
  return false;
}

void ChartToClipboard(QCustomPlot& Chart) {
  auto* data = new QMimeData;
  data->setImageData(Chart.toPixmap().toImage());
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter and then the writer before pdf is read below; the PDF is
    // complete only once painting has ended.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(Chart.width(), Chart.height()), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one unit is one point, so a chart of 701 x 458 pixels exactly fills its
    // page of 701 x 458 points.
    writer.setResolution(72);
    QCPPainter painter(&writer);
    Chart.toPainter(&painter, Chart.width(), Chart.height());
  }
  data->setData("application/pdf", pdf);
  // The clipboard takes ownership of data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace zorvik::drevolta
