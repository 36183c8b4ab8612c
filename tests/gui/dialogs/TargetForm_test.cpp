// The real layer-stack editors on the offscreen platform: typing into the
// fields and rows, the layer buttons, OK and Cancel with their messages,
// the menu commands over files and the clipboard, and pictures of the
// windows for review.

#include "gui/dialogs/TargetForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "formats/ZVKUtils.h"
#include "gui/dialogs/IsotopeForm.h"
#include "gui/dialogs/Registration.h"
#include "tests/gui/Screenshot.h"
#include "tests/gui/dialogs/TargetFormTestSupport.h"

namespace {

using namespace zorvik::gui;
using zorvik::gui::TNumEdit;
using zorvik::test::TargetFormTest;

// Answers for QueueAnswer on the recording presenter. They must be queued before the click or
// command that asks, because the question is answered while that call is still running.
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Adds access to the real editor windows to the environment of the base fixture, whose stacks are
// the globals that the editors work on.
class TargetFormWindow : public TargetFormTest {
 protected:
  // Fill the stack before calling this; a test that changes the stack or its global pointer behind
  // an open form calls SetValues instead. Taking the messages at the end drops whatever making and
  // showing the form posted, so that later comparisons hold only what the test's own actions
  // caused.
  TTargetForm& Open(TTargetType Kind) {
    TTargetForm& form = MakeTargetFormOf(Kind);
    ShowActive(form);
    Messages.Take();
    return form;
  }
  // The index goes unshifted into ElementInput, and the tests count rows from 1 like the elements
  // of a layer: row 2 edits Element[2].
  static TElementInput& Row(TTargetForm& Form, int i) {
    return *Form.ElementInput[static_cast<std::size_t>(i)];
  }
};

TEST_F(TargetFormWindow, EmptyTargetShowsOnlyAdd) {
  TTargetForm& form = Open(ttTarget);
  EXPECT_EQ(form.windowTitle(), "Creation of a Target");
  EXPECT_EQ(form.objectName(), "TargetForm");
  EXPECT_EQ(form.LayerGroupBox->title(), "No layers");
  EXPECT_EQ(form.TotalNrLabel->text(), "Total Number of Layers: 0");
  EXPECT_FALSE(form.DEdit->isVisible());
  EXPECT_FALSE(form.RowBox->isVisible());
  EXPECT_TRUE(form.AddButton->isEnabled());
  // These four act on an existing layer, so they stay disabled until Add has made one.
  for (QPushButton* b : {form.PrevButton, form.InsButton, form.DelButton, form.NextButton})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  zorvik::test::SaveScreenshot(form, "TargetForm_empty");
}

TEST_F(TargetFormWindow, TypingBuildsALayer) {
  TTargetForm& form = Open(ttTarget);
  QTest::mouseClick(form.AddButton, Qt::LeftButton);
  EXPECT_EQ(TheTarget.NumLayers, 1);
  EXPECT_EQ(form.LayerGroupBox->title(), "Layer 1");
  // Comparing the whole vector checks number and order of the messages at once. A layer added or
  // removed shows up as 1, a changed value such as the thickness as 0. Taking also empties the
  // recorder, so each comparison starts where the last one ended.
  EXPECT_EQ(Messages.TakeWhats(WM_TARGETCHANGE), std::vector<unsigned>{1});
  Enter(form.DEdit, "100");
  EXPECT_EQ(TheTarget.Layer[1]->D, 100);
  EXPECT_EQ(Messages.TakeWhats(WM_TARGETCHANGE), std::vector<unsigned>{0});
  Enter(form.NumElEdit, "2");
  ASSERT_EQ(TheTarget.Layer[1]->NumElements, 2);
  EXPECT_TRUE(Row(form, 2).Visible());
  EXPECT_FALSE(Row(form, 3).Visible());
  Enter(Row(form, 1).ElementNameEdit, "O");
  Enter(Row(form, 2).ElementNameEdit, "Si");
  Enter(Row(form, 1).ElementConcEdit, "0.6");
  // The button gives the element what the others leave of 1, here 1 - 0.6 = 0.4, so the 0.6 of row
  // 1 has to be confirmed first.
  QTest::mouseClick(Row(form, 2).Conc1Button, Qt::LeftButton);
  EXPECT_EQ(TheTarget.Layer[1]->Element[1]->Z, 8);
  EXPECT_EQ(TheTarget.Layer[1]->Element[2]->Z, 14);
  EXPECT_NEAR(TheTarget.Layer[1]->Element[2]->c, 0.4, 1e-12);
  EXPECT_EQ(Row(form, 2).ElementConcEdit->text(), "0.400000");
  // Leaving the thickness and the amount edits posts their values again.
  EXPECT_EQ(Messages.TakeWhats(WM_TARGETCHANGE), (std::vector<unsigned>{0, 1, 1, 1, 0, 0, 0}));
  zorvik::test::SaveScreenshot(form, "TargetForm_layer");

  // Areal densities: the thickness follows the amounts and is locked.
  QTest::mouseClick(form.AmountButtons->button(1), Qt::LeftButton);
  EXPECT_FALSE(form.DEdit->isEnabled());
  EXPECT_EQ(form.ConcentrationLabel->text(), "Areal density");
  // The share of 0.6 in a thickness of 100 becomes an amount of 60.
  EXPECT_EQ(Row(form, 1).ElementConcEdit->text(), "60.000");
  Enter(Row(form, 2).ElementConcEdit, "140");
  // The new thickness is the sum of the amounts, 60 + 140 = 200.
  EXPECT_NEAR(TheTarget.Layer[1]->D, 200, 1e-9);
  EXPECT_EQ(form.DEdit->text(), "200.000");
  zorvik::test::SaveScreenshot(form, "TargetForm_amounts");
}

TEST_F(TargetFormWindow, TooManyElementsAndBadOKKeepTheWindowOpen) {
  AddLayer(TheTarget, 100, {{"Si", 1}});
  TTargetForm& form = Open(ttTarget);
  // A layer takes at most 40 elements: 45 is cut to 40 in the stack and in the edit, and one box
  // tells the user.
  Enter(form.NumElEdit, "45");
  EXPECT_EQ(TheTarget.Layer[1]->NumElements, 40);
  EXPECT_EQ(form.NumElEdit->text(), "40");
  EXPECT_TRUE(Row(form, 40).Visible());
  EXPECT_EQ(BoxTexts().size(), 1u);
  Enter(form.NumElEdit, "2");
  Enter(Row(form, 2).ElementNameEdit, "Qq");
  Enter(Row(form, 1).ElementConcEdit, "0.5");
  // Drops the boxes that typing may have raised, so that the count below is that of the OK button
  // alone.
  BoxTexts();
  QTest::mouseClick(form.OKButton, Qt::LeftButton);
  EXPECT_EQ(BoxTexts().size(), 2u);  // unknown element, concentrations
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TargetFormWindow, CancelAfterInsertsAndDeletesRestoresTheShownTarget) {
  FillSiO2OnSi(TheTarget);
  // Taken before the editor opens, as this is the state that Cancel has to bring back.
  const std::string shown = TargetText(TheTarget);
  TTargetForm& form = Open(ttTarget);
  EXPECT_EQ(form.LayerGroupBox->title(), "Layer 1");
  // The number of layers goes from 2 to 3 with the insert, back to 2 with the delete and to 3
  // again with the add. The final count therefore also shows that the queued Yes reached the
  // delete question.
  QTest::mouseClick(form.InsButton, Qt::LeftButton);
  QTest::mouseClick(form.NextButton, Qt::LeftButton);
  Boxes.QueueAnswer(mrYes);
  QTest::mouseClick(form.DelButton, Qt::LeftButton);
  QTest::mouseClick(form.AddButton, Qt::LeftButton);
  EXPECT_EQ(TheTarget.NumLayers, 3);
  // The first command takes the thickness edit's value (0), then the three
  // layer changes.
  EXPECT_EQ(Messages.TakeWhats(WM_TARGETCHANGE), (std::vector<unsigned>{0, 1, 1, 1}));
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  // Cancel reports the whole restoration by a single message with its own value, not by one
  // message for each layer put back.
  EXPECT_EQ(Messages.TakeWhats(WM_TARGETCHANGE), std::vector<unsigned>{0xFFFF});
  EXPECT_EQ(TargetText(TheTarget), shown);
  EXPECT_FALSE(form.isVisible());
  // Shown again, it starts at layer 1.
  ShowActive(form);
  // Next had moved away from layer 1 before Cancel, so this shows that the position is reset and
  // not merely kept.
  EXPECT_EQ(form.ActiveLayer(), 1);
}

TEST_F(TargetFormWindow, ReducingElementsClosesTheIsotopeDialogOfARemovedOne) {
  AddLayer(TheTarget, 100, {{"O", 0.6}, {"Si", 0.4}});
  TTargetForm& form = Open(ttTarget);
  QTest::mouseClick(Row(form, 2).IsotopeButton, Qt::LeftButton);
  ASSERT_NE(IsotopeForm, nullptr);
  EXPECT_TRUE(IsotopeForm->isVisible());
  // The dialog holds a plain pointer to an element that the layer owns. When the element is
  // removed the pointer has to be cleared too, or the dialog would refer to a destroyed object.
  EXPECT_EQ(IsotopeForm->Element, TheTarget.Layer[1]->Element[2].get());
  // The isotope dialog was shown on top; typing into the editor relies on the focus, so its window
  // is made active again.
  ShowActive(form);
  Enter(form.NumElEdit, "1");
  EXPECT_FALSE(IsotopeForm->isVisible());
  EXPECT_EQ(IsotopeForm->Element, nullptr);
  // The one element left gets the full concentration, 1.0 in place of 0.6.
  EXPECT_EQ(TheTarget.Layer[1]->Element[1]->c, 1.0);
  // The unknown element has no isotopes.
  Enter(Row(form, 1).ElementNameEdit, "Qq");
  BoxTexts();
  QTest::mouseClick(Row(form, 1).IsotopeButton, Qt::LeftButton);
  // The message names the element XX, not Qq as it was typed.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The unknown element XX has no isotopes."});
}

TEST_F(TargetFormWindow, TargetFilesRoundTripThroughTheCommands) {
  FillSiO2OnSi(TheTarget);
  TheTarget.SubstrateRoughness = TSubstrateRoughness::Gaussian;
  TheTarget.RoughnessFWHM = 0.05;
  TTargetForm& form = Open(ttTarget);
  // Read after the roughness is set, so the expected text belongs to exactly the stack that is
  // saved below.
  const std::string expected = TargetText(TheTarget);
  struct TCase {
    int saveFilter;
    const char* ext;
  };
  // The chosen name has no extension; the filter entry decides which one is added, so entry 2
  // turns t_2 into t_2.xzvk.
  for (const TCase c : {TCase{1, "xtarget"}, TCase{2, "xzvk"}, TCase{3, "xml"}}) {
    SCOPED_TRACE(c.ext);
    ChosenFile = Folder.Dir() + "t_" + std::to_string(c.saveFilter);
    ChosenFilter = c.saveFilter;
    form.SaveTargetItem->trigger();
    const std::string written = ChosenFile + "." + c.ext;
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(Requests.back().Title, "Save target as...");
    TTarget fresh(ttTarget);
    // The commands look up the global when they run, so pointing it at an empty stack sends the
    // file there and leaves the original for comparison. It must point back before fresh goes out
    // of scope at the end of the pass.
    TTarget* const saved = ::Target;
    ::Target = &fresh;
    ChosenFile = written;
    ChosenFilter = c.saveFilter == 3 ? 6 : 1;  // xml: all files
    form.ReadTargetItem->trigger();
    ::Target = saved;
    EXPECT_EQ(fresh.NumLayers, 2);
    EXPECT_EQ(TargetText(fresh), expected);
  }
  // Each pass wrote a new name, so no question about overwriting came up either.
  EXPECT_TRUE(BoxTexts().empty());

  // An existing file: No writes nothing.
  const std::string existing = Folder.Dir() + "t_1.xtarget";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // save command runs.
  std::ofstream(existing) << "keep";
  ChosenFile = existing;
  ChosenFilter = 1;
  Boxes.QueueAnswer(mrNo);
  form.SaveTargetItem->trigger();
  EXPECT_EQ(FileText(existing), "keep");
  EXPECT_EQ(BoxTexts().size(), 1u);
  // A cancelled dialog changes nothing.
  ChosenFile.clear();
  form.ReadTargetItem->trigger();
  EXPECT_EQ(TargetText(TheTarget), expected);
}

TEST_F(TargetFormWindow, FoilAndWindowFilesRoundTrip) {
  for (TTargetType kind : {ttFoil, ttWindow}) {
    TTarget& stack = kind == ttFoil ? TheFoil : TheWindow;
    SCOPED_TRACE(TargetWord(kind));
    AddLayer(stack, 1000, {{"H", 0.1}, {"C", 0.9}});
    TTargetForm& form = Open(kind);
    EXPECT_EQ(form.ReadTargetItem->text().toStdString(), ReadTargetCaption(kind));
    const std::string expected = TargetText(stack);
    ChosenFile = Folder.Dir() + TargetWord(kind);
    ChosenFilter = 1;
    form.SaveTargetItem->trigger();
    const std::string written = ChosenFile + "." + TargetDefaultFileExt(kind);
    ASSERT_TRUE(std::filesystem::exists(written));
    // Emptied so that the layer found afterwards can only come from the file.
    stack.Reset();
    ChosenFile = written;
    form.ReadTargetItem->trigger();
    EXPECT_EQ(stack.NumLayers, 1);
    EXPECT_EQ(TargetText(stack), expected);
    // Covers the save and the read together: 0 for the thickness edit's value, as in the Cancel
    // test, and 1 for the stack that was read. Foil and window each have a message number of their
    // own.
    EXPECT_EQ(Messages.TakeWhats(kind == ttFoil ? WM_FOILCHANGE : WM_WINDOWCHANGE),
              (std::vector<unsigned>{0, 1}));
  }
}

TEST_F(TargetFormWindow, LayerFilesAndTheLayerCommands) {
  FillSiO2OnSi(TheTarget);
  TTargetForm& form = Open(ttTarget);
  ChosenFile = Folder.Dir() + "sio2";
  ChosenFilter = 1;
  form.SaveLayerItem->trigger();
  const std::string layerFile = ChosenFile + ".xlay";
  ASSERT_TRUE(std::filesystem::exists(layerFile));

  // Read into a target without layers: layer 1 is made.
  TTarget fresh(ttTarget);
  TTarget* const saved = ::Target;
  ::Target = &fresh;
  // The form still shows the previous stack after the pointer has moved; this makes it show the
  // new one.
  form.SetValues();
  ChosenFile = layerFile;
  form.ReadLayerItem->trigger();
  EXPECT_EQ(fresh.NumLayers, 1);
  EXPECT_EQ(fresh.Layer[1]->NumElements, 2);
  EXPECT_EQ(LayerText(*fresh.Layer[1]), LayerText(*TheTarget.Layer[1]));
  EXPECT_EQ(form.LayerGroupBox->title(), "Layer 1");

  // A legacy-named file in the XML layout is read as XML.
  const std::string legacyName = Folder.Dir() + "xml_inside.lay";
  std::filesystem::copy_file(layerFile, legacyName);
  // Without the reset, the layer from the previous read would satisfy the checks even if this read
  // did nothing.
  fresh.Layer[1]->Reset();
  ChosenFile = legacyName;
  ChosenFilter = 3;
  form.ReadLayerItem->trigger();
  EXPECT_EQ(fresh.Layer[1]->NumElements, 2);
  EXPECT_EQ(LayerText(*fresh.Layer[1]), LayerText(*TheTarget.Layer[1]));
  EXPECT_TRUE(BoxTexts().empty());
  // A layer file of the older layout.
  ChosenFile = std::string(ZORVIK_FIXTURES_DIR) + "/zvk/old_layer.lay";
  ChosenFilter = 3;
  form.ReadLayerItem->trigger();
  // Stops the test here on a wrong count, since Element[2] is used below.
  ASSERT_EQ(fresh.Layer[1]->NumElements, 2);
  EXPECT_EQ(fresh.Layer[1]->D, 250);
  EXPECT_EQ(fresh.Layer[1]->Element[2]->NumIsotopes, 2);
  EXPECT_TRUE(BoxTexts().empty());
  // Neither reader: the message of the layer.
  const std::string junk = Folder.Dir() + "junk.lay";
  std::ofstream(junk) << "nothing of a layer\n";
  ChosenFile = junk;
  form.ReadLayerItem->trigger();
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The file does not exist, or it is not a valid layer description file."),
            std::string::npos);

