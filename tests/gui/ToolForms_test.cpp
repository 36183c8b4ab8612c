// The smoothing, chi-square, resize, write-data and density windows driven
// on the offscreen platform: typed entries, the model globals they change,
// the change messages they send or post and the texts shown.

#include "gui/main/ToolForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/Startup.h"
#include "gui/main/Chi2Form.h"
#include "gui/main/ConversionForm.h"
#include "gui/main/Edits.h"
#include "gui/main/Help.h"
#include "gui/main/Messages.h"
#include "gui/main/RegionInput.h"
#include "gui/main/ResizeForm.h"
#include "gui/main/WriteDataForm.h"
#include "gui/main/SmoothForm.h"
#include "gui/main/ToolWidgets.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// Records every message it receives.
class TReceiver : public QObject {
 public:
  // Kept in order of arrival; tests clear it before a step so that the count belongs to that step
  // alone.
  std::vector<TMessage> Received;
  // Registering as the main form makes this object the target of the windows' messages; the
  // destructor withdraws it so that no dangling pointer stays behind.
  TReceiver() { SetMainFormHandle(this); }
  ~TReceiver() override { SetMainFormHandle(nullptr); }

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() != TAppMessageEvent::EventType()) return QObject::event(Event);
    // The type check above makes the cast valid. The message is copied because the event does not
    // outlive its delivery.
    Received.push_back(static_cast<TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

class ToolFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    HelpInitialization();
    // Stands in for the help viewer: it notes the arguments and reports success. It captures the
    // fixture, so TearDown has to remove it before the fixture is gone.
    SetViewerStarter([this](const std::string&, const std::vector<std::string>& Args, int& Error) {
      Starts.push_back(Args);
      Error = 0;
      return true;
    });
  }
  void TearDown() override {
    // The windows go first, while the help and the program globals still exist. The global
    // pointers must be null afterwards, or the next test would meet deleted windows.
    FreeSpectrumToolForms();
    EXPECT_EQ(SmoothForm, nullptr);
    EXPECT_EQ(Chi2Form, nullptr);
    EXPECT_EQ(ConversionForm, nullptr);
    SetViewerStarter(nullptr);
    HelpFinalization();
    ZorvikShutdown();
  }
  // Goes through real key events, since setting the text in code would not commit it; the Return
  // key makes the window take the entry.
  static void Type(TEdit& Edit, const QString& Text) {
    Edit.clear();
    QTest::keyClicks(&Edit, Text);
    QTest::keyClick(&Edit, Qt::Key_Return);
  }
  static QString Q(const std::string& S) { return QString::fromStdString(S); }

  // A fixture member, so it exists before SetUp and is destroyed after TearDown, outliving the
  // windows that send to it.
  TReceiver Receiver;
  std::vector<std::vector<std::string>> Starts;
};

