/*
 * Lets the user edit the incident beam's energy spread and writes each change straight into the
 * global Setup. A click on a shape or the leaving of a width edit goes through the functions of
 * EnergySpread.h; SetValues then rereads what was stored, and a setup-change message is sent.
 * While the window is open, the checked radio button, not the stored spread, decides which width
 * rows appear. When the program shows the window, showEvent copies the spread for Cancel and
 * matches the button to it.
 */
#include "gui/dialogs/ESpreadForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <initializer_list>

#include "core/Calc.h"
#include "core/IonState.h"
#include "core/MessageDlgX.h"
#include "gui/dialogs/EnergySpread.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TESpreadForm* ESpreadForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TESpreadForm::TESpreadForm(QWidget* AOwner)
    : TZorvikForm(AOwner), OldBeamSpread(std::make_unique<TaGauss>()) {
  ESpreadForm = this;
  setWindowTitle(QStringLiteral("Energy Spread"));
  setWindowFlag(Qt::Tool);

  ShapeGroup = new QGroupBox(QStringLiteral("Shape"), Client());
  ShapeGroup->setToolTip(
      QStringLiteral("Select the shape of the energy spread of the incident beam."));
  ShapeButtons = new QButtonGroup(this);
  auto* shapes = new QVBoxLayout(ShapeGroup);
  for (const char* item : {"Gaussian", "Asymmetric Gaussian"}) {
    auto* button = new QRadioButton(QString::fromLatin1(item), ShapeGroup);
    // The ids follow the order of the list, 0 and 1, and have to match SpreadShape_Gaussian and
    // SpreadShape_Asymmetric, because Shape() hands the id on unchanged.
    ShapeButtons->addButton(button, ShapeButtons->buttons().size());
    shapes->addWidget(button);
  }

  HWHMLowEdit = new TNumEdit(Client());
  HWHMUpEdit = new TNumEdit(Client());
  for (TNumEdit* edit : {HWHMLowEdit, HWHMUpEdit})
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.000000E+00")) + 12);
  HWHMLowLabel = new QLabel(Client());
  HWHMUpLabel = new QLabel(Client());
  // Room for the longer captions of either shape.
  const int captionWidth = HWHMLowLabel->fontMetrics().horizontalAdvance(
                               QStringLiteral("Energy spread of incident beam [keV FWHM]")) +
                           8;
  HWHMLowLabel->setMinimumWidth(captionWidth);
  HWHMUpLabel->setMinimumWidth(captionWidth);
  // The form keeps its size when the second width is hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{HWHMUpLabel, HWHMUpEdit}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  auto* widths = new QGridLayout;
  widths->addWidget(HWHMLowLabel, 0, 0);
  widths->addWidget(HWHMLowEdit, 0, 1);
  widths->addWidget(HWHMUpLabel, 1, 0);
  widths->addWidget(HWHMUpEdit, 1, 1);
  widths->setColumnStretch(0, 1);

  auto* note = new QVBoxLayout;
  note->setSpacing(0);
  for (const char* line : {"The information in this form is only necessary if the energy",
                           "distribution of the incident beam has asymmetric shape."})
    note->addWidget(new QLabel(QString::fromLatin1(line), Client()));

  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  auto* form = new QVBoxLayout(Client());
  form->addWidget(ShapeGroup);
  form->addLayout(widths);
  form->addLayout(note);
  form->addStretch();
  form->addLayout(buttons);

  // idClicked reports the user's clicks but not setChecked, so code that checks a button has to
  // call ShapeGroupClick itself, as showEvent does.
  connect(ShapeButtons, &QButtonGroup::idClicked, this, [this](int Id) { ShapeGroupClick(Id); });
  HWHMLowEdit->OnExit = [this](TEdit&) { HWHMLowEditExit(); };
  HWHMUpEdit->OnExit = [this](TEdit&) { HWHMUpEditExit(); };
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  // With no button checked Shape() is -1, which SpreadViewOf treats as asymmetric, so this has to
  // precede the first SetValues.
  ShapeButtons->button(SpreadShape_Gaussian)->setChecked(true);
  SetValues();
  resize(Client()->sizeHint());
}

