/*
 * Shows the global Setup and Projectile in a dialog and writes each edit straight into them. A
 * field or particle handler changes the model through functions that know no widgets, refills the
 * controls with SetValues and then sends the change bits. While SetValues runs,
 * PerformingSetValues makes these handlers return, so filling a control is not mistaken for input.
 * Showing the window takes copies of both objects, and Cancel goes back to them. The window is
 * reached through the global SetupExperimentForm, which the constructor sets and the destructor
 * clears.
 */
#include "gui/dialogs/SetupExperimentForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "gui/dialogs/CalibrationForm.h"
#include "gui/dialogs/ESpreadForm.h"
#include "gui/dialogs/FileNameAsker.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/IncidentParticle.h"
#include "gui/dialogs/ResolutionForm.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

// Set by the constructor itself, so code that creates the window need not store the pointer.
TSetupExperimentForm* SetupExperimentForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

// A label of a number field with the field's hint.
QLabel* Caption(const char* Text, QWidget* Parent, QWidget* Buddy, const char* Hint = nullptr) {
  // The hint goes to the label and its buddy alike, so it appears over either one. Without a hint
  // the buddy keeps the tool tip it has.
  auto* label = new QLabel(QString::fromUtf8(Text), Parent);
  label->setBuddy(Buddy);
  if (Hint != nullptr) {
    label->setToolTip(QString::fromUtf8(Hint));
    Buddy->setToolTip(label->toolTip());
  }
  return label;
}

// A flat button with the right arrow that opens a sub-dialog.
QToolButton* ArrowButton(QWidget* Parent) {
  auto* button = new QToolButton(Parent);
  button->setAutoRaise(true);
  button->setArrowType(Qt::RightArrow);
  return button;
}

}  // namespace

