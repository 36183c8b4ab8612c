/*
 * Computes the exit angle from the two angle edits and the chosen geometry. Leaving an edit,
 * clicking a geometry, showing the window and SetAlphaTheta all end in SetValues, which reads the
 * edits in degrees, calculates in radians and keeps the result in FBeta. The Update button passes
 * that stored value to the setup and does not calculate again, so each change of input has to go
 * through SetValues first.
 */
#include "gui/dialogs/BetaForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <numbers>

#include "gui/dialogs/HelpHook.h"
#include "gui/dialogs/SmallCalculators.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TBetaForm* BetaForm = nullptr;

namespace {

// Multiplying by this turns degrees into radians and dividing turns them back: 165 * Deg is about
// 2.880 rad.
constexpr double Deg = std::numbers::pi / 180;

}  // namespace

TBetaForm::TBetaForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  BetaForm = this;
  setObjectName(QStringLiteral("BetaForm"));
  setWindowTitle(QStringLiteral("Calculation of Beta"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  GeometryGroup = new QGroupBox(QStringLiteral("Geometry"), Client());
  GeometryButtons = new QButtonGroup(this);
  auto* items = new QVBoxLayout(GeometryGroup);
  for (const char* item : {"IBM 1", "IBM 2", "Cornell"}) {
    auto* button = new QRadioButton(QString::fromLatin1(item), GeometryGroup);
    // The id is the number of buttons already in the group, so the items get 0, 1 and 2 in list
    // order. SetValues passes this id to BetaGeometryOfItem, so the order of the names matters.
    GeometryButtons->addButton(button, GeometryButtons->buttons().size());
    items->addWidget(button);
  }
  // One button has to be checked before the first SetValues, because checkedId() is -1 while none
  // is.
  GeometryButtons->button(0)->setChecked(true);

  AlphaEdit = new TNumEdit(Client());
  ThetaEdit = new TNumEdit(Client());
  BetaEdit = new TNumEdit(Client());
  BetaEdit->setReadOnly(true);
  QFont bold = BetaEdit->font();
  bold.setBold(true);
  BetaEdit->setFont(bold);
  const int width = AlphaEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 16;
  for (TNumEdit* edit : {AlphaEdit, ThetaEdit, BetaEdit}) edit->setFixedWidth(width);
  AlphaEdit->SetNumber(0, 0);
  ThetaEdit->SetNumber(0, 165);
  // For normal incidence and 165 degrees scattering the exit angle is 180 - 165 = 15.
  BetaEdit->SetNumber(0, 15);

  UpdateButton = new QPushButton(QStringLiteral("Update"), Client());
  UpdateButton->setToolTip(QStringLiteral("Update exit angle Beta in Setup:Experiment..."));
  HelpButton = new QPushButton(QStringLiteral("Help"), Client());

  auto* angles = new QGridLayout;
  angles->addWidget(new QLabel(QString::fromUtf8("Incident angle \u03B1 (deg)"), Client()), 0, 0);
  angles->addWidget(AlphaEdit, 0, 1);
  angles->addWidget(new QLabel(QString::fromUtf8("Scattering angle \u03B8 (deg)"), Client()), 1, 0);
  angles->addWidget(ThetaEdit, 1, 1);
  angles->addWidget(new QLabel(QString::fromUtf8("Exit angle \u03B2 (deg)"), Client()), 2, 0);
  angles->addWidget(BetaEdit, 2, 1);
  angles->setRowStretch(3, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(GeometryGroup);
  top->addLayout(angles);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(UpdateButton);
  buttons->addWidget(HelpButton);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(top);
  form->addLayout(buttons);

  AlphaEdit->OnExit = [this](TEdit&) { SetValues(); };
  ThetaEdit->OnExit = [this](TEdit&) { SetValues(); };
  connect(GeometryButtons, &QButtonGroup::idClicked, this, [this] { GeometryGroupClick(); });
  connect(UpdateButton, &QPushButton::clicked, this, [this] { UpdateButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  // FBeta is still 0 here; this gives it a calculated value before Update can be clicked.
  SetValues();
  resize(Client()->sizeHint());
}

TBetaForm::~TBetaForm() {
  // A form created later takes over the global pointer, and destroying an older one must not clear
  // it.
  if (BetaForm == this) BetaForm = nullptr;
}

void TBetaForm::SetValues() {
  // The guard refuses entry while a pass is already running, so a handler triggered by the writes
  // below cannot start a second one.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const double alpha = AlphaEdit->GetNumber() * Deg;
  const double theta = ThetaEdit->GetNumber() * Deg;
  FBeta = CalculateBeta(alpha, theta, BetaGeometryOfItem(GeometryButtons->checkedId()));
  AlphaEdit->SetNumber(2, alpha / Deg);
  BetaEdit->SetNumber(2, FBeta / Deg);
  ThetaEdit->SetNumber(2, theta / Deg);
}

// The angles travel through the edits: SetValues reads them back from there, so both must be
// written before it is called.
void TBetaForm::SetAlphaTheta(double Alpha, double Theta) {
  AlphaEdit->SetNumber(2, Alpha / Deg);
  ThetaEdit->SetNumber(2, Theta / Deg);
  SetValues();
}

void TBetaForm::GeometryGroupClick() {
  if (PerformingSetValues) return;
  SetValues();
}

void TBetaForm::UpdateButtonClick() {
  // The setup is changed before the message goes out, so that receivers find the new angle. The
  // message is sent even when there is no setup.
  if (Setup) Setup->SetBeta(FBeta);
  SendMessageSetupChange(this, 0);
}

void TBetaForm::HelpButtonClick() { OpenHelp("BetaForm", 1); }

void TBetaForm::showEvent(QShowEvent* Event) {
  // Recalculates before the base class handles the event, so the window appears with current
  // numbers.
  SetValues();
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
