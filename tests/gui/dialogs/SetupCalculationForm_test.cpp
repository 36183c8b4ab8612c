// "Setup: Calculation" over the global calculation settings: the radio
// groups, check boxes and edits with the bits they post, the enable rules,
// Cancel, Help, and the calculation files with the program default.

#include "gui/dialogs/SetupCalculationForm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFPartial.h"
#include "gui/dialogs/CalcWindows.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/DialogTestSupport.h"
#include "validation/ValidateCalc.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// The result ends in a slash because callers append the file name to it directly, as Text does
// with IDF_Template.xml.
std::string TemplateFolder() { return std::string(ZORVIK_FIXTURES_DIR) + "/../../data/xml/"; }

// Runs the form against settings owned by the fixture. The form reads and writes through global
// pointers, so SetUp points these at members and TearDown puts the former values back. Tests
// change TheCalc, drive the widgets, then compare TheCalc, the recorded messages and the recorded
// boxes.
class SetupCalculationFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed separator keeps expected texts such as "20.000" independent of the user's locale.
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    // Message boxes are recorded instead of shown, and a test can queue the answer to a question
    // beforehand.
    pf::InstallMessagePresenter(&Boxes);
    // Must come before the first global is redirected and before the ASSERT below: when that
    // fails, SetUp ends early but TearDown still runs and restores from here. The values are
    // assigned by position, in the order of the fields of Saved.
    Saved = {Calc, CalcPreset, Projectile, Path, SimulationMode, ListOfElements};
    IDFAccessInitialization();
    // The readers of data files look elements up in the table.
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    ListOfElements = &Table;
    // The program default is written to DefaultPath, so a folder of the fixture's own keeps
    // SaveAsDefault away from real settings.
    Paths.DefaultPath = Defaults.Dir();
    Paths.XMLPath = TemplateFolder();
    Path = &Paths;
    // A known starting state that the tests build on: straggling on and dual scattering off leave
    // their boxes clickable, and a fixed incident step of 20 gives an enabled edit showing
    // "20.000".
    TheCalc.Isotopes = true;
    TheCalc.Straggling = true;
    TheCalc.MultipleScattering = true;
    TheCalc.DualScattering = false;
    TheCalc.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
    TheCalc.SetAutoStepWidth(IonMove_In, false);
    TheCalc.SetStepWidth(IonMove_In, 20);
    Calc = &TheCalc;
    CalcPreset = &ThePreset;
    // Z = 1 matters for the enable rules: high-energy stopping is offered for it, but not for Z =
    // 2, and Z = 0 forces the automatic incident step width.
    TheProjectile.Z = 1;
    TheProjectile.M = 1.008;
    Projectile = &TheProjectile;
    SimulationMode = TSimulationMode::Particles;
    // Help calls are kept as "name number", so one string comparison covers both arguments.
    SetHelpOpener([this](const std::string& Name, int Number) {
      HelpCalls.push_back(Name + " " + std::to_string(Number));
    });
  }
  // The form is destroyed first, while the globals still point at the settings it was showing. The
  // globals must then be restored, because the members they point to die with the fixture.
  void TearDown() override {
    Form.reset();
    // The opener captures this fixture and must not outlive it.
    SetHelpOpener(nullptr);
    Calc = Saved.calc;
    CalcPreset = Saved.preset;
    Projectile = Saved.projectile;
    Path = Saved.path;
    SimulationMode = Saved.mode;
    ListOfElements = Saved.table;
    IDFAccessFinalization();
    // Boxes is a member, so the presenter has to be withdrawn before the fixture is destroyed.
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
    // A chooser set by a test may hold references to that test's local variables, which are
    // already gone here. It is removed before another test can call it.
    TSetupCalculationForm::SetFileChooser(nullptr);
  }

  // The form is created at the first call, so a test can prepare TheCalc beforehand and see it in
  // the controls. Later calls show the same form again. The window has to be active, since the
  // edits post their changes when focus moves.
  void Show() {
    if (!Form) Form = std::make_unique<TSetupCalculationForm>();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  QAbstractButton* Item(TCalcGroup G, int I) const { return Form->GroupButtons[G]->button(I); }
  // Gives -1 when no button of the group is checked.
  int Selected(TCalcGroup G) const { return Form->GroupButtons[G]->checkedId(); }
  // Casting to void this way yields the address of the complete object, which does not depend on
  // the base class through which the form is seen. Posted compares it with the sender of a
  // message.
  const void* FormId() const { return dynamic_cast<const void*>(Form.get()); }
  // The bits of the calculation changes posted since the last call.
  std::vector<int> Posted() {
    std::vector<int> bits;
    // Take empties the recorder, so a second call without new messages returns an empty list.
    // Tests also call Take alone to drop messages they do not want to count.
    for (const TMessage& m : Receiver.Take()) {
      // Kind and sender are checked here for each message, so the tests need to compare just the
      // bits.
      EXPECT_EQ(m.Msg, WM_CALCCHANGE);
      EXPECT_EQ(m.Sender, FormId());
      bits.push_back(static_cast<int>(m.WParam));
    }
    return bits;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const pf::MessageBoxContent& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }
  // Types into the edit after focusing it: the edit left on the way posts
  // its own change first, which is taken here.
  void Type(zorvik::gui::TNumEdit* Edit, const char* Text) {
    Edit->setFocus();
    Receiver.Take();
    zorvik::test::EnterText(Edit, Text);
  }
  // The settings as XML text, without the time of writing.
  static std::string Text(const TCalc& C) {
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    std::string text;
    EXPECT_TRUE(WriteIDFCalcToMemory(TemplateFolder() + "IDF_Template.xml", text, C));
    // The time of writing would make two texts of equal settings differ. The element is cut out
    // with both tags: with begin at 100 and end at 140, the 40 characters before the closing tag
    // and its own 13 are erased, 53 in total.
    const std::size_t begin = text.find("<createtime>");
    const std::size_t end = text.find("</createtime>");
    if (begin != std::string::npos && end != std::string::npos)
      text.erase(begin, end + std::string("</createtime>").size() - begin);
    return text;
  }

  // The order of the fields must match the brace list in SetUp, which fills them by position.
  struct {
    TCalc* calc;
    TCalc* preset;
    TElement* projectile;
    TPath* path;
    TSimulationMode mode;
    TListOfElements* table;
  } Saved{};
  TListOfElements Table;
  pf::RecordingMessagePresenter Boxes;
  zorvik::test::TPostedMessageRecorder Receiver;
  zorvik::test::TTestFolder Defaults{"default"};
  TPath Paths;
  TCalc TheCalc;
  TCalc ThePreset;
  TElement TheProjectile;
  std::vector<std::string> HelpCalls;
  // Declared last, so it would be destroyed before the settings, table and recorders above even if
  // it were still alive after TearDown.
  std::unique_ptr<TSetupCalculationForm> Form;
};

