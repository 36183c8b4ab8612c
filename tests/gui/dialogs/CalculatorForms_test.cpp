// The windows "Calculation of Kinematics" and "Calculation of Cross-sections"
// driven as a user drives them: the preset from the model on every showing,
// the incident-particle group, typed energies, angles and target elements,
// the result lines, the reaction list and its refresh by the change
// messages, and the getters through which the main window reaches them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialogs/CrossSectionCalcForm.h"
#include "gui/dialogs/KinematicsForm.h"
#include "gui/dialogs/Registration.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Isotope.h"
#include "simulation/Globals.h"
#include "physics/transport/Target.h"
#include "physics/transport/Layer.h"
#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/CalculatorTestSupport.h"

namespace {

using namespace zorvik::gui;
using namespace zorvik::test;

std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

// Types Text into the edit and presses Enter, as a user confirms it.
void Enter(QLineEdit* Edit, const QString& Text) {
  // Taking the focus also makes the edit left behind run its exit handler. Selecting everything
  // lets the typed keys replace the old text instead of being added to it.
  Edit->setFocus();
  Edit->selectAll();
  QTest::keyClicks(Edit, Text);
  QTest::keyClick(Edit, Qt::Key_Return);
}

// The texts of the visible lines.
std::vector<std::string> Shown(const TArray1<QLineEdit*, MaxCalculatorLines>& Lines) {
  // The lines are indexed from 1, the returned texts from 0: with no hidden line in front,
  // Shown(...)[0] is Lines[1]. isHidden is asked rather than isVisible because a line inside a
  // hidden form is not visible either, though nobody hid the line itself.
  std::vector<std::string> texts;
  for (int i = 1; i <= MaxCalculatorLines; ++i)
    if (!Lines[i]->isHidden()) texts.push_back(Text(Lines[i]));
  return texts;
}

// The position in the returned list equals the index of the combo box, so a test can compare it
// with currentIndex.
std::vector<std::string> Items(const QComboBox* Box) {
  std::vector<std::string> items;
  for (int i = 0; i < Box->count(); ++i) items.push_back(Box->itemText(i).toStdString());
  return items;
}

void Click(QAbstractButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

// Common fixture of both calculator windows. The form is built after the environment and freed
// before it, so it lives entirely within the environment's set-up. It is not shown here, which
// lets a test change the model first and then watch the preset that a showing makes.
template <class TForm>
class CalculatorFormTest : public CalculatorEnvironment {
 protected:
  void SetUp() override {
    CalculatorEnvironment::SetUp();
    Form = std::make_unique<TForm>();
  }
  void TearDown() override {
    Form.reset();
    CalculatorEnvironment::TearDown();
  }
  // Keys and focus changes need an active window, so this waits for it. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void Show() {
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // The ii constants serve as button ids in the group, so i is an id and not a position on the
  // screen.
  QAbstractButton* Item(int i) const { return Form->IncIonButtons->button(i); }
  // A change message of another window.
  static TMessage FromElsewhere() {
    // The address of a static variable serves as a sender that is not null and cannot equal the
    // form, so the form takes the message as coming from another window.
    static int other = 0;
    return {WM_LISTOFCROSSSECTIONSCHANGE, 1, &other, {}};
  }

  std::unique_ptr<TForm> Form;
};

using KinematikFormTest = CalculatorFormTest<TKinematikForm>;
using CrossSecFormTest = CalculatorFormTest<TCrossSecForm>;

TEST_F(KinematikFormTest, DesignAndThePresetOfTheFirstShowing) {
  EXPECT_EQ(KinematikForm, Form.get());
  EXPECT_EQ(Form->windowTitle(), "Calculation of Kinematics");
  EXPECT_TRUE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(Form->IsotopesCheck->isChecked());
  // checkedId gives -1 while no button is checked: the particle is chosen by the showing, not by
  // the constructor.
  EXPECT_EQ(Form->IncIonButtons->checkedId(), -1);
  std::vector<std::string> names;
  for (QAbstractButton* b : Form->IncIonButtons->buttons())
    names.push_back(b->text().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"n", "H", "D", "\u00B3He", "\u2074He", "Other"}));
  EXPECT_EQ(Form->IncIonRadioGroup->title(), "Incident particle");
  EXPECT_EQ(Form->IncIonRadioGroup->toolTip(), "Select the incident particle");
  EXPECT_EQ(Form->OtherGroupBox->toolTip(),
            "If other incident ion is selected: Choose the incident ion");
  EXPECT_EQ(Form->ResultGroup->title(), "Energies after scattering");
  EXPECT_EQ(Form->ReactionGroup->title(), "Nuclear reactions");
  std::vector<std::string> labels;
  // This finds the captions alone, because the result lines are QLineEdit and not QLabel. The
  // comparison also fixes the order in which the labels were created.
  for (QLabel* l : Form->ResultGroup->findChildren<QLabel*>())
    labels.push_back(l->text().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"Scattered\nfrom", "Energy of\nscattered ions (keV)",
                                              "Recoil", "Energy of\nrecoils (keV)"}));

  Show();
  EXPECT_EQ(Item(iiHelium4)->isChecked(), true);
  EXPECT_FALSE(Form->OtherGroupBox->isEnabled());
  EXPECT_EQ(Text(Form->ElementOtherEdit), "He");
  EXPECT_EQ(Items(Form->ComboBox1), (std::vector<std::string>{"3", "4"}));
  // Index 1 is the second mass in the list, 4, matching the helium-4 beam of the model.
  EXPECT_EQ(Form->ComboBox1->currentIndex(), 1);
  EXPECT_EQ(Text(Form->EnergyNumEdit), "2000.000");
  EXPECT_EQ(Text(Form->AngleNumEdit), "165.00");
  // No target element yet: no lines, no reactions.
  EXPECT_EQ(Text(Form->TargetEdit), "XX");
  EXPECT_TRUE(Shown(Form->ScatterLabel).empty());
  EXPECT_TRUE(Shown(Form->RecoilLabel).empty());
  EXPECT_EQ(Form->ReactComboBox->count(), 0);
  EXPECT_EQ(Text(Form->EHeavyEdit), "Energy of heavy product (keV): -");
  EXPECT_EQ(Text(Form->ELightEdit), "Energy of light product (keV): -");
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): -");
  // Reading nothing, the missing index was not reported.
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(KinematikFormTest, TypedTargetAngleAndEnergyGiveTheLines) {
  Show();
  Enter(Form->TargetEdit, "si");
  EXPECT_EQ(Text(Form->TargetEdit), "Si");
  // Helium of 2000 keV on silicon-28 at 165 degrees: (sqrt(27.977² - (4.0026 sin 165°)²) + 4.0026
  // cos 165°) / 31.98 is about 0.7533, its square 0.5675, which times 2000 keV gives the 1135.048
  // expected below. Recoils fly forward, below 90 degrees, so at 165 each isotope reports "Not
  // possible".
  const std::vector<std::string> scatter = Shown(Form->ScatterLabel);
  ASSERT_EQ(scatter.size(), 3u);
  EXPECT_EQ(scatter[0], CalculatorLineText("\u00B2\u2078Si", "1135.048"));
  EXPECT_EQ(Shown(Form->RecoilLabel),
            (std::vector<std::string>{CalculatorLineText("\u00B2\u2078Si", "Not possible"),
                                      CalculatorLineText("\u00B2\u2079Si", "Not possible"),
                                      CalculatorLineText("\u00B3\u2070Si", "Not possible")}));
  // One box of four recoils; the others hidden.
  EXPECT_TRUE(Form->ScatterLabel[4]->isHidden());

  // 30 degrees lies in the forward half, so the recoil lines change from "Not possible" to
  // energies.
  Enter(Form->AngleNumEdit, "30");
  EXPECT_EQ(Text(Form->AngleNumEdit), "30.00");
  Enter(Form->EnergyNumEdit, "1500");
  EXPECT_EQ(Text(Form->EnergyNumEdit), "1500.000");
  // Recoil energy of an elastic collision, worked out here independently of the form: with cos²
  // 30° = 0.75 the factor is about 0.3285, so 1500 keV gives roughly 493 keV.
  const double Er =
      4.0 * MHe4 * MSi28 * std::pow(std::cos(30.0 * Deg), 2) / std::pow(MHe4 + MSi28, 2) * 1500.0;
  EXPECT_EQ(Shown(Form->RecoilLabel)[0], CalculatorLineText("\u00B2\u2078Si", FloatToStrX(3, Er)));
  EXPECT_EQ(Shown(Form->ScatterLabel)[0],
            CalculatorLineText("\u00B2\u2078Si", FloatToStrX(3, ElasticEnergy(MHe4, MSi28, 1500.0,
                                                                              30.0 * Deg, true))));

  // Isotopes off: the element's one line, its name and three blanks.
  Click(Form->IsotopesCheck);
  EXPECT_FALSE(Form->IsotopesCheck->isChecked());
  ASSERT_EQ(Shown(Form->ScatterLabel).size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests for a prefix without fixing
  // the energy that follows.
  EXPECT_EQ(Shown(Form->ScatterLabel)[0].rfind("Si   ", 0), 0u);
  ASSERT_EQ(Shown(Form->RecoilLabel).size(), 1u);

  // The model is never written.
  EXPECT_EQ(TheSetup.E0, 2000.0);
  // Energy, angle, isotope switch and projectile were all changed in the form or could have been.
  // The model must still hold the values of the preset, since the form calculates on its own copy.
  EXPECT_DOUBLE_EQ(TheSetup.Theta(), 165.0 * Deg);
  EXPECT_TRUE(TheCalc.Isotopes);
  EXPECT_EQ(TheProjectile.M, MHe4);
}

TEST_F(KinematikFormTest, HeavyProjectilesShowBothSolutionsOrNone) {
  Show();
  Click(Item(iiOther));
  EXPECT_TRUE(Form->OtherGroupBox->isEnabled());
  EXPECT_TRUE(Form->ElementOtherEdit->isEnabled());
  Enter(Form->ElementOtherEdit, "si");
  EXPECT_EQ(Text(Form->ElementOtherEdit), "Si");
  EXPECT_EQ(Items(Form->ComboBox1), (std::vector<std::string>{"28", "29", "30"}));
  EXPECT_EQ(Form->ComboBox1->currentIndex(), 0);
  // A projectile heavier than its target scatters up to arcsin(M2/M1) at most, and below that
  // angle two energies are possible. For silicon-28 on carbon-12 the limit is arcsin(12/27.977),
  // about 25.4 degrees, so 20 degrees gives both.
  Enter(Form->TargetEdit, "C");
  Enter(Form->AngleNumEdit, "20");
  const std::string first = FloatToStrX(3, ElasticEnergy(MSi28, MC12, 2000.0, 20.0 * Deg, true));
  const std::string second = FloatToStrX(3, ElasticEnergy(MSi28, MC12, 2000.0, 20.0 * Deg, false));
  EXPECT_EQ(Shown(Form->ScatterLabel)[0], CalculatorLineText("\u00B9\u00B2C", first, second));
  EXPECT_NE(Shown(Form->ScatterLabel)[0].find(first + "   " + second), std::string::npos);
  SaveScreenshot(*Form, "KinematikForm_SiOnC");

  // Another mass from the list.
  Form->ComboBox1->setFocus();
  QTest::keyClick(Form->ComboBox1, Qt::Key_Down);
  EXPECT_EQ(Form->ComboBox1->currentIndex(), 1);
  // The mass picked in the list arrives in the projectile of the form's own logic; index 1 stands
  // for silicon-29.
  EXPECT_EQ(Form->Logic().Projectile.M, 28.9764947);

  // He on H: none at 15 degrees, both at 14.
  Click(Item(iiHelium4));
  EXPECT_FALSE(Form->OtherGroupBox->isEnabled());
  EXPECT_EQ(Text(Form->ElementOtherEdit), "He");
  // Here the limit angle is arcsin(1.0078/4.0026), about 14.6 degrees. The two angles typed next
  // lie on either side of it, so one step of a degree switches between no solution and two.
  Enter(Form->TargetEdit, "H");
  Enter(Form->AngleNumEdit, "15");
  EXPECT_EQ(Shown(Form->ScatterLabel)[0], CalculatorLineText("\u00B9H", "Not possible"));
  Enter(Form->AngleNumEdit, "14");
  EXPECT_EQ(Shown(Form->ScatterLabel)[0],
            CalculatorLineText(
                "\u00B9H", FloatToStrX(3, ElasticEnergy(MHe4, MH1, 2000.0, 14.0 * Deg, true)),
                FloatToStrX(3, ElasticEnergy(MHe4, MH1, 2000.0, 14.0 * Deg, false))));
}

TEST_F(KinematikFormTest, TheFirstShowingStartsFromTheTargetsFirstElement) {
  // Silicon on carbon.
  TTarget target(ttTarget);
  // Silicon is added first, so it is the element that the first showing has to pick.
  for (int z : {14, 6}) {
    TLayer layer;
    TElement element(z, true);
    element.c = 1;
    ASSERT_TRUE(layer.AddElement(&element));
    layer.D = 500;
    ASSERT_TRUE(target.AddLayer(&layer));
  }
  // The global pointer leads to a local target until the end of the test. Between here and the
  // restoring there are no ASSERTs in the test body itself, so a failed check still reaches the
  // line that puts the old pointer back.
  TTarget* const old = ::Target;
  ::Target = &target;
  Show();
  EXPECT_EQ(Text(Form->TargetEdit), "Si");
  EXPECT_EQ(Shown(Form->ScatterLabel).size(), 3u) << "lines for the silicon isotopes at once";
  Enter(Form->TargetEdit, "O");
  Form->hide();
  Show();
  EXPECT_EQ(Text(Form->TargetEdit), "O") << "later showings keep the user's";
  // The form is hidden while the pointer still leads to a living target, since hiding runs exit
  // handlers in the form.
  Form->hide();
  ::Target = old;
}

TEST_F(KinematikFormTest, EveryShowingPresetsFromTheModelButKeepsTheTarget) {
  Show();
  Enter(Form->TargetEdit, "O");
  // This energy must be lost at the next showing, which takes 5000 from the model, while the typed
  // target "O" has to stay.
  Enter(Form->EnergyNumEdit, "100");
  Form->hide();
  // A carbon beam of the model: the item "Other" with the element and mass.
  TheProjectile.GetAtomData(6, true);
  // Set after GetAtomData so that the beam is carbon-13, the second mass in the list, rather than
  // whatever mass that call leaves.
  TheProjectile.M = MC13;
  TheSetup.E0 = 5000.0;
  TheCalc.Isotopes = false;
  Show();
  EXPECT_TRUE(Item(iiOther)->isChecked());
  EXPECT_TRUE(Form->OtherGroupBox->isEnabled());
  EXPECT_EQ(Text(Form->ElementOtherEdit), "C");
  EXPECT_EQ(Form->ComboBox1->currentIndex(), 1);
  EXPECT_EQ(Text(Form->EnergyNumEdit), "5000.000");
  EXPECT_EQ(Text(Form->TargetEdit), "O");
  EXPECT_FALSE(Form->IsotopesCheck->isChecked());
  // With isotopes off, oxygen is one element line instead of one line for each isotope.
  EXPECT_EQ(Shown(Form->ScatterLabel).size(), 1u);
  Form->hide();
  // Another heavy ion: still "Other", and the controls show the new one.
  TheProjectile.GetAtomData(14, true);
  TheProjectile.M = MSi28;
  // "Other" was checked before and stays checked, so no button changes its state. Element and
  // masses must therefore be refreshed by the showing itself and not through a change of the
  // button.
  Show();
  EXPECT_EQ(Text(Form->ElementOtherEdit), "Si");
  EXPECT_EQ(Items(Form->ComboBox1), (std::vector<std::string>{"28", "29", "30"}));
  EXPECT_EQ(Form->ComboBox1->currentIndex(), 0);
  Form->hide();
  // Hydrogen of mean mass selects "H" and takes the mass of its first isotope.
  TheProjectile.GetAtomData(1, false);
  Show();
  EXPECT_TRUE(Item(iiHydrogen)->isChecked());
  // The mean mass belongs to no single isotope, so the form cannot look it up in the list and
  // falls back to hydrogen-1.
  EXPECT_EQ(Form->Logic().Projectile.M, MH1);
  EXPECT_EQ(Text(Form->ElementOtherEdit), "H");
}

// Adds three oxygen reactions and a deuteron beam of 1000 keV at 150 degrees. The index file and
// the model are prepared before Show, because the showing reads both; typing the target then fills
// the reaction list.
class KinematikReactionsTest : public KinematikFormTest {
 protected:
  void SetUp() override {
    KinematikFormTest::SetUp();
    // The mass of the heavy product is the plain balance of the other three, about 17.001, without
    // the Q-value. The expected energies must use this same sum, or the last decimals differ.
    NewReaction(Dp, "O16dp.r33", "16O(d,p)17O", 8, MO16, 1, MH2, 1, MH1, 8, MO16 + MH2 - MH1,
                1917.0);
    NewReaction(Da, "O16da.r33", "16O(d,a)14N", 8, MO16, 1, MH2, 2, MHe4, 7, MO16 + MH2 - MHe4,
                3110.0);
    NewReaction(Pa, "O16pa.r33", "16O(p,a)13N", 8, MO16, 1, MH1, 2, MHe4, 7, 13.0057, -5218.0);
    // Dp is listed twice and Pa needs a proton beam. A deuteron on oxygen must therefore give
    // exactly one item: duplicates are dropped and reactions of other projectiles are left out.
    WriteIndex({&Pa, &Dp, &Dp});
    // A deuteron beam of the model: the first showing selects "D".
    TheProjectile.GetAtomData(1, true);
    TheProjectile.M = MH2;
    TheSetup.E0 = 1000.0;
    TheSetup.SetTheta(150.0 * Deg);
    Show();
    EXPECT_TRUE(Item(iiDeuteron)->isChecked());
    Enter(Form->TargetEdit, "O");
  }
  TCrSecData Dp, Da, Pa;
};

TEST_F(KinematikReactionsTest, ReactionOfTheIndexWithItsProducts) {
  ASSERT_EQ(Items(Form->ReactComboBox),
            (std::vector<std::string>{Form->Logic().ReactData.CrSecData[1]->DisplayString()}));
  EXPECT_EQ(Form->ReactComboBox->currentIndex(), 0);
  // The calls below swap the two product masses but keep the angle of 150 degrees. Each energy is
  // thus that of a product seen at the set angle, not of the partner in the same event, so the two
  // need not add up to 1000 + 1917 = 2917 keV.
  const double M17 = MO16 + MH2 - MH1;
  EXPECT_EQ(Text(Form->ELightEdit),
            "Energy of \u00B9H (keV): " +
                FloatToStrX(3, TwoBodyEnergy(MH2, 1000.0, MH1, M17, 1917.0, 150.0 * Deg)));
  EXPECT_EQ(Text(Form->EHeavyEdit),
            "Energy of \u00B9\u2077O (keV): " +
                FloatToStrX(3, TwoBodyEnergy(MH2, 1000.0, M17, MH1, 1917.0, 150.0 * Deg)));
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): 1917.000");
  SaveScreenshot(*Form, "KinematikForm_O16dp");

  // Protons: the (p,a) reaction of the index.
  Click(Item(iiHydrogen));
  // A change of particle filters the list again from the same index: Pa appears and Dp goes.
  ASSERT_EQ(Form->ReactComboBox->count(), 1);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): -5218.000");
  // Helium: none, and the "-" texts.
  Click(Item(iiHelium4));
  EXPECT_EQ(Form->ReactComboBox->count(), 0);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): -");
  EXPECT_EQ(Text(Form->EHeavyEdit), "Energy of heavy product (keV): -");
}

