// The calculator windows driven as a user does: particles*sr with its list
// of solid angles, the exit angle, the pile-up subtraction and the
// stopping calculator over the program's layer stacks.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "gui/dialogs/CalcWindows.h"
#include "gui/dialogs/BetaForm.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/ParticlesSrForm.h"
#include "gui/dialogs/PileupSubtractForm.h"
#include "gui/dialogs/SmallCalculators.h"
#include "gui/dialogs/CalculationStoppingForm.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/DialogTestSupport.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/Estimates.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;
using zorvik::test::EnterText;
// Runs four calculator windows on objects that the fixtures own and install as the program's
// globals for the length of one test. Texts are committed and buttons clicked, then the shown
// results are compared with numbers worked out in the test or by the estimate functions. What a
// window hands back to the program is checked in the setup and as messages in Receiver, which is
// emptied just before the step of interest. Windows built on the stack end with the test body;
// those reached through the Show and Get functions are shared and must be released with
// FreeCalcWindows while the test's globals are still installed.
constexpr double Deg = std::numbers::pi / 180;

// Setup and calculation settings of the test as the globals.
class SmallCalculatorFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps texts such as "1.000" independent of the user's regional settings.
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    // The old pointers are saved before the new ones are installed, as TearDown has nothing else
    // to restore them from.
    OldSetup = ::Setup;
    OldCalc = Calc;
    OldPath = Path;
    ::Setup = &TheSetup;
    Calc = &TheCalc;
    Paths.ToolsPath = Tools.Dir();
    Path = &Paths;
  }
  // The globals must leave the fixture's members before these are destroyed, or later tests would
  // follow dangling pointers.
  void TearDown() override {
    Path = OldPath;
    ::Setup = OldSetup;
    Calc = OldCalc;
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }
  // Edits commit when they lose the focus, and focus changes reach only an active window. A failed
  // wait leaves this helper but not the calling test.
  template <class TForm>
  void Activate(TForm& Form) {
    Form.show();
    QApplication::setActiveWindow(&Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  }

  pf::RecordingMessagePresenter Boxes;
  zorvik::test::TPostedMessageRecorder Receiver;
  // Holds the list of solid angles, which exists only if the test writes it.
  zorvik::test::TTestFolder Tools{"tools"};
  TPath Paths;
  TSetup TheSetup;
  TCalc TheCalc;
  TSetup* OldSetup = nullptr;
  TCalc* OldCalc = nullptr;
  TPath* OldPath = nullptr;
};

TEST_F(SmallCalculatorFormTest, ParticlesSrFromChargeStateChargeAndSolidAngle) {
  // The file is in sr and the window in msr, so 1e-3 becomes "1.000". Text after the number is
  // ignored, and the zero and the blank line are skipped, which leaves two entries. The temporary
  // stream closes at the end of the statement, before the form reads the file.
  std::ofstream(Tools.Dir() + "SolidAngles.dat") << "1e-3 rest\r\n0\r\n\r\n2.5E-3\r\n";
  TParticlesSrForm form;
  Activate(form);
  EXPECT_EQ(ParticlesSrForm, &form);
  EXPECT_EQ(form.windowTitle(), "Calculation of Particles*sr");
  ASSERT_EQ(form.ChargeStateCombo->count(), 100);
  // Entry i stands for charge state i + 1, so index 0 is 1+ and index 99 is 100+.
  EXPECT_EQ(form.ChargeStateCombo->itemText(0), QString::fromUtf8("1\u207A"));
  EXPECT_EQ(form.ChargeStateCombo->itemText(99), QString::fromUtf8("100\u207A"));
  ASSERT_EQ(form.SolidAngleCombo->count(), 2);
  EXPECT_EQ(form.SolidAngleCombo->itemText(0), "1.000");
  EXPECT_EQ(form.SolidAngleCombo->itemText(1), "2.500");
  EXPECT_EQ(form.SolidAngleCombo->currentText(), "1.000");
  EXPECT_EQ(form.ResultEdit->text(), "0.0000");

  EnterText(form.ChargeEdit, "1");
  // 1 µC of singly charged ions is 1e-6 / 1.602e-19, about 6.24e12 particles; times 1e-3 sr gives
  // about 6.24e9.
  const double one = 1e-6 / 1.602176634e-19 * 1e-3;
  EXPECT_DOUBLE_EQ(form.ParticlesSr(), one);
  EXPECT_EQ(form.ResultEdit->text().toStdString(), FloatToStrX(4, one));
  EXPECT_EQ(form.ChargeEdit->text(), "1.000");

  form.ChargeStateCombo->setCurrentIndex(1);
  // Setting the index from code does not emit activated, so the signal a user's choice would send
  // is emitted by hand. Index 1 is 2+, which halves the number of particles for the same charge.
  emit form.ChargeStateCombo->activated(1);
  EXPECT_DOUBLE_EQ(form.ParticlesSr(), one / 2);

  // A solid angle from the list; an unparsable one falls back.
  form.SolidAngleCombo->setCurrentIndex(1);
  emit form.SolidAngleCombo->activated(1);
  EXPECT_DOUBLE_EQ(form.ParticlesSr(), one / 2 * 2.5);
  EnterText(form.SolidAngleCombo->lineEdit(), "abc");
  EXPECT_EQ(Boxes.Boxes().size(), 1u);
  // The last valid solid angle returns after one message, and the result stays as it was.
  EXPECT_EQ(form.SolidAngleCombo->currentText(), "2.500");
  EXPECT_DOUBLE_EQ(form.ParticlesSr(), one / 2 * 2.5);

  // Update hands the result to the setup.
  Receiver.Take();
  QTest::mouseClick(form.UpdateButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(TheSetup.NdO, form.ParticlesSr());
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Msg, WM_SETUPCHANGE);
  EXPECT_EQ(posted[0].WParam, 0u);
  EXPECT_EQ(posted[0].Sender, static_cast<const void*>(&form));
  zorvik::test::SaveScreenshot(form, "ParticlesSrForm");
}