TEST_F(SetupCalculationFormTest, DesignPagesCaptionsAndHints) {
  Show();
  // Constructing the form directly also sets the global pointer, not just going through the opener
  // functions.
  EXPECT_EQ(SetupCalculationForm, Form.get());
  EXPECT_EQ(Form->windowTitle(), "Setup: Calculation");
  ASSERT_EQ(Form->PageControl->count(), 5);
  const char* pages[] = {"Parameter", "Options", "Stepwidths", "Pile-up", "Roughness"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Form->PageControl->tabText(i), pages[i]);
    // Captions translate to tab indexes, and an unknown caption gives -1.
    EXPECT_EQ(SetupCalculationPage(pages[i]), i);
  }
  EXPECT_EQ(SetupCalculationPage("Detector"), -1);
  EXPECT_EQ(Form->SaveAsDefaultItem->text(), "Save as Default");
  EXPECT_EQ(Form->SaveSetupAsItem->text(), "Save Setup as...");
  EXPECT_EQ(Form->ReadSetupItem->text(), "Read Setup...");
  EXPECT_EQ(Form->Group[cgElectronicStopping]->toolTip().toStdString(), ElectronicStoppingHint);
  EXPECT_EQ(Form->Check[ccHighE]->toolTip().toStdString(), HighEHint);
  EXPECT_EQ(Form->EminLabel->toolTip().toStdString(), EminLabelHint);
  EXPECT_FALSE(Form->LogStragglingCheck->isVisibleTo(Form.get()));
  EXPECT_EQ(Form->LogStragglingCheck->toolTip().toStdString(), LogStragglingHint());
  EXPECT_FALSE(Form->EnergyLossAccuracyEdit->isEnabled());
  EXPECT_FALSE(Form->StragglingWidthAccuracyEdit->isEnabled());

  // Help opens the destination of the page shown.
  Form->PageControl->setCurrentIndex(2);
  // The help number is the page index plus one: index 2 opens number 3, and index 0 opens number
  // 1.
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);
  Form->PageControl->setCurrentIndex(0);
  QTest::mouseClick(Form->HelpButton, Qt::LeftButton);
  EXPECT_EQ(HelpCalls,
            (std::vector<std::string>{"SetupCalculationForm 3", "SetupCalculationForm 1"}));

  for (int i = 0; i < 5; ++i) {
    Form->PageControl->setCurrentIndex(i);
    zorvik::test::SaveScreenshot(*Form, ("SetupCalculationForm-" + std::to_string(i + 1)).c_str());
  }
}

