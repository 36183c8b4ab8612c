// The spectrum chart with the real chart library on the offscreen platform:
// its series and their initial look, axis ranges with log axes, zoom and
// pan, the energy scale, the markers, the dialog hooks, printing, the
// conversions between spectra, arrays, the chart and its saved appearance,
// and the example document shown by the main window.

#include "gui/main/RBSChart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "gui/main/MainForm.h"
#include "gui/main/RBSColors.h"
#include "gui/main/SpectrumSeries.h"
#include "physics/nuclear/Element.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;

// The program's model (element table, setup) around each test; a chart of
// 800 x 600 with its series.
class RBSChartTest : public ::testing::Test {
 protected:
  // The model is started before the chart is built, and the series exist only after
  // CreateRBSObjects, so each test begins with a complete chart. The chart is not shown here;
  // tests that depend on drawing call show() or replot() themselves.
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    Chart = std::make_unique<TRBSChart>();
    Chart->resize(800, 600);
    Chart->CreateRBSObjects();
  }
  // Undoes SetUp in reverse: the chart goes first, while the model it reads is still up. Dialogs
  // is static and outlives the chart, so it is emptied here; otherwise hooks that captured a
  // test's local variables would reach the next test.
  void TearDown() override {
    Chart.reset();
    TRBSChart::Dialogs = {};
    ZorvikShutdown();
  }

  // Builds a ramp: channel i holds Counts + i, for channels 0 to High inclusive. Spectrum("Au on
  // Si", 511, 3) thus has 512 channels and 514 counts in the last one. The slope lets a test
  // notice a shifted or truncated copy, which a constant spectrum would hide.
  static TSpectrum Spectrum(const std::string& Name, int High, double Counts, int Z = 0,
                            int iso = 0) {
    TSpectrum s(Name, Z, iso);
    s.Set_HighChannel(High);
    for (int i = 0; i <= High; ++i) s.Set_Data(i, Counts + i);
    return s;
  }

  std::unique_ptr<TRBSChart> Chart;
};

// A series that shows what it would draw.
class TProbeSeries : public TSpectrumSeries {
 public:
  using TSpectrumSeries::TSpectrumSeries;
  // getOptimizedLineData is protected in QCPGraph, so a subclass is needed to call it. It returns
  // the points the line would be drawn through, with NaN values where the line is interrupted.
  QVector<QCPGraphData> Lines() const {
    QVector<QCPGraphData> v;
    getOptimizedLineData(&v, data()->constBegin(), data()->constEnd());
    return v;
  }
  // The counterpart for the symbols, taken from the separate path the library uses for scatter
  // points.
  QVector<QCPGraphData> Symbols() const {
    QVector<QCPGraphData> v;
    getOptimizedScatterData(&v, data()->constBegin(), data()->constEnd());
    return v;
  }
};

TEST_F(RBSChartTest, DataSeriesInTheirOrderWithTheirInitialLook) {
  const std::vector<TSpectrumSeries*>& all = Chart->DataSeries();
  // 2 series for the measured and simulated spectra, 100 for elements and 3 for pile-up, smoothing
  // and dual scattering make 105.
  ASSERT_EQ(all.size(), 105u);
  EXPECT_EQ(all[0], Chart->ExpSeries);
  EXPECT_EQ(all[1], Chart->SimSeries);
  // ElementSeries is counted from 1 while the vector is counted from 0 and begins with two other
  // series, hence the offset: element 1 is at position 2, element 100 at position 101.
  for (int i = 1; i <= 100; ++i)
    EXPECT_EQ(all[static_cast<std::size_t>(i + 1)], Chart->ElementSeries[i]);
  EXPECT_EQ(all[102], Chart->PileupSeries);
  EXPECT_EQ(all[103], Chart->ExpSmoothSeries);
  EXPECT_EQ(all[104], Chart->DSBackgroundSeries);
  // The series are created once: another creation changes nothing.
  Chart->CreateRBSObjects();
  EXPECT_EQ(Chart->DataSeries()[0], all[0]);
  // The 105 data series plus the three marker series (data reader, boundaries, nearest elements).
  // A second set of series would raise this count.
  EXPECT_EQ(Chart->graphCount(), 108);

  EXPECT_EQ(Chart->ExpSeries->SpectrumName(), "Experimental");
  EXPECT_TRUE(Chart->ExpSeries->Active());
  EXPECT_TRUE(Chart->ExpSeries->SymbolVisible());
  EXPECT_EQ(Chart->ExpSeries->scatterStyle().shape(), QCPScatterStyle::ssCircle);
  EXPECT_EQ(Chart->ExpSeries->Color(), RBSColor(1));
  EXPECT_EQ(Chart->SimSeries->Title(), "Simulated");
  EXPECT_EQ(Chart->SimSeries->Color(), RBSColor(2));
  EXPECT_FALSE(Chart->SimSeries->SymbolVisible());
  EXPECT_FALSE(Chart->PileupSeries->Active());
  EXPECT_EQ(Chart->PileupSeries->Title(), "Pile-up");
  EXPECT_EQ(Chart->ExpSmoothSeries->Title(), "Smoothed");
  // Compared as a ratio, so the check does not depend on the pen width in use.
  EXPECT_DOUBLE_EQ(Chart->ExpSmoothSeries->pen().widthF(), 2 * Chart->ExpSeries->pen().widthF());
  EXPECT_EQ(Chart->DSBackgroundSeries->Title(), "Dual scattering");
  EXPECT_FALSE(Chart->DSBackgroundSeries->ShowInLegend());
  EXPECT_EQ(Chart->DSBackgroundSeries->pen().style(), Qt::DashLine);
  // Element series i starts with entry i + 3 of the colour and style tables: series 1 takes colour
  // 4, series 11 takes style 14. The saved appearance test relies on the same offset.
  EXPECT_EQ(Chart->ElementSeries[1]->Color(), RBSColor(4));
  EXPECT_EQ(Chart->ElementSeries[11]->pen().style(), RBSStyle(14));
  EXPECT_EQ(Chart->ElementSeries[11]->pen().style(), Qt::DotLine);
  EXPECT_TRUE(Chart->ElementSeries[11]->SpectrumName().empty());
  EXPECT_FALSE(Chart->ElementSeries[11]->Active());
  // The legend lists the shown series that hold points: none yet.
  EXPECT_EQ(Chart->legend->itemCount(), 0);
  EXPECT_TRUE(Chart->LegendOutsideOfChart());

  TListOfSeries list;
  Chart->ListActiveSeries(list);
  // Being active does not depend on holding points: both series are still empty and yet are
  // listed, although the legend leaves them out. The first null entry ends the list.
  EXPECT_EQ(NumberOfActiveSeries(list), 2);
  EXPECT_EQ(list[0], Chart->ExpSeries);
  EXPECT_EQ(list[1], Chart->SimSeries);
  EXPECT_EQ(list[2], nullptr);
}

