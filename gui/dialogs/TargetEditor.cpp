/*
 * Edits one stack of layers, the target, foil, window or "targetout" of its kind, and supplies the
 * captions, file filters and summary that go with it. The edits act on the live stack at once; the
 * window learns of them through the callbacks OnRefresh, OnChange and OnActiveLayerChange. Show
 * has to come first, because it takes the copy in OldTarget that Cancel puts back. FActiveLayer is
 * the 1-based number of the shown layer, with 0 for none, and it can lag behind the stack until
 * NormaliseActiveLayer brings it into range. Files, strings and clipboard text go through the IDF
 * readers and writers, with the legacy readers for old files.
 */
#include "gui/dialogs/TargetEditor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/SimIO.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFPartial.h"
#include "physics/nuclear/Element.h"
#include "platform/AtomicFile.h"
#include "simulation/Globals.h"
#include "validation/ValidateTarget.h"

namespace zorvik::gui {

namespace {

// The answer of ShowConfirmation that counts as yes; any other answer is a refusal.
constexpr int mrYes = 6;
constexpr const char* kNoLayerOnClipboard =
    "Unable to paste layer. The clipboard does not contain a layer.";

// The clamp keeps a kind outside the enumeration within the four-entry tables below.
int KindIndex(TTargetType Kind) { return std::clamp(static_cast<int>(Kind), 0, 3); }

std::string Template() { return Path ? Path->IDFTemplateFileName() : std::string(); }

bool Isotopes() { return Calc != nullptr && Calc->Isotopes; }

void InputError(const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowInputError(Text);
}

// Shows the details of the last failed check.
void ShowCheck(bool Valid) {
  // The validators share the one static WarningItem, so this has to follow its check directly,
  // before another check can replace the text.
  if (!Valid) InputError(TValidate::WarningItem.Details);
}

bool Confirmed(const std::string& Text) {
  // Without a message dialog nobody can agree, so the deletions that ask here are not carried out.
  return MessageDlgX != nullptr && MessageDlgX->ShowConfirmation("", Text) == mrYes;
}

// A number typed into an edit as a whole number, halves to even.
int RoundToInt(double Value) {
  // NaN has to be caught first, since clamp lets it through and its conversion to int is
  // undefined. The limits of 2e9 fit an int. 2.5 becomes 2 and 3.5 becomes 4.
  if (std::isnan(Value)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(Value, -2.0e9, 2.0e9)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts of the kinds

std::string TargetWord(TTargetType Kind) {
  // The order follows the values of TTargetType. The words also form the file extensions, for
  // example "xfoil", so changing one changes which files the dialogs offer.
  static const std::array<const char*, 4> words{"target", "foil", "window", "targetout"};
  return words[static_cast<std::size_t>(KindIndex(Kind))];
}

std::string TargetCaption(TTargetType Kind) {
  static const std::array<const char*, 4> captions{"Target", "Foil", "Window", "Targetout"};
  return captions[static_cast<std::size_t>(KindIndex(Kind))];
}

std::string TargetWindowCaption(TTargetType Kind) {
  return Kind == ttTarget ? "Creation of a Target" : TargetCaption(Kind);
}

std::string TargetSummaryCaption(TTargetType Kind) {
  static const std::array<const char*, 4> captions{"Target Summary", "Foil Summary",
                                                   "Window Summary", "TargetOut Summary"};
  return captions[static_cast<std::size_t>(KindIndex(Kind))];
}

std::string TargetDefaultFileExt(TTargetType Kind) { return "x" + TargetWord(Kind); }

// Gives the program's own stack and not a copy, so a caller's changes take effect in the model.
// The result is null while that global is unset.
TTarget* TargetOfKind(TTargetType Kind) {
  switch (Kind) {
    case ttTarget:
      return ::Target;
    case ttFoil:
      return ::Foil;
    case ttWindow:
      return ::Window;
    case ttTargetOut:
      return ::TargetOut;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// File dialogs

const char* const ReadLayerFilter =
    "All ZORVIK layer description files (*.xlay; *.lay)|*.xlay;*.lay|ZORVIK layer description "
    "files (*.xlay)|*.xlay|ZORVIK layer description files version 6 and earlier "
    "(*.lay)|*.lay|Zorvik data files (*.xzvk)|*.xzvk|Zorvik data files version 6 and earlier "
    "(*.zvk)|*.zvk|IBA data format files (*.xml; *.idf)|*.xml;*.idf|All files (*.*)|*.*";

const char* const SaveLayerFilter =
    "ZORVIK layer description files (*.xlay)|*.xlay|Zorvik data files (*.xzvk)|*.xzvk|IBA data "
    "format files (*.xml; *.idf)|*.xml;*.idf";

const char* const DepthProfileFilter = "Data files (*.dat)|*.dat|All files (*.*)|*.*";

// FilterIndex is the 1-based position in ReadLayerFilter, so the two have to change together.
// Entries 1 and 7 mix several formats and give the unknown type, upon which ReadLayerFromFile goes
// by the file name.
int ReadLayerFileType(int FilterIndex) {
  switch (FilterIndex) {
    case 2:
    case 4:
      return ZVKFileType_XZVK;
    case 3:
    case 5:
      return ZVKFileType_Legacy;
    case 6:
      return ZVKFileType_IDF;
    default:
      return ZVKFileType_Unknown;
  }
}

// The cases follow the entries of SaveLayerFilter; the first entry and any unexpected index give
// "xlay".
std::string SaveLayerExtension(int FilterIndex) {
  switch (FilterIndex) {
    case 2:
      return "xzvk";
    case 3:
      return "xml";
    default:
      return "xlay";
  }
}

std::string ReadTargetFilter(TTargetType Kind) {
  const std::string c = TargetCaption(Kind);
  const std::string x = TargetDefaultFileExt(Kind);
  std::string filter = c + " description files (*." + x + ")|*." + x +
                       "|All Zorvik data files (*.xzvk; *.zvk)|*.xzvk;*.zvk|Zorvik data files "
                       "(*.xzvk)|*.xzvk|Zorvik data files version 6 and earlier (*.zvk)|*.zvk";
  // This extra entry takes position 5 and moves "All files" to 6 for the target only.
  // ReadTargetFileType relies on that.
  if (Kind == ttTarget)
    filter += "|ZORVIK target description files version 6 and earlier (*.tar)|*.tar";
  return filter + "|All files (*.*)|*.*";
}

std::string SaveTargetFilter(TTargetType Kind) {
  const std::string c = TargetCaption(Kind);
  const std::string x = TargetDefaultFileExt(Kind);
  return c + " description files (*." + x + ")|*." + x +
         "|Zorvik data files (*.xzvk)|*.xzvk|IBA data format files (*.xml)|*.xml";
}

int ReadTargetFileType(TTargetType Kind, int FilterIndex) {
  // 1 own kind, 2 all data files, 3 *.xzvk, 4 *.zvk, [5 *.tar], then all files.
  switch (FilterIndex) {
    case 1:
    case 3:
      return ZVKFileType_XZVK;
    case 4:
      return ZVKFileType_Legacy;
    case 5:
      // For the other kinds position 5 is "All files", so the type stays open and OpenTargetFile
      // decides by the file name.
      return Kind == ttTarget ? ZVKFileType_Legacy : ZVKFileType_Unknown;
    default:
      return ZVKFileType_Unknown;
  }
}

// The cases follow the entries of SaveTargetFilter, where the first is the kind's own format.
std::string SaveTargetExtension(TTargetType Kind, int FilterIndex) {
  switch (FilterIndex) {
    case 2:
      return "xzvk";
    case 3:
      return "xml";
    default:
      return TargetDefaultFileExt(Kind);
  }
}

std::string ReadTargetCaption(TTargetType Kind) {
  return ConcatWords("Read", TargetWord(Kind), "...");
}

std::string SaveTargetCaption(TTargetType Kind) {
  return ConcatWords("Save", TargetWord(Kind), "as...");
}

// ---------------------------------------------------------------------------
// Summary

std::vector<std::string> TargetSummaryLines(const TTarget& Target) {
  int n = 0;
  TElementZList list;
  Target.MakeListOfElements(n, list, 0);
  std::vector<std::string> lines{
      ConcatWords("Number of layers:", std::to_string(Target.NumberOfLayers())),
      ConcatWords("Number of different elements:", std::to_string(n)), "", "Element   Amount",
      "                 (10\u00B9\u2075 atoms/cm\u00B2)"};
  // The list is used from index 1 to n, like the layers and elements of a target.
  for (int i = 1; i <= n; ++i) {
    const std::string name = ListOfElements ? ListOfElements->ElementName(list[i]) : "XX";
    lines.push_back("    " + name + "         " +
                    FloatToStrX(3, Target.GetElementAmountbyZ(list[i])));
  }
  return lines;
}

// Compares addresses, not names: an equal element in another stack does not count. Element itself
// is never dereferenced.
bool TargetHoldsElement(const TTarget* Target, const TElement* Element) {
  if (Target == nullptr || Element == nullptr) return false;
  for (int lay = 1; lay <= Target->NumLayers; ++lay) {
    const TLayer& layer = *Target->Layer[lay];
    for (int el = 1; el <= layer.NumElements; ++el)
      if (layer.Element[el].get() == Element) return true;
  }
  return false;
}

// Layer numbers start at 1. This test comes before Layer[] is indexed with a number from outside
// or one that may be out of date.
bool TargetHoldsLayer(const TTarget* Target, int lay) {
  return Target != nullptr && lay >= 1 && lay <= Target->NumLayers;
}

// ---------------------------------------------------------------------------
// The editor

TTargetEditor::TTargetEditor(TTargetType AKind) : OldTarget(AKind), FKind(AKind) {}

// Null when FActiveLayer is 0 or beyond the stack, which happens after the stack was shortened or
// replaced. The target owns the layer, so the pointer must not be kept past a deletion.
TLayer* TTargetEditor::ShownLayer() const {
  TTarget* t = Target();
  return TargetHoldsLayer(t, FActiveLayer) ? t->Layer[FActiveLayer].get() : nullptr;
}

// What tells the listener how far the edit reaches: 0 after a thickness or amount, 1 after a
// change of elements, of layers or of the whole stack, 0xFFFF after Cancel.
void TTargetEditor::Change(int What) {
  if (OnChange) OnChange(What);
}

void TTargetEditor::ActiveLayerChange() {
  if (OnActiveLayerChange) OnActiveLayerChange();
}

void TTargetEditor::Refresh() {
  if (OnRefresh) OnRefresh();
}

void TTargetEditor::SetActiveLayer(int Value) {
  TTarget* t = Target();
  const int n = t ? t->NumLayers : 0;
  Value = std::clamp(Value, 0, n);
  // The callback runs only when the number really changes. Code that puts another layer under the
  // same number has to call ActiveLayerChange itself.
  if (Value == FActiveLayer) return;
  FActiveLayer = Value;
  ActiveLayerChange();
}

// Brings the number into range without any callback. With 3 layers, 5 becomes 3 and 0 becomes 1; 0
// remains only for an empty or absent stack.
void TTargetEditor::NormaliseActiveLayer() {
  TTarget* t = Target();
  const int n = t ? t->NumLayers : 0;
  FActiveLayer = std::clamp(FActiveLayer, 0, n);
  if (n > 0) FActiveLayer = std::max(FActiveLayer, 1);
}

// Builds the whole state of the controls anew from the model, so nothing in it can be out of date.
// It may correct FActiveLayer on the way and is therefore not const.
TTargetEditorView TTargetEditor::View() {
  NormaliseActiveLayer();
  TTarget* t = Target();
  const int n = t ? t->NumLayers : 0;
  TTargetEditorView v;
  v.Shown = FActiveLayer != 0;
  v.GroupCaption = v.Shown ? ConcatWords("Layer", std::to_string(FActiveLayer)) : "No layers";
  v.TotalNrText = ConcatWords("Total Number of Layers:", std::to_string(n));
  v.PrevEnabled = v.Shown && FActiveLayer > 1;
  v.NextEnabled = v.Shown && FActiveLayer < n;
  v.InsEnabled = v.DelEnabled = v.Shown;
  v.AddEnabled = true;
  v.AmountCaption = "Concentration";
  v.AmountHint =
      "Atomic concentration of element. Use small buttons to set concentration to 1 minus the "
      "sum of all other.";
  const TLayer* layer = ShownLayer();
  // With no layer to show, the fields set further down keep the defaults of the view.
  if (layer == nullptr) return v;
  v.NumElements = layer->NumElements;
  v.ColumnLabelsVisible = layer->NumElements >= 1;
  v.DEditEnabled = layer->LayerRoughness.RoughnessType != RoughnessFromFile;
  v.ConcentrationOK = layer->ConcentrationOK();
  v.ShowAmounts = UseElementAmounts;
  if (UseElementAmounts) {
    v.AmountCaption = "Areal density";
    v.AmountHint = "Areal density of element in 10\u00B9\u2075 atoms/cm\u00B2.";
    // Has to come after the roughness test above: while amounts are edited, the thickness stays
    // locked whatever the roughness type.
    v.DEditEnabled = false;
    v.AmountDecimals = 3;
  }
  return v;
}

void TTargetEditor::Show() {
  // The copy that Cancel restores and HasOldElements compares with. Calling Show again in the
  // middle of editing would make the edited state the one to return to.
  OldTarget.SetEqual(Target());
  // Starting from 0, the normalisation selects the first layer if there is one.
  FActiveLayer = 0;
  NormaliseActiveLayer();
}

void TTargetEditor::SetThickness(double Value) {
  TLayer* layer = ShownLayer();
  if (layer == nullptr) return;
  // A bad value is reported but does not end the edit: the valid substitute is stored, and the
  // refresh then shows it in the field.
  ShowCheck(TValidateTarget::IsValidLayerThickness(Value));
  layer->D = TValidateTarget::GetValidLayerThickness(Value);
  Refresh();
  Change(0);
}

void TTargetEditor::SetNumberOfElements(double Value) {
  TLayer* layer = ShownLayer();
  if (layer == nullptr) return;
  int n = RoundToInt(Value);
  if (n == layer->NumElements) return;
  ShowCheck(TValidateTarget::IsValidNumberOfElementsInLayer(n));
  n = TValidateTarget::GetValidNumberOfElementsInLayer(n);
  if (n > layer->NumElements) {
    // AddElement can fail; without the break the loop would never reach n.
    while (layer->NumElements < n)
      if (!layer->AddElement(nullptr)) break;
  } else if (n < layer->NumElements) {
    // Elements go from the last one down, so the numbers of those still to be deleted do not
    // shift: from 5 to 3 deletes 5, then 4. The listener is told before each deletion, while the
    // reference it receives is still valid.
    for (int el = layer->NumElements; el > n; --el) {
      if (OnDeleteElement) OnDeleteElement(*layer->Element[el]);
      layer->DeleteElement(el);
    }
    if (UseElementAmounts) layer->AdjustElementConcentrations();
  }
  // A single element makes up the whole layer, so its concentration is set to 1 whether elements
  // were added or removed.
  if (n == 1) layer->Element[1]->c = 1;
  Refresh();
  Change(1);
}

void TTargetEditor::SetElementName(int el, const std::string& Text, const std::string& OldName) {
  TLayer* layer = ShownLayer();
  // Leaving the field without a new name must not load the atom data again or announce a change.
  // The refresh below runs in either case, so the field returns to the name held by the model.
  if (layer != nullptr && el >= 1 && el <= layer->NumElements && !SameElementName(Text, OldName)) {
    layer->Element[el]->GetAtomData(Text, Isotopes());
    Change(1);
  }
  Refresh();
}

void TTargetEditor::SetElementAmount(int el, double Value) {
  TLayer* layer = ShownLayer();
  if (layer == nullptr || el < 1 || el > layer->NumElements) return;
  ShowCheck(TValidateTarget::IsValidElementConcentration(Value));
  const double x = TValidateTarget::GetValidElementConcentration(Value);
  // Value is an areal density in this mode and a concentration otherwise, as the caption from View
  // says.
  if (UseElementAmounts)
    layer->SetElementAmount(el, x);
  else
    layer->Element[el]->c = x;
  Refresh();
  Change(0);
}

void TTargetEditor::SetConcentrationToOneMinus(int el) {
  TLayer* layer = ShownLayer();
  if (layer == nullptr || layer->NumElements < 1) return;
  // A number outside the layer falls back to the first element.
  if (el < 1 || el > layer->NumElements) el = 1;
  double others = 0;
  for (int i = 1; i <= layer->NumElements; ++i)
    if (i != el) others += layer->Element[i]->c;
  // With others of 0.2 and 0.3 the element gets 0.5. With 0.7 and 0.6 the rest is -0.3; a rest
  // that the check rejects is reported and replaced by 0.
  double c = 1 - others;
  if (!TValidateTarget::IsValidElementConcentration(c)) {
    ShowCheck(false);
    c = 0;
  }
  layer->Element[el]->c = c;
  Refresh();
  Change(0);
}

void TTargetEditor::Prev() {
  TTarget* t = Target();
  const int n = t ? t->NumLayers : 0;
  // The lower limit is 1, so stepping back from the first layer stays there and, with the number
  // unchanged, triggers no callback.
  if (n > 0) SetActiveLayer(std::clamp(FActiveLayer - 1, 1, n));
}

void TTargetEditor::Next() {
  TTarget* t = Target();
  const int n = t ? t->NumLayers : 0;
  if (n == 0) return;
  const int old = FActiveLayer;
  SetActiveLayer(std::clamp(FActiveLayer + 1, 1, n));
  // On the last layer SetActiveLayer sees no change and stays silent, so the callback is made
  // here. With layers present, Next thus notifies exactly once per call.
  if (old == FActiveLayer) ActiveLayerChange();
}

void TTargetEditor::Ins() {
  TTarget* t = Target();
  if (t == nullptr || FActiveLayer < 1) return;
  if (!t->InsertLayer(FActiveLayer, nullptr)) return;
  // The active number stays the same while the stack under it has changed, which SetActiveLayer
  // would not notice.
  ActiveLayerChange();
  Change(1);
}

void TTargetEditor::Del() {
  TTarget* t = Target();
  if (t == nullptr || t->NumLayers <= 0 || FActiveLayer < 1) return;
  if (!Confirmed(
          ConcatWords("Do you really want to delete layer", std::to_string(FActiveLayer), "?")))
    return;
  t->DeleteLayer(FActiveLayer, true);
  // Deleting layer 3 of 3 selects 2, and deleting the only layer gives 0. After deleting a middle
  // layer the number stays but names a different layer, so the callback is made directly.
  FActiveLayer = std::clamp(FActiveLayer, 0, t->NumLayers);
  ActiveLayerChange();
  Change(1);
}

void TTargetEditor::Add() {
  TTarget* t = Target();
  if (t == nullptr || !t->AddLayer(nullptr)) return;
  // The new layer is at the end of the stack and becomes the shown one.
  FActiveLayer = t->NumLayers;
  ActiveLayerChange();
  Change(1);
}

void TTargetEditor::DeleteAllLayers() {
  TTarget* t = Target();
  if (t == nullptr || !Confirmed("Do you really want to delete all layers?")) return;
  t->DeleteAllLayers();
  FActiveLayer = 0;
  ActiveLayerChange();
  Change(1);
}

// Both checks run even if the first fails, so the user sees both messages. Each is shown before
// the next check can overwrite its text. Without a stack there is nothing to object to.
bool TTargetEditor::CheckOK() {
  TTarget* t = Target();
  if (t == nullptr) return true;
  const bool known = TValidateTarget::IsValidUnknownElement(t->ContainsUnknownElement());
  ShowCheck(known);
  const bool sums = TValidateTarget::IsValidElementConcentrations(t->ConcentrationOK());
  ShowCheck(sums);
  return known && sums;
}

void TTargetEditor::Cancel() {
  // Copies the old content into the existing object, so the global pointer to the stack stays the
  // same. FActiveLayer is not touched; the next View brings it into range.
  if (TTarget* t = Target()) t->SetEqual(&OldTarget);
  Change(0xFFFF);
}

bool TTargetEditor::HasOldElements() const {
  const TTarget* t = Target();
  return t == nullptr || t->ContainsElements(OldTarget);
}

// ---------------------------------------------------------------------------
// Files, strings and the clipboard text

void TTargetEditor::EnsureShownLayer() {
  // Adds a layer only if none is shown, so an empty stack gets layer 1. No callback is made; that
  // is left to the caller.
  TTarget* t = Target();
  if (t == nullptr || ShownLayer() != nullptr) return;
  if (t->AddLayer(nullptr)) FActiveLayer = t->NumLayers;
}

void TTargetEditor::ReadLayerFromFile(const std::string& FileName, int LayerNr, int FileType) {
  // A number beyond the stack names no layer: nothing is read.
  TTarget* t = Target();
  if (LayerNr < 1 || LayerNr > MaxLayers || !TargetHoldsLayer(t, LayerNr)) return;
  // Any type other than these three, the unknown one included, is replaced by the one derived from
  // the file name.
  if (FileType != ZVKFileType_Legacy && FileType != ZVKFileType_IDF && FileType != ZVKFileType_XZVK)
    FileType = ZVKFileType(FileName);
  TLayer& layer = *t->Layer[LayerNr];
  bool ok = false;
  if (FileType == ZVKFileType_Legacy && MessageDlgX) {
    // The legacy reader stays quiet: the file may still be an XML layer.
    const bool show = MessageDlgX->ShowMessage;
    const std::string last = MessageDlgX->GetLastMessage();
    MessageDlgX->ShowMessage = false;
    ok = ReadLayerFile(FileName, layer, Isotopes());
    MessageDlgX->ShowMessage = show;
    // The last message is put back along with the flag, so a failed legacy attempt leaves no trace
    // if the next reader succeeds.
    MessageDlgX->SetLastMessage(last);
  } else if (FileType == ZVKFileType_Legacy) {
    ok = ReadLayerFile(FileName, layer, Isotopes());
  }
  // The only attempt for the XML types and the second one for a legacy type whose reader failed.
  if (!ok) ok = ReadIDFLayerFromFile(FileName, layer);
  if (!ok && MessageDlgX)
    MessageDlgX->ShowReadFileError(
        FileName, "The file does not exist, or it is not a valid layer description file.");
  // The readers were given the user's layer itself, so the window is brought up to date after a
  // failure too.
  Refresh();
  Change(1);
  if (LayerNr == FActiveLayer) ActiveLayerChange();
}

void TTargetEditor::WriteLayerToFile(const std::string& FileName, int LayerNr) {
  TTarget* t = Target();
  if (LayerNr < 1 || LayerNr > MaxLayers || !TargetHoldsLayer(t, LayerNr)) return;
  WriteIDFLayerToFile(Template(), FileName, t->Layer[LayerNr].get());
}

bool TTargetEditor::OpenTargetFile(const std::string& FileName, int FileType) {
  TTarget* t = Target();
  if (t == nullptr) return false;
  if (FileType == ZVKFileType_Unknown) FileType = ZVKFileType(FileName);
  // Read into a stack of the kind; the user's one changes only on success.
  TTarget read(FKind);
  bool ok = false;
  // A type still unknown after looking at the file name is tried as XML.
  const bool xml = FileType == ZVKFileType_Unknown || FileType == ZVKFileType_IDF ||
                   FileType == ZVKFileType_XZVK;
  const bool legacy = FileType == ZVKFileType_Legacy;
  std::string failure;
  switch (FKind) {
    case ttTarget:
      if (xml)
        ok = ReadIDFTargetFromFile(FileName, read);
      else if (legacy)
        ok = ReadTargetFile(FileName, read, Isotopes());
      failure = "The file does not exist, or it is not a valid target description file.";
      break;
    // Foil and window have only the XML reader here; a legacy file is answered with an explanation
    // and ok stays false.
    case ttFoil:
      if (xml)
        ok = ReadIDFFoilFromFile(FileName, read);
      else if (legacy && MessageDlgX)
        MessageDlgX->ShowError("Problem reading foil data",
                               "Unable to read foil data from zvk files.");
      failure = "The file does not exist, or it is not a valid foil description file.";
      break;
    case ttWindow:
      if (xml)
        ok = ReadIDFWindowFromFile(FileName, read);
      else if (legacy && MessageDlgX)
        MessageDlgX->ShowError("Problem reading window data",
                               "Unable to read window data from zvk files.");
      failure = "The file does not exist, or it is not a valid window description file.";
      break;
    // This kind has no reader. The failure text stays empty, so false is returned without a
    // message.
    case ttTargetOut:
      break;
  }
  if (ok)
    t->SetEqual(&read);
  else if (!failure.empty() && MessageDlgX)
    MessageDlgX->ShowReadFileError(FileName, failure);
  // Both callbacks run after a failure as well. The new stack may have fewer layers than
  // FActiveLayer; View corrects the number when the window asks for its state.
  ActiveLayerChange();
  Change(1);
  return ok;
}

bool TTargetEditor::SaveTargetFile(const std::string& FileName) {
  const TTarget* t = Target();
  if (t == nullptr) return false;
  switch (FKind) {
    case ttTarget:
      return WriteIDFTargetToFile(Template(), FileName, *t);
    case ttFoil:
      return WriteIDFFoilToFile(Template(), FileName, *t);
    case ttWindow:
      return WriteIDFWindowToFile(Template(), FileName, *t);
    // No file format exists for this kind, so saving reports false and writes nothing.
    case ttTargetOut:
      break;
  }
  return false;
}

bool TTargetEditor::SaveTargetString(std::string& S) {
  const TTarget* t = Target();
  if (t == nullptr) return false;
  switch (FKind) {
    case ttTarget:
      return WriteIDFTargetToMemory(Template(), S, *t);
    case ttFoil:
      return WriteIDFFoilToMemory(Template(), S, *t);
    case ttWindow:
      return WriteIDFWindowToMemory(Template(), S, *t);
    case ttTargetOut:
      break;
  }
  return false;
}

bool TTargetEditor::OpenTargetString(const std::string& S) {
  TTarget* t = Target();
  if (t == nullptr) return false;
  bool ok = false;
  switch (FKind) {
    case ttTarget:
      ok = ReadIDFTargetFromMemory(S, *t);
      break;
    case ttFoil:
      ok = ReadIDFFoilFromMemory(S, *t);
      break;
    case ttWindow:
      ok = ReadIDFWindowFromMemory(S, *t);
      break;
    case ttTargetOut:
      break;
  }
  // Both callbacks run whatever the outcome; only the returned value tells whether the text was
  // accepted.
  Refresh();
  Change(1);
  return ok;
}

std::string TTargetEditor::DepthProfileText(const std::string& DecimalSeparator) {
  std::string s;
  if (TTarget* t = Target()) t->DepthProfileToStr(s, DecimalSeparator);
  return s;
}

bool TTargetEditor::WriteTargetDataToFile(const std::string& FileName) {
  if (Target() == nullptr) return false;
  // The file always has a decimal point, whereas other callers of DepthProfileText choose their
  // own separator.
  return zorvik::platform::WriteFileAtomically(FileName, DepthProfileText(".") + "\r\n");
}

bool TTargetEditor::CopyLayerText(std::string& Text) {
  const TLayer* layer = ShownLayer();
  // Without a shown layer Text is left unchanged, so a caller should copy it only when the result
  // is true.
  return layer != nullptr && WriteIDFLayerToMemory(Template(), Text, layer);
}

bool TTargetEditor::PasteLayer(const std::string* Text) {
  // Null means that the clipboard held no layer text at all; it gets the same message as text that
  // cannot be read.
  if (Text == nullptr) {
    InputError(kNoLayerOnClipboard);
    return false;
  }
  // Pasting into an empty stack needs a layer to receive the data, so this has to precede
  // ShownLayer.
  EnsureShownLayer();
  TLayer* layer = ShownLayer();
  if (layer == nullptr) return false;
  // Reading into a separate layer keeps the shown one's data intact if the text turns out to be no
  // layer.
  TLayer read;
  const bool ok = ReadIDFLayerFromMemory(*Text, read);
  if (ok)
    layer->SetEqual(&read);
  else
    InputError(kNoLayerOnClipboard);
  Refresh();
  // The pasted elements may need other reactions, and the document changed.
  if (ok) Change(1);
  return ok;
}

}  // namespace zorvik::gui
