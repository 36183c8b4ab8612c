/*
 * Draws spectra as counts over channels on a QCustomPlot and handles the markers, scaling, mouse
 * and printing around them. CreateRBSObjects makes the series, the markers and the energy scale;
 * while ExpSeries is null they do not exist. Range changes of the two main axes, from the program
 * or the mouse, arrive in AxisRangeChanged, which corrects the limits and updates the energy
 * scale. FXRange and FYRange keep the limits set by the program, to which ResetZoom returns.
 * Repaint postpones drawing while the chart is hidden.
 */
#include "gui/main/RBSChart.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Constants.h"
#include "gui/main/RBSColors.h"
#include "physics/nuclear/Element.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

namespace {

// The labels of the energy scale, thinned to every second, third, ...
// label when all of them would not fit side by side on the axis.
class TEnergyTicker : public QCPAxisTickerText {
 public:
  explicit TEnergyTicker(QCPAxis* Axis) : FAxis(Axis) {}

 protected:
  QVector<double> createTickVector(double TickStep, const QCPRange& Range) override {
    QVector<double> ticks = QCPAxisTickerText::createTickVector(TickStep, Range);
    const int room = AxisPixels();
    // With fewer than two labels nothing can overlap, and a room of 0 means that no layout has
    // been made yet.
    if (ticks.size() < 2 || room <= 0) return ticks;
    const QFontMetrics metrics(FAxis->tickLabelFont());
    int widest = 0;
    for (double t : ticks) widest = std::max(widest, metrics.horizontalAdvance(mTicks.value(t)));
    const int need = ticks.size() * (widest + metrics.horizontalAdvance("  "));
    // Rounded up, so that the kept labels fit. With 20 labels of 40 pixels, gap included, need is
    // 800; on 300 pixels the stride is (800 + 299) / 300 = 3, which keeps 7 labels or 280 pixels.
    const int stride = (need + room - 1) / room;
    if (stride <= 1) return ticks;
    QVector<double> kept;
    for (int i = 0; i < ticks.size(); i += stride) kept.push_back(ticks[i]);
    return kept;
  }

 private:
  // The axis's length as the coming layout makes it: the last layout's
  // length changed by the change of the chart's width since.
  int AxisPixels() const {
    const QCustomPlot* plot = FAxis->parentPlot();
    const QCPAxisRect* rect = FAxis->axisRect();
    if (!plot || !rect || rect->width() <= 0) return 0;
    // With a plot area 500 pixels wide in a chart laid out at 600 and since widened to 800, this
    // gives 500 + 800 - 600 = 700.
    return rect->width() + plot->viewport().width() - plot->plotLayout()->outerRect().width();
  }

  QCPAxis* FAxis;
};

}  // namespace

// ---------------------------------------------------------------- series

TSpectrumSeries::TSpectrumSeries(QCPAxis* KeyAxis, QCPAxis* ValueAxis)
    : QCPGraph(KeyAxis, ValueAxis) {
  setAdaptiveSampling(true);
  TSpectrumSeries::Reset();
}

void TSpectrumSeries::SetSpectrumName(const std::string& Value) {
  FSpectrumName = Value;
  SetTitle(QString::fromStdString(Value));
}

void TSpectrumSeries::SetTitle(const QString& Value) {
  setName(Value);
  UpdateLegend();
}

void TSpectrumSeries::Reset() {
  FSpectrumName.clear();
  setName(QString());
  ClearPoints();
  UpdateLegend();
}

double TSpectrumSeries::Counts(int i) const {
  if (i < 0 || i >= Count()) return 0;
  // Points are found by position, which equals the channel because SetPoints and AddPoint number
  // their keys from 0 without gaps.
  return (mDataContainer->constBegin() + i)->value;
}

void TSpectrumSeries::SetCounts(int i, double Value) {
  if (i < 0 || i >= Count()) return;
  (mDataContainer->begin() + i)->value = Value;
}

void TSpectrumSeries::SetPoints(std::span<const double> Counts) {
  QVector<QCPGraphData> points(static_cast<int>(Counts.size()));
  QCPGraphData* p = points.data();
  for (std::size_t i = 0; i < Counts.size(); ++i) {
    p[i].key = static_cast<double>(i);
    p[i].value = Counts[i];
  }
  // The flag true tells the container that the keys are already sorted, which the loop guarantees,
  // and saves a sort.
  mDataContainer->set(points, true);
  UpdateLegend();
}

void TSpectrumSeries::AddPoint(double Counts) {
  data()->add(QCPGraphData(Count(), Counts));
  // The legend wants more than one point, so the second point is the one that can bring the entry
  // in. Updating at each further point would be wasted work.
  if (Count() == 2) UpdateLegend();
}

void TSpectrumSeries::ClearPoints() {
  data()->clear();
  UpdateLegend();
}

// Passes once over all points. A minimum of 0 means that none has been found yet. For the counts
// 0, 0.2 and 3, MinPositiveY becomes 0.2 and MinCountY becomes 3, because the latter takes values
// from 0.5 upwards.
TSeriesExtremes TSpectrumSeries::Extremes() const {
  TSeriesExtremes e;
  for (const QCPGraphData& p : *data()) {
    e.MaxX = std::max(e.MaxX, p.key);
    e.MaxY = std::max(e.MaxY, p.value);
    if (p.value > 0 && (e.MinPositiveY == 0 || p.value < e.MinPositiveY)) e.MinPositiveY = p.value;
    if (p.value >= 0.5 && (e.MinCountY == 0 || p.value < e.MinCountY)) e.MinCountY = p.value;
  }
  return e;
}

void TSpectrumSeries::SetActive(bool Value) {
  setVisible(Value);
  UpdateLegend();
}

void TSpectrumSeries::SetShowInLegend(bool Value) {
  FShowInLegend = Value;
  UpdateLegend();
}

// Called after each change of name, visibility or legend choice, and when points are set or
// cleared, so the entry follows the state of the series.
void TSpectrumSeries::UpdateLegend() {
  if (!parentPlot() || !parentPlot()->legend) return;
  // A series without data (no point, or the single point of an empty
  // spectrum) has nothing to name.
  const bool show = FShowInLegend && visible() && !name().isEmpty() && Count() > 1;
  if (show)
    addToLegend();
  else
    removeFromLegend();
}

