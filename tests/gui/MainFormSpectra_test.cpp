// The main window's commands that change spectra after they were measured
// or simulated (pile-up, smoothing, resize) and those that get them out
// (spectrum data file, clipboard, printer), on the real window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "formats/Startup.h"
#include "gui/main/Edits.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/MainForm.h"
#include "gui/main/Messages.h"
#include "gui/main/Preferences.h"
#include "gui/main/PrintDialogs.h"
#include "gui/main/PrintWhatForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/ResizeForm.h"
#include "gui/main/WriteDataForm.h"
#include "gui/main/SmoothForm.h"
#include "gui/main/SpectrumOutput.h"
#include "gui/main/SpectrumSeries.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/Pileup.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zorvik::platform;
using namespace zorvik::gui;
using zorvik::test::TTestFolder;

// Built from the source folder, so the tests find the example whatever the working directory is.
const std::string kExample = std::string(ZORVIK_SOURCE_DIR) + "/examples/AuOnSi.xzvk";

// Binary mode keeps the byte-order mark and the CR LF pairs that the tests check. A file that
// cannot be opened gives an empty string.
std::string FileText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<double> Counts(const TSpectrumSeries* Series) {
  std::vector<double> v;
  for (int i = 0; i < Series->Count(); ++i) v.push_back(Series->Counts(i));
  return v;
}

// The resize test compares this sum exactly. That works because whole numbers of this size add up
// in a double without rounding.
double Sum(const std::vector<double>& V) {
  double s = 0;
  for (double x : V) s += x;
  return s;
}

// The page sizes of a PDF file, in points.
std::vector<QSizeF> PdfPages(const std::string& FileName) {
  QFile f(QString::fromStdString(FileName));
  // A file that cannot be opened gives no pages, so a test that counts pages fails there instead
  // of crashing.
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  // Streams hold zero bytes: the whole file.
  const QString text = QString::fromLatin1(bytes.constData(), bytes.size());
  std::vector<QSizeF> pages;
  // Counts pages by their MediaBox entries, which works as long as they stand uncompressed in the
  // file and start at 0 0.
  QRegularExpression box(R"(/MediaBox \[\s*0 0 ([\d.]+) ([\d.]+)\s*\])");
  for (auto it = box.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  return pages;
}

// Runs the real window with its outside contacts replaced: message boxes go to Presenter, file
// dialogs take their answers from Choices and are logged in Requests, and modal windows are
// answered by AnswerModal. Settings and files go to places of the test's own.
class MainFormSpectraTest : public ::testing::Test {
 protected:
  // The order matters: the program is started and the preferences are read before the window is
  // built, and the presenter and file chooser are in place by then, so that nothing can open a
  // real dialog.
  void SetUp() override {
    pf::SetProgramArguments({pf::ExecutablePath()});
    pf::DeclareMainProgram(true);
    ZorvikStartup();
    MessageDlgX->GetLastMessage();
    PreferencesInitialization();
    pf::InstallMessagePresenter(&Presenter);
    MessageDlgX->ShowMessage = true;
    Path->LogFilePath = Folder.Dir();
    // The request is stored before the name is filled in, so Requests shows what the program asked
    // for. With no choice queued the dialog counts as cancelled.
    SetFileChooser([this](QWidget*, TFileDialogRequest& R) {
      Requests.push_back(R);
      if (Choices.empty()) return false;
      R.FileName = Choices.front();
      Choices.pop_front();
      return true;
    });
    Form = std::make_unique<TMainForm>();
    Form->resize(800, 560);
    Form->show();
    // A fixed seed makes runs that draw random numbers repeatable.
    SeedRandomGenerator(20261217);
  }
  // The hooks a test may have set hold references to its local variables, so they are removed
  // first. The window goes next, while the presenter, the preferences and the started program it
  // may use still exist.
  void TearDown() override {
    pf::InstallEventPump(nullptr);
    SetPrintDialogAnswer(nullptr);
    SetPrintJobObserver(nullptr);
    SetUserDecimalSeparator("");
    Form.reset();
    SetFileChooser(nullptr);
    pf::InstallMessagePresenter(nullptr);
    PreferencesFinalization();
    ZorvikShutdown();
    pf::SetProgramArguments({});
    pf::DeclareMainProgram(false);
  }

  TRBSChart& Chart() { return *Form->RBSChart(); }
  // Used as the text of a failed check. Google Test evaluates that text only on failure, so taking
  // element 0 is no problem when there are no boxes.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const pf::MessageBoxContent& b : Presenter.Boxes())
      texts.push_back(b.Title + ": " + b.Text);
    return texts;
  }
  // Answers the next modal window with Answer once it is shown.
  template <typename TWindow>
  void AnswerModal(std::function<void(TWindow&)> Answer) {
    // A modal window blocks its caller, so the answer has to be arranged beforehand: the timer
    // fires in the window's own event loop. If no window of the expected type is active then,
    // nothing is answered and ModalsAnswered stays as it was, which is how the tests notice a
    // missing window. Answer is copied because the caller's copy may be gone by then.
    QTimer::singleShot(0, [this, Answer] {
      if (auto* w = dynamic_cast<TWindow*>(QApplication::activeModalWidget())) {
        ++ModalsAnswered;
        Answer(*w);
      }
    });
  }

  zorvik::test::TIsolatedSettings Env;
  TTestFolder Folder{"spectra"};
  pf::RecordingMessagePresenter Presenter;
  std::deque<std::string> Choices;
  std::vector<TFileDialogRequest> Requests;
  std::unique_ptr<TMainForm> Form;
  int ModalsAnswered = 0;
};

// ---------------------------------------------------------------- resize

