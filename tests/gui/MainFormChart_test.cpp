// The chart of the main window as a physicist uses it on the shipped
// example: the look of each spectrum after a simulation, the scaling after
// a simulation that gives no counts, the floor of a logarithmic count axis,
// the hint under the mouse, and the chi-square panel after a simulation and
// after an import.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "gui/main/MainForm.h"
#include "gui/main/MainFormWindows.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "gui/main/RBSColors.h"
#include "gui/main/Commands.h"
#include "gui/main/SpectrumImport.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace pf = zorvik::platform;
using namespace zorvik::gui;

// The path comes from the source folder known to the build, so the tests do not depend on the
// working directory. The example is opened in place and not written to. Files that a test makes go
// into its own folder.
const std::string kExample = std::string(ZORVIK_SOURCE_DIR) + "/examples/AuOnSi.xzvk";

// The fixture opens the shipped example in a real, active main window. A test then simulates,
// imports or changes the view, and compares the chart's series and axes, the status bar and the
// recorded boxes with the globals of the model, such as Setup, Regions and Target.
class MainFormChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program sees its own path and nothing else, so the arguments of the test runner do not
    // reach it.
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    // The recorder is in place before the main window exists. A message during opening is then
    // kept for inspection instead of waiting for a user.
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    Path->LogFilePath = Folder.Dir();
    Form = std::make_unique<TMainForm>();
    Form->resize(800, 560);
    Form->show();
    QApplication::setActiveWindow(Form.get());
    // The F9 key below works as a shortcut, and shortcuts need the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
    ASSERT_TRUE(Presenter.Boxes().empty());
  }
  void TearDown() override {
    // The window goes first, while the presenter, the preferences and the model that it uses still
    // exist.
    Form.reset();
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    ZorvikShutdown();
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }
  TRBSChart& Chart() { return *Form->RBSChart(); }
  // Text for failure messages. Without a box it is empty, otherwise it gives title and text of the
  // first one.
  std::string BoxText() const {
    return Presenter.Boxes().empty() ? "" : Presenter.Boxes()[0].Title + ": " +
                                                Presenter.Boxes()[0].Text;
  }
  static double MaxCounts(const TSpectrumSeries* S) { return S->Extremes().MaxY; }

  zorvik::test::TIsolatedSettings Env;
  zorvik::test::TTestFolder Folder{"chart"};
  pf::RecordingMessagePresenter Presenter;
  std::unique_ptr<TMainForm> Form;
};

TEST_F(MainFormChartTest, AfterF9EverySpectrumShowsInItsOwnLook) {
  // setChecked does not emit the action's triggered signal, so the element spectra are switched on
  // by a call of their own.
  Form->ShowElementSpectraItem->setChecked(true);
  Form->SetElementSpectraActive(true);
  QTest::keyClick(Form.get(), Qt::Key_F9);
  ASSERT_TRUE(Presenter.Boxes().empty()) << BoxText();
  ASSERT_TRUE(Chart().SimSeriesExists());
  Chart().replot();
  zorvik::test::SaveScreenshot(*Form, "main-after-F9");
  Form->SetSmoothedSpectrumActive(true);
  // Measured red circles, smoothed red twice as wide, simulated blue.
  const TSpectrumSeries& exp = *Chart().ExpSeries;
  EXPECT_EQ(exp.Color(), RBSColor(1));
  EXPECT_TRUE(exp.SymbolVisible());
  EXPECT_EQ(exp.SymbolStyle(), RBSSymbol(1));
  EXPECT_EQ(Chart().ExpSmoothSeries->Color(), RBSColor(1));
  // The width is compared with the measured series' own pen and not with a fixed number, so a
  // changed base width does not matter.
  EXPECT_DOUBLE_EQ(Chart().ExpSmoothSeries->pen().widthF(), 2 * exp.pen().widthF());
  EXPECT_EQ(Chart().SimSeries->Color(), RBSColor(2));
  // The element spectra by their place: silicon purple, gold navy.
  std::vector<std::string> names;
  // Places count from 1 and slot 0 is left out. The colour number is the place plus 3, so place 1
  // has RBSColor(4) and cannot meet the numbers 1 and 2 of the measured and simulated spectra.
  for (int i = 1; i <= kNumElementSeries; ++i) {
    const TSimSeries& s = *Chart().ElementSeries[static_cast<std::size_t>(i)];
    if (s.Count() == 0 || !s.Active()) continue;
    names.push_back(s.Title().toStdString());
    EXPECT_EQ(s.Color(), RBSColor(i + 3)) << s.Title().toStdString();
    if (s.Z == 14 && s.iso == 0) {
      EXPECT_EQ(s.Color(), QColor(128, 0, 128)) << "Si purple";
    }
    if (s.Z == 79 && s.iso == 0) {
      EXPECT_EQ(s.Color(), QColor(0, 0, 128)) << "Au navy";
    }
  }
  // Places that are empty or hidden were skipped. Without this check the loop could pass having
  // compared nothing.
  ASSERT_GE(names.size(), 2u);
  // No two shown series alike in colour, symbol and line.
  std::set<std::tuple<QRgb, bool, int, int, double>> looks;
  // Equal looks fall together in the set. Five shown series of which two look alike would give
  // four looks, and the comparison with the count below would fail.
  int shown = 0;
  for (const TSpectrumSeries* s : Chart().DataSeries()) {
    if (!s->Active() || s->Count() == 0) continue;
    ++shown;
    looks.insert({s->Color().rgb(), s->SymbolVisible(), static_cast<int>(s->SymbolStyle()),
                  static_cast<int>(s->pen().style()), s->pen().widthF()});
  }
  EXPECT_EQ(static_cast<int>(looks.size()), shown);
}