void TSpectrumSeries::SetColor(const QColor& Value) {
  QPen p = pen();
  p.setColor(Value);
  setPen(p);
  // The scatter style holds a copy of the pen's colour, so it must be rebuilt or the symbols would
  // keep the old colour.
  ApplySymbol();
}

void TSpectrumSeries::SetSymbolStyle(QCPScatterStyle::ScatterShape Value) {
  FSymbolStyle = Value;
  ApplySymbol();
}

void TSpectrumSeries::SetSymbolVisible(bool Value) {
  FSymbolVisible = Value;
  ApplySymbol();
}

void TSpectrumSeries::SetSymbolSize(int Value) {
  FSymbolSize = Value;
  ApplySymbol();
}

void TSpectrumSeries::SetLineStyle(Qt::PenStyle Style, double Width) {
  QPen p = pen();
  p.setStyle(Style);
  p.setWidthF(Width);
  setPen(p);
}

void TSpectrumSeries::ApplySymbol() {
  if (!FSymbolVisible) {
    setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    return;
  }
  // A symbol of twice the size, so that the outline shows around the line.
  setScatterStyle(QCPScatterStyle(FSymbolStyle, pen().color(), 2 * std::max(FSymbolSize, 1)));
}

void TSpectrumSeries::EndUpdate() {
  // FUpdating counts nested updates, and the chart is drawn when the outermost one ends: from 2 it
  // goes to 1 without drawing, from 1 to 0 with it. A surplus call leaves the count at 0.
  if (FUpdating > 0) --FUpdating;
  if (FUpdating == 0)
    if (auto* chart = qobject_cast<TRBSChart*>(parentPlot())) chart->Repaint();
}

void TSpectrumSeries::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                           const QCPGraphDataContainer::const_iterator& begin,
                                           const QCPGraphDataContainer::const_iterator& end) const {
  QCPGraph::getOptimizedLineData(lineData, begin, end);
  if (!lineData || valueAxis()->scaleType() != QCPAxis::stLogarithmic) return;
  // A logarithmic axis has no place for 0 or less. NaN makes the plot library break the line
  // there, whereas dropping the point would join its neighbours across the gap. The negated test
  // catches NaN as well.
  for (QCPGraphData& p : *lineData)
    if (!(p.value > 0)) p.value = std::numeric_limits<double>::quiet_NaN();
}

void TSpectrumSeries::getOptimizedScatterData(QVector<QCPGraphData>* scatterData,
                                              QCPGraphDataContainer::const_iterator begin,
                                              QCPGraphDataContainer::const_iterator end) const {
  QCPGraph::getOptimizedScatterData(scatterData, begin, end);
  if (!scatterData || valueAxis()->scaleType() != QCPAxis::stLogarithmic) return;
  // Symbols have no line to interrupt, so here the points can simply be removed. This works on the
  // list prepared for drawing and leaves the data of the series as they are.
  scatterData->erase(std::remove_if(scatterData->begin(), scatterData->end(),
                                    [](const QCPGraphData& p) { return !(p.value > 0); }),
                     scatterData->end());
}

TExpSeries::TExpSeries(QCPAxis* KeyAxis, QCPAxis* ValueAxis)
    : TSpectrumSeries(KeyAxis, ValueAxis) {}

void TExpSeries::Reset() {
  TSpectrumSeries::Reset();
  StartAcquisition = 0;
  EndAcquisition = 0;
}

TSimSeries::TSimSeries(QCPAxis* KeyAxis, QCPAxis* ValueAxis)
    : TSpectrumSeries(KeyAxis, ValueAxis) {}

void TSimSeries::Reset() {
  TSpectrumSeries::Reset();
  Z = 0;
  iso = 0;
}

int NumberOfActiveSeries(const TListOfSeries& List) {
  int n = 0;
  for (const TSpectrumSeries* s : List)
    if (s && s->Active()) ++n;
  return n;
}

// The lambda goes through Counts, so a channel outside the series contributes 0. A null series
// integrates to 0.
double IntegrateSeries(const TSpectrumSeries* Series, int a, int b) {
  if (!Series) return 0;
  return IntegrateCounts([Series](int i) { return Series->Counts(i); }, Series->Count(), a, b);
}

// ---------------------------------------------------------------- chart

TChartDialogs TRBSChart::Dialogs;

// Milliseconds since the first call, as the static clock starts then. The 32-bit value wraps to 0
// after about 49.7 days, so times should be compared by unsigned difference.
std::function<std::uint32_t()> TRBSChart::TickCount = [] {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<std::uint32_t>(clock.elapsed());
};

// FHint gets a lambda that looks up TickCount at each call, so a clock put into TickCount later is
// used by charts that already exist.
TRBSChart::TRBSChart(QWidget* AOwner) : QCustomPlot(AOwner), FHint([] { return TickCount(); }) {
  // Key events for panning reach the widget when it has the focus, and mouse tracking delivers the
  // moves without a pressed button that the hints need.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setNoAntialiasingOnDrag(true);
  setPlottingHint(QCP::phFastPolylines, true);
  // Spectra are drawn crisp and fast, without smoothing of their lines.
  setNotAntialiasedElements(QCP::aePlottables | QCP::aeLegendItems);
  connect(this, &QCustomPlot::axisDoubleClick, this,
          [this](QCPAxis* Axis, QCPAxis::SelectablePart, QMouseEvent*) { DblClickAxis(Axis); });
  connect(this, &QCustomPlot::legendDoubleClick, this,
          [this](QCPLegend*, QCPAbstractLegendItem*, QMouseEvent*) { ClickLegend(true); });
  connect(this, &QCustomPlot::plottableDoubleClick, this,
          [this](QCPAbstractPlottable* P, int, QMouseEvent*) {
            // The markers are plain graphs and are ignored. The cast is valid because both types
            // accepted by IsDataSeries derive from TSpectrumSeries.
            if (IsDataSeries(P)) DblClickSeries(static_cast<TSpectrumSeries*>(P));
          });
  connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { AxisRangeChanged(); });
  connect(yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { AxisRangeChanged(); });
}

TRBSChart::~TRBSChart() { FreeRBSObjects(); }

