// The axis, legend and series dialogs opened through the chart's own
// operations, driven while they are shown modally.

#include "gui/main/AxisDialog.h"
#include "gui/main/ChartDialogs.h"
#include "gui/main/LegendDialog.h"
#include "gui/main/SeriesDialogForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "gui/main/Edits.h"
#include "gui/main/RBSColors.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;

// Builds a chart with an experimental and a simulated spectrum and installs the real dialogs. A
// test first hands its steps to WhenShown, then calls a chart operation that opens a dialog; that
// call returns once the steps have closed the dialog, and the chart is checked after it.
class ChartDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    Chart = std::make_unique<TRBSChart>();
    Chart->resize(800, 600);
    Chart->CreateRBSObjects();
    std::vector<double> counts(512);
    // Gives counts from 10 to 59 in a repeating ramp, so no channel is zero.
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = 10 + static_cast<double>(i % 50);
    Chart->ExpSeries->SetPoints(counts);
    Chart->SimSeries->SetPoints(counts);
    Chart->Scale(nullptr);
    InstallChartDialogs();
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture and Dialogs is static, so both would outlast the
    // test. The chart then goes before the program parts are shut down.
    SetChartDialogHook(nullptr);
    TRBSChart::Dialogs = {};
    Chart.reset();
    ZorvikShutdown();
  }

  // Drive runs with the dialog once its modal loop runs.
  template <class TDialog>
  void WhenShown(std::function<void(TDialog&)> Drive) {
    // The hook stays in place until the next WhenShown, so one call can serve several openings,
    // and Shown counts them all. Drive is copied because it runs after the hook has returned.
    SetChartDialogHook([this, Drive](TZorvikForm& Form) {
      ++Shown;
      auto* dialog = dynamic_cast<TDialog*>(&Form);
      ASSERT_NE(dialog, nullptr);
      // The hook is called before the modal loop, so the steps are queued and start once the loop
      // handles events. With the dialog as context, the timer is dropped if the dialog is
      // destroyed first.
      QTimer::singleShot(0, dialog, [dialog, Drive] { Drive(*dialog); });
    });
  }
  // Enters the text key by key and ends with Return, as a user would, so that the edit takes over
  // the value and formats it.
  static void Type(TEdit& Edit, const QString& Text) {
    Edit.clear();
    QTest::keyClicks(&Edit, Text);
    QTest::keyClick(&Edit, Qt::Key_Return);
  }

  std::unique_ptr<TRBSChart> Chart;
  int Shown = 0;
};

TEST_F(ChartDialogsTest, TheAxisDialogIsTitledAfterItsAxis) {
  QString caption;
  WhenShown<TAxisDialog>([&caption](TAxisDialog& d) {
    // The title is copied out because the dialog need not exist any more when DblClickAxis
    // returns.
    caption = d.windowTitle();
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
  });
  for (auto [axis, title] :
       {std::pair{Chart->xAxis, "x-Axis Scale"}, std::pair{Chart->yAxis, "y-Axis Scale"},
        std::pair{Chart->xAxis2, "Axis Scale"}}) {
    Chart->DblClickAxis(axis);
    EXPECT_EQ(caption, title);
  }
  EXPECT_EQ(Shown, 3);
}

TEST_F(ChartDialogsTest, AxisEntriesShowThreeDecimalsAndOKAppliesThem) {
  const double upper = Chart->xAxis->range().upper;
  WhenShown<TAxisDialog>([upper](TAxisDialog& d) {
    EXPECT_EQ(d.MaximumEdit->text().toDouble(), std::round(upper * 1000) / 1000);
    EXPECT_EQ(d.IncrementEdit->toolTip(), "Separation between tick labels");
    Type(*d.MinimumEdit, "1.23456");
    EXPECT_EQ(d.MinimumEdit->text(), "1.235");
    // The edit shows the value rounded to 1.235, but the dialog keeps 1.23456, and this unrounded
    // number must reach the axis on OK.
    EXPECT_DOUBLE_EQ(d.MinValue, 1.23456);
    Type(*d.MaximumEdit, "300");
    Type(*d.IncrementEdit, "50");
    QTest::mouseClick(d.GridCheckBox, Qt::LeftButton);
    zorvik::test::SaveScreenshot(d, "AxisDialog");
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
  });
  Chart->DblClickAxis(Chart->xAxis);
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().lower, 1.23456);
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().upper, 300);
  EXPECT_TRUE(Chart->xAxis->grid()->visible());
  // The increment of 50 arrives as the step of a fixed ticker. With another kind of ticker the
  // cast gives null and the test stops before using it.
  auto* fixed = dynamic_cast<QCPAxisTickerFixed*>(Chart->xAxis->ticker().data());
  ASSERT_NE(fixed, nullptr);
  EXPECT_DOUBLE_EQ(fixed->tickStep(), 50);

  // Cancel changes nothing.
  WhenShown<TAxisDialog>([](TAxisDialog& d) {
    Type(*d.MinimumEdit, "7");
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
  });
  Chart->DblClickAxis(Chart->xAxis);
  EXPECT_DOUBLE_EQ(Chart->xAxis->range().lower, 1.23456);
}