TEST_F(MainFormSpectraTest, ResizeRebinsTheMeasuredSpectrumAndWhatDependsOnItsChannels) {
  struct TCase {
    const char* Name;
    int Points;  // of the measured spectrum; 0 none
    int NumChannels;
    // False where the request has to be refused and everything left as it was.
    bool Changes;
  };
  // Refused are zero, negative numbers, a missing spectrum and 9000 channels, while 8193 is still
  // accepted. The sizes cover whole and fractional ratios, growing, and shrinking to a single
  // channel.
  const TCase cases[] = {
      {"1024 to 512", 1024, 512, true}, {"1000 to 300", 1000, 300, true},
      {"same size", 700, 700, true},    {"to 0", 1024, 0, false},
      {"to -3", 1024, -3, false},       {"no measured spectrum", 0, 512, false},
      {"to 9000", 1024, 9000, false},   {"to 8193", 1024, 8193, true},
      {"one channel", 1024, 1, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<double> old;
    // The 0.4 gives counts that are not whole, from 100.4 to 212.4, so that the rounding done by
    // the resize can be seen.
    for (int i = 0; i < c.Points; ++i) old.push_back(100 + (i * 37) % 113 + 0.4);
    Chart().ExpSeries->SetPoints(old);
    ::Setup->Calibration.Seta(2);
    ::Setup->Calibration.Setb(10);
    ::Setup->Calibration.Setc(1e-5);
    Chart().SetXMinMax(0, 1000);
    Chart().SetYMinMax(0, 500);
    ::Regions->SetNumRegions(1);
    ::Regions->Region[1].SetMinChannel(100);
    ::Regions->Region[1].SetMaxChannel(900);
    Form->ResizeSpectrum(c.NumChannels, true);
    const std::vector<double> now = Counts(Chart().ExpSeries);
    // A refused resize must not touch the calibration, the axes or the regions either, since they
    // would no longer fit the channels.
    if (!c.Changes) {
      EXPECT_EQ(now, old);
      EXPECT_EQ(::Setup->Calibration.Geta(), 2);
      EXPECT_EQ(Chart().xAxis->range().upper, 1000);
      EXPECT_EQ(::Regions->Region[1].MaxChannel(), 900);
      continue;
    }
    // The number of old channels that go into a new one: 2 for 1024 to 512, 3.33 for 1000 to 300,
    // and below 1 when the spectrum grows.
    const double f = static_cast<double>(c.Points) / c.NumChannels;
    // The new channels up to the one of the last old channel.
    const int length = static_cast<int>(std::trunc((c.Points - 1) / f)) + 1;
    ASSERT_EQ(static_cast<int>(now.size()), length);
    if (c.NumChannels <= c.Points) {
      EXPECT_EQ(length, c.NumChannels);
    }
    // The old counts are rounded before they are shared out, so the total to keep is that of the
    // rounded counts. The raw total for 1024 channels is 409.6 higher.
    double rounded = 0;
    for (double x : old) rounded += std::nearbyint(x);
    EXPECT_EQ(Sum(now), rounded) << "total counts kept";
    // An old channel number is f times the new one. Put into a * x + b + c * x * x, this
    // multiplies a by f and c by f * f and leaves b alone: with f = 2, a goes from 2 to 4 and c
    // from 1e-5 to 4e-5.
    EXPECT_DOUBLE_EQ(::Setup->Calibration.Geta(), 2 * f);
    EXPECT_DOUBLE_EQ(::Setup->Calibration.Getb(), 10);
    EXPECT_DOUBLE_EQ(::Setup->Calibration.Getc(), 1e-5 * f * f);
    // The visible part stays the same: with f = 2 the channel axis ends at 500 instead of 1000,
    // and the count axis at 1000 instead of 500, as each channel now holds about twice the counts.
    EXPECT_NEAR(Chart().xAxis->range().upper, 1000 / f, 1e-9);
    EXPECT_NEAR(Chart().yAxis->range().upper, 500 * f, 1e-9);
    // Region limits are rounded to the nearest channel: with a single channel 900 / 1024 = 0.88
    // becomes 1. For 8193 channels the limit is 7201, still below the cap of 8192.
    EXPECT_EQ(::Regions->Region[1].MaxChannel(), std::min<int>(std::nearbyint(900 / f), 8192));
    // The smoothed spectrum follows.
    if (length > 1) {
      EXPECT_EQ(Chart().ExpSmoothSeries->Count(), length);
    }
    // With an exact ratio of 2 the result can be checked channel by channel. New channel 0 holds
    // 100.4 and 137.4, each rounded first, which gives 237.
    if (c.NumChannels * 2 == c.Points) {
      for (int i = 0; i < c.NumChannels; ++i)
        ASSERT_EQ(now[static_cast<std::size_t>(i)],
                  std::nearbyint(old[2 * static_cast<std::size_t>(i)]) +
                      std::nearbyint(old[2 * static_cast<std::size_t>(i) + 1]))
            << i;
      EXPECT_EQ(::Regions->Region[1].MinChannel(), 50);
    }
    // Even a resize to the same size rounds the counts, so 100.4 becomes 100.
    if (c.NumChannels == c.Points) {
      for (std::size_t i = 0; i < old.size(); ++i) ASSERT_EQ(now[i], std::nearbyint(old[i])) << i;
    }
  }
}

TEST_F(MainFormSpectraTest, ResizeSimulatesAgainWithTheNewCalibrationWithoutAutoScaling) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  ASSERT_TRUE(Form->SimulateSpectrum());
  const int points = Chart().ExpSeries->Count();
  const int simulated = Chart().SimSeries->Count();
  // Enough channels for the tolerance of two percent below to mean something.
  ASSERT_GT(simulated, 100);
  Chart().SetXMinMax(100, 900);
  // Automatic scaling has to be on beforehand. Left on during the new simulation it could replace
  // the axis range that the resize has just converted.
  ASSERT_TRUE(Form->AutoScaling());
  Form->ResizeSpectrum(points / 2, true);
  EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTexts()[0];
  EXPECT_EQ(Chart().ExpSeries->Count(), points / 2);
  // Twice the energy per channel: the simulated spectrum ends at about half the channel.
  EXPECT_NEAR(Chart().SimSeries->Count(), simulated / 2.0, 0.02 * simulated);
  EXPECT_TRUE(Form->AutoScaling()) << "restored";
  // The factor is the one really used. Since points / 2 drops a remainder, it is not exactly one
  // half for an odd number of channels.
  EXPECT_DOUBLE_EQ(Chart().xAxis->range().lower, 100 * (points / 2) / static_cast<double>(points));
  EXPECT_DOUBLE_EQ(Chart().xAxis->range().upper, 900 * (points / 2) / static_cast<double>(points));
  EXPECT_FALSE(DataSaved);
}