TEST_F(ToolFormsTest, TheSmoothingWidthIsOddAndEachChangeIsSent) {
  ShowSmoothForm(nullptr);
  TSmoothForm& form = *SmoothForm;
  EXPECT_EQ(form.windowTitle(), "Smoothing of Experimental Data");
  EXPECT_EQ(SmoothWindowWidth, 5);
  EXPECT_EQ(form.WindowWidthEdit->text(), "5");
  EXPECT_EQ(form.UpDown->Min(), 3);
  EXPECT_EQ(form.UpDown->Max(), 8192);
  // An even entry goes up to the next odd number, so 4 gives 5. Entries outside the range are
  // limited: 2 gives 3, and 10000 gives 8193, as if cut to 8192 and then made odd.
  for (auto [entry, width] : {std::pair{"4", 5}, {"2", 3}, {"10000", 8193}}) {
    Receiver.Received.clear();
    Type(*form.WindowWidthEdit, entry);
    EXPECT_EQ(SmoothWindowWidth, width) << entry;
    EXPECT_EQ(form.WindowWidthEdit->text(), QString::number(width));
    // Sent: delivered before the edit returns.
    ASSERT_EQ(Receiver.Received.size(), 1u);
    EXPECT_EQ(Receiver.Received[0].Msg, WM_SMOOTHCHANGE);
    EXPECT_EQ(Receiver.Received[0].WParam, 2u);
    EXPECT_EQ(Receiver.Received[0].Sender, &form);
  }
  // The buttons step by 2 and refuse a step that leaves 3 to 8192. From 8191 the next value would
  // be 8193, so the width stays, although typing can reach 8193. From 3 a step down is refused in
  // the same way.
  Type(*form.WindowWidthEdit, "8191");
  QTest::mouseClick(form.UpDown->UpButton, Qt::LeftButton);
  EXPECT_EQ(SmoothWindowWidth, 8191);
  Type(*form.WindowWidthEdit, "3");
  QTest::mouseClick(form.UpDown->DownButton, Qt::LeftButton);
  EXPECT_EQ(SmoothWindowWidth, 3);
  Receiver.Received.clear();
  QTest::mouseClick(form.UpDown->UpButton, Qt::LeftButton);
  EXPECT_EQ(SmoothWindowWidth, 5);
  EXPECT_EQ(form.WindowWidthEdit->text(), "5");
  ASSERT_EQ(Receiver.Received.size(), 1u);
  EXPECT_EQ(Receiver.Received[0].WParam, 2u);

  Receiver.Received.clear();
  QTest::mouseClick(form.ShowSmoothedSpectrumCheck, Qt::LeftButton);
  EXPECT_TRUE(form.ShowSmoothedSpectrumCheck->isChecked());
  ASSERT_EQ(Receiver.Received.size(), 1u);
  // WParam tells the receiver what changed: 1 for the check box, 2 for the width.
  EXPECT_EQ(Receiver.Received[0].WParam, 1u);
  EXPECT_EQ(Receiver.Received[0].Sender, &form);

  // The echo of its own message does not refill the window; another's does.
  SmoothWindowWidth = 21;
  // The global was set to 21 behind the window's back, so the edit still shows 5. The Sender field
  // decides whether the window reads the global again.
  form.ProcessAppMessage({WM_SMOOTHCHANGE, 2, &form, {}});
  EXPECT_EQ(form.WindowWidthEdit->text(), "5");
  form.ProcessAppMessage({WM_SMOOTHCHANGE, 2, &Receiver, {}});
  EXPECT_EQ(form.WindowWidthEdit->text(), "21");
  zorvik::test::SaveScreenshot(form, "SmoothForm");
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ToolFormsTest, ChiSquareRegionsAreClampedOrderedOnOKAndRestoredOnCancel) {
  ShowChi2Form(nullptr);
  TChi2Form& form = *Chi2Form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("\u03A7\u00B2 evaluation"));
  // Regions and their rows count from 1, so element 0 is skipped. Rows are stacked with a gap of
  // 4: the first starts at 4, the second at its height plus 8.
  for (int i = 1; i <= MaxRegions; ++i) {
    const TRegionInput& row = *form.RegionInput[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.RegionNumber(), i);
    EXPECT_EQ(row.Top(), (row.Height() + 4) * (i - 1) + 4);
  }
  // Only as many rows show as there are regions, here one.
  EXPECT_TRUE(form.RegionInput[1]->Visible());
  EXPECT_FALSE(form.RegionInput[2]->Visible());

  Type(*form.NumRegionsEdit, "0");
  EXPECT_EQ(Regions->NumRegions(), 1);
  EXPECT_EQ(form.NumRegionsEdit->text(), "1");
  // This window posts its messages instead of sending them, so nothing arrives until the queue is
  // flushed.
  QCoreApplication::sendPostedEvents(&Receiver);
  ASSERT_EQ(Receiver.Received.size(), 1u);
  EXPECT_EQ(Receiver.Received[0].Msg, WM_CHI2CHANGE);
  EXPECT_EQ(Receiver.Received[0].WParam, 1u);
  EXPECT_EQ(Receiver.Received[0].Sender, &form);

  Type(*form.NumRegionsEdit, "2");
  EXPECT_TRUE(form.RegionInput[2]->Visible());
  Type(*form.RegionInput[2]->ChanMinEdit, "500");
  Type(*form.RegionInput[2]->ChanMaxEdit, "100");
  // A reversed pair stays as typed while the window is open. Ordering it at once would move
  // numbers between the edits while the user is still typing.
  EXPECT_EQ(Regions->Region[2].MinChannel(), 500);
  EXPECT_EQ(Regions->Region[2].MaxChannel(), 100);
  Type(*form.RegionInput[1]->ChanMaxEdit, "9000");
  EXPECT_EQ(Regions->Region[1].MaxChannel(), 8192);
  // Delivers what the edits above have queued before the list is cleared; otherwise those messages
  // would be counted with the button click.
  QCoreApplication::sendPostedEvents(&Receiver);
  Receiver.Received.clear();
  QTest::mouseClick(form.Chi2MethodButtons->button(1), Qt::LeftButton);
  EXPECT_EQ(Regions->Chi2Evaluation, Chi2Evaluation_Integrals);
  QCoreApplication::sendPostedEvents(&Receiver);
  ASSERT_EQ(Receiver.Received.size(), 1u);
  // A change of method carries 2, a change of the regions 1.
  EXPECT_EQ(Receiver.Received[0].WParam, 2u);
  zorvik::test::SaveScreenshot(form, "Chi2Form");

  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  // OK swaps the reversed pair, so 500 and 100 become 100 and 500.
  EXPECT_EQ(Regions->Region[2].MinChannel(), 100);
  EXPECT_EQ(Regions->Region[2].MaxChannel(), 500);

  // Shown again: edits, then Cancel restores regions and method as shown.
  ShowChi2Form(nullptr);
  Type(*form.NumRegionsEdit, "5");
  Type(*form.RegionInput[1]->ChanMinEdit, "33");
  QTest::mouseClick(form.Chi2MethodButtons->button(0), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(&Receiver);
  Receiver.Received.clear();
  // Cancel goes back to the state at the second showing, not the first: two regions, the ordered
  // 100 to 500 and the integral method.
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Regions->NumRegions(), 2);
  EXPECT_EQ(Regions->Region[1].MinChannel(), 0);
  EXPECT_EQ(Regions->Region[2].MaxChannel(), 500);
  EXPECT_EQ(Regions->Chi2Evaluation, Chi2Evaluation_Integrals);
  EXPECT_EQ(form.NumRegionsEdit->text(), "2");
  EXPECT_TRUE(form.Chi2MethodButtons->button(1)->isChecked());
  QCoreApplication::sendPostedEvents(&Receiver);
  // One message with WParam 1 covers the whole restoration, even though the method changes back
  // too.
  ASSERT_EQ(Receiver.Received.size(), 1u);
  EXPECT_EQ(Receiver.Received[0].Msg, WM_CHI2CHANGE);
  EXPECT_EQ(Receiver.Received[0].WParam, 1u);

  QTest::mouseClick(form.HelpButton, Qt::LeftButton);
  EXPECT_EQ(Starts.size(), 1u);
}

