// The data reader, the integration window and the nearest-elements window
// driven on the offscreen platform over a real chart: typed channels and
// bounds, up-down steps, the chosen spectrum, the marks in the chart and the
// texts shown.

#include "gui/main/InspectionForms.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <numeric>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/Startup.h"
#include "gui/main/Edits.h"
#include "gui/main/RBSChart.h"
#include "gui/main/ToolWidgets.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;

// The measured spectrum of 1024 points (counts 1000 - i / 2) and a
// simulated one of 2048 in a chart of 800 x 600.
class InspectionFormsTest : public ::testing::Test {
 protected:
  // Each test begins with two active spectra in one chart, drives the windows with keys and
  // clicks, and reads back their fields, their labels and the series they draw. ZorvikStartup has
  // to run first, since MessageDlgX and the global Setup used by the tests belong to the program's
  // model. The series get their points and are made active before Scale fits the axes.
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    Chart = std::make_unique<TRBSChart>();
    Chart->resize(800, 600);
    Chart->CreateRBSObjects();
    // The lengths differ so that a channel limit tells which spectrum is chosen: the data reader
    // ends at 1023 for the measured one and at 2047 for the simulated one.
    std::vector<double> exp(1024), sim(2048, 3);
    // The index is the channel: channel 0 holds 1000 counts, channel 1 holds 999.5 and channel
    // 1023 holds 488.5.
    for (std::size_t i = 0; i < exp.size(); ++i) exp[i] = 1000 - 0.5 * static_cast<double>(i);
    Chart->ExpSeries->SetPoints(exp);
    Chart->SimSeries->SetPoints(sim);
    Chart->ExpSeries->SetActive(true);
    Chart->SimSeries->SetActive(true);
    Chart->Scale(nullptr);
  }
  void TearDown() override {
    // The windows keep a pointer to the chart and go first. The chart follows, and the program's
    // model is shut down last.
    FreeInspectionForms();
    Chart.reset();
    ZorvikShutdown();
  }

  // Types Text into Edit and presses Enter, which takes the entry.
  static void Type(TEdit& Edit, const QString& Text) {
    // The old entry is emptied first, otherwise the typed keys would be added to it.
    Edit.clear();
    QTest::keyClicks(&Edit, Text);
    QTest::keyClick(&Edit, Qt::Key_Return);
  }
  static QString Q(const std::string& S) { return QString::fromStdString(S); }

  // The marker series may not exist yet, may be hidden, or may have lost its label. The reader
  // counts as shown when none of these holds.
  bool DataReaderShown() const {
    return Chart->DataReaderSeries && Chart->DataReaderSeries->visible() &&
           !Chart->MarkerLabels(Chart->DataReaderSeries).empty();
  }

  std::unique_ptr<TRBSChart> Chart;
};

TEST_F(InspectionFormsTest, InitialValuesBeforeAChartIsHandedOver) {
  TDataReaderForm& reader = GetDataReaderForm(nullptr);
  EXPECT_EQ(reader.windowTitle(), "Data Reader");
  EXPECT_EQ(reader.Channel, 1);
  // 8192 is the limit while no chart is known. With a chart the data reader takes its limit from
  // the chosen spectrum.
  EXPECT_EQ(reader.MaxChannel, 8192);
  EXPECT_EQ(reader.UpDown->Max(), 8192);
  EXPECT_EQ(reader.ActiveSpectrum, -1);
  EXPECT_EQ(reader.RBSChart, nullptr);
  TIntegrateForm& integrate = GetIntegrateForm(nullptr);
  EXPECT_EQ(integrate.windowTitle(), "Integrate Spectrum");
  EXPECT_EQ(integrate.Min, 1);
  EXPECT_EQ(integrate.Max, 8192);
  EXPECT_EQ(integrate.ToUpDown->Max(), 8192);
  EXPECT_EQ(integrate.SpectrumCombo->toolTip(), "Select the spectrum to integrate");
  TNearestElementForm& nearest = GetNearestElementForm(nullptr);
  EXPECT_EQ(nearest.windowTitle(), "Nearest Elements");
  EXPECT_EQ(nearest.Channel, 1);
  EXPECT_EQ(&GetNearestElementForm(nullptr), &nearest);  // kept

  // Hidden, a window does nothing with the chart.
  reader.SetValues(Chart.get());
  // The window was created but not shown, so SetValues returns without even storing the chart.
  EXPECT_EQ(reader.RBSChart, nullptr);
  EXPECT_EQ(reader.SpectrumCombo->count(), 0);
}

