/*
 * Draws one matrix as contour lines and keeps a copy of it in M for redrawing, the title and the
 * data text. DrawContours stores the matrix, makes one curve per level and runs ConRec, which
 * hands its line segments back through AddLine; these collect in FPoints and go to the curves at
 * the end. AddLine also gathers the extent that the x and y axes are scaled to. The legend dialog
 * and ScaleZ redraw by calling DrawContours with M's own arrays.
 */
#include "apps/drevolta/charts/ContourChartForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "apps/drevolta/charts/ChartWindowKit.h"
#include "apps/drevolta/charts/zAxisDialog.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/main/RBSColors.h"
#include "platform/MessagePresenter.h"

namespace zorvik::drevolta {

TContourChartForm::TContourChartForm(QWidget* AOwner) : TChartForm(AOwner, "ContourChartForm", 80) {
  connect(Chart, &QCustomPlot::legendDoubleClick, this,
          [this](QCPLegend*, QCPAbstractLegendItem*, QMouseEvent*) { ChartClickLegend(); });
  connect(Chart, &QCustomPlot::plottableDoubleClick, this,
          [this](QCPAbstractPlottable* P, int, QMouseEvent*) { ChartClickSeries(P); });
}

TContourChartForm::~TContourChartForm() = default;

// Bounds are inclusive indices into D. With nc below 1 or an empty matrix the data is still
// stored, but the chart stays without lines.
void TContourChartForm::DrawContours(const TMatrix& D, int ilb, int iub, int jlb, int jub,
                                     const TVector& x0, const TVector& y0, double AMin, double AMax,
                                     int nc) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The arguments may be the arrays of M itself: copied before M is resized.
  const TMatrix d = D;
  const TVector x = x0, y = y0;
  ClearAllSeries();
  if (!M) M = std::make_unique<TDataMatrix>();
  M->SetSize(static_cast<int>(x.size()), static_cast<int>(y.size()), 0);
  M->SetX(x);
  M->SetY(y);
  M->SetZMatrix(d);
  NumContours = nc;
  if (nc >= 1 && !d.empty()) {
    const std::vector<double> levels = ContourLevels(AMin, AMax, nc);
    std::vector<int> widths, colours;
    for (int k = 0; k < nc; ++k) {
      TLevel level;
      level.Value = levels[static_cast<std::size_t>(k)];
      level.Style = ContourLevelStyle(k);
      level.Curve = new QCPCurve(Chart->xAxis, Chart->yAxis);
      // Keeps the many level curves out of the legend; selected levels get an entry of their own
      // further down.
      level.Curve->removeFromLegend();
      level.Curve->setPen(
          QPen(gui::RBSColor(level.Style.Colour), level.Style.Width, Qt::SolidLine));
      level.Curve->setName(
          QString::fromStdString(FixedText(level.Value, 2, UserDecimalSeparator())));
      FLevels.push_back(level);
      widths.push_back(level.Style.Width);
      colours.push_back(level.Style.Colour);
    }
    // AddLine writes to FPoints by level index, so there must be one list per level before ConRec
    // runs.
    FPoints.assign(FLevels.size(), {});
    ConRec(d, ilb, iub, jlb, jub, x, y, nc, levels, widths, colours, *this);
    for (std::size_t k = 0; k < FLevels.size(); ++k)
      FLevels[k].Curve->data()->set(FPoints[k], true);
    FPoints.clear();
    // Has to follow ConRec, since the limits come from the segments drawn and not from the
    // matrix's x and y.
    ScaleX();
    ScaleY();
    const std::string sep = UserDecimalSeparator();
    for (const TLevel& level : FLevels) {
      if (!level.Style.InLegend) continue;
      // A graph without data whose only use is its legend entry: name, colour and a line of width
      // 2.
      auto* legend = new QCPGraph(Chart->xAxis, Chart->yAxis);
      legend->setName(QString::fromStdString(ContourLegendText(level.Value, sep)));
      legend->setPen(QPen(gui::RBSColor(level.Style.Colour), 2));
      FLegendSeries.push_back(legend);
    }
  }
  Chart->replot();
  // Override cursors are stacked, so an early return added above would leave the wait cursor on.
  QApplication::restoreOverrideCursor();
}