TEST_F(MainFormSpectraTest, ResizeLeavesASpectrumWithCountsNoIntegerHolds) {
  // Counts are rounded to integers on resizing, and neither NaN nor 1e12 fits a 32-bit one. A
  // single such channel in the middle stops the whole resize, and the calibration keeps its factor
  // of 1.
  for (double bad : {std::nan(""), 1e12, -1e12}) {
    std::vector<double> old(600, 5.0);
    old[300] = bad;
    Chart().ExpSeries->SetPoints(old);
    Form->ResizeSpectrum(300, true);
    EXPECT_EQ(Chart().ExpSeries->Count(), 600) << bad;
    EXPECT_DOUBLE_EQ(::Setup->Calibration.Geta(), 1) << bad;
  }
}

TEST_F(MainFormSpectraTest, ToolsResizeAsksTheNewNumberOfChannels) {
  Chart().ExpSeries->SetPoints(std::vector<double>(1024, 3.0));
  QAction* item = Form->MenuAction("Tools > Resize experimental spectrum...");
  ASSERT_TRUE(item->isEnabled());
  // Read while the window is open, since it may no longer exist once the menu command returns.
  int shownWith = 0;
  AnswerModal<TResizeForm>([&shownWith](TResizeForm& W) {
    shownWith = W.NumChannels;
    zorvik::test::SaveScreenshot(W, "ResizeForm");
    W.ChannelEdit->setFocus();
    // With the old number selected, the typed digits replace 1024 instead of being added to it.
    W.ChannelEdit->selectAll();
    QTest::keyClicks(W.ChannelEdit, "256");
    QTest::keyClick(W.ChannelEdit, Qt::Key_Return);
    // Without this box only the counts are rebinned, so the calibration factor has to stay 1
    // below.
    W.ResizeCalibrationCheck->setChecked(false);
    W.OKButton->click();
  });
  item->trigger();
  EXPECT_EQ(ModalsAnswered, 1);
  EXPECT_EQ(shownWith, 1024);
  EXPECT_EQ(Chart().ExpSeries->Count(), 256);
  // Four old channels of 3 counts go into one new channel: 4 * 3 = 12.
  EXPECT_DOUBLE_EQ(Chart().ExpSeries->Counts(10), 12);
  EXPECT_DOUBLE_EQ(::Setup->Calibration.Geta(), 1) << "calibration kept";
  // Cancel: nothing.
  AnswerModal<TResizeForm>([](TResizeForm& W) { W.CancelButton->click(); });
  item->trigger();
  EXPECT_EQ(Chart().ExpSeries->Count(), 256);
}

// ---------------------------------------------------------------- pile-up