  // Saving without a layer.
  fresh.Reset();
  form.SetValues();
  form.SaveLayerItem->trigger();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to save layer. The layer is empty."});
  ::Target = saved;
}

TEST_F(TargetFormWindow, CopyLayerInTheTargetAndPasteInTheFoil) {
  FillSiO2OnSi(TheTarget);
  TTargetForm& target = Open(ttTarget);
  target.CopyLayerItem->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("<"));
  TTargetForm& foil = Open(ttFoil);
  EXPECT_EQ(TheFoil.NumLayers, 0);
  foil.PasteLayerItem->trigger();
  // Pasting into a stack without layers makes layer 1, as reading a layer file does.
  ASSERT_EQ(TheFoil.NumLayers, 1);
  EXPECT_EQ(TheFoil.Layer[1]->NumElements, 2);
  EXPECT_EQ(LayerText(*TheFoil.Layer[1]), LayerText(*TheTarget.Layer[1]));
  EXPECT_EQ(foil.LayerGroupBox->title(), "Layer 1");
  // The paste is a change of the document.
  EXPECT_EQ(Messages.TakeWhats(WM_FOILCHANGE), std::vector<unsigned>{1});

  // Something else on the clipboard: the layer stays.
  const std::string before = LayerText(*TheFoil.Layer[1]);
  QApplication::clipboard()->setText("plain words");
  foil.PasteLayerItem->trigger();
  QApplication::clipboard()->clear();
  foil.PasteLayerItem->trigger();
  // One box for the foreign text and one for the empty clipboard, both with the same words.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(
                            2, "Unable to paste layer. The clipboard does not contain a layer."));
  EXPECT_EQ(LayerText(*TheFoil.Layer[1]), before);
  EXPECT_TRUE(Messages.TakeWhats(WM_FOILCHANGE).empty());
}