TEST_F(SmallCalculatorFormTest, SolidAngleListAddAndDelete) {
  const std::string file = Tools.Dir() + "SolidAngles.dat";
  std::ofstream(file) << "1e-3\n2.5E-3\n";
  TParticlesSrForm form;
  Activate(form);

  // A value equal within 1e-6 adds nothing.
  EnterText(form.SolidAngleCombo->lineEdit(), "1.0000000001");
  QTest::mouseClick(form.AddButton, Qt::LeftButton);
  // Reads the file back in msr, so this checks what was saved and not only what the list shows.
  EXPECT_EQ(ReadSolidAngles(file), (std::vector<double>{1.0, 2.5}));
  EXPECT_EQ(form.SolidAngleCombo->count(), 2);

  EnterText(form.SolidAngleCombo->lineEdit(), "0.5");
  QTest::mouseClick(form.AddButton, Qt::LeftButton);
  // The new value is sorted in rather than appended: it comes first in both file and list, and
  // stays the current one.
  EXPECT_EQ(ReadSolidAngles(file), (std::vector<double>{0.5, 1.0, 2.5}));
  EXPECT_EQ(form.SolidAngleCombo->itemText(0).toStdString(), FloatToStrX(3, 0.5));
  EXPECT_EQ(form.SolidAngleCombo->currentText().toStdString(), FloatToStrX(3, 0.5));

  EnterText(form.SolidAngleCombo->lineEdit(), "2.5");
  QTest::mouseClick(form.DeleteButton, Qt::LeftButton);
  // Delete removes the current value from the file as well as from the list.
  EXPECT_EQ(ReadSolidAngles(file), (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(form.SolidAngleCombo->count(), 2);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

// A missing file is no error: the list is empty, the edit falls back to 1.000 and no box appears.
// The form is never shown, so this must already hold after construction.
TEST_F(SmallCalculatorFormTest, ParticlesSrWithoutAListFile) {
  TParticlesSrForm form;
  EXPECT_EQ(form.SolidAngleCombo->count(), 0);
  EXPECT_EQ(form.SolidAngleCombo->currentText(), "1.000");
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(SmallCalculatorFormTest, ExitAngleOfTheGeometries) {
  TBetaForm form;
  Activate(form);
  EXPECT_EQ(form.windowTitle(), "Calculation of Beta");
  EXPECT_EQ(form.AlphaEdit->text(), "0.00");
  EXPECT_EQ(form.ThetaEdit->text(), "165.00");
  // With normal incidence the exit angle is 180 - 165 = 15 degrees.
  EXPECT_EQ(form.BetaEdit->text(), "15.00");
  EXPECT_TRUE(form.BetaEdit->isReadOnly());

  // For alpha 10 and theta 165 the first geometry gives 180 - 165 - 10 = 5 and the second 180 -
  // 165 + 10 = 25. In the third, cos(beta) = cos(10) * cos(15) = 0.9848 * 0.9659 = 0.9513, which
  // is 17.96 degrees.
  const struct {
    int item;
    const char* beta;
  } cases[] = {{0, "5.00"}, {1, "25.00"}, {2, "17.96"}};
  // The call takes radians, while the edits show degrees.
  form.SetAlphaTheta(10 * Deg, 165 * Deg);
  EXPECT_EQ(form.AlphaEdit->text(), "10.00");
  for (const auto& c : cases) {
    form.GeometryButtons->button(c.item)->click();
    EXPECT_EQ(form.BetaEdit->text(), c.beta) << c.item;
  }
  // The third geometry is still selected from the loop. With alpha 0 its cosine is 1, so beta is
  // 15 again.
  EnterText(form.AlphaEdit, "0");
  EXPECT_EQ(form.BetaEdit->text(), "15.00");

  Receiver.Take();
  QTest::mouseClick(form.UpdateButton, Qt::LeftButton);
  EXPECT_NEAR(TheSetup.Beta(), 15 * Deg, 1e-12);
  const std::vector<TMessage> posted = Receiver.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Msg, WM_SETUPCHANGE);
  EXPECT_EQ(posted[0].WParam, 0u);

  std::vector<std::string> help;
  SetHelpOpener([&](const std::string& Name, int N) { help.push_back(Name + std::to_string(N)); });
  QTest::mouseClick(form.HelpButton, Qt::LeftButton);
  // Removed here because the opener refers to the local vector.
  SetHelpOpener(nullptr);
  EXPECT_EQ(help, (std::vector<std::string>{"BetaForm1"}));
  zorvik::test::SaveScreenshot(form, "BetaForm");
}

TEST_F(SmallCalculatorFormTest, ExitAngleOpenerTakesTheSetupsAngles) {
  TheSetup.SetAlpha(10 * Deg);
  TheSetup.SetTheta(165 * Deg);
  // Uses the shared window, which takes its angles from the setup, unlike a form built on the
  // stack that starts with 0 and 165.
  ShowBeta();
  TBetaForm& form = GetBetaForm();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.AlphaEdit->text(), "10.00");
  EXPECT_EQ(form.ThetaEdit->text(), "165.00");
  EXPECT_NEAR(form.Beta(), 5 * Deg, 1e-12);
  // The shared window would outlive the test and its setup. Freeing it also resets the global
  // pointer.
  FreeCalcWindows();
  EXPECT_EQ(BetaForm, nullptr);
}

TEST_F(SmallCalculatorFormTest, PileupSubtraction) {
  // These seven values are what Cancel must bring back at the end, so they are set before the form
  // is built.
  TheSetup.TReal = 100;
  TheSetup.TLive = 90;
  TheSetup.PulseRiseTime = 1e-6;
  TheSetup.FastTime = 4e-7;
  TheSetup.PUROn = true;
  TheSetup.PURTime = 5e-7;
  TheCalc.PUModel = TPileupModel::Accurate;
  TheCalc.NumberofPUIterations = 3;
  TPileupSubtractForm form;
  Activate(form);
  EXPECT_EQ(form.windowTitle(), "Subtraction of Pile-up");
  EXPECT_EQ(form.RealTimeEdit->text(), "100.00");
  EXPECT_EQ(form.LiveTimeEdit->text(), "90.00");
  EXPECT_EQ(form.RiseTimeLabel->text(), QString::fromUtf8("Pulse rise time (\u00B5s)"));
  EXPECT_EQ(form.RiseTimeEdit->text(), "1.000");
  // The setup holds seconds and the form shows microseconds: 5e-7 appears as 0.5.
  EXPECT_EQ(form.PURTimeEdit->text().toStdString(), FloatToStrX(3, 0.5));
  EXPECT_EQ(form.NumIterationsEdit->text(), "3");
  EXPECT_TRUE(form.PUROnRadioGroup->isEnabled());
  EXPECT_TRUE(form.PURTimeEdit->isEnabled());
  Receiver.Take();

  // Takes the waiting messages and packs sender and parameter into one number: positive if the
  // form sent it, negative otherwise. This works only for parameters other than 0, which has no
  // sign.
  auto posted = [&] {
    std::vector<std::pair<unsigned, int>> r;
    for (const TMessage& m : Receiver.Take())
      r.emplace_back(m.Msg,
                     m.Sender == &form ? static_cast<int>(m.WParam) : -static_cast<int>(m.WParam));
    return r;
  };
  using P = std::vector<std::pair<unsigned, int>>;
  // The edit left on the way to the next one posts its own change; the
  // messages are taken after the focus moved.
  auto type = [&](zorvik::gui::TNumEdit* Edit, const char* Text) {
    Edit->setFocus();
    Receiver.Take();
    EnterText(Edit, Text);
    return posted();
  };

  // Iterations at least 1; the rejector time untested.
  const P setupChange{{WM_SETUPCHANGE, 8}};
  // Zero iterations are raised to 1 in the settings and in the text, without a box.
  EXPECT_EQ(type(form.NumIterationsEdit, "0"), setupChange);
  EXPECT_EQ(TheCalc.NumberofPUIterations, 1);
  EXPECT_EQ(form.NumIterationsEdit->text(), "1");
  EXPECT_EQ(type(form.PURTimeEdit, "-2"), setupChange);
  EXPECT_DOUBLE_EQ(TheSetup.PURTime, -2e-6);
  EXPECT_EQ(type(form.RealTimeEdit, "120"), setupChange);
  EXPECT_EQ(TheSetup.TReal, 120);
  EXPECT_EQ(type(form.RiseTimeEdit, "2"), setupChange);
  EXPECT_DOUBLE_EQ(TheSetup.PulseRiseTime, 2e-6);
  EXPECT_TRUE(Boxes.Boxes().empty());
  // A negative live time is reported and replaced.
  EXPECT_EQ(type(form.LiveTimeEdit, "-5"), setupChange);
  EXPECT_EQ(Boxes.Boxes().size(), 1u);
  // The stored value is 0, neither the -5 that was typed nor the earlier 90.
  EXPECT_EQ(TheSetup.TLive, 0);
  // Moves the focus out of the live time edit and drops what that posts, so the list checked below
  // holds only the messages of the three clicks.
  form.CalculateButton->setFocus();
  Receiver.Take();

  // The rejector posts without a sender; the buttons ask for the work.
  form.PUROnButtons->button(1)->click();
  EXPECT_FALSE(TheSetup.PUROn);
  QTest::mouseClick(form.CalculateButton, Qt::LeftButton);
  QTest::mouseClick(form.SubtractButton, Qt::LeftButton);
  // Parameter 1 asks for the calculation and 2 for the subtraction. All three are negative because
  // none names the form as its sender.
  EXPECT_EQ(posted(),
            (P{{WM_SETUPCHANGE, -8}, {WM_PILEUPCALCULATE, -1}, {WM_PILEUPCALCULATE, -2}}));

  // The fast model edits the fudge time; the rejector is off.
  TheCalc.PUModel = TPileupModel::Fast;
  // The model was changed behind the form's back, so the form has to be told to read its values
  // again.
  form.SetValues();
  EXPECT_EQ(form.RiseTimeLabel->text(), QString::fromUtf8("Fudge time parameter (\u00B5s)"));
  // One edit serves both models. It showed the pulse rise time and now shows the fast time, 4e-7 s
  // as 0.4; an entry goes to the value that is shown.
  EXPECT_EQ(form.RiseTimeEdit->text().toStdString(), FloatToStrX(3, 0.4));
  EXPECT_FALSE(form.PUROnRadioGroup->isEnabled());
  EXPECT_FALSE(form.PURTimeEdit->isEnabled());
  EXPECT_EQ(type(form.RiseTimeEdit, "0.3"), setupChange);
  EXPECT_DOUBLE_EQ(TheSetup.FastTime, 3e-7);
  // Leaving the edit may post a change of its own. It is taken here so that the single message
  // expected from Cancel stands alone.
  form.CancelButton->setFocus();
  Receiver.Take();

  // Cancel restores the seven values.
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_EQ(TheSetup.TReal, 100);
  EXPECT_EQ(TheSetup.TLive, 90);
  // Both times were edited, one under each model, and both must return although the form shows
  // only one of them.
  EXPECT_EQ(TheSetup.PulseRiseTime, 1e-6);
  EXPECT_EQ(TheSetup.FastTime, 4e-7);
  EXPECT_TRUE(TheSetup.PUROn);
  EXPECT_EQ(TheSetup.PURTime, 5e-7);
  EXPECT_EQ(TheCalc.NumberofPUIterations, 3);
  EXPECT_EQ(posted(), (P{{WM_SETUPCHANGE, 8}}));
  EXPECT_FALSE(form.isVisible());

  TheCalc.PUModel = TPileupModel::Accurate;
  // Cancel closed the form, so it is shown again for the screenshot.
  Activate(form);
  zorvik::test::SaveScreenshot(form, "PileupSubtractForm");
}

// The stopping calculator with the installed element table and stopping data.
class StoppingFormTest : public zorvik::test::InstalledPhysics {
 protected:
  void SetUp() override {
    InstalledPhysics::SetUp();
    SetUserDecimalSeparator(".");
    // The order must match the members of Old. Target, foil and window have the same type, so a
    // mix-up would compile and restore the wrong stacks.
    Old = {Calc, Target, Foil, Window, Projectile, ::Setup};
    TheCalc = ZBBohr();
    Calc = &TheCalc;
    // Each layer is one pure element: silicon and gold in the target, carbon in the foil and
    // aluminium in the window. These four layers are the entries expected in the form's list.
    AddLayer(TheTarget, {{14, 1.0}}, 1000);
    AddLayer(TheTarget, {{79, 1.0}}, 100);
    AddLayer(TheFoil, {{6, 1.0}}, 500);
    AddLayer(TheWindow, {{13, 1.0}}, 200);
    Target = &TheTarget;
    Foil = &TheFoil;
    Window = &TheWindow;
    ::Setup = &TheSetup;
    TheSetup.E0 = 2000;
    TheProjectile.GetAtomData(2, true);
    // The mass of helium-4 is set explicitly, and the form recognises the ion from it.
    TheProjectile.M = TheProjectile.Isotope[2]->M();
    Projectile = &TheProjectile;
  }
  void TearDown() override {
    // The shared window is freed first, while the globals it works with still lead to living
    // objects.
    FreeCalcWindows();
    Calc = Old.calc;
    Target = Old.target;
    Foil = Old.foil;
    Window = Old.window;
    Projectile = Old.projectile;
    ::Setup = Old.setup;
    InstalledPhysics::TearDown();
  }

  // The program's pointers from before the test; the fixture does not own what they point to.
  struct {
    TCalc* calc;
    TTarget *target, *foil, *window;
    TElement* projectile;
    TSetup* setup;
  } Old{};
  TCalc TheCalc;
  TTarget TheTarget{ttTarget}, TheFoil{ttFoil}, TheWindow{ttWindow};
  TSetup TheSetup;
  TElement TheProjectile;
  zorvik::test::TPostedMessageRecorder Receiver;
};

TEST_F(StoppingFormTest, StoppingInElementLayerAndStack) {
  // The program's target as a simulation left it.
  TElement& si = *TheTarget.Layer[1]->Element[1];
  // Gives the target's silicon a stopping reference, as after a simulation. The test owns the data
  // and compares the pointer at the end, so it must live until then.
  const std::unique_ptr<TStopData> own = si.CreateStopData(2, TheProjectile.M, 14);

  ShowCalculationStopping();
  TCalculationStoppingForm& form = GetCalculationStoppingForm();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "Calculation of Stopping");
  EXPECT_EQ(form.E0, 2000);
  EXPECT_EQ(form.EnergyEdit->text(), "2000.000");
  EXPECT_EQ(form.IncIonButtons->checkedId(), 4);  // 4He
  // The first showing starts from the target's first element, with its stopping.
  EXPECT_EQ(form.ElementEdit->text(), "Si");
  EXPECT_EQ(form.Element->Z, 14);
  // The stopping is computed directly for the same ion and energy; the factor 1000 brings it to
  // the unit of the label.
  EXPECT_EQ(form.StoppingPowerLabel->text().toStdString(),
            FloatToStrX(3, StoppingInElement(2, TheProjectile.M, 2000, 14, TheCalc) * 1000));
  EXPECT_FALSE(form.OtherGroupBox->isEnabled());
  // Two target layers, one foil layer and one window layer, listed in this order and counted from
  // 1 within each stack.
  ASSERT_EQ(form.LayerCombo->count(), 4);
  EXPECT_EQ(form.LayerCombo->itemText(0), "Target: Layer 1");
  EXPECT_EQ(form.LayerCombo->itemText(1), "Target: Layer 2");
  EXPECT_EQ(form.LayerCombo->itemText(2), "Foil: Layer 1");
  EXPECT_EQ(form.LayerCombo->itemText(3), "Window: Layer 1");
  EXPECT_EQ(form.FoilWindowCombo->currentText(), "Foil");

  form.ElementEdit->setFocus();
  EnterText(form.ElementEdit, "Si");
  const double expected = StoppingInElement(2, TheProjectile.M, 2000, 14, TheCalc) * 1000;
  EXPECT_GT(expected, 0);
  EXPECT_EQ(form.StoppingPowerLabel->text().toStdString(), FloatToStrX(3, expected));

  // The layer's and the foil's results are those of the estimates.
  TTarget copy(&TheTarget);
  EXPECT_EQ(form.StoppingPowerLabel2->text().toStdString(),
            FloatToStrX(3, StoppingInLayer(2, TheProjectile.M, 2000, copy, 1, TheCalc) * 1000));
  double loss = 0, variance = 0;
  // The estimates run on copies, so that the test itself cannot disturb the stopping references of
  // the program's stacks.
  TTarget foil(&TheFoil);
  EnergyLossInTarget(2, TheProjectile.M, 2000, foil, TheCalc, loss, variance);
  EXPECT_EQ(form.EnergyLossFoilLabel->text().toStdString(), FloatToStrX(3, loss));
  EXPECT_GT(form.Results().LayerLoss, 0);
  EXPECT_GT(form.Results().LayerStraggling, 0);

  // Index 3 is the window's only layer. The signal is emitted by hand, as setting the index does
  // not send activated.
  form.LayerCombo->setCurrentIndex(3);
  emit form.LayerCombo->activated(3);
  EXPECT_GT(form.Results().LayerLoss, 0);
  form.FoilWindowCombo->setCurrentIndex(0);
  emit form.FoilWindowCombo->activated(0);
  EXPECT_GT(form.Results().StackLoss, 0);

  // An empty element name becomes "XX"; a later showing keeps the user's.
  EnterText(form.ElementEdit, "");
  EXPECT_EQ(form.Element->Name, "XX");
  EXPECT_EQ(form.ElementEdit->text(), "XX");
  form.hide();
  form.show();
  // The first element of the target is filled in at the first showing only; a second one must not
  // overwrite even the "XX".
  EXPECT_EQ(form.ElementEdit->text(), "XX");

  // Another ion: hydrogen; the setup's ion is not changed.
  form.IncIonButtons->button(1)->click();
  // The form calculates with an ion of its own, so choosing hydrogen leaves the program's helium
  // alone.
  EXPECT_EQ(form.Projectile->Z, 1);
  EXPECT_EQ(TheProjectile.Z, 2);
  form.IncIonButtons->button(5)->click();
  EXPECT_TRUE(form.OtherGroupBox->isEnabled());
  EnterText(form.ElementOtherEdit, "Li");
  EXPECT_EQ(form.Projectile->Z, 3);
  EXPECT_EQ(form.ComboBox1->count(), form.Projectile->NumIsotopes);
  // Lithium starts with mass 7, its most abundant isotope, while the list offers each isotope of
  // the element.
  EXPECT_EQ(form.ComboBox1->currentText(), "7");

  // The program's stacks keep their references, and nothing is posted.
  EXPECT_EQ(si.NumStops, 1);
  EXPECT_EQ(si.StopData[1], own.get());
  EXPECT_TRUE(Receiver.Take().empty());
  // Back to 4He: the edit of the other ion, losing the focus, changes nothing.
  form.IncIonButtons->button(4)->click();
  EXPECT_EQ(form.Projectile->Z, 2);
  EXPECT_EQ(form.ElementOtherEdit->text(), "He");
  EnterText(form.ElementEdit, "Si");
  EXPECT_EQ(form.Projectile->Z, 2);
  // Ion, energy and element are those of the first calculation again, so the result must be too;
  // nothing of lithium may remain.
  EXPECT_EQ(form.StoppingPowerLabel->text().toStdString(), FloatToStrX(3, expected));
  zorvik::test::SaveScreenshot(form, "CalculationStoppingForm");
}

}  // namespace
