/*
 * Builds the roughness, stopping correction and porosity dialogs and connects them to the layer
 * they edit. The common path of an edit is: a handler looks up the layer, writes the new value,
 * calls SetValues to show what was really stored, and sends the change message of the kind.
 * SetValues also runs while a dialog is built and whenever it is shown. Because edits are stored
 * at once, OK can only refuse to close; it has nothing left to apply. One set of dialogs exists
 * per target kind, kept in global pointers that the FormOf functions fill and DestroyLayerForms
 * frees.
 */
#include "gui/dialogs/LayerPropertyForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/IsotopeForm.h"
#include "gui/dialogs/LayerEditors.h"
#include "gui/dialogs/TargetEditor.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"

namespace zorvik::gui {

// These pointers own their dialogs. Code that must not create one has to expect null here.
TTargetRoughnessForm* TargetRoughnessForm = nullptr;
TFoilRoughnessForm* FoilRoughnessForm = nullptr;
TWindowRoughnessForm* WindowRoughnessForm = nullptr;
TTargetStopCorrectionForm* TargetStopCorrectionForm = nullptr;
TFoilStopCorrectionForm* FoilStopCorrectionForm = nullptr;
TWindowStopCorrectionForm* WindowStopCorrectionForm = nullptr;
TTargetPorosityForm* TargetPorosityForm = nullptr;
TFoilPorosityForm* FoilPorosityForm = nullptr;
TWindowPorosityForm* WindowPorosityForm = nullptr;

namespace {

// The bytes are taken as UTF-8, which is how QString::fromStdString reads them.
QString Q(const std::string& S) { return QString::fromStdString(S); }

// Narrow literals with characters outside ASCII: convert them with QString::fromUtf8, as
// fromLatin1 would garble the superscripts.
constexpr const char* kThicknessUnit = "(10\u00B9\u2075 atoms/cm\u00B2)";
constexpr const char* kPoreUnit = "(10\u00B9\u2075 Atoms/cm\u00B2)";

// Called from the constructor, before the window is shown, because changing a window flag hides a
// visible Qt window.
void FixWindow(QWidget* W) { W->setWindowFlag(Qt::WindowStaysOnTopHint, true); }

// Fixed size of the window at its content's size.
void FixSize(TZorvikForm* W) {
  // Must come after the layout is complete and SetValues has run, since label texts and hidden
  // widgets enter the size hint that is frozen here.
  W->Client()->adjustSize();
  W->setFixedSize(W->Client()->sizeHint());
}

QButtonGroup* RadioItems(QGroupBox* Group, std::initializer_list<const char*> Items,
                         QObject* Owner) {
  auto* buttons = new QButtonGroup(Owner);
  auto* layout = new QVBoxLayout(Group);
  for (const char* item : Items) {
    auto* b = new QRadioButton(QString::fromUtf8(item), Group);
    // The id is the number of buttons added so far, so three items get 0, 1 and 2. These ids are
    // the item numbers that the LayerEditors functions expect; without an explicit id Qt would
    // assign negative ones.
    buttons->addButton(b, buttons->buttons().size());
    layout->addWidget(b);
  }
  return buttons;
}

// An id without a button, such as the -1 for an unknown roughness code, leaves the selection as it
// is. setChecked does not emit clicked, so filling the dialog does not start the click handlers.
void Check(QButtonGroup* Buttons, int Id) {
  if (QAbstractButton* b = Buttons->button(Id)) b->setChecked(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Common

TLayerPropertyForm::TLayerPropertyForm(TTargetType AKind, const char* Name, QWidget* AOwner)
    : TZorvikForm(AOwner), FKind(AKind) {
  // The object name is also the help topic passed to OpenHelp below, so renaming a form changes
  // the topic that is looked up.
  setObjectName(Q(TargetCaption(AKind)) + QString::fromLatin1(Name) + "Form");
  FixWindow(this);
  const TButtonRow closing = AddButtonRow({.OKDefault = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  // The row has no place yet; the constructor of the derived dialog puts it below its own widgets
  // through MakeButtons. OK stays unconnected here because each dialog has its own rule for
  // closing.
  FButtons = closing.Layout;
  connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { OpenHelp(objectName().toStdString(), 1); });
}

// Looked up on each call and not cached, so the dialog follows when the global stack of its kind
// is exchanged.
TTarget* TLayerPropertyForm::Target() const { return TargetOfKind(FKind); }

// ActiveLayer is a public number that can outlive its layer, for instance when the stack gets
// shorter, hence the test before indexing. The pointer stays owned by the stack; fetch it anew in
// each handler and do not keep it.
TLayer* TLayerPropertyForm::Layer() const {
  TTarget* t = Target();
  return TargetHoldsLayer(t, ActiveLayer) ? t->Layer[ActiveLayer].get() : nullptr;
}

// What is passed on unchanged: the roughness and porosity handlers send 0, the stopping correction
// sends 2. The outgoing target has no message.
void TLayerPropertyForm::SendChangeMessage(int What) {
  switch (FKind) {
    case ttTarget:
      SendMessageTargetChange(this, What);
      break;
    case ttFoil:
      SendMessageFoilChange(this, What);
      break;
    case ttWindow:
      SendMessageWindowChange(this, What);
      break;
    case ttTargetOut:
      break;
  }
}

// A layout can have only one parent, so the pointer is given away: a second call returns null.
QLayout* TLayerPropertyForm::MakeButtons() { return std::exchange(FButtons, nullptr); }

// ActiveLayer or the layer may have changed while the window was hidden, so the values are read
// again before it appears. The call is virtual and reaches the SetValues of the actual dialog.
void TLayerPropertyForm::showEvent(QShowEvent* Event) {
  SetValues();
  TZorvikForm::showEvent(Event);
}

// ---------------------------------------------------------------------------
// Roughness

TTargetRoughnessForm::TTargetRoughnessForm(TTargetType AKind, QWidget* AOwner)
    : TLayerPropertyForm(AKind, "Roughness", AOwner) {
  setWindowTitle(QStringLiteral("Surface Roughness"));
  GroupBox1 = new QGroupBox(Client());
  LayerRoughnessTypeRadioGroup =
      new QGroupBox(QStringLiteral("Layer roughness distribution"), GroupBox1);
  LayerRoughnessButtons =
      RadioItems(LayerRoughnessTypeRadioGroup, {"None", "Gamma", "From file"}, this);
  // Both labels stay empty here because SetValues words them for either the FWHM or the file name.
  S2Label1 = new QLabel(GroupBox1);
  S2Label2 = new QLabel(GroupBox1);
  S2Edit = new TNumEdit(GroupBox1);
  S2Edit->setFixedWidth(90);
  FileNameEdit = new TEdit(GroupBox1);
  FileNameEdit->setMinimumWidth(220);
  FileButton = new QToolButton(GroupBox1);
  FileButton->setText(QStringLiteral("..."));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FileNameEdit, 1);
  fileRow->addWidget(FileButton);
  auto* layerGrid = new QGridLayout;
  layerGrid->addWidget(S2Label1, 0, 0);
  layerGrid->addWidget(S2Edit, 0, 1);
  layerGrid->addLayout(fileRow, 1, 0, 1, 2);
  layerGrid->addWidget(S2Label2, 2, 0);
  layerGrid->setRowStretch(3, 1);

  RoughnessTypeRadioGroup =
      new QGroupBox(QStringLiteral("Substrate roughness distribution"), GroupBox1);
  SubstrateButtons = RadioItems(RoughnessTypeRadioGroup, {"None", "Gaussian", "Lorentz"}, this);
  FWHMLabel1 = new QLabel(QStringLiteral("FWHM of substrate roughness"), GroupBox1);
  FWHMLabel2 = new QLabel(QStringLiteral("(deg)"), GroupBox1);
  SubstrateRoughnessFWHMEdit = new TNumEdit(GroupBox1);
  SubstrateRoughnessFWHMEdit->setFixedWidth(90);
  auto* substrateGrid = new QGridLayout;
  substrateGrid->addWidget(FWHMLabel1, 0, 0);
  substrateGrid->addWidget(SubstrateRoughnessFWHMEdit, 0, 1);
  substrateGrid->addWidget(FWHMLabel2, 1, 0);
  substrateGrid->setRowStretch(2, 1);

  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(LayerRoughnessTypeRadioGroup, 0, 0);
  grid->addLayout(layerGrid, 0, 1);
  grid->addWidget(RoughnessTypeRadioGroup, 1, 0);
  grid->addLayout(substrateGrid, 1, 1);
  grid->setColumnStretch(1, 1);

  auto* form = new QVBoxLayout(Client());
  form->addWidget(GroupBox1);
  form->addLayout(MakeButtons());

  // idClicked reports clicks of the user, not the setChecked calls made by SetValues.
  connect(LayerRoughnessButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { LayerRoughnessTypeClick(Id); });
  connect(SubstrateButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { SubstrateTypeClick(Id); });
  S2Edit->OnExit = [this](TEdit&) { S2EditExit(); };
  FileNameEdit->OnExit = [this](TEdit&) { FileNameEditExit(); };
  SubstrateRoughnessFWHMEdit->OnExit = [this](TEdit&) { SubstrateFWHMEditExit(); };
  connect(FileButton, &QToolButton::clicked, this, [this] { FileButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  // FKind is already set by the base constructor, so this also fills the foil and window dialogs
  // correctly. It precedes FixSize because it decides which of the number and file widgets take up
  // space.
  SetValues();
  FixSize(this);
}

// Shows the current layer and stack. The number field and the file row share one area, and the
// roughness type decides which is visible. Without a stack or layer only the title is updated and
// the old contents remain.
void TTargetRoughnessForm::SetValues() {
  // The guard works on PerformingSetValues, the flag the radio handlers test, so filling the
  // widgets is not mistaken for input. If it refuses, another fill is under way and this one is
  // dropped.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  TTarget* t = Target();
  TLayer* layer = Layer();
  GroupBox1->setTitle(Q(ConcatWords("Roughness of layer", std::to_string(ActiveLayer))));
  if (t == nullptr || layer == nullptr) return;
  const bool distribution = layer->HasDDistribution();
  for (QWidget* w :
       std::initializer_list<QWidget*>{S2Label1, S2Label2, S2Edit, FileNameEdit, FileButton})
    w->setEnabled(distribution);
  S2Edit->SetNumber(3, ThicknessFWHM(layer->s2));
  FileNameEdit->setText(Q(layer->LayerRoughness.FileName));
  switch (layer->LayerRoughness.RoughnessType) {
    // Only the radio item changes; labels and visibility stay as the last Gamma or file selection
    // left them.
    case RoughnessNone:
      Check(LayerRoughnessButtons, 0);
      break;
    case RoughnessGamma: {
      Check(LayerRoughnessButtons, 1);
      const QString hint = QStringLiteral(
          "Full width at half maximum (FWHM) of the thickness distribution. In "
          "10\u00B9\u2075 atoms/cm\u00B2.");
      S2Label1->setText(QStringLiteral("FWHM of thickness distribution"));
      S2Label2->setText(QString::fromUtf8(kThicknessUnit));
      for (QWidget* w : std::initializer_list<QWidget*>{S2Label1, S2Label2, S2Edit})
        w->setToolTip(hint);
      S2Edit->setVisible(true);
      FileNameEdit->setVisible(false);
      FileButton->setVisible(false);
      break;
    }
    case RoughnessFromFile:
      Check(LayerRoughnessButtons, 2);
      // S2Label1 now names the file row, so its text and hint must be replaced together, and the
      // unit in S2Label2 is emptied.
      S2Label1->setText(QStringLiteral("File name"));
      S2Label1->setToolTip(
          QStringLiteral("Name of the file with the layer thickness distribution."));
      S2Label2->setText(QString());
      S2Label2->setToolTip(QString());
      S2Edit->setVisible(false);
      FileNameEdit->setVisible(true);
      FileButton->setVisible(true);
      break;
    // An unknown code leaves the radio items and the layout untouched.
    default:
      break;
  }
  // Only the target kind has an editable substrate. Foil and window still show the stored values,
  // but greyed out.
  const bool substrate = Kind() == ttTarget;
  RoughnessTypeRadioGroup->setEnabled(substrate);
  Check(SubstrateButtons, SubstrateRoughnessItem(t->SubstrateRoughness));
  // A width has no meaning without a distribution, so the field needs both the target kind and a
  // type other than None.
  const bool fwhm = substrate && t->SubstrateRoughness != TSubstrateRoughness::None;
  for (QWidget* w :
       std::initializer_list<QWidget*>{FWHMLabel1, FWHMLabel2, SubstrateRoughnessFWHMEdit})
    w->setEnabled(fwhm);
  SubstrateRoughnessFWHMEdit->SetNumber(2, SubstrateFWHMDegrees(*t));
}

// The type is stored before SetValues, which reads it back to switch between the number field and
// the file row.
void TTargetRoughnessForm::LayerRoughnessTypeClick(int Item) {
  if (PerformingSetValues) return;
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  layer->LayerRoughness.RoughnessType = LayerRoughnessTypeOfItem(Item);
  SetValues();
  SendChangeMessage(0);
}

void TTargetRoughnessForm::S2EditExit() {
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  // The user types a FWHM, but the layer stores a variance. SetValues then converts s2 back, so
  // the field shows the stored state.
  layer->s2 = ThicknessVariance(S2Edit->GetNumber());
  SetValues();
  SendChangeMessage(0);
}

void TTargetRoughnessForm::FileButtonClick() {
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  const QString name =
      QFileDialog::getOpenFileName(this, QStringLiteral("Open"), Q(layer->LayerRoughness.FileName));
  // An empty name means the file dialog was cancelled; the present distribution then stays.
  if (name.isEmpty()) return;
  FileNameEdit->setText(name);
  // Called directly so that a chosen file takes the same path as a typed name.
  FileNameEditExit();
}

void TTargetRoughnessForm::FileNameEditExit() {
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  // The result is not needed here: on failure the layer's file name is cleared, and SetValues
  // shows that as an empty field. On success the layer thickness changes too. The change message
  // goes out in both cases.
  ReadThicknessDistribution(*layer, FileNameEdit->text().toStdString());
  SetValues();
  SendChangeMessage(0);
}

void TTargetRoughnessForm::SubstrateTypeClick(int Item) {
  if (PerformingSetValues) return;
  TTarget* t = Target();
  if (t == nullptr) return;
  t->SubstrateRoughness = SubstrateRoughnessOfItem(Item);
  SetValues();
  SendChangeMessage(0);
}

void TTargetRoughnessForm::SubstrateFWHMEditExit() {
  TTarget* t = Target();
  if (t == nullptr) return;
  // A rejected width is reported and replaced during the call: -2 degrees is stored as 0, and
  // SetValues then puts that 0 into the field.
  SetSubstrateFWHMDegrees(*t, SubstrateRoughnessFWHMEdit->GetNumber());
  SetValues();
  SendChangeMessage(0);
}

// Tests only the substrate width; the edits are already in the layer, so a refusal just keeps the
// window open. Without a stack there is nothing to test and the window closes.
void TTargetRoughnessForm::OKButtonClick() {
  const TTarget* t = Target();
  const std::string text = t ? RoughnessOKText(*t) : std::string();
  if (!text.empty()) {
    if (MessageDlgX) MessageDlgX->ShowInputError(text);
    return;
  }
  close();
}

// ---------------------------------------------------------------------------
// Stopping correction

void TStopFactorInput::SetVisible(bool Visible) {
  // Name and factor are hidden together so that the grid row takes no height and the list closes
  // up.
  ElementEdit->setVisible(Visible);
  FactorEdit->setVisible(Visible);
}

TTargetStopCorrectionForm::TTargetStopCorrectionForm(TTargetType AKind, QWidget* AOwner)
    : TLayerPropertyForm(AKind, "StopCorrection", AOwner) {
  setWindowTitle(QStringLiteral("Stopping Correction"));
  auto* note = new QGroupBox(QStringLiteral("Note"), Client());
  auto* noteText = new QLabel(
      QStringLiteral("To account for deviations from Bragg's rule\nan individual correction "
                     "factor for the stopping\npower of each layer may be defined for any "
                     "ion\nspecies.\nThe program will use the stopping power S\nS = Factor * "
                     "S_Bragg"),
      note);
  (new QVBoxLayout(note))->addWidget(noteText);

  IonLabel = new QLabel(QStringLiteral("Ion"), Client());
  IonLabel->setToolTip(QStringLiteral("Ion name (e.g. He, Si, ...)"));
  FactorLabel = new QLabel(QStringLiteral("Factor"), Client());
  FactorLabel->setToolTip(
      QStringLiteral("Correction factor for stopping power of the ion species"));
  RowBox = new QScrollArea(Client());
  RowBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget;
  auto* grid = new QGridLayout(rows);
  grid->setVerticalSpacing(4);
  // Rows are created for each possible Z, and SetValues hides those without an element name. The
  // array is indexed by Z itself, so entry 0 keeps its null pointers and must not be used; in the
  // grid, Z = 1 sits in row 0.
  for (int Z = 1; Z <= TStopFactor::HighBoundary; ++Z) {
    TStopFactorInput& row = StopFactorInput[static_cast<std::size_t>(Z)];
    row.ElementEdit = new TElEdit(rows);
    row.ElementEdit->setFixedWidth(36);
    row.ElementEdit->setEnabled(false);
    row.FactorEdit = new TNumEdit(rows);
    row.FactorEdit->setFixedWidth(70);
    row.FactorEdit->SetText("0");
    // Z is captured by value, so each field keeps its own ion number after the loop has moved on.
    row.FactorEdit->OnExit = [this, Z](TEdit&) { FactorEditExit(Z); };
    grid->addWidget(row.ElementEdit, Z - 1, 0);
    grid->addWidget(row.FactorEdit, Z - 1, 1);
  }
  grid->setColumnStretch(2, 1);
  // The scroll area takes ownership of the rows. The layout has to be set on them before this
  // call, or the contents may not show.
  RowBox->setWidget(rows);
  RowBox->setWidgetResizable(true);
  RowBox->setFixedSize(150, 260);
  auto* header = new QHBoxLayout;
  header->addSpacing(6);
  header->addWidget(IonLabel);
  header->addSpacing(12);
  header->addWidget(FactorLabel);
  header->addStretch();
  auto* right = new QVBoxLayout;
  right->addLayout(header);
  right->addWidget(RowBox);
  auto* columns = new QHBoxLayout;
  columns->addWidget(note, 0, Qt::AlignTop);
  columns->addLayout(right);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(columns);
  form->addLayout(MakeButtons());
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  SetValues();
  FixSize(this);
}

// Names are read again each time, so the rows follow the element table. Without a layer every
// factor reads 1.0, which leaves the Bragg stopping power unchanged.
void TTargetStopCorrectionForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TLayer* layer = Layer();
  for (int Z = 1; Z <= TStopFactor::HighBoundary; ++Z) {
    TStopFactorInput& row = StopFactorInput[static_cast<std::size_t>(Z)];
    row.ElementEdit->setText(Q(Trim(IonName(Z))));
    row.FactorEdit->SetNumber(4, layer ? layer->StopFactor.GetFactor(Z) : 1.0);
    row.SetVisible(StopFactorRowVisible(Z));
  }
}

void TTargetStopCorrectionForm::FactorEditExit(int Z) {
  TLayer* layer = Layer();
  // The range test protects the array access below, and also excludes entry 0, which has no
  // widgets.
  if (layer == nullptr || Z < 1 || Z > TStopFactor::HighBoundary) return;
  // SetStopFactor may store another value than the typed one, which is why SetValues runs before
  // the message.
  SetStopFactor(*layer, Z, StopFactorInput[static_cast<std::size_t>(Z)].FactorEdit->GetNumber());
  SetValues();
  SendChangeMessage(2);
}

// A factor that is not positive keeps the window open, with a text that names the ion.
void TTargetStopCorrectionForm::OKButtonClick() {
  const TLayer* layer = Layer();
  const std::string text = layer ? StopFactorOKText(*layer) : std::string();
  if (!text.empty()) {
    if (MessageDlgX) MessageDlgX->ShowInputError(text);
    return;
  }
  close();
}

// ---------------------------------------------------------------------------
// Porosity

TTargetPorosityForm::TTargetPorosityForm(TTargetType AKind, QWidget* AOwner)
    : TLayerPropertyForm(AKind, "Porosity", AOwner) {
  setWindowTitle(QStringLiteral("Layer Porosity"));
  HasPorosityCheck = new QCheckBox(QStringLiteral("Layer is porous"), Client());
  cVLabel = new QLabel(QStringLiteral("Volume fraction of pores (%)"), Client());
  cVEdit = new TNumEdit(Client());
  DLabel1 = new QLabel(QStringLiteral("Diameter of pores"), Client());
  DLabel2 = new QLabel(QString::fromUtf8(kPoreUnit), Client());
  DEdit = new TNumEdit(Client());
  VCaptionLabel1 = new QLabel(QStringLiteral("Variance per unit length"), Client());
  VCaptionLabel2 = new QLabel(QString::fromUtf8(kPoreUnit), Client());
  // A label and not an edit field, since the variance is only displayed.
  VLabel = new QLabel(Client());
  VLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (TNumEdit* e : {cVEdit, DEdit}) e->setFixedWidth(90);
  VLabel->setFixedWidth(90);
  auto* grid = new QGridLayout;
  grid->addWidget(HasPorosityCheck, 0, 0, 1, 2);
  grid->addWidget(cVLabel, 1, 0);
  grid->addWidget(cVEdit, 1, 1);
  grid->addWidget(DLabel1, 2, 0);
  grid->addWidget(DEdit, 2, 1);
  grid->addWidget(DLabel2, 3, 0);
  grid->addWidget(VCaptionLabel1, 4, 0);
  grid->addWidget(VLabel, 4, 1);
  grid->addWidget(VCaptionLabel2, 5, 0);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(grid);
  form->addLayout(MakeButtons());
  connect(HasPorosityCheck, &QCheckBox::clicked, this,
          [this](bool Checked) { HasPorosityClick(Checked); });
  cVEdit->OnExit = [this](TEdit&) { cVEditExit(); };
  DEdit->OnExit = [this](TEdit&) { DEditExit(); };
  // This dialog has no check on OK, so OK and Cancel do the same: edits made so far stay in the
  // layer.
  connect(OKButton, &QPushButton::clicked, this, [this] { close(); });
  SetValues();
  FixSize(this);
}

// Without a layer the previous contents stay visible.
void TTargetPorosityForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TLayer* layer = Layer();
  if (layer == nullptr) return;
  const TLayerPorosity& p = layer->Porosity;
  HasPorosityCheck->setChecked(p.HasPorosity);
  // The flag only greys the fields out; their values are still shown for a layer that is not
  // porous.
  for (QWidget* w : std::initializer_list<QWidget*>{cVLabel, cVEdit, DLabel1, DLabel2, DEdit,
                                                    VCaptionLabel1, VCaptionLabel2, VLabel})
    w->setEnabled(p.HasPorosity);
  // Stored as a fraction and shown in percent: 0.25 appears as 25. cVEditExit applies the reverse
  // factor, so change both together.
  cVEdit->SetNumber(3, p.cV() * 100);
  DEdit->SetNumber(3, p.d());
  VLabel->setText(Q(FloatToStrX(2, p.V())));
}

// Changes only the flag. Fraction and diameter are not written here.
void TTargetPorosityForm::HasPorosityClick(bool Checked) {
  if (PerformingSetValues) return;
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  layer->Porosity.HasPorosity = Checked;
  SetValues();
  SendChangeMessage(0);
}

void TTargetPorosityForm::cVEditExit() {
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  layer->Porosity.Set_cV(cVEdit->GetNumber() * 0.01);
  // Needed for more than the edited field: it also refreshes the variance label from the porosity
  // object.
  SetValues();
  SendChangeMessage(0);
}

void TTargetPorosityForm::DEditExit() {
  TLayer* layer = Layer();
  if (layer == nullptr) return;
  // The diameter is passed on as typed, without scaling, unlike the volume fraction.
  layer->Porosity.Set_D(DEdit->GetNumber());
  SetValues();
  SendChangeMessage(0);
}

// ---------------------------------------------------------------------------
// The program's dialogs

namespace {

// The pointers come in by reference, so a new dialog is stored in the global of its kind and found
// again by the next call. TBase is the target's class, from which the foil and window classes
// derive, so callers can treat all three alike. With Make false nothing is created and the result
// may be null.
template <class TBase, class TT, class TF, class TW>
TBase* FormOf(TTargetType Kind, bool Make, TT*& T, TF*& F, TW*& W) {
  switch (Kind) {
    case ttTarget:
      if (!T && Make) T = new TT;
      return T;
    case ttFoil:
      if (!F && Make) F = new TF;
      return F;
    case ttWindow:
      if (!W && Make) W = new TW;
      return W;
    case ttTargetOut:
      break;
  }
  return nullptr;
}

// Setting the pointer to null lets FormOf create the dialog anew later. Deleting a null pointer
// does nothing, so dialogs that were never opened need no test.
template <class T>
void Free(T*& Form) {
  delete Form;
  Form = nullptr;
}

}  // namespace

TTargetRoughnessForm* RoughnessFormOf(TTargetType Kind, bool Make) {
  return FormOf<TTargetRoughnessForm>(Kind, Make, TargetRoughnessForm, FoilRoughnessForm,
                                      WindowRoughnessForm);
}

TTargetStopCorrectionForm* StopCorrectionFormOf(TTargetType Kind, bool Make) {
  return FormOf<TTargetStopCorrectionForm>(Kind, Make, TargetStopCorrectionForm,
                                           FoilStopCorrectionForm, WindowStopCorrectionForm);
}

TTargetPorosityForm* PorosityFormOf(TTargetType Kind, bool Make) {
  return FormOf<TTargetPorosityForm>(Kind, Make, TargetPorosityForm, FoilPorosityForm,
                                     WindowPorosityForm);
}

// The dialogs are created without an owner widget, so no Qt parent deletes them. Call this while
// the QApplication still exists, because widgets must not outlive it. Pointers obtained earlier
// from the FormOf functions dangle afterwards.
void DestroyLayerForms() {
  Free(TargetRoughnessForm);
  Free(FoilRoughnessForm);
  Free(WindowRoughnessForm);
  Free(TargetStopCorrectionForm);
  Free(FoilStopCorrectionForm);
  Free(WindowStopCorrectionForm);
  Free(TargetPorosityForm);
  Free(FoilPorosityForm);
  Free(WindowPorosityForm);
  delete IsotopeForm;
}

}  // namespace zorvik::gui
