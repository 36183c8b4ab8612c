/*
 * Edits the measuring times, the pile-up rejector settings and the iteration count directly in the
 * global Setup and Calc, so an entry takes effect when its field is left and not only on OK. The
 * exit handlers store the value, redisplay it through SetValues and send a setup-change message.
 * showEvent takes a snapshot of the settings, which Cancel writes back. The two action buttons
 * only send a request by message; the pile-up work itself is done by the receiver.
 */
#include "gui/dialogs/PileupSubtractForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Warning.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/SmallCalculators.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"

namespace zorvik::gui {

TPileupSubtractForm* PileupSubtractForm = nullptr;

namespace {

// Goes with every setup-change message of this window, whichever field was edited.
constexpr int SetupWhat = 8;

void ShowDetails() {
  // Shows the text of the shared warning item, so it has to follow the failed check directly,
  // before another check can replace that text.
  if (MessageDlgX) MessageDlgX->ShowInputError(TValidate::WarningItem.Details);
}

}  // namespace

TPileupSubtractForm::TPileupSubtractForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  PileupSubtractForm = this;
  setObjectName(QStringLiteral("PileupSubtractForm"));
  setWindowTitle(QStringLiteral("Subtraction of Pile-up"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  ParameterGroup = new QGroupBox(QStringLiteral("Parameter"), Client());
  auto makeEdit = [](QWidget* Parent) {
    auto* edit = new TNumEdit(Parent);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000.000")) + 16);
    return edit;
  };
  RealTimeEdit = makeEdit(ParameterGroup);
  LiveTimeEdit = makeEdit(ParameterGroup);
  RiseTimeEdit = makeEdit(ParameterGroup);
  RiseTimeLabel = new QLabel(QString::fromUtf8("Pulse rise time (\u00B5s)"), ParameterGroup);
  PUROnRadioGroup = new QGroupBox(QStringLiteral("Pile-up rejector"), ParameterGroup);
  PUROnButtons = new QButtonGroup(this);
  auto* purItems = new QHBoxLayout(PUROnRadioGroup);
  for (const char* item : {"On", "Off"}) {
    auto* button = new QRadioButton(QString::fromLatin1(item), PUROnRadioGroup);
    // The id is the number of buttons already in the group, so "On" gets 0 and "Off" gets 1.
    // SetValues and PUROnRadioGroupClick rely on these ids; changing the order of the items would
    // swap the meaning.
    PUROnButtons->addButton(button, PUROnButtons->buttons().size());
    purItems->addWidget(button);
  }
  PURTimeEdit = makeEdit(ParameterGroup);
  PURTimeLabel1 = new QLabel(QStringLiteral("Pile-up rejector"), ParameterGroup);
  PURTimeLabel2 = new QLabel(QString::fromUtf8("pair-resolution time (\u00B5s)"), ParameterGroup);
  const QString purHint = QStringLiteral(
      "Pair-resolution time of the pile-up rejector in microseconds. Typical values are 0.3 - "
      "0.5.");
  PURTimeLabel1->setToolTip(purHint);
  PURTimeLabel2->setToolTip(purHint);
  NumIterationsEdit = makeEdit(ParameterGroup);
  NumIterationsEdit->setToolTip(QStringLiteral("Number of iterations in the pile-up calculation."));
  auto* iterationsLabel = new QLabel(QStringLiteral("Number of iterations"), ParameterGroup);
  iterationsLabel->setToolTip(NumIterationsEdit->toolTip());

  auto* grid = new QGridLayout(ParameterGroup);
  grid->addWidget(new QLabel(QStringLiteral("Real time (s)"), ParameterGroup), 0, 0);
  grid->addWidget(RealTimeEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Live time (s)"), ParameterGroup), 1, 0);
  grid->addWidget(LiveTimeEdit, 1, 1);
  grid->addWidget(RiseTimeLabel, 2, 0);
  grid->addWidget(RiseTimeEdit, 2, 1);
  grid->addWidget(PUROnRadioGroup, 3, 0, 1, 2);
  auto* purLabels = new QVBoxLayout;
  purLabels->setSpacing(0);
  purLabels->addWidget(PURTimeLabel1);
  purLabels->addWidget(PURTimeLabel2);
  grid->addLayout(purLabels, 4, 0);
  grid->addWidget(PURTimeEdit, 4, 1);
  grid->addWidget(iterationsLabel, 5, 0);
  grid->addWidget(NumIterationsEdit, 5, 1);

  ActionGroup = new QGroupBox(QStringLiteral("Action"), Client());
  CalculateButton = new QPushButton(QStringLiteral("Calculate pile-up"), ActionGroup);
  CalculateButton->setToolTip(QStringLiteral("Calculate pile-up (from experimental data)."));
  SubtractButton = new QPushButton(QStringLiteral("Subtract pile-up"), ActionGroup);
  SubtractButton->setToolTip(QStringLiteral("Subtract pile-up from experimental data."));
  auto* actions = new QVBoxLayout(ActionGroup);
  actions->addWidget(CalculateButton);
  actions->addWidget(SubtractButton);
  actions->addStretch();

  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;
  auto* top = new QHBoxLayout;
  top->addWidget(ParameterGroup);
  top->addWidget(ActionGroup);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(top);
  form->addLayout(buttons);

  RealTimeEdit->OnExit = [this](TEdit&) { RealTimeEditExit(); };
  LiveTimeEdit->OnExit = [this](TEdit&) { LiveTimeEditExit(); };
  RiseTimeEdit->OnExit = [this](TEdit&) { RiseTimeEditExit(); };
  PURTimeEdit->OnExit = [this](TEdit&) { PURTimeEditExit(); };
  NumIterationsEdit->OnExit = [this](TEdit&) { NumIterationsEditExit(); };
  // A change made by setChecked does not send idClicked, so filling the form in SetValues does not
  // look like a click.
  connect(PUROnButtons, &QButtonGroup::idClicked, this, [this] { PUROnRadioGroupClick(); });
  connect(CalculateButton, &QPushButton::clicked, this, [this] { CalculateButtonClick(); });
  connect(SubtractButton, &QPushButton::clicked, this, [this] { SubtractButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  SetValues();
  resize(Client()->sizeHint());
}

TPileupSubtractForm::~TPileupSubtractForm() {
  // Clears the global pointer only while it still refers to this form, as a later form may have
  // replaced it.
  if (PileupSubtractForm == this) PileupSubtractForm = nullptr;
}

void TPileupSubtractForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  // Both globals are needed for the display. If one is missing, the fields keep what they showed
  // before.
  if (!guard || Setup == nullptr || Calc == nullptr) return;
  RealTimeEdit->SetNumber(2, Setup->TReal);
  LiveTimeEdit->SetNumber(2, Setup->TLive);
  // One field serves two parameters: the pulse rise time in the Accurate model and the fudge time
  // in the Fast model. Label, hints and number change together, and RiseTimeEditExit must make the
  // same distinction, or an entry would land in the wrong parameter.
  if (Calc->PUModel == TPileupModel::Accurate) {
    RiseTimeLabel->setText(QString::fromUtf8("Pulse rise time (\u00B5s)"));
    const QString hint =
        QStringLiteral("Rise time of the amplified pulse (from onset to maximum) in microseconds.");
    RiseTimeLabel->setToolTip(hint);
    RiseTimeEdit->setToolTip(hint);
    RiseTimeEdit->SetNumber(3, Setup->PulseRiseTime * 1e6);
  } else if (Calc->PUModel == TPileupModel::Fast) {
    RiseTimeLabel->setText(QString::fromUtf8("Fudge time parameter (\u00B5s)"));
    const QString hint = QString::fromUtf8(
        "Fudge time parameter of the Fast pile-up model (in microseconds). Typical values are in "
        "the range 0.3 - 0.5 \u00B5s");
    RiseTimeLabel->setToolTip(hint);
    RiseTimeEdit->setToolTip(hint);
    RiseTimeEdit->SetNumber(3, Setup->FastTime * 1e6);
  }
  // Setup holds this time in seconds while the field shows microseconds: 4e-7 s appears as 0.4.
  PURTimeEdit->SetNumber(3, Setup->PURTime * 1e6);
  PUROnButtons->button(Setup->PUROn ? 0 : 1)->setChecked(true);
  const bool accurate = Calc->PUModel == TPileupModel::Accurate;
  // The rejector can be switched in the Accurate model only, and its resolution time also needs
  // the rejector to be on. With the Fast model and PUROn set, "On" stays checked but group and
  // time field are grey; the stored setting is not changed.
  PUROnRadioGroup->setEnabled(accurate);
  const bool rejector = Setup->PUROn && accurate;
  for (QWidget* w : {static_cast<QWidget*>(PURTimeLabel1), static_cast<QWidget*>(PURTimeLabel2),
                     static_cast<QWidget*>(PURTimeEdit)})
    w->setEnabled(rejector);
  NumIterationsEdit->SetNumber(0, Calc->NumberofPUIterations);
}

void TPileupSubtractForm::RealTimeEditExit() {
  if (Setup == nullptr) return;
  // The entry is stored as typed, reported if the check fails, and then replaced by the result of
  // GetValidRealTime. SetValues comes after that, so the field shows the number the setup really
  // holds.
  Setup->TReal = RealTimeEdit->GetNumber();
  if (!TValidateSetup::IsValidRealTime(Setup->TReal)) ShowDetails();
  Setup->TReal = TValidateSetup::GetValidRealTime(Setup->TReal);
  SetValues();
  SendMessageSetupChange(this, SetupWhat);
}

void TPileupSubtractForm::LiveTimeEditExit() {
  if (Setup == nullptr) return;
  // Follows the same order as the real time: store, check, correct, redisplay, then tell the other
  // windows.
  Setup->TLive = LiveTimeEdit->GetNumber();
  if (!TValidateSetup::IsValidLiveTime(Setup->TLive)) ShowDetails();
  Setup->TLive = TValidateSetup::GetValidLiveTime(Setup->TLive);
  SetValues();
  SendMessageSetupChange(this, SetupWhat);
}

void TPileupSubtractForm::RiseTimeEditExit() {
  if (Setup == nullptr || Calc == nullptr) return;
  // Converts microseconds to seconds before the checks, which work on the stored unit: 0.5 becomes
  // 5e-7.
  const double value = RiseTimeEdit->GetNumber() * 1e-6;
  if (Calc->PUModel == TPileupModel::Accurate) {
    Setup->PulseRiseTime = value;
    if (!TValidateSetup::IsValidPulseRiseTime(Setup->PulseRiseTime)) ShowDetails();
    Setup->PulseRiseTime = TValidateSetup::GetValidPulseRiseTime(Setup->PulseRiseTime);
  } else if (Calc->PUModel == TPileupModel::Fast) {
    Setup->FastTime = value;
    if (!TValidateSetup::IsValidFastTime(Setup->FastTime)) ShowDetails();
    Setup->FastTime = TValidateSetup::GetValidFastTime(Setup->FastTime);
  }
  SetValues();
  SendMessageSetupChange(this, SetupWhat);
}

void TPileupSubtractForm::PURTimeEditExit() {
  if (Setup == nullptr) return;
  // Back from microseconds to the seconds kept in Setup, the reverse of the factor 1e6 in
  // SetValues.
  Setup->PURTime = PURTimeEdit->GetNumber() * 1e-6;
  SetValues();
  SendMessageSetupChange(this, SetupWhat);
}

void TPileupSubtractForm::PUROnRadioGroupClick() {
  // Ignores calls that arrive while SetValues is filling the form.
  if (PerformingSetValues || Setup == nullptr) return;
  // Id 0 is "On". The enabled state of the resolution-time field depends on this flag, but
  // SetValues is not called here; the refresh comes back through the message below.
  Setup->PUROn = PUROnButtons->checkedId() == 0;
  // Without a sender: the main window refreshes this window too.
  SendMessageSetupChange(SetupWhat);
}

void TPileupSubtractForm::NumIterationsEditExit() {
  if (Calc == nullptr) return;
  // The field delivers a floating-point number; ValidNumberOfPUIterations turns it into the count
  // that Calc stores, and SetValues shows that count.
  Calc->NumberofPUIterations = ValidNumberOfPUIterations(NumIterationsEdit->GetNumber());
  SetValues();
  SendMessageSetupChange(this, SetupWhat);
}

// The argument tells the receiver what to do: 1 asks for the calculation, 2, as in
// SubtractButtonClick, for the subtraction.
void TPileupSubtractForm::CalculateButtonClick() { SendMessagePileupCalculate(1); }

void TPileupSubtractForm::SubtractButtonClick() { SendMessagePileupCalculate(2); }

// Nothing is left to store, because the handlers have already written the entries to Setup and
// Calc.
void TPileupSubtractForm::OKButtonClick() { close(); }

void TPileupSubtractForm::CancelButtonClick() {
  // Restores the seven settings saved by showEvent. The message sent afterwards lets the other
  // windows drop the abandoned values as well. A pile-up calculation or subtraction already
  // requested is not taken back here.
  if (Setup && Calc) {
    Setup->TReal = OldTReal;
    Setup->TLive = OldTlive;
    Setup->PulseRiseTime = OldPulseRiseTime;
    Setup->FastTime = OldFastTime;
    Setup->PUROn = OldPUROn;
    Setup->PURTime = OldPURTime;
    Calc->NumberofPUIterations = OldNumIterations;
  }
  SetValues();
  SendMessageSetupChange(this, SetupWhat);
  close();
}

void TPileupSubtractForm::HelpButtonClick() { OpenHelp("PileupSubtractForm", 1); }

void TPileupSubtractForm::showEvent(QShowEvent* Event) {
  // The snapshot for Cancel, taken before the user can edit anything. A further parameter on this
  // form needs a line here and one in CancelButtonClick, or Cancel would leave it changed.
  if (Setup && Calc) {
    OldTReal = Setup->TReal;
    OldTlive = Setup->TLive;
    OldPulseRiseTime = Setup->PulseRiseTime;
    OldFastTime = Setup->FastTime;
    OldPUROn = Setup->PUROn;
    OldPURTime = Setup->PURTime;
    OldNumIterations = Calc->NumberofPUIterations;
  }
  SetValues();
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