TEST_F(KinematikReactionsTest, ChoosingAReactionShowsItsProducts) {
  WriteIndex({&Dp, &Da});
  // The index was rewritten behind the form's back, so a message from another window is needed
  // before the list shows both reactions.
  Form->ProcessAppMessage(FromElsewhere());
  ASSERT_EQ(Form->ReactComboBox->count(), 2);
  Form->ReactComboBox->setFocus();
  QTest::keyClick(Form->ReactComboBox, Qt::Key_Down);
  EXPECT_EQ(Form->ReactComboBox->currentIndex(), 1);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): 3110.000");
  EXPECT_EQ(Text(Form->ELightEdit).rfind("Energy of \u2074He (keV): ", 0), 0u);
  EXPECT_EQ(Text(Form->EHeavyEdit).rfind("Energy of \u00B9\u2074N (keV): ", 0), 0u);
}

TEST_F(KinematikReactionsTest, ChangeMessagesRereadTheIndexOnlyFromElsewhereWhileShown) {
  ASSERT_EQ(Form->ReactComboBox->count(), 1);
  WriteIndex({&Dp, &Da});
  // Its own message: nothing re-read.
  Form->ProcessAppMessage(
      {WM_LISTOFCROSSSECTIONSCHANGE, 1, dynamic_cast<const void*>(Form.get()), {}});
  // The sender was given as the address of the whole object, through dynamic_cast to void, as the
  // form recognises itself by comparing addresses. The list still has one item although the file
  // already holds two.
  EXPECT_EQ(Form->ReactComboBox->count(), 1);
  // Hidden: the list keeps its old items. (Hiding leaves the target edit,
  // whose exit handler reads the index, as a user's leaving does.)
  Form->hide();
  ASSERT_EQ(Form->ReactComboBox->count(), 2);
  WriteIndex({&Da});
  Form->ProcessAppMessage(FromElsewhere());
  EXPECT_EQ(Form->ReactComboBox->count(), 2);
  // The data behind the list stay as they were too, not just the items: the file now holds one
  // reaction, while the form keeps its two.
  EXPECT_EQ(Form->Logic().ReactData.NumberOfCrSecs, 2);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): 1917.000");
  // Shown: the showing reads the index, and so does the next message.
  Show();
  ASSERT_EQ(Form->ReactComboBox->count(), 1);
  WriteIndex({&Pa, &Da, &Dp});
  Form->ProcessAppMessage(FromElsewhere());
  // Of the three entries Pa is left out for a deuteron beam. Da comes before Dp in the file and
  // was also the reaction shown until now, hence its Q-value below.
  ASSERT_EQ(Form->ReactComboBox->count(), 2);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): 3110.000");
}