TEST_F(MainFormSpectraTest, PileupOfTheMeasuredSpectrumAndItsSubtraction) {
  std::vector<double> measured(400, 0.0);
  for (int i = 1; i < 400; ++i)
    measured[static_cast<std::size_t>(i)] = 2000.0 * std::exp(-i / 150.0);
  Chart().ExpSeries->SetPoints(measured);
  ::Setup->TReal = 100;
  ::Setup->TLive = 80;
  ::Setup->PulseRiseTime = 2e-6;
  ::Calc->PUModel = TPileupModel::Fast;
  ::Calc->NumberofPUIterations = 1;
  // Hidden beforehand, so that finding the series active later shows that the calculation turned
  // it on.
  Form->SetPileupSpectrumActive(false);
  DataSaved = true;
  // The value in the message chooses the work: 1 calculates the pile-up and 2, further down,
  // subtracts it.
  Form->ProcessChange({WM_PILEUPCALCULATE, 1, nullptr, {}});
  // One iteration: the pile-up of the live-time corrected spectrum, scaled back.
  TSpectrum m, p;
  // The expected result is built with the same simulation functions. Passing the two times in
  // swapped order undoes the live-time correction, so the pile-up is comparable with the measured
  // counts again.
  m.PutVarArray(measured);
  CorrectLiveTime(&m, ::Setup->TReal, ::Setup->TLive);
  ::CalculatePileup(m, p, TPileupModel::Fast, false, *::Setup);
  CorrectLiveTime(&p, ::Setup->TLive, ::Setup->TReal);
  // Pile-up moves counts up: losses below, gains above.
  ASSERT_LT(p.Min(), 0);
  ASSERT_GT(p.Max(), 0);
  const std::vector<double> pileup = Counts(Chart().PileupSeries);
  ASSERT_EQ(static_cast<int>(pileup.size()), p.HighChannel() + 1);
  for (int i = 0; i <= p.HighChannel(); ++i)
    ASSERT_DOUBLE_EQ(pileup[static_cast<std::size_t>(i)], p.Get_Data(i)) << i;
  EXPECT_TRUE(Chart().PileupSeries->Active());
  EXPECT_EQ(Counts(Chart().ExpSeries), measured) << "the measured spectrum is unchanged";
  // Calculating the pile-up of a measured spectrum does not mark the document as changed, and
  // neither does subtracting it below.
  EXPECT_TRUE(DataSaved);

  // Two iterations start from the measured spectrum less the first estimate.
  ::Calc->NumberofPUIterations = 2;
  Form->CalculatePileupExp();
  TSpectrum m2;
  m2.PutVarArray(measured);
  // The first estimate p is already scaled back, so it is taken from the uncorrected counts, and
  // the live-time correction comes afterwards. Channel 0 is left out.
  for (int i = 1; i <= m2.HighChannel(); ++i) m2.Set_Data(i, m2.Get_Data(i) - p.Get_Data(i));
  TSpectrum p2;
  CorrectLiveTime(&m2, ::Setup->TReal, ::Setup->TLive);
  ::CalculatePileup(m2, p2, TPileupModel::Fast, false, *::Setup);
  CorrectLiveTime(&p2, ::Setup->TLive, ::Setup->TReal);
  for (int i : {20, 300, 399})
    EXPECT_DOUBLE_EQ(Chart().PileupSeries->Counts(i), p2.Get_Data(i)) << i;
  // Makes sure that the second iteration changes the result; otherwise the comparison above would
  // also pass with a single one.
  EXPECT_NE(p2.Get_Data(300), p.Get_Data(300));

  // Subtraction: the measured spectrum less the pile-up, the pile-up hidden.
  Form->ProcessChange({WM_PILEUPCALCULATE, 2, nullptr, {}});
  for (int i : {0, 150, 399})
    EXPECT_DOUBLE_EQ(Chart().ExpSeries->Counts(i),
                     measured[static_cast<std::size_t>(i)] - p2.Get_Data(i))
        << i;
  EXPECT_FALSE(Chart().PileupSeries->Active());
  EXPECT_TRUE(DataSaved);

  // An empty pile-up series leaves the counts and hides the series.
  Chart().ExpSeries->SetPoints(measured);
  Chart().PileupSeries->ClearPoints();
  Form->SetPileupSpectrumActive(true);
  Form->SubtractPileup();
  EXPECT_EQ(Counts(Chart().ExpSeries), measured);
  EXPECT_FALSE(Chart().PileupSeries->Active());
}

TEST_F(MainFormSpectraTest, PileupOfTheSimulatedSpectrumAbortedAtItsFirstStep) {
  std::vector<double> sim(600, 0.0);
  for (int i = 1; i < 600; ++i) sim[static_cast<std::size_t>(i)] = 500.0 + i;
  Chart().SimSeries->SetPoints(sim);
  ::Setup->CalculatePileup = true;
  ::Setup->TReal = 100;
  ::Setup->TLive = 90;
  ::Setup->PulseRiseTime = 1e-6;
  ::Calc->PUModel = TPileupModel::Accurate;
  pf::RecordingEventPump pump;
  bool busy = false;
  // The calculation calls the pump while it works. This is the one moment at which the busy state
  // can be seen from here, and raising the abort flag at the first call stops the run at its first
  // step.
  pump.OnProcessMessages = [&] {
    busy = busy || Form->Busy();
    ::Status->AbortCalculation = true;
  };
  pf::InstallEventPump(&pump);
  DataSaved = true;
  // The call returns true although the run is aborted. The abort shows itself in the message box
  // and in the unchanged simulated counts.
  EXPECT_TRUE(Form->CalculatePileup());
  // The pump is a local object, so it is uninstalled as soon as the run is over. The abort flag is
  // then cleared by hand for the second run below.
  pf::InstallEventPump(nullptr);
  ::Status->AbortCalculation = false;
  EXPECT_TRUE(busy);
  EXPECT_FALSE(Form->Busy());
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_NE(Presenter.Boxes()[0].Text.find("Calculation of pile-up spectrum was aborted."),
            std::string::npos);
  EXPECT_EQ(::Spectrum, nullptr) << "the simulation's spectra are freed";
  EXPECT_EQ(::PileupSpectrum, nullptr);
  EXPECT_EQ(Counts(Chart().SimSeries), sim);
  // Even an aborted run leaves the document marked as changed.
  EXPECT_FALSE(DataSaved);
  EXPECT_TRUE(Form->SpectrumChanged);
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");

  // Not aborted: the pile-up is added to the simulated spectrum and shown.
  Presenter.Clear();
  ::Calc->PUModel = TPileupModel::Fast;
  EXPECT_TRUE(Form->CalculatePileup());
  EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTexts()[0];
  ASSERT_GT(Chart().PileupSeries->Count(), 1);
  EXPECT_TRUE(Chart().PileupSeries->Active());
  // Here the pile-up goes straight into the simulated counts, whereas for a measured spectrum it
  // is kept apart until it is subtracted.
  EXPECT_NE(Counts(Chart().SimSeries), sim);
  EXPECT_EQ(::Spectrum, nullptr);
}

// ---------------------------------------------------------------- smoothing