TSetupExperimentForm::TSetupExperimentForm(QWidget* AOwner)
    : TZorvikForm(AOwner),
      OldSetup(std::make_unique<TSetup>()),
      OldProjectile(std::make_unique<TElement>()) {
  // GetSetupExperimentForm discards the result of new and dereferences this global, so the
  // assignment must stay in the constructor.
  SetupExperimentForm = this;
  setWindowTitle(QStringLiteral("Setup: Experiment"));
  setWindowFlag(Qt::Tool);

  // Menu
  MainMenu = new QMenuBar(this);
  FileMenu = MainMenu->addMenu(QStringLiteral("&File"));
  SaveAsDefaultItem = FileMenu->addAction(QStringLiteral("Save as &default"));
  FileMenu->addSeparator();
  SaveSetupAsItem = FileMenu->addAction(QStringLiteral("&Save setup as..."));
  ReadSetupItem = FileMenu->addAction(QStringLiteral("&Read setup..."));
  // The layout has to exist already when this runs; it comes from the base class. A menu bar set
  // this way takes its own height above the contents, which is why the final resize adds that
  // height.
  layout()->setMenuBar(MainMenu);

  // Incident particle
  IncIonRadioGroup = new QGroupBox(QStringLiteral("Incident particle"), Client());
  IncIonRadioGroup->setToolTip(QStringLiteral("Incident particles"));
  IncIonButtons = new QButtonGroup(this);
  auto* ions = new QGridLayout(IncIonRadioGroup);
  // The button's id is its index in IncIonItems, and the click handler and IncIonItemIndex work
  // with that id. The items fill two columns row by row: item 3 goes to row 1, column 1.
  for (int i = 0; i < static_cast<int>(IncIonItems.size()); ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(IncIonItems[i]), IncIonRadioGroup);
    IncIonButtons->addButton(button, i);
    ions->addWidget(button, i / 2, i % 2);
  }
  OtherGroupBox = new QGroupBox(QStringLiteral("Other"), Client());
  ElementOtherEdit = new TElEdit(OtherGroupBox);
  ElementOtherEdit->setFixedWidth(ElementOtherEdit->fontMetrics().horizontalAdvance("MMMM") + 12);
  ElementOtherLabel = Caption("Element", OtherGroupBox, ElementOtherEdit);
  ComboBox1 = new QComboBox(OtherGroupBox);
  ComboBox1->setMinimumContentsLength(4);
  MassLabel = Caption("Mass", OtherGroupBox, ComboBox1);
  auto* other = new QGridLayout(OtherGroupBox);
  other->addWidget(ElementOtherLabel, 0, 0);
  other->addWidget(ElementOtherEdit, 0, 1);
  other->addWidget(MassLabel, 1, 0);
  other->addWidget(ComboBox1, 1, 1);

  // Edits is indexed by TSetupField, so the order of the enum decides which edit serves which
  // field. The edits start as children of Client(); adding one to the layout of a group box makes
  // it a child of that box.
  for (TNumEdit*& edit : Edits) {
    edit = new TNumEdit(Client());
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.000000E+00")) + 12);
  }
  // Second names for the same widgets, with no ownership of their own. SetValues and the exit
  // handlers go through the array, so a name tied to the wrong index would place an edit beside
  // the wrong label.
  EnergyEdit = Edits[sfEnergy];
  AlphaEdit = Edits[sfAlpha];
  BetaEdit = Edits[sfBeta];
  ThetaEdit = Edits[sfTheta];
  OffsetEdit = Edits[sfOffset];
  EpChEdit = Edits[sfEnergyPerChannel];
  QuadEdit = Edits[sfQuadraticTerm];
  NdOEdit = Edits[sfNdO];
  ResolutionEdit = Edits[sfResolution];
  ESpreadEdit = Edits[sfESpread];
  EnergyLabel = Caption("Energy (keV)", Client(), EnergyEdit, "Energy of the incident ions in keV");

  // Geometry
  GeometryGroup = new QGroupBox(QStringLiteral("Geometry"), Client());
  auto* geometry = new QGridLayout(GeometryGroup);
  geometry->addWidget(
      Caption("Incident angle \u03B1 (deg)", GeometryGroup, AlphaEdit,
              "Angle of the incident ions towards the surface normal, in deg. 0\u00B0 \u2264 "
              "\u03B1 < 90\u00B0"),
      0, 0);
  geometry->addWidget(AlphaEdit, 0, 1);
  geometry->addWidget(
      Caption("Exit angle \u03B2 (deg)", GeometryGroup, BetaEdit,
              "Angle of backscattered particles towards the surface normal, in deg. 0\u00B0 "
              "\u2264 \u03B2 \u2264 180\u00B0, with transmission >90\u00B0"),
      1, 0);
  geometry->addWidget(BetaEdit, 1, 1);
  geometry->addWidget(
      Caption("Scattering angle \u03B8 (deg)", GeometryGroup, ThetaEdit,
              "Scattering or reaction angle in the laboratory system, in deg. 0\u00B0 < \u03B8 "
              "\u2264 180\u00B0"),
      2, 0);
  geometry->addWidget(ThetaEdit, 2, 1);
  geometry->setColumnStretch(0, 1);

  // Calibration
  CalibrationGroup = new QGroupBox(QStringLiteral("Calibration"), Client());
  OffsetLabel = Caption("Calibration offset (keV)", CalibrationGroup, OffsetEdit);
  EpCHLabel = Caption("Energy per channel (keV/ch)", CalibrationGroup, EpChEdit);
  QuadLabel = Caption("Quadratic term (keV/ch\u00B2)", CalibrationGroup, QuadEdit,
                      "Energy calibration: Quadratic term c in calibration E = a + b*ch + "
                      "c*ch\u00B2 (= 0 if linear)");
  CalibrationButton = ArrowButton(CalibrationGroup);
  CalibrationLabel =
      Caption("More energy calibration options", CalibrationGroup, CalibrationButton);
  auto* calibration = new QGridLayout(CalibrationGroup);
  calibration->addWidget(OffsetLabel, 0, 0);
  calibration->addWidget(OffsetEdit, 0, 1);
  calibration->addWidget(EpCHLabel, 1, 0);
  calibration->addWidget(EpChEdit, 1, 1);
  calibration->addWidget(QuadLabel, 2, 0);
  calibration->addWidget(QuadEdit, 2, 1);
  calibration->addWidget(CalibrationLabel, 3, 0);
  calibration->addWidget(CalibrationButton, 3, 1, Qt::AlignRight);
  calibration->setColumnStretch(0, 1);

  // Particles * sr
  auto* ndoLabel = Caption("Particles * sr", Client(), NdOEdit,
                           "Number of incident particles * solid angle of the detector in sr");

  // Energy resolution
  ResolutionGroup = new QGroupBox(QStringLiteral("Energy resolution"), Client());
  ResolutionButton = ArrowButton(ResolutionGroup);
  ResolutionLabel = Caption("Detector resolution (keV)", ResolutionGroup, ResolutionEdit,
                            "Energy resolution of the solid state detector (FWHM) in keV. Click "
                            "the button for more options.");
  // Caption gave the hint to the label and its buddy, the edit; the arrow button is neither and
  // needs it set here.
  ResolutionButton->setToolTip(ResolutionLabel->toolTip());
  ESpreadButton = ArrowButton(ResolutionGroup);
  ESpreadLabel =
      Caption("Energy spread of incident\nbeam (keV FWHM)", ResolutionGroup, ESpreadEdit);
  auto* resolution = new QGridLayout(ResolutionGroup);
  resolution->addWidget(ResolutionLabel, 0, 0);
  resolution->addWidget(ResolutionEdit, 0, 1);
  resolution->addWidget(ResolutionButton, 0, 2);
  resolution->addWidget(ESpreadLabel, 1, 0);
  resolution->addWidget(ESpreadEdit, 1, 1);
  resolution->addWidget(ESpreadButton, 1, 2);
  resolution->setColumnStretch(0, 1);

  // Buttons
  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  // The particle, its energy and particles * sr on the left; geometry,
  // calibration and resolution on the right.
  auto* numbers = new QGridLayout;
  numbers->addWidget(EnergyLabel, 0, 0);
  numbers->addWidget(EnergyEdit, 0, 1);
  numbers->addWidget(ndoLabel, 1, 0);
  numbers->addWidget(NdOEdit, 1, 1);
  numbers->setColumnStretch(0, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(IncIonRadioGroup);
  left->addWidget(OtherGroupBox);
  left->addLayout(numbers);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(GeometryGroup);
  right->addWidget(CalibrationGroup);
  right->addWidget(ResolutionGroup);
  right->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  // The nested layouts were created without a parent. Adding them to this one, directly or through
  // columns, passes their ownership to it and so to Client().
  auto* form = new QVBoxLayout(Client());
  form->addLayout(columns);
  form->addLayout(buttons);

  // Handlers
  for (int f = 0; f < NumSetupFields; ++f)
    Edits[f]->OnExit = [this, f](TEdit&) { FieldExit(static_cast<TSetupField>(f)); };
  ElementOtherEdit->OnExit = [this](TEdit&) { ElementOtherEditExit(); };
  // idClicked comes from a user's click and not from setChecked, so SetIncIonRadioGroupItemIndex
  // can select an item without loading a particle.
  connect(IncIonButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { IncIonRadioGroupClick(Id); });
  // activated is sent only when the user picks an entry. currentIndexChanged would also fire while
  // SetValues clears and refills the list.
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this,
          [this](int Index) { ComboBox1Change(Index); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(CalibrationButton, &QToolButton::clicked, this, [this] { CalibrationButtonClick(); });
  connect(ResolutionButton, &QToolButton::clicked, this, [this] { ResolutionButtonClick(); });
  connect(ESpreadButton, &QToolButton::clicked, this, [this] { ESpreadButtonClick(); });
  connect(SaveAsDefaultItem, &QAction::triggered, this, [this] { SaveAsDefaultClick(); });
  connect(SaveSetupAsItem, &QAction::triggered, this, [this] { SaveSetupAsClick(); });
  connect(ReadSetupItem, &QAction::triggered, this, [this] { ReadSetupClick(); });

  // The item must be selected before SetValues runs, because SetValues enables the controls for
  // another element according to the checked button.
  SetIncIonRadioGroupItemIndex();
  SetValues();
  // The controls and the menu above them.
  resize(Client()->sizeHint() + QSize(0, MainMenu->sizeHint().height()));
}

TSetupExperimentForm::~TSetupExperimentForm() {
  // The test keeps the destructor of one window from clearing the pointer to another that was
  // created later.
  if (SetupExperimentForm == this) SetupExperimentForm = nullptr;
}

// Gives -1 while no button is checked, so functions taking this index must cope with that.
int TSetupExperimentForm::IncIonItemIndex() const { return IncIonButtons->checkedId(); }

void TSetupExperimentForm::SetValues() {
  // The guard covers the whole fill and is released on every return. If it tests false, the call
  // ends before it touches a control.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || Setup == nullptr || Projectile == nullptr) return;
  const TSetupEnables enables = SetupEnables(*Setup, SimulationMode);
  for (QWidget* w :
       std::initializer_list<QWidget*>{OffsetLabel, OffsetEdit, EpCHLabel, EpChEdit, QuadLabel,
                                       QuadEdit, CalibrationLabel, CalibrationButton})
    w->setEnabled(enables.Calibration);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ResolutionLabel, ResolutionEdit, ResolutionButton})
    w->setEnabled(enables.Resolution);
  // Only the edit depends on the shape of the spread. Its arrow button stays enabled, so a spread
  // with unequal sides can still be opened in its own dialog.
  ESpreadEdit->setEnabled(enables.ESpread);

  // Decided by the checked button and not by the particle, so code that replaces the particle must
  // call SetIncIonRadioGroupItemIndex first.
  const bool other = OtherControlsEnabled(IncIonItemIndex());
  for (QWidget* w : std::initializer_list<QWidget*>{OtherGroupBox, ElementOtherLabel,
                                                    ElementOtherEdit, MassLabel, ComboBox1})
    w->setEnabled(other);
  ElementOtherEdit->setText(Q(Projectile->DisplayName()));
  // The mass list of the particle's element, from a copy: filling the
  // controls does not touch the model.
  TElement copy(Projectile);
  const TMassList masses = FillMassList(copy);
  // The rows are rebuilt in the order of the mass list. Selected is an index into that list, so it
  // can be applied only after the items are in.
  ComboBox1->clear();
  for (const std::string& m : masses.Items) ComboBox1->addItem(Q(m));
  ComboBox1->setCurrentIndex(masses.Selected);

  for (int f = 0; f < NumSetupFields; ++f) {
    const auto field = static_cast<TSetupField>(f);
    // The text is always made anew from the model, which is how a rejected entry disappears and a
    // corrected one shows its stored value.
    Edits[f]->SetNumber(SetupFieldDecimals(field), SetupFieldValue(*Setup, field));
  }
}