TEST_F(KinematikReactionsTest, ListStaysEmptyWhileTheMainWindowBuildsIt) {
  // A global flag that says the index is being built. While it is set, the form empties its list
  // even though a valid file exists; it must be cleared again, and a further message is needed to
  // bring the reaction back.
  CreatingListOfCrossSections = true;
  Form->ProcessAppMessage(FromElsewhere());
  EXPECT_EQ(Form->ReactComboBox->count(), 0);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): -");
  CreatingListOfCrossSections = false;
  Form->ProcessAppMessage(FromElsewhere());
  EXPECT_EQ(Form->ReactComboBox->count(), 1);
}

TEST_F(KinematikReactionsTest, DamagedIndexIsReportedAndTheWindowGoesOn) {
  {
    // Appending keeps the good entries in front of the broken one, and binary mode keeps the line
    // ends as written. The block closes the stream, so the text is on disk before the form reads
    // it.
    std::ofstream out(IndexFileName(), std::ios::binary | std::ios::app);
    out << "broken.r33\r\nx\r\ny\r\n4 2\r\n";
  }
  Boxes.Clear();
  Form->ProcessAppMessage(FromElsewhere());
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Unable to read file \"" + IndexFileName() + "\"."}));
  // The entries read before the damage stay in use: one box is shown and the deuteron reaction is
  // still offered.
  EXPECT_EQ(Form->ReactComboBox->count(), 1);
  EXPECT_EQ(Text(Form->QEdit), "Q-value (keV): 1917.000");
}

