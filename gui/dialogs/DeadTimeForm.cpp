/*
 * Shows and edits the live time and pile-up settings; the rules sit in Logic, and the widgets only
 * display its view. Every click or finished edit passes its value to Logic and then calls
 * SetValues, which redraws all controls, so that the effect of one setting on the others is
 * visible at once. PerformingSetValues marks such a redraw, and the click handlers do nothing
 * while it is set. Each time the program shows the window, Logic takes new copies, and Cancel
 * relies on them.
 */
#include "gui/dialogs/DeadTimeForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Calc.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TDeadTimeForm* DeadTimeForm = nullptr;

// Setup and Calc are dereferenced in the initialiser list, so both must exist before the form is
// created.
TDeadTimeForm::TDeadTimeForm(QWidget* AOwner)
    : TZorvikForm(AOwner), Logic(*::Setup, *::Calc, static_cast<const void*>(this)) {
  DeadTimeForm = this;
  setWindowTitle(QStringLiteral("Live Time and Pile-up"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  DeadTimeCheck = new QCheckBox(QStringLiteral("Apply live time correction"), Client());
  RealTimeLabel = new QLabel(QStringLiteral("Real time (s)"), Client());
  RealTimeEdit = new TNumEdit(Client());
  LiveTimeLabel = new QLabel(QStringLiteral("Live time (s)"), Client());
  LiveTimeEdit = new TNumEdit(Client());

  PileUpCheck = new QCheckBox(QStringLiteral("Calculate pile-up"), Client());
  // Created without text: SetValues takes the label and its hint from the view, as they vary with
  // the state of Logic.
  RiseTimeLabel = new QLabel(Client());
  RiseTimeEdit = new TNumEdit(Client());
  PUROnRadioGroup = new QGroupBox(QStringLiteral("Pile-up rejector"), Client());
  PUROnButtons = new QButtonGroup(this);
  auto* rejector = new QHBoxLayout(PUROnRadioGroup);
  for (const char* item : {"On", "Off"}) {
    auto* button = new QRadioButton(QString::fromUtf8(item), PUROnRadioGroup);
    // The id is the number of buttons added so far, so "On" gets 0 and "Off" gets 1. RejectorClick
    // and the view's RejectorItem use these numbers, so the order of the list matters.
    PUROnButtons->addButton(button, PUROnButtons->buttons().size());
    rejector->addWidget(button);
  }
  rejector->addStretch();
  PURTimeLabel1 = new QLabel(QStringLiteral("Pile-up rejector"), Client());
  PURTimeLabel2 = new QLabel(QStringLiteral("pair-resolution time (\u00b5s)"), Client());
  const QString purHint = QStringLiteral(
      "Pair-resolution time of the pile-up rejector in microseconds. Typical values are 0.3 - "
      "0.5.");
  for (QLabel* label : {PURTimeLabel1, PURTimeLabel2}) label->setToolTip(purHint);
  PURTimeEdit = new TNumEdit(Client());

  // The rise-time label keeps the width of its longer text.
  RiseTimeLabel->setMinimumWidth(RiseTimeLabel->fontMetrics().horizontalAdvance(
                                     QStringLiteral("Fudge time parameter (\u00b5s)")) +
                                 8);
  // Measured in the font of the edit, so the width follows the user's font; all four edits share
  // it and line up.
  const int numberWidth =
      RealTimeEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000000.000")) + 12;
  for (TNumEdit* edit : {RealTimeEdit, LiveTimeEdit, RiseTimeEdit, PURTimeEdit})
    edit->setFixedWidth(numberWidth);

  auto* liveTime = new QGroupBox(QStringLiteral("Live time"), Client());
  // The controls were created as children of Client(); adding them to the layout of this box makes
  // the box their parent. The pile-up box below works the same way.
  auto* times = new QGridLayout(liveTime);
  times->addWidget(DeadTimeCheck, 0, 0, 1, 2);
  times->addWidget(RealTimeLabel, 1, 0);
  times->addWidget(RealTimeEdit, 1, 1);
  times->addWidget(LiveTimeLabel, 2, 0);
  times->addWidget(LiveTimeEdit, 2, 1);
  // Spare width goes to the label column, which keeps the edits aligned at the right edge.
  times->setColumnStretch(0, 1);

  auto* pileUp = new QGroupBox(QStringLiteral("Pile-up"), Client());
  auto* pile = new QGridLayout(pileUp);
  pile->addWidget(PileUpCheck, 0, 0, 1, 2);
  pile->addWidget(RiseTimeLabel, 1, 0);
  pile->addWidget(RiseTimeEdit, 1, 1);
  pile->addWidget(PUROnRadioGroup, 2, 0, 1, 2);
  auto* purLabels = new QVBoxLayout;
  // Without spacing the two labels read as one caption of two lines beside a single edit.
  purLabels->setSpacing(0);
  purLabels->addWidget(PURTimeLabel1);
  purLabels->addWidget(PURTimeLabel2);
  pile->addLayout(purLabels, 3, 0);
  pile->addWidget(PURTimeEdit, 3, 1, Qt::AlignVCenter);
  pile->setColumnStretch(0, 1);

  const TButtonRow closing = AddButtonRow(
      {.OK = QStringLiteral("OK"), .Cancel = QStringLiteral("Cancel"), .OKDefault = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  auto* form = new QVBoxLayout(Client());
  form->addWidget(liveTime);
  form->addWidget(pileUp);
  form->addStretch();
  form->addLayout(buttons);

  // The signal is clicked, not toggled, because setChecked in SetValues emits toggled but not
  // clicked. A redraw therefore does not look like a choice by the user.
  connect(DeadTimeCheck, &QCheckBox::clicked, this, [this] { DeadTimeCheckClick(); });
  connect(PileUpCheck, &QCheckBox::clicked, this, [this] { PileUpCheckClick(); });
  // The edits hand over their number when they are left, so half-typed values do not reach Logic.
  RealTimeEdit->OnExit = [this](TEdit&) { RealTimeEditExit(); };
  LiveTimeEdit->OnExit = [this](TEdit&) { LiveTimeEditExit(); };
  RiseTimeEdit->OnExit = [this](TEdit&) { RiseTimeEditExit(); };
  PURTimeEdit->OnExit = [this](TEdit&) { PURTimeEditExit(); };
  connect(PUROnButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { PUROnRadioGroupClick(Id); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  // The copies are taken here as well as on showing, so Cancel has something to return to from the
  // start. The resize comes last because the size hint depends on the texts that SetValues fills
  // in.
  Logic.TakeCopies();
  SetValues();
  resize(Client()->sizeHint());
}

TDeadTimeForm::~TDeadTimeForm() {
  // The test matters if a second form was created meanwhile: destroying the older one must not
  // clear the pointer to the newer.
  if (DeadTimeForm == this) DeadTimeForm = nullptr;
}

void TDeadTimeForm::SetValues() {
  // The guard lets only one refresh run at a time: a nested call returns at once and leaves the
  // work to the outer one.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TDeadTimeLogic::TView v = Logic.View();
  RealTimeEdit->SetNumber(3, v.TReal);
  LiveTimeEdit->SetNumber(3, v.TLive);
  RiseTimeLabel->setText(QString::fromStdString(v.RiseTimeLabel));
  RiseTimeLabel->setToolTip(QString::fromStdString(v.RiseTimeHint));
  RiseTimeEdit->setToolTip(RiseTimeLabel->toolTip());
  RiseTimeEdit->SetNumber(3, v.RiseTime);
  PURTimeEdit->SetNumber(3, v.PURTime);
  DeadTimeCheck->setChecked(v.LiveTimeChecked);
  PileUpCheck->setChecked(v.PileUpChecked);

  // The pile-up check box is enabled together with the times, not with the pile-up parameters. The
  // casts give the list one common element type, which the loop needs.
  for (QWidget* w : {static_cast<QWidget*>(RealTimeLabel), static_cast<QWidget*>(RealTimeEdit),
                     static_cast<QWidget*>(LiveTimeLabel), static_cast<QWidget*>(LiveTimeEdit),
                     static_cast<QWidget*>(PileUpCheck)})
    w->setEnabled(v.TimesEnabled);
  for (QWidget* w : {static_cast<QWidget*>(RiseTimeLabel), static_cast<QWidget*>(RiseTimeEdit)})
    w->setEnabled(v.RiseTimeEnabled);
  // RejectorItem must be 0 or 1; for another id button() returns null, which would be dereferenced
  // here.
  PUROnButtons->button(v.RejectorItem)->setChecked(true);
  PUROnRadioGroup->setEnabled(v.RejectorEnabled);
  for (QWidget* w : {static_cast<QWidget*>(PURTimeLabel1), static_cast<QWidget*>(PURTimeLabel2),
                     static_cast<QWidget*>(PURTimeEdit)})
    w->setEnabled(v.PURTimeEnabled);
}

void TDeadTimeForm::DeadTimeCheckClick() {
  if (PerformingSetValues) return;
  Logic.LiveTimeClick(DeadTimeCheck->isChecked());
  SetValues();
}

void TDeadTimeForm::PileUpCheckClick() {
  if (PerformingSetValues) return;
  Logic.PileUpClick(PileUpCheck->isChecked());
  SetValues();
}

void TDeadTimeForm::RealTimeEditExit() {
  // SetValues writes the number back from Logic, so the edit ends up showing the value in force,
  // not necessarily the text typed. The other three edits follow the same pattern.
  Logic.RealTimeExit(RealTimeEdit->GetNumber());
  SetValues();
}

void TDeadTimeForm::LiveTimeEditExit() {
  Logic.LiveTimeExit(LiveTimeEdit->GetNumber());
  SetValues();
}

void TDeadTimeForm::RiseTimeEditExit() {
  Logic.RiseTimeExit(RiseTimeEdit->GetNumber());
  SetValues();
}

void TDeadTimeForm::PURTimeEditExit() {
  Logic.PURTimeExit(PURTimeEdit->GetNumber());
  SetValues();
}

void TDeadTimeForm::PUROnRadioGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.RejectorClick(Item);
  SetValues();
}

// Nothing is left to apply, as each handler has already passed its value to Logic.
void TDeadTimeForm::OKButtonClick() { close(); }

void TDeadTimeForm::CancelButtonClick() {
  // Restoring comes before the refresh; the other way round the widgets would keep showing the
  // discarded values.
  Logic.Cancel();
  SetValues();
  close();
}

void TDeadTimeForm::HelpButtonClick() { OpenHelp("DeadTimeForm", 1); }

void TDeadTimeForm::showEvent(QShowEvent* Event) {
  // Shown by the program, not restored from an icon.
  if (!Event->spontaneous()) {
    // Taking copies on a restore from an icon as well would replace the starting values with
    // half-finished changes, and Cancel could no longer undo them.
    Logic.TakeCopies();
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