TEST_F(RBSChartTest, FontsAndDistancesForAResolution) {
  // Fonts and distances are set by two separate calls, each taking the resolution. Doubling it
  // from 120 to 240 doubles the sizes compared below: the tick labels go from 9 to 18 points, the
  // symbols from 3 to 6.
  Chart->SetFonts(120);
  Chart->SetDistances(120);
  EXPECT_EQ(Chart->xAxis->tickLabelFont().pointSize(), 9);
  EXPECT_EQ(Chart->yAxis->labelFont().pointSize(), 11);
  EXPECT_EQ(Chart->yAxis->tickLengthIn(), 6);
  EXPECT_EQ(Chart->ElementSeries[5]->SymbolSize(), 3);
  // QMargins takes left, top, right, bottom, so the wide 60 is the space above the plot, where the
  // energy scale lies.
  EXPECT_EQ(Chart->axisRect()->minimumMargins(), QMargins(10, 60, 4, 33));
  Chart->SetFonts(240);
  Chart->SetDistances(240);
  EXPECT_EQ(Chart->xAxis->tickLabelFont().pointSize(), 18);
  EXPECT_EQ(Chart->ExpSeries->SymbolSize(), 6);
}

TEST_F(RBSChartTest, ScaleAndTheRulesOfLogarithmicAxes) {
  // An empty chart: 0..1 on both axes.
  Chart->ExpSeries->ClearPoints();
  Chart->Scale(nullptr);
  EXPECT_EQ(Chart->yAxis->range().lower, 0);
  EXPECT_EQ(Chart->yAxis->range().upper, 1);
  EXPECT_EQ(Chart->xAxis->range().upper, 1);

  Chart->ExpSeries->SetPoints({0, 1000, 5, 0, 20});
  Chart->Scale(nullptr);
  // The count axis gets 2 % of headroom above the maximum: 1.02 * 1000 = 1020. The channel axis
  // gets none and ends at the last of the five points, channel 4.
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().upper, 1020);
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().upper, 4);
  // Only active series count.
  Chart->ElementSeries[3]->SetPoints({1e6});
  Chart->Scale(nullptr);
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().upper, 1020);
  // One series: its own maximum.
  Chart->ScaleY(Chart->ElementSeries[3]);
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().upper, 1.02e6);

  // Logarithmic left axis: 0.8 times the smallest positive count, never <= 0.
  Chart->SetYLog(true);
  Chart->ScaleY(nullptr);
  // The smallest positive count is 5, the zeros being passed over, so the axis begins at 0.8 * 5 =
  // 4.
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().lower, 4);
  // A lower limit of 0 cannot be shown on a logarithmic axis, so the value derived from the data
  // replaces it, here 4 again.
  Chart->SetYMinMax(0, 100);
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().lower, 4);
  Chart->ExpSeries->SetPoints({0, 0, -3});
  Chart->SetYMinMax(-1, 100);
  // With no positive count to derive a limit from, the lower end falls back to 0.8. The channel
  // axis gets the same value below, which keeps channel 1 in view.
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().lower, 0.8);
  Chart->SetXLog(true);
  Chart->SetXMinMax(0, 100);
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().lower, 0.8);

  // A log axis draws no point with counts <= 0: the line breaks there.
  auto* probe = new TProbeSeries(Chart->xAxis, Chart->yAxis);
  probe->SetPoints({10, 0, -5, 20});
  // Only the channel axis goes back to linear, so that channel 0 can be drawn. The count axis
  // stays logarithmic, which is the condition under test.
  Chart->SetXLog(false);
  Chart->SetXMinMax(0, 3);
  const QVector<QCPGraphData> lines = probe->Lines();
  int drawn = 0;
  // The line data may hold NaN entries as gap marks, so the real points are counted one by one
  // instead of taking the size. Of 10, 0, -5 and 20 only 10 and 20 remain.
  for (const QCPGraphData& p : lines)
    if (!std::isnan(p.value)) {
      EXPECT_GT(p.value, 0);
      ++drawn;
    }
  EXPECT_EQ(drawn, 2);
  // Symbols need no gap marks: the points that cannot be drawn are simply absent, so the size can
  // be compared directly.
  EXPECT_EQ(probe->Symbols().size(), 2);
  Chart->SetYLog(false);
  // On a linear axis the same four points are all drawn, zero and negative counts included.
  EXPECT_EQ(probe->Lines().size(), 4);
  Chart->removeGraph(probe);
}

TEST_F(RBSChartTest, ZoomPanAndUndoKeepTheScaleAndTheLeftMinimum) {
  // SetXMinMax and SetYMinMax store the ranges that an undo returns to. The direct setRange calls
  // below stand for a zoom or pan by the user and leave those stored ranges alone.
  Chart->SetXMinMax(0, 1000);
  Chart->SetYMinMax(0, 500);
  // A zoom or pan below 0 is raised to 0; the energy scale follows.
  Chart->yAxis->setRange(-50, 200);
  EXPECT_EQ(Chart->yAxis->range().lower, 0);
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().upper, 200);
  Chart->xAxis->setRange(100, 200);
  EXPECT_EQ(Chart->xAxis2->range(), Chart->xAxis->range());
  ASSERT_FALSE(Chart->EnergyLabels().empty());
  // The labels are ordered from high to low energy, so the first one belongs to the right end of
  // the axis.
  EXPECT_DOUBLE_EQ(Chart->EnergyLabels().front().Energy, 200);
  EXPECT_DOUBLE_EQ(Chart->EnergyLabels().back().Energy, 100);
  // Undo: the ranges set last, with their scale.
  Chart->ResetZoom();
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().upper, 1000);
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().upper, 500);
  // The number of labels shows that the energy scale was rebuilt for the full range and not just
  // the axes moved back.
  EXPECT_EQ(Chart->EnergyLabels().size(), 11u);
  QTest::mouseClick(Chart.get(), Qt::RightButton);
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().upper, 1000);

  // Rectangle zoom; Shift pans and forbids zooming while held.
  EXPECT_EQ(Chart->selectionRectMode(), QCP::srmZoom);
  EXPECT_FALSE(Chart->interactions().testFlag(QCP::iRangeDrag));
  QTest::keyPress(Chart.get(), Qt::Key_Shift);
  EXPECT_EQ(Chart->selectionRectMode(), QCP::srmNone);
  EXPECT_TRUE(Chart->interactions().testFlag(QCP::iRangeDrag));
  QTest::keyRelease(Chart.get(), Qt::Key_Shift);
  EXPECT_EQ(Chart->selectionRectMode(), QCP::srmZoom);
  EXPECT_FALSE(Chart->interactions().testFlag(QCP::iRangeDrag));
}

