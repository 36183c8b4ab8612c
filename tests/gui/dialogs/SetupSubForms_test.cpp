// The sub-dialogs of the experiment dialog driven through their controls:
// individual calibrations and resolutions per ion species, and the shape
// of the beam's energy spread.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "core/IonState.h"
#include "gui/dialogs/CalibrationForm.h"
#include "gui/dialogs/ESpreadForm.h"
#include "gui/dialogs/EnergySpread.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/ResolutionForm.h"
#include "gui/main/Edits.h"
#include "simulation/ValidateSetup.h"
#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/SetupTestSupport.h"

namespace {

using namespace zorvik::gui;
using zorvik::gui::TNumEdit;

// Checks how three sub-dialogs carry typed values into the setup that the fixture owns. A test
// seeds TheSetup or TheCalc, calls Show to load the dialog and empty the recorders, then enters
// texts and presses a button. A text committed with Return reaches the model at once, and OK then
// validates: it closes the dialog, or keeps it open and reports through Boxes. Cancel has to undo
// what was already written and announces that to Receiver with one change message. Seeding comes
// before Show because the dialog object already exists when a test body starts.
void Enter(TEdit* Edit, const QString& Text) {
  Edit->setFocus();
  Edit->selectAll();
  // The keys replace the old text only because it is selected. An empty Text sends no key, so the
  // old text would stay.
  QTest::keyClicks(Edit, Text);
  // Return commits the text without waiting for the focus to leave, so the model can be checked
  // right after the call.
  QTest::keyClick(Edit, Qt::Key_Return);
}

// Common fixture for a dialog type that can be built without arguments and has an OKButton. The
// dialog lives strictly inside the time in which the global pointers lead to the test's own
// objects.
template <class TForm>
class SubFormTest : public zorvik::test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // Built after the base class has redirected the globals, since the dialog works on the setup
    // behind them.
    Form = std::make_unique<TForm>();
  }
  void TearDown() override {
    // The dialog goes first, while the globals still point to the test's objects; the base class
    // puts the old ones back afterwards.
    Form.reset();
    SetupTest::TearDown();
  }
  // The assertion leaves only this helper when it fails. The calling test goes on, with the
  // recorders not emptied.
  void Show() {
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // Drops whatever building and showing the dialog posted or reported, so that the exact lists
    // compared later hold only what the test caused.
    Receiver.Take();
    Boxes.Clear();
  }
  void ClickOK() { QTest::mouseClick(Form->OKButton, Qt::LeftButton); }

  std::unique_ptr<TForm> Form;
};

// --- Calibration

class CalibrationFormTest : public SubFormTest<TCalibrationForm> {
 protected:
  // Row i: element, offset, energy per channel, quadratic term.
  void Row(int i, const char* Element, const char* b, const char* a, const char* c) {
    // Rows count from 1. Callers enter the number of species first, so that row i is shown and can
    // take the focus.
    TCalibrationInput& row = *Form->CalibrationInput[i];
    Enter(row.ElementEdit, Element);
    Enter(row.CalibbEdit, b);
    Enter(row.CalibaEdit, a);
    Enter(row.CalibcEdit, c);
  }
  TCalibration& Cal() { return TheSetup.Calibration; }
};

