// The companions' chart windows as a user drives them: curves with breaks,
// the data text on the clipboard and in a file, the axis and legend dialogs,
// contours of a matrix, and the closing notice to the owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/drevolta/charts/ChartWindowKit.h"
#include "apps/drevolta/charts/ContourChartForm.h"
#include "apps/drevolta/charts/XYChartForm.h"
#include "apps/drevolta/charts/zAxisDialog.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/main/AxisDialog.h"
#include "gui/main/RBSColors.h"
#include "platform/MessagePresenter.h"

namespace {

using namespace zorvik::drevolta;
namespace pf = zorvik::platform;

class ChartWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    MessageDlgX->GetLastMessage();
    SetUserDecimalSeparator(".");
  }
  void TearDown() override {
    SetUserDecimalSeparator("");
    MessageDlgXFinalization();
  }
  static std::string Clipboard() { return QApplication::clipboard()->text().toStdString(); }

  // Answers the next modal form with Act, then OK.
  template <class TForm, class TAct>
  static void AnswerNextDialog(TAct Act) {
    QTimer::singleShot(0, [Act] {
      auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      Act(*form);
      form->SetModalResult(pf::mrOk);
    });
  }
};

// Two layers of a depth-resolution curve: a break on the last point of the
// first layer.
void AddTwoLayerCurves(TXYChartForm& Form) {
  std::vector<double> x, y, y2;
  std::vector<bool> brk(10, false);
  for (int i = 0; i < 10; ++i) {
    x.push_back(i < 4 ? 100.0 * i : 300 + 80.0 * (i - 3));
    y.push_back(i < 4 ? 20 + 0.05 * x.back() : 60 + 0.08 * (x.back() - 300));
    y2.push_back(0.7 * y.back() + 5);
  }
  brk[3] = true;
  Form.AddData(x, y, brk, "Au : Final depth resolution [1E15 at./cm2]");
  Form.AddData(x, y2, brk, "Si : Final depth resolution [1E15 at./cm2]");
}

TEST_F(ChartWindows, CurvesBreakWhereTheLayersEnd) {
  TXYChartForm form;
  AddTwoLayerCurves(form);
  // The line of set 0 has a gap (NaN) before point 4: two pieces.
  QCPAbstractPlottable* curve = form.LineSeries(0);
  ASSERT_NE(curve, nullptr);
  QCPPlottableInterface1D* points = curve->interface1D();
  ASSERT_EQ(points->dataCount(), 11);
  EXPECT_TRUE(std::isnan(points->dataMainValue(4)));
  EXPECT_EQ(points->dataMainValue(5), form.Data().Sets[0].y[4]);
  EXPECT_EQ(curve->pen().color(), zorvik::gui::RBSColor(1));
  // The legend shows the set's colour and dash with width 2, the curve none.
  ASSERT_EQ(form.Chart->legend->itemCount(), 2);
  EXPECT_EQ(form.LegendSeries(1)->pen().color(), zorvik::gui::RBSColor(2));
  EXPECT_EQ(form.LegendSeries(1)->pen().width(), 2);
  EXPECT_EQ(form.LegendSeries(1)->pen().style(), zorvik::gui::RBSStyle(2));

  form.WriteDataToClipboard();
  const std::string text = Clipboard();
  EXPECT_NE(text.find("300\t35\t300\t29.5\r\n-\t-\t-\t-\r\n380\t66.4\t380\t51.48\r\n"),
            std::string::npos)
      << text;

  // Rescaled, decimal comma, written to a file and read back.
  form.ScaleY();
  EXPECT_EQ(form.Chart->yAxis->range().lower, 0);
  EXPECT_NEAR(form.Chart->yAxis->range().upper, 1.03 * form.MaxY(), 1e-12);
  SetUserDecimalSeparator(",");
  EXPECT_NE(form.GetDataText().find("380\t66,4"), std::string::npos);
  SetUserDecimalSeparator(".");
  const std::string file = (std::filesystem::temp_directory_path() / "xy-chart-data.txt").string();
  ASSERT_TRUE(form.WriteDataToFile(file));
  std::ifstream in(file, std::ios::binary);
  std::stringstream back;
  back << in.rdbuf();
  EXPECT_EQ(back.str(), form.GetDataText());
  std::filesystem::remove(file);
  // A file that cannot be written: an error box naming it, false.
  EXPECT_FALSE(form.WriteDataToFile("/proc/no-such-folder/data.txt"));
  EXPECT_NE(MessageDlgX->GetLastMessage().find("/proc/no-such-folder/data.txt"), std::string::npos);

  // Updating a curve replaces its points; the other curve stays.
  form.UpdateData({0, 590}, {25, 90}, {}, "Au : Final depth resolution [1E15 at./cm2]");
  EXPECT_EQ(form.LineSeries(0)->interface1D()->dataCount(), 2);
  EXPECT_EQ(form.LineSeries(1)->interface1D()->dataCount(), 11);
  // Points that go back and forth in x keep their order.
  form.UpdateData({0, 500, 100}, {1, 2, 3}, {}, "Au : Final depth resolution [1E15 at./cm2]");
  ASSERT_NE(dynamic_cast<QCPCurve*>(form.LineSeries(0)), nullptr);
  EXPECT_EQ(form.LineSeries(0)->interface1D()->dataMainKey(2), 100);
  form.UpdateData({1}, {1}, {}, "no such title");
  EXPECT_EQ(form.Data().Count(), 2);

  // The page as a picture: an image and PDF data side by side.
  form.CopyPageToClipboard();
  const QMimeData* page = QApplication::clipboard()->mimeData();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->hasImage());
  EXPECT_TRUE(page->data("application/pdf").startsWith("%PDF"));

  form.ClearAllSeries();
  form.WriteDataToClipboard();
  EXPECT_EQ(MessageDlgX->GetLastMessage(), " The window contains no data");
  EXPECT_EQ(Clipboard(), "");
}