// Runs when a number edit is left. The typed value is read before anything refills the controls,
// then committed. SetValues follows in both outcomes: after a failure the last valid number
// returns, and after a success the edit shows what was stored, so 190 typed as exit angle becomes
// 170.
void TSetupExperimentForm::FieldExit(TSetupField Field) {
  if (PerformingSetValues || Setup == nullptr || Projectile == nullptr) return;
  const double value = Edits[Field]->GetNumber();
  const TSetupCommit commit = CommitSetupField(*Setup, Projectile->Z, Field, value);
  if (!commit.Message.empty() && MessageDlgX) MessageDlgX->ShowInputError(commit.Message);
  SetValues();
  // Sent after a rejected value too, and with 0 for fields that have no bits of their own, such as
  // the energy.
  SendMessageSetupChange(this, commit.What);
}

void TSetupExperimentForm::SetIncIonRadioGroupItemIndex() {
  if (Projectile == nullptr) return;
  // The qualifier is needed because the member of the same name hides the free function. The item
  // checked now is passed along with the particle.
  const int index = zorvik::gui::IncIonItemIndex(*Projectile, IncIonItemIndex());
  // An index without a button gives null, and the selection then stays as it was.
  if (QAbstractButton* button = IncIonButtons->button(index)) button->setChecked(true);
}

