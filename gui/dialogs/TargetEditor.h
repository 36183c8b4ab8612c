#pragma once
// What the layer-stack editors decide without a widget: the texts, file
// filters and index maps of each kind of stack, the shown layer with its
// clamp, the enable rules and captions of the editor, the model edits of
// its fields and layer commands, OK and Cancel, and the layer, stack,
// string, clipboard and depth-profile operations. The editor reaches its
// stack through the kind's global at each use (Target, Foil, Window,
// TargetOut), so a stack that was replaced or freed in between is never
// touched through an old pointer.
//
// Thicknesses and areal densities in 1e15 atoms/cm^2.

#include <functional>
#include <string>
#include <vector>

#include "core/TransportKinds.h"
#include "physics/transport/Target.h"

namespace zorvik::gui {

// --- Texts of the kinds
std::string TargetWord(TTargetType Kind);     // "target", "foil", "window", "targetout"
std::string TargetCaption(TTargetType Kind);  // "Target", "Foil", "Window", "Targetout"
// The editor window's title: "Creation of a Target" for the target, else the caption.
std::string TargetWindowCaption(TTargetType Kind);
std::string TargetSummaryCaption(TTargetType Kind);  // "Target Summary", ...
std::string TargetDefaultFileExt(TTargetType Kind);  // "x" + the word
// The stack of the kind: the global Target, Foil, Window or TargetOut at
// the time of the call (null when it does not exist).
TTarget* TargetOfKind(TTargetType Kind);

// --- File dialogs: filters (entries 1-based) and their meaning
extern const char* const ReadLayerFilter;
extern const char* const SaveLayerFilter;
extern const char* const DepthProfileFilter;
// The file type of a filter entry of "Read layer..." (-1: by extension).
int ReadLayerFileType(int FilterIndex);
// The extension that "Save layer as..." adds for a filter entry.
std::string SaveLayerExtension(int FilterIndex);
std::string ReadTargetFilter(TTargetType Kind);
std::string SaveTargetFilter(TTargetType Kind);
int ReadTargetFileType(TTargetType Kind, int FilterIndex);
std::string SaveTargetExtension(TTargetType Kind, int FilterIndex);
// "Read target...", "Save foil as...", ...
std::string ReadTargetCaption(TTargetType Kind);
std::string SaveTargetCaption(TTargetType Kind);

// --- The summary of a stack, line by line
std::vector<std::string> TargetSummaryLines(const TTarget& Target);

// The element is one of the stack's (it may be edited through a pointer).
bool TargetHoldsElement(const TTarget* Target, const TElement* Element);
// Layer lay (1-based) exists in the stack.
bool TargetHoldsLayer(const TTarget* Target, int lay);

// The controls' state as SetValues shows it.
struct TTargetEditorView {
  bool Shown = false;  // a layer is shown
  std::string GroupCaption;
  std::string TotalNrText;
  bool PrevEnabled = false, NextEnabled = false, InsEnabled = false, DelEnabled = false;
  bool AddEnabled = true;
  bool ColumnLabelsVisible = false;
  bool DEditEnabled = false;
  int NumElements = 0;
  bool ConcentrationOK = true;  // the concentration label's colour
  bool ShowAmounts = false;     // areal densities instead of concentrations
  std::string AmountCaption;    // "Concentration" or "Areal density"
  std::string AmountHint;
  int AmountDecimals = 5;
};

class TTargetEditor {
 public:
  explicit TTargetEditor(TTargetType AKind);

  TTargetType Kind() const { return FKind; }
  TTarget* Target() const { return TargetOfKind(FKind); }
  // The shown layer, null when none.
  TLayer* ShownLayer() const;
  int ActiveLayer() const { return FActiveLayer; }
  // Clamps to 0..NumLayers; runs the active-layer change when it changed.
  void SetActiveLayer(int Value);
  // SetValues step 1: clamped, at least 1 when there are layers.
  void NormaliseActiveLayer();
  TTargetEditorView View();

  // What the window does in answer.
  std::function<void(int What)> OnChange;                // the kind's change message
  std::function<void()> OnActiveLayerChange;             // refill, close sub-dialogs
  std::function<void()> OnRefresh;                       // SetValues
  std::function<void(const TElement&)> OnDeleteElement;  // before an element is deleted

  // Showing the window: the copy for Cancel, the first layer.
  void Show();

  // Field edits of the shown layer.
  void SetThickness(double Value);
  // Rounded; nothing when it equals the present number.
  void SetNumberOfElements(double Value);
  // Element el (1-based) renamed; reloaded only for another element.
  void SetElementName(int el, const std::string& Text, const std::string& OldName);
  void SetElementAmount(int el, double Value);
  void SetConcentrationToOneMinus(int el);

  // Layer commands.
  void Prev();
  void Next();
  void Ins();
  void Del();  // asks
  void Add();
  void DeleteAllLayers();  // asks

  // True when the stack may be accepted: no unknown element and every
  // layer's concentrations sum to 1; otherwise one message each.
  bool CheckOK();
  // The stack as it was when the window was shown; posts 0xFFFF.
  void Cancel();
  bool HasOldElements() const;

  // --- Files, strings and the clipboard text
  void ReadLayerFromFile(const std::string& FileName, int LayerNr, int FileType);
  void WriteLayerToFile(const std::string& FileName, int LayerNr);
  bool OpenTargetFile(const std::string& FileName, int FileType);
  bool SaveTargetFile(const std::string& FileName);
  bool SaveTargetString(std::string& S);
  bool OpenTargetString(const std::string& S);
  // The depth profile with the given decimal separator.
  std::string DepthProfileText(const std::string& DecimalSeparator);
  // With "." and one more line break, written atomically; false when the
  // file cannot be written.
  bool WriteTargetDataToFile(const std::string& FileName);
  // The shown layer as text; false when none is shown.
  bool CopyLayerText(std::string& Text);
  // Pastes a layer text (null: the clipboard holds no text) into the shown
  // layer, appending one when there is none; false with the input error.
  bool PasteLayer(const std::string* Text);
  // Commands that need a layer: one empty layer appended and shown when
  // none is shown.
  void EnsureShownLayer();

  // The copy taken by Show.
  TTarget OldTarget;
  bool UseElementAmounts = false;

 private:
  void Change(int What);
  void ActiveLayerChange();
  void Refresh();

  TTargetType FKind;
  int FActiveLayer = 0;
};

}  // namespace zorvik::gui
