// The window "Setup: Experiment" driven through its controls: typed values
// with their messages and change bits, the incident-particle group, the
// enable rules, OK and Cancel, the file menu and the sub-dialogs' buttons.

#include "gui/dialogs/SetupExperimentForm.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/IonState.h"
#include "gui/dialogs/CalibrationForm.h"
#include "gui/dialogs/ESpreadForm.h"
#include "gui/dialogs/FileNameAsker.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/IncidentParticle.h"
#include "gui/dialogs/Registration.h"
#include "gui/dialogs/ResolutionForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Edits.h"
#include "simulation/ValidateSetup.h"
#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/SetupTestSupport.h"

namespace {

using namespace zorvik::gui;
using zorvik::gui::TNumEdit;
using zorvik::test::kPi;
namespace pf = zorvik::platform;

// Message and WParam must both match, so posts with other change bits are not counted.
int Count(const std::vector<TMessage>& Messages, unsigned Msg, std::uintptr_t What) {
  int n = 0;
  for (const TMessage& m : Messages) n += m.Msg == Msg && m.WParam == What ? 1 : 0;
  return n;
}

// Each test gets a newly shown dialog on top of the state that SetupTest prepares. The tests type
// and click as a user would, then look at the global model, the recorded boxes and the messages
// caught by Receiver.
class SetupExperimentFormTest : public zorvik::test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    Form = &GetSetupExperimentForm();
    Show();
  }
  void TearDown() override {
    // The asker set by Answer captures this fixture, so it has to go before the fixture does. The
    // form is freed next, while the base class's environment is still in place.
    SetFileNameAsker(nullptr);
    FreeSetupExperimentForm();
    SetupTest::TearDown();
  }
  void Show() {
    Form->show();
    QApplication::setActiveWindow(Form);
    // The edits commit when they lose the focus, and keyboard focus needs an active window;
    // without this wait the typed keys could get lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    // Drops what was posted up to now, so that a test sees only the messages of its own actions.
    Receiver.Take();
  }

  // Types Text into the edit and presses Enter, as a user confirms it.
  static void Enter(TEdit* Edit, const QString& Text) {
    Edit->setFocus();
    // Selecting everything makes the typed keys replace the old text instead of adding to it.
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);
  }
  // The ids in the button group are the IncIon constants, so a constant can be passed directly.
  void ClickItem(int Index) { Form->IncIonButtons->button(Index)->click(); }
  // The file dialogs answer with Name and filter index Index.
  void Answer(const std::string& Name, int Index) {
    SetFileNameAsker([this, Name, Index](TFileNameRequest& Request) {
      // The request is stored before the filter index is overwritten, so Requests holds what the
      // dialog asked for and not the answer. Name and Index are captured by value because the
      // asker runs after Answer has returned.
      Requests.push_back(Request);
      Request.FilterIndex = Index;
      return Name;
    });
  }

  TSetupExperimentForm* Form = nullptr;
  std::vector<TFileNameRequest> Requests;
};

TEST_F(SetupExperimentFormTest, DesignAndShownValues) {
  EXPECT_EQ(Form->windowTitle(), "Setup: Experiment");
  EXPECT_EQ(Form->FileMenu->title(), "&File");
  EXPECT_EQ(Form->SaveAsDefaultItem->text(), "Save as &default");
  EXPECT_EQ(Form->SaveSetupAsItem->text(), "&Save setup as...");
  EXPECT_EQ(Form->ReadSetupItem->text(), "&Read setup...");
  EXPECT_EQ(Form->IncIonItemIndex(), IncIon_He4);
  // These texts also fix the number of decimals of each field: three for the energy, two for
  // angles, five for the energy per channel.
  EXPECT_EQ(Form->EnergyEdit->text(), "2000.000");
  EXPECT_EQ(Form->BetaEdit->text(), "15.00");
  EXPECT_EQ(Form->ThetaEdit->text(), "165.00");
  EXPECT_EQ(Form->EpChEdit->text(), "2.00000");
  EXPECT_EQ(Form->OffsetEdit->text(), "50.000");
  EXPECT_EQ(Form->ResolutionEdit->text(), "15.000");
  // The controls for another element are off because He4 is the chosen particle.
  EXPECT_FALSE(Form->OtherGroupBox->isEnabled());
  EXPECT_FALSE(Form->ElementOtherEdit->isEnabled());
  EXPECT_FALSE(Form->ComboBox1->isEnabled());
  zorvik::test::SaveScreenshot(*Form, "SetupExperimentForm");
}