TEST_F(ChartWindows, MarksMarginsFontsAndTheAxisDialog) {
  TXYChartForm form;
  AddTwoLayerCurves(form);
  EXPECT_FALSE(form.MarksVisible());
  form.ChartClickSeries(form.LineSeries(1), false, true);  // right click: marks on
  EXPECT_TRUE(form.MarksVisible());
  form.ChartClickSeries(form.LineSeries(1), true, true);  // double right click: title, marks off
  EXPECT_FALSE(form.MarksVisible());
  EXPECT_EQ(MessageDlgX->GetLastMessage(), " Si : Final depth resolution [1E15 at./cm2]");

  EXPECT_EQ(ChartMargins(120, 26), QMargins(26, 2, 2, 26));
  EXPECT_EQ(ChartMargins(120, 80), QMargins(80, 2, 2, 26));
  EXPECT_EQ(ChartFontSizes(120).Label, 9);
  EXPECT_EQ(ChartFontSizes(120).Title, 11);
  EXPECT_EQ(form.Chart->xAxis->tickLabelFont().pointSize(), 9);
  EXPECT_EQ(form.Chart->yAxis->labelFont().pointSize(), 11);

  // A double click on the left axis: "y-Axis Scale"; a log axis from 0 starts at 0.8.
  std::string caption;
  AnswerNextDialog<zorvik::gui::TAxisDialog>([&caption](zorvik::gui::TAxisDialog& d) {
    caption = d.windowTitle().toStdString();
    d.MinValue = 0;
    d.MaxValue = 200;
    d.LogCheckBox->setChecked(true);
  });
  form.ChartClickAxis(form.Chart->yAxis);
  EXPECT_EQ(caption, "y-Axis Scale");
  EXPECT_EQ(form.Chart->yAxis->scaleType(), QCPAxis::stLogarithmic);
  EXPECT_DOUBLE_EQ(form.Chart->yAxis->range().lower, 0.8);
  EXPECT_DOUBLE_EQ(form.Chart->yAxis->range().upper, 200);
  EXPECT_EQ(AxisDialogCaption(*form.Chart, form.Chart->xAxis), "x-Axis Scale");

  // Zooming below 0 where negatives are not allowed stops at 0.
  form.NegativeXAllowed = false;
  form.Chart->xAxis->setRange(-50, 100);
  EXPECT_EQ(form.Chart->xAxis->range().lower, 0);
}

