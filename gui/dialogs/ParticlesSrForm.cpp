/*
 * Works out particles times solid angle from three inputs and keeps the result for the
 * experimental setup. Input changes lead to SetValues, which reads the widgets, rewrites their
 * text in uniform form and stores the accepted angle and the result in members. Add and Delete go
 * through SetValues first, then write the changed list of angles to its file and reload the box
 * from that file. Update passes on the stored result and announces a setup change.
 */
#include "gui/dialogs/ParticlesSrForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/NumEdit.h"
#include "core/StringUtils.h"
#include "gui/dialogs/SmallCalculators.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TParticlesSrForm* ParticlesSrForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TParticlesSrForm::TParticlesSrForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  ParticlesSrForm = this;
  setObjectName(QStringLiteral("ParticlesSrForm"));
  setWindowTitle(QStringLiteral("Calculation of Particles*sr"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  ChargeStateCombo = new QComboBox(Client());
  // The item index is the charge state minus 1: index 0 stands for charge state 1, and SetValues
  // adds the 1 back.
  for (int n = 1; n <= 100; ++n) ChargeStateCombo->addItem(Q(ChargeStateName(n)));
  ChargeStateCombo->setCurrentIndex(0);
  ChargeEdit = new TNumEdit(Client());
  ChargeEdit->SetNumber(0, 0);
  SolidAngleCombo = new QComboBox(Client());
  SolidAngleCombo->setEditable(true);
  // Return would otherwise append the typed text to the box, while its items are meant to mirror
  // the file read by ReadData.
  SolidAngleCombo->setInsertPolicy(QComboBox::NoInsert);
  SolidAngleCombo->setEditText(QStringLiteral("1"));
  SolidAngleCombo->setToolTip(
      QStringLiteral("Type in a solid angle, or select a predefined solid angle from the list."));
  SolidAngleCombo->lineEdit()->installEventFilter(this);
  AddButton = new QPushButton(QStringLiteral("Add"), Client());
  AddButton->setToolTip(
      QStringLiteral("Save the current solid angle to the list of predefined solid angles."));
  DeleteButton = new QPushButton(QStringLiteral("Delete"), Client());
  DeleteButton->setToolTip(
      QStringLiteral("Delete the current solid angle from the list of predefined solid angles."));
  ResultEdit = new QLineEdit(Client());
  ResultEdit->setReadOnly(true);
  ResultEdit->setAlignment(Qt::AlignRight);
  QFont bold = ResultEdit->font();
  bold.setBold(true);
  ResultEdit->setFont(bold);
  UpdateButton = new QPushButton(QStringLiteral("Update"), Client());
  UpdateButton->setToolTip(QStringLiteral("Update Particles*sr in Setup:Experiment..."));

  const int width =
      ChargeEdit->fontMetrics().horizontalAdvance(QStringLiteral("0.0000E+0000")) + 24;
  for (QWidget* w : {static_cast<QWidget*>(ChargeStateCombo), static_cast<QWidget*>(ChargeEdit),
                     static_cast<QWidget*>(SolidAngleCombo), static_cast<QWidget*>(ResultEdit)})
    w->setFixedWidth(width);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Charge state"), Client()), 0, 0);
  grid->addWidget(ChargeStateCombo, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Collected charge (\u00B5C)"), Client()), 1, 0);
  grid->addWidget(ChargeEdit, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Detector solid angle (msr)"), Client()), 2, 0);
  grid->addWidget(SolidAngleCombo, 2, 1);
  grid->addWidget(AddButton, 2, 2);
  grid->addWidget(DeleteButton, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("Particles*sr:"), Client()), 3, 0);
  grid->addWidget(ResultEdit, 3, 1);
  grid->addWidget(UpdateButton, 3, 2, 1, 2);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(grid);
  form->addStretch();

  ChargeEdit->OnExit = [this](TEdit&) { SetValues(); };
  // The activated signal is sent for a choice by the user only, so the clear and addItem calls of
  // ReadData do not start a calculation.
  connect(ChargeStateCombo, QOverload<int>::of(&QComboBox::activated), this,
          [this] { SetValues(); });
  connect(SolidAngleCombo, QOverload<int>::of(&QComboBox::activated), this,
          [this] { SetValues(); });
  connect(SolidAngleCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { SetValues(); });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(UpdateButton, &QPushButton::clicked, this, [this] { UpdateButtonClick(); });

  ReadData();
  ResultEdit->setText(QStringLiteral("0"));
  SetValues();
  resize(Client()->sizeHint());
}

TParticlesSrForm::~TParticlesSrForm() {
  // The constructor overwrites the global pointer, so an older form must not clear it once a newer
  // one has taken over.
  if (ParticlesSrForm == this) ParticlesSrForm = nullptr;
}

void TParticlesSrForm::SetValues() {
  // Writing the fields below can set off handlers that call SetValues again; the guard ends such a
  // nested call at once.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const int n = ChargeStateCombo->currentIndex() + 1;
  const double q = ChargeEdit->GetNumber();
  ChargeEdit->SetNumber(3, q);

  std::string text = SolidAngleCombo->currentText().toStdString();
  // The text is parsed only if it differs from the display of the accepted angle. An untouched
  // field thus keeps the full precision of FSolidAngle instead of taking over its shortened
  // display.
  if (text != FloatToStrX(3, FSolidAngle)) {
    // Starts from the accepted angle, so that angle survives if GetNumberX leaves value alone.
    double value = FSolidAngle;
    GetNumberX(text, FSolidAngleComboOldText, value, FSolidAngle);
    FSolidAngle = value;
  }
  // The box works in msr and the calculation in sr: an entry of 5 gives omega = 0.005, and the
  // display multiplies by 1000 to show 5 again.
  const double omega = FSolidAngle * 0.001;
  SolidAngleCombo->setEditText(Q(FloatToStrX(3, omega * 1000)));

  FParticlesSr = ParticlesTimesSr(q, n, omega);
  ResultEdit->setText(Q(FloatToStrX(4, FParticlesSr)));
}

void TParticlesSrForm::ReadData() {
  FSolidAngles = ReadSolidAngles(SolidAnglesFileName());
  // Clearing an editable box also empties its text, and the first item added would become the
  // current one. The text is therefore saved here and put back after filling.
  const QString text = SolidAngleCombo->currentText();
  SolidAngleCombo->clear();
  for (double value : FSolidAngles) SolidAngleCombo->addItem(Q(FloatToStrX(3, value)));
  SolidAngleCombo->setEditText(text);
}

void TParticlesSrForm::AddButtonClick() {
  // Brings FSolidAngle in line with the text in the box before it is added to the list.
  SetValues();
  WriteSolidAngles(SolidAnglesFileName(), WithSolidAngle(FSolidAngles, FSolidAngle));
  ReadData();
}

void TParticlesSrForm::DeleteButtonClick() {
  SetValues();
  WriteSolidAngles(SolidAnglesFileName(), WithoutSolidAngle(FSolidAngles, FSolidAngle));
  ReadData();
}

void TParticlesSrForm::UpdateButtonClick() {
  // Takes the result of the last SetValues without calculating again.
  if (Setup) Setup->NdO = FParticlesSr;
  SendMessageSetupChange(this, 0);
}

void TParticlesSrForm::showEvent(QShowEvent* Event) {
  SetValues();
  TZorvikForm::showEvent(Event);
}

bool TParticlesSrForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == SolidAngleCombo->lineEdit() && Event->type() == QEvent::KeyPress) {
    // Return and the keypad's Enter accept the typed angle. Returning true consumes the key, so it
    // does not travel on to the line edit or a default button.
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      SetValues();
      return true;
    }
  }
  return TZorvikForm::eventFilter(Watched, Event);
}

}  // namespace zorvik::gui