TEST_F(TargetFormWindow, DepthProfileToFileAndClipboard) {
  FillSiO2OnSi(TheTarget);
  TTargetForm& form = Open(ttTarget);
  ChosenFile = Folder.Dir() + "profile";
  form.WriteDepthProfileItem->trigger();
  EXPECT_EQ(Requests.back().Filter, "Data files (*.dat)|*.dat|All files (*.*)|*.*");
  // Each layer gives a row at its upper and its lower boundary, so a depth occurs twice where the
  // composition jumps: 100 ends the oxide and starts the silicon, which ends at 100 + 200 = 300.
  // The row of zeros in front makes the surface a step as well.
  const std::string text =
      "Depth\tO \tSi\r\n0\t0\t0\r\n0\t0.6\t0.4\r\n100\t0.6\t0.4\r\n100\t0\t1\r\n300\t0\t1\r\n";
  EXPECT_EQ(FileText(ChosenFile + ".dat"), text + "\r\n");
  // The clipboard text follows the user's separator, 0,6 for 0.6. TearDown sets the separator
  // back.
  SetUserDecimalSeparator(",");
  form.CopyDepthProfileItem->trigger();
  EXPECT_EQ(
      QApplication::clipboard()->text().toStdString(),
      "Depth\tO \tSi\r\n0\t0\t0\r\n0\t0,6\t0,4\r\n100\t0,6\t0,4\r\n100\t0\t1\r\n300\t0\t1\r\n");
}

