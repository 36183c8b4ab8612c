// The real layer property dialogs, the isotope dialog and the summary
// window, opened from the editor as a user does: typed values, the stored
// units, the variants of the kinds, OK and Cancel.

#include "gui/dialogs/IsotopeForm.h"
#include "gui/dialogs/LayerPropertyForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/TargetFormTestSupport.h"

namespace {

using namespace zorvik::gui;
using zorvik::test::TargetFormTest;

// Clicks a radio button or check box on its indicator, which a click at
// the centre of a wide row misses.
void ClickIndicator(QAbstractButton* Button) {
  // The point is in the button's own coordinates: 6 pixels in from the left at half the height, so
  // a row 20 pixels high is clicked at (6, 10).
  QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
}

// Leaving an edit posts its value again: what counts is that every message
// carries the expected bits.
testing::AssertionResult AllAre(const std::vector<unsigned>& Whats, unsigned What) {
  // An empty list counts as a failure, so a dialog that posts nothing cannot pass as if its
  // messages had matched.
  if (Whats.empty()) return testing::AssertionFailure() << "no message";
  for (unsigned w : Whats)
    if (w != What) return testing::AssertionFailure() << "a message of " << w;
  return testing::AssertionSuccess();
}

// Gives the target two layers and the foil and the window one each, since the dialogs here work on
// a layer that exists. A typical test takes an editor from Editor(), opens a dialog by its button,
// calls Activate() and then edits, so the messages it reads belong to the dialog.
class LayerFormsWindow : public TargetFormTest {
 protected:
  // Types Text into the edit and moves the focus on, as a user leaves it.
  static void TypeAndLeave(QLineEdit* Edit, const std::string& Text, QWidget* Next) {
    Edit->setFocus();
    // With the old text selected, the typed keys replace it instead of being added to it.
    Edit->selectAll();
    QTest::keyClicks(Edit, QString::fromStdString(Text));
    // The edit hands over its text when it loses the focus; without this step the typed value
    // would not reach the model.
    Next->setFocus();
  }
  // Shows a dialog opened by the editor as the active window; the
  // editor's messages of leaving its edits are taken.
  void Activate(QWidget& W) {
    ShowActive(W);
    // Must come before the first edit under test: messages left over here would mix with those the
    // dialog posts and spoil the later checks.
    Messages.Take();
  }
  void SetUp() override {
    TargetFormTest::SetUp();
    FillSiO2OnSi(TheTarget);
    AddLayer(TheFoil, 1000, {{"C", 1}});
    AddLayer(TheWindow, 500, {{"Si", 1}});
  }
  TTargetForm& Editor(TTargetType Kind, int Layer = 1) {
    TTargetForm& form = MakeTargetFormOf(Kind);
    ShowActive(form);
    // The layer is chosen before the messages are dropped, so a test starts with an empty record.
    // Layers count from 1.
    form.SetActiveLayer(Layer);
    Messages.Take();
    return form;
  }
};

TEST_F(LayerFormsWindow, RoughnessStoresVarianceAndRadians) {
  TTargetForm& editor = Editor(ttTarget, 2);
  QTest::mouseClick(editor.SurfaceRoughnessButton, Qt::LeftButton);
  ASSERT_NE(TargetRoughnessForm, nullptr);
  TTargetRoughnessForm& form = *TargetRoughnessForm;
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Surface Roughness");
  EXPECT_EQ(form.GroupBox1->title(), "Roughness of layer 2");
  EXPECT_FALSE(form.S2Edit->isEnabled());  // no distribution yet
  Activate(form);
  ClickIndicator(form.LayerRoughnessButtons->button(1));
  EXPECT_EQ(TheTarget.Layer[2]->LayerRoughness.RoughnessType, RoughnessGamma);
  EXPECT_EQ(form.S2Label1->text(), "FWHM of thickness distribution");
  // The user types a full width at half maximum. 2.35482 is 2·sqrt(2·ln 2), the ratio of that
  // width to the standard deviation of a Gaussian, so this entry means a standard deviation of 1
  // and a variance of 1.
  Enter(form.S2Edit, "2.35482");
  EXPECT_NEAR(TheTarget.Layer[2]->s2, 1.0, 1e-5);
  EXPECT_EQ(form.S2Edit->text(), "2.355");
  ClickIndicator(form.SubstrateButtons->button(1));
  EXPECT_EQ(TheTarget.SubstrateRoughness, TSubstrateRoughness::Gaussian);  // Gaussian
  // Typed in degrees and stored in radians: 2 · π / 180 = 0.034907.
  Enter(form.SubstrateRoughnessFWHMEdit, "2");
  EXPECT_NEAR(TheTarget.RoughnessFWHM, 0.034907, 1e-6);
  EXPECT_EQ(form.SubstrateRoughnessFWHMEdit->text(), "2.00");
  EXPECT_TRUE(AllAre(Messages.TakeWhats(WM_TARGETCHANGE), 0));
  zorvik::test::SaveScreenshot(form, "TargetRoughnessForm");

  // The editor's layer change follows into the open dialog.
  ShowActive(editor);
  QTest::mouseClick(editor.PrevButton, Qt::LeftButton);
  EXPECT_EQ(form.ActiveLayer, 1);
  EXPECT_EQ(form.GroupBox1->title(), "Roughness of layer 1");

  // Without layers the dialog closes.
  std::string keep;
  // The target is kept as text before its layers are deleted, because the Cancel part below needs
  // a target with layers again.
  ASSERT_TRUE(WriteIDFTargetToMemory(Template(), keep, TheTarget));
  // The answer is queued ahead of the command, since the question is asked and answered while
  // trigger() is still running.
  Boxes.QueueAnswer(6);
  editor.DeleteAllLayersItem->trigger();
  EXPECT_EQ(TheTarget.NumLayers, 0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(editor.OpenTargetString(keep));
  ASSERT_EQ(TheTarget.NumLayers, 2);
  editor.SurfaceRoughnessButton->click();
  ShowActive(form);

  // A layer dialog's Cancel only closes; the edits stay.
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_NEAR(TheTarget.RoughnessFWHM, 0.034907, 1e-6);
}

TEST_F(LayerFormsWindow, FileDistributionSetsTheThicknessAndLocksTheEditor) {
  TTargetForm& editor = Editor(ttTarget, 1);
  QTest::mouseClick(editor.SurfaceRoughnessButton, Qt::LeftButton);
  TTargetRoughnessForm& form = *TargetRoughnessForm;
  Activate(form);
  ClickIndicator(form.LayerRoughnessButtons->button(2));
  EXPECT_EQ(form.S2Label1->text(), "File name");
  EXPECT_FALSE(form.S2Edit->isVisibleTo(&form));
  const std::string name = Folder.Dir() + "thickness.dat";
  // Two thicknesses of equal weight: (50 · 1 + 150 · 1) / 2 = 100, the value expected for the
  // layer below. The unnamed stream closes at the end of the statement, so the file is complete
  // before the dialog reads it.
  std::ofstream(name) << "50 1\n150 1\n";
  TypeAndLeave(form.FileNameEdit, name, form.FileButton);
  EXPECT_NEAR(TheTarget.Layer[1]->D, 100, 1e-9);
  // Makes the editor read the model again. With a file distribution the thickness follows from the
  // file, so its edit is locked and shows the mean.
  editor.SetValues();
  EXPECT_FALSE(editor.DEdit->isEnabled());
  EXPECT_EQ(editor.DEdit->text(), "100.000");
  // Drops the boxes shown so far, so that the last one read below comes from the missing file.
  BoxTexts();
  TypeAndLeave(form.FileNameEdit, Folder.Dir() + "missing.dat", form.FileButton);
  EXPECT_EQ(TheTarget.Layer[1]->LayerRoughness.FileName, "");
  EXPECT_EQ(form.FileNameEdit->text(), "");
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("missing.dat"), std::string::npos);
}

TEST_F(LayerFormsWindow, FoilAndWindowVariantsDisableTheSubstrate) {
  for (TTargetType kind : {ttFoil, ttWindow}) {
    SCOPED_TRACE(TargetWord(kind));
    TTargetForm& editor = Editor(kind);
    QTest::mouseClick(editor.SurfaceRoughnessButton, Qt::LeftButton);
    TTargetRoughnessForm* form = RoughnessFormOf(kind, false);
    ASSERT_NE(form, nullptr);
    // The foil and the window have a roughness dialog of their own, apart from the target's.
    EXPECT_NE(form, TargetRoughnessForm);
    EXPECT_FALSE(form->RoughnessTypeRadioGroup->isEnabled());
    Activate(*form);
    ClickIndicator(form->LayerRoughnessButtons->button(1));
    EXPECT_EQ(TargetOfKind(kind)->Layer[1]->LayerRoughness.RoughnessType, RoughnessGamma);
    // A change is announced with the message of its own kind; the next line makes sure that the
    // target is not reported as changed too.
    EXPECT_TRUE(AllAre(Messages.TakeWhats(kind == ttFoil ? WM_FOILCHANGE : WM_WINDOWCHANGE), 0));
    EXPECT_TRUE(Messages.TakeWhats(WM_TARGETCHANGE).empty());
  }
}

TEST_F(LayerFormsWindow, StoppingCorrectionRowsAndFactors) {
  TTargetForm& editor = Editor(ttTarget, 1);
  QTest::mouseClick(editor.StoppingCorrectionButton, Qt::LeftButton);
  ASSERT_NE(TargetStopCorrectionForm, nullptr);
  TTargetStopCorrectionForm& form = *TargetStopCorrectionForm;
  EXPECT_EQ(form.windowTitle(), "Stopping Correction");
  // The rows are indexed by atomic number, so row 2 is helium and row 3, used further down, is
  // lithium.
  const TStopFactorInput& he = form.StopFactorInput[2];
  EXPECT_EQ(he.ElementEdit->text(), "He");
  EXPECT_EQ(he.FactorEdit->text(), "1.0000");
  // The fixture table names Z up to 40 only.
  EXPECT_TRUE(form.StopFactorInput[40].FactorEdit->isVisibleTo(&form));
  EXPECT_FALSE(form.StopFactorInput[41].FactorEdit->isVisibleTo(&form));
  zorvik::test::SaveScreenshot(form, "TargetStopCorrectionForm");
  Activate(form);
  Enter(he.FactorEdit, "2");
  EXPECT_EQ(TheTarget.Layer[1]->StopFactor.GetFactor(2), 2);
  // Exactly one message, and it carries 2, where the edits of the roughness and porosity dialogs
  // carry 0.
  EXPECT_EQ(Messages.TakeWhats(WM_TARGETCHANGE), std::vector<unsigned>{2});
  // A factor of zero is refused at the edit: one box appears and the stored factor stays positive.
  Enter(he.FactorEdit, "0");
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_GT(TheTarget.Layer[1]->StopFactor.GetFactor(2), 0);
  // A factor stored by other means: OK names its ion and stays.
  TheTarget.Layer[1]->StopFactor.SetFactor(3, -1);
  // OK checks the stored factors and not just the edits, so it finds the negative one for Z = 3,
  // names Li and leaves the dialog open until the factor is valid.
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Li"), std::string::npos) << boxes[0];
  EXPECT_TRUE(form.isVisible());
  TheTarget.Layer[1]->StopFactor.SetFactor(3, 1);
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(LayerFormsWindow, PorosityInPercent) {
  TTargetForm& editor = Editor(ttTarget, 1);
  QTest::mouseClick(editor.PorosityButton, Qt::LeftButton);
  ASSERT_NE(TargetPorosityForm, nullptr);
  TTargetPorosityForm& form = *TargetPorosityForm;
  EXPECT_EQ(form.windowTitle(), "Layer Porosity");
  EXPECT_FALSE(form.cVEdit->isEnabled());
  Activate(form);
  ClickIndicator(form.HasPorosityCheck);
  EXPECT_TRUE(TheTarget.Layer[1]->Porosity.HasPorosity);
  // Entered in percent and stored as a fraction: 20 / 100 = 0.2.
  Enter(form.cVEdit, "20");
  EXPECT_NEAR(TheTarget.Layer[1]->Porosity.cV(), 0.2, 1e-12);
  Enter(form.DEdit, "50");
  EXPECT_EQ(TheTarget.Layer[1]->Porosity.d(), 50);
  // The label is compared with the model's own V(), so the test needs no formula for it.
  EXPECT_EQ(form.VLabel->text().toStdString(), FloatToStrX(2, TheTarget.Layer[1]->Porosity.V()));
  zorvik::test::SaveScreenshot(form, "TargetPorosityForm");
  ClickIndicator(form.HasPorosityCheck);
  EXPECT_FALSE(form.cVEdit->isEnabled());
  EXPECT_NEAR(TheTarget.Layer[1]->Porosity.cV(), 0.2, 1e-12);  // kept
  EXPECT_TRUE(AllAre(Messages.TakeWhats(WM_TARGETCHANGE), 0));
}

TEST_F(LayerFormsWindow, IsotopeDialogChecksOnOKAndRestoresOnCancel) {
  TTargetForm& editor = Editor(ttTarget, 2);
  QTest::mouseClick(editor.ElementInput[1]->IsotopeButton, Qt::LeftButton);
  ASSERT_NE(IsotopeForm, nullptr);
  TIsotopeForm& form = *IsotopeForm;
  TElement& si = *TheTarget.Layer[2]->Element[1];
  ASSERT_EQ(form.Element, &si);
  ASSERT_GE(si.NumIsotopes, 2);
  EXPECT_EQ(form.GroupBox->title().toStdString(), si.Name);
  // Read before the first edit, as the value that Cancel has to bring back.
  const double c1 = si.Isotope[1]->c;
  zorvik::test::SaveScreenshot(form, "IsotopeForm");
  Activate(form);
  // The isotopes after the second are set to 0, so the sum depends on the first two alone: 0.5 +
  // 0.4 = 0.9, which OK refuses.
  for (int i = 3; i <= si.NumIsotopes; ++i) Enter(form.ConcentrationEdit[i], "0");
  Enter(form.ConcentrationEdit[1], "0.5");
  Enter(form.ConcentrationEdit[2], "0.4");
  // An edit goes into the element at once and not first on OK, which is why Cancel has something
  // to undo.
  EXPECT_EQ(si.Isotope[1]->c, 0.5);
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The sum of abundancies is not equal to 1."});
  EXPECT_TRUE(form.isVisible());
  // -0.1 + 1.1 = 1, so the sum is in order and the sign alone makes OK refuse.
  Enter(form.ConcentrationEdit[1], "-0.1");
  Enter(form.ConcentrationEdit[2], "1.1");
  BoxTexts();
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{ConcatWords("The abundance of isotope",
                                                             si.IsotopeDisplayName(1, true),
                                                             "is negative. This is not valid.")});
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(si.Isotope[1]->c, c1);
  // Neither the edits, the two refused OKs nor Cancel may report a changed target.
  EXPECT_TRUE(Messages.TakeWhats(WM_TARGETCHANGE).empty());
}

TEST_F(LayerFormsWindow, EditorScreenshotsOfEveryKind) {
  for (TTargetType kind : {ttTarget, ttFoil, ttWindow}) {
    TTargetForm& editor = Editor(kind);
    zorvik::test::SaveScreenshot(editor, ("Editor_" + TargetCaption(kind)).c_str());
    // Closes this editor before the next kind opens; the check after the loop confirms it for the
    // target's.
    editor.CloseForms(0);
  }
  EXPECT_FALSE(TargetForm->isVisible());
}

}  // namespace