TESpreadForm::~TESpreadForm() {
  // Clears the global pointer only if it still refers to this window, not to one constructed
  // later.
  if (ESpreadForm == this) ESpreadForm = nullptr;
}

int TESpreadForm::Shape() const { return ShapeButtons->checkedId(); }

void TESpreadForm::SetValues() {
  // Handlers return while PerformingSetValues is set, so filling the controls here does not store
  // values back into Setup.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || Setup == nullptr) return;
  // Only the choice of shape is locked here; the width edits stay usable under every straggling
  // shape.
  ShapeGroup->setEnabled(Calc != nullptr && SpreadShapeEnabled(Calc->StragglingShape));
  const TSpreadView view = SpreadViewOf(Setup->BeamSpread, Shape());
  HWHMLowLabel->setText(Q(view.LowCaption));
  HWHMLowLabel->setToolTip(Q(view.LowHint));
  HWHMLowEdit->setToolTip(Q(view.LowHint));
  HWHMLowEdit->SetNumber(3, view.Low);
  HWHMUpLabel->setText(Q(view.UpCaption));
  HWHMUpLabel->setToolTip(Q(view.UpHint));
  HWHMUpEdit->setToolTip(Q(view.UpHint));
  HWHMUpLabel->setVisible(view.UpVisible);
  HWHMUpEdit->setVisible(view.UpVisible);
  // In the Gaussian view Up is just its default 0, so the hidden edit is left as it is.
  if (view.UpVisible) HWHMUpEdit->SetNumber(3, view.Up);
}

void TESpreadForm::ShapeGroupClick(int Index) {
  if (PerformingSetValues || Setup == nullptr) return;
  ChooseSpreadShape(Setup->BeamSpread, Index);
  SetValues();
  SendMessageSetupChange(this, 0);
}

void TESpreadForm::HWHMLowEditExit() {
  if (PerformingSetValues || Setup == nullptr) return;
  // A rejected value is replaced and stored by the commit itself. The message only informs, and
  // SetValues then shows the number really in use.
  const std::string message = CommitSpreadLow(Setup->BeamSpread, Shape(), HWHMLowEdit->GetNumber());
  if (!message.empty() && MessageDlgX) MessageDlgX->ShowInputError(message);
  SetValues();
  SendMessageSetupChange(this, 0);
}

void TESpreadForm::HWHMUpEditExit() {
  if (PerformingSetValues || Setup == nullptr) return;
  const std::string message = CommitSpreadUp(Setup->BeamSpread, HWHMUpEdit->GetNumber());
  if (!message.empty() && MessageDlgX) MessageDlgX->ShowInputError(message);
  SetValues();
  SendMessageSetupChange(this, 0);
}

// Nothing is left to store: every edit went into Setup when its control was left.
void TESpreadForm::OKButtonClick() { close(); }

// Writes back the copy taken by showEvent, then refreshes and announces, so that receivers of the
// message find the old spread in Setup.
void TESpreadForm::CancelButtonClick() {
  if (Setup != nullptr) {
    Setup->BeamSpread.E0 = OldBeamSpread->E0;
    Setup->BeamSpread.slow = OldBeamSpread->slow;
    Setup->BeamSpread.sup = OldBeamSpread->sup;
  }
  SetValues();
  SendMessageSetupChange(this, 0);
  close();
}

void TESpreadForm::HelpButtonClick() { OpenHelp("ESpreadForm", 1); }

void TESpreadForm::showEvent(QShowEvent* Event) {
  // Spontaneous events come from the window system, for instance on restoring a minimised window.
  // They must not renew the copy, or Cancel would return to a half-edited spread.
  if (!Event->spontaneous() && Setup != nullptr) {
    // The copy has to come before ShapeGroupClick below, which may average the two widths; Cancel
    // can then still restore the unequal ones.
    OldBeamSpread->SetEqual(&Setup->BeamSpread);
    // A change of the selected shape runs the shape's click behaviour.
    const int shape = SpreadShapeOf(Setup->BeamSpread);
    if (shape != Shape()) {
      ShapeButtons->button(shape)->setChecked(true);
      ShapeGroupClick(shape);
    }
    // Needed even if the shape is unchanged, since the widths in Setup may have changed while the
    // window was hidden.
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