// Rows 1 and 3 both name silicon. Both write to entry 14, so the values of row 3 (a 3, b 20)
// replace those of row 1 (a 2.5, b 10).
TEST_F(CalibrationFormTest, RowsBecomeIndividualCalibrationsLaterRowWins) {
  Show();
  EXPECT_EQ(Form->windowTitle(), "Energy Calibration");
  EXPECT_EQ(Form->NumIonsEdit->text(), "0");
  Enter(Form->NumIonsEdit, "3");
  EXPECT_TRUE(Form->CalibrationInput[3]->ElementEdit->isVisible());
  EXPECT_FALSE(Form->CalibrationInput[4]->ElementEdit->isVisible());
  Row(1, "si", "10", "2.5", "0");
  Row(2, "H", "1", "1.5", "0.001");
  Row(3, "Si", "20", "3", "0");
  // The element name is brought to its usual spelling on commit, so "si" and "Si" meet in the same
  // entry.
  EXPECT_EQ(Form->CalibrationInput[1]->ElementEdit->text(), "Si");
  EXPECT_EQ(Form->CalibrationInput[1]->CalibaEdit->text(), "2.5000");
  EXPECT_TRUE(Cal().UseElementCalibration[14]);
  EXPECT_TRUE(Cal().UseElementCalibration[1]);
  // Counts elements and not rows: three rows, but only Z 14 and Z 1 are flagged.
  EXPECT_EQ(Cal().NumCalibration(), 2);
  EXPECT_EQ(Cal().ElementCalibration[14].a, 3);
  EXPECT_EQ(Cal().ElementCalibration[14].b, 20);
  // a_1 holds the inverse of a and has to follow each change of it, here from 3 to 1/3.
  EXPECT_EQ(Cal().ElementCalibration[14].a_1, 1.0 / 3);
  EXPECT_EQ(Cal().ElementCalibration[1].c, 0.001);
  // The default is untouched.
  EXPECT_EQ(Cal().Geta(), 2);
  zorvik::test::SaveScreenshot(*Form, "CalibrationForm");
  ClickOK();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Boxes.Boxes().empty());
  // OK posts nothing.
  EXPECT_TRUE(Receiver.Take().empty());
}

TEST_F(CalibrationFormTest, NoSpeciesClearsEveryIndividualCalibration) {
  Cal().UseElementCalibration[14] = true;
  // The values are a, b, c and a_1 in this order; a_1 must be given as 1/a, here 1/5 = 0.2.
  Cal().ElementCalibration[14] = {5, 6, 7, 0.2};
  Cal().UseElementCalibration[0] = true;
  Show();
  EXPECT_EQ(Form->NumIonsEdit->text(), "2");
  // Rows are filled in ascending Z and not in the order the flags were set. Z 0 is a valid entry
  // too and appears as "nn".
  EXPECT_EQ(Form->CalibrationInput[1]->ElementEdit->text(), "nn");
  EXPECT_EQ(Form->CalibrationInput[2]->ElementEdit->text(), "Si");
  Enter(Form->NumIonsEdit, "0");
  ClickOK();
  EXPECT_FALSE(Form->isVisible());
  // Clearing a flag is not enough: each entry, from Z 0 up to and including MaxCalibrationZ, must
  // also hold the default again. The fixture sets that to a 2 and b 50, which gives a_1 = 1/2.
  for (int z = 0; z <= MaxCalibrationZ; ++z) {
    EXPECT_FALSE(Cal().UseElementCalibration[z]) << z;
    EXPECT_EQ(Cal().ElementCalibration[z].a, 2) << z;
    EXPECT_EQ(Cal().ElementCalibration[z].b, 50) << z;
    EXPECT_EQ(Cal().ElementCalibration[z].a_1, 0.5) << z;
  }
}

TEST_F(CalibrationFormTest, SmallQuadraticTermSurvivesShowAndOK) {
  Cal().UseElementCalibration[14] = true;
  Cal().ElementCalibration[14] = {1.25, 3, 1.5e-6, 0.8};
  Show();
  // With four fixed decimals 1.5e-6 would read 0.0000, and the term would be lost if that text
  // were read back. The exponent form keeps it.
  EXPECT_EQ(Form->CalibrationInput[1]->CalibcEdit->text(), "1.5000E-06");
  ClickOK();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Cal().ElementCalibration[14].c, 1.5e-6);
  EXPECT_EQ(Cal().ElementCalibration[14].a, 1.25);
  EXPECT_EQ(Cal().ElementCalibration[14].b, 3);
}