TEST_F(MainFormSpectraTest, SmoothingChangesReplaceAndShowTheSmoothedSpectrum) {
  std::vector<double> measured;
  // Neighbouring channels jump between 50 and 100, so smoothing has a clear effect.
  for (int i = 0; i < 300; ++i) measured.push_back(i % 2 ? 100 : 50);
  Chart().ExpSeries->SetPoints(measured);
  // Value 2 calculates the smoothed spectrum anew; value 1, used below, only sets whether it is
  // shown.
  Form->SmoothChange({WM_SMOOTHCHANGE, 2, nullptr, {}});
  TSpectrum m;
  m.PutVarArray(measured);
  std::unique_ptr<TSpectrum> expected;
  SmoothN23HTArray(&m, expected, SmoothWindowWidth - 1);
  ASSERT_EQ(Chart().ExpSmoothSeries->Count(), 300);
  // A step of 37 is odd, so the sample takes in channels of 50 and of 100 counts.
  for (int i = 0; i < 300; i += 37)
    EXPECT_DOUBLE_EQ(Chart().ExpSmoothSeries->Counts(i), expected->Get_Data(i)) << i;
  EXPECT_TRUE(Form->ShowSmoothedSpectrumItem->isEnabled());
  // Bit 1: the smoothed spectrum is shown as the smoothing window's box says.
  TSmoothForm& window = GetSmoothForm(Form.get());
  // The series and the tick in the menu must both follow the box, in either direction.
  for (bool shown : {true, false}) {
    window.ShowSmoothedSpectrumCheck->setChecked(shown);
    Form->ProcessChange({WM_SMOOTHCHANGE, 1, &window, {}});
    EXPECT_EQ(Chart().ExpSmoothSeries->Active(), shown);
    EXPECT_EQ(Form->ShowSmoothedSpectrumItem->isChecked(), shown);
  }
  // The window is held in a global pointer. It is deleted while the main window it was made for
  // still exists, and the pointer is cleared so that no later test meets a dead window.
  delete SmoothForm;
  SmoothForm = nullptr;
}

// ---------------------------------------------------------------- data file

TEST_F(MainFormSpectraTest, TheDataFileOfAMeasuredSpectrumReadsBack) {
  std::vector<double> measured;
  // Quarters are exact in binary and short enough for the digits written, so the values read back
  // can be compared for equality. Channel 5 adds a negative count.
  for (int i = 0; i < 1024; ++i) measured.push_back((i * 13) % 97 + 0.25);
  measured[5] = -3.5;
  Chart().ExpSeries->SetPoints(measured);
  Form->SmoothChange({WM_SMOOTHCHANGE, 2, nullptr, {}});
  ::Setup->Calibration.Seta(2);
  ::Setup->Calibration.Setb(10);
  ::Setup->Calibration.Setc(1e-5);
  const std::string file = Folder.Dir() + "spectrum.dat";
  ASSERT_TRUE(Form->WriteDataFile(file, true, true, true, true, true, true, true));
  EXPECT_TRUE(Presenter.Boxes().empty());
  const std::string text = FileText(file);
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
  std::size_t crlf = 0, lf = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ++lf;
      if (i > 0 && text[i - 1] == '\r') ++crlf;
    }
  // One header line and 1024 channels, and each line feed has a carriage return before it.
  EXPECT_EQ(lf, 1025u);
  EXPECT_EQ(crlf, lf);
  // The header starts at byte 3, behind the byte-order mark.
  EXPECT_EQ(text.substr(3, text.find('\r') - 3),
            "Channel\tMean_Energy_(keV)\tExperimental\tSmoothed\tSimulated\tPile-up");
  // A negative number puts its minus sign where a positive one has a blank, so the width of the
  // numbers stays the same.
  EXPECT_NE(text.find("\t-3.50000000000000E+0000\t"), std::string::npos) << "sign place";

  TFreeFormatReader reader;
  ASSERT_TRUE(reader.Open(file));
  reader.ReadLn();
  const TSpectrumSeries* smoothed = Chart().ExpSmoothSeries;
  ASSERT_EQ(smoothed->Count(), 1024);
  // The energy belongs to the edge of a channel, and the file gives the mean of both edges.
  // Channel 0 runs from 10 to 12.00001 keV, so its mean is 11.000005. The tolerance allows for the
  // limited number of digits in the file.
  const auto E = [](double x) { return 2 * x + 10 + 1e-5 * x * x; };
  for (int j = 0; j < 1024; ++j) {
    double v[6] = {};
    for (double& x : v) ASSERT_TRUE(reader.ReadReal(x)) << j;
    ASSERT_EQ(v[0], j);
    ASSERT_NEAR(v[1], (E(j) + E(j + 1)) / 2, 1e-12 * E(j + 1)) << j;
    ASSERT_EQ(v[2], measured[static_cast<std::size_t>(j)]) << j;
    ASSERT_EQ(v[3], smoothed->Counts(j)) << j;
    // No simulated or pile-up spectrum is set here. Their columns are still written, filled with
    // zeros, so that the lines keep six values.
    ASSERT_EQ(v[4], 0) << j;
    ASSERT_EQ(v[5], 0) << j;
  }
  EXPECT_TRUE(reader.SeekEof());

  // No column chosen: an empty header and N empty lines.
  ASSERT_TRUE(Form->WriteDataFile(file, false, false, false, false, false, false, false));
  std::string empty = "\xEF\xBB\xBF";
  // The number of lines does not depend on the columns chosen: the header and 1024 channels make
  // 1025 line ends.
  for (int i = 0; i <= 1024; ++i) empty += "\r\n";
  EXPECT_EQ(FileText(file), empty);
}

