#pragma once
// The spectrum chart: the measured, smoothed, simulated, pile-up and
// dual-scattering spectra and 100 element and isotope spectra as graphs of
// channel (x) and counts (y), created once and then only filled, shown and
// emptied; an energy scale along the top edge computed from the energy
// calibration, a line along the right edge, the markers of the data reader,
// the integration window and the nearest-elements tool, and a short-lived
// hint naming the spectrum under the mouse. Rectangle zoom, panning with
// Shift held, logarithmic axes and printing on one page.

#include <qcustomplot.h>

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gui/main/ChartLogic.h"
#include "gui/main/NearestElements.h"

class QPagedPaintDevice;
class QPainter;
class QPicture;
class QRect;

namespace zorvik::gui {

class TRBSChart;

// A spectrum as a graph: point i is (channel i, counts). SpectrumName is the
// spectrum's own name; writing it also sets the title the legend shows.
class TSpectrumSeries : public QCPGraph {
  Q_OBJECT

 public:
  TSpectrumSeries(QCPAxis* KeyAxis, QCPAxis* ValueAxis);

  const std::string& SpectrumName() const { return FSpectrumName; }
  void SetSpectrumName(const std::string& Value);
  QString Title() const { return name(); }
  void SetTitle(const QString& Value);
  // Name, title and points cleared.
  virtual void Reset();

  // Read through the container itself: data() hands out a counted
  // reference, which costs more than the point.
  int Count() const { return mDataContainer->size(); }
  // Counts of point i; 0 outside the series.
  double Counts(int i) const;
  void SetCounts(int i, double Value);
  // Points replaced by channels 0.. with these counts.
  void SetPoints(std::span<const double> Counts);
  void SetPoints(const std::vector<double>& Counts) { SetPoints(std::span<const double>(Counts)); }
  void AddPoint(double Counts);
  void ClearPoints();
  TSeriesExtremes Extremes() const;

  // Shown in the chart (and then in the legend unless left out of it).
  bool Active() const { return visible(); }
  void SetActive(bool Value);
  void SetShowInLegend(bool Value);
  bool ShowInLegend() const { return FShowInLegend; }

  // The series colour, also that of its line and symbols.
  QColor Color() const { return pen().color(); }
  void SetColor(const QColor& Value);
  QCPScatterStyle::ScatterShape SymbolStyle() const { return FSymbolStyle; }
  void SetSymbolStyle(QCPScatterStyle::ScatterShape Value);
  bool SymbolVisible() const { return FSymbolVisible; }
  void SetSymbolVisible(bool Value);
  int SymbolSize() const { return FSymbolSize; }
  void SetSymbolSize(int Value);
  void SetLineStyle(Qt::PenStyle Style, double Width = 1);

  // Filling with repainting suspended; the end repaints the chart once.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();

 protected:
  // On a logarithmic value axis points with counts <= 0 are not drawn (the
  // line breaks there).
  void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                            const QCPGraphDataContainer::const_iterator& begin,
                            const QCPGraphDataContainer::const_iterator& end) const override;
  void getOptimizedScatterData(QVector<QCPGraphData>* scatterData,
                               QCPGraphDataContainer::const_iterator begin,
                               QCPGraphDataContainer::const_iterator end) const override;

 private:
  void ApplySymbol();
  void UpdateLegend();
  std::string FSpectrumName;
  bool FShowInLegend = true;
  QCPScatterStyle::ScatterShape FSymbolStyle = QCPScatterStyle::ssCircle;
  bool FSymbolVisible = false;
  int FSymbolSize = 3;
  int FUpdating = 0;
};

// The measured spectrum, with the times of its acquisition (days since
// 30 December 1899).
class TExpSeries : public TSpectrumSeries {
  Q_OBJECT

 public:
  TExpSeries(QCPAxis* KeyAxis, QCPAxis* ValueAxis);
  void Reset() override;
  double StartAcquisition = 0;
  double EndAcquisition = 0;
};

// A computed spectrum; Z and iso name the element and isotope of a partial
// spectrum (0 for none, iso 0 for the whole element).
class TSimSeries : public TSpectrumSeries {
  Q_OBJECT

 public:
  TSimSeries(QCPAxis* KeyAxis, QCPAxis* ValueAxis);
  void Reset() override;
  int Z = 0;
  int iso = 0;
};