// The three particle handlers share one order: change the particle, refill the controls, send bit
// 1. The message goes last so that a receiver finds model and window already in agreement.
void TSetupExperimentForm::IncIonRadioGroupClick(int Index) {
  if (PerformingSetValues || Projectile == nullptr) return;
  LoadIncIonItem(*Projectile, Index);
  SetValues();
  SendMessageSetupChange(this, 1);
}

// The text is passed on as typed. Since SetValues then writes the particle's own name into the
// edit, the user sees which element is really in use.
void TSetupExperimentForm::ElementOtherEditExit() {
  if (PerformingSetValues || Projectile == nullptr) return;
  LoadOtherElement(*Projectile, ElementOtherEdit->text().toStdString());
  SetValues();
  SendMessageSetupChange(this, 1);
}

// Index is a row of the list that SetValues built from the current particle, so list and particle
// must not drift apart between fill and choice.
void TSetupExperimentForm::ComboBox1Change(int Index) {
  if (PerformingSetValues || Projectile == nullptr) return;
  ChooseMass(*Projectile, Index);
  SetValues();
  SendMessageSetupChange(this, 1);
}

// Nothing is stored here, because each edit was written to the model when it was left. If a test
// fails the window stays open, and SetValues shows the energy that SetupOKMessage may have
// replaced; pressing OK again tests that one.
void TSetupExperimentForm::OKButtonClick() {
  if (Setup == nullptr || Projectile == nullptr) return;
  const std::string message = SetupOKMessage(*Setup, *Projectile);
  if (message.empty()) {
    close();
    return;
  }
  if (MessageDlgX) MessageDlgX->ShowInputError(message);
  SetValues();
}