TEST_F(MainFormSpectraTest, AFailedDataFileWriteSaysSoAndKeepsThePreviousFile) {
  Chart().ExpSeries->SetPoints({1, 2, 3});
  const std::string file = Folder.Dir() + "protected.dat";
  { std::ofstream(file) << "previous"; }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Two ways to fail on opening: an existing file without write permission and a folder that does
  // not exist. Both have to give one message and the same title.
  for (const std::string& name : {file, Folder.Dir() + "missing/spectrum.dat"}) {
    SCOPED_TRACE(name);
    Presenter.Clear();
    EXPECT_FALSE(Form->WriteDataFile(name, true, true, true, true, true, true, true));
    ASSERT_EQ(Presenter.Boxes().size(), 1u);
    EXPECT_EQ(Presenter.Boxes()[0].Title, "Unable to write file");
    EXPECT_NE(Presenter.Boxes()[0].Text.find("The file could not be opened."), std::string::npos);
  }
  EXPECT_EQ(FileText(file), "previous");
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");
  fs::permissions(file, fs::perms::owner_all);
}

TEST_F(MainFormSpectraTest, WriteSpectrumDataAsksColumnsFileAndOverwrite) {
  Chart().ExpSeries->SetPoints({4, 5, 6});
  Chart().SimSeries->SetPoints({1, 2, 3, 4});
  QAction* item = Form->MenuAction("File > Write spectrum data...");
  ASSERT_TRUE(item->isEnabled());
  const std::string file = Folder.Dir() + "columns.txt";
  const auto onlyChannelsAndSimulated = [](TWriteDataForm& W) {
    // All boxes are cleared first, so the result does not depend on which columns were chosen to
    // begin with.
    for (QCheckBox* c : W.Checks) c->setChecked(false);
    W.SetWriteChannelNumbers(true);
    W.SetWriteSimData(true);
    W.OKButton->click();
  };
  // The answer and the file name must be waiting before the command is triggered, because it
  // returns only when its dialogs are closed.
  AnswerModal<TWriteDataForm>(onlyChannelsAndSimulated);
  Choices.push_back(file);
  item->trigger();
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_TRUE(Requests[0].Save);
  EXPECT_EQ(Requests[0].Filter, "Data files (*.dat; *.txt)|*.dat;*.txt|All files (*.*)|*.*");
  // The simulated spectrum has four channels and the measured one three; the file runs to the end
  // of the longer one.
  EXPECT_EQ(FileText(file),
            "\xEF\xBB\xBF"
            "Channel\tSimulated\r\n0\t 1.00000000000000E+0000\r\n1\t 2.00000000000000E+0000\r\n"
            "2\t 3.00000000000000E+0000\r\n3\t 4.00000000000000E+0000\r\n");
  // The file exists: No keeps it, Yes overwrites.
  Chart().SimSeries->SetPoints({9, 9});
  for (int answer : {pf::mrNo, pf::mrYes}) {
    Presenter.Clear();
    Presenter.QueueAnswer(answer);
    AnswerModal<TWriteDataForm>([](TWriteDataForm& W) { W.OKButton->click(); });
    Choices.push_back(file);
    item->trigger();
    ASSERT_EQ(Presenter.Boxes().size(), 1u);
    EXPECT_EQ(Presenter.Boxes()[0].Text, ConcatWords("File", file, "already exists. Overwrite?"));
    // The old file holds the counts 1 to 4, so " 9.0" can only come from an overwrite.
    EXPECT_EQ(FileText(file).find(" 9.0") != std::string::npos, answer == pf::mrYes);
  }
  // Cancelled column dialog: no file dialog.
  Requests.clear();
  AnswerModal<TWriteDataForm>([](TWriteDataForm& W) { W.CancelButton->click(); });
  item->trigger();
  EXPECT_TRUE(Requests.empty());
  // One window for the first file, two for the answers No and Yes, and one that was cancelled.
  EXPECT_EQ(ModalsAnswered, 4);
}

// ---------------------------------------------------------------- clipboard

TEST_F(MainFormSpectraTest, CopyDataPutsTheCountsOfChannelsFromOneOnTheClipboard) {
  std::vector<double> measured(512, 7.0);
  measured[3] = 12.5;
  Chart().ExpSeries->SetPoints(measured);
  ASSERT_TRUE(Form->MenuAction("Edit > Copy data")->isEnabled());
  Form->MenuAction("Edit > Copy data")->trigger();
  const QStringList lines = QApplication::clipboard()->text().split("\r\n");
  // Channel 0 is not copied, so 512 channels give 511 lines, and splitting behind the last line
  // end adds an empty string. Line n of the list is therefore channel n + 1: the 12.5 of channel 3
  // stands in lines[2].
  ASSERT_EQ(lines.size(), 512) << "511 lines and the end of the last";
  EXPECT_EQ(lines[0], "1\t7\t0");
  EXPECT_EQ(lines[2], "3\t12.5\t0");
  EXPECT_EQ(lines[510], "511\t7\t0");
  EXPECT_EQ(lines[511], "");
  // The user's decimal separator; the simulated counts beyond its channels are 0.
  SetUserDecimalSeparator(",");
  // Four simulated channels against 512 measured ones: channel 3 still has its count, channel 4
  // shows 0.
  Chart().SimSeries->SetPoints({0, 1.5, 2, 3});
  Form->EditCopyDataClick();
  const QStringList comma = QApplication::clipboard()->text().split("\r\n");
  EXPECT_EQ(comma[0], "1\t7\t1,5");
  EXPECT_EQ(comma[2], "3\t12,5\t3");
  EXPECT_EQ(comma[3], "4\t7\t0");
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");

  // Gamma lines: energy and counts per line; the page is the text's picture.
  Form->SetSimulationMode(1);
  ::PIGEList->AddCounts(1778.9, 250);
  ::PIGEList->AddCounts(843.76, 12.5);
  // The memo is brought up to date before copying, as the picture of the page is made from its
  // text.
  Form->UpdatePIGEMemo();
  Form->EditCopyDataClick();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1778,9\t250\r\n843,76\t12,5\r\n");
  Form->EditCopyPageClick();
  const QMimeData* page = QApplication::clipboard()->mimeData();
  EXPECT_TRUE(page->hasImage());
  EXPECT_FALSE(page->hasFormat("application/pdf"));
  Form->SetSimulationMode(0);
}