TEST_F(ChartWindows, ClosingTellsTheOwnerItsNumberOnce) {
  QPointer<TXYChartForm> xy = new TXYChartForm;
  QPointer<TContourChartForm> contour = new TContourChartForm;
  xy->Number = 3;
  contour->Number = 5;
  QSignalSpy xySpy(xy.data(), &TXYChartForm::chartClosed);
  QSignalSpy contourSpy(contour.data(), &TContourChartForm::chartClosed);
  xy->show();
  contour->show();
  xy->close();
  contour->close();
  EXPECT_EQ(xySpy.count(), 0);  // queued: not while the window closes
  for (int i = 0; i < 5 && (xy || contour); ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_EQ(xySpy.count(), 1);
  EXPECT_EQ(xySpy[0][0].toInt(), 0);
  EXPECT_EQ(xySpy[0][1].toInt(), 3);
  ASSERT_EQ(contourSpy.count(), 1);
  EXPECT_EQ(contourSpy[0][1].toInt(), 5);
  EXPECT_TRUE(xy.isNull());
  EXPECT_TRUE(contour.isNull());
  EXPECT_EQ(WM_XYCHARTCLOSED, 0x8001);
  EXPECT_EQ(WM_CONTOURCHARTCLOSED, 0x8002);
}

// A 31 x 19 depth-resolution matrix over angle and energy.
TDataMatrix ResolutionMatrix() {
  TDataMatrix m;
  m.SetSize(31, 19, 0);
  for (int i = 0; i < 31; ++i) m.x[static_cast<std::size_t>(i)] = 3.0 * i;
  for (int j = 0; j < 19; ++j) m.y[static_cast<std::size_t>(j)] = 500 + 250.0 * j;
  for (int i = 0; i < 31; ++i)
    for (int j = 0; j < 19; ++j)
      m.z[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          10 + 15 / std::cos(m.x[static_cast<std::size_t>(i)] * 0.0095) -
          4 * std::sin(m.y[static_cast<std::size_t>(j)] / 900);
  return m;
}

TEST_F(ChartWindows, ContoursLevelsLegendAndRedraws) {
  TContourChartForm form;
  TDataMatrix m = ResolutionMatrix();
  form.DrawContours(m.z, 0, 30, 0, 18, m.x, m.y, 0, 26, 25);
  form.SetTitle("Au : Final depth resolution [1E15 at./cm2]");
  ASSERT_EQ(form.Levels().size(), 25u);
  EXPECT_DOUBLE_EQ(form.Levels()[0].Value, 1);
  EXPECT_DOUBLE_EQ(form.Levels()[24].Value, 25);
  // Every fifth level in colour with its legend entry, the others black.
  ASSERT_EQ(form.LegendSeries().size(), 5u);
  EXPECT_EQ(form.LegendSeries()[0]->name().toStdString(), "Depth resolution 1.0");
  EXPECT_EQ(form.LegendSeries()[4]->name().toStdString(), "Depth resolution 21.0");
  EXPECT_EQ(form.Levels()[0].Curve->pen().color(), zorvik::gui::RBSColor(1));
  EXPECT_EQ(form.Levels()[5].Curve->pen().color(), zorvik::gui::RBSColor(4));
  EXPECT_EQ(form.Levels()[10].Curve->pen().color(), zorvik::gui::RBSColor(9));
  EXPECT_EQ(form.Levels()[1].Curve->pen().color(), QColor(Qt::black));
  EXPECT_EQ(form.Levels()[1].Curve->pen().width(), 1);
  // Levels below the matrix's smallest value hold no segment, those inside it do.
  for (const auto& level : form.Levels()) {
    if (level.Value < m.MinZ()) {
      EXPECT_EQ(level.Segments, 0) << level.Value;
    }
    if (level.Value > m.MinZ() + 0.5 && level.Value < m.MaxZ()) {
      EXPECT_GT(level.Segments, 10) << level.Value;
    }
  }
  EXPECT_NEAR(form.Chart->xAxis->range().upper, form.MaxX(), 1e-12);

  // A segment's message, and the legend dialog offers the matrix's own range
  // after a narrower redraw.
  form.ChartClickSeries(form.Levels()[14].Curve);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), " Depth resolution 15.00E15 at./cm2");
  form.DrawContours(form.Matrix()->z, 0, 30, 0, 18, form.Matrix()->x, form.Matrix()->y, 20, 25, 4);
  EXPECT_EQ(form.Matrix()->z, m.z);  // a redraw from its own arrays keeps the values
  double offeredMin = 0, offeredMax = 0;
  int offeredCount = 0;
  AnswerNextDialog<TzAxisDialog>([&](TzAxisDialog& d) {
    offeredMin = d.MinValue;
    offeredMax = d.MaxValue;
    offeredCount = d.NumContours;
    d.NumContours = 9;
  });
  form.ChartClickLegend();
  EXPECT_DOUBLE_EQ(offeredMin, m.MinZ());
  EXPECT_DOUBLE_EQ(offeredMax, m.MaxZ());
  EXPECT_EQ(offeredCount, 4);
  EXPECT_EQ(form.NumContours, 9);
  EXPECT_EQ(form.Levels().size(), 9u);

  // A range given downwards traces the same levels.
  form.DrawContours(m.z, 0, 30, 0, 18, m.x, m.y, 26, 0, 25);
  EXPECT_DOUBLE_EQ(form.Levels()[0].Value, 1);
  EXPECT_GT(form.Levels()[24].Segments, 10);

  TContourChartForm small;
  TDataMatrix m32;
  m32.SetSize(3, 2, 0);
  m32.z = {{1, 2}, {3, 4}, {5, 6}};
  small.DrawContours(m32.z, 0, 2, 0, 1, {0, 1, 2}, {0, 1}, 1, 6, 3);
  small.WriteDataToClipboard();
  EXPECT_EQ(Clipboard(), "1\t3\t5\r\n2\t4\t6\r\n");
  small.DeleteMatrixSeries();
  small.WriteDataToClipboard();
  EXPECT_EQ(Clipboard(), "");
  EXPECT_EQ(small.Title(), "");
}