void TRBSChart::CreateRBSObjects() {
  if (ExpSeries) return;
  ExpSeries = new TExpSeries(xAxis, yAxis);
  SimSeries = new TSimSeries(xAxis, yAxis);
  // The order matters: series created later are drawn on top, ListActiveSeries reports them in
  // this order, and mouseMoveEvent searches it backwards.
  FDataSeries = {ExpSeries, SimSeries};
  // ElementSeries is counted from 1, so slot 0 is left out here and in the other loops over it.
  for (int i = 1; i <= kNumElementSeries; ++i) {
    ElementSeries[static_cast<std::size_t>(i)] = new TSimSeries(xAxis, yAxis);
    FDataSeries.push_back(ElementSeries[static_cast<std::size_t>(i)]);
  }
  PileupSeries = new TSimSeries(xAxis, yAxis);
  ExpSmoothSeries = new TSimSeries(xAxis, yAxis);
  DSBackgroundSeries = new TSimSeries(xAxis, yAxis);
  FDataSeries.push_back(PileupSeries);
  FDataSeries.push_back(ExpSmoothSeries);
  FDataSeries.push_back(DSBackgroundSeries);

  // The energy scale: the top axis with its own labels, the caption as the
  // axis label.
  FEnergyTicker = QSharedPointer<QCPAxisTickerText>(new TEnergyTicker(xAxis2));
  xAxis2->setTicker(FEnergyTicker);
  xAxis2->setVisible(true);
  xAxis2->setLabel(QString::fromStdString(EnergyAxisCaption));
  // The right edge line: at the right end of the plot area whatever the
  // ranges.
  RightAxisLine = new QCPItemLine(this);
  RightAxisLine->start->setType(QCPItemPosition::ptAxisRectRatio);
  RightAxisLine->end->setType(QCPItemPosition::ptAxisRectRatio);
  RightAxisLine->start->setCoords(1, 0);
  RightAxisLine->end->setCoords(1, 1);
  RightAxisLine->setClipToAxisRect(false);
  NewMarker(FDataReader, true);
  NewMarker(FBoundary, false);
  NewMarker(FKinem, false);
  DataReaderSeries = FDataReader.Graph;
  BoundarySeries = FBoundary.Graph;
  KinemSeries = FKinem.Graph;
  FHintItem = new QCPItemText(this);
  FHintItem->setVisible(false);
  FHintItem->setPositionAlignment(Qt::AlignBottom | Qt::AlignLeft);

  FHintTimer = new QTimer(this);
  FHintTimer->setInterval(1000);
  connect(FHintTimer, &QTimer::timeout, this, [this] { CheckHint(); });
  FHintTimer->start();
  FHint.Clear();

  // The wheel zooms about the cursor, a dragged rectangle zooms into it, the
  // right button undoes, Shift pans; the range rules follow each change.
  setSelectionRectMode(QCP::srmZoom);
  // Range dragging stays off here, because a drag with the left button draws the zoom rectangle.
  // SetPanning switches between the two; the directions set below apply once dragging is on.
  setInteractions(QCP::iRangeZoom);
  axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
  axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
  // Needs the series, markers and hint item made above, since it resets and styles them all.
  Preset();
}

void TRBSChart::FreeRBSObjects() {
  if (!ExpSeries) return;
  if (FHintTimer) FHintTimer->stop();
  delete FHintTimer;
  FHintTimer = nullptr;
  // Deletes every item of the plot, including the marker labels, the arrows, the right edge line
  // and the hint. The pointers to them are dangling from here until they are cleared below.
  clearItems();
  // The graphs are deleted one by one through the lists, so the lists must be emptied afterwards
  // and not before.
  for (TSpectrumSeries* s : FDataSeries) removeGraph(s);
  for (QCPGraph* g : {FDataReader.Graph, FBoundary.Graph, FKinem.Graph}) removeGraph(g);
  FDataSeries.clear();
  FDataReader = {};
  FBoundary = {};
  FKinem = {};
  // From here on the chart counts as not set up: range changes no longer draw the energy scale,
  // and CreateRBSObjects may run again.
  ExpSeries = nullptr;
  SimSeries = ExpSmoothSeries = PileupSeries = DSBackgroundSeries = nullptr;
  ElementSeries.fill(nullptr);
  DataReaderSeries = BoundarySeries = KinemSeries = nullptr;
  RightAxisLine = nullptr;
  FHintItem = nullptr;
}

QCPGraph* TRBSChart::NewMarker(TMarker& Marker, bool Line) {
  Marker.Graph = new QCPGraph(xAxis, yAxis);
  // The plot puts a new graph into its legend by itself, and a marker has no place there.
  Marker.Graph->removeFromLegend();
  Marker.Graph->setVisible(false);
  Marker.Graph->setPen(QPen(Qt::black));
  Marker.Graph->setLineStyle(Line ? QCPGraph::lsLine : QCPGraph::lsNone);
  Marker.Graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssPlus, Qt::black, Qt::black, 9));
  return Marker.Graph;
}

TRBSChart::TMarker* TRBSChart::MarkerOf(const QCPGraph* Graph) {
  // A marker without a graph is passed over, so a null argument finds nothing even before the
  // markers exist.
  for (TMarker* m : {&FDataReader, &FBoundary, &FKinem})
    if (m->Graph && m->Graph == Graph) return m;
  return nullptr;
}

const TRBSChart::TMarker* TRBSChart::MarkerOf(const QCPGraph* Graph) const {
  return const_cast<TRBSChart*>(this)->MarkerOf(Graph);
}

const std::vector<QCPItemText*>& TRBSChart::MarkerLabels(const QCPGraph* Marker) const {
  // An unknown graph gets this shared empty list, so the returned reference stays valid after the
  // call.
  static const std::vector<QCPItemText*> none;
  const TMarker* m = MarkerOf(Marker);
  return m ? m->Labels : none;
}

void TRBSChart::ClearMarker(TMarker& Marker) {
  // Without a graph there is nothing to clear, which lets the Hide methods be called before
  // CreateRBSObjects.
  if (!Marker.Graph) return;
  Marker.Graph->data()->clear();
  for (QCPItemText* t : Marker.Labels) removeItem(t);
  for (QCPItemLine* l : Marker.Arrows) removeItem(l);
  Marker.Labels.clear();
  Marker.Arrows.clear();
}