// Zero has no inverse, so a becomes 0 while a_1 keeps 1/2 from the default a of 2. OK accepts 0;
// the refusal starts below it.
TEST_F(CalibrationFormTest, ZeroEnergyPerChannelPassesAndKeepsTheDefaultsInverse) {
  Show();
  Enter(Form->NumIonsEdit, "1");
  Row(1, "He", "0", "0", "0");
  EXPECT_EQ(Cal().ElementCalibration[2].a, 0);
  EXPECT_EQ(Cal().ElementCalibration[2].a_1, 0.5);
  ClickOK();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(CalibrationFormTest, OKRefusesUnknownElementsAndNegativeEnergyPerChannel) {
  Show();
  Enter(Form->NumIonsEdit, "1");
  Row(1, "Qx", "0", "1", "0");
  // An unknown name is replaced by "XX", which belongs to no element, so no flag is set and the
  // count stays 0.
  EXPECT_EQ(Form->CalibrationInput[1]->ElementEdit->text(), "XX");
  EXPECT_EQ(Cal().NumCalibration(), 0);
  ClickOK();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The energy calibration is not valid:\r\nThe "
                                                 "unknown element XX may not be used."});
  // Emptied because the next comparison is with the whole list of boxes, not just the last one.
  Boxes.Clear();
  Row(1, "Si", "0", "-1", "0");
  ClickOK();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "The energy calibration is not valid:\r\nThe energy per channel for "
                            "at least one ion species is below 0."});
  // The value stays in the model until corrected.
  EXPECT_EQ(Cal().ElementCalibration[14].a, -1);
}

TEST_F(CalibrationFormTest, NumberOfSpeciesIsClampedToTheRows) {
  Show();
  Enter(Form->NumIonsEdit, "150");
  EXPECT_EQ(Form->NumIonsEdit->text(), "100");
  // The limit applies to the stored count as well as to the text; rows beyond 100 do not exist to
  // be shown.
  EXPECT_EQ(Form->NumElements, 100);
  // Asks whether the row is hidden within the form, whatever the scroll position, so row 100
  // counts as visible although it has to be scrolled to.
  EXPECT_TRUE(Form->CalibrationInput[100]->ElementEdit->isVisibleTo(Form.get()));
  QScrollBar* bar = Form->CalibrationScrollBox->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  Enter(Form->NumIonsEdit, "-5");
  EXPECT_EQ(Form->NumIonsEdit->text(), "0");
  EXPECT_FALSE(Form->CalibrationInput[1]->ElementEdit->isVisibleTo(Form.get()));
  // The scroll range follows the visible rows.
  EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(CalibrationFormTest, CancelRestoresCalibrationsAndFlags) {
  Cal().UseElementCalibration[14] = true;
  Cal().ElementCalibration[14] = {5, 6, 0, 0.2};
  // A copy taken before the dialog is shown, because the edits below write straight into the
  // setup.
  const TCalibration before = Cal();
  Show();
  Enter(Form->NumIonsEdit, "2");
  Row(1, "H", "1", "1", "0");
  Row(2, "Si", "1", "9", "0");
  // Makes sure the edits really reached the model; otherwise the checks after Cancel would pass
  // without anything having been restored.
  ASSERT_TRUE(Cal().UseElementCalibration[1]);
  Receiver.Take();
  QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Cal().UseElementCalibration, before.UseElementCalibration);
  EXPECT_EQ(Cal().ElementCalibration[14].a, 5);
  // Hydrogen had no calibration of its own. Its entry was overwritten with 1 and must return to
  // the default 2, not merely lose its flag.
  EXPECT_EQ(Cal().ElementCalibration[1].a, 2);
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].Msg, WM_SETUPCHANGE);
  EXPECT_EQ(posted[0].WParam, 0U);
}

TEST_F(CalibrationFormTest, HelpOpensTheGuide) {
  std::vector<std::pair<std::string, int>> opened;
  SetHelpOpener([&](const std::string& Name, int Number) { opened.emplace_back(Name, Number); });
  Show();
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);
  // The opener is global and refers to the local vector, so it must be removed before the test
  // returns.
  SetHelpOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"CalibrationForm", 1}}));
}

// --- Resolution

