#pragma once
// The layer-stack editor: one window class for the target, the absorber
// foil, the entrance window and the target of the outgoing path, told apart
// by the kind of the stack they edit. It shows one layer at a time (its
// thickness, its elements with their amounts, the buttons of the layer
// property dialogs), navigates, inserts, deletes and appends layers, reads
// and writes layers and stacks, copies and pastes layers through the
// clipboard and writes depth profiles. Every edit goes into the stack at
// once and is reported by the kind's change message; OK checks the stack,
// Cancel restores the copy taken when the window was shown.

#include <QPointer>
#include <array>
#include <functional>
#include <string>

#include "gui/dialogs/LayerPropertyForm.h"
#include "gui/dialogs/TargetEditor.h"
#include "gui/dialogs/TargetSummaryForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/ZorvikForm.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace zorvik::gui {

class TElEdit;
class TNumEdit;

// A file dialog as the editor asks for it. Filter in the program's form
// ("text|patterns|text|patterns"), FilterIndex 1-based; on true FileName
// and FilterIndex hold the user's choice.
struct TFileRequest {
  bool Save = false;
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  std::string FileName;
  int FilterIndex = 1;
};
using TFileChooser = std::function<bool(QWidget* Parent, TFileRequest& Request)>;
// Tests replace the standard file dialogs; null restores them.
void SetTargetFileChooser(TFileChooser Chooser);

// One element row: name, amount, the 1-minus button and the isotope button.
class TElementInput {
 public:
  TElementInput(QWidget* Parent, int Row);

  void SetVisible(bool Visible);
  bool Visible() const;

  std::string OldElementName;
  TElEdit* ElementNameEdit = nullptr;
  TNumEdit* ElementConcEdit = nullptr;
  QToolButton* Conc1Button = nullptr;
  QToolButton* IsotopeButton = nullptr;
};

class TTargetForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TTargetForm(QWidget* AOwner = nullptr) : TTargetForm(ttTarget, AOwner) {}
  ~TTargetForm() override;

  TTargetType Kind() const { return Editor.Kind(); }
  // The edited stack: the kind's global now.
  TTarget* Target() const { return Editor.Target(); }
  int ActiveLayer() const { return Editor.ActiveLayer(); }
  void SetActiveLayer(int Value) { Editor.SetActiveLayer(Value); }

  void SetValues() override;
  void SetGlyphs() override;
  void ProcessTargetSummaryClose(const TMessage& Msg);
  bool HasOldElements() const { return Editor.HasOldElements(); }
  // Closes the kind's layer dialogs, the isotope dialog and the summary
  // window, and this window too when CloseThisForm is 0.
  void CloseForms(int CloseThisForm);

  // Files, strings, the clipboard.
  void ReadLayerFromFile(const std::string& FileName, int LayerNr, int FileType);
  void WriteLayerToFile(const std::string& FileName, int LayerNr);
  bool WriteTargetDataToFile(const std::string& FileName);
  void WriteTargetDataToClipboard();
  bool SaveTargetFile(const std::string& FileName);
  bool OpenTargetFile(const std::string& FileName, int FileType);
  bool SaveTargetString(std::string& S);
  bool OpenTargetString(const std::string& S);

  // Handlers.
  void DEditExit();
  void NumElEditExit();
  void ElementNameExit(int Row);
  void ElementAmountExit(int Row);
  void Conc1ButtonClick(int Row);
  void IsotopeButtonClick(int Row);
  void AmountRadioGroupClick(int Index);
  void PrevButtonClick();
  void InsButtonClick();
  void DelButtonClick();
  void AddButtonClick();
  void NextButtonClick();
  void StoppingCorrectionButtonClick();
  void SurfaceRoughnessButtonClick();
  void PorosityButtonClick();
  void OKButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  // Menu commands.
  void ReadLayerClick();
  void SaveLayerClick();
  void ReadTargetClick();
  void SaveTargetClick();
  void WriteDepthProfileClick();
  void CopyLayerClick();
  void PasteLayerClick();
  void CopyDepthProfileClick();
  void DeleteAllLayersClick();
  void TargetSummaryClick();

  TTargetSummaryForm* SummaryForm() const { return FSummaryForm; }

  std::string DefaultFileExt;
  std::array<TElementInput*, MaxLayerElements + 1> ElementInput{};  // rows 1..40

  QMenuBar* MenuBar = nullptr;
  QAction* ReadLayerItem = nullptr;
  QAction* SaveLayerItem = nullptr;
  QAction* ReadTargetItem = nullptr;
  QAction* SaveTargetItem = nullptr;
  QAction* WriteDepthProfileItem = nullptr;
  QAction* CopyLayerItem = nullptr;
  QAction* PasteLayerItem = nullptr;
  QAction* CopyDepthProfileItem = nullptr;
  QAction* DeleteAllLayersItem = nullptr;
  QAction* TargetSummaryItem = nullptr;

  QGroupBox* LayerGroupBox = nullptr;
  QLabel* DLabel = nullptr;
  TNumEdit* DEdit = nullptr;
  QLabel* NumElLabel = nullptr;
  TNumEdit* NumElEdit = nullptr;
  QLabel* ElementLabel = nullptr;
  QLabel* ConcentrationLabel = nullptr;
  QLabel* IsotopesLabel = nullptr;
  QScrollArea* RowBox = nullptr;
  QGroupBox* AmountRadioGroup = nullptr;
  QButtonGroup* AmountButtons = nullptr;
  QLabel* StoppingCorrectionLabel = nullptr;
  QToolButton* StoppingCorrectionButton = nullptr;
  QLabel* SurfaceRoughnessLabel = nullptr;
  QToolButton* SurfaceRoughnessButton = nullptr;
  QLabel* PorosityLabel = nullptr;
  QToolButton* PorosityButton = nullptr;
  QGroupBox* ManipulationGroup = nullptr;
  QPushButton* PrevButton = nullptr;
  QPushButton* InsButton = nullptr;
  QPushButton* DelButton = nullptr;
  QPushButton* AddButton = nullptr;
  QPushButton* NextButton = nullptr;
  QLabel* TotalNrLabel = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

  TTargetEditor Editor;

 protected:
  TTargetForm(TTargetType AKind, QWidget* AOwner);
  // The kind's change message; none for the target of the outgoing path.
  virtual void SendChangeMessage(int What);

  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void ActiveLayerChange();
  // The isotope dialog closes when its element left this stack.
  void CloseStaleIsotopeForm();
  bool ChooseFile(TFileRequest& Request);

  QPointer<TTargetSummaryForm> FSummaryForm;
};

class TFoilForm : public TTargetForm {
  Q_OBJECT
 public:
  explicit TFoilForm(QWidget* AOwner = nullptr) : TTargetForm(ttFoil, AOwner) {}
};

class TWindowForm : public TTargetForm {
  Q_OBJECT
 public:
  explicit TWindowForm(QWidget* AOwner = nullptr) : TTargetForm(ttWindow, AOwner) {}
};

class TTargetOutForm : public TTargetForm {
  Q_OBJECT
 public:
  explicit TTargetOutForm(QWidget* AOwner = nullptr) : TTargetForm(ttTargetOut, AOwner) {}

 protected:
  void SendChangeMessage(int) override {}
};

// The program's editors, created on first use; null before.
extern TTargetForm* TargetForm;
extern TFoilForm* FoilForm;
extern TWindowForm* WindowForm;
extern TTargetOutForm* TargetOutForm;

// The editor of the kind, null when it does not exist yet.
TTargetForm* TargetFormOf(TTargetType Kind);
// The editor of the kind, created hidden on first use.
TTargetForm& MakeTargetFormOf(TTargetType Kind);
// Target > Target, Foil, Window: creates the editor when needed and shows it.
void ShowTargetForm(TTargetType Kind);
// Frees every editor and layer dialog (end of the run, tests).
void DestroyTargetForms();
// The hooks through which the main window reaches the editors.
TTargetEditorHooks TargetEditorHooks();

}  // namespace zorvik::gui