TEST_F(MainFormSpectraTest, CopyPutsThePageAsImageAndPdfWithAWhiteBackground) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  // A background that is not white, so that the corner pixel tells whether the preference was
  // followed.
  Chart().setBackground(QBrush(QColor(200, 220, 240)));
  ASSERT_NE(PrintPreferences, nullptr);
  for (bool white : {true, false}) {
    SCOPED_TRACE(white);
    PrintPreferences->WhiteBackground = white;
    // Emptied before each pass, so that an image left from the previous one cannot pass the
    // checks.
    QApplication::clipboard()->clear();
    Form->MenuAction("Edit > Copy page")->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), Chart().size());
    EXPECT_EQ(QColor(image.pixel(0, 0)), white ? QColor(Qt::white) : QColor(200, 220, 240));
    EXPECT_TRUE(data->data("application/pdf").startsWith("%PDF"));
    // The white background is for the copy alone; the chart on the screen has to get its own
    // colour back.
    EXPECT_EQ(Chart().BackgroundBrush().color(), QColor(200, 220, 240)) << "restored";
    if (white) image.save(QString(ZORVIK_SCREENSHOT_DIR "/CopyPage.png"));
  }
}

// ---------------------------------------------------------------- printing

TEST_F(MainFormSpectraTest, TheConditionsReportBeginsWithTheDocumentAndTheIon) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  TConditionsReport report;
  report.FileName = Form->ZVKFileName();
  report.ExpTitle = Chart().ExpSeries->Title().toStdString();
  report.IncidentParticle = "\u2074He";
  // The report gets pointers to the program's global objects, so it shows the document that was
  // just opened.
  report.Setup = ::Setup;
  report.Calc = ::Calc;
  report.Target = ::Target;
  report.Foil = ::Foil;
  report.Window = ::Window;
  report.ListOfCrSecs = ::ListOfCrSecs;
  const std::vector<std::string> lines = ConditionsReportLines(report);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "File: " + kExample);
  EXPECT_EQ(lines[1], "Experimental data: " + report.ExpTitle);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Incident particle: \u2074He");
  EXPECT_EQ(lines[4], "");
  // Each heading has to be a line of its own; a line that merely contains the word does not count.
  for (const char* section : {"Target", "Foil", "Window"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), section), lines.end()) << section;
}

TEST_F(MainFormSpectraTest, PrintWritesTheConditionsPortraitAndTheGraphLandscapeInOneJob) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  const std::string pdf = Folder.Dir() + "print.pdf";
  std::vector<std::string> jobs;
  bool cancel = false;
  // Takes the place of the print dialog: it sends the job to a PDF file, or returns false as a
  // cancelled dialog would.
  SetPrintDialogAnswer([&](QWidget*, QPrinter& P) {
    if (cancel) return false;
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(QString::fromStdString(pdf));
    return true;
  });
  SetPrintJobObserver([&](const QPrinter& P) { jobs.push_back(P.docName().toStdString()); });
  struct TCase {
    const char* Name;
    bool Conditions, Graph;
    // Printing both parts gives one job, which carries the name of the conditions.
    std::string Job;
  };
  const TCase cases[] = {
      {"conditions", true, false, "ZORVIK_experimental_conditions"},
      {"graph", false, true, "ZORVIK_Graph"},
      {"both", true, true, "ZORVIK_experimental_conditions"},
  };
  PrintPreferences->PrintWhatVisible = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    jobs.clear();
    // Removed before each pass, so that the pages counted below belong to this print.
    fs::remove(pdf);
    AnswerModal<TPrintWhatForm>([&c](TPrintWhatForm& W) {
      W.ConditionsCheck->setChecked(c.Conditions);
      W.GraphCheck->setChecked(c.Graph);
      W.OKButton->click();
    });
    Form->MenuAction("File > Print...")->trigger();
    EXPECT_EQ(jobs, std::vector<std::string>{c.Job});
    EXPECT_TRUE(Presenter.Boxes().empty()) << BoxTexts()[0];
    // The conditions on portrait pages, the graph on one landscape page after them.
    const std::vector<QSizeF> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), c.Conditions && c.Graph ? 2u : 1u);
    // The graph, if printed, is the last page: of three pages with both parts, 0 and 1 are
    // portrait and 2 is landscape.
    const std::size_t portrait = c.Graph ? pages.size() - 1 : pages.size();
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(pages[i].width() < pages[i].height(), i < portrait) << "page " << i;
    if (!c.Conditions) {
      EXPECT_EQ(pages.size(), 1u);
    }
  }
  EXPECT_EQ(ModalsAnswered, 3);
  // The preference off: both parts without asking.
  PrintPreferences->PrintWhatVisible = false;
  jobs.clear();
  // No window should come up here. If one did, this would cancel it, and both the missing job and
  // the higher count of answered windows would show it.
  AnswerModal<TPrintWhatForm>([](TPrintWhatForm& W) { W.CancelButton->click(); });
  Form->MenuAction("File > Print...")->trigger();
  EXPECT_EQ(jobs, std::vector<std::string>{"ZORVIK_experimental_conditions"});
  EXPECT_GE(PdfPages(pdf).size(), 2u);
  EXPECT_EQ(ModalsAnswered, 3);
  // A cancelled print dialog or choice: nothing printed.
  fs::remove(pdf);
  cancel = true;
  jobs.clear();
  // The choice of parts is still switched off here, so it is the print dialog that cancels. The
  // second call is cancelled in the window that asks for the parts.
  Form->FilePrintClick();
  cancel = false;
  PrintPreferences->PrintWhatVisible = true;
  AnswerModal<TPrintWhatForm>([](TPrintWhatForm& W) { W.CancelButton->click(); });
  Form->FilePrintClick();
  EXPECT_TRUE(jobs.empty());
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(Form->StatusBarPanel(0)->text(), "Ready");
}