// Adds one point with an arrow and a label. The arrow starts at the plot coordinates, its end
// hangs on the start, and the label hangs on that end, so all three move together when the range
// changes. The marker's graph must exist.
void TRBSChart::AddMarkerPoint(TMarker& Marker, double X, double Y, const QString& Text,
                               int Arrow) {
  Marker.Graph->addData(X, Y);
  auto* arrow = new QCPItemLine(this);
  arrow->setPen(QPen(Qt::black));
  arrow->start->setCoords(X, Y);
  arrow->end->setParentAnchor(arrow->start);
  // With a parent anchor the coordinates are pixels, and y grows downwards: an Arrow of 20 puts
  // the end 20 pixels above the point at any zoom.
  arrow->end->setCoords(0, -Arrow);
  auto* label = new QCPItemText(this);
  label->position->setParentAnchor(arrow->end);
  label->setPositionAlignment(Qt::AlignBottom | Qt::AlignHCenter);
  label->setText(Text);
  label->setFont(xAxis->tickLabelFont());
  label->setBrush(QBrush(Qt::white));
  label->setPadding(QMargins(2, 1, 2, 1));
  // Lets the text remain readable when the point lies close to the edge of the plot area.
  label->setClipToAxisRect(false);
  Marker.Labels.push_back(label);
  Marker.Arrows.push_back(arrow);
}

// Puts the whole chart back to its initial look. Fonts come before distances, which are computed
// from the label size, and the linear scales come before the ranges, whose minimum depends on the
// scale.
void TRBSChart::Preset() {
  FFonts = TChartFonts{};
  FDistances = ChartDistances(120, FFonts.LabelSize);
  for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
    a->grid()->setVisible(false);
    a->setScaleType(QCPAxis::stLinear);
  }
  xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
  yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
  xAxis->setLabel(QStringLiteral("Channel"));
  yAxis->setLabel(QStringLiteral("Counts"));
  yAxis2->setVisible(false);
  ApplyFonts();
  SetLegendOutsideOfChart(true);
  legend->setVisible(true);
  SetXMinMax(0, 1000);
  SetYMinMax(0, 1000);
  PresetSeries();
}

void TRBSChart::PresetSeries() {
  if (!ExpSeries) return;
  struct TLook {
    TSpectrumSeries* Series;
    bool Active;
    const char* Name;
    int Color;
  };
  const TLook looks[] = {{ExpSeries, true, "Experimental", 1},
                         {SimSeries, true, "Simulated", 2},
                         {PileupSeries, false, "Pile-up", 3},
                         {ExpSmoothSeries, false, "Smoothed", 1},
                         {DSBackgroundSeries, false, "Dual scattering", 2}};
  // Reset comes first because it clears the name and the points. What differs from the common look
  // is set after the loop, which would otherwise overwrite it.
  for (const TLook& l : looks) {
    l.Series->Reset();
    l.Series->SetSpectrumName(l.Name);
    l.Series->SetShowInLegend(l.Series != DSBackgroundSeries);
    l.Series->SetSymbolVisible(false);
    l.Series->SetSymbolStyle(RBSSymbol(1));
    l.Series->SetLineStyle(Qt::SolidLine, 1);
    l.Series->SetColor(RBSColor(l.Color));
    l.Series->SetSymbolSize(FDistances.SymbolSize);
    l.Series->SetActive(l.Active);
  }
  ExpSeries->SetSymbolVisible(true);
  // The smoothed series shares colour 1 with the experimental one and stands out by its double
  // width; likewise the dual scattering series shares colour 2 with the simulated one and is
  // dashed.
  ExpSmoothSeries->SetLineStyle(Qt::SolidLine, 2 * ExpSeries->pen().widthF());
  DSBackgroundSeries->SetLineStyle(Qt::DashLine, 1);
  for (int i = 1; i <= kNumElementSeries; ++i) {
    TSimSeries* s = ElementSeries[static_cast<std::size_t>(i)];
    s->Reset();
    s->SetShowInLegend(true);
    s->SetSymbolVisible(false);
    s->SetSymbolStyle(RBSSymbol(1));
    // Colours 1 to 3 are taken by the series above, so element series 1 starts with colour and
    // style 4. These series have no name after Reset and so stay out of the legend until they get
    // one.
    s->SetColor(RBSColor(i + 3));
    s->SetLineStyle(RBSStyle(i + 3), 1);
    s->SetSymbolSize(FDistances.SymbolSize);
    s->SetActive(false);
  }
  HideDataReader();
  HideIntegrationBoundaries();
  HideNearestElements();
  FHint.Clear();
  if (FHintItem) FHintItem->setVisible(false);
  Repaint();
}

// Carries FFonts and FDistances over to the axes, legend, hint and marker labels. It can run
// before CreateRBSObjects, hence the tests for the line and the hint.
void TRBSChart::ApplyFonts() {
  QFont labels = font();
  labels.setPointSize(FFonts.LabelSize);
  QFont titles = font();
  titles.setPointSize(FFonts.TitleSize);
  for (QCPAxis* a : {xAxis, yAxis, xAxis2, yAxis2}) {
    a->setTickLabelFont(labels);
    a->setLabelFont(titles);
    a->setTickLengthIn(FDistances.TickLength);
    a->setTickLengthOut(0);
    a->setSubTickLengthIn(FDistances.TickLength / 2);
    a->setSubTickLengthOut(0);
  }
  legend->setFont(labels);
  legend->setIconSize(FDistances.LegendSymbolWidth, std::max(FFonts.LabelSize, 1));
  if (RightAxisLine) {
    QPen p(Qt::black);
    // Twice the width of the left axis line. The line must be set again here whenever the pens
    // change.
    p.setWidthF(2 * yAxis->basePen().widthF());
    RightAxisLine->setPen(p);
  }
  if (FHintItem) FHintItem->setFont(labels);
  for (TMarker* m : {&FDataReader, &FBoundary, &FKinem})
    for (QCPItemText* t : m->Labels) t->setFont(labels);
  // These are lower limits: the automatic margins may still grow when wide tick labels need the
  // room.
  axisRect()->setMinimumMargins(QMargins(FDistances.MarginLeft, FDistances.MarginTop,
                                         FDistances.MarginRight, FDistances.MarginBottom));
}

void TRBSChart::SetFonts(int DPI) {
  FFonts = ChartFonts(DPI);
  ApplyFonts();
  Repaint();
}