TEST_F(MainFormChartTest, ASimulationWithoutCountsKeepsTheMeasuredDataInView) {
  // A simulation sets the axes just when automatic scaling is on, so the test would prove nothing
  // without it.
  ASSERT_TRUE(Form->AutoScaling());
  // No particles: every simulated count is 0.
  ::Setup->NdO = 0;
  ASSERT_TRUE(Form->SimulateSpectrum());
  // Scaled to the simulation alone, the count axis would end at 1.02 * 0 = 0 and have no height at
  // all.
  ASSERT_EQ(MaxCounts(Chart().SimSeries), 0);
  const double measured = MaxCounts(Chart().ExpSeries);
  ASSERT_GT(measured, 100);
  EXPECT_GE(Chart().yAxis->range().upper, measured);
  // Channels count from 0, so the last measured one is the number of points minus 1.
  EXPECT_GE(Chart().xAxis->range().upper, Chart().ExpSeries->Count() - 1);
  // With counts, the simulation sets the scale.
  Presenter.Clear();
  ::Setup->NdO = 5e10;
  ASSERT_TRUE(Form->SimulateSpectrum());
  // The axis leaves 2 percent above the highest simulated count: a maximum of 1000 would give
  // 1020.
  EXPECT_DOUBLE_EQ(Chart().yAxis->range().upper, 1.02 * MaxCounts(Chart().SimSeries));
}

TEST_F(MainFormChartTest, ALogAxisBeginsBelowTheSmallestCountOfAtLeastOneHalf) {
  ASSERT_TRUE(Form->SimulateSpectrum());
  // A simulated tail of a millionth of a count beyond the signals.
  std::vector<double> sim;
  // SetPoints takes a whole spectrum, so the present counts are copied before the tail is added.
  for (int i = 0; i < Chart().SimSeries->Count(); ++i) sim.push_back(Chart().SimSeries->Counts(i));
  // If this tail counted, the axis would begin near 0.8e-6 and the real signals would be pressed
  // into its upper decades.
  for (int i = 0; i < 20; ++i) sim.push_back(1e-6);
  Chart().SimSeries->SetPoints(sim);
  double smallest = 1e300;
  for (const TSpectrumSeries* s : Chart().DataSeries())
    if (s->Active())
      for (int i = 0; i < s->Count(); ++i)
        if (s->Counts(i) >= 0.5) smallest = std::min(smallest, s->Counts(i));
  // A value still at 1e300 would mean that no count of at least 0.5 was found, and the comparison
  // below would be empty.
  ASSERT_LT(smallest, 1e300);
  Chart().SetYLog(true);
  Chart().ScaleY(nullptr);
  // With a smallest count of 1 the axis would begin at 0.8, so that point does not lie on the
  // frame.
  EXPECT_DOUBLE_EQ(Chart().yAxis->range().lower, 0.8 * smallest);
  // A wheel step out keeps the floor above 0; back to linear, it starts at 0 at the lowest.
  Chart().SetYLog(false);
  // Pixel positions depend on the layout of the axes, which a replot brings up to date after the
  // change of scale.
  Chart().replot();
  const QPointF at(Chart().xAxis->coordToPixel(500), Chart().yAxis->coordToPixel(10));
  // An angle of -360 is three usual wheel notches of 120 towards the user. The mouse stands at
  // count 10, close to the bottom, so widening the range around it would take the lower end below
  // 0 if nothing held it.
  QWheelEvent wheel(at, Chart().mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -360),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&Chart(), &wheel);
  EXPECT_GE(Chart().yAxis->range().lower, 0);
}

TEST_F(MainFormChartTest, TheHintNamesChannelEnergyAndCounts) {
  ASSERT_TRUE(Form->SimulateSpectrum());
  // With the measured spectrum hidden, the hint has to choose the simulated one.
  Form->SetExpSpectrumActive(false);
  // Spread over 150 channels, the axis gives a channel several pixels. Rounding the position to
  // whole pixels then still lands on channel 1712.
  Chart().SetXMinMax(1650, 1800);
  Chart().replot();
  const double counts = Chart().SimSeries->Counts(1712);
  ASSERT_GT(counts, 10);
  // Below 1000 the format %.4g shows at least one decimal, for example 123.4 for 123.42, so the
  // fraction is compared too.
  ASSERT_LT(counts, 1000);
  const QPoint at(qRound(Chart().xAxis->coordToPixel(1712)),
                  qRound(Chart().yAxis->coordToPixel(counts)));
  QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // The event goes straight to the chart, so the real mouse pointer plays no part.
  QCoreApplication::sendEvent(&Chart(), &move);
  ASSERT_TRUE(Chart().HintItem()->visible());
  char expected[128];
  std::snprintf(expected, sizeof expected, "Simulated: channel 1712, %.1f keV, %.4g counts",
                ::Setup->Energy(1712, 0), counts);
  EXPECT_EQ(Chart().HintItem()->text().toStdString(), expected);
}