void TContourChartForm::AddLine(double x1, double y1, double x2, double y2, int, int,
                                double Level) {
  // The levels are ascending and distinct in value order: find this one.
  std::size_t k = 0;
  while (k + 1 < FLevels.size() && FLevels[k].Value != Level) ++k;
  QVector<QCPCurveData>& points = FPoints[k];
  // A point that is not a number breaks the curve, so separate segments are not joined. The first
  // segment takes the numbers 0 and 1, the second a gap at 2 and its ends at 3 and 4.
  if (!points.isEmpty()) {
    const double gap = std::numeric_limits<double>::quiet_NaN();
    points.push_back({static_cast<double>(points.size()), gap, gap});
  }
  points.push_back({static_cast<double>(points.size()), x1, y1});
  points.push_back({static_cast<double>(points.size()), x2, y2});
  ++FLevels[k].Segments;
  // The first segment seeds the limits; otherwise the initial zeros would count, and lines from x
  // = 2 to 5 would give a minimum of 0.
  if (!FAnySegment) {
    FMinX = FMaxX = x1;
    FMinY = FMaxY = y1;
    FAnySegment = true;
  }
  FMinX = std::min({FMinX, x1, x2});
  FMaxX = std::max({FMaxX, x1, x2});
  FMinY = std::min({FMinY, y1, y2});
  FMaxY = std::max({FMaxY, y1, y2});
}

// removePlottable deletes the objects, so the lists are emptied right after to leave no dangling
// pointers. M and NumContours stay, and the caller replots.
void TContourChartForm::ClearAllSeries() {
  for (const TLevel& level : FLevels) Chart->removePlottable(level.Curve);
  for (QCPGraph* g : FLegendSeries) Chart->removePlottable(g);
  FLevels.clear();
  FLegendSeries.clear();
  FAnySegment = false;
  FMinX = FMaxX = FMinY = FMaxY = 0;
}

void TContourChartForm::DeleteMatrix() { M.reset(); }

// The title goes with the matrix; NumContours is kept.
void TContourChartForm::DeleteMatrixSeries() {
  DeleteMatrix();
  ClearAllSeries();
  Chart->replot();
}

double TContourChartForm::MinX() const { return FMinX; }
double TContourChartForm::MaxX() const { return FMaxX; }
double TContourChartForm::MinY() const { return FMinY; }
double TContourChartForm::MaxY() const { return FMaxY; }
// Without a matrix, MinZ is the largest double and MaxZ the lowest, an empty range that the first
// real value replaces.
double TContourChartForm::MinZ() const {
  return M ? M->MinZ() : std::numeric_limits<double>::max();
}
double TContourChartForm::MaxZ() const {
  return M ? M->MaxZ() : std::numeric_limits<double>::lowest();
}

void TContourChartForm::ScaleX() {
  Chart->xAxis->setRangeUpper(MaxX());
  Chart->xAxis->setRangeLower(MinX());
}

void TContourChartForm::ScaleY() {
  Chart->yAxis->setRangeUpper(MaxY());
  Chart->yAxis->setRangeLower(MinY());
}

// Spreads the same number of levels over the full data range again, undoing a narrower range
// chosen in the legend dialog.
void TContourChartForm::ScaleZ() {
  if (!M) return;
  DrawContours(M->z, 0, static_cast<int>(M->x.size()) - 1, 0, static_cast<int>(M->y.size()) - 1,
               M->x, M->y, MinZ(), MaxZ(), NumContours);
}

std::string TContourChartForm::Title() const { return M ? M->Title : std::string(); }
// Without a matrix the title is dropped, so set it after DrawContours.
void TContourChartForm::SetTitle(const std::string& Value) {
  if (M) M->Title = Value;
}

std::string TContourChartForm::GetDataText() const {
  return ContourDataText(M.get(), UserDecimalSeparator());
}
void TContourChartForm::ChartClickLegend() {
  if (!M) return;
  TzAxisDialog dialog(this);
  dialog.setWindowFlag(Qt::Window);
  // Always the full range of the data, not the range last drawn.
  dialog.MinValue = MinZ();
  dialog.MaxValue = MaxZ();
  dialog.NumContours = NumContours;
  // Any answer but OK leaves the drawing as it is.
  if (dialog.ShowModal() != platform::mrOk) return;
  DrawContours(M->z, 0, static_cast<int>(M->x.size()) - 1, 0, static_cast<int>(M->y.size()) - 1,
               M->x, M->y, dialog.MinValue, dialog.MaxValue, dialog.NumContours);
}

// Shows the value of the level whose curve was hit; other plottables, such as the legend graphs,
// match nothing.
void TContourChartForm::ChartClickSeries(QCPAbstractPlottable* Series) {
  for (const TLevel& level : FLevels)
    if (level.Curve == Series && MessageDlgX)
      MessageDlgX->ShowInformation("", ContourSegmentText(level.Value, UserDecimalSeparator()));
}

}  // namespace zorvik::drevolta