// The rows run in order on one form and build on each other: 200 is folded to 360 - 200 = 160, and
// the refused 370 then has to bring back this 160.
TEST_F(SetupExperimentFormTest, TypedValuesAreStoredShownAndAnnounced) {
  struct TCase {
    TNumEdit* Edit;
    const char* Typed;
    const char* Shown;
    std::string Message;  // empty: no box
    // The change bits expected in the post: 2 for theta, 4 for the calibration fields, 0 for the
    // others. A refused value is posted too, with the same bits.
    int What;
  };
  TValidateSetup::IsValidBeta(370 * kPi / 180);
  // A failed check leaves its text in the shared WarningItem. It is copied at once because the
  // next check overwrites it; this way the test needs no message texts of its own.
  const std::string beta370 = TValidate::WarningItem.Details;
  TValidateSetup::IsValidE0(0.5, 2);
  const std::string energy05 = TValidate::WarningItem.Details;
  TValidateSetup::IsValidE0(1e308, 2);
  const std::string energy1e308 = TValidate::WarningItem.Details;
  const TCase cases[] = {
      {Form->BetaEdit, "200", "160.00", "", 0},
      // A value that fails its check: the box, and the last valid value back.
      {Form->BetaEdit, "370", "160.00", beta370, 0},
      {Form->BetaEdit, "180", "180.00", "", 0},
      {Form->ThetaEdit, "170", "170.00", "", 2},
      {Form->OffsetEdit, "-20", "-20.000", "", 4},
      {Form->EpChEdit, "3.5", "3.50000", "", 4},
      {Form->QuadEdit, "0.0001", "1.00000E-04", "", 4},
      {Form->EnergyEdit, "0.5", "2000.000", energy05, 0},
      {Form->EnergyEdit, "1e308", "2000.000", energy1e308, 0},
      {Form->EnergyEdit, "1500", "1500.000", "", 0},
      {Form->ESpreadEdit, "3", "3.000", "", 0},
      // Not a number: the box and the last accepted text.
      {Form->NdOEdit, "abc", "1.000E+12", "The input is not valid: A number is required", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    // Leaving the previous edit commits it again.
    c.Edit->setFocus();
    // Moving the focus made the previous edit post again. That message is thrown away, or the
    // count of exactly one below would fail.
    Receiver.Take();
    Boxes.Clear();
    Enter(c.Edit, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Edit->text().toStdString(), c.Shown);
    EXPECT_EQ(BoxTexts(),
              c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
    const std::vector<TMessage> posted = Receiver.Take();
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0].Msg, WM_SETUPCHANGE);
    EXPECT_EQ(posted[0].WParam, static_cast<std::uintptr_t>(c.What));
    EXPECT_EQ(posted[0].Sender, static_cast<const void*>(Form));
  }
  // Checks the model after the last row: angles are typed in degrees and stored in radians, so 180
  // becomes pi.
  EXPECT_NEAR(TheSetup.Beta(), kPi, 1e-12);
  EXPECT_NEAR(TheSetup.Theta(), 170 * kPi / 180, 1e-12);
  EXPECT_EQ(TheSetup.Calibration.Geta(), 3.5);
  EXPECT_EQ(TheSetup.E0, 1500);
  // The field shows a full width at half maximum and the model keeps standard deviations: 3 /
  // 2.35482 = 1.27398.
  EXPECT_NEAR(TheSetup.BeamSpread.slow, 1.27398270, 1e-8);
  EXPECT_EQ(TheSetup.BeamSpread.sup, TheSetup.BeamSpread.slow);
  // The text "abc" was refused, so the initial value is still there.
  EXPECT_EQ(TheSetup.NdO, 1e12);
}

