/*
 * Builds the window in which one stack of layers is edited and ties its controls to a
 * TTargetEditor, which holds the rules and changes the model. A click or a left field runs a
 * handler here, the handler calls Editor, and Editor answers through its callbacks, which end in
 * SetValues; that fills the controls again from Editor.View() and the shown layer.
 * PerformingSetValues is set during this fill so that the field handlers do not write back what is
 * only being displayed. Each kind of stack has one window, held in a global pointer, created on
 * demand and reached from elsewhere through TargetEditorHooks. The property, isotope and summary
 * dialogs are kept in step from here.
 */
#include "gui/dialogs/TargetForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/IsotopeForm.h"
#include "gui/dialogs/LayerPropertyForm.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"

namespace zorvik::gui {

// Each pointer is null until MakeTargetFormOf creates the window, and the destructor sets it back
// to null, so test it before use.
TTargetForm* TargetForm = nullptr;
TFoilForm* FoilForm = nullptr;
TWindowForm* WindowForm = nullptr;
TTargetOutForm* TargetOutForm = nullptr;

namespace {

// The answer of ShowFileOverwriteConfirmation that MayWrite takes as consent; every other answer
// leaves the file as it is.
constexpr int mrYes = 6;
// Sets only the height of the scroll area. Rows exist for all MaxLayerElements elements, and those
// past the sixth are reached by scrolling.
constexpr int VisibleRows = 6;

QString Q(const std::string& S) { return QString::fromStdString(S); }

// Empty until SetTargetFileChooser stores a function; ChooseFile then uses that function instead
// of Qt's dialogs. As a local static it is constructed at the first call, whatever the order of
// other static objects.
TFileChooser& Chooser() {
  static TFileChooser chooser;
  return chooser;
}

// "text (a; b)|a;b|..." as Qt's "text (a b);;...".
QString QtFilter(const std::string& Filter) {
  QStringList parts = Q(Filter).split('|');
  QStringList entries;
  // Texts and patterns alternate, so the loop takes them in pairs and an odd part left at the end
  // is ignored. "Data (*.a;*.b)|*.a;*.b" gives two parts and the single entry "Data (*.a *.b)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i];
    const int open = text.indexOf(QStringLiteral(" ("));
    // The pattern list inside the text is cut off because the next line appends it again with
    // blanks, the separator Qt expects.
    if (open >= 0) text.truncate(open);
    entries << text + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  }
  return entries.join(QStringLiteral(";;"));
}

// FilterIndex is 1-based on the way in and out, while the Qt list is 0-based: index 2 preselects
// entries[1], and if the user keeps it, 1 + 1 = 2 is returned.
bool StandardFileDialog(QWidget* Parent, TFileRequest& Request) {
  const QString filter = QtFilter(Request.Filter);
  const QStringList entries = filter.split(QStringLiteral(";;"));
  // value() yields an empty string for an index outside the list, so such a FilterIndex merely
  // means that no filter is preselected.
  QString selected = entries.value(Request.FilterIndex - 1);
  const QString name = Request.Save
                           ? QFileDialog::getSaveFileName(Parent, Q(Request.Title),
                                                          Q(Request.FileName), filter, &selected)
                           : QFileDialog::getOpenFileName(Parent, Q(Request.Title),
                                                          Q(Request.FileName), filter, &selected);
  // An empty name means that the user cancelled; Request is left unchanged.
  if (name.isEmpty()) return false;
  Request.FileName = name.toStdString();
  // indexOf gives -1 for a filter that is not in the list, so the result is then 0, which is no
  // valid entry.
  Request.FilterIndex = static_cast<int>(entries.indexOf(selected)) + 1;
  return true;
}

bool FileExists(const std::string& FileName) {
  // With the error_code overload a failed query returns false instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

// Asks before an existing file is replaced; true when it may be written.
bool MayWrite(const std::string& FileName) {
  if (!FileExists(FileName)) return true;
  // Without a message dialog nobody can be asked, and an existing file is then not replaced.
  return MessageDlgX != nullptr && MessageDlgX->ShowFileOverwriteConfirmation(FileName) == mrYes;
}

}  // namespace

// Passing an empty function brings back the standard dialogs, since ChooseFile tests the stored
// function before calling it.
void SetTargetFileChooser(TFileChooser AChooser) { Chooser() = std::move(AChooser); }

// ---------------------------------------------------------------------------
// Element rows

TElementInput::TElementInput(QWidget* Parent, int Row) {
  // The four widgets belong to Parent in Qt's object tree, but the row object itself does not;
  // ~TTargetForm deletes it.
  ElementNameEdit = new TElEdit(Parent);
  ElementNameEdit->setObjectName(QStringLiteral("ElementNameEdit%1").arg(Row));
  ElementNameEdit->setFixedWidth(40);
  ElementConcEdit = new TNumEdit(Parent);
  ElementConcEdit->setObjectName(QStringLiteral("ElementConcEdit%1").arg(Row));
  ElementConcEdit->setFixedWidth(90);
  Conc1Button = new QToolButton(Parent);
  Conc1Button->setToolTip(
      QStringLiteral("Set concentration of element to 1 minus the sum of all other."));
  // Without focus of its own the button leaves the cursor in the edit when clicked, so no focus
  // change reports the edit as left. Conc1ButtonClick therefore calls DoOnExitFromTEdit itself.
  Conc1Button->setFocusPolicy(Qt::NoFocus);
  const int h = ElementNameEdit->sizeHint().height();
  // Heights of the parity of the edit's, so that the buttons centre exactly.
  const auto parity = [h](double f) {
    // With h = 21 and f = 0.6 the product is cut to 12; 12 - 21 is odd, so v becomes 13 and leaves
    // 4 pixels above and below.
    int v = static_cast<int>(h * f);
    if ((v - h) % 2 != 0) ++v;
    return v;
  };
  const int h1 = parity(0.6);
  Conc1Button->setFixedSize(std::max(8, static_cast<int>(h1 * 0.85)), h1);
  IsotopeButton = new QToolButton(Parent);
  IsotopeButton->setToolTip(QStringLiteral("Edit concentrations of isotopes"));
  IsotopeButton->setAutoRaise(true);
  const int h2 = parity(0.8);
  IsotopeButton->setFixedSize(static_cast<int>(h2 * 1.5), h2);
  IsotopeButton->setIcon(Parent->style()->standardIcon(QStyle::SP_ArrowRight));
}

// This also shows Conc1Button, so a caller that wants it hidden, as SetValues does for areal
// densities, must hide it after this call.
void TElementInput::SetVisible(bool Visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{ElementNameEdit, ElementConcEdit, Conc1Button,
                                                    IsotopeButton})
    w->setVisible(Visible);
}