TEST_F(InspectionFormsTest, TheDataReaderStaysWithinTheSpectrum) {
  ShowDataReaderForm(*Chart, nullptr);
  TDataReaderForm& form = *DataReaderForm;
  // The measured spectrum is entry 0 and the simulated one entry 1. ActiveSpectrum uses the same
  // numbers.
  ASSERT_EQ(form.SpectrumCombo->count(), 2);
  EXPECT_EQ(form.SpectrumCombo->itemText(0), "Experimental");
  EXPECT_EQ(form.SpectrumCombo->currentIndex(), 0);
  // Channels count from 0 here, so 1024 points end at channel 1023.
  EXPECT_EQ(form.MaxChannel, 1023);
  // The channel is still the initial 1, whose count is 1000 - 0.5 = 999.5.
  EXPECT_EQ(form.CountsLabel->text(), "Counts: " + Q(FloatToStrX(3, 999.5)));
  EXPECT_EQ(form.EnergyLabel->text(),
            Q(ConcatWords("Energy (keV):", FloatToStrX(3, ::Setup->EnergyMean(1, 0)))));
  EXPECT_EQ(form.EnergyMinLabel->text(),
            Q(ConcatWords("From (keV):", FloatToStrX(3, ::Setup->EnergyMin(1, 0)))));
  EXPECT_EQ(form.EnergyMaxLabel->text(),
            Q(ConcatWords("To (keV):", FloatToStrX(3, ::Setup->EnergyMax(1, 0)))));
  EXPECT_TRUE(DataReaderShown());

  Type(*form.ChannelEdit, "5000");
  // An entry beyond the end is pulled back to the last channel, and the corrected number is
  // written into the field.
  EXPECT_EQ(form.Channel, 1023);
  EXPECT_EQ(form.ChannelEdit->text(), "1023");
  QTest::mouseClick(form.UpDown->UpButton, Qt::LeftButton);
  EXPECT_EQ(form.Channel, 1023);
  QTest::mouseClick(form.UpDown->DownButton, Qt::LeftButton);
  EXPECT_EQ(form.Channel, 1022);
  // The position of the up-down must follow the typed and clamped value. Otherwise the next click
  // would step from an outdated number.
  EXPECT_EQ(form.UpDown->Position(), 1022);
  Type(*form.ChannelEdit, "-5");
  // The lower limit is channel 0, unlike the two other windows, which begin at 1.
  EXPECT_EQ(form.Channel, 0);
  QTest::mouseClick(form.UpDown->DownButton, Qt::LeftButton);
  EXPECT_EQ(form.Channel, 0);
  EXPECT_EQ(form.CountsLabel->text(), "Counts: " + Q(FloatToStrX(3, 1000)));

  // Closing removes the marker; the channel survives.
  form.close();
  EXPECT_FALSE(DataReaderShown());
  ShowDataReaderForm(*Chart, nullptr);
  // The reference taken before closing still serves: close() hides the window and does not delete
  // it, which is how the channel survives.
  EXPECT_EQ(form.Channel, 0);
  EXPECT_TRUE(DataReaderShown());
}