// Returns to the copies taken when the window was shown. Since both objects are restored whole,
// this also undoes a setup file read in the meantime and any change made to them elsewhere since
// then.
void TSetupExperimentForm::CancelButtonClick() {
  if (Setup != nullptr && Projectile != nullptr) {
    Projectile->SetEqual(OldProjectile.get(), false);
    Setup->SetEqual(OldSetup.get());
  }
  // All bits are set because the restore may have touched anything; no comparison is made to find
  // out what differs.
  SendMessageSetupChange(this, 0xFFFF);
  close();
}

void TSetupExperimentForm::HelpButtonClick() { OpenHelp("SetupExperimentForm", 1); }

namespace {

// Shows a sub-dialog owned by the experiment dialog, created on first use.
template <class TForm>
void ShowSubForm(TForm*& Global, QWidget* Owner) {
  // TForm's constructor has to set Global, as this form's does for its own pointer, because the
  // result of new is dropped and Global is dereferenced next. Owner becomes the parent, so the
  // sub-dialog is destroyed with it.
  if (Global == nullptr) new TForm(Owner);
  Global->show();
  Global->raise();
  Global->activateWindow();
}

}  // namespace

void TSetupExperimentForm::CalibrationButtonClick() { ShowSubForm(CalibrationForm, this); }
void TSetupExperimentForm::ResolutionButtonClick() { ShowSubForm(ResolutionForm, this); }
void TSetupExperimentForm::ESpreadButtonClick() { ShowSubForm(ESpreadForm, this); }