// isVisible() is also false while a parent is hidden, so a row counts as invisible until the
// window itself is shown.
bool TElementInput::Visible() const { return ElementNameEdit->isVisible(); }

// ---------------------------------------------------------------------------
// The editor

TTargetForm::TTargetForm(TTargetType AKind, QWidget* AOwner) : TZorvikForm(AOwner), Editor(AKind) {
  // The object name is more than a label: HelpButtonClick passes it to OpenHelp as the topic,
  // "TargetForm" for the target's editor.
  setObjectName(Q(TargetCaption(AKind)) + "Form");
  setWindowTitle(Q(TargetWindowCaption(AKind)));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  DefaultFileExt = TargetDefaultFileExt(AKind);

  // Menus
  MenuBar = new QMenuBar(Client());
  // Keeps the menu inside the window on platforms that would otherwise move it to a global menu
  // bar.
  MenuBar->setNativeMenuBar(false);
  QMenu* file = MenuBar->addMenu(QStringLiteral("&File"));
  ReadLayerItem = file->addAction(QStringLiteral("&Read layer..."));
  SaveLayerItem = file->addAction(QStringLiteral("&Save layer as..."));
  file->addSeparator();
  ReadTargetItem = file->addAction(Q(ReadTargetCaption(AKind)));
  SaveTargetItem = file->addAction(Q(SaveTargetCaption(AKind)));
  file->addSeparator();
  WriteDepthProfileItem = file->addAction(QStringLiteral("&Write depth profile..."));
  QMenu* edit = MenuBar->addMenu(QStringLiteral("&Edit"));
  CopyLayerItem = edit->addAction(QStringLiteral("&Copy layer"));
  CopyLayerItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
  PasteLayerItem = edit->addAction(QStringLiteral("&Paste layer"));
  PasteLayerItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")));
  CopyDepthProfileItem = edit->addAction(QStringLiteral("Copy d&epth profile"));
  edit->addSeparator();
  DeleteAllLayersItem = edit->addAction(QStringLiteral("&Delete all layers"));
  QMenu* show = MenuBar->addMenu(QStringLiteral("&Show"));
  TargetSummaryItem = show->addAction(QStringLiteral("&Target summary"));
  TargetSummaryItem->setCheckable(true);
  // The actions are added to the form as well as to the menu, and the window context lets their
  // shortcuts work whichever control of this window has the focus.
  for (QAction* a : {CopyLayerItem, PasteLayerItem}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }

  // The layer
  LayerGroupBox = new QGroupBox(QStringLiteral("Layer Nr"), Client());
  DLabel = new QLabel(QStringLiteral("Thickness (10\u00B9\u2075 atoms/cm\u00B2)"), LayerGroupBox);
  DEdit = new TNumEdit(LayerGroupBox);
  DEdit->setObjectName(QStringLiteral("DEdit"));
  DEdit->setFixedWidth(110);
  NumElLabel = new QLabel(QStringLiteral("Number of elements"), LayerGroupBox);
  NumElEdit = new TNumEdit(LayerGroupBox);
  NumElEdit->setObjectName(QStringLiteral("NumElEdit"));
  NumElEdit->setFixedWidth(110);
  ElementLabel = new QLabel(QStringLiteral("Element"), LayerGroupBox);
  ConcentrationLabel = new QLabel(QStringLiteral("Concentration"), LayerGroupBox);
  // SetValues signals a wrong sum through the label's background colour, and a label paints its
  // background only with this switched on.
  ConcentrationLabel->setAutoFillBackground(true);
  IsotopesLabel = new QLabel(QStringLiteral("Isotopes"), LayerGroupBox);

  RowBox = new QScrollArea(LayerGroupBox);
  RowBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RowBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Widths of the row columns (name, amount with its button, isotope
  // button), wide enough for the labels above them.
  const QFontMetrics metrics = fontMetrics();
  const int ColumnWidth[3] = {
      std::max(60, metrics.horizontalAdvance(QStringLiteral("Element")) + 10),
      std::max(130, metrics.horizontalAdvance(QStringLiteral("Concentration")) + 10),
      std::max(60, metrics.horizontalAdvance(QStringLiteral("Isotopes")) + 10)};
  auto* rows = new QWidget;
  auto* rowGrid = new QGridLayout(rows);
  rowGrid->setContentsMargins(4, 4, 4, 4);
  rowGrid->setHorizontalSpacing(6);
  rowGrid->setVerticalSpacing(4);
  // All rows are created once, and SetValues shows as many as the layer has elements. Row numbers
  // start at 1 like the layer's elements, so the grid row is i - 1 and ElementInput[0] is not
  // filled here.
  for (int i = 1; i <= MaxLayerElements; ++i) {
    auto* row = new TElementInput(rows, i);
    ElementInput[static_cast<std::size_t>(i)] = row;
    rowGrid->addWidget(row->ElementNameEdit, i - 1, 0, Qt::AlignHCenter);
    auto* amount = new QHBoxLayout;
    amount->setSpacing(2);
    amount->addWidget(row->ElementConcEdit);
    amount->addWidget(row->Conc1Button);
    rowGrid->addLayout(amount, i - 1, 1);
    rowGrid->addWidget(row->IsotopeButton, i - 1, 2, Qt::AlignHCenter);
    // The lambdas capture i by value, so each row keeps its own element number after the loop has
    // ended.
    row->ElementNameEdit->OnExit = [this, i](TEdit&) { ElementNameExit(i); };
    row->ElementConcEdit->OnExit = [this, i](TEdit&) { ElementAmountExit(i); };
    connect(row->Conc1Button, &QToolButton::clicked, this, [this, i] { Conc1ButtonClick(i); });
    connect(row->IsotopeButton, &QToolButton::clicked, this, [this, i] { IsotopeButtonClick(i); });
  }
  for (int c = 0; c < 3; ++c) rowGrid->setColumnMinimumWidth(c, ColumnWidth[c]);
  // This grid row lies just below the last element row and takes up the spare height, so that a
  // few visible rows stay together at the top.
  rowGrid->setRowStretch(MaxLayerElements, 1);
  RowBox->setWidget(rows);
  RowBox->setWidgetResizable(true);
  // The 4 is the grid's vertical spacing and the 8 below its top and bottom margins. With an edit
  // 22 high a row takes 26, and six rows need 6 * 26 + 8 = 164 plus the frame. The width reserves
  // room for the scroll bar so that it does not cover the isotope buttons.
  const int rowHeight = ElementInput[1]->ElementNameEdit->sizeHint().height() + 4;
  RowBox->setFixedSize(rows->sizeHint().width() + RowBox->verticalScrollBar()->sizeHint().width() +
                           2 * RowBox->frameWidth(),
                       VisibleRows * rowHeight + 8 + 2 * RowBox->frameWidth());

  AmountRadioGroup = new QGroupBox(LayerGroupBox);
  AmountButtons = new QButtonGroup(this);
  auto* amounts = new QHBoxLayout(AmountRadioGroup);
  for (const char* item : {"Concentration", "Areal density"}) {
    auto* b = new QRadioButton(QString::fromLatin1(item), AmountRadioGroup);
    // The number of buttons already in the group becomes the id, so "Concentration" gets 0 and
    // "Areal density" gets 1. SetValues and AmountRadioGroupClick rely on these ids, hence on the
    // order of the items.
    AmountButtons->addButton(b, AmountButtons->buttons().size());
    amounts->addWidget(b);
  }

  const auto subButton = [this](QWidget* Parent) {
    auto* b = new QToolButton(Parent);
    b->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    return b;
  };
  StoppingCorrectionLabel = new QLabel(
      QStringLiteral("Correction factor(s) for\nstopping power of this layer"), LayerGroupBox);
  StoppingCorrectionButton = subButton(LayerGroupBox);
  SurfaceRoughnessLabel =
      new QLabel(QStringLiteral("Layer and substrate roughness"), LayerGroupBox);
  SurfaceRoughnessButton = subButton(LayerGroupBox);
  PorosityLabel = new QLabel(QStringLiteral("Layer porosity"), LayerGroupBox);
  PorosityButton = subButton(LayerGroupBox);

  auto* columns = new QHBoxLayout;
  // The labels stand over the row columns.
  columns->setContentsMargins(4 + RowBox->frameWidth(), 0, 0, 0);
  // Repeats the horizontal spacing of rowGrid, as the margin above repeats its left margin of 4.
  // Change them together, or the labels no longer stand over their columns.
  columns->setSpacing(6);
  int c = 0;
  for (QLabel* label : {ElementLabel, ConcentrationLabel, IsotopesLabel}) {
    label->setFixedWidth(ColumnWidth[c++]);
    label->setAlignment(Qt::AlignCenter);
    columns->addWidget(label);
  }
  columns->addStretch();
  auto* layerGrid = new QGridLayout(LayerGroupBox);
  layerGrid->addWidget(DLabel, 0, 0);
  layerGrid->addWidget(DEdit, 0, 1);
  layerGrid->addWidget(NumElLabel, 1, 0);
  layerGrid->addWidget(NumElEdit, 1, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(columns);
  left->addWidget(RowBox);
  left->addWidget(AmountRadioGroup);
  layerGrid->addLayout(left, 2, 0, 1, 2);
  auto* subs = new QGridLayout;
  subs->addWidget(StoppingCorrectionLabel, 0, 0);
  subs->addWidget(StoppingCorrectionButton, 0, 1);
  subs->addWidget(SurfaceRoughnessLabel, 1, 0);
  subs->addWidget(SurfaceRoughnessButton, 1, 1);
  subs->addWidget(PorosityLabel, 2, 0);
  subs->addWidget(PorosityButton, 2, 1);
  subs->setRowStretch(3, 1);
  layerGrid->addLayout(subs, 0, 2, 3, 1);

  // Layer manipulation
  ManipulationGroup = new QGroupBox(QStringLiteral("Layer manipulation"), Client());
  PrevButton = new QPushButton(QStringLiteral("&Prev"), ManipulationGroup);
  InsButton = new QPushButton(QStringLiteral("&Ins"), ManipulationGroup);
  DelButton = new QPushButton(QStringLiteral("&Del"), ManipulationGroup);
  AddButton = new QPushButton(QStringLiteral("&Add"), ManipulationGroup);
  NextButton = new QPushButton(QStringLiteral("&Next"), ManipulationGroup);
  TotalNrLabel = new QLabel(ManipulationGroup);
  // Room for a five-digit count is reserved from the start, because the window size is fixed and
  // the text changes with every layer added or deleted.
  TotalNrLabel->setMinimumWidth(TotalNrLabel->fontMetrics().horizontalAdvance(
      QStringLiteral("Total Number of Layers: 10000")));
  auto* manipulation = new QHBoxLayout(ManipulationGroup);
  for (QPushButton* b : {PrevButton, InsButton, DelButton, AddButton, NextButton}) {
    // In a QDialog an auto-default button can be pressed by Enter; Enter in a field must not
    // insert or delete a layer.
    b->setAutoDefault(false);
    manipulation->addWidget(b);
  }
  manipulation->addSpacing(12);
  manipulation->addWidget(TotalNrLabel, 1);

  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  auto* form = new QVBoxLayout(Client());
  form->setMenuBar(MenuBar);
  form->addWidget(LayerGroupBox, 1);
  form->addWidget(ManipulationGroup);
  form->addLayout(buttons);

  // Handlers
  DEdit->OnExit = [this](TEdit&) { DEditExit(); };
  NumElEdit->OnExit = [this](TEdit&) { NumElEditExit(); };
  // idClicked reports clicks of the user only. The setChecked call in SetValues does not raise it,
  // so refreshing the window does not come back here as a command.
  connect(AmountButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { AmountRadioGroupClick(Id); });
  connect(PrevButton, &QPushButton::clicked, this, [this] { PrevButtonClick(); });
  connect(InsButton, &QPushButton::clicked, this, [this] { InsButtonClick(); });
  connect(DelButton, &QPushButton::clicked, this, [this] { DelButtonClick(); });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
  connect(StoppingCorrectionButton, &QToolButton::clicked, this,
          [this] { StoppingCorrectionButtonClick(); });
  connect(SurfaceRoughnessButton, &QToolButton::clicked, this,
          [this] { SurfaceRoughnessButtonClick(); });
  connect(PorosityButton, &QToolButton::clicked, this, [this] { PorosityButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(ReadLayerItem, &QAction::triggered, this, [this] { ReadLayerClick(); });
  connect(SaveLayerItem, &QAction::triggered, this, [this] { SaveLayerClick(); });
  connect(ReadTargetItem, &QAction::triggered, this, [this] { ReadTargetClick(); });
  connect(SaveTargetItem, &QAction::triggered, this, [this] { SaveTargetClick(); });
  connect(WriteDepthProfileItem, &QAction::triggered, this, [this] { WriteDepthProfileClick(); });
  connect(CopyLayerItem, &QAction::triggered, this, [this] { CopyLayerClick(); });
  connect(PasteLayerItem, &QAction::triggered, this, [this] { PasteLayerClick(); });
  connect(CopyDepthProfileItem, &QAction::triggered, this, [this] { CopyDepthProfileClick(); });
  connect(DeleteAllLayersItem, &QAction::triggered, this, [this] { DeleteAllLayersClick(); });
  connect(TargetSummaryItem, &QAction::triggered, this, [this] { TargetSummaryClick(); });

  // From here on Editor can reach the window. The callbacks capture this, which is valid as long
  // as Editor lives because Editor is a member of the form.
  Editor.OnChange = [this](int What) { SendChangeMessage(What); };
  Editor.OnRefresh = [this] { SetValues(); };
  Editor.OnActiveLayerChange = [this] { ActiveLayerChange(); };
  Editor.OnDeleteElement = [](const TElement& El) {
    // The isotope form holds a plain pointer to the element it edits. It is closed and the pointer
    // cleared while the element still exists; an isotope form on another element stays open.
    if (IsotopeForm && IsotopeForm->Element == &El) {
      IsotopeForm->close();
      IsotopeForm->Element = nullptr;
    }
  };

  SetGlyphs();
  // The size with every control of a layer shown.
  setFixedSize(Client()->sizeHint());
  // Must follow the fixing of the size: with an empty stack SetValues hides the layer's controls,
  // and a size hint taken after that would leave no room for them once a layer is added.
  SetValues();
}

TTargetForm::~TTargetForm() {
  // The rows are not in Qt's object tree, and the summary window was created without a parent, so
  // both need an explicit delete. A summary that was never opened is null, which delete accepts.
  for (TElementInput* row : ElementInput) delete row;
  delete FSummaryForm.data();
  // Only the pointer that refers to this window is cleared, so that TargetFormOf returns null
  // afterwards and MakeTargetFormOf can create a new window.
  if (TargetForm == this) TargetForm = nullptr;
  if (FoilForm == this) FoilForm = nullptr;
  if (WindowForm == this) WindowForm = nullptr;
  if (TargetOutForm == this) TargetOutForm = nullptr;
}

void TTargetForm::SendChangeMessage(int What) {
  switch (Kind()) {
    case ttTarget:
      SendMessageTargetChange(this, What);
      break;
    case ttFoil:
      SendMessageFoilChange(this, What);
      break;
    case ttWindow:
      SendMessageWindowChange(this, What);
      break;
    // Changes of this stack are not announced by any message.
    case ttTargetOut:
      break;
  }
}

void TTargetForm::SetGlyphs() {
  PrevButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  NextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
}

// Closes the isotope form when its element is in none of the four stacks any more, for example
// after a stack was replaced. All kinds have to be searched because the editors share this one
// form, and its element may belong to another editor's stack.
void TTargetForm::CloseStaleIsotopeForm() {
  if (IsotopeForm && IsotopeForm->Element &&
      !TargetHoldsElement(TargetOfKind(ttTarget), IsotopeForm->Element) &&
      !TargetHoldsElement(TargetOfKind(ttFoil), IsotopeForm->Element) &&
      !TargetHoldsElement(TargetOfKind(ttWindow), IsotopeForm->Element) &&
      !TargetHoldsElement(TargetOfKind(ttTargetOut), IsotopeForm->Element)) {
    IsotopeForm->close();
    IsotopeForm->Element = nullptr;
  }
}

void TTargetForm::SetValues() {
  // A call made while a fill is already running returns at once. The same flag makes the field
  // handlers ignore exits caused by the fill itself.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  CloseStaleIsotopeForm();
  const TTargetEditorView v = Editor.View();
  LayerGroupBox->setTitle(Q(v.GroupCaption));
  TotalNrLabel->setText(Q(v.TotalNrText));
  PrevButton->setEnabled(v.PrevEnabled);
  NextButton->setEnabled(v.NextEnabled);
  DelButton->setEnabled(v.DelEnabled);
  InsButton->setEnabled(v.InsEnabled);
  AddButton->setEnabled(v.AddEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{
           DLabel, DEdit, NumElLabel, NumElEdit, ElementLabel, ConcentrationLabel, IsotopesLabel,
           RowBox, AmountRadioGroup, StoppingCorrectionLabel, StoppingCorrectionButton,
           SurfaceRoughnessLabel, SurfaceRoughnessButton, PorosityLabel, PorosityButton})
    w->setVisible(v.Shown);
  TLayer* layer = Editor.ShownLayer();
  // Without a layer the controls were hidden above and their old contents do not matter; nothing
  // below may use the layer then.
  if (layer != nullptr) {
    // These three labels were just shown together with the other controls; they follow a flag of
    // their own and so have to be set after that loop.
    for (QLabel* l : {ElementLabel, ConcentrationLabel, IsotopesLabel})
      l->setVisible(v.ColumnLabelsVisible);
    DEdit->setEnabled(v.DEditEnabled);
    DEdit->SetNumber(3, layer->D);
    NumElEdit->SetNumber(0, layer->NumElements);
    for (int i = 1; i <= MaxLayerElements; ++i) {
      TElementInput& row = *ElementInput[static_cast<std::size_t>(i)];
      const bool shown = i <= layer->NumElements;
      row.SetVisible(shown);
      // Element[i] is read only up to NumElements. With three elements, rows 1 to 3 are filled and
      // the others are hidden with their old text.
      if (!shown) continue;
      const TElement& el = *layer->Element[i];
      row.ElementNameEdit->setText(Q(el.DisplayName()));
      // Keeps the model's name, not the displayed text. ElementNameExit hands it back so that the
      // editor can tell a new element from a field that was merely visited.
      row.OldElementName = el.Name;
      if (v.ShowAmounts) {
        row.ElementConcEdit->SetNumber(3, layer->GetElementAmount(i));
        // The button sets a concentration to one minus the others, which has no meaning for areal
        // densities. Back in concentration mode, SetVisible above shows it again.
        row.Conc1Button->setVisible(false);
      } else {
        row.ElementConcEdit->SetNumber(5, el.c);
      }
    }
    AmountButtons->button(v.ShowAmounts ? 1 : 0)->setChecked(true);
    ConcentrationLabel->setText(Q(v.AmountCaption));
    ConcentrationLabel->setToolTip(Q(v.AmountHint));
    QPalette palette = ConcentrationLabel->palette();
    // Only the background role is changed: red when the view reports the concentrations as wrong,
    // otherwise the normal button colour, which also removes an earlier red.
    palette.setColor(QPalette::Window,
                     v.ConcentrationOK ? palette.color(QPalette::Button) : QColor(Qt::red));
    ConcentrationLabel->setPalette(palette);
  }
  // A hidden summary is not updated here; TargetSummaryClick fills it before showing it.
  if (FSummaryForm && FSummaryForm->isVisible() && Target()) FSummaryForm->UpdateMemo(*Target());
  if (Kind() != ttTargetOut) {
    // The argument false asks only for dialogs that already exist, so a refresh creates none and
    // each pointer may be null.
    for (TLayerPropertyForm* f : std::initializer_list<TLayerPropertyForm*>{
             StopCorrectionFormOf(Kind(), false), RoughnessFormOf(Kind(), false),
             PorosityFormOf(Kind(), false)})
      if (f && f->isVisible()) {
        // Without a layer the dialog has nothing left to edit.
        if (!v.Shown) {
          f->close();
          continue;
        }
        // The layer number has to be set before the dialog's SetValues, or the dialog would be
        // filled for the layer shown before.
        f->ActiveLayer = Editor.ActiveLayer();
        f->SetValues();
      }
  }
}

// The isotope form belongs to an element of the layer just left, so it is closed. When no layer
// remains, the other dialogs go too, but the argument 1 keeps this window open.
void TTargetForm::ActiveLayerChange() {
  SetValues();
  if (IsotopeForm && IsotopeForm->isVisible()) IsotopeForm->close();
  if (Editor.ActiveLayer() == 0) CloseForms(1);
}

// Closes the dialogs that depend on this editor, and with the argument 0 the editor as well. The
// summary is only hidden, so its contents and position object are kept for the next time.
void TTargetForm::CloseForms(int CloseThisForm) {
  if (Kind() != ttTargetOut) {
    for (QWidget* f : std::initializer_list<QWidget*>{StopCorrectionFormOf(Kind(), false),
                                                      RoughnessFormOf(Kind(), false),
                                                      PorosityFormOf(Kind(), false)})
      if (f) f->close();
  }
  if (IsotopeForm) IsotopeForm->close();
  if (FSummaryForm) FSummaryForm->hide();
  if (CloseThisForm == 0) close();
}

// The same message is offered to several editors. Comparing the sender with the own summary window
// makes sure that only the editor it belongs to loses its menu check mark.
void TTargetForm::ProcessTargetSummaryClose(const TMessage& Msg) {
  if (FSummaryForm && Msg.Sender == static_cast<const void*>(FSummaryForm.data()))
    TargetSummaryItem->setChecked(false);
}

void TTargetForm::showEvent(QShowEvent* Event) {
  // Comes first because it takes the copy that Cancel restores and selects the layer that
  // SetValues then displays. The summary is made visible before SetValues, which updates only a
  // visible one.
  Editor.Show();
  if (FSummaryForm) FSummaryForm->setVisible(TargetSummaryItem->isChecked());
  SetValues();
  TZorvikForm::showEvent(Event);
  // With an empty stack the field is hidden and cannot take the focus.
  if (DEdit->isVisible() && DEdit->isEnabled()) DEdit->setFocus();
}

void TTargetForm::hideEvent(QHideEvent* Event) {
  // The summary is a window without a parent and would stay on the screen alone. Its menu check
  // mark is not changed here, and showEvent uses it to bring the summary back.
  if (FSummaryForm) FSummaryForm->hide();
  TZorvikForm::hideEvent(Event);
}

// --- Field handlers

void TTargetForm::DEditExit() {
  // While SetValues is filling the fields, their contents must not be written back: some rows may
  // still hold the numbers of the previous layer.
  if (PerformingSetValues) return;
  Editor.SetThickness(DEdit->GetNumber());
}

void TTargetForm::NumElEditExit() {
  if (PerformingSetValues || Editor.ShownLayer() == nullptr) return;
  const int before = Editor.ShownLayer()->NumElements;
  Editor.SetNumberOfElements(NumElEdit->GetNumber());
  // The focus moves to the first element name only when the count really changed. Going from 2 to
  // 3 moves it, while 2.4 is rounded to 2 and leaves it alone. The layer is fetched again because
  // the edit may have changed what is shown.
  if (Editor.ShownLayer() && Editor.ShownLayer()->NumElements != before &&
      ElementInput[1]->Visible())
    ElementInput[1]->ElementNameEdit->setFocus();
}

void TTargetForm::ElementNameExit(int Row) {
  if (PerformingSetValues) return;
  const TElementInput& row = *ElementInput[static_cast<std::size_t>(Row)];
  Editor.SetElementName(Row, row.ElementNameEdit->text().toStdString(), row.OldElementName);
}

void TTargetForm::ElementAmountExit(int Row) {
  if (PerformingSetValues) return;
  // The number is passed on as typed; whether concentrations or areal densities are displayed is
  // kept in Editor.UseElementAmounts.
  Editor.SetElementAmount(
      Row, ElementInput[static_cast<std::size_t>(Row)]->ElementConcEdit->GetNumber());
}

void TTargetForm::Conc1ButtonClick(int Row) {
  DoOnExitFromTEdit();
  Editor.SetConcentrationToOneMinus(Row);
}

void TTargetForm::IsotopeButtonClick(int Row) {
  DoOnExitFromTEdit();
  // Fetched only after DoOnExitFromTEdit, since an edit taken in there can change the layer and
  // its number of elements.
  TLayer* layer = Editor.ShownLayer();
  if (layer == nullptr || layer->NumElements < 1) return;
  // If the count has just dropped from 3 to 2 and the button of row 3 was clicked, element 1 is
  // opened instead of reading past the end.
  if (Row < 1 || Row > layer->NumElements) Row = 1;
  TElement* el = layer->Element[Row].get();
  if (IsUnknownElement(el->Name)) {
    if (MessageDlgX)
      MessageDlgX->ShowInputError(ConcatWords("The unknown element", "XX", "has no isotopes."));
    return;
  }
  TIsotopeForm& form = MakeIsotopeForm();
  // A form that is already open is hidden first, so that show() raises a new show event with the
  // new element in place. The pointer is borrowed from the layer; OnDeleteElement and
  // CloseStaleIsotopeForm end its use in time.
  if (form.isVisible()) form.hide();
  form.Element = el;
  form.show();
  form.SetValues();
}

void TTargetForm::AmountRadioGroupClick(int Index) {
  if (PerformingSetValues) return;
  // Only the way of display changes. The stack stays as it is, so no change message is sent.
  Editor.UseElementAmounts = Index == 1;
  SetValues();
}

void TTargetForm::PrevButtonClick() {
  DoOnExitFromTEdit();
  // The focus leaves the button before the layer changes, because SetValues may disable the button
  // when the first layer is reached.
  NumElEdit->setFocus();
  Editor.Prev();
}

void TTargetForm::InsButtonClick() {
  DoOnExitFromTEdit();
  NumElEdit->setFocus();
  Editor.Ins();
}

void TTargetForm::DelButtonClick() {
  DoOnExitFromTEdit();
  Editor.Del();
}

void TTargetForm::AddButtonClick() {
  DoOnExitFromTEdit();
  Editor.Add();
  // Here the focus is set after the command: in an empty stack the field is hidden and appears
  // only once the layer has been added.
  if (NumElEdit->isVisible()) NumElEdit->setFocus();
}

void TTargetForm::NextButtonClick() {
  DoOnExitFromTEdit();
  NumElEdit->setFocus();
  Editor.Next();
}

void TTargetForm::DeleteAllLayersClick() {
  DoOnExitFromTEdit();
  Editor.DeleteAllLayers();
}

void TTargetForm::StoppingCorrectionButtonClick() {
  DoOnExitFromTEdit();
  if (TTargetStopCorrectionForm* f = StopCorrectionFormOf(Kind(), true)) {
    // The dialog needs the layer number before it is shown and filled. Later changes of the layer
    // reach it through SetValues of this window.
    f->ActiveLayer = Editor.ActiveLayer();
    f->show();
    f->SetValues();
  }
  SetValues();
}

void TTargetForm::SurfaceRoughnessButtonClick() {
  DoOnExitFromTEdit();
  if (TTargetRoughnessForm* f = RoughnessFormOf(Kind(), true)) {
    f->ActiveLayer = Editor.ActiveLayer();
    f->show();
    f->SetValues();
  }
}

void TTargetForm::PorosityButtonClick() {
  DoOnExitFromTEdit();
  if (TTargetPorosityForm* f = PorosityFormOf(Kind(), true)) {
    f->ActiveLayer = Editor.ActiveLayer();
    f->show();
    f->SetValues();
  }
  SetValues();
}

void TTargetForm::OKButtonClick() {
  DoOnExitFromTEdit();
  // Edits go into the stack as they are made, so there is nothing to copy on OK. When the check
  // fails the window stays open for correction.
  if (Editor.CheckOK()) CloseForms(0);
}

void TTargetForm::CancelButtonClick() {
  // No pending field edit is taken in first, since the whole stack goes back to the copy made when
  // the window was shown.
  Editor.Cancel();
  CloseForms(0);
}

void TTargetForm::HelpButtonClick() {
  if (Kind() != ttTargetOut) OpenHelp(objectName().toStdString(), 1);
}

// --- Files, strings, the clipboard

bool TTargetForm::ChooseFile(TFileRequest& Request) {
  // A stored chooser replaces the standard dialog completely, including its duty to return false
  // on cancel and to set FileName and FilterIndex.
  return Chooser() ? Chooser()(this, Request) : StandardFileDialog(this, Request);
}

void TTargetForm::ReadLayerFromFile(const std::string& FileName, int LayerNr, int FileType) {
  Editor.ReadLayerFromFile(FileName, LayerNr, FileType);
}

void TTargetForm::WriteLayerToFile(const std::string& FileName, int LayerNr) {
  Editor.WriteLayerToFile(FileName, LayerNr);
}

bool TTargetForm::WriteTargetDataToFile(const std::string& FileName) {
  return Editor.WriteTargetDataToFile(FileName);
}

void TTargetForm::WriteTargetDataToClipboard() {
  // The clipboard text uses the user's decimal separator, whereas the file written by
  // WriteTargetDataToFile has a point.
  QApplication::clipboard()->setText(Q(Editor.DepthProfileText(UserDecimalSeparator())));
}

bool TTargetForm::SaveTargetFile(const std::string& FileName) {
  return Editor.SaveTargetFile(FileName);
}

bool TTargetForm::OpenTargetFile(const std::string& FileName, int FileType) {
  return Editor.OpenTargetFile(FileName, FileType);
}

bool TTargetForm::SaveTargetString(std::string& S) { return Editor.SaveTargetString(S); }

bool TTargetForm::OpenTargetString(const std::string& S) { return Editor.OpenTargetString(S); }

void TTargetForm::ReadLayerClick() {
  DoOnExitFromTEdit();
  TFileRequest request;
  request.Title = "Read layer...";
  request.Filter = ReadLayerFilter;
  if (!ChooseFile(request)) return;
  // Done only after a file was chosen, so that a cancelled dialog does not leave an empty layer
  // behind. In an empty stack this makes layer 1, and ActiveLayer() has to be read after it.
  Editor.EnsureShownLayer();
  ReadLayerFromFile(request.FileName, Editor.ActiveLayer(), ReadLayerFileType(request.FilterIndex));
}

void TTargetForm::SaveLayerClick() {
  DoOnExitFromTEdit();
  // Checked before the dialog opens, so that nobody picks a file name for a layer that does not
  // exist.
  if (Editor.ShownLayer() == nullptr) {
    if (MessageDlgX) MessageDlgX->ShowInputError("Unable to save layer. The layer is empty.");
    return;
  }
  TFileRequest request;
  request.Save = true;
  request.Title = "Save layer as...";
  request.Filter = SaveLayerFilter;
  if (!ChooseFile(request)) return;
  // The extension is added before MayWrite, so that the overwrite question is about the file that
  // will actually be written. SaveTargetClick keeps the same order.
  const std::string name =
      IncludeFileExtension(request.FileName, SaveLayerExtension(request.FilterIndex));
  if (!MayWrite(name)) return;
  WriteLayerToFile(name, Editor.ActiveLayer());
}

void TTargetForm::ReadTargetClick() {
  DoOnExitFromTEdit();
  TFileRequest request;
  request.Title = ReadTargetCaption(Kind());
  request.Filter = ReadTargetFilter(Kind());
  if (!ChooseFile(request)) return;
  // The chosen filter entry decides how the file is read, and its meaning depends on the kind of
  // stack.
  OpenTargetFile(request.FileName, ReadTargetFileType(Kind(), request.FilterIndex));
}

void TTargetForm::SaveTargetClick() {
  DoOnExitFromTEdit();
  TFileRequest request;
  request.Save = true;
  request.Title = SaveTargetCaption(Kind());
  request.Filter = SaveTargetFilter(Kind());
  if (!ChooseFile(request)) return;
  const std::string name =
      IncludeFileExtension(request.FileName, SaveTargetExtension(Kind(), request.FilterIndex));
  if (!MayWrite(name)) return;
  SaveTargetFile(name);
}

void TTargetForm::WriteDepthProfileClick() {
  DoOnExitFromTEdit();
  TFileRequest request;
  request.Save = true;
  request.Title = "Write depth profile...";
  request.Filter = DepthProfileFilter;
  request.DefaultExt = "dat";
  if (!ChooseFile(request)) return;
  std::string name = request.FileName;
  // Only a name without a suffix is completed: "depth" gets the extension dat, while "depth.txt"
  // is kept as typed.
  if (QFileInfo(Q(name)).suffix().isEmpty()) name = IncludeFileExtension(name, "dat");
  WriteTargetDataToFile(name);
}

void TTargetForm::CopyLayerClick() {
  DoOnExitFromTEdit();
  std::string text;
  // When no layer is shown the clipboard keeps its previous contents.
  if (Editor.CopyLayerText(text)) QApplication::clipboard()->setText(Q(text));
}

void TTargetForm::PasteLayerClick() {
  DoOnExitFromTEdit();
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (mime == nullptr || !mime->hasText()) {
    // Null tells the editor that the clipboard holds no text at all, which differs from an empty
    // text.
    Editor.PasteLayer(nullptr);
    return;
  }
  const std::string text = QApplication::clipboard()->text().toStdString();
  const int before = Editor.ActiveLayer();
  Editor.PasteLayer(&text);
  // Pasting into an empty stack appends a layer, so the number goes from 0 to 1 and the dialogs
  // have to follow. Pasting over an existing layer keeps the number and skips this.
  if (Editor.ActiveLayer() != before) ActiveLayerChange();
}

void TTargetForm::CopyDepthProfileClick() {
  DoOnExitFromTEdit();
  WriteTargetDataToClipboard();
}

void TTargetForm::TargetSummaryClick() {
  // Created at the first use and kept until the destructor. It has no parent, so it is a separate
  // window.
  if (!FSummaryForm) FSummaryForm = new TTargetSummaryForm;
  FSummaryForm->setWindowTitle(Q(TargetSummaryCaption(Kind())));
  if (Target()) FSummaryForm->UpdateMemo(*Target());
  // A checkable action has already switched its state when triggered is raised, so isChecked() is
  // the state the user wants.
  FSummaryForm->setVisible(TargetSummaryItem->isChecked());
}

// ---------------------------------------------------------------------------
// The program's editors

TTargetForm* TargetFormOf(TTargetType Kind) {
  // Returns only what exists and creates nothing, so callers must expect null.
  switch (Kind) {
    case ttTarget:
      return TargetForm;
    case ttFoil:
      return FoilForm;
    case ttWindow:
      return WindowForm;
    case ttTargetOut:
      return TargetOutForm;
  }
  return nullptr;
}

TTargetForm& MakeTargetFormOf(TTargetType Kind) {
  switch (Kind) {
    case ttTarget:
      if (!TargetForm) TargetForm = new TTargetForm;
      return *TargetForm;
    case ttFoil:
      if (!FoilForm) FoilForm = new TFoilForm;
      return *FoilForm;
    case ttWindow:
      if (!WindowForm) WindowForm = new TWindowForm;
      return *WindowForm;
    case ttTargetOut:
      // The last kind is handled after the switch, so that every path returns a window, even for a
      // value outside the enumeration.
      break;
  }
  if (!TargetOutForm) TargetOutForm = new TTargetOutForm;
  return *TargetOutForm;
}

void ShowTargetForm(TTargetType Kind) {
  TTargetForm& form = MakeTargetFormOf(Kind);
  form.show();
  // For a window that is already open show() changes nothing; raising and activating it brings it
  // to the front.
  form.raise();
  form.activateWindow();
}

void DestroyTargetForms() {
  // Editors that were never created are null, which delete accepts, and each destructor clears its
  // own global pointer.
  for (TTargetType kind : {ttTarget, ttFoil, ttWindow, ttTargetOut}) delete TargetFormOf(kind);
  DestroyLayerForms();
}

TTargetEditorHooks TargetEditorHooks() {
  TTargetEditorHooks hooks;
  hooks.Show = [](int Kind) { ShowTargetForm(static_cast<TTargetType>(Kind)); };
  hooks.Editor = [](int Kind, bool Make) -> TZorvikForm* {
    // Kind arrives as a plain int and is checked before the cast; values outside the range give
    // null even when Make is set.
    if (Kind < ttTarget || Kind > ttTargetOut) return nullptr;
    const auto kind = static_cast<TTargetType>(Kind);
    return Make ? &MakeTargetFormOf(kind) : TargetFormOf(kind);
  };
  // Only the target's editor is asked, and one that was never created counts as having no old
  // elements.
  hooks.HasOldElements = [] { return TargetForm != nullptr && TargetForm->HasOldElements(); };
  hooks.TargetSummaryClose = [](const TMessage& Msg) {
    for (TTargetType kind : {ttTarget, ttFoil, ttWindow})
      if (TTargetForm* f = TargetFormOf(kind)) f->ProcessTargetSummaryClose(Msg);
  };
  hooks.CloseAll = [] {
    // Uses TargetFormOf rather than MakeTargetFormOf, so closing does not create editors. Each
    // existing one closes its dialogs first and then itself.
    for (TTargetType kind : {ttTarget, ttFoil, ttWindow})
      if (TTargetForm* f = TargetFormOf(kind)) f->CloseForms(0);
  };
  return hooks;
}

}  // namespace zorvik::gui