TEST_F(ChartWindows, PicturesOfBothWindows) {
  TXYChartForm xy;
  xy.setWindowTitle("Data1");
  AddTwoLayerCurves(xy);
  xy.SetXAxisTitle("Depth (10\xC2\xB9\xE2\x81\xB5 atoms/cm\xC2\xB2)");
  xy.SetYAxisTitle("Depth resolution (10\xC2\xB9\xE2\x81\xB5 atoms/cm\xC2\xB2)");
  xy.ScaleX();
  xy.ScaleY();
  xy.show();
  QCoreApplication::sendPostedEvents();
  QDir().mkpath(ZORVIK_SCREENSHOT_DIR);
  EXPECT_TRUE(xy.grab().save(ZORVIK_SCREENSHOT_DIR "/drevolta-xy-chart.png"));

  TContourChartForm contour;
  TDataMatrix m = ResolutionMatrix();
  contour.DrawContours(m.z, 0, 30, 0, 18, m.x, m.y, m.MinZ(), m.MaxZ(), 25);
  contour.SetXAxisTitle("Incident angle (deg)");
  contour.SetYAxisTitle("Energy (keV)");
  contour.show();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(contour.grab().save(ZORVIK_SCREENSHOT_DIR "/drevolta-contour-chart.png"));

  TzAxisDialog dialog;
  dialog.MinValue = 9.2;
  dialog.MaxValue = 36;
  dialog.NumContours = 25;
  dialog.show();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(dialog.grab().save(ZORVIK_SCREENSHOT_DIR "/drevolta-z-axis-dialog.png"));
}

}  // namespace