void TSetupExperimentForm::showEvent(QShowEvent* Event) {
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Copying then would replace the state Cancel must return to with the edited one.
  if (!Event->spontaneous() && Setup != nullptr && Projectile != nullptr) {
    OldSetup->SetEqual(Setup);
    OldProjectile->SetEqual(Projectile, false);
    // Selecting the item from code changes nothing in the model.
    SetIncIonRadioGroupItemIndex();
    // The model may have changed while the window was hidden, so the controls are filled again on
    // each showing.
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

void TSetupExperimentForm::CloseForms() {
  if (CalibrationForm != nullptr) CalibrationForm->close();
  if (ResolutionForm != nullptr) ResolutionForm->close();
  close();
}

// --- Files

void TSetupExperimentForm::CommitFocusedEdit() {
  // Choosing a menu command need not take the focus from an edit, so a number just typed might not
  // be in the model yet. Running the exit handler first brings it into the file.
  DoOnExitFromTEdit();
  SetValues();
}

// The free function changes the model only on success, but controls and message follow in either
// case. The item is selected before SetValues, which depends on it. Note that the error box comes
// from the free function, so callers need not show one.
bool TSetupExperimentForm::OpenSetupFile(const std::string& FileName, int FileType) {
  const bool ok = Setup != nullptr && Projectile != nullptr &&
                  zorvik::gui::OpenSetupFile(FileName, FileType, *Setup, *Projectile);
  SetIncIonRadioGroupItemIndex();
  SetValues();
  SendMessageSetupChange(this, 0xFFFF);
  return ok;
}

bool TSetupExperimentForm::SaveSetupFile(const std::string& FileName) {
  return Setup != nullptr && Projectile != nullptr &&
         zorvik::gui::SaveSetupFile(FileName, *Setup, *Projectile);
}

bool TSetupExperimentForm::SaveSetupDefaultFile() {
  return Setup != nullptr && Projectile != nullptr &&
         zorvik::gui::SaveSetupDefaultFile(*Setup, *Projectile);
}

// Unlike OpenSetupFile, this changes the model without refilling the controls or sending a
// message; a caller with the window open has to do both.
bool TSetupExperimentForm::OpenSetupString(const std::string& S) {
  return Setup != nullptr && Projectile != nullptr &&
         zorvik::gui::OpenSetupString(S, *Setup, *Projectile);
}

bool TSetupExperimentForm::SaveSetupString(std::string& S) {
  return Setup != nullptr && Projectile != nullptr &&
         zorvik::gui::SaveSetupString(S, *Setup, *Projectile);
}

void TSetupExperimentForm::SaveAsDefaultClick() {
  CommitFocusedEdit();
  // Without the message service nobody can be asked, so nothing is saved.
  if (MessageDlgX == nullptr) return;
  const int answer = MessageDlgX->ShowConfirmation(
      "Save the current experimental setup as default?",
      "The current experimental setup will be used as program default for all future "
      "calculations.\r\nThis affects all users of this computer.");
  if (answer == zorvik::platform::mrYes) SaveSetupDefaultFile();
}

void TSetupExperimentForm::SaveSetupAsClick() {
  CommitFocusedEdit();
  // The 1 preselects the first filter entry. FilterIndex is read again after the dialog, because
  // the entry chosen there decides the extension.
  TFileNameRequest request{true, "Save Setup as...", SaveSetupFilter, 1};
  std::string fileName = AskFileName(this, request);
  if (fileName.empty()) return;
  // Done before the existence test, so that the question about overwriting concerns the name that
  // is really written.
  fileName = IncludeFileExtension(fileName, SaveSetupExtension(request.FilterIndex));
  if (QFileInfo::exists(Q(fileName)) && MessageDlgX &&
      MessageDlgX->ShowFileOverwriteConfirmation(fileName) != zorvik::platform::mrYes)
    return;
  std::string cause;
  // Calls the free function with a cause and not the member SaveSetupFile, which drops it; the
  // reason can then appear in the error box.
  const bool ok = Setup != nullptr && Projectile != nullptr &&
                  zorvik::gui::SaveSetupFile(fileName, *Setup, *Projectile, cause);
  if (!ok && MessageDlgX) MessageDlgX->ShowWriteFileError(fileName, cause);
}

// No edit is committed first, since a successful read replaces the whole setup anyway. The result
// is ignored because a failed read has already been reported.
void TSetupExperimentForm::ReadSetupClick() {
  TFileNameRequest request{false, "Read Setup...", ReadSetupFilter, 1};
  const std::string fileName = AskFileName(this, request);
  if (fileName.empty()) return;
  OpenSetupFile(fileName, ReadSetupFileType(request.FilterIndex));
}

// --- The global window

TSetupExperimentForm& GetSetupExperimentForm() {
  // Created without a parent, so no other widget deletes it; FreeSetupExperimentForm does.
  if (SetupExperimentForm == nullptr) new TSetupExperimentForm();
  return *SetupExperimentForm;
}

void ShowSetupExperimentForm() {
  TSetupExperimentForm& form = GetSetupExperimentForm();
  form.show();
  form.raise();
  form.activateWindow();
}

// Deleting null does nothing, so this may be called when the window was never created. The
// destructor clears the global, and a later GetSetupExperimentForm builds a new window.
void FreeSetupExperimentForm() { delete SetupExperimentForm; }

}  // namespace zorvik::gui