void TRBSChart::SetDistances(int DPI) {
  // Uses the label size currently set, so when both change for a new resolution SetFonts has to be
  // called first.
  FDistances = ChartDistances(DPI, FFonts.LabelSize);
  for (TSpectrumSeries* s : FDataSeries) s->SetSymbolSize(FDistances.SymbolSize);
  if (DataReaderSeries) {
    QCPScatterStyle st = DataReaderSeries->scatterStyle();
    // The size is odd, so that the cross has a centre pixel: a symbol size of 4 gives 9, the size
    // with which NewMarker starts.
    st.setSize(2 * FDistances.SymbolSize + 1);
    st.setPen(QPen(Qt::black, FDistances.DataReaderPenWidth));
    DataReaderSeries->setScatterStyle(st);
  }
  ApplyFonts();
  Repaint();
}

void TRBSChart::SetLegendOutsideOfChart(bool Value) {
  if (Value == FLegendOutside && legend->layout()) return;
  // The legend is taken out before its column is removed. Removing the column deletes whatever it
  // still contains, and the legend must survive the move.
  if (legend->layout()) legend->layout()->take(legend);
  if (FLegendColumn) {
    plotLayout()->remove(FLegendColumn);
    FLegendColumn = nullptr;
  }
  // Closes up the emptied column, so that the plot area gets its width back.
  plotLayout()->simplify();
  if (Value) {
    // Beside the plot area, at its top: the legend over an empty cell that
    // takes the rest of the height.
    FLegendColumn = new QCPLayoutGrid;
    plotLayout()->addElement(0, 1, FLegendColumn);
    // A tiny stretch factor holds the legend column at its minimum width and leaves the rest to
    // the plot area. The row factor below does the same for the legend's height.
    plotLayout()->setColumnStretchFactor(1, 0.001);
    FLegendColumn->addElement(0, 0, legend);
    FLegendColumn->addElement(1, 0, new QCPLayoutElement(this));
    FLegendColumn->setRowStretchFactor(0, 0.001);
    FLegendColumn->setMargins(QMargins(0, FDistances.MarginTop, FDistances.MarginRight, 0));
  } else {
    axisRect()->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignRight);
  }
  FLegendOutside = Value;
  Repaint();
}

void TRBSChart::Repaint() {
  if (!FAutoRepaint) return;
  // Drawing a chart nobody sees costs more than a simulation; what draws it
  // later (showing, grabbing, rendering) passes the paint event below, and
  // the exports draw on their own painter.
  if (!isVisible()) {
    FReplotPending = true;
    return;
  }
  FReplotPending = false;
  replot();
}

void TRBSChart::ReplotIfPending() {
  if (!FReplotPending) return;
  // Cleared before the drawing, because replot asks for a paint event and that one comes back
  // here.
  FReplotPending = false;
  replot();
}

void TRBSChart::showEvent(QShowEvent* Event) {
  QCustomPlot::showEvent(Event);
  ReplotIfPending();
}

void TRBSChart::paintEvent(QPaintEvent* Event) {
  // The base class copies the finished buffers to the screen, so an outstanding drawing must be
  // made up for first.
  ReplotIfPending();
  QCustomPlot::paintEvent(Event);
}

void TRBSChart::ListActiveSeries(TListOfSeries& List) const {
  List.fill(nullptr);
  std::size_t n = 0;
  // Active series beyond the size of the list are left out, and unused places stay null.
  for (TSpectrumSeries* s : FDataSeries)
    if (s->Active() && n < List.size()) List[n++] = s;
}

// Replaces the former mark by one at Chan and returns the counts shown there. Without a series the
// mark stands at height 0.
double TRBSChart::DrawDataReader(const TSpectrumSeries* Series, double Chan) {
  ClearMarker(FDataReader);
  const double y =
      Series ? CountsAtChannel([Series](int i) { return Series->Counts(i); }, Series->Count(), Chan)
             : 0.0;
  AddMarkerPoint(FDataReader, Chan, y, QStringLiteral("Counts: ") + QString::number(y, 'g', 8),
                 FDistances.DataReaderArrow);
  FDataReader.Graph->setVisible(true);
  Repaint();
  return y;
}

// Does not repaint, and neither do the two other Hide methods: the caller calls Repaint when it is
// finished, as PresetSeries does.
void TRBSChart::HideDataReader() {
  ClearMarker(FDataReader);
  if (FDataReader.Graph) FDataReader.Graph->setVisible(false);
}

// Marks both ends of an integration range, each with its channel, and draws once after the second.
void TRBSChart::DrawIntegrationBoundaries(const TSpectrumSeries* Series, double Chan0,
                                          double Chan1) {
  ClearMarker(FBoundary);
  for (double chan : {Chan0, Chan1}) {
    const double y = Series ? CountsAtChannel([Series](int i) { return Series->Counts(i); },
                                              Series->Count(), chan)
                            : 0.0;
    AddMarkerPoint(FBoundary, chan, y, QStringLiteral("Channel: ") + QString::number(chan, 'g', 8),
                   FDistances.MarkerArrow);
  }
  FBoundary.Graph->setVisible(true);
  Repaint();
}

void TRBSChart::HideIntegrationBoundaries() {
  ClearMarker(FBoundary);
  if (FBoundary.Graph) FBoundary.Graph->setVisible(false);
}

void TRBSChart::DrawNearestElements(const TSpectrumSeries* Series, int Z, double Chan) {
  ClearMarker(FKinem);
  const int count = Series ? Series->Count() : 0;
  // Dereferences Series, so it may be called only where Series has been tested, as in the loop
  // below.
  const TCountsAt counts = [Series](int i) { return Series->Counts(i); };
  // The marked channel itself; channel 0 is drawn at height 0.
  int k = 0;
  const double y = Series && ChannelIndex(Chan, count, k) && k >= 1 ? Series->Counts(k) : 0.0;
  AddMarkerPoint(FKinem, Chan, y, QStringLiteral(" "), FDistances.MarkerArrow);
  // Without an isotope search, a setup or a projectile the chart shows just the marked channel.
  if (ClosestIsotopes && ::Setup && Projectile) {
    const double E = ::Setup->Energy(Chan, Z);
    // The square root of the variance is the standard deviation: a variance of 25 gives 5 times
    // the factor. The lower limit of 0 keeps a negative variance from yielding NaN.
    const double fwhm =
        kSigmaToFWHM * std::sqrt(std::max(0.0, ::Setup->DetectorResolution2(E, Z, Projectile->M)));
    for (const TClosestIsotope& iso : ClosestIsotopes(E, fwhm)) {
      double x = ::Setup->RChannel(iso.E, Z);
      // Energies that lead to no usable channel are marked at channel 0: the first test catches
      // negative values and NaN, the second infinity.
      if (!(x > 0) || !std::isfinite(x)) x = 0;
      const double yi = Series ? InterpolatedCounts(counts, count, x) : 0.0;
      AddMarkerPoint(FKinem, x, yi, QString::fromStdString(iso.Name), FDistances.MarkerArrow);
    }
  }
  FKinem.Graph->setVisible(true);
  Repaint();
}