class ResolutionFormTest : public SubFormTest<TResolutionForm> {
 protected:
  TDetectorResolution& Res() { return TheSetup.SSDEnergyResolution; }
};

TEST_F(ResolutionFormTest, RowsOKAndCancel) {
  Show();
  EXPECT_EQ(Form->windowTitle(), "Detector Resolution");
  Enter(Form->NumIonsEdit, "2");
  Enter(Form->ResolutionInput[1]->ElementEdit, "H");
  Enter(Form->ResolutionInput[1]->ResolutionEdit, "12");
  Enter(Form->ResolutionInput[2]->ElementEdit, "Li");
  Enter(Form->ResolutionInput[2]->ResolutionEdit, "25");
  EXPECT_TRUE(Res().UseElementResolution[1]);
  EXPECT_EQ(Res().ElementResolution[1].FWHM(), 12);
  EXPECT_EQ(Res().ElementResolution[3].FWHM(), 25);
  // Silicon has no row and keeps the fixture's default of 15.
  EXPECT_EQ(Res().ElementResolution[14].FWHM(), 15);
  EXPECT_EQ(Form->ResolutionInput[2]->ResolutionEdit->text(), "25.000");
  zorvik::test::SaveScreenshot(*Form, "ResolutionForm");

  Enter(Form->ResolutionInput[2]->ResolutionEdit, "-2");
  ClickOK();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "The detector resolution for at least one ion species is below "
                            "0.\r\nThe detector resolution must be equal or above 0."});
  Boxes.Clear();
  // Renaming row 2 leaves the element message as the only one; the complaint about the width of -2
  // does not come again.
  Enter(Form->ResolutionInput[2]->ElementEdit, "Qx");
  ClickOK();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The unknown element XX may not be used."});

  Receiver.Take();
  QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  // No flag was set before the dialog was shown, so Cancel must clear the flags of both rows, and
  // hydrogen goes back from 12 to 15.
  for (int z = 0; z <= MaxCalibrationZ; ++z) EXPECT_FALSE(Res().UseElementResolution[z]) << z;
  EXPECT_EQ(Res().ElementResolution[1].FWHM(), 15);
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].WParam, 0U);
}

// Only flagged elements get a row. The width then passes through the text "11.000" and OK without
// changing.
TEST_F(ResolutionFormTest, ShownRowsComeFromTheFlags) {
  Res().UseElementResolution[14] = true;
  Res().ElementResolution[14].SetFWHM(11);
  Show();
  EXPECT_EQ(Form->NumIonsEdit->text(), "1");
  EXPECT_EQ(Form->ResolutionInput[1]->ElementEdit->text(), "Si");
  EXPECT_EQ(Form->ResolutionInput[1]->ResolutionEdit->text(), "11.000");
  ClickOK();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Res().ElementResolution[14].FWHM(), 11);
  EXPECT_EQ(Res().NumResolution(), 1);
}

// --- Energy spread

class ESpreadFormTest : public SubFormTest<TESpreadForm> {
 protected:
  // Goes through click so that the button's clicked signal is emitted as for a user. It has no
  // effect on a disabled button.
  void Click(int Index) { Form->ShapeButtons->button(Index)->click(); }
  TaGauss& Spread() { return TheSetup.BeamSpread; }
};