TEST_F(TargetFormWindow, SummaryWindowFollowsTheMenuItem) {
  FillSiO2OnSi(TheTarget);
  TTargetForm& form = Open(ttTarget);
  form.TargetSummaryItem->trigger();
  ASSERT_NE(form.SummaryForm(), nullptr);
  EXPECT_TRUE(form.SummaryForm()->isVisible());
  EXPECT_EQ(form.SummaryForm()->windowTitle(), "Target Summary");
  EXPECT_TRUE(form.SummaryForm()->Memo->toPlainText().startsWith("Number of layers: 2"));
  zorvik::test::SaveScreenshot(*form.SummaryForm(), "TargetSummaryForm");
  TMessage msg;
  msg.Msg = WM_TARGETSUMMARYCLOSE;
  msg.Sender = form.SummaryForm();
  // The closing message is handed straight to the handler, which has to uncheck the menu item.
  form.ProcessTargetSummaryClose(msg);
  EXPECT_FALSE(form.TargetSummaryItem->isChecked());
}

TEST_F(TargetFormWindow, TargetOutEditorReachesTheCurrentStack) {
  TTargetForm& form = Open(ttTargetOut);
  EXPECT_EQ(form.windowTitle(), "Targetout");
  // A later run replaces the stack of the outgoing path.
  TTarget replaced(ttTargetOut);
  AddLayer(replaced, 10, {{"Si", 1}});
  ::TargetOut = &replaced;
  form.SetValues();
  EXPECT_EQ(form.TotalNrLabel->text(), "Total Number of Layers: 1");
  QTest::mouseClick(form.AddButton, Qt::LeftButton);
  EXPECT_EQ(replaced.NumLayers, 2);
  // The new layer went into the stack that the global names now, and the one from when the editor
  // was opened is untouched.
  EXPECT_EQ(TheTargetOut.NumLayers, 0);
  EXPECT_TRUE(Messages.Take().empty());  // the target-out editor posts nothing
  ::TargetOut = &TheTargetOut;
  form.close();
}

TEST_F(TargetFormWindow, HooksReachTheEditors) {
  RegisterDialogs();
  EXPECT_NE(TargetEditors().Show, nullptr);
  UnregisterDialogs();
  EXPECT_EQ(TargetEditors().Show, nullptr);
  const TTargetEditorHooks hooks = TargetEditorHooks();
  EXPECT_FALSE(hooks.HasOldElements());  // no editor yet
  hooks.Show(ttWindow);
  ASSERT_NE(WindowForm, nullptr);
  EXPECT_TRUE(WindowForm->isVisible());
  // With false as second argument only an existing editor is returned; for the foil, which has
  // none, the result is null and none is made.
  EXPECT_EQ(hooks.Editor(ttWindow, false), WindowForm);
  EXPECT_EQ(hooks.Editor(ttFoil, false), nullptr);
  hooks.CloseAll();
  // Closing hides the editor but does not destroy it, so the pointer can still be used here.
  EXPECT_FALSE(WindowForm->isVisible());
}

}  // namespace