// --- Cross-sections ---------------------------------------------------------

TEST_F(CrossSecFormTest, DesignAndTheScreenedLines) {
  EXPECT_EQ(CrossSecForm, Form.get());
  EXPECT_EQ(Form->windowTitle(), "Calculation of Cross-sections");
  // Unchecked by design, unlike in the kinematics window. Setting the model to true before Show
  // then proves that the showing copies the switch.
  EXPECT_FALSE(Form->IsotopesCheck->isChecked());
  EXPECT_EQ(Form->ResultGroup->title(), "Rutherford cross-sections");
  std::vector<std::string> labels, hints;
  for (QLabel* l : Form->ResultGroup->findChildren<QLabel*>()) {
    labels.push_back(l->text().toStdString());
    hints.push_back(l->toolTip().toStdString());
  }
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Scattered\nfrom", "Scattering\ncross-section (mb/sr)",
                                      "Recoil", "Recoil\ncross-section (mb/sr)"}));
  EXPECT_EQ(hints,
            (std::vector<std::string>{
                "Rutherford scattering cross section in mb/sr",
                "If the projectile is heavier than the target two solutions may be possible.", "",
                "Screened Rutherford recoil cross section in mb/sr"}));

  TheCalc.Isotopes = true;
  Show();
  EXPECT_TRUE(Form->IsotopesCheck->isChecked());
  EXPECT_TRUE(Item(iiHelium4)->isChecked());
  Enter(Form->TargetEdit, "Si");
  // Calculates the expected line through an isotope with one Rutherford data set. The screening
  // model is read from TheCalc at each call, so the same lambda serves before and after the model
  // changes.
  const auto expected = [&](double Theta) {
    TIsotope si(14, MSi28);
    TCrSecData set(0, false);
    set.SetRBSRutherford(2, MHe4, 14, MSi28, TCrSecKind::RBS);
    si.NumCrSecs = 1;
    si.CrSecData[1] = &set;
    return FloatToStrX(2, si.CrossSec(2000.0, Theta, 1, TheCalc.ScreeningModel));
  };
  EXPECT_EQ(Shown(Form->ScatterLabel)[0],
            CalculatorLineText("\u00B2\u2078Si", expected(165.0 * Deg)));
  EXPECT_EQ(Shown(Form->RecoilLabel)[0], CalculatorLineText("\u00B2\u2078Si", "Not possible"));

  // A new screening model shows at the next refresh.
  const std::string unscreened = Shown(Form->ScatterLabel)[0];
  TheCalc.ScreeningModel = TScreeningModel::Andersen;
  // Without a sender the message counts as coming from elsewhere, so the visible form
  // recalculates.
  Form->ProcessAppMessage({WM_CALCCHANGE, 8, nullptr, {}});
  EXPECT_EQ(Shown(Form->ScatterLabel)[0],
            CalculatorLineText("\u00B2\u2078Si", expected(165.0 * Deg)));
  // Needed beside the comparison above: it shows that the two screening models really differ here,
  // so an unchanged line could not have passed.
  EXPECT_NE(Shown(Form->ScatterLabel)[0], unscreened);

  // The Rutherford cross-section grows without bound towards zero angle. An angle this close to
  // zero already gives the text "Infinite" instead of a huge number.
  Enter(Form->AngleNumEdit, "0.005");
  EXPECT_EQ(Shown(Form->ScatterLabel)[0], CalculatorLineText("\u00B2\u2078Si", "Infinite"));
  // The boundary itself counts as impossible: at exactly 90 degrees a recoil would have no energy.
  Enter(Form->AngleNumEdit, "90");
  EXPECT_EQ(Shown(Form->RecoilLabel)[0], CalculatorLineText("\u00B2\u2078Si", "Not possible"));
  Enter(Form->AngleNumEdit, "30");
  // A decimal point tells a number from the text "Not possible", which has none.
  EXPECT_NE(Shown(Form->RecoilLabel)[0].find("."), std::string::npos);
  SaveScreenshot(*Form, "CrossSecForm_HeOnSi");
}