inline constexpr int kNumElementSeries = 100;
inline constexpr int kNumDataSeries = 105;
// Room for every data series of the chart, in the chart's order.
using TListOfSeries = std::array<TSpectrumSeries*, kNumDataSeries>;
int NumberOfActiveSeries(const TListOfSeries& List);

// Sum of the counts of channels min(a, b)..max(a, b), clamped into the
// series; 0 for a null or empty series.
double IntegrateSeries(const TSpectrumSeries* Series, int a, int b);

// Values of the axis dialog.
struct TAxisDialogValues {
  double Min = 0, Max = 0, Increment = 0;
  bool Log = false, Grid = false;
};

// The dialogs of the chart, provided by the chart dialogs; without one the
// double click does nothing.
struct TChartDialogs {
  // Legend texts of the measured and simulated spectra and the legend switch;
  // true on OK.
  std::function<bool(QString& Exp, QString& Sim, bool& LegendOutside)> Legend;
  std::function<bool(const QString& Caption, TAxisDialogValues& Values)> Axis;
  std::function<void(const TListOfSeries& List, TSpectrumSeries* Series)> Series;
};

class TRBSChart : public QCustomPlot {
  Q_OBJECT

 public:
  explicit TRBSChart(QWidget* AOwner = nullptr);
  ~TRBSChart() override;

  void CreateRBSObjects();
  void FreeRBSObjects();
  void Preset();
  void PresetSeries();
  void SetFonts(int DPI);
  void SetDistances(int DPI);

  void ListActiveSeries(TListOfSeries& List) const;
  // Every data series in the chart's order.
  const std::vector<TSpectrumSeries*>& DataSeries() const { return FDataSeries; }

  double DrawDataReader(const TSpectrumSeries* Series, double Chan);
  void HideDataReader();
  void DrawIntegrationBoundaries(const TSpectrumSeries* Series, double Chan0, double Chan1);
  void HideIntegrationBoundaries();
  void DrawNearestElements(const TSpectrumSeries* Series, int Z, double Chan);
  void HideNearestElements();
  // The signals near an energy with a detector resolution (FWHM, keV);
  // without it the nearest-elements tool marks the channel only.
  std::function<std::vector<TClosestIsotope>(double E, double FWHM)> ClosestIsotopes =
      ClosestIsotopesOfSetup;

  bool ClickLegend(bool DoubleClick);
  void DblClickAxis(QCPAxis* Axis, bool DoubleClick = true);
  void DblClickSeries(TSpectrumSeries* Series);
  void ShowSeriesDialog(TSpectrumSeries* Series) { DblClickSeries(Series); }
  static TChartDialogs Dialogs;

  double MaxYValue() const;
  double MinYValueLog() const;
  double MaxXValue() const;
  double MinXValueLog() const { return kMinXValueLog; }
  void ResetAllElementSeries();
  void ScaleX(const TSpectrumSeries* Series);
  void ScaleY(const TSpectrumSeries* Series);
  void Scale(const TSpectrumSeries* Series);
  // Scale(Series) when Series holds a count above 0, else Scale(nullptr):
  // an empty simulation leaves the measured data in view.
  void ScaleToCounts(const TSpectrumSeries* Series);
  void SetXMinMax(double Min, double Max);
  void SetYMinMax(double Min, double Max);
  void SetXLog(bool Value);
  void SetYLog(bool Value);
  bool XLog() const;
  bool YLog() const;
  // The ranges last set by the program, taken again after zooming.
  void ResetZoom();

  static bool IsDataSeries(const QCPAbstractPlottable* Series);
  static bool IsElementSeries(const QCPAbstractPlottable* Series);
  static bool IsIsotopeSeries(const QCPAbstractPlottable* Series);
  void NumberOfFilledElementAndIsotopeSeries(int& NE, int& NI) const;
  int NumberOfFilledElementSeries() const;
  int NumberOfFilledIsotopeSeries() const;
  void MakeListOfElements(int& TotalNumber, std::vector<int>& ElementZList) const;

  void DrawTopAxis() { DrawEnergyAxis(0); }
  void DrawEnergyAxis(int Z);
  // Labels of the energy scale as drawn last.
  const std::vector<TEnergyLabel>& EnergyLabels() const { return FEnergyLabels; }