TEST_F(ToolFormsTest, ResizeFallsBackToTheCurrentCountAndReturnsItsResult) {
  TResizeForm form;
  form.NumChannels = 2048;
  form.NumChannelsNew = 2048;
  int result = pf::mrNone;
  // ShowModal blocks in its own event loop, so the steps are queued beforehand and run once it is
  // up. The OK click at their end lets ShowModal return.
  QTimer::singleShot(0, &form, [&] {
    EXPECT_EQ(form.SpectrumSizeLabel->text(), "Current number of channels: 2048");
    Type(*form.ChannelEdit, "1024");
    EXPECT_EQ(form.NumChannelsNew, 1024);
    Type(*form.ChannelEdit, "0");
    // An entry of 0 falls back to the current count of 2048, not to the 1024 typed just before.
    EXPECT_EQ(form.NumChannelsNew, 2048);
    EXPECT_EQ(form.ChannelEdit->text(), "2048");
    QTest::mouseClick(form.ResizeCalibrationCheck, Qt::LeftButton);
    zorvik::test::SaveScreenshot(form, "ResizeForm");
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
  });
  result = form.ShowModal();
  EXPECT_EQ(result, pf::mrOk);
  EXPECT_TRUE(form.ResizeCalibrationCheck->isChecked());
  EXPECT_EQ(form.windowTitle(), "Resize experimental spectrum");
}