void TRBSChart::HideNearestElements() {
  ClearMarker(FKinem);
  if (FKinem.Graph) FKinem.Graph->setVisible(false);
}

bool TRBSChart::ClickLegend(bool DoubleClick) {
  if (!DoubleClick || !ExpSeries) return false;
  if (Dialogs.Legend) {
    // The dialog works on copies, so refusing it leaves names and position as they were. The
    // result is true for a double click on a chart that is set up, even when no dialog is
    // installed.
    QString exp = QString::fromStdString(ExpSeries->SpectrumName());
    QString sim = QString::fromStdString(SimSeries->SpectrumName());
    bool outside = FLegendOutside;
    if (Dialogs.Legend(exp, sim, outside)) {
      ExpSeries->SetSpectrumName(exp.toStdString());
      SimSeries->SetSpectrumName(sim.toStdString());
      SetLegendOutsideOfChart(outside);
      Repaint();
    }
  }
  return true;
}

void TRBSChart::DblClickAxis(QCPAxis* Axis, bool DoubleClick) {
  if (!DoubleClick || !Axis || !Dialogs.Axis) return;
  const QString caption = Axis == xAxis   ? QStringLiteral("x-Axis Scale")
                          : Axis == yAxis ? QStringLiteral("y-Axis Scale")
                                          : QStringLiteral("Axis Scale");
  TAxisDialogValues v;
  v.Min = Axis->range().lower;
  v.Max = Axis->range().upper;
  v.Log = Axis->scaleType() == QCPAxis::stLogarithmic;
  v.Grid = Axis->grid()->visible();
  // A step is known only when a fixed ticker is in use, that is, after an increment was chosen
  // here earlier.
  if (auto* fixed = dynamic_cast<QCPAxisTickerFixed*>(Axis->ticker().data()))
    v.Increment = fixed->tickStep();
  if (!Dialogs.Axis(caption, v)) return;
  Axis->grid()->setVisible(v.Grid);
  if (Axis == xAxis) {
    // The scale type is set before the limits, because the minimum allowed depends on it and
    // because SetXLog applies the old range again.
    SetXLog(v.Log);
    SetXMinMax(v.Min, v.Max);
  } else if (Axis == yAxis) {
    SetYLog(v.Log);
    SetYMinMax(v.Min, v.Max);
  }
  // Comes after SetXLog and SetYLog, which install a ticker of their own and would replace this
  // one. Equal steps do not suit a logarithmic axis.
  if (v.Increment > 0 && !v.Log) {
    auto ticker = QSharedPointer<QCPAxisTickerFixed>(new QCPAxisTickerFixed);
    ticker->setTickStep(v.Increment);
    Axis->setTicker(ticker);
  }
  Repaint();
}

void TRBSChart::DblClickSeries(TSpectrumSeries* Series) {
  TListOfSeries list;
  ListActiveSeries(list);
  if (NumberOfActiveSeries(list) > 0 && Dialogs.Series) Dialogs.Series(list, Series);
  // Drawn in either case, since the dialog may have changed the looks of the series.
  Repaint();
}

// A given series is measured even when it is not active; null stands for all active ones.
std::vector<TSeriesExtremes> TRBSChart::ActiveExtremes(const TSpectrumSeries* Series) const {
  std::vector<TSeriesExtremes> e;
  if (Series) {
    e.push_back(Series->Extremes());
    return e;
  }
  for (const TSpectrumSeries* s : FDataSeries)
    if (s->Active()) e.push_back(s->Extremes());
  return e;
}

// The qualified name is needed, because the member of the same name hides the free function.
double TRBSChart::MaxYValue() const { return zorvik::gui::MaxYValue(ActiveExtremes(nullptr)); }
double TRBSChart::MinYValueLog() const {
  return zorvik::gui::MinYValueLog(ActiveExtremes(nullptr));
}
double TRBSChart::MaxXValue() const { return zorvik::gui::MaxXValue(ActiveExtremes(nullptr)); }

void TRBSChart::ResetAllElementSeries() {
  for (int i = 1; i <= kNumElementSeries; ++i) ElementSeries[static_cast<std::size_t>(i)]->Reset();
}

void TRBSChart::ScaleX(const TSpectrumSeries* Series) {
  const TAxisRange r = ScaleXRange(XLog(), zorvik::gui::MaxXValue(ActiveExtremes(Series)));
  SetXMinMax(r.Min, r.Max);
}

void TRBSChart::ScaleY(const TSpectrumSeries* Series) {
  const std::vector<TSeriesExtremes> e = ActiveExtremes(Series);
  // The smallest positive counts of every shown series matter only to a
  // logarithmic axis; finding them passes over every point.
  const bool log = YLog();
  // The maximum comes from the chosen series, but the logarithmic minimum from all active ones, so
  // that scaling to one series keeps the small counts of the others in view.
  const TAxisRange r = ScaleYRange(log, zorvik::gui::MaxYValue(e),
                                   log ? zorvik::gui::MinYValueLog(ActiveExtremes(nullptr)) : 0);
  SetYMinMax(r.Min, r.Max);
}

void TRBSChart::Scale(const TSpectrumSeries* Series) {
  ScaleX(Series);
  ScaleY(Series);
}

void TRBSChart::ScaleToCounts(const TSpectrumSeries* Series) {
  // A series that is null or has no counts above 0 gives no useful scale, so all active series are
  // used in its place.
  Scale(Series && Series->Extremes().MaxY > 0 ? Series : nullptr);
}