TEST_F(RBSChartTest, EnergyScaleFromTheCalibration) {
  ::Setup->Calibration.Seta(2);
  ::Setup->Calibration.Setb(100);
  // Set after the calibration, because the energy labels are computed for the new range with the
  // calibration valid at that moment.
  Chart->SetXMinMax(0, 1000);
  const QMap<double, QString> ticks =
      qSharedPointerDynamicCast<QCPAxisTickerText>(Chart->xAxis2->ticker())->ticks();
  const std::vector<TEnergyLabel>& labels = Chart->EnergyLabels();
  // The ticks are a map keyed by channel, so equal sizes also show that no two labels fell on the
  // same channel and replaced each other.
  ASSERT_EQ(ticks.size(), static_cast<int>(labels.size()));
  for (const TEnergyLabel& l : labels) {
    EXPECT_DOUBLE_EQ(l.Channel, ::Setup->RChannel(l.Energy, 0));
    EXPECT_EQ(ticks.value(l.Channel), QString::fromStdString(l.Text));
  }
  // With energy = 2 * channel + 100, 2000 keV lies at (2000 - 100) / 2 = 950. The lookup needs the
  // exact key; a missing one would give an empty text.
  EXPECT_EQ(ticks.value(950), "2000");
  EXPECT_EQ(Chart->xAxis2->label(), "Energy [keV]");
}

TEST_F(RBSChartTest, EnergyLabelsThinOutOnANarrowChartAndEmptySeriesStayOutOfTheLegend) {
  Chart->show();
  Chart->SetXMinMax(0, 1000);
  // tickVector is filled during a replot, so it has to be read after one. The same holds after
  // each resize below, where processEvents first delivers the resize.
  Chart->replot();
  EXPECT_EQ(Chart->xAxis2->tickVector().size(), static_cast<int>(Chart->EnergyLabels().size()));
  // Narrow: every n-th label, each clear of its neighbours.
  Chart->resize(260, 200);
  QApplication::processEvents();
  Chart->replot();
  const QVector<double> ticks = Chart->xAxis2->tickVector();
  const QVector<QString> texts = Chart->xAxis2->tickVectorLabels();
  ASSERT_GE(ticks.size(), 2);
  // EnergyLabels keeps the full set whatever the width; only the ticks drawn on the axis are
  // thinned out.
  EXPECT_LT(ticks.size(), static_cast<int>(Chart->EnergyLabels().size()));
  const QFontMetrics metrics(Chart->xAxis2->tickLabelFont());
  // Each label is centred on its tick, so two neighbours are clear of each other when their ticks
  // are further apart than half the sum of both widths. Labels 24 and 30 pixels wide need more
  // than 27 pixels.
  for (int i = 1; i < ticks.size(); ++i)
    EXPECT_GT(
        std::abs(Chart->xAxis2->coordToPixel(ticks[i]) - Chart->xAxis2->coordToPixel(ticks[i - 1])),
        (metrics.horizontalAdvance(texts[i]) + metrics.horizontalAdvance(texts[i - 1])) / 2.0)
        << texts[i - 1].toStdString() << " " << texts[i].toStdString();
  zorvik::test::SaveScreenshot(*Chart, "rbschart-narrow");
  // Wide again: all of them.
  Chart->resize(900, 600);
  QApplication::processEvents();
  Chart->replot();
  EXPECT_EQ(Chart->xAxis2->tickVector().size(), static_cast<int>(Chart->EnergyLabels().size()));

  // A shown series enters the legend with its data and leaves it when
  // emptied.
  Chart->SimSeries->SetSpectrumName("Simulated");
  Chart->PileupSeries->SetSpectrumName("Pile-up");
  Chart->PileupSeries->SetActive(true);
  // The simulated series is active from the start and pile-up was just activated, but neither
  // holds points, so both stay out.
  EXPECT_FALSE(Chart->legend->hasItemWithPlottable(Chart->SimSeries));
  EXPECT_FALSE(Chart->legend->hasItemWithPlottable(Chart->PileupSeries));
  Chart->SimSeries->SetPoints({1, 2, 3});
  EXPECT_TRUE(Chart->legend->hasItemWithPlottable(Chart->SimSeries));
  Chart->SimSeries->ClearPoints();
  EXPECT_FALSE(Chart->legend->hasItemWithPlottable(Chart->SimSeries));
  // The one point of an empty spectrum is no data either.
  Chart->SimSeries->AddPoint(4);
  EXPECT_FALSE(Chart->legend->hasItemWithPlottable(Chart->SimSeries));
  // The second point makes the difference: a spectrum with HighChannel 0 converts into a single
  // point, so only a series with more than one counts as filled for the legend.
  Chart->SimSeries->AddPoint(5);
  EXPECT_TRUE(Chart->legend->hasItemWithPlottable(Chart->SimSeries));
}