// Button ids differ from the stored mode numbers, so the form translates through maps. The
// settings are changed before the first Show, which has to fill the controls from them.
TEST_F(SetupCalculationFormTest, FillsTheControlsByTheMaps) {
  TheCalc.ElectronicStoppingModel = TElectronicStoppingModel::DPASS;
  TheCalc.ScreeningModel = TScreeningModel::LEcuyer;
  TheCalc.PUModel = TPileupModel::Fast;
  TheCalc.ElectronicStragglingModel = TElectronicStragglingModel::Yang;
  TheCalc.AccuracyRK = 2.34;
  TheCalc.AccuracyStragg2 = 0.1;
  TheCalc.EMin = 50;
  TheCalc.NumDVariation = 12;
  Show();
  EXPECT_EQ(Selected(cgElectronicStopping), 4);  // DPASS
  EXPECT_EQ(Selected(cgScreening), 1);           // L'Ecuyer
  // The order is reversed against the stored numbers here: Fast is stored as 1 but sits on button
  // 0, while Accurate is stored as 0 and sits on button 1.
  EXPECT_EQ(Selected(cgPileUp), 0);              // Fast
  EXPECT_EQ(Selected(cgStragglingModel), 2);
  EXPECT_EQ(Selected(cgIncIonStepWidth), 1);
  EXPECT_EQ(Form->dEinEdit->text(), "20.000");
  EXPECT_TRUE(Form->dEinEdit->isEnabled());
  EXPECT_EQ(Form->EminEdit->text(), "50.000");
  // Shown with one decimal, so 2.34 appears as 2.3.
  EXPECT_EQ(Form->EnergyLossAccuracyEdit->text(), "2.3");
  // This edit shows a value derived from the setting rather than the setting itself: a stored 0.1
  // appears as 5.0.
  EXPECT_EQ(Form->StragglingWidthAccuracyEdit->text(), "5.0");
  EXPECT_EQ(Form->NumDVariationEdit->text(), "12");

  // PUModel 0 shows "Accurate"; a value outside a map leaves the selection.
  TheCalc.PUModel = TPileupModel::Accurate;
  // ICRU has no button in the group, so the refresh leaves DPASS, button 4, checked from before.
  TheCalc.ElectronicStoppingModel = TElectronicStoppingModel::ICRU;
  Form->SetValues();
  EXPECT_EQ(Selected(cgPileUp), 1);
  EXPECT_EQ(Selected(cgElectronicStopping), 4);
  // Covers the first showing as well as the refresh, because nothing was taken from the recorder
  // earlier.
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SetupCalculationFormTest, ScreeningTestItemIsAppendedOnce) {
  TheCalc.ScreeningModel = TScreeningModel::Test;
  Show();
  // Hiding and showing again runs the filling a second time. The group must still have five
  // buttons, the four regular ones and one Test button.
  Form->hide();
  Show();
  ASSERT_EQ(Form->GroupButtons[cgScreening]->buttons().size(), 5);
  EXPECT_EQ(Item(cgScreening, 4)->text(), "Test");
  EXPECT_EQ(Selected(cgScreening), 4);
  Item(cgScreening, 3)->click();
  EXPECT_EQ(TheCalc.ScreeningModel, TScreeningModel::Universal);
  Item(cgScreening, 4)->click();
  EXPECT_EQ(TheCalc.ScreeningModel, TScreeningModel::Test);
  // One 8 for each of the two clicks; the two showings and the automatic selection of Test post
  // nothing.
  EXPECT_EQ(Posted(), (std::vector<int>{8, 8}));
}

