// The layer-stack editor's logic without a widget: the texts and file
// filters of the kinds, the shown layer and the enable rules, the field
// edits and layer commands with their change bits, OK, Cancel, and the
// layer, stack, string and depth-profile operations.

#include "gui/dialogs/TargetEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ZVKUtils.h"
#include "gui/dialogs/LayerEditors.h"
#include "tests/gui/dialogs/TargetFormTestSupport.h"
#include "validation/ValidateTarget.h"

namespace {

using namespace zorvik::gui;
using zorvik::test::TargetFormTest;

// Queued answer that declines a question: Del leaves the stack alone with it. The value 6 used
// elsewhere confirms.
constexpr int mrNo = 7;

// The editor works on the stacks of the base fixture, and its callbacks are recorded here. In the
// tests below, value edits such as a concentration report 0, changes of elements or layers report
// 1, and Cancel reports 0xFFFF.
class TargetEditorTest : public TargetFormTest {
 protected:
  // An editor of the kind whose change bits and refreshes are recorded.
  std::unique_ptr<TTargetEditor> MakeEditor(TTargetType Kind) {
    auto editor = std::make_unique<TTargetEditor>(Kind);
    // The callbacks capture the fixture, so an editor must not outlive it; the tests keep theirs
    // as a local variable.
    editor->OnChange = [this](int What) { Whats.push_back(What); };
    editor->OnActiveLayerChange = [this] { ++LayerChanges; };
    editor->OnDeleteElement = [this](const TElement& El) { Deleted.push_back(&El); };
    return editor;
  }
  // Hands over the recorded changes and empties the list, so that each check sees only what
  // happened since the previous one.
  std::vector<int> TakeWhats() {
    std::vector<int> w;
    w.swap(Whats);
    return w;
  }