  // Prints on the default printer; false when nothing could be printed.
  bool Print();
  // Draws the chart scaled and centred on one page of Device.
  bool Print(QPagedPaintDevice& Device);
  // Draws the chart as the screen shows it, its picture stretched into the
  // largest rectangle of its proportions centred on Page; false when the
  // chart has no size.
  bool Print(QPainter& Painter, const QRect& Page);
  // The chart drawn at its size on the screen, as a replayable picture.
  QPicture ScreenPicture();

  bool ExpSeriesExists() const { return ExpSeries && ExpSeries->Count() > 1; }
  bool ExpSmoothSeriesExists() const { return ExpSmoothSeries && ExpSmoothSeries->Count() > 1; }
  bool SimSeriesExists() const { return SimSeries && SimSeries->Count() > 1; }

  // The brush of the chart's background.
  QBrush BackgroundBrush() const { return mBackgroundBrush; }

  bool LegendOutsideOfChart() const { return FLegendOutside; }
  void SetLegendOutsideOfChart(bool Value);

  // Repainting after each change; off during whole-chart conversions.
  bool AutoRepaint() const { return FAutoRepaint; }
  void SetAutoRepaint(bool Value) { FAutoRepaint = Value; }
  // Replots when repainting is on. A hidden chart (the main window of an
  // automation server) keeps one pending replot instead, made when it is
  // shown or drawn (grabbed, rendered).
  void Repaint();
  bool ReplotPending() const { return FReplotPending; }

  // The hint: its logic with the clock it was made with, the check of the
  // timer and the point under the mouse.
  THintLogic& Hint() { return FHint; }
  void CheckHint();
  void ShowHint(TSpectrumSeries* Series, int Index);
  QCPItemText* HintItem() const { return FHintItem; }
  QTimer* HintSeriesTimer() const { return FHintTimer; }
  // The tick clock (ms) of the hint, replaceable for tests.
  static std::function<std::uint32_t()> TickCount;

  // The top axis's caption; DrawTopAxis shows a new one.
  std::string EnergyAxisCaption = "Energy [keV]";

  TExpSeries* ExpSeries = nullptr;
  TSimSeries* ExpSmoothSeries = nullptr;
  TSimSeries* SimSeries = nullptr;
  std::array<TSimSeries*, kNumElementSeries + 1> ElementSeries{};  // 1..100
  TSimSeries* PileupSeries = nullptr;
  TSimSeries* DSBackgroundSeries = nullptr;

  // The markers, for the tool windows and the tests.
  QCPGraph* DataReaderSeries = nullptr;
  QCPGraph* BoundarySeries = nullptr;
  QCPGraph* KinemSeries = nullptr;
  QCPItemLine* RightAxisLine = nullptr;
  const std::vector<QCPItemText*>& MarkerLabels(const QCPGraph* Marker) const;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

 private:
  void ReplotIfPending();
  struct TMarker {
    QCPGraph* Graph = nullptr;
    std::vector<QCPItemText*> Labels;
    std::vector<QCPItemLine*> Arrows;
  };
  TMarker* MarkerOf(const QCPGraph* Graph);
  const TMarker* MarkerOf(const QCPGraph* Graph) const;
  QCPGraph* NewMarker(TMarker& Marker, bool Line);
  void ClearMarker(TMarker& Marker);
  void AddMarkerPoint(TMarker& Marker, double X, double Y, const QString& Text, int Arrow);
  void ApplyFonts();
  void SetPanning(bool Pan);
  void AxisRangeChanged();
  std::vector<TSeriesExtremes> ActiveExtremes(const TSpectrumSeries* Series) const;

  std::vector<TSpectrumSeries*> FDataSeries;
  TMarker FDataReader, FBoundary, FKinem;
  std::vector<TEnergyLabel> FEnergyLabels;
  QSharedPointer<QCPAxisTickerText> FEnergyTicker;
  QCPItemText* FHintItem = nullptr;
  QTimer* FHintTimer = nullptr;
  THintLogic FHint;
  TChartFonts FFonts;
  TChartDistances FDistances;
  TAxisRange FXRange{0, 1000}, FYRange{0, 1000};
  QCPLayoutGrid* FLegendColumn = nullptr;
  bool FLegendOutside = false;
  bool FAutoRepaint = true;
  bool FReplotPending = false;
  bool FRangeGuard = false;
};

}  // namespace zorvik::gui