// The stored number of a setting, a mode or a plain number.
template <auto Field>
int Stored(const TCalc& Calc) {
  // The member access is an lvalue, so decltype yields a reference, for which is_enum_v would be
  // false. The reference and const have to be stripped before the question is asked.
  if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(Calc.*Field)>>)
    return ModeNumber(Calc.*Field);
  else
    return Calc.*Field;
}

// Walks through a table of button, expected stored number and expected message bits. The rows run
// on one form in sequence, so the settings of earlier rows remain in place for later ones.
TEST_F(SetupCalculationFormTest, RadioGroupsStoreTheMappedValueAndPostTheirBits) {
  Show();
  Receiver.Take();
  const struct {
    TCalcGroup group;
    int item;
    // The instantiations of Stored share this signature, so enum fields of different types and
    // plain numbers fit in one table.
    int (*field)(const TCalc&);
    int value;
    int bits;  // -1: nothing posted
  } cases[] = {
      {cgElectronicStopping, 3, &Stored<&TCalc::ElectronicStoppingModel>, 4, 4},  // SRIM
      {cgElectronicStopping, 4, &Stored<&TCalc::ElectronicStoppingModel>, 7, 4},  // DPASS
      {cgElectronicStopping, 5, &Stored<&TCalc::ElectronicStoppingModel>, 3, 4},  // User defined
      {cgNuclearStopping, 1, &Stored<&TCalc::NuclearStoppingModel>, 1, 4},
      {cgStragglingShape, 1, &Stored<&TCalc::StragglingShape>, 1, 16},
      {cgStragglingModel, 0, &Stored<&TCalc::ElectronicStragglingModel>, 1, 16},
      {cgMSModel, 1, &Stored<&TCalc::MSModel>, 1, 16},
      {cgResonances, 1, &Stored<&TCalc::AccuracyCrSecStragg>, 2, 16},
      {cgScreening, 1, &Stored<&TCalc::ScreeningModel>, 2, 8},  // L'Ecuyer
      {cgScreening, 2, &Stored<&TCalc::ScreeningModel>, 1, 8},  // Andersen
      {cgPileUp, 1, &Stored<&TCalc::PUModel>, 0, 2},
      {cgPileUp, 0, &Stored<&TCalc::PUModel>, 1, 2},
      {cgRoughnessDim, 1, &Stored<&TCalc::SubstrateRoughnessDim>, 1, -1},
      {cgDSRoughness, 1, &Stored<&TCalc::DualScatteringRoughness>, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Item(c.group, c.item)->text().toStdString());
    // The page is brought to the front before the click. This relies on the group being a direct
    // child of its page, since the tab widget accepts just the page itself.
    Form->PageControl->setCurrentWidget(Form->Group[c.group]->parentWidget());
    Item(c.group, c.item)->click();
    EXPECT_EQ(c.field(TheCalc), c.value);
    EXPECT_EQ(Selected(c.group), c.item);
    EXPECT_EQ(Posted(), c.bits < 0 ? std::vector<int>{} : std::vector<int>{c.bits});
  }
  // The step-width groups.
  Form->PageControl->setCurrentIndex(TSetupCalculationForm::pgStepwidths);
  // Button 0 means automatic and button 1 a fixed width, and the edit is enabled for the fixed
  // width. Each of the two clicks posts a 4, collected together at the end.
  Item(cgOutIonStepWidth, 1)->click();
  EXPECT_FALSE(TheCalc.GetAutoStepWidth(IonMove_Out));
  EXPECT_TRUE(Form->dEoutEdit->isEnabled());
  Item(cgIncIonStepWidth, 0)->click();
  EXPECT_TRUE(TheCalc.GetAutoStepWidth(IonMove_In));
  EXPECT_FALSE(Form->dEinEdit->isEnabled());
  EXPECT_EQ(Posted(), (std::vector<int>{4, 4}));
}