TEST_F(InspectionFormsTest, TheIntegrationBoundsAreClampedAndMarked) {
  ShowIntegrateForm(*Chart, nullptr);
  TIntegrateForm& form = *IntegrateForm;
  Type(*form.FromEdit, "0");
  // The bounds begin at 1, so a typed 0 is raised.
  EXPECT_EQ(form.Min, 1);
  Type(*form.ToEdit, "99999");
  // The upper limit is the fixed 8192 and not the length of the spectrum, which has 1024 points.
  EXPECT_EQ(form.Max, 8192);
  EXPECT_EQ(form.ToEdit->text(), "8192");
  QTest::mouseClick(form.ToUpDown->UpButton, Qt::LeftButton);
  EXPECT_EQ(form.Max, 8192);
  QTest::mouseClick(form.FromUpDown->DownButton, Qt::LeftButton);
  EXPECT_EQ(form.Min, 1);

  Type(*form.FromEdit, "10");
  Type(*form.ToEdit, "19");
  double sum = 0;
  // Both bounds belong to the integral. Channels 10 to 19 are ten values from 995 down to 990.5,
  // together 10000 - 72.5 = 9927.5.
  for (int i = 10; i <= 19; ++i) sum += 1000 - 0.5 * i;
  EXPECT_EQ(form.IntegralLabel->text(), Q(ConcatWords("Integral:", FloatToStrX(3, sum))));
  EXPECT_EQ(form.MaxChannel, 8192);
  ASSERT_EQ(Chart->BoundarySeries->dataCount(), 2);
  EXPECT_TRUE(Chart->BoundarySeries->visible());
  // The chart keeps the points of a graph sorted by key, so the second point is the upper bound.
  EXPECT_DOUBLE_EQ(Chart->BoundarySeries->data()->at(1)->key, 19);
  form.close();
  EXPECT_EQ(Chart->BoundarySeries->dataCount(), 0);
}

TEST_F(InspectionFormsTest, TheNearestElementsWindowCountsFromOneAndWarnsOfStopping) {
  ShowNearestElementForm(*Chart, nullptr);
  TNearestElementForm& form = *NearestElementForm;
  // This window numbers the channels from 1, so 1024 points end at 1024 where the data reader
  // stops at 1023.
  EXPECT_EQ(form.MaxChannel, 1024);
  Type(*form.ChannelEdit, "0");
  EXPECT_EQ(form.Channel, 1);
  QTest::mouseClick(form.UpDown->DownButton, Qt::LeftButton);
  EXPECT_EQ(form.Channel, 1);
  Type(*form.ChannelEdit, "2000");
  EXPECT_EQ(form.Channel, 1024);
  QTest::mouseClick(form.UpDown->UpButton, Qt::LeftButton);
  EXPECT_EQ(form.Channel, 1024);
  Type(*form.ChannelEdit, "700");
  EXPECT_GT(Chart->KinemSeries->dataCount(), 1);  // the channel and its candidates
  EXPECT_EQ(form.WarningLabel->text(), "");

  // The cases cover a window alone, a foil alone and both together, where the two names share one
  // sentence. How many layers there are does not change the text.
  struct TCase {
    int WindowLayers, FoilLayers;
    const char* Text;
  };
  for (const TCase& c : {TCase{1, 0, "Warning: Stopping in window is neglected!"},
                         TCase{0, 2, "Warning: Stopping in foil is neglected!"},
                         TCase{1, 1, "Warning: Stopping in window and foil is neglected!"}}) {
    ::Window->NumLayers = c.WindowLayers;
    ::Foil->NumLayers = c.FoilLayers;
    // The layer numbers are set behind the window's back, directly in the model. SetValues makes
    // it look at them again.
    form.SetValues(Chart.get());
    EXPECT_EQ(form.WarningLabel->text(), c.Text);
  }
  ::Window->NumLayers = 0;
  ::Foil->NumLayers = 0;
  form.close();
  // Closing takes the drawn channel and its candidates out of the chart.
  EXPECT_EQ(Chart->KinemSeries->dataCount(), 0);
}