void TRBSChart::SetXMinMax(double Min, double Max) {
  // The corrected limits are remembered, so ResetZoom returns to a range that suits the scale.
  // Zooming with the mouse does not touch them.
  FXRange = {AxisMinimum(XLog(), Min, kMinXValueLog), Max};
  xAxis->setRange(FXRange.Min, FXRange.Max);
  // The axis reports a change only when its range differs. The direct call brings the energy scale
  // up to date even for an unchanged range, for example after a change of scale type.
  AxisRangeChanged();
  Repaint();
}

void TRBSChart::SetYMinMax(double Min, double Max) {
  // The log minimum (a pass over every shown point) only for a log axis.
  const bool log = YLog();
  FYRange = {AxisMinimum(log, Min, log ? MinYValueLog() : 0), Max};
  yAxis->setRange(FYRange.Min, FYRange.Max);
  AxisRangeChanged();
  Repaint();
}

bool TRBSChart::XLog() const { return xAxis->scaleType() == QCPAxis::stLogarithmic; }
bool TRBSChart::YLog() const { return yAxis->scaleType() == QCPAxis::stLogarithmic; }

void TRBSChart::SetXLog(bool Value) {
  if (Value == XLog()) return;
  // Switched before SetXMinMax, which asks XLog for the lowest minimum allowed.
  xAxis->setScaleType(Value ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  xAxis2->setScaleType(xAxis->scaleType());
  xAxis->setTicker(Value ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                         : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
  SetXMinMax(xAxis->range().lower, xAxis->range().upper);
}

void TRBSChart::SetYLog(bool Value) {
  if (Value == YLog()) return;
  yAxis->setScaleType(Value ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  yAxis->setTicker(Value ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                         : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
  SetYMinMax(yAxis->range().lower, yAxis->range().upper);
}

void TRBSChart::ResetZoom() {
  xAxis->setRange(FXRange.Min, FXRange.Max);
  yAxis->setRange(FYRange.Min, FYRange.Max);
  AxisRangeChanged();
  Repaint();
}

// After every change of range (program, zoom, pan): a linear left axis
// starts at 0 at the lowest, and the energy scale follows the bottom axis.
void TRBSChart::AxisRangeChanged() {
  // The corrections below change the range and so call this method again; the guard makes those
  // inner calls return at once.
  if (FRangeGuard) return;
  FRangeGuard = true;
  // Zooming out to -50 to 1200 thus becomes 0 to 1200, with the upper limit kept.
  if (!YLog() && yAxis->range().lower < 0) yAxis->setRangeLower(0);
  if (YLog() && !(yAxis->range().lower > 0)) yAxis->setRangeLower(MinYValueLog());
  if (XLog() && !(xAxis->range().lower > 0)) xAxis->setRangeLower(kMinXValueLog);
  FRangeGuard = false;
  if (ExpSeries) DrawTopAxis();
}

bool TRBSChart::IsDataSeries(const QCPAbstractPlottable* Series) {
  return dynamic_cast<const TExpSeries*>(Series) || dynamic_cast<const TSimSeries*>(Series);
}

// Z and iso decide, not the place in ElementSeries: Z 14 with iso 0 is an element, Z 14 with iso 2
// an isotope. After Reset both are 0 and the series is neither.
bool TRBSChart::IsElementSeries(const QCPAbstractPlottable* Series) {
  const auto* s = dynamic_cast<const TSimSeries*>(Series);
  return s && s->Z > 0 && s->iso == 0;
}

bool TRBSChart::IsIsotopeSeries(const QCPAbstractPlottable* Series) {
  const auto* s = dynamic_cast<const TSimSeries*>(Series);
  return s && s->Z > 0 && s->iso > 0;
}

void TRBSChart::NumberOfFilledElementAndIsotopeSeries(int& NE, int& NI) const {
  NE = NI = 0;
  for (int i = 1; i <= kNumElementSeries; ++i) {
    const TSimSeries* s = ElementSeries[static_cast<std::size_t>(i)];
    // Series without points are not counted as filled, even when their Z is set.
    if (!s || s->Count() == 0) continue;
    if (IsElementSeries(s)) ++NE;
    if (IsIsotopeSeries(s)) ++NI;
  }
}

int TRBSChart::NumberOfFilledElementSeries() const {
  int ne, ni;
  NumberOfFilledElementAndIsotopeSeries(ne, ni);
  return ne;
}

int TRBSChart::NumberOfFilledIsotopeSeries() const {
  int ne, ni;
  NumberOfFilledElementAndIsotopeSeries(ne, ni);
  return ni;
}

// Lists each Z once, in the order of first appearance: series with Z 14, 14 and 8 give 14 and 8
// and a total of 2. Series without points are included.
void TRBSChart::MakeListOfElements(int& TotalNumber, std::vector<int>& ElementZList) const {
  TotalNumber = 0;
  ElementZList.clear();
  for (int i = 1; i <= kNumElementSeries; ++i) {
    const TSimSeries* s = ElementSeries[static_cast<std::size_t>(i)];
    if (!s || s->Z <= 0 || TotalNumber >= kNumElementSeries) continue;
    if (std::find(ElementZList.begin(), ElementZList.end(), s->Z) != ElementZList.end()) continue;
    ElementZList.push_back(s->Z);
    ++TotalNumber;
  }
}

void TRBSChart::DrawEnergyAxis(int Z) {
  if (!FEnergyTicker) return;
  xAxis2->setLabel(QString::fromStdString(EnergyAxisCaption));
  xAxis2->setScaleType(xAxis->scaleType());
  // The top axis is measured in channels like the bottom one. The energies appear only as texts at
  // the channels that EnergyAxisLabels returns for Z.
  xAxis2->setRange(xAxis->range());
  FEnergyLabels.clear();
  if (::Setup) {
    const TSetup& setup = *::Setup;
    FEnergyLabels = EnergyAxisLabels(
        xAxis->range().lower, xAxis->range().upper,
        [&setup, Z](double ch) { return setup.Energy(ch, Z); },
        [&setup, Z](double e) { return setup.RChannel(e, Z); });
  }
  // The ticker keeps its ticks until they are cleared, so the labels of the previous range would
  // remain. Without a setup the scale ends up with its caption alone.
  FEnergyTicker->clear();
  for (const TEnergyLabel& l : FEnergyLabels)
    FEnergyTicker->addTick(l.Channel, QString::fromStdString(l.Text));
}

bool TRBSChart::Print() {
  QPrinter printer(QPrinter::HighResolution);
  return Print(printer);
}

bool TRBSChart::Print(QPagedPaintDevice& Device) {
  if (width() <= 0 || height() <= 0) return false;
  QPainter painter;
  if (!painter.begin(&Device)) return false;
  const bool printed = Print(painter, QRect(0, 0, Device.width(), Device.height()));
  // end stands first so that it runs even when the drawing failed, and a failure to finish the
  // output counts as well.
  return painter.end() && printed;
}

QPicture TRBSChart::ScreenPicture() {
  QPicture picture;
  QCPPainter painter;
  if (!painter.begin(&picture)) return picture;
  // The two calls add up: the chart is recorded as vector drawing and without cached pixmaps, so
  // that it stays sharp when enlarged.
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  // The picture's own clip keeps what the screen would cut off.
  painter.setClipRect(rect());
  toPainter(&painter, width(), height());
  painter.end();
  picture.setBoundingRect(rect());
  return picture;
}

bool TRBSChart::Print(QPainter& Painter, const QRect& Page) {
  if (width() <= 0 || height() <= 0) return false;
  const QPicture picture = ScreenPicture();
  const TPrintRect r = PrintRect(width(), height(), Page.width(), Page.height());
  // Fonts, lines and symbols keep their proportions to the chart: the
  // picture is the screen's chart stretched as a whole. A picture plays at
  // its own size on any device (scaled by the device's over its resolution),
  // which the stretch takes back.
  const QPaintDevice* device = Painter.device();
  // With a picture of 96 dpi on a 600 dpi device this is 0.16. For a chart of 800 pixels drawn
  // 4000 wide the scale is 0.16 * 4000 / 800 = 0.8, and the device's own enlargement of 6.25
  // brings it to the wanted 5.
  const double dpiX =
      device ? picture.logicalDpiX() / static_cast<double>(device->logicalDpiX()) : 1;
  const double dpiY =
      device ? picture.logicalDpiY() / static_cast<double>(device->logicalDpiY()) : 1;
  Painter.save();
  Painter.translate(Page.left() + r.Left, Page.top() + r.Top);
  Painter.scale(dpiX * r.Width / width(), dpiY * r.Height / height());
  Painter.drawPicture(0, 0, picture);
  Painter.restore();
  return true;
}

void TRBSChart::CheckHint() {
  // Nothing may escape into the event loop from the timer.
  try {
    // Runs once a second from the timer; a true result of Tick means that the hint is to be taken
    // away.
    if (FHint.Tick() && FHintItem) {
      FHintItem->setVisible(false);
      Repaint();
    }
  } catch (...) {
  }
}

void TRBSChart::ShowHint(TSpectrumSeries* Series, int Index) {
  if (!Series || !FHintItem || Index < 0 || Index >= Series->Count()) return;
  const double x = Index, y = Series->Counts(Index);
  // The sizes of the visible ranges are passed along with the point. If nothing was added, the
  // displayed hint is left as it is, which saves a repaint at each mouse move.
  const bool added = FHint.Enter(Series->Title().toStdString(), x, y, xAxis->range().size(),
                                 yAxis->range().size());
  if (FHint.Points().empty()) {
    FHintItem->setVisible(false);
    return;
  }
  if (!added) return;
  const THintLogic::TPoint& p = FHint.Points().back();
  QColor back = Qt::white;
  back.setAlpha(204);  // 20 % transparent
  FHintItem->setBrush(QBrush(back));
  FHintItem->setPen(QPen(Qt::white));
  FHintItem->setColor(Series->Color());
  const auto* sim = dynamic_cast<const TSimSeries*>(Series);
  // The experimental series has no Z and is converted with 0. Without a setup the energy is NaN,
  // and it is left to HintText to deal with that.
  const int z = sim ? std::max(0, sim->Z) : 0;
  const int channel = static_cast<int>(std::lround(p.X));
  const double energy =
      ::Setup ? ::Setup->Energy(channel, z) : std::numeric_limits<double>::quiet_NaN();
  FHintItem->setText(QString::fromStdString(HintText(p.Title, channel, energy, p.Y)));
  FHintItem->position->setCoords(p.X, p.Y);
  FHintItem->setVisible(true);
  Repaint();
}

// Dragging can either pan or draw the zoom rectangle, so the two are switched together.
void TRBSChart::SetPanning(bool Pan) {
  setInteraction(QCP::iRangeDrag, Pan);
  setSelectionRectMode(Pan ? QCP::srmNone : QCP::srmZoom);
}

void TRBSChart::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Shift) SetPanning(true);
  QCustomPlot::keyPressEvent(Event);
}

void TRBSChart::keyReleaseEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Shift) SetPanning(false);
  QCustomPlot::keyReleaseEvent(Event);
}