TEST_F(SetupCalculationFormTest, CheckBoxesStoreAndPostTheirBits) {
  Show();
  Receiver.Take();
  // The order of the rows matters, since a click on a disabled box does nothing. Multiple
  // scattering comes before straggling, which disables it when switched off, and straggling comes
  // before dual scattering, which locks the straggling box.
  const struct {
    TCalcCheck check;
    bool TCalc::*field;
    int bits;
  } cases[] = {
      {ccIsotopes, &TCalc::Isotopes, 1},
      {ccMultipleScattering, &TCalc::MultipleScattering, 16},
      {ccStraggling, &TCalc::Straggling, 16},
      {ccHighE, &TCalc::HighEStopping, 4},
      {ccDualScattering, &TCalc::DualScattering, -1},
      {ccLogFile, &TCalc::LogFile, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Form->Check[c.check]->text().toStdString());
    Form->PageControl->setCurrentIndex(c.check == ccLogFile ? 1 : 0);
    // Reading the state first lets a row work from either starting value, as the click must just
    // invert it.
    const bool before = TheCalc.*c.field;
    Form->Check[c.check]->click();
    EXPECT_EQ(TheCalc.*c.field, !before);
    EXPECT_EQ(Posted(), c.bits < 0 ? std::vector<int>{} : std::vector<int>{c.bits});
  }
}

TEST_F(SetupCalculationFormTest, EnableRules) {
  TheCalc.IsotopeSpectrum = true;
  TheCalc.HighEStopping = true;
  Show();
  EXPECT_TRUE(Form->Check[ccHighE]->isEnabled());
  EXPECT_TRUE(Form->Group[cgMSModel]->isEnabled());

  // Dual scattering fixes straggling on.
  TheCalc.Straggling = false;
  // The form does not notice direct changes to TheCalc or the other globals; SetValues makes it
  // read them again and reapply the enable rules.
  Form->SetValues();
  EXPECT_FALSE(Form->Group[cgStragglingModel]->isEnabled());
  EXPECT_FALSE(Form->Check[ccMultipleScattering]->isEnabled());
  EXPECT_FALSE(Form->Group[cgMSModel]->isEnabled());
  Form->Check[ccDualScattering]->click();
  // The click writes straggling back into the settings and locks its box, and the controls that
  // depend on straggling become available again.
  EXPECT_TRUE(TheCalc.Straggling);
  EXPECT_TRUE(Form->Check[ccStraggling]->isChecked());
  EXPECT_FALSE(Form->Check[ccStraggling]->isEnabled());
  EXPECT_TRUE(Form->Group[cgStragglingModel]->isEnabled());

  // Helium, or another model: high-energy stopping disabled, state kept.
  TheProjectile.Z = 2;
  Form->SetValues();
  EXPECT_FALSE(Form->Check[ccHighE]->isEnabled());
  // Disabling leaves the check mark and the stored flag alone, so the choice is still there when
  // the projectile or the model allows it again.
  EXPECT_TRUE(Form->Check[ccHighE]->isChecked());
  TheProjectile.Z = 1;
  // Z is back at 1, so it is the other stopping model alone that keeps the box disabled. No
  // SetValues is needed, as the click itself updates the rules.
  Item(cgElectronicStopping, 1)->click();
  EXPECT_FALSE(Form->Check[ccHighE]->isEnabled());
  EXPECT_TRUE(TheCalc.HighEStopping);

  // Isotopes off switches the isotope spectra off.
  Form->Check[ccIsotopes]->click();
  EXPECT_FALSE(TheCalc.Isotopes);
  EXPECT_FALSE(TheCalc.IsotopeSpectrum);

  // Gamma lines.
  SimulationMode = TSimulationMode::GammaLines;
  Form->SetValues();
  EXPECT_FALSE(Form->Check[ccDualScattering]->isEnabled());
  EXPECT_FALSE(Form->Group[cgScreening]->isEnabled());
  EXPECT_FALSE(Form->Group[cgPileUp]->isEnabled());
  SimulationMode = TSimulationMode::Particles;
  Form->SetValues();
  EXPECT_TRUE(Form->Group[cgPileUp]->isEnabled());
}