TEST_F(ChartDialogsTest, ALogarithmicYAxisWithMinimumZeroTakesThePositiveMinimum) {
  WhenShown<TAxisDialog>([](TAxisDialog& d) {
    Type(*d.MinimumEdit, "0");
    QTest::mouseClick(d.LogCheckBox, Qt::LeftButton);
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
  });
  Chart->DblClickAxis(Chart->yAxis);
  EXPECT_TRUE(Chart->YLog());
  // A logarithmic axis cannot start at 0, so the typed zero is replaced by the chart's own lower
  // limit for logarithmic display.
  EXPECT_DOUBLE_EQ(Chart->yAxis->range().lower, Chart->MinYValueLog());
  EXPECT_GT(Chart->yAxis->range().lower, 0);
}

TEST_F(ChartDialogsTest, TheLegendDialogChangesTheLegendOnOKOnly) {
  WhenShown<TLegendDialog>([](TLegendDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Change Legend");
    EXPECT_EQ(d.ExpLegendEdit->text(), "Experimental");
    Type(*d.ExpLegendEdit, "Measured at 2 MeV");
    Type(*d.SimLegendEdit, "Model B");
    d.LegendOutsideCheck->setChecked(false);
    zorvik::test::SaveScreenshot(d, "LegendDialog");
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
  });
  EXPECT_TRUE(Chart->ClickLegend(true));
  EXPECT_EQ(Chart->ExpSeries->SpectrumName(), "Measured at 2 MeV");
  EXPECT_EQ(Chart->SimSeries->Title(), "Model B");
  EXPECT_FALSE(Chart->LegendOutsideOfChart());

  WhenShown<TLegendDialog>([](TLegendDialog& d) {
    // Replaces the steps of the first opening. The name typed here must be lost, so "Model B" from
    // the earlier OK remains.
    Type(*d.SimLegendEdit, "Other");
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
  });
  Chart->ClickLegend(true);
  EXPECT_EQ(Chart->SimSeries->SpectrumName(), "Model B");
}

TEST_F(ChartDialogsTest, TheSeriesDialogActsOnTheChartAtOnce) {
  Chart->SimSeries->SetColor(QColor(1, 2, 3));  // not in the table
  Chart->SimSeries->SetSymbolVisible(true);
  TSpectrumSeries* sim = Chart->SimSeries;
  WhenShown<TSeriesDialogForm>([sim](TSeriesDialogForm& d) {
    EXPECT_EQ(d.windowTitle(), "Spectrum");
    ASSERT_EQ(d.SeriesCombo->count(), 2);
    EXPECT_EQ(d.SeriesCombo->currentText(), "Simulated");
    EXPECT_EQ(d.ColorCombo->count(), 14);
    EXPECT_EQ(d.SymbolCombo->count(), 8);
    // The colour set above matches no entry, so the box has no selection. The first Down key then
    // picks entry 0, which is colour number 1: numbers start at 1, entries at 0.
    EXPECT_EQ(d.ColorCombo->currentIndex(), -1);
    EXPECT_TRUE(d.SymbolCheck->isChecked());
    EXPECT_TRUE(d.SymbolCombo->isEnabled());

    QTest::mouseClick(d.SymbolCheck, Qt::LeftButton);
    EXPECT_FALSE(d.SymbolCombo->isEnabled());
    // The series is checked while the dialog is still open, which shows that changes do not wait
    // for OK.
    EXPECT_FALSE(sim->SymbolVisible());
    d.ColorCombo->setFocus();
    QTest::keyClick(d.ColorCombo, Qt::Key_Down);
    EXPECT_EQ(sim->Color(), RBSColor(1));
    EXPECT_EQ(sim->pen().color(), RBSColor(1));
    // Switches the symbols on again, which also enables the box; a disabled one would ignore the
    // End key.
    QTest::mouseClick(d.SymbolCheck, Qt::LeftButton);
    d.SymbolCombo->setFocus();
    QTest::keyClick(d.SymbolCombo, Qt::Key_End);
    // End goes to the last of the eight entries, index 7 and therefore symbol 8.
    EXPECT_EQ(sim->SymbolStyle(), RBSSymbol(8));
    EXPECT_EQ(d.SymbolCombo->currentIndex(), 7);

    // Another series shows its own look.
    d.SeriesCombo->setFocus();
    QTest::keyClick(d.SeriesCombo, Qt::Key_Up);
    EXPECT_EQ(d.SeriesCombo->currentText(), "Experimental");
    EXPECT_EQ(d.ColorCombo->currentIndex(), RBSColorNumber(d.SelectedSeries()->Color()) - 1);
    zorvik::test::SaveScreenshot(d, "SeriesDialogForm");
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
  });
  Chart->ShowSeriesDialog(sim);
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(sim->Color(), RBSColor(1));
  EXPECT_TRUE(sim->SymbolVisible());

  // Without a shown spectrum the dialog is not shown.
  Chart->ExpSeries->SetActive(false);
  Chart->SimSeries->SetActive(false);
  // The hook is still installed, so a dialog opened here would raise Shown to 2.
  Chart->ShowSeriesDialog(nullptr);
  EXPECT_EQ(Shown, 1);
}

}  // namespace