TEST_F(SetupExperimentFormTest, OKRefusesTooLowEnergyOnceAndThenCloses) {
  // Hydrogen makes the atomic number 1, which the expected message below is built with.
  ClickItem(IncIon_H);
  TValidateSetup::IsValidE0(0.5, 1);
  const std::string expected = TValidate::WarningItem.Details;
  // The edit refuses the value when it is left: the box, the last valid value.
  Receiver.Take();
  Boxes.Clear();
  Enter(Form->EnergyEdit, "0.5");
  // Leaving the edit commits it once more, but it already shows the restored 2000.000, so no
  // second box appears. With the focus on OK, the click further down does not make the edit write
  // its own value over the 0.5 set directly in the model.
  Form->OKButton->setFocus();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
  EXPECT_EQ(TheSetup.E0, 2000);
  EXPECT_EQ(Form->EnergyEdit->text(), "2000.000");
  // A value the setup got otherwise is refused by OK; OK itself posts nothing.
  TheSetup.E0 = 0.5;
  Receiver.Take();
  Boxes.Clear();
  QTest::mouseClick(Form->OKButton, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
  // OK does more than refuse: it raises the energy to 1 and shows it. That is why the second click
  // finds a valid setup and closes the window.
  EXPECT_EQ(TheSetup.E0, 1);
  EXPECT_EQ(Form->EnergyEdit->text(), "1.000");
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Receiver.Take().empty());
  QTest::mouseClick(Form->OKButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  // Still the one box from the first click; the second added none.
  EXPECT_EQ(Boxes.Boxes().size(), 1U);
}

TEST_F(SetupExperimentFormTest, ParticleItemsOtherElementAndMassList) {
  ClickItem(IncIon_D);
  EXPECT_EQ(TheProjectile.Z, 1);
  // The isotopes are counted from 1 in order of mass, so Isotope[2] is deuterium for hydrogen and
  // He4 for helium.
  EXPECT_EQ(TheProjectile.M, Table.Element[1]->Isotope[2]->M());
  EXPECT_EQ(Count(Receiver.Take(), WM_SETUPCHANGE, 1), 1);
  ClickItem(IncIon_He4);
  EXPECT_EQ(TheProjectile.Z, 2);
  EXPECT_EQ(TheProjectile.M, Table.Element[2]->Isotope[2]->M());

  ClickItem(IncIon_Other);
  EXPECT_TRUE(Form->ElementOtherEdit->isEnabled());
  EXPECT_TRUE(Form->ComboBox1->isEnabled());
  EXPECT_TRUE(Form->MassLabel->isEnabled());
  Receiver.Take();
  Enter(Form->ElementOtherEdit, "Li");
  EXPECT_EQ(TheProjectile.Z, 3);
  // Typing an element selects its most abundant isotope, for lithium the one of mass 7, which is
  // the second entry of the mass list.
  EXPECT_EQ(TheProjectile.M, Table.IsotopeAbundantM(3));
  ASSERT_EQ(Form->ComboBox1->count(), 2);
  EXPECT_EQ(Form->ComboBox1->itemText(0), "6");
  EXPECT_EQ(Form->ComboBox1->itemText(1), "7");
  EXPECT_EQ(Form->ComboBox1->currentText(), "7");
  EXPECT_EQ(Count(Receiver.Take(), WM_SETUPCHANGE, 1), 1);
  // The mass list chooses the isotope.
  Form->ComboBox1->setFocus();
  // Key Up moves from entry 1 ("7") to entry 0 ("6"), and the projectile has to follow.
  QTest::keyClick(Form->ComboBox1, Qt::Key_Up);
  // Rounded because isotope masses are not whole numbers.
  EXPECT_EQ(std::nearbyint(TheProjectile.M), 6);

  // An unknown element is taken on leaving and refused by OK.
  Boxes.Clear();
  Enter(Form->ElementOtherEdit, "Qx");
  // The unknown symbol gives Z = -1 and the text "XX" without a box; the complaint comes only with
  // OK, which then keeps the window open.
  EXPECT_EQ(TheProjectile.Z, -1);
  EXPECT_EQ(Form->ElementOtherEdit->text(), "XX");
  EXPECT_TRUE(Boxes.Boxes().empty());
  QTest::mouseClick(Form->OKButton, Qt::LeftButton);
  EXPECT_EQ(Boxes.Boxes().size(), 1U);
  EXPECT_TRUE(Form->isVisible());

  ClickItem(IncIon_H);
  EXPECT_FALSE(Form->OtherGroupBox->isEnabled());
  EXPECT_FALSE(Form->ElementOtherLabel->isEnabled());
  EXPECT_FALSE(Form->ElementOtherEdit->isEnabled());
  EXPECT_FALSE(Form->ComboBox1->isEnabled());
}

TEST_F(SetupExperimentFormTest, ShowingKeepsMeanMassHydrogenAndPostsNothing) {
  // The form takes its values from the globals when it is shown, so they are changed while it is
  // hidden.
  Form->hide();
  TheProjectile.GetAtomData(1, true);
  const double mean = TheProjectile.M;
  // Guards the test itself: if the mean mass equalled that of the light isotope, a silent reload
  // of the isotope could not be noticed.
  ASSERT_NE(mean, Table.Element[1]->Isotope[1]->M());
  Show();
  EXPECT_EQ(Form->IncIonItemIndex(), IncIon_H);
  // Selecting the item "H" while showing must not run the load that a click on it would run.
  EXPECT_EQ(TheProjectile.M, mean);
  EXPECT_TRUE(Receiver.Take().empty());
}

TEST_F(SetupExperimentFormTest, EnableRulesFollowTheModel) {
  Form->hide();
  // Two different standard deviations cannot be edited as one number, so the field is disabled.
  TheSetup.BeamSpread.SetEqual(2.0, 4.0);
  Show();
  EXPECT_FALSE(Form->ESpreadEdit->isEnabled());
  // What is shown is the width of the mean deviation: (2 + 4) / 2 * 2.35482 equals 6 * 1.17741,
  // about 7.064.
  EXPECT_EQ(Form->ESpreadEdit->text().toStdString(), FloatToStrX(3, 6 * 1.177410022515));

  Form->hide();
  TheSetup.DetectorType = Detector_TOF;
  Show();
  EXPECT_FALSE(Form->ResolutionEdit->isEnabled());
  EXPECT_FALSE(Form->ResolutionButton->isEnabled());
  // A time-of-flight detector switches off only the resolution; the calibration can still be
  // edited.
  EXPECT_TRUE(Form->EpChEdit->isEnabled());

  Form->hide();
  // Back to the solid-state detector, so that the differences below come from the gamma-line mode
  // alone.
  TheSetup.DetectorType = Detector_SolidState;
  SimulationMode = TSimulationMode::GammaLines;
  Show();
  EXPECT_FALSE(Form->EpChEdit->isEnabled());
  EXPECT_FALSE(Form->CalibrationButton->isEnabled());
  EXPECT_FALSE(Form->OffsetLabel->isEnabled());
  EXPECT_TRUE(Form->ResolutionEdit->isEnabled());
  EXPECT_TRUE(Form->ResolutionButton->isEnabled());
}

TEST_F(SetupExperimentFormTest, CancelRestoresEverythingAndPostsOnce) {
  const std::string before = SetupText();
  Enter(Form->EnergyEdit, "1500");
  Enter(Form->AlphaEdit, "10");
  Enter(Form->BetaEdit, "20");
  Enter(Form->ThetaEdit, "150");
  Enter(Form->OffsetEdit, "7");
  Enter(Form->EpChEdit, "1.5");
  Enter(Form->QuadEdit, "0.001");
  ClickItem(IncIon_D);
  // Makes sure that the edits reached the model; otherwise the comparison after Cancel would prove
  // nothing.
  ASSERT_NE(SetupText(), before);
  // Leaving the last edit commits it first.
  Form->CancelButton->setFocus();
  // The focus has already moved to Cancel, so the post of the last edit is dropped here and only
  // that of Cancel is counted.
  Receiver.Take();
  QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
  EXPECT_EQ(SetupText(), before);
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1U);
  // All sixteen low bits are set: Cancel may have reverted anything, so everything counts as
  // changed.
  EXPECT_EQ(posted[0].WParam, 0xFFFFU);
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(SetupExperimentFormTest, SaveAsDefaultOnlyOnYes) {
  const auto file = DefaultFolder.Path() / "setup.xsetup";
  for (int answer : {pf::mrNo, pf::mrCancel}) {
    Boxes.Clear();
    // The answer has to be queued before the trigger, because the question is asked and answered
    // inside that call.
    Boxes.QueueAnswer(answer);
    Form->SaveAsDefaultItem->trigger();
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(Boxes.Boxes().size(), 1U);
    EXPECT_EQ(Boxes.Boxes()[0].Title, "Save the current experimental setup as default?");
    // Neither the file nor the preset in memory may exist without a Yes.
    EXPECT_EQ(SetupPreset, nullptr);
  }
  // The typed value is taken first.
  Form->EnergyEdit->setFocus();
  Form->EnergyEdit->selectAll();
  // No Enter here: the number is still pending in the edit, and the menu item has to commit it
  // before saving. The preset's 2500 below proves it.
  QTest::keyClicks(Form->EnergyEdit, "2500");
  Boxes.Clear();
  Boxes.QueueAnswer(pf::mrYes);
  Form->SaveAsDefaultItem->trigger();
  EXPECT_TRUE(std::filesystem::exists(file));
  ASSERT_NE(SetupPreset, nullptr);
  EXPECT_EQ(SetupPreset->E0, 2500);
  EXPECT_EQ(ProjectilePreset->M, TheProjectile.M);
  // Two boxes: the question, then the confirmation.
  ASSERT_EQ(Boxes.Boxes().size(), 2U);
  EXPECT_EQ(Boxes.Boxes()[1].Text, "The current experimental setup was saved as default setup.");
}

TEST_F(SetupExperimentFormTest, SaveAsAddsTheFiltersExtensionAndAsksBeforeOverwriting) {
  const char* extensions[] = {"xsetup", "xzvk", "xml"};
  for (int index = 1; index <= 3; ++index) {
    // The name has no extension, so the one of the chosen filter is added: index 1 gives
    // saved.xsetup, 2 saved.xzvk and 3 saved.xml.
    Answer(Files.Str() + "/saved", index);
    Form->SaveSetupAsItem->trigger();
    EXPECT_TRUE(std::filesystem::exists(Files.Str() + "/saved." + extensions[index - 1])) << index;
  }
  ASSERT_EQ(Requests.size(), 3U);
  EXPECT_EQ(Requests[0].Title, "Save Setup as...");
  EXPECT_TRUE(Requests[0].Save);
  EXPECT_EQ(Requests[0].FilterIndex, 1);
  EXPECT_TRUE(Boxes.Boxes().empty());

  // An existing file: No writes nothing.
  const std::string existing = Files.Str() + "/saved.xsetup";
  // The temporary stream closes the file at the end of this statement, so its content is on disk
  // before the dialog looks at it.
  std::ofstream(existing) << "keep";
  Boxes.QueueAnswer(pf::mrNo);
  Answer(existing, 1);
  Form->SaveSetupAsItem->trigger();
  ASSERT_EQ(BoxTexts().size(), 1U) << ::testing::PrintToString(BoxTexts());
  std::ifstream in(existing);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep");

  // A failed write is reported.
  Boxes.Clear();
  // The folder does not exist, so the write fails; since there is no such file either, the
  // overwrite question does not come and the only box is the error.
  Answer(Files.Str() + "/no-folder/saved.xsetup", 1);
  Form->SaveSetupAsItem->trigger();
  ASSERT_EQ(Boxes.Boxes().size(), 1U);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to write file");

  // Cancelled: nothing.
  Boxes.Clear();
  // An empty name stands for a cancelled file dialog.
  Answer("", 1);
  Form->SaveSetupAsItem->trigger();
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(SetupExperimentFormTest, ReadSetupRefreshesAndAnnounces) {
  const std::string saved = SetupText();
  const std::string fileName = Files.Str() + "/read.xsetup";
  ASSERT_TRUE(Form->SaveSetupFile(fileName));
  // Changes a number field and the particle, since the file holds both and the read has to bring
  // both back, in the model and in the controls.
  Enter(Form->ThetaEdit, "140");
  ClickItem(IncIon_H);
  Receiver.Take();
  Answer(fileName, 1);
  Form->ReadSetupItem->trigger();
  EXPECT_EQ(SetupText(), saved);
  EXPECT_EQ(Form->ThetaEdit->text(), "165.00");
  EXPECT_EQ(Form->IncIonItemIndex(), IncIon_He4);
  // One post with all bits covers the whole read; the individual fields must not announce
  // themselves.
  EXPECT_EQ(Count(Receiver.Take(), WM_SETUPCHANGE, 0xFFFF), 1);
  ASSERT_EQ(Requests.size(), 1U);
  EXPECT_EQ(Requests[0].Title, "Read Setup...");
  EXPECT_FALSE(Requests[0].Save);

  // A damaged file: the message, the model as it was, and the post.
  const std::string damaged = Files.Str() + "/damaged.xsetup";
  std::ofstream(damaged) << "<?xml version=\"1.0\"?><idf";
  Answer(damaged, 1);
  Form->ReadSetupItem->trigger();
  EXPECT_EQ(SetupText(), saved);
  // The boxes were not cleared in this test, so one box also means that the good read before
  // stayed silent.
  ASSERT_EQ(Boxes.Boxes().size(), 1U);
  EXPECT_NE(Boxes.Boxes()[0].Text.find(
                "The file does not exist, or it is not a valid setup description file."),
            std::string::npos);
  // The post comes after a failed read as well, although the model has not changed.
  EXPECT_EQ(Count(Receiver.Take(), WM_SETUPCHANGE, 0xFFFF), 1);
}

TEST_F(SetupExperimentFormTest, StringsAndDefaultWorkWithTheWindowNeverShown) {
  // Replaces the form shown by SetUp with one that has never been visible.
  FreeSetupExperimentForm();
  TSetupExperimentForm& hidden = GetSetupExperimentForm();
  EXPECT_FALSE(hidden.isVisible());
  std::string s;
  ASSERT_TRUE(hidden.SaveSetupString(s));
  EXPECT_EQ(WithoutTime(s), SetupText());
  TheSetup.E0 = 100;
  EXPECT_TRUE(hidden.OpenSetupString(s));
  EXPECT_EQ(TheSetup.E0, 2000);
  EXPECT_TRUE(hidden.SaveSetupDefaultFile());
  EXPECT_TRUE(std::filesystem::exists(DefaultFolder.Path() / "setup.xsetup"));
  // The string and default-file functions leave the announcement to their caller; the menu's read
  // posts, these do not.
  EXPECT_TRUE(Receiver.Take().empty());
  EXPECT_FALSE(hidden.isVisible());
}

TEST_F(SetupExperimentFormTest, ButtonsOpenTheSubDialogsAndCloseFormsClosesThem) {
  // The three windows can be open side by side, so none of them blocks the experiment dialog.
  QTest::mouseClick(Form->CalibrationButton, Qt::LeftButton);
  QTest::mouseClick(Form->ResolutionButton, Qt::LeftButton);
  QTest::mouseClick(Form->ESpreadButton, Qt::LeftButton);
  ASSERT_NE(CalibrationForm, nullptr);
  ASSERT_NE(ResolutionForm, nullptr);
  ASSERT_NE(ESpreadForm, nullptr);
  EXPECT_TRUE(CalibrationForm->isVisible());
  EXPECT_TRUE(ResolutionForm->isVisible());
  EXPECT_TRUE(ESpreadForm->isVisible());
  Form->CloseForms();
  EXPECT_FALSE(CalibrationForm->isVisible());
  EXPECT_FALSE(ResolutionForm->isVisible());
  EXPECT_FALSE(Form->isVisible());
  // The sub-dialogs go with the experiment dialog.
  FreeSetupExperimentForm();
  // Freeing the dialog also has to clear these global pointers, or they would point to deleted
  // forms.
  EXPECT_EQ(CalibrationForm, nullptr);
  EXPECT_EQ(ResolutionForm, nullptr);
  EXPECT_EQ(ESpreadForm, nullptr);
}

TEST_F(SetupExperimentFormTest, TheMainWindowReachesTheDialogThroughItsRegistration) {
  // Starts without a form, so that the registration itself can be seen to create it on demand.
  FreeSetupExperimentForm();
  RegisterDialogs();
  // Registering alone creates no window; that happens at the first ShowSetupExperiment.
  EXPECT_EQ(SetupExperimentWindow(), nullptr);
  ShowSetupExperiment();
  ASSERT_NE(SetupExperimentWindow(), nullptr);
  EXPECT_TRUE(SetupExperimentWindow()->isVisible());
  CloseSetupExperimentForms();
  // Closing only hides: the window still exists until UnregisterDialogs frees it. TearDown then
  // frees once more, so FreeSetupExperimentForm has to accept that there is no form.
  EXPECT_FALSE(SetupExperimentWindow()->isVisible());
  UnregisterDialogs();
  EXPECT_EQ(SetupExperimentForm, nullptr);
  EXPECT_EQ(SetupExperimentWindow(), nullptr);
}

TEST_F(SetupExperimentFormTest, HelpOpensTheGuideAtTheFormsDestination) {
  std::vector<std::pair<std::string, int>> opened;
  SetHelpOpener([&](const std::string& Name, int Number) { opened.emplace_back(Name, Number); });
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);
  // The opener refers to the local vector, so it is removed before the vector goes out of scope.
  SetHelpOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"SetupExperimentForm", 1}}));
}

}  // namespace