TEST_F(RBSChartTest, MarkersShowCountsAndChannels) {
  Chart->SimSeries->SetPoints({7, 8, 9});
  // The return value is the count at the channel, and the same number goes into the label next to
  // the marker.
  EXPECT_DOUBLE_EQ(Chart->DrawDataReader(Chart->SimSeries, 0), 7);
  ASSERT_EQ(Chart->MarkerLabels(Chart->DataReaderSeries).size(), 1u);
  EXPECT_EQ(Chart->MarkerLabels(Chart->DataReaderSeries)[0]->text(), "Counts: 7");
  EXPECT_TRUE(Chart->DataReaderSeries->visible());
  // The points are channels 0 to 2, so channel 3 has no count. That case, NaN and a missing series
  // all return 0 without failing.
  EXPECT_DOUBLE_EQ(Chart->DrawDataReader(Chart->SimSeries, 3), 0);
  EXPECT_DOUBLE_EQ(Chart->DrawDataReader(Chart->SimSeries, std::nan("")), 0);
  EXPECT_DOUBLE_EQ(Chart->DrawDataReader(nullptr, 1), 0);
  // Repeated calls do not pile up markers: the reader series still holds one point.
  EXPECT_EQ(Chart->DataReaderSeries->dataCount(), 1);
  Chart->HideDataReader();
  EXPECT_FALSE(Chart->DataReaderSeries->visible());
  EXPECT_TRUE(Chart->MarkerLabels(Chart->DataReaderSeries).empty());

  Chart->DrawIntegrationBoundaries(Chart->SimSeries, 1, 2);
  ASSERT_EQ(Chart->BoundarySeries->dataCount(), 2);
  EXPECT_DOUBLE_EQ(Chart->BoundarySeries->data()->at(0)->value, 8);
  EXPECT_EQ(Chart->MarkerLabels(Chart->BoundarySeries)[1]->text(), "Channel: 2");

  // The nearest elements: the channel 0 marker at height 0, the signals at
  // their channels with interpolated counts.
  Chart->ClosestIsotopes = [](double E, double) {
    return std::vector<TClosestIsotope>{{"Si", E + 1.5}};
  };
  Chart->DrawNearestElements(Chart->SimSeries, 0, 0);
  ASSERT_EQ(Chart->KinemSeries->dataCount(), 2);
  EXPECT_DOUBLE_EQ(Chart->KinemSeries->data()->at(0)->value, 0);
  EXPECT_DOUBLE_EQ(Chart->KinemSeries->data()->at(1)->key, 1.5);
  // Channel 1.5 lies halfway between 8 counts at channel 1 and 9 at channel 2, which gives 8.5.
  // The channel marker at 0 ignores the 7 counts stored there, while at channel 1 it takes the
  // real count, 8.
  EXPECT_DOUBLE_EQ(Chart->KinemSeries->data()->at(1)->value, 8.5);
  EXPECT_EQ(Chart->MarkerLabels(Chart->KinemSeries)[1]->text(), "Si");
  Chart->DrawNearestElements(Chart->SimSeries, 0, 1);
  EXPECT_DOUBLE_EQ(Chart->KinemSeries->data()->at(0)->value, 8);
  Chart->HideNearestElements();
  EXPECT_EQ(Chart->KinemSeries->dataCount(), 0);

  // The limits may come in either order and both ends are included: 7 + 8 + 9 = 24. A null or
  // empty series gives 0.
  EXPECT_DOUBLE_EQ(IntegrateSeries(Chart->SimSeries, 2, 0), 24);
  EXPECT_DOUBLE_EQ(IntegrateSeries(nullptr, 0, 2), 0);
  EXPECT_DOUBLE_EQ(IntegrateSeries(Chart->PileupSeries, 0, 2), 0);
}

TEST_F(RBSChartTest, HintNamesTheSeriesAndGoesWithTheClock) {
  std::uint32_t now = 1000;
  // TickCount is static and is replaced by a variable of this test, so time passes by assignment
  // and no real waiting is needed.
  TRBSChart::TickCount = [&now] { return now; };
  ::Setup->Calibration.Seta(2);
  ::Setup->Calibration.Setb(10);
  ::Setup->Calibration.Setc(0);
  Chart->SimSeries->SetPoints({7, 8, 9});
  Chart->ShowHint(Chart->SimSeries, 1);
  ASSERT_TRUE(Chart->HintItem()->visible());
  // The energy comes from the calibration set above: 2 * 1 + 10 = 12.0 keV.
  EXPECT_EQ(Chart->HintItem()->text(), "Simulated: channel 1, 12.0 keV, 8 counts");
  EXPECT_EQ(Chart->HintItem()->color(), RBSColor(2));
  // An alpha of 204 out of 255 is 80 % opacity, so the chart shines through the hint.
  EXPECT_EQ(Chart->HintItem()->brush().color().alpha(), 204);
  // 2500 ticks after the hint appeared, CheckHint finds it expired. It is called directly here,
  // without relying on the timer.
  now = 3500;
  Chart->CheckHint();
  EXPECT_FALSE(Chart->HintItem()->visible());
  EXPECT_EQ(Chart->HintSeriesTimer()->interval(), 1000);

  // The mouse over a point of the series shows the hint.
  Chart->SetXMinMax(0, 2);
  Chart->SetYMinMax(0, 10);
  // coordToPixel depends on the ranges and on the layout of the plot area, so both have to be
  // settled by a replot before the mouse position is computed.
  Chart->replot();
  const QPoint at(qRound(Chart->xAxis->coordToPixel(1)), qRound(Chart->yAxis->coordToPixel(8)));
  QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Chart.get(), &move);
  ASSERT_TRUE(Chart->HintItem()->visible());
  EXPECT_EQ(Chart->HintItem()->text(), "Simulated: channel 1, 12.0 keV, 8 counts");
  // The hint is tied to the data point itself, channel 1 exactly, and not to the rounded pixel
  // under the mouse.
  EXPECT_DOUBLE_EQ(Chart->HintItem()->position->key(), 1);
  // The clock set above refers to the local variable now, which ends with this test, so it is
  // replaced by one that captures nothing. TearDown resets only Dialogs.
  TRBSChart::TickCount = [] { return std::uint32_t{0}; };
}

TEST_F(RBSChartTest, TheWheelZoomsAboutTheCursorAndTheRangeRulesFollow) {
  std::vector<double> counts(1000, 50);
  Chart->ExpSeries->SetPoints(counts);
  Chart->SetXMinMax(0, 1000);
  Chart->SetYMinMax(0, 100);
  Chart->replot();
  // Sends a wheel turn at a position given in chart coordinates. One notch is an angle of 120 in
  // Qt; positive steps zoom in and negative ones zoom out. The replot at the end updates the
  // layout for the checks that follow.
  const auto wheel = [this](double Channel, double Counts, int Steps) {
    const QPointF at(Chart->xAxis->coordToPixel(Channel), Chart->yAxis->coordToPixel(Counts));
    QWheelEvent e(at, Chart->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * Steps),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Chart.get(), &e);
    Chart->replot();
  };
  struct TCase {
    const char* Name;
    double Channel, Counts;
    int Steps;
  };
  // The last case sits near the bottom on purpose. Zooming out by a factor f about 5 counts moves
  // the lower end to 5 - 5 * f, for example -2.5 for f = 1.5, so the rule that raises it to 0 must
  // act.
  const TCase cases[] = {{"in about channel 250", 250, 50, 1},
                         {"in about channel 800", 800, 20, 2},
                         {"out near the bottom", 500, 5, -3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts again from the same ranges, so the cases do not depend on their order.
    Chart->SetXMinMax(0, 1000);
    Chart->SetYMinMax(0, 100);
    Chart->replot();
    wheel(c.Channel, c.Counts, c.Steps);
    const QCPRange x = Chart->xAxis->range(), y = Chart->yAxis->range();
    // Zooming in keeps the cursor's share of the axis: channel 250 is a quarter of the way along 0
    // to 1000 and has to be a quarter of the way along the new range, within 0.01.
    if (c.Steps > 0) {
      EXPECT_LT(x.size(), 1000);
      // The channel under the cursor stays where it was.
      EXPECT_NEAR((c.Channel - x.lower) / x.size(), c.Channel / 1000, 0.01);
    } else {
      EXPECT_GT(x.size(), 1000);
    }
    // A linear count axis never begins below 0; the energy scale follows.
    EXPECT_GE(y.lower, 0);
    EXPECT_EQ(Chart->xAxis2->range(), x);
  }
  // The right button takes the ranges the program set.
  QTest::mouseClick(Chart.get(), Qt::RightButton, {}, QPoint(400, 300));
  EXPECT_EQ(Chart->xAxis->range(), QCPRange(0, 1000));
  EXPECT_EQ(Chart->yAxis->range(), QCPRange(0, 100));
}