TEST_F(ToolFormsTest, WriteDataDefaultsAndResults) {
  TWriteDataForm form;
  EXPECT_EQ(form.windowTitle(), "Write which Data?");
  EXPECT_TRUE(form.WriteChannelNumbers());
  EXPECT_TRUE(form.WriteEnergies());
  EXPECT_TRUE(form.WriteExpData());
  EXPECT_FALSE(form.WriteSmoothData());
  EXPECT_TRUE(form.WriteSimData());
  EXPECT_TRUE(form.WriteElementData());
  EXPECT_FALSE(form.WritePileupData());
  EXPECT_EQ(form.Checks[5]->text(), "Simulated data (elements/isotopes)");
  // The check box itself holds the setting, so the setter shows up directly in Checks[6].
  form.SetWritePileupData(true);
  EXPECT_TRUE(form.Checks[6]->isChecked());
  QTimer::singleShot(0, &form, [&] {
    QTest::mouseClick(form.Checks[0], Qt::LeftButton);
    zorvik::test::SaveScreenshot(form, "WriteDataForm");
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  });
  EXPECT_EQ(form.ShowModal(), pf::mrCancel);
  // Cancel only sets the result. The box clicked before it stays cleared, so a caller must look at
  // the result before using the settings.
  EXPECT_FALSE(form.WriteChannelNumbers());
  // Help leaves the window open, so it has to be closed here; closing it that way counts as
  // Cancel.
  QTimer::singleShot(0, &form, [&] {
    QTest::mouseClick(form.HelpButton, Qt::LeftButton);
    form.close();
  });
  EXPECT_EQ(form.ShowModal(), pf::mrCancel);
  EXPECT_EQ(Starts.size(), 1u);
}

TEST_F(ToolFormsTest, TheDensityWindowConvertsForItsOwnElement) {
  ShowConversionForm(nullptr);
  TConversionForm& form = *ConversionForm;
  EXPECT_EQ(form.windowTitle(), "Density Conversions");
  EXPECT_EQ(form.ElementEdit->text(), "XX");
  // Without an element the atom density is zero, and the label shows 0 instead of the result of a
  // division by zero.
  EXPECT_EQ(form.ConversionLabel1b->text(), Q("= " + FloatToStrX(4, 0) + " nm"));

  // Keyboard focus needs an active window, so this comes before setFocus.
  QApplication::setActiveWindow(&form);
  form.ElementEdit->setFocus();
  ASSERT_TRUE(form.ElementEdit->hasFocus());
  Type(*form.ElementEdit, "Au");
  EXPECT_TRUE(form.ElementEdit->hasFocus());  // Enter takes the name in place
  const TElement& au = *ListOfElements->Entry(79);
  // Atoms per cm³ are density times Avogadro's number over molar mass; for gold about 19.3 *
  // 6.022e23 / 197 = 5.9e22.
  const double n = au.Rho * 6.02214076e23 / au.M;
  EXPECT_EQ(form.Element->Name, "Au");
  EXPECT_EQ(form.DensityEdit->text(), Q(FloatToStrX(3, au.Rho)));
  EXPECT_EQ(form.RhoAtomValue->text(), Q(FloatToStrX(3, n)));
  // 1e15 atoms/cm² divided by n is a thickness in cm, and 1e7 nm per cm makes it 1e22 / n, about
  // 0.17 nm for gold.
  EXPECT_EQ(form.ConversionLabel1b->text(), Q("= " + FloatToStrX(4, 1e22 / n) + " nm"));
  // The mass of 1e15 atoms is M * 1e15 / 6.022e23 g; the factor 1e9 to ng gives the 1e24, about
  // 327 ng/cm² for gold.
  EXPECT_EQ(form.ConversionLabel2->text(),
            Q("= " + FloatToStrX(3, au.M * 1e24 / 6.02214076e23) + " ng/cm\u00B2"));
  EXPECT_EQ(form.ConversionLabel1->text(), QString::fromUtf8("10\u00B9\u2075 atoms/cm\u00B2"));
  zorvik::test::SaveScreenshot(form, "ConversionForm");

  // A typed density changes only the window's own element; the atom density follows from it with
  // the unchanged molar mass.
  Type(*form.DensityEdit, "9.65");
  EXPECT_DOUBLE_EQ(form.Element->Rho, 9.65);
  EXPECT_EQ(form.RhoAtomValue->text(), Q(FloatToStrX(3, 9.65 * 6.02214076e23 / au.M)));
  // The target's gold is not the window's.
  EXPECT_NE(ListOfElements->Entry(79)->Rho, 9.65);

  // An unknown symbol resets the window to XX, and the values of the previous element must not
  // stay visible.
  Type(*form.ElementEdit, "Qq");
  EXPECT_EQ(form.ElementEdit->text(), "XX");
  EXPECT_EQ(form.RhoAtomValue->text(), Q(FloatToStrX(3, 0)));
  EXPECT_EQ(form.ConversionLabel1b->text(), Q("= " + FloatToStrX(4, 0) + " nm"));
  EXPECT_EQ(form.ConversionLabel2->text(), Q("= " + FloatToStrX(3, 0) + " ng/cm\u00B2"));
}

}  // namespace