TEST_F(InspectionFormsTest, AnotherSpectrumChosenInAnyWindowRemovesTheDataReaderMarker) {
  ShowDataReaderForm(*Chart, nullptr);
  ShowIntegrateForm(*Chart, nullptr);
  ShowNearestElementForm(*Chart, nullptr);
  for (TSpectrumToolForm* form :
       std::initializer_list<TSpectrumToolForm*>{IntegrateForm, NearestElementForm}) {
    // The round before has removed the marker. It is put back here, so that its loss can be put
    // down to the window under test.
    DataReaderForm->SetValues(Chart.get());
    ASSERT_TRUE(DataReaderShown());
    form->SpectrumCombo->setFocus();
    // The key moves the choice from entry 0 to entry 1, the simulated spectrum, just as a user
    // would do it.
    QTest::keyClick(form->SpectrumCombo, Qt::Key_Down);
    EXPECT_EQ(form->ActiveSpectrum, 1) << form->objectName().toStdString();
    EXPECT_FALSE(DataReaderShown()) << form->objectName().toStdString();
  }
  // In the data reader itself the marker moves to the simulated spectrum.
  QTest::keyClick(DataReaderForm->SpectrumCombo, Qt::Key_Down);
  EXPECT_EQ(DataReaderForm->ActiveSpectrum, 1);
  EXPECT_EQ(DataReaderForm->MaxChannel, 2047);
  EXPECT_EQ(DataReaderForm->CountsLabel->text(), "Counts: " + Q(FloatToStrX(3, 3)));

  // A chosen spectrum that is no longer shown falls back to the first.
  Chart->SimSeries->SetActive(false);
  UpdateInspectionForms(Chart.get());
  // Entry 1 went away with the hidden spectrum, so the choice returns to entry 0 and the reader's
  // limit drops from 2047 to 1023.
  EXPECT_EQ(IntegrateForm->ActiveSpectrum, 0);
  EXPECT_EQ(DataReaderForm->MaxChannel, 1023);
  // Without spectra nothing is drawn and the reset texts stay.
  Chart->ExpSeries->SetActive(false);
  UpdateInspectionForms(Chart.get());
  EXPECT_EQ(DataReaderForm->SpectrumCombo->count(), 0);
  EXPECT_EQ(DataReaderForm->CountsLabel->text(), "Counts: -");
  EXPECT_EQ(IntegrateForm->IntegralLabel->text(), "Integral: -");
  EXPECT_FALSE(DataReaderShown());
}

TEST_F(InspectionFormsTest, ScreenshotOfTheReaderAtChannel300WithTheIntegrationBounds) {
  QWidget owner;
  ShowDataReaderForm(*Chart, &owner);
  // With an owner the window is a tool window, which stays above the main window instead of hiding
  // behind it.
  EXPECT_TRUE(DataReaderForm->windowFlags().testFlag(Qt::Tool));
  Type(*DataReaderForm->ChannelEdit, "300");
  ShowIntegrateForm(*Chart, &owner);
  Type(*IntegrateForm->FromEdit, "100");
  Type(*IntegrateForm->ToEdit, "700");
  // The marker's label is a text item among the other items of the chart, so they are searched for
  // one that begins with the counts.
  bool counts = false;
  for (int i = 0; i < Chart->itemCount(); ++i)
    if (auto* t = qobject_cast<QCPItemText*>(Chart->item(i)))
      counts = counts || t->text().startsWith("Counts:");
  EXPECT_TRUE(counts);
  Chart->replot();
  zorvik::test::SaveScreenshot(*Chart, "InspectionChart");
  zorvik::test::SaveScreenshot(*DataReaderForm, "DataReaderForm");
  zorvik::test::SaveScreenshot(*IntegrateForm, "IntegrateForm");
  ShowNearestElementForm(*Chart, &owner);
  Type(*NearestElementForm->ChannelEdit, "300");
  zorvik::test::SaveScreenshot(*NearestElementForm, "NearestElementForm");
  // The owner is a local widget and would delete its child windows when the test ends, before
  // TearDown runs. Freeing them here avoids a second deletion. TearDown then calls the same
  // function with no windows left, which it has to bear.
  FreeInspectionForms();  // before their owner
}

}  // namespace