TEST_F(RBSChartTest, CountsOfFilledElementSeriesAndTheirElements) {
  // Pairs of Z and iso. An iso of 0 means the element as a whole, any other value one isotope of
  // it.
  const int zs[][2] = {{14, 0}, {79, 0}, {79, 1}, {14, 2}, {14, 0}};
  for (int i = 0; i < 5; ++i) {
    TSimSeries* s = Chart->ElementSeries[i + 1];
    s->Z = zs[i][0];
    s->iso = zs[i][1];
    s->SetPoints({1, 2});
  }
  Chart->ElementSeries[6]->Z = 8;  // no points
  int ne = 0, ni = 0;
  Chart->NumberOfFilledElementAndIsotopeSeries(ne, ni);
  // Series are counted, not distinct elements: 14, 79 and the second 14 have iso 0, which makes
  // three. The two with iso 1 and 2 are the isotope series.
  EXPECT_EQ(ne, 3);
  EXPECT_EQ(ni, 2);
  EXPECT_EQ(Chart->NumberOfFilledElementSeries(), 3);
  EXPECT_EQ(Chart->NumberOfFilledIsotopeSeries(), 2);
  int total = 0;
  std::vector<int> list;
  Chart->MakeListOfElements(total, list);
  EXPECT_EQ(total, 3);
  // This list works differently from the counts: each Z appears once, in the order first met, and
  // Z 8 is included although its series holds no points.
  EXPECT_EQ(list, (std::vector<int>{14, 79, 8}));
  EXPECT_TRUE(TRBSChart::IsElementSeries(Chart->ElementSeries[1]));
  EXPECT_TRUE(TRBSChart::IsIsotopeSeries(Chart->ElementSeries[3]));
  EXPECT_FALSE(TRBSChart::IsDataSeries(Chart->DataReaderSeries));
  EXPECT_TRUE(TRBSChart::IsDataSeries(Chart->ExpSeries));
  Chart->ResetAllElementSeries();
  EXPECT_EQ(Chart->NumberOfFilledElementSeries(), 0);
  EXPECT_EQ(Chart->ElementSeries[1]->Z, 0);
}

TEST_F(RBSChartTest, DoubleClicksOpenTheDialogsOfTheChart) {
  QString caption;
  // Stands in for the axis dialog. It edits the values in place, and returning true means the user
  // confirmed them.
  TRBSChart::Dialogs.Axis = [&caption](const QString& Caption, TAxisDialogValues& v) {
    caption = Caption;
    v.Log = true;
    v.Min = 0;
    v.Max = 5000;
    return true;
  };
  Chart->ExpSeries->SetPoints({10, 20});
  Chart->DblClickAxis(Chart->xAxis);
  EXPECT_EQ(caption, "x-Axis Scale");
  Chart->DblClickAxis(Chart->yAxis);
  EXPECT_EQ(caption, "y-Axis Scale");
  EXPECT_TRUE(Chart->YLog());
  // The dialog asked for a logarithmic axis from 0, so the rule for log axes applies here too: 0.8
  // times the smallest count, 10, is 8.
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().lower, 8);
  Chart->DblClickAxis(Chart->xAxis2);
  EXPECT_EQ(caption, "Axis Scale");
  caption.clear();
  // With false as second argument the double click is ignored and the hook is not called.
  // ClickLegend follows the same rule below and also reports it by returning false.
  Chart->DblClickAxis(Chart->xAxis, false);
  EXPECT_TRUE(caption.isEmpty());

  // The hook receives the current names and changes them through references; the chart takes them
  // over once it returns true.
  TRBSChart::Dialogs.Legend = [](QString& Exp, QString& Sim, bool& Outside) {
    EXPECT_EQ(Exp, "Experimental");
    Exp = "Au on Si";
    Sim = "Model";
    Outside = false;
    return true;
  };
  EXPECT_FALSE(Chart->ClickLegend(false));
  EXPECT_EQ(Chart->ExpSeries->SpectrumName(), "Experimental");
  EXPECT_TRUE(Chart->ClickLegend(true));
  EXPECT_EQ(Chart->ExpSeries->SpectrumName(), "Au on Si");
  EXPECT_EQ(Chart->SimSeries->Title(), "Model");
  EXPECT_FALSE(Chart->LegendOutsideOfChart());

  TSpectrumSeries* clicked = nullptr;
  int shown = 0;
  TRBSChart::Dialogs.Series = [&](const TListOfSeries& List, TSpectrumSeries* Series) {
    shown = NumberOfActiveSeries(List);
    clicked = Series;
  };
  Chart->ShowSeriesDialog(Chart->SimSeries);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(clicked, Chart->SimSeries);
  // Nothing shown: no dialog.
  clicked = nullptr;
  Chart->ExpSeries->SetActive(false);
  Chart->SimSeries->SetActive(false);
  Chart->DblClickSeries(Chart->SimSeries);
  EXPECT_EQ(clicked, nullptr);
}

TEST_F(RBSChartTest, PrintsScaledOntoOnePage) {
  Chart->ExpSeries->SetPoints({1, 5, 3});
  Chart->Scale(nullptr);
  const QString file = QString(ZORVIK_SCREENSHOT_DIR) + "/chart-print.pdf";
  QDir().mkpath(ZORVIK_SCREENSHOT_DIR);
  // An old file from an earlier run would satisfy the size check below, so it is removed first.
  QFile::remove(file);
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  EXPECT_TRUE(Chart->Print(printer));
  EXPECT_GT(QFileInfo(file).size(), 1000);
  // A chart without any area cannot be scaled onto a page; Print reports this by returning false.
  Chart->resize(0, 0);
  EXPECT_FALSE(Chart->Print(printer));
}

// ---------------------------------------------------------------- conversions