TEST_F(ESpreadFormTest, AsymmetricWidthsThenGaussianKeepsTheFWHM) {
  // Decides whether the shape can be chosen at all, and is therefore set before Show.
  TheCalc.StragglingShape = TStragglingShape::AsymmetricGaussian;
  Show();
  EXPECT_EQ(Form->windowTitle(), "Energy Spread");
  EXPECT_TRUE(Form->ShapeGroup->isEnabled());
  EXPECT_EQ(Form->Shape(), SpreadShape_Gaussian);
  EXPECT_FALSE(Form->HWHMUpEdit->isVisibleTo(Form.get()));
  Click(SpreadShape_Asymmetric);
  EXPECT_EQ(Form->HWHMLowLabel->text(), "Energy spread to low energy [keV HWHM]");
  EXPECT_TRUE(Form->HWHMUpEdit->isVisibleTo(Form.get()));
  Enter(Form->HWHMLowEdit, "2");
  Enter(Form->HWHMUpEdit, "4");
  // The spread is kept as slow and sup, not as half widths, so the values pass through a
  // conversion and are compared with a tolerance.
  EXPECT_NEAR(Spread().HWHMlow(), 2, 1e-9);
  EXPECT_NEAR(Spread().HWHMup(), 4, 1e-9);
  zorvik::test::SaveScreenshot(*Form, "ESpreadForm");
  Receiver.Take();
  Click(SpreadShape_Gaussian);
  EXPECT_EQ(Spread().slow, Spread().sup);
  // The two half widths add up to the full width, 2 + 4 = 6, which is then split evenly between
  // both sides.
  EXPECT_NEAR(Spread().FWHM(), 6, 1e-9);
  EXPECT_EQ(Form->HWHMLowLabel->text(), "Energy spread of incident beam [keV FWHM]");
  // The same edit changes its meaning with the shape: it held the lower half width 2 and now holds
  // the full width 6.
  EXPECT_EQ(Form->HWHMLowEdit->text(), "6.000");
  EXPECT_FALSE(Form->HWHMUpEdit->isVisibleTo(Form.get()));
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].WParam, 0U);
  ClickOK();
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(ESpreadFormTest, GaussianStragglingDisablesTheShape) {
  TheCalc.StragglingShape = TStragglingShape::Gaussian;
  Show();
  EXPECT_FALSE(Form->ShapeGroup->isEnabled());
  // A Gaussian width is a FWHM.
  Enter(Form->HWHMLowEdit, "5");
  EXPECT_NEAR(Spread().FWHM(), 5, 1e-9);
  EXPECT_EQ(Spread().slow, Spread().sup);
}

TEST_F(ESpreadFormTest, NegativeHalfWidthIsReportedAndStoredAsZero) {
  TheCalc.StragglingShape = TStragglingShape::AsymmetricGaussian;
  // Unequal sides, slow 1 and sup 3, make the dialog open with the asymmetric shape.
  Spread().SetEqual(1.0, 3.0);
  Show();
  EXPECT_EQ(Form->Shape(), SpreadShape_Asymmetric);
  // Called only to fill WarningItem with the text for this value. It is copied before the edit is
  // committed, as validating there may write the item again.
  TValidateSetup::IsValidBeamSpreadLow(-1);
  const std::string expected = TValidate::WarningItem.Details;
  Enter(Form->HWHMLowEdit, "-1");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
  EXPECT_EQ(Spread().slow, 0);
  EXPECT_EQ(Spread().sup, 3);
  EXPECT_EQ(Form->HWHMLowEdit->text(), "0.000");
}

TEST_F(ESpreadFormTest, CancelRestoresTheSpread) {
  TheCalc.StragglingShape = TStragglingShape::AsymmetricGaussian;
  Spread().SetEqual(100.0, 1.0, 1.5);
  Show();
  Enter(Form->HWHMLowEdit, "7");
  Enter(Form->HWHMUpEdit, "8");
  Click(SpreadShape_Gaussian);
  // No edit of the dialog was used for this value. Changing it directly shows that Cancel restores
  // the whole spread and not just the two widths.
  Spread().E0 = 5;
  Receiver.Take();
  QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Spread().E0, 100);
  EXPECT_EQ(Spread().slow, 1);
  EXPECT_EQ(Spread().sup, 1.5);
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].WParam, 0U);
}

TEST_F(ESpreadFormTest, HelpOpensTheGuideLikeItsSiblings) {
  std::vector<std::pair<std::string, int>> opened;
  SetHelpOpener([&](const std::string& Name, int Number) { opened.emplace_back(Name, Number); });
  Show();
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);
  SetHelpOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"ESpreadForm", 1}}));
}

}  // namespace