  std::vector<int> Whats;
  // Addresses for comparison only. The elements may be gone once the edit is over, so they must
  // not be dereferenced afterwards.
  std::vector<const TElement*> Deleted;
  int LayerChanges = 0;
};

TEST(TargetEditorTexts, KindsGiveWordsCaptionsFiltersAndIndexMaps) {
  struct TCase {
    TTargetType kind;
    const char *word, *caption, *window, *summary, *ext, *read, *save;
  };
  const TCase cases[] = {
      {ttTarget, "target", "Target", "Creation of a Target", "Target Summary", "xtarget",
       "Read target...", "Save target as..."},
      {ttFoil, "foil", "Foil", "Foil", "Foil Summary", "xfoil", "Read foil...", "Save foil as..."},
      {ttWindow, "window", "Window", "Window", "Window Summary", "xwindow", "Read window...",
       "Save window as..."},
      {ttTargetOut, "targetout", "Targetout", "Targetout", "TargetOut Summary", "xtargetout",
       "Read targetout...", "Save targetout as..."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(TargetWord(c.kind), c.word);
    EXPECT_EQ(TargetCaption(c.kind), c.caption);
    EXPECT_EQ(TargetWindowCaption(c.kind), c.window);
    EXPECT_EQ(TargetSummaryCaption(c.kind), c.summary);
    EXPECT_EQ(TargetDefaultFileExt(c.kind), c.ext);
    EXPECT_EQ(ReadTargetCaption(c.kind), c.read);
    EXPECT_EQ(SaveTargetCaption(c.kind), c.save);
    // The position of an entry in the filter decides the extension, so the order here and the
    // indices 1 to 3 of SaveTargetExtension have to change together.
    EXPECT_EQ(SaveTargetFilter(c.kind), std::string(c.caption) + " description files (*." + c.ext +
                                            ")|*." + c.ext +
                                            "|Zorvik data files (*.xzvk)|*.xzvk|IBA data format "
                                            "files (*.xml)|*.xml");
    EXPECT_EQ(SaveTargetExtension(c.kind, 1), c.ext);
    EXPECT_EQ(SaveTargetExtension(c.kind, 2), "xzvk");
    EXPECT_EQ(SaveTargetExtension(c.kind, 3), "xml");
  }
  EXPECT_EQ(ReadTargetFilter(ttFoil),
            "Foil description files (*.xfoil)|*.xfoil|All Zorvik data files (*.xzvk; "
            "*.zvk)|*.xzvk;*.zvk|Zorvik data files (*.xzvk)|*.xzvk|Zorvik data files version 6 "
            "and earlier (*.zvk)|*.zvk|All files (*.*)|*.*");
  EXPECT_NE(ReadTargetFilter(ttTarget).find(
                "|ZORVIK target description files version 6 and earlier (*.tar)|*.tar|All "
                "files (*.*)|*.*"),
            std::string::npos);
  // Entries: own, all data, xzvk, zvk, [tar], all files.
  const int targetTypes[] = {2, -1, 2, 0, 0, -1};
  // The foil filter lacks the tar entry, so its fifth entry is already the one for all files. The
  // value -1 stands at the entries that cover more than one file type.
  const int foilTypes[] = {2, -1, 2, 0, -1};
  // File dialogs count their filter entries from 1, hence i + 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadTargetFileType(ttTarget, i + 1), targetTypes[i]) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadTargetFileType(ttFoil, i + 1), foilTypes[i]) << i;
  const int layerTypes[] = {-1, 2, 0, 2, 0, 1, -1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ReadLayerFileType(i + 1), layerTypes[i]) << i;
  EXPECT_EQ(SaveLayerExtension(1), "xlay");
  EXPECT_EQ(SaveLayerExtension(2), "xzvk");
  EXPECT_EQ(SaveLayerExtension(3), "xml");
  // The filter is a C string, so its characters are compared and not the pointers.
  EXPECT_STREQ(DepthProfileFilter, "Data files (*.dat)|*.dat|All files (*.*)|*.*");
}

// Previous, next, insert and delete all need a shown layer; adding is the one command that can
// start an empty stack.
TEST_F(TargetEditorTest, EmptyStackShowsNoLayersAndOnlyAdd) {
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  const TTargetEditorView v = editor->View();
  EXPECT_FALSE(v.Shown);
  EXPECT_EQ(v.GroupCaption, "No layers");
  EXPECT_EQ(v.TotalNrText, "Total Number of Layers: 0");
  EXPECT_FALSE(v.PrevEnabled || v.NextEnabled || v.InsEnabled || v.DelEnabled);
  EXPECT_TRUE(v.AddEnabled);
}

TEST_F(TargetEditorTest, ShowStartsAtLayerOneAndButtonsFollowThePosition) {
  FillSiO2OnSi(TheTarget);
  AddLayer(TheTarget, 50, {{"Fe", 1}});
  auto editor = MakeEditor(ttTarget);
  // Moving to layer 3 first shows that Show goes back to layer 1 instead of keeping the position.
  editor->SetActiveLayer(3);
  editor->Show();
  EXPECT_EQ(editor->ActiveLayer(), 1);
  struct TStep {
    int layer;
    bool prev, next;
  };
  for (const TStep s : {TStep{1, false, true}, TStep{2, true, true}, TStep{3, true, false}}) {
    editor->SetActiveLayer(s.layer);
    const TTargetEditorView v = editor->View();
    EXPECT_EQ(v.GroupCaption, ConcatWords("Layer", std::to_string(s.layer)));
    EXPECT_EQ(v.TotalNrText, "Total Number of Layers: 3");
    EXPECT_EQ(v.PrevEnabled, s.prev) << s.layer;
    EXPECT_EQ(v.NextEnabled, s.next) << s.layer;
    EXPECT_TRUE(v.InsEnabled && v.DelEnabled && v.AddEnabled);
  }
  // Numbers outside the stack are limited, not refused: 99 becomes the last layer, 3, and -4
  // becomes 0, the value for no layer.
  editor->SetActiveLayer(99);
  EXPECT_EQ(editor->ActiveLayer(), 3);
  editor->SetActiveLayer(-4);
  EXPECT_EQ(editor->ActiveLayer(), 0);
}

TEST_F(TargetEditorTest, NumberOfElementsIsCheckedAndDeletesFromTheLast) {
  AddLayer(TheTarget, 100, {{"O", 0.6}, {"Si", 0.4}});
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  // Entering the present number is no edit: no check message and no change report follow.
  editor->SetNumberOfElements(2);  // the present number
  EXPECT_TRUE(TakeWhats().empty());
  EXPECT_TRUE(BoxTexts().empty());

  // 45 exceeds the limit, so the layer gets 40 elements and one message appears.
  editor->SetNumberOfElements(45);
  EXPECT_EQ(TheTarget.Layer[1]->NumElements, 40);
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  // Running the validator directly leaves its text in WarningItem without showing a box, so the
  // test need not repeat the wording. It must come just before the comparison, as another check
  // may overwrite the item.
  TValidateTarget::IsValidNumberOfElementsInLayer(45);
  EXPECT_EQ(boxes[0], TValidate::WarningItem.Details);
  EXPECT_EQ(TakeWhats(), std::vector<int>{1});

  // Taken before the deletion. Going from 40 elements to 1 removes numbers 40 down to 2, which
  // makes 39 calls with this element as the last.
  const TElement* si = TheTarget.Layer[1]->Element[2].get();
  editor->SetNumberOfElements(1);
  EXPECT_EQ(TheTarget.Layer[1]->NumElements, 1);
  EXPECT_EQ(Deleted.size(), 39u);
  EXPECT_EQ(Deleted.back(), si);  // from the last one down
  // The only element left makes up the whole layer, so its share goes from 0.6 to 1.
  EXPECT_EQ(TheTarget.Layer[1]->Element[1]->c, 1.0);
  EXPECT_EQ(TakeWhats(), std::vector<int>{1});
}

TEST_F(TargetEditorTest, ArealDensitiesMakeTheThicknessTheirSum) {
  AddLayer(TheTarget, 100, {{"O", 0.6}, {"Si", 0.4}});
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  // In this mode the amounts are the input and the thickness is derived, which is why its field is
  // disabled. At thickness 100 the shares 0.6 and 0.4 start as the amounts 60 and 40.
  editor->UseElementAmounts = true;
  const TTargetEditorView v = editor->View();
  EXPECT_FALSE(v.DEditEnabled);
  EXPECT_EQ(v.AmountCaption, "Areal density");
  EXPECT_EQ(v.AmountDecimals, 3);
  editor->SetElementAmount(1, 90);  // O 90, Si 40
  EXPECT_NEAR(TheTarget.Layer[1]->D, 130, 1e-9);
  // The shares are recomputed from the new sum: 90 of 130 is about 0.692.
  EXPECT_NEAR(TheTarget.Layer[1]->Element[1]->c, 90.0 / 130, 1e-9);
  EXPECT_EQ(TakeWhats(), std::vector<int>{0});
  // Fewer elements keep the remaining amounts.
  editor->SetNumberOfElements(1);
  EXPECT_NEAR(TheTarget.Layer[1]->D, 90, 1e-9);
  EXPECT_EQ(TheTarget.Layer[1]->Element[1]->c, 1.0);
}

TEST_F(TargetEditorTest, OneMinusAboveOneGivesZeroWithTheMessage) {
  AddLayer(TheTarget, 100, {{"O", 0.7}, {"Si", 0.6}, {"Fe", 0.5}});
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  // The other two already sum to 1.3, which would leave 1 - 1.3 = -0.3. The negative value goes to
  // the check and 0 is stored.
  editor->SetConcentrationToOneMinus(3);
  EXPECT_EQ(TheTarget.Layer[1]->Element[3]->c, 0);
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  TValidateTarget::IsValidElementConcentration(-0.3);
  EXPECT_EQ(boxes[0], TValidate::WarningItem.Details);
  EXPECT_EQ(TakeWhats(), std::vector<int>{0});
  // Set directly in the element, so the editor neither checks nor reports it. With 0.2 and 0.5 the
  // rest for element 2 is 0.3, a valid value without a message.
  TheTarget.Layer[1]->Element[3]->c = 0.5;
  TheTarget.Layer[1]->Element[1]->c = 0.2;
  editor->SetConcentrationToOneMinus(2);
  EXPECT_NEAR(TheTarget.Layer[1]->Element[2]->c, 0.3, 1e-12);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TargetEditorTest, RenamingInOtherCaseKeepsTheElement) {
  AddLayer(TheTarget, 100, {{"Si", 1}});
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  TElement& si = *TheTarget.Layer[1]->Element[1];
  si.Isotope[1]->c = 0.5;  // an edit that a reload would lose
  // The name differs from the present one in case only, so the atom data is not loaded again. A
  // reload would put the isotope abundances back to the table's and discard the 0.5.
  editor->SetElementName(1, "si", si.Name);
  EXPECT_EQ(si.Isotope[1]->c, 0.5);
  EXPECT_TRUE(TakeWhats().empty());
  editor->SetElementName(1, "Fe", si.Name);
  EXPECT_EQ(si.Z, 26);
  EXPECT_EQ(TakeWhats(), std::vector<int>{1});
  // A symbol that no element has is not refused; the element becomes an unknown one, which CheckOK
  // reports later.
  editor->SetElementName(1, "Qq", si.Name);
  EXPECT_TRUE(IsUnknownElement(si.Name));
}

TEST_F(TargetEditorTest, OKShowsBothMessagesAndCancelRestoresTheShownStack) {
  FillSiO2OnSi(TheTarget);
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  // The text of the stack as Show found it; Cancel has to return to this state, whatever was
  // edited in between.
  const std::string shown = TargetText(TheTarget);
  EXPECT_TRUE(editor->CheckOK());

  // Two independent faults in different layers: an unknown element in layer 1 and shares in layer
  // 2 that sum to 0.5. They show that CheckOK goes on after the first failure, with the unknown
  // element reported first.
  TheTarget.Layer[1]->Element[1]->GetAtomData("Qq", true);
  TheTarget.Layer[2]->Element[1]->c = 0.5;
  EXPECT_FALSE(editor->CheckOK());
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  TValidateTarget::IsValidUnknownElement(TheTarget.ContainsUnknownElement());
  EXPECT_EQ(boxes[0], TValidate::WarningItem.Details);
  TValidateTarget::IsValidElementConcentrations(TheTarget.ConcentrationOK());
  EXPECT_EQ(boxes[1], TValidate::WarningItem.Details);

  editor->Ins();
  editor->Add();
  editor->SetActiveLayer(2);
  // The answer has to be queued before Del, because the question is asked and answered inside that
  // call.
  Boxes.QueueAnswer(6);
  editor->Del();
  // One report each for the inserted, the added and the deleted layer. The direct edits above
  // bypassed the editor and left none.
  EXPECT_EQ(TakeWhats(), (std::vector<int>{1, 1, 1}));
  editor->Cancel();
  // All bits are set because the restored stack may differ in any respect from the one last
  // displayed.
  EXPECT_EQ(TakeWhats(), std::vector<int>{0xFFFF});
  EXPECT_EQ(TargetText(TheTarget), shown);
}

TEST_F(TargetEditorTest, LayerCommandsAskAndClamp) {
  FillSiO2OnSi(TheTarget);
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  editor->SetActiveLayer(2);
  Boxes.QueueAnswer(mrNo);
  // The refused question leaves the number of layers as it is and reports no change.
  editor->Del();
  EXPECT_EQ(TheTarget.NumLayers, 2);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you really want to delete layer 2?"});
  EXPECT_TRUE(TakeWhats().empty());
  Boxes.QueueAnswer(6);
  editor->Del();
  EXPECT_EQ(TheTarget.NumLayers, 1);
  // The shown layer was the last one, so the position moves back from 2 to 1, the new end of the
  // stack.
  EXPECT_EQ(editor->ActiveLayer(), 1);
  editor->Ins();  // an empty layer in front of the shown one
  EXPECT_EQ(TheTarget.NumLayers, 2);
  EXPECT_EQ(TheTarget.Layer[1]->NumElements, 0);
  // The position number stays while the layers shift: the new empty layer is now number 1 and the
  // former one number 2.
  EXPECT_EQ(editor->ActiveLayer(), 1);
  editor->Next();
  EXPECT_EQ(editor->ActiveLayer(), 2);
  editor->Prev();
  EXPECT_EQ(editor->ActiveLayer(), 1);
  // Discards the question of the second Del, so that the comparison below sees just the one about
  // all layers.
  BoxTexts();
  Boxes.QueueAnswer(6);
  editor->DeleteAllLayers();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you really want to delete all layers?"});
  EXPECT_EQ(TheTarget.NumLayers, 0);
  // With no layer left the position is 0, the same state as an empty stack.
  EXPECT_EQ(editor->ActiveLayer(), 0);
}

TEST_F(TargetEditorTest, HasOldElementsFollowsTheElementsShown) {
  AddLayer(TheTarget, 100, {{"Si", 1}});
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  editor->SetThickness(500);
  // A new thickness leaves the elements as they were shown, so they still count as the old ones.
  // Adding iron as a second element changes that.
  EXPECT_TRUE(editor->HasOldElements());
  editor->SetNumberOfElements(2);
  editor->SetElementName(2, "Fe", TheTarget.Layer[1]->Element[2]->Name);
  EXPECT_FALSE(editor->HasOldElements());
  // A negative thickness is checked and becomes 0.
  editor->SetThickness(-3);
  EXPECT_EQ(TheTarget.Layer[1]->D, 0);
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(TargetEditorTest, DepthProfileHasTheStepsOfTheLayers) {
  FillSiO2OnSi(TheTarget);
  auto editor = MakeEditor(ttTarget);
  // Each layer writes one row for its top and one for its bottom, so depth 100 appears twice with
  // different shares and a plot gets a vertical step. The first row with zeros gives the same step
  // at the surface. The second layer, 200 thick, ends at 300.
  EXPECT_EQ(
      editor->DepthProfileText("."),
      "Depth\tO \tSi\r\n0\t0\t0\r\n0\t0.6\t0.4\r\n100\t0.6\t0.4\r\n100\t0\t1\r\n300\t0\t1\r\n");
  // The decimal separator is passed in and changes the numbers only; the columns stay separated by
  // tabs.
  EXPECT_EQ(
      editor->DepthProfileText(","),
      "Depth\tO \tSi\r\n0\t0\t0\r\n0\t0,6\t0,4\r\n100\t0,6\t0,4\r\n100\t0\t1\r\n300\t0\t1\r\n");
  const std::string name = Folder.Dir() + "profile.dat";
  // An existing file is replaced, not appended to: the content compared below has nothing of the
  // old text left.
  std::ofstream(name) << "old";
  ASSERT_TRUE(editor->WriteTargetDataToFile(name));
  EXPECT_EQ(FileText(name), editor->DepthProfileText(".") + "\r\n");
  // A folder that does not exist: false, nothing shown.
  EXPECT_FALSE(editor->WriteTargetDataToFile(Folder.Dir() + "none/profile.dat"));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TargetEditorTest, AFailedTargetReadKeepsTheStack) {
  FillSiO2OnSi(TheTarget);
  auto editor = MakeEditor(ttTarget);
  const std::string before = TargetText(TheTarget);
  const std::string name = Folder.Dir() + "broken.xtarget";
  // XML that breaks off in the middle, so reading fails although the file exists. The stack must
  // come out unchanged, not half filled.
  std::ofstream(name) << "<idf><sample>";
  EXPECT_FALSE(editor->OpenTargetFile(name, -1));
  EXPECT_EQ(TargetText(TheTarget), before);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{ConcatWords(
                "Unable to read file", QuotedFileName(name),
                ".\r\nThe file does not exist, or it is not a valid target description file.")});
  EXPECT_EQ(TakeWhats(), std::vector<int>{1});  // told in every case
}

TEST_F(TargetEditorTest, FoilFromALegacyDataFileIsRefused) {
  AddLayer(TheFoil, 1000, {{"C", 1}});
  auto editor = MakeEditor(ttFoil);
  const std::string before = TargetText(TheFoil);
  const std::string name = std::string(ZORVIK_FIXTURES_DIR) + "/zvk/v684_full.zvk";
  EXPECT_FALSE(editor->OpenTargetFile(name, -1));
  const std::vector<std::string> boxes = BoxTexts();
  // The first message gives the particular reason, the second is the general one of a failed read.
  // Both appear, in this order.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Unable to read foil data from zvk files.");
  EXPECT_NE(boxes[1].find("The file does not exist, or it is not a valid foil description file."),
            std::string::npos);
  EXPECT_EQ(TargetText(TheFoil), before);
}

TEST_F(TargetEditorTest, TargetOutReadsAndWritesNothing) {
  FillSiO2OnSi(TheTarget);
  auto editor = MakeEditor(ttTargetOut);
  const std::string name = Folder.Dir() + "out.xtarget";
  // For this kind the request is turned down quietly: false, no file and no message.
  EXPECT_FALSE(editor->SaveTargetFile(name));
  EXPECT_FALSE(std::filesystem::exists(name));
  std::string text;
  EXPECT_FALSE(editor->SaveTargetString(text));
  // A valid target file under the same name, so the refusal to open it comes from the editor's
  // kind and not from a missing or broken file.
  ASSERT_TRUE(WriteIDFTargetToFile(Template(), name, TheTarget));
  EXPECT_FALSE(editor->OpenTargetFile(name, -1));
  EXPECT_EQ(TheTargetOut.NumLayers, 0);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TargetEditorTest, LayerNumbersBeyondTheStackTouchNothing) {
  AddLayer(TheTarget, 100, {{"Si", 1}});
  auto editor = MakeEditor(ttTarget);
  const std::string name = Folder.Dir() + "layer.xlay";
  // The stack has one layer, so number 2 does not exist and no file is created.
  editor->WriteLayerToFile(name, 2);
  EXPECT_FALSE(std::filesystem::exists(name));
  editor->WriteLayerToFile(name, 1);
  ASSERT_TRUE(std::filesystem::exists(name));
  // The file is valid at this point, but layer 5 does not exist. The read neither extends the
  // stack nor reports a change.
  editor->ReadLayerFromFile(name, 5, -1);
  EXPECT_EQ(TheTarget.NumLayers, 1);
  EXPECT_TRUE(TakeWhats().empty());
  // A layer that exists is read and reported as a change of the elements.
  TheTarget.Layer[1]->Reset();
  editor->ReadLayerFromFile(name, 1, -1);
  EXPECT_EQ(TheTarget.Layer[1]->NumElements, 1);
  EXPECT_EQ(TheTarget.Layer[1]->D, 100);
  EXPECT_EQ(TakeWhats(), std::vector<int>{1});
}

TEST_F(TargetEditorTest, StringsRoundTripByKind) {
  for (TTarget* stack : {&TheTarget, &TheFoil, &TheWindow}) {
    SCOPED_TRACE(TargetWord(stack->TargetType()));
    FillSiO2OnSi(*stack);
    stack->Layer[1]->StopFactor.SetFactor(2, 1.1);
    auto editor = MakeEditor(stack->TargetType());
    std::string text;
    ASSERT_TRUE(editor->SaveTargetString(text));
    const std::string before = TargetText(*stack);
    // After the reset the stack is empty, so the equal text below can only come from the string.
    stack->Reset();
    EXPECT_TRUE(editor->OpenTargetString(text));
    EXPECT_EQ(stack->NumLayers, 2);
    EXPECT_EQ(TargetText(*stack), before);
    EXPECT_FALSE(editor->OpenTargetString("no xml"));
    EXPECT_EQ(TargetText(*stack), before);
    // The failed read is reported like the successful one, hence two entries. Taking them here
    // also leaves the list empty for the next kind.
    EXPECT_EQ(TakeWhats(), (std::vector<int>{1, 1}));
  }
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TargetEditorTest, SummaryListsLayersAndElementAmounts) {
  // An empty stack still gets the counts and the table head, just without element rows.
  EXPECT_EQ(TargetSummaryLines(TheTarget),
            (std::vector<std::string>{"Number of layers: 0", "Number of different elements: 0", "",
                                      "Element   Amount",
                                      "                 (10\u00B9\u2075 atoms/cm\u00B2)"}));
  FillSiO2OnSi(TheTarget);
  // An element's amount is its share times the thickness, summed over the layers. Oxygen gets 0.6
  // * 100 = 60, silicon 0.4 * 100 + 1 * 200 = 240.
  EXPECT_EQ(TargetSummaryLines(TheTarget),
            (std::vector<std::string>{"Number of layers: 2", "Number of different elements: 2", "",
                                      "Element   Amount",
                                      "                 (10\u00B9\u2075 atoms/cm\u00B2)",
                                      "    O          60.000", "    Si         240.000"}));
}

// --- The layer property logic

TEST_F(TargetEditorTest, RoughnessConversionsAndChecks) {
  // 2.35482 is the full width at half maximum of a Gaussian with standard deviation 1, so the
  // variance comes out as 1. The next line goes the way back.
  EXPECT_NEAR(ThicknessVariance(2.35482), 1.0, 1e-5);
  EXPECT_EQ(FloatToStrX(3, ThicknessFWHM(ThicknessVariance(2.35482))), "2.355");
  // The width is entered in degrees and stored in radians: 2 * pi / 180 = 0.034907.
  SetSubstrateFWHMDegrees(TheTarget, 2);
  EXPECT_NEAR(TheTarget.RoughnessFWHM, 0.034907, 1e-6);
  EXPECT_EQ(FloatToStrX(2, SubstrateFWHMDegrees(TheTarget)), "2.00");
  EXPECT_TRUE(BoxTexts().empty());
  SetSubstrateFWHMDegrees(TheTarget, -1);
  EXPECT_EQ(TheTarget.RoughnessFWHM, 0);
  EXPECT_EQ(BoxTexts().size(), 1u);
  TheTarget.SubstrateRoughness = TSubstrateRoughness::Gaussian;
  // Written directly, past the check of the setter that turned -1 into 0. The negative width is a
  // fault only while a roughness type is chosen; with None it is ignored.
  TheTarget.RoughnessFWHM = -0.1;
  EXPECT_EQ(RoughnessOKText(TheTarget), "The substrate roughness is negative.");
  TheTarget.SubstrateRoughness = TSubstrateRoughness::None;
  EXPECT_EQ(RoughnessOKText(TheTarget), "");
  // Item and code maps.
  const int types[] = {0, 3, 4};
  const TSubstrateRoughness substrates[] = {
      TSubstrateRoughness::None, TSubstrateRoughness::Gaussian, TSubstrateRoughness::Lorentz};
  // Item numbers and type codes differ for the layers (items 0, 1, 2 stand for codes 0, 3, 4), so
  // each map is checked in both directions.
  for (int item = 0; item < 3; ++item) {
    EXPECT_EQ(LayerRoughnessTypeOfItem(item), types[item]);
    EXPECT_EQ(LayerRoughnessItem(types[item]), item);
    EXPECT_EQ(SubstrateRoughnessOfItem(item), substrates[item]);
    EXPECT_EQ(SubstrateRoughnessItem(substrates[item]), item);
  }
  // A code without an item in the list gives -1, not the nearest item.
  EXPECT_EQ(LayerRoughnessItem(1), -1);
}

TEST_F(TargetEditorTest, DistributionFileSetsTheMeanOrClearsTheName) {
  AddLayer(TheTarget, 100, {{"Si", 1}});
  TLayer& layer = *TheTarget.Layer[1];
  const std::string name = Folder.Dir() + "distribution.dat";
  // Three thicknesses of equal weight, so the mean that becomes the layer's thickness is (100 +
  // 200 + 300) / 3 = 200.
  std::ofstream(name) << "100 1\n200 1\n300 1\n";
  EXPECT_TRUE(ReadThicknessDistribution(layer, name));
  EXPECT_NEAR(layer.D, 200, 1e-9);
  EXPECT_EQ(layer.LayerRoughness.RoughnessType, RoughnessFromFile);
  auto editor = MakeEditor(ttTarget);
  editor->Show();
  // The thickness now follows from the distribution, so it cannot be typed.
  EXPECT_FALSE(editor->View().DEditEnabled);
  // A failed read empties the file name but leaves the roughness type at the file setting, and a
  // message is shown.
  EXPECT_FALSE(ReadThicknessDistribution(layer, Folder.Dir() + "missing.dat"));
  EXPECT_EQ(layer.LayerRoughness.FileName, "");
  EXPECT_EQ(layer.LayerRoughness.RoughnessType, RoughnessFromFile);
  EXPECT_FALSE(BoxTexts().empty());
}

TEST_F(TargetEditorTest, StopFactorsAreCheckedAndNamed) {
  AddLayer(TheTarget, 100, {{"Si", 1}});
  TLayer& layer = *TheTarget.Layer[1];
  EXPECT_TRUE(StopFactorRowVisible(2));
  EXPECT_FALSE(StopFactorRowVisible(60));  // beyond the fixture table
  SetStopFactor(layer, 2, 2);
  EXPECT_EQ(layer.StopFactor.GetFactor(2), 2);
  EXPECT_TRUE(BoxTexts().empty());
  // A factor of 0 is not accepted: the message appears and the validator's replacement value is
  // stored, which is why the layer's own check finds nothing afterwards.
  SetStopFactor(layer, 2, 0);
  TValidateTarget::IsValidCorrectionFactor(0, "He");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{TValidate::WarningItem.Details});
  EXPECT_EQ(layer.StopFactor.GetFactor(2), TValidateTarget::GetValidCorrectionFactor(0));
  EXPECT_EQ(StopFactorOKText(layer), "");
  // Invalid factors written straight into the table, past SetStopFactor, are left for the final
  // check, which has to name an element concerned: 3 is the atomic number of lithium.
  layer.StopFactor.SetFactor(3, -1);
  layer.StopFactor.SetFactor(5, 0);
  const std::string text = StopFactorOKText(layer);
  EXPECT_NE(text.find("Li"), std::string::npos) << text;
}

TEST_F(TargetEditorTest, IsotopeAbundancesAreChecked) {
  TElement si;
  si.GetAtomData("Si", true);
  // The isotopes 1 and 2 are set directly below, so the element must have at least two.
  ASSERT_GE(si.NumIsotopes, 2);
  EXPECT_EQ(IsotopeOKText(si), "");
  // The remaining isotopes are set to 0, so the sum depends on the first two alone: 0.5 + 0.4 =
  // 0.9 fails.
  for (int i = 3; i <= si.NumIsotopes; ++i) si.Isotope[i]->c = 0;
  si.Isotope[1]->c = 0.5;
  si.Isotope[2]->c = 0.4;
  EXPECT_EQ(IsotopeOKText(si), "The sum of abundancies is not equal to 1.");
  // These values sum to exactly 1 again, so the text can only be about the negative abundance, not
  // about the sum.
  si.Isotope[1]->c = -0.1;
  si.Isotope[2]->c = 1.1;
  EXPECT_EQ(IsotopeOKText(si),
            ConcatWords("The abundance of isotope", si.IsotopeDisplayName(1, true),
                        "is negative. This is not valid."));
}

}  // namespace