TEST_F(RBSChartTest, SpectrumAndSeriesConvertIntoEachOther) {
  // HighChannel 0: one point, which converts back to an empty spectrum.
  TSpectrum one = Spectrum("one", 0, 42);
  SpectrumToSeries(&one, Chart->SimSeries);
  EXPECT_EQ(Chart->SimSeries->Count(), 1);
  // Filled with a name, Z, iso and a count beforehand, so the checks show that the conversion
  // overwrites old contents and does not merely leave defaults in place.
  TSpectrum back("old", 3, 4);
  back.Set_Data(0, 9);
  SeriesToSpectrum(Chart->SimSeries, &back);
  EXPECT_EQ(back.HighChannel(), 0);
  // The 42 counts of the single point are dropped on the way back: one point stands for an empty
  // spectrum, not for data in channel 0.
  EXPECT_EQ(back.Get_Data(0), 0);
  EXPECT_EQ(back.Name, "one");
  EXPECT_EQ(back.Z, 0);

  // Measured spectrum with its times.
  TSpectrum exp = Spectrum("Au on Si", 511, 3);
  exp.StartAcquisition = 45000.25;
  exp.EndAcquisition = 45000.5;
  SpectrumToSeries(&exp, Chart->ExpSeries);
  EXPECT_EQ(Chart->ExpSeries->Count(), 512);
  EXPECT_EQ(Chart->ExpSeries->Title(), "Au on Si");
  TSpectrum expBack;
  SeriesToSpectrum(Chart->ExpSeries, &expBack);
  EXPECT_EQ(expBack.HighChannel(), 511);
  EXPECT_EQ(expBack.Get_Data(511), 514);
  EXPECT_EQ(expBack.StartAcquisition, 45000.25);
  EXPECT_EQ(expBack.EndAcquisition, 45000.5);

  // Element spectrum: the legend shows the element, the series keeps its name.
  TSpectrum carbon = Spectrum("C in layer 1", 10, 1, 6, 0);
  SpectrumToSeries(&carbon, Chart->ElementSeries[1]);
  EXPECT_EQ(Chart->ElementSeries[1]->SpectrumName(), "C in layer 1");
  EXPECT_EQ(Chart->ElementSeries[1]->Title().toStdString(),
            ListOfElements->IsotopeDisplayName(6, 0, true));
  EXPECT_NE(Chart->ElementSeries[1]->Title(), "C in layer 1");
  TSpectrum carbonBack;
  SeriesToSpectrum(Chart->ElementSeries[1], &carbonBack);
  EXPECT_EQ(carbonBack.Z, 6);
  EXPECT_EQ(carbonBack.Name, "C in layer 1");

  // Longer than 8193 points: cut at channel 8192.
  std::vector<double> many(9000, 2.0);
  // Marks the last channel that is kept. After the cut the value must still be found at 8192,
  // which a cut one channel too early or a shift would miss.
  many[8192] = 5;
  Chart->SimSeries->SetPoints(many);
  SeriesToSpectrum(Chart->SimSeries, &back);
  EXPECT_EQ(back.HighChannel(), 8192);
  EXPECT_EQ(back.Get_Data(8192), 5);

  // Null ends: nothing changes; a null spectrum resets the series.
  SeriesToSpectrum(Chart->SimSeries, nullptr);
  // The conversions are overloaded by series type, so the cast tells the compiler which one is
  // meant; a bare nullptr carries no such type.
  SpectrumToSeries(&exp, static_cast<TSimSeries*>(nullptr));
  SpectrumToSeries(nullptr, Chart->SimSeries);
  EXPECT_EQ(Chart->SimSeries->Count(), 0);
  EXPECT_TRUE(Chart->SimSeries->SpectrumName().empty());
  // A null series empties the spectrum, the mirror image of a null spectrum resetting the series.
  SeriesToSpectrum(static_cast<TSimSeries*>(nullptr), &back);
  EXPECT_EQ(back.HighChannel(), 0);
  EXPECT_TRUE(back.Name.empty());
}

TEST_F(RBSChartTest, AutomationArraysAndSeries) {
  // A missing series and an empty one give different arrays: null yields a single 0 with bounds 0
  // to 0, an empty series yields no elements and a high bound of -1.
  TVarArray v = SeriesToVarArray(nullptr);
  EXPECT_EQ(v.LowBound, 0);
  EXPECT_EQ(v.HighBound(), 0);
  EXPECT_EQ(v.Values, std::vector<double>{0});
  Chart->PileupSeries->ClearPoints();
  v = SeriesToVarArray(Chart->PileupSeries);
  EXPECT_TRUE(v.Values.empty());
  EXPECT_EQ(v.HighBound(), -1);

  // The low bound of 1 leaves no gap at the start: three values become three points. For the
  // measured series the two numbers are the acquisition times, for an element series they are Z
  // and iso.
  VarArrayToSeries({1, {5, 6, 7}}, 45000, 45001, Chart->ExpSeries);
  EXPECT_EQ(Chart->ExpSeries->Title(), "Experimental");
  EXPECT_EQ(Chart->ExpSeries->Count(), 3);
  EXPECT_EQ(Chart->ExpSeries->StartAcquisition, 45000);
  EXPECT_EQ(SeriesToVarArray(Chart->ExpSeries).Values, (std::vector<double>{5, 6, 7}));
  VarArrayToSeries({0, {1, 2}}, 14, 1, Chart->ElementSeries[2]);
  EXPECT_EQ(Chart->ElementSeries[2]->Z, 14);
  EXPECT_EQ(Chart->ElementSeries[2]->iso, 1);

  // A longer array: the overlapping part added, the rest appended.
  AddVarArrayToSeries({0, {1, 1, 1, 10, 20}}, Chart->ExpSeries);
  EXPECT_EQ(SeriesToVarArray(Chart->ExpSeries).Values, (std::vector<double>{6, 7, 8, 10, 20}));
  // A negative low bound: those elements are skipped.
  AddVarArrayToSeries({-2, {100, 100, 1}}, Chart->ExpSeries);
  EXPECT_EQ(SeriesToVarArray(Chart->ExpSeries).Values, (std::vector<double>{7, 7, 8, 10, 20}));
  // A low bound beyond the series: appended from the low bound on.
  AddVarArrayToSeries({8, {3, 4}}, Chart->ExpSeries);
  EXPECT_EQ(SeriesToVarArray(Chart->ExpSeries).Values,
            (std::vector<double>{7, 7, 8, 10, 20, 3, 4}));
  AddVarArrayToSeries({0, {1}}, nullptr);
}