void TRBSChart::mousePressEvent(QMouseEvent* Event) {
  // The right button undoes a zoom.
  if (Event->button() == Qt::RightButton && ExpSeries) {
    // The event is not passed on, so the base class cannot start a zoom rectangle with the right
    // button.
    ResetZoom();
    Event->accept();
    return;
  }
  QCustomPlot::mousePressEvent(Event);
}

void TRBSChart::mouseMoveEvent(QMouseEvent* Event) {
  QCustomPlot::mouseMoveEvent(Event);
  // While a button is held the user is zooming or panning, so no hint is looked for.
  if (!ExpSeries || Event->buttons() != Qt::NoButton) return;
  // Backwards, so that where curves cross the one drawn on top gives the hint.
  for (auto it = FDataSeries.rbegin(); it != FDataSeries.rend(); ++it) {
    TSpectrumSeries* s = *it;
    if (!s->Active() || s->Count() == 0) continue;
    QVariant details;
    const double d = s->selectTest(Event->pos(), false, &details);
    // selectTest returns the distance in pixels, or a negative number when it finds nothing.
    if (d < 0 || d > selectionTolerance()) continue;
    const QCPDataSelection sel = details.value<QCPDataSelection>();
    if (sel.isEmpty()) continue;
    // The start of the selected range is the index of the nearest point, which is also its
    // channel.
    ShowHint(s, sel.dataRange().begin());
    return;
  }
}

}  // namespace zorvik::gui
