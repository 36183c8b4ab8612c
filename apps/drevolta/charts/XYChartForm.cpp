/*
 * Draws x-y data sets as coloured lines in the chart. FData holds the points, and FLineSeries,
 * FLegendSeries and FMarks run parallel to it: index k means the same set in all four. AddData
 * opens the slots of a new set, and its points then pass through AddXYData to Redraw, which builds
 * the line anew from FData; UpdateData reaches Redraw by title. Redraw and SetMarks leave the
 * repaint to their callers, so several changes can share one replot.
 */
#include "apps/drevolta/charts/XYChartForm.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "apps/drevolta/charts/ChartWindowKit.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/main/RBSColors.h"

namespace zorvik::drevolta {

namespace {

// A graph whose lines of width 2 are drawn on the screen as two lines of one
// pixel, the second a pixel down and to the right: the same look, an eighth
// of the time of a wide stroke (100 curves of 8192 points stay as fast as
// the spectrum chart). Printing and PDF get the wide stroke.
class TWideLineGraph : public QCPGraph {
 public:
  using QCPGraph::QCPGraph;

 protected:
  // Splits the stroke only for a pen of width 2 on a plain screen painter. Other widths, vector
  // output and antialiased painting go to the base class unchanged.
  void drawLinePlot(QCPPainter* Painter, const QVector<QPointF>& Lines) const override {
    const QPen wide = Painter->pen();
    if (wide.widthF() != 2 || Painter->modes().testFlag(QCPPainter::pmVectorized) ||
        Painter->antialiasing()) {
      QCPGraph::drawLinePlot(Painter, Lines);
      return;
    }
    QPen thin = wide;
    thin.setWidth(1);
    // A cosmetic pen stays one pixel wide whatever the painter's transformation.
    thin.setCosmetic(true);
    Painter->setPen(thin);
    QCPGraph::drawLinePlot(Painter, Lines);
    Painter->translate(1, 1);
    QCPGraph::drawLinePlot(Painter, Lines);
    // The painter goes on to draw other things, so the shift and the pen are both put back.
    Painter->translate(-1, -1);
    Painter->setPen(wide);
  }
};

}  // namespace

TXYChartForm::TXYChartForm(QWidget* AOwner) : TChartForm(AOwner, "XYChartForm", 26) {
  // The right axis shows its line, its title red.
  Chart->yAxis2->setLabelColor(Qt::red);
  connect(Chart, &QCustomPlot::plottableDoubleClick, this,
          [this](QCPAbstractPlottable* P, int, QMouseEvent*) { ChartClickSeries(P, true, false); });
  // This signal comes for every mouse button; only the right one switches the marks.
  connect(Chart, &QCustomPlot::plottableClick, this,
          [this](QCPAbstractPlottable* P, int, QMouseEvent* E) {
            if (E->button() == Qt::RightButton) ChartClickSeries(P, false, true);
          });
}

// The pointer is good only until the next Redraw of set k, which removes the plottable and makes
// another.
QCPAbstractPlottable* TXYChartForm::LineSeries(int k) const {
  return k >= 0 && k < static_cast<int>(FLineSeries.size())
             ? FLineSeries[static_cast<std::size_t>(k)]
             : nullptr;
}

QCPGraph* TXYChartForm::LegendSeries(int k) const {
  return k >= 0 && k < static_cast<int>(FLegendSeries.size())
             ? FLegendSeries[static_cast<std::size_t>(k)]
             : nullptr;
}

// The set is first added empty to obtain its number k. The slots in FLineSeries and FMarks must
// exist before AddXYData runs, because Redraw indexes both.
void TXYChartForm::AddData(const std::vector<double>& X, const std::vector<double>& Y,
                           const std::vector<bool>& Break, const std::string& Title) {
  const int k = FData.AddData({}, {}, {}, Title);
  FLineSeries.push_back(nullptr);
  FMarks.emplace_back();
  AddXYData(X, Y, Break, k);
  // The legend entry: a series without points in the set's colour and dash.
  auto* legend = new QCPGraph(Chart->xAxis, Chart->yAxis);
  legend->setName(QString::fromStdString(Title));
  // Colours and dashes are taken by k + 1, so set 0 gets number 1; Redraw uses the same rule,
  // which keeps line and legend alike.
  legend->setPen(QPen(gui::RBSColor(k + 1), 2, gui::RBSStyle(k + 1)));
  FLegendSeries.push_back(legend);
  Chart->yAxis2->setVisible(true);
  Chart->yAxis2->setTickLabels(false);
  Chart->replot();
}

// Looks the set up by title. The first match is redrawn and ends the search; an unknown title
// changes nothing.
void TXYChartForm::UpdateData(const std::vector<double>& X, const std::vector<double>& Y,
                              const std::vector<bool>& Break, const std::string& Title) {
  for (int k = 0; k < FData.Count(); ++k) {
    if (FData.Sets[static_cast<std::size_t>(k)].Title != Title) continue;
    FData.UpdateData(X, Y, Break, Title);
    Redraw(k);
    Chart->replot();
    return;
  }
}

void TXYChartForm::AddXYData(const std::vector<double>& X, const std::vector<double>& Y,
                             const std::vector<bool>& Break, int SeriesNr) {
  // When FData refuses the points, the old line stays as it is.
  if (!FData.AddXYData(X, Y, Break, SeriesNr)) return;
  Redraw(SeriesNr);
  Chart->replot();
}

void TXYChartForm::Redraw(int k) {
  const TXYChartData::TSet& s = FData.Sets[static_cast<std::size_t>(k)];
  QVector<double> x, y;
  const double gap = std::numeric_limits<double>::quiet_NaN();
  for (int p = 0; p < s.NumPoints(); ++p) {
    // Points x = 1, 2, 3 with a break before the third become the keys 1, 2, 2, 3, the second 2
    // carrying NaN, at which the line is interrupted. A break on the very first point is skipped,
    // as there is no earlier key to repeat.
    if (s.FollowsBreak[static_cast<std::size_t>(p)] && !x.isEmpty()) {
      x.push_back(x.back());  // the gap keeps the order of the keys
      y.push_back(gap);
    }
    x.push_back(s.x[static_cast<std::size_t>(p)]);
    y.push_back(s.y[static_cast<std::size_t>(p)]);
  }
  // Equal neighbours count as sorted both ways, so a vertical line, a single point or an empty set
  // is rising and falling at once and becomes a graph without being reversed.
  const bool rising = std::is_sorted(x.begin(), x.end());
  const bool falling = std::is_sorted(x.rbegin(), x.rend());
  // A reference to the slot: assigning line below also updates FLineSeries. It is null at the
  // first drawing.
  QCPAbstractPlottable*& line = FLineSeries[static_cast<std::size_t>(k)];
  if (line) Chart->removePlottable(line);
  if (rising || falling) {
    // The graph is told that its keys are already sorted, so a falling set is turned round, x and
    // y together: 3, 2, 1 becomes 1, 2, 3 with each y still at its x.
    if (falling && !rising) {
      std::reverse(x.begin(), x.end());
      std::reverse(y.begin(), y.end());
    }
    auto* graph = new TWideLineGraph(Chart->xAxis, Chart->yAxis);
    graph->setData(x, y, true);
    line = graph;
  } else {
    // The running number 0, 1, 2, ... as curve parameter keeps the points in the order of the
    // data.
    QVector<double> t(x.size());
    std::iota(t.begin(), t.end(), 0.0);
    auto* curve = new QCPCurve(Chart->xAxis, Chart->yAxis);
    curve->setData(t, x, y, true);
    line = curve;
  }
  line->setName(QString::fromStdString(s.Title));
  // The set is represented in the legend by its entry in FLegendSeries; the line itself would be a
  // second one.
  line->removeFromLegend();
  line->setPen(QPen(gui::RBSColor(k + 1), 2, gui::RBSStyle(k + 1)));
  // Marks that are showing are rebuilt so that they sit on the new points.
  if (!FMarks[static_cast<std::size_t>(k)].empty()) SetMarks(k, true);
}

// The marks go first and FData last, because the loop over the sets needs both the count and the
// FMarks slots.
void TXYChartForm::ClearAllSeries() {
  for (int k = 0; k < FData.Count(); ++k) SetMarks(k, false);
  for (QCPAbstractPlottable* p : FLineSeries) Chart->removePlottable(p);
  for (QCPGraph* g : FLegendSeries) Chart->removePlottable(g);
  FLineSeries.clear();
  FLegendSeries.clear();
  FMarks.clear();
  FData.Clear();
  Chart->replot();
}

void TXYChartForm::ScaleX() {
  const TAxisRange r = XYScaleX(FData);
  Chart->xAxis->setRangeUpper(r.Max);
  Chart->xAxis->setRangeLower(r.Min);
  Chart->replot();
}

void TXYChartForm::ScaleY() {
  const TAxisRange r = XYScaleY(FData);
  Chart->yAxis->setRange(r.Min, r.Max);
  Chart->replot();
}

// Removes the old marks in either case, so a repeated call with Visible true makes no duplicates.
// An empty list is what counts as "marks off" elsewhere.
void TXYChartForm::SetMarks(int k, bool Visible) {
  std::vector<QCPItemText*>& marks = FMarks[static_cast<std::size_t>(k)];
  for (QCPItemText* m : marks) Chart->removeItem(m);
  marks.clear();
  if (!Visible) return;
  const TXYChartData::TSet& s = FData.Sets[static_cast<std::size_t>(k)];
  const QColor colour = gui::RBSColor(k + 1);
  const std::string sep = UserDecimalSeparator();
  for (int p = 0; p < s.NumPoints(); ++p) {
    auto* mark = new QCPItemText(Chart);
    const double x = s.x[static_cast<std::size_t>(p)], y = s.y[static_cast<std::size_t>(p)];
    // The position is in axis coordinates, so the mark follows its point when the axes are
    // rescaled; the alignment puts the text above the point.
    mark->position->setCoords(x, y);
    mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QString text = QString::fromStdString(PointMarkText(x, y, sep));
    mark->setText(text.replace('\r', '\n'));
    mark->setColor(colour);
    mark->setClipToAxisRect(true);
    marks.push_back(mark);
  }
}

bool TXYChartForm::MarksVisible() const {
  for (const auto& m : FMarks)
    if (!m.empty()) return true;
  return false;
}

void TXYChartForm::ShowAllMarks() {
  for (int k = 0; k < FData.Count(); ++k) SetMarks(k, true);
  Chart->replot();
}

void TXYChartForm::HideAllMarks() {
  for (int k = 0; k < FData.Count(); ++k) SetMarks(k, false);
  Chart->replot();
}

std::string TXYChartForm::GetDataText() const { return FData.DataText(UserDecimalSeparator()); }

// Finds the set by comparing pointers with FLineSeries; any other plottable, such as a legend
// series, is ignored. A double click shows the title, a right click switches the marks of that set
// alone.
void TXYChartForm::ChartClickSeries(QCPAbstractPlottable* Series, bool DoubleClick,
                                    bool RightButton) {
  int k = -1;
  for (int i = 0; i < static_cast<int>(FLineSeries.size()); ++i)
    if (FLineSeries[static_cast<std::size_t>(i)] == Series) k = i;
  if (k < 0) return;
  if (DoubleClick && MessageDlgX)
    MessageDlgX->ShowInformation("", FData.Sets[static_cast<std::size_t>(k)].Title);
  if (RightButton) {
    SetMarks(k, FMarks[static_cast<std::size_t>(k)].empty());
    Chart->replot();
  }
}

}  // namespace zorvik::drevolta