TEST_F(RBSChartTest, WholeChartIntoAListAndBack) {
  TListOfSpectra list;
  list.ExpSpectrum = std::make_unique<TSpectrum>(Spectrum("measured", 100, 1));
  list.SimSpectrum = std::make_unique<TSpectrum>(Spectrum("simulated", 100, 2));
  // AddSpectrum returns the new entry, owned by the list, and the ramp is copied into it. The
  // three get Z 14, 15 and 16.
  for (int i = 1; i <= 3; ++i) *list.AddSpectrum(nullptr) = Spectrum("el", 50, i, 13 + i);
  ListOfSpectraToRBSChart(list, *Chart);
  EXPECT_EQ(Chart->ExpSeries->Count(), 101);
  EXPECT_EQ(Chart->PileupSeries->Count(), 0);  // a null spectrum leaves it empty
  EXPECT_EQ(Chart->PileupSeries->SpectrumName(), "");
  EXPECT_EQ(Chart->ElementSeries[3]->Z, 16);
  EXPECT_EQ(Chart->ElementSeries[4]->Count(), 0);

  TListOfSpectra saved;
  RBSChartToListOfSpectra(*Chart, saved);
  // All five single spectra exist after saving, even pile-up, smoothing and dual scattering, which
  // were null in the list the chart was filled from. Their series were empty but still give a
  // spectrum object.
  ASSERT_TRUE(saved.ExpSpectrum && saved.SimSpectrum && saved.PileupSpectrum &&
              saved.ExpSmoothSpectrum && saved.DSBackgroundSpectrum);
  EXPECT_EQ(saved.ExpSpectrum->Name, "measured");
  EXPECT_EQ(saved.SimSpectrum->Get_Data(100), 102);
  ASSERT_EQ(saved.Spectrum.size(), 3u);
  EXPECT_EQ(saved.Spectrum[2]->Z, 16);
  EXPECT_EQ(saved.Spectrum[0]->Get_Data(50), 51);

  // Packed: a gap in the chart leaves none in the list.
  Chart->ElementSeries[2]->Reset();
  // Saving into a list already in use replaces its contents: two spectra remain, not five.
  RBSChartToListOfSpectra(*Chart, saved);
  ASSERT_EQ(saved.Spectrum.size(), 2u);
  EXPECT_EQ(saved.Spectrum[1]->Z, 16);

  // More than 100 element spectra: the surplus is not shown.
  TListOfSpectra big;
  for (int i = 0; i < 102; ++i) *big.AddSpectrum(nullptr) = Spectrum("x", 2, i, 1);
  ListOfSpectraToRBSChart(big, *Chart);
  // The spectra start at 0, 1, 2 and so on, and entry 99 goes to series 100, so its first channel
  // holds 99. Entries 100 and 101 find no series.
  EXPECT_EQ(Chart->ElementSeries[100]->Counts(0), 99);
}