TEST_F(CrossSecFormTest, HeavyProjectileAboveTheLimitAngleAndRoundedMasses) {
  TheProjectile.GetAtomData(14, true);
  TheProjectile.M = MSi28;
  Show();
  EXPECT_TRUE(Item(iiOther)->isChecked());
  EXPECT_EQ(Items(Form->ComboBox1), (std::vector<std::string>{"28", "29", "30"}));
  Enter(Form->TargetEdit, "C");
  Enter(Form->AngleNumEdit, "20");
  const std::vector<std::string> both = Shown(Form->ScatterLabel);
  // One line for each of the two carbon isotopes. 20 degrees is below the limit angle of about
  // 25.4 degrees for silicon on carbon-12, so the first line holds two cross-sections; at 30
  // degrees there are none.
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0], CalculatorLineText(
                         "\u00B9\u00B2C",
                         FloatToStrX(2, RBSRutherford(14, MSi28, 6, MC12, 2000.0, 20.0 * Deg)),
                         FloatToStrX(2, RBSRutherford2(14, MSi28, 6, MC12, 2000.0, 20.0 * Deg))));
  SaveScreenshot(*Form, "CrossSecForm_SiOnC");
  Enter(Form->AngleNumEdit, "30");
  EXPECT_EQ(Shown(Form->ScatterLabel)[0], CalculatorLineText("\u00B9\u00B2C", "Not possible"));
  // A mass-1 particle of Z 1 mean mass selects "H".
  Form->hide();
  TheProjectile.GetAtomData(1, false);
  Show();
  EXPECT_TRUE(Item(iiHydrogen)->isChecked());
}

