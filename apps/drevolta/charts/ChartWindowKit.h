#pragma once
// What the companions' two chart windows share: the chart's look, margins
// and fonts for a screen density, the axis dialog on a double click, the
// zoom and scroll limits, the data text to the clipboard or a file, the
// chart as a picture, and the closing notice to the owner.

#include <qcustomplot.h>

#include <QMargins>
#include <string>

namespace zorvik::gui {
class TAxisDialog;
}

namespace zorvik::drevolta {

// The numbers of the owner's notices when a chart window closes.
enum TChartMessage : int {
  WM_XYCHARTCLOSED = 0x8001,       // the x-y window
  WM_CONTOURCHARTCLOSED = 0x8002,  // the contour window
};

// A half goes to the even neighbour.
int RoundHalfEven(double Value);

// Margins in pixels at DPI: bottom 26/120 DPI, top DPI/60, left LeftPer120/120
// DPI, right DPI/60.
QMargins ChartMargins(int DPI, int LeftPer120);
// Label and legend size DPI x 0.075 points, titles 1.2 times that.
struct TChartFontSizes {
  int Label = 9;
  int Title = 11;
};
TChartFontSizes ChartFontSizes(int DPI);

// White chart, no title, legend on top, no grids, "x" and "y" as axis
// titles (bold), the program's scaling, zoom by rectangle (a dotted black
// outline on silver) and drag to scroll; the legend wraps at Window's width.
void SetUpChart(QCustomPlot& Chart, QWidget& Window, const QColor& YTitleColour);
void ApplyFonts(QCustomPlot& Chart, int DPI);
// As many legend entries side by side as the window's width holds, the rest
// in further rows (run before every replot).
void FitLegendColumns(QCustomPlot& Chart, int Width);

// The caption of the axis dialog of Axis: "x-Axis Scale", "y-Axis Scale" or
// "Axis Scale".
std::string AxisDialogCaption(const QCustomPlot& Chart, const QCPAxis* Axis);
// The axis dialog's values applied: grid and logarithmic scale as checked,
// a logarithmic axis with a minimum at or below 0 starting at 0.8, then the
// range and the tick step.
void ApplyAxisScale(QCPAxis& Axis, double Min, double Max, double Inc, bool Log, bool Grid);
// Shows the axis dialog for Axis and applies it on OK.
void RunAxisDialog(QCustomPlot& Chart, QCPAxis& Axis);

// A lower end below 0 moved to 0 where negatives are not allowed.
void KeepAxisNonNegative(QCPAxis& Axis, bool NegativeAllowed);

// The data text: on the clipboard as text, or written to the file in one
// step (a failure leaves the earlier file whole and shows an error box
// naming the file and the reason). An empty text: the box "The window
// contains no data".
void DataTextToClipboard(const std::string& Text);
bool DataTextToFile(const std::string& Text, const std::string& FileName);
// The chart on the clipboard as an image and, beside it, as PDF data.
void ChartToClipboard(QCustomPlot& Chart);

}  // namespace zorvik::drevolta