TEST_F(MainFormChartTest, TheChiSquarePanelShowsItsWholeTextAndFollowsAnImport) {
  ASSERT_TRUE(Form->SimulateSpectrum());
  // Layout requests are posted events. They are delivered first, so the width measured below is
  // the final one.
  QCoreApplication::sendPostedEvents();
  QLabel* panel = Form->StatusBarPanel(3);
  const auto whole = [panel] {
    // The width of the text in the panel's own font must fit into the area inside its frame,
    // otherwise the end would be cut off.
    return panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width();
  };
  // The expected text is made from the results in Regions. This one is kept to show that the
  // import changes it.
  const std::string first = Chi2Text(::Regions->Chi2, ::Regions->Chi2Red);
  EXPECT_EQ(panel->text().toStdString(), first);
  EXPECT_NE(first.find("\u03a7\u00b2\u1d63: "), std::string::npos);
  EXPECT_TRUE(whole()) << panel->width();
  // A measured spectrum of half the counts, imported as ASCII.
  std::ofstream out(Folder.Dir() + "half.dat");
  // Channel and count in two columns. Rounding down gives whole counts, for example 50 for 101.
  for (int i = 0; i < Chart().ExpSeries->Count(); ++i)
    out << i << " " << std::floor(Chart().ExpSeries->Counts(i) / 2) << "\n";
  // Closed before it is read, as buffered lines might otherwise not be in the file yet.
  out.close();
  ASSERT_TRUE(ReadSpectrumDataFile(*Form, Folder.Dir() + "half.dat", SpectrumDataFormat_ASCII));
  QCoreApplication::sendPostedEvents();
  // No simulation is run after the import, so the import itself must have worked out the new
  // chi-square.
  EXPECT_NE(panel->text().toStdString(), first);
  EXPECT_EQ(panel->text().toStdString(), Chi2Text(::Regions->Chi2, ::Regions->Chi2Red));
  EXPECT_TRUE(whole());
}

TEST_F(MainFormChartTest, ADamagedDocumentIsRefusedWithItsReasonAndTheOpenOneStays) {
  const std::string text = [] {
    std::ifstream in(kExample, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  // A file that cannot be read would give an empty text, and the cut versions below would then
  // test nothing.
  ASSERT_GT(text.size(), 10000u);
  struct TCase {
    const char* Name;
    std::string Content;
    bool ParserReason;
  };
  // The second case lacks just the text from the last closing tag on. The reader meets the fault
  // at the very end, after nearly the whole document has gone by.
  const TCase cases[] = {
      {"truncated.xzvk", text.substr(0, text.size() / 2), true},
      {"unclosed.xzvk", text.substr(0, text.rfind("</")), true},
      {"not-xml.xzvk", "this is no document\n", true},
  };
  const std::string title = Form->windowTitle().toStdString();
  // The thickness of the first layer stands for the model, the number of channels for the chart.
  const double gold = ::Target->Layer[1]->D;
  const int channels = Chart().ExpSeries->Count();
  ASSERT_GT(channels, 100);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = Folder.Dir() + c.Name;
    std::ofstream(name, std::ios::binary) << c.Content;
    // Boxes of the case before are dropped, so that the single box expected below belongs to this
    // file.
    Presenter.Clear();
    EXPECT_FALSE(Form->OpenZVKFile(name, -1));
    ASSERT_EQ(Presenter.Boxes().size(), 1u);
    const pf::MessageBoxContent& box = Presenter.Boxes()[0];
    EXPECT_EQ(box.Title, "Unable to read file");
    EXPECT_NE(box.Text.find(c.Name), std::string::npos) << box.Text;
    EXPECT_NE(box.Text.find("not a valid IBA data format"), std::string::npos) << box.Text;
    if (c.ParserReason) {
      EXPECT_NE(box.Text.find("XML parser, line "), std::string::npos) << box.Text;
    }
    // The open document as it was.
    EXPECT_EQ(Form->ZVKFileName(), kExample);
    EXPECT_EQ(Form->windowTitle().toStdString(), title);
    // The damaged files hold the beginning of a good document. A reader that filled the model
    // while still reading would leave its traces here.
    EXPECT_EQ(::Target->Layer[1]->D, gold);
    EXPECT_EQ(Chart().ExpSeries->Count(), channels);
  }
}

}  // namespace