TEST_F(SetupCalculationFormTest, NeutronMakesTheIncidentStepWidthAutomatic) {
  TheProjectile.Z = 0;
  Show();
  EXPECT_FALSE(Form->Group[cgIncIonStepWidth]->isEnabled());
  EXPECT_EQ(Selected(cgIncIonStepWidth), 0);
  EXPECT_TRUE(TheCalc.GetAutoStepWidth(IonMove_In));
  EXPECT_FALSE(Form->dEinEdit->isEnabled());
  // SetUp chose a fixed incident step, so showing the form for a neutron really changes a setting
  // and is announced once.
  EXPECT_EQ(Posted(), (std::vector<int>{4}));
  // Once automatic, a refresh posts nothing more.
  Form->SetValues();
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SetupCalculationFormTest, NumberEditsTestStoreAndPost) {
  Show();
  Form->PageControl->setCurrentIndex(TSetupCalculationForm::pgStepwidths);
  Receiver.Take();

  // Called for its side effect too: the check leaves its message in a shared warning item. The
  // text is copied at once, because a later check may overwrite it, and serves as the expected box
  // text.
  ASSERT_FALSE(TValidateCalc::IsValiddEin(-1));
  const std::string details = TValidate::WarningItem.Details;
  Type(Form->dEinEdit, "-1");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{details}));
  // The rejected -1 is replaced by the smallest accepted result seen here, 0.001, which is stored,
  // written back into the edit and posted like a normal change.
  EXPECT_DOUBLE_EQ(TheCalc.GetStepWidth(IonMove_In), 0.001);
  EXPECT_EQ(Form->dEinEdit->text().toStdString(), FloatToStrX(3, 0.001));
  EXPECT_EQ(Posted(), (std::vector<int>{4}));

  // The outgoing edit takes input when its step width is not automatic, so the setting is changed
  // and refreshed before typing.
  TheCalc.SetAutoStepWidth(IonMove_Out, false);
  Form->SetValues();
  Type(Form->dEoutEdit, "12.5");
  EXPECT_DOUBLE_EQ(TheCalc.GetStepWidth(IonMove_Out), 12.5);
  EXPECT_EQ(Posted(), (std::vector<int>{4}));

  Boxes.Clear();
  Type(Form->EminEdit, "0.5");
  // 0.5 lies below the lower limit and is raised to 1, with one message box.
  EXPECT_EQ(TheCalc.EMin, 1);
  EXPECT_EQ(Form->EminEdit->text(), "1.000");
  EXPECT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Posted(), (std::vector<int>{4}));
  // No upper bound from the incident energy.
  Type(Form->EminEdit, "1E6");
  // Exponent notation is accepted, and the box count staying at 1 shows that no warning was added.
  EXPECT_EQ(TheCalc.EMin, 1e6);
  EXPECT_EQ(Boxes.Boxes().size(), 1u);

  // The roughness steps post nothing.
  Form->PageControl->setCurrentIndex(TSetupCalculationForm::pgRoughness);
  Type(Form->NumDVariationEdit, "7.5");
  // Whole numbers are stored, so 7.5 is rounded to 8. The message from the cut-off edit above was
  // already dropped when Type moved the focus, so it cannot disturb the next check.
  EXPECT_EQ(TheCalc.NumDVariation, 8);
  EXPECT_TRUE(Posted().empty());
  Type(Form->NumAngleVariationEdit, "5");
  EXPECT_EQ(TheCalc.NumAlphaVariation, 5);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SetupCalculationFormTest, CancelRestoresTheSettingsOfTheShowing) {
  Show();
  // Taken after Show, since Cancel goes back to the state at the showing.
  const std::string before = Text(TheCalc);
  Item(cgElectronicStopping, 3)->click();
  Form->Check[ccMultipleScattering]->click();
  Form->PageControl->setCurrentIndex(TSetupCalculationForm::pgStepwidths);
  zorvik::test::EnterText(Form->EminEdit, "33");
  Receiver.Take();
  // A mouse click is sent rather than calling click(), because it also moves the focus out of the
  // edit. That makes the pending 33 arrive as a change with 4 before the restore posts 0xFFFF.
  QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
  EXPECT_EQ(Text(TheCalc), before);
  // The cut-off edit, left for the button, posts its change first.
  EXPECT_EQ(Posted(), (std::vector<int>{4, 0xFFFF}));
  EXPECT_FALSE(Form->isVisible());
  // OK closes and posts nothing.
  Show();
  QTest::mouseClick(Form->OKButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SetupCalculationFormTest, SaveAsDefault) {
  Show();
  // Set behind the form's back: the saved default must come from the settings, not from the text
  // still standing in the edit.
  TheCalc.EMin = 42;
  const std::string file = Defaults.Dir() + "calc.xcalc";

  // No writes nothing.
  Boxes.QueueAnswer(pf::mrNo);
  Form->SaveAsDefaultItem->trigger();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(Boxes.Boxes().at(0).Title, "Save the current calculational setup as default?");

  Boxes.Clear();
  // No answer is queued this time, and the recorder's own reply lets the save go ahead.
  Form->SaveAsDefaultItem->trigger();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(Text(ThePreset), Text(TheCalc));
  EXPECT_EQ(BoxTexts().back(), "The current setup was saved as default setup for calculations.");
  TCalc read;
  ASSERT_TRUE(ReadIDFCalcFromFile(file, read));
  EXPECT_EQ(read.EMin, 42);

  // A default that cannot be written: the preset stays.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  TheCalc.EMin = 43;
  Boxes.Clear();
  EXPECT_FALSE(Form->SaveCalcDefaultFile());
  // The preset keeps 42 and does not take over 43, so it stays in step with the file when writing
  // fails.
  EXPECT_EQ(ThePreset.EMin, 42);
  ASSERT_FALSE(Boxes.Boxes().empty());
  EXPECT_NE(
      BoxTexts().back().find("The current calculational setup could not be saved as default."),
      std::string::npos);
  ::chmod(file.c_str(), 0644);
}

TEST_F(SetupCalculationFormTest, ReadAndSaveCalculationFiles) {
  Show();
  std::vector<std::string> titles;
  std::string chosen;
  int chosenFilter = 1;
  // Stands in for the file dialog for both reading and saving. It answers from the local
  // variables, so later steps just change chosen and chosenFilter, and an empty name counts as
  // Cancel.
  TSetupCalculationForm::SetFileChooser([&](bool, const std::string& Title, const std::string&,
                                            int& FilterIndex, std::string& FileName) {
    titles.push_back(Title);
    FileName = chosen;
    FilterIndex = chosenFilter;
    return !chosen.empty();
  });

  // Save as: the extension of the filter; an existing file needs Yes.
  TheCalc.EMin = 61;
  chosen = Defaults.Dir() + "mine";
  chosenFilter = 1;
  Form->SaveSetupAsItem->trigger();
  ASSERT_TRUE(std::filesystem::exists(Defaults.Dir() + "mine.xcalc"));
  TheCalc.EMin = 62;
  chosen = Defaults.Dir() + "mine.xcalc";
  Boxes.QueueAnswer(pf::mrNo);
  Form->SaveSetupAsItem->trigger();
  TCalc read;
  ASSERT_TRUE(ReadIDFCalcFromFile(Defaults.Dir() + "mine.xcalc", read));
  // The answer No left the file as it was, with 61 from the first save rather than the current 62.
  EXPECT_EQ(read.EMin, 61);
  Receiver.Take();

  // Read: the file's settings, shown and announced.
  Form->ReadSetupItem->trigger();
  EXPECT_EQ(TheCalc.EMin, 61);
  EXPECT_EQ(Form->EminEdit->text(), "61.000");
  EXPECT_EQ(Posted(), (std::vector<int>{0xFFFF}));
  EXPECT_EQ(titles, (std::vector<std::string>{"Save calculation setup as...",
                                              "Save calculation setup as...", "Read Setup..."}));

  // A damaged file: the message, the settings as they were, the post.
  std::ofstream(Defaults.Dir() + "bad.xcalc") << "<?xml version=\"1.0\"?><idf><broken";
  Boxes.Clear();
  const std::string before = Text(TheCalc);
  EXPECT_FALSE(Form->OpenCalcFile(Defaults.Dir() + "bad.xcalc", -1));
  ASSERT_FALSE(Boxes.Boxes().empty());
  EXPECT_NE(BoxTexts().back().find(
                "The file does not exist, or it is not a valid calculation description file."),
            std::string::npos);
  EXPECT_EQ(Text(TheCalc), before);
  // A failed read is announced in the same way as a successful one, although the settings are
  // unchanged.
  EXPECT_EQ(Posted(), (std::vector<int>{0xFFFF}));

  // The legacy filter reads an old data file.
  chosen = std::string(ZORVIK_FIXTURES_DIR) + "/zvk/v684_full.zvk";
  chosenFilter = 4;
  Form->ReadSetupItem->trigger();
  EXPECT_EQ(TheCalc.EMin, 50);

  // Texts neither refresh nor post.
  Receiver.Take();
  std::string text;
  // The text holds the 50 just read from the old data file. Setting 5 afterwards proves that
  // opening the text really brings 50 back.
  ASSERT_TRUE(Form->SaveCalcString(text));
  TheCalc.EMin = 5;
  ASSERT_TRUE(Form->OpenCalcString(text));
  EXPECT_EQ(TheCalc.EMin, 50);
  EXPECT_FALSE(Form->OpenCalcString("no xml"));
  EXPECT_EQ(TheCalc.EMin, 50);
  EXPECT_TRUE(Posted().empty());
  // Cancelled dialogs do nothing.
  chosen.clear();
  Form->ReadSetupItem->trigger();
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SetupCalculationFormTest, OpenersCreateTheWindowOnceAndShowThePage) {
  // The opener creates its own window and the fixture's Form stays null, so TearDown does not free
  // it; FreeCalcWindows at the end has to.
  ShowSetupCalculation(TSetupCalculationForm::pgPileUp);
  TSetupCalculationForm& form = GetSetupCalculationForm();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.PageControl->currentIndex(), TSetupCalculationForm::pgPileUp);
  // Without an argument the page last shown stays selected.
  ShowSetupCalculation();
  EXPECT_EQ(&GetSetupCalculationForm(), &form);
  EXPECT_EQ(form.PageControl->currentIndex(), TSetupCalculationForm::pgPileUp);
  // Destroys the window and clears the global pointer. The reference form is dangling from here on
  // and must not be used.
  FreeCalcWindows();
  EXPECT_EQ(SetupCalculationForm, nullptr);
}

}  // namespace