// --- The main window's getters ---------------------------------------------

TEST(CalculatorGetters, CreatedOnFirstUseKeptAndFreed) {
  // A plain TEST without the fixture, because the fixture would create a form itself. Both globals
  // must be null at the start, so each earlier test has to have freed its form.
  ASSERT_EQ(KinematikForm, nullptr);
  ASSERT_EQ(CrossSecForm, nullptr);
  EXPECT_EQ(KinematikFormWindow(), nullptr);  // nothing registered
  RegisterDialogs();
  // With false as second argument the getter merely asks for an existing window and creates none,
  // so it gives null even though the dialogs are registered.
  EXPECT_EQ(KinematikFormWindow(nullptr, false), nullptr);
  EXPECT_EQ(CrossSecFormWindow(nullptr, false), nullptr);
  TZorvikForm* kinematik = KinematikFormWindow();
  ASSERT_NE(kinematik, nullptr);
  EXPECT_EQ(kinematik, KinematikForm);
  EXPECT_FALSE(kinematik->isVisible());
  // The second call returns the window already made, so what the user typed in it would be kept.
  EXPECT_EQ(KinematikFormWindow(), kinematik);
  EXPECT_EQ(KinematikFormWindow(nullptr, false), kinematik);
  TZorvikForm* crossSec = CrossSecFormWindow();
  ASSERT_NE(crossSec, nullptr);
  EXPECT_EQ(crossSec, CrossSecForm);
  EXPECT_NE(static_cast<QWidget*>(crossSec), static_cast<QWidget*>(kinematik));
  // Frees both windows, which sets their globals back to null, and takes the makers out again, so
  // the getter below cannot create a new one.
  UnregisterDialogs();
  EXPECT_EQ(KinematikForm, nullptr);
  EXPECT_EQ(CrossSecForm, nullptr);
  EXPECT_EQ(KinematikFormWindow(), nullptr);
}

}  // namespace