// The output of a program and whether it ran to a zero exit.
bool RunTool(const QString& Program, const QStringList& Args, QByteArray* Output = nullptr) {
  QProcess p;
  p.start(Program, Args);
  // A program that cannot be started also ends here, as there is nothing to wait for. The exit
  // status is checked as well, since the exit code says nothing after a crash.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return false;
  if (Output) *Output = p.readAllStandardOutput();
  return true;
}

// The share of dark pixels within the box of what is not white.
double DarkShare(const QImage& Image) {
  const QImage img = Image.convertToFormat(QImage::Format_RGB32);
  // The box starts inside out, so an image without any drawing leaves right below left and gives a
  // share of 0.
  int left = img.width(), right = -1, top = img.height(), bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 245) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < left) return 0;
  long dark = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (qGray(img.pixel(x, y)) < 128) ++dark;
  // Both edges belong to the box, hence the + 1: columns 10 to 19 are ten pixels.
  return static_cast<double>(dark) / ((right - left + 1.0) * (bottom - top + 1.0));
}

struct TPdfWord {
  QString Text;
  double Height;
};

TEST_F(MainFormSpectraTest, ThePrintedGraphIsTheScreenChartOnPaper) {
  ASSERT_TRUE(Form->OpenZVKFile(kExample, -1));
  ASSERT_TRUE(Form->SimulateSpectrum());
  QCoreApplication::processEvents();
  const std::string pdf = Folder.Dir() + "print.pdf";
  SetPrintDialogAnswer([&](QWidget*, QPrinter& P) {
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(QString::fromStdString(pdf));
    return true;
  });
  // Both parts are printed without asking, so the graph is on the last page.
  PrintPreferences->PrintWhatVisible = false;
  Form->FilePrintClick();
  ASSERT_TRUE(Presenter.Boxes().empty()) << BoxTexts()[0];
  // The number of pages is also the number of the graph's page. "0" means that no page was found.
  const QString page = QString::number(PdfPages(pdf).size());
  ASSERT_NE(page, "0");
  const QString file = QString::fromStdString(pdf);
  QDir().mkpath(ZORVIK_SCREENSHOT_DIR);
  // QFile::copy does not overwrite, so an earlier copy has to go first.
  QFile::remove(ZORVIK_SCREENSHOT_DIR "/printout.pdf");
  QFile::copy(file, ZORVIK_SCREENSHOT_DIR "/printout.pdf");
  // The words of the graph page with their heights, and the page's height.
  QByteArray html;
  // With -bbox the tool writes each word with the corners of its box in points, and "-" sends this
  // to the standard output.
  ASSERT_TRUE(RunTool("pdftotext", {"-f", page, "-l", page, "-bbox", file, "-"}, &html));
  const QString text = QString::fromUtf8(html);
  const QRegularExpressionMatch pageBox =
      QRegularExpression(R"re(<page width="([\d.]+)" height="([\d.]+)")re").match(text);
  ASSERT_TRUE(pageBox.hasMatch());
  const double pageHeight = pageBox.captured(2).toDouble();
  std::vector<TPdfWord> words;
  // The delimiter "re" is needed because the pattern itself contains a bracket followed by a
  // quote, which would end a plain raw string.
  QRegularExpression wordBox(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  for (auto it = wordBox.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // A word set upright (the count axis's title) is as tall as its box is wide.
    const double w = m.captured(3).toDouble() - m.captured(1).toDouble();
    const double h = m.captured(4).toDouble() - m.captured(2).toDouble();
    words.push_back({m.captured(5), std::min(w, h)});
  }
  ASSERT_FALSE(words.empty());
  QStringList all;
  for (const TPdfWord& w : words) {
    all << w.Text;
    // Guards against text blown up on paper: no word may be taller than a twentieth of the page,
    // about 30 points on landscape A4.
    EXPECT_LE(w.Height, pageHeight / 20) << w.Text.toStdString();
  }
  // The tool splits text at blanks, so only the first word of the title can be looked up.
  const QString chartTitle = Chart().ExpSeries->Title();
  for (const QString& expected :
       {QString("Channel"), QString("Counts"), QString("Energy"), QString("Simulated"),
        chartTitle.section(' ', 0, 0)})
    EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << " in "
                                        << all.join(' ').toStdString();
  // The page rendered: about as much ink as the chart on the screen.
  const QString png = QString::fromStdString(Folder.Dir()) + "page";
  // At 72 dots per inch one pixel is one point. With -singlefile the image is named page.png,
  // without a page number.
  ASSERT_TRUE(RunTool("pdftoppm", {"-f", page, "-l", page, "-r", "72", "-png", "-singlefile",
                                   file, png}));
  const QImage printed(png + ".png");
  ASSERT_FALSE(printed.isNull());
  printed.save(ZORVIK_SCREENSHOT_DIR "/printed-page.png");
  const double screen = DarkShare(Chart().grab().toImage());
  const double paper = DarkShare(printed);
  ASSERT_GT(screen, 0);
  // Fonts and line widths differ between screen and paper, so the two shares only have to agree to
  // within half.
  EXPECT_NEAR(paper / screen, 1.0, 0.5) << "paper " << paper << ", screen " << screen;
}

}  // namespace