TEST_F(RBSChartTest, SavedAppearanceIntoTheRecordAndBack) {
  for (int i = 1; i <= 3; ++i) {
    TSpectrum s = Spectrum("el", 5, 1, 13 + i);
    SpectrumToSeries(&s, Chart->ElementSeries[i]);
  }
  Chart->ElementSeries[2]->SetColor(RBSColor(11));
  Chart->ElementSeries[2]->SetSymbolStyle(RBSSymbol(7));
  Chart->ElementSeries[2]->SetSymbolVisible(true);
  Chart->ElementSeries[3]->SetActive(true);
  Chart->ExpSeries->SetColor(QColor(1, 2, 3));  // not a colour of the table
  Chart->SimSeries->SetSymbolStyle(RBSSymbol(5));

  TSpectrumGraphic g;
  RBSChartToSpectrumGraphic(*Chart, g);
  // Colours are saved as positions in the table; one that is not in it has no position and is
  // saved as 0.
  EXPECT_EQ(g.ExpColor, 0);
  EXPECT_EQ(g.ExpSymbol, 1);
  EXPECT_TRUE(g.ExpSymbolVisible);
  EXPECT_EQ(g.SimColor, 2);
  EXPECT_EQ(g.SimSymbol, 5);
  EXPECT_FALSE(g.PileupActive);
  // Only the three filled element series are recorded. The first and third still have their
  // initial colours, 1 + 3 = 4 and 3 + 3 = 6.
  EXPECT_EQ(g.ElementColor, (std::vector<int>{4, 11, 6}));
  EXPECT_EQ(g.ElementSymbol, (std::vector<int>{1, 7, 1}));
  EXPECT_EQ(g.ElementSymbolVisible, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(g.ElementActive, (std::vector<bool>{false, false, true}));

  // Brings back the initial look, so whatever differs from it afterwards must come from the
  // record.
  Chart->PresetSeries();
  SpectrumGraphicToRBSChart(g, *Chart);
  EXPECT_EQ(Chart->ExpSeries->Color(), RBSColor(1));  // saved as 0, back as red
  EXPECT_EQ(Chart->SimSeries->SymbolStyle(), RBSSymbol(5));
  EXPECT_EQ(Chart->ElementSeries[2]->Color(), RBSColor(11));
  EXPECT_EQ(Chart->ElementSeries[2]->pen().color(), RBSColor(11));
  EXPECT_EQ(Chart->ElementSeries[2]->scatterStyle().shape(), QCPScatterStyle::ssCross);
  EXPECT_TRUE(Chart->ElementSeries[3]->Active());
  // The record has three entries, so series 4 keeps its initial colour, entry 4 + 3 = 7.
  EXPECT_EQ(Chart->ElementSeries[4]->Color(), RBSColor(7));  // untouched

  // More than 100 entries: the rest is ignored.
  TSpectrumGraphic many;
  for (int i = 0; i < 105; ++i) {
    many.AddElementColor(2);
    many.AddElementSymbol(3);
    many.AddElementSymbolVisible(true);
    many.AddElementActive(false);
  }
  SpectrumGraphicToRBSChart(many, *Chart);
  EXPECT_EQ(Chart->ElementSeries[100]->Color(), RBSColor(2));
  EXPECT_TRUE(Chart->ElementSeries[100]->SymbolVisible());
}

TEST_F(RBSChartTest, WholeChartConversionReplotsOnce) {
  // The chart has to be visible, because a hidden one only notes that a replot is due. The counter
  // is connected later, so drawing caused by show() itself is not counted.
  Chart->show();
  TListOfSpectra list;
  list.ExpSpectrum = std::make_unique<TSpectrum>(Spectrum("measured", 8192, 1));
  for (int i = 0; i < 100; ++i) *list.AddSpectrum(nullptr) = Spectrum("el", 8192, i, 6);
  int replots = 0;
  QObject::connect(Chart.get(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
  ListOfSpectraToRBSChart(list, *Chart);
  // 101 spectra are written into the chart, but the replot waits until all of them are in.
  // AutoRepaint is on again afterwards, so that later single changes are drawn.
  EXPECT_EQ(replots, 1);
  EXPECT_EQ(Chart->ElementSeries[100]->Count(), 8193);
  EXPECT_TRUE(Chart->AutoRepaint());
  // A single series' conversion repaints on its own.
  replots = 0;
  SpectrumToSeries(list.ExpSpectrum.get(), Chart->ExpSeries);
  EXPECT_EQ(replots, 1);
}

// A hidden chart (the main window of an automation server) is not drawn per
// change: one replot is kept, made when the chart is drawn (grabbed) or
// shown, with what it holds then.
TEST_F(RBSChartTest, HiddenChartReplotsOnceWhenDrawnOrShown) {
  int replots = 0;
  QObject::connect(Chart.get(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
  const TSpectrum s = Spectrum("simulated", 500, 10);
  SpectrumToSeries(&s, Chart->SimSeries);
  Chart->SetXMinMax(0, 600);
  Chart->SetYMinMax(0, 1000);
  // Three changes, one of them a whole spectrum, cause no drawing; they only leave the pending
  // mark.
  EXPECT_EQ(replots, 0);
  EXPECT_TRUE(Chart->ReplotPending());
  // (A grab of a hidden widget also resizes it, which replots on its own.)
  const QImage first = Chart->grab().toImage();
  EXPECT_FALSE(Chart->ReplotPending());
  // The series sinks to the bottom: the next picture shows it there.
  replots = 0;
  Chart->SetYMinMax(0, 100000);
  EXPECT_EQ(replots, 0);
  EXPECT_TRUE(Chart->ReplotPending());
  // The highest count is 10 + 500 = 510, about half of the former range but only 0.5 % of the new
  // one. An equal picture would mean that the grab showed an outdated drawing.
  EXPECT_NE(Chart->grab().toImage(), first);
  EXPECT_FALSE(Chart->ReplotPending());
  // Shown: the kept replot at once (the picture: the ramp over channels 0
  // to 300 up to 310 counts), and then one per change as before.
  Chart->SetXMinMax(0, 300);
  Chart->SetYMinMax(0, 400);
  Chart->show();
  // Checked without running the event loop: show() itself carries out the kept replot.
  EXPECT_FALSE(Chart->ReplotPending());
  zorvik::test::SaveScreenshot(*Chart, "rbs-chart-shown-after-hidden-changes");
  replots = 0;
  Chart->SetXMinMax(0, 400);
  EXPECT_EQ(replots, 1);
  EXPECT_FALSE(Chart->ReplotPending());
}

// ---------------------------------------------------------------- the example

// Number of pixels of a colour inside the plot area.
int PixelsOf(const QImage& Image, const QRect& Area, const QColor& Colour) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x)
      if (QColor(Image.pixel(x, y)) == Colour) ++n;
  return n;
}

TEST(RBSChartExample, TheExampleOpensIntoTheChartOfTheMainWindow) {
  ZorvikStartup();
  MessageDlgX->ShowMessage = false;
  {
    // The form lives in a block of its own so that it is destroyed before ZorvikShutdown takes
    // down the model it uses. This test has no fixture and does the startup and shutdown itself.
    TMainForm form;
    ASSERT_TRUE(
        form.OpenZVKFile(std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk", -1));
    TRBSChart& chart = *form.RBSChart();
    // Messages are not shown during the test, but the last one is still recorded; an empty text
    // means that opening the file reported nothing.
    EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
    ASSERT_GT(chart.ExpSeries->Count(), 1);
    // The example keeps no simulated spectrum: one run of its model, shown as
    // the simulation command shows it.
    Simulate->CreateSpectrum(0, TElementZList{});
    Simulate->StartCalculateSpectrum();
    SpectrumToSeries(::Spectrum, chart.SimSeries);
    Simulate->DoneSpectrum();
    ASSERT_GT(chart.SimSeries->Count(), 1);
    chart.Scale(nullptr);
    // The measured spectrum in its saved colour, the chart's own red.
    EXPECT_EQ(chart.ExpSeries->Color(), RBSColor(1));
    EXPECT_DOUBLE_EQ(chart.xAxis->range().upper, chart.MaxXValue());
    EXPECT_DOUBLE_EQ(chart.yAxis->range().upper, 1.02 * chart.MaxYValue());

    form.show();
    // Delivers the layout and resize events posted by show(), so that the replot and the picture
    // use the final size of the chart.
    QCoreApplication::sendPostedEvents();
    chart.replot();
    zorvik::test::SaveScreenshot(form, "chart-AuOnSi");
    EXPECT_TRUE(
        chart.savePng(QString(ZORVIK_SCREENSHOT_DIR) + "/chart-AuOnSi-1200x800.png", 1200, 800));
    const QImage image = chart.toPixmap().toImage();
    // One pixel is taken off each side to keep the frame of the plot out of the count. toPixmap
    // without arguments uses the size of the widget, so the rectangle of the axes fits the
    // picture.
    const QRect plot = chart.axisRect()->rect().adjusted(1, 1, -1, -1);
    EXPECT_GT(PixelsOf(image, plot, RBSColor(2)), 200);

    // The top axis carries the labels computed from the calibration.
    const std::vector<TEnergyLabel> expected = EnergyAxisLabels(
        chart.xAxis->range().lower, chart.xAxis->range().upper,
        [](double ch) { return ::Setup->Energy(ch, 0); },
        [](double e) { return ::Setup->RChannel(e, 0); });
    // The expected labels are computed here directly from the calibration, with Energy for channel
    // to energy and RChannel for the way back, and compared with what the chart put on its top
    // axis.
    const QMap<double, QString> ticks =
        qSharedPointerDynamicCast<QCPAxisTickerText>(chart.xAxis2->ticker())->ticks();
    ASSERT_GE(expected.size(), 5u);
    ASSERT_EQ(ticks.size(), static_cast<int>(expected.size()));
    for (const TEnergyLabel& l : expected)
      EXPECT_EQ(ticks.value(l.Channel), QString::fromStdString(l.Text));

    // A logarithmic left axis, grabbed for review.
    chart.SetYLog(true);
    // Rescales after the switch, so that the lower end is derived from the smallest positive count
    // in the shown series.
    chart.ScaleY(nullptr);
    EXPECT_GT(chart.yAxis->range().lower, 0);
    chart.replot();
    zorvik::test::SaveScreenshot(form, "chart-AuOnSi-log");
    EXPECT_TRUE(chart.savePng(QString(ZORVIK_SCREENSHOT_DIR) + "/chart-AuOnSi-log-1200x800.png",
                              1200, 800));
  }
  ZorvikShutdown();
}

}  // namespace
