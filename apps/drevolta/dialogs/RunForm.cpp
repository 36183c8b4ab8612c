/*
 * Provides four dialogs that ask for the energy, angles, depth and grids of a resolution
 * calculation. TRunForm supplies the geometry buttons, the number fields and the Calculate and
 * Cancel buttons; each derived form arranges them and has its own SetValues. A number travels from
 * the field's exit handler into the model or an interval, and SetValues then shows everything
 * again. Model.Setup has to be set before the dialog is shown: showEvent remembers the state at
 * opening, and Cancel or the close box restores it.
 */
#include "apps/drevolta/dialogs/RunForm.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/MessagePresenter.h"

namespace zorvik::drevolta {

namespace pf = zorvik::platform;
using gui::TNumEdit;

namespace {

// The form layout installs itself on its parent g, which is where AddRow finds it again.
QGroupBox* Group(const char* Caption, QWidget* Parent) {
  auto* g = new QGroupBox(QString::fromUtf8(Caption), Parent);
  new QFormLayout(g);
  return g;
}

// The cast is unchecked, so G must come from Group.
void AddRow(QGroupBox* G, const char* Label, QWidget* Field) {
  static_cast<QFormLayout*>(G->layout())->addRow(QString::fromUtf8(Label), Field);
}

// From, To and Number of steps of a grid in a group of their own.
QGroupBox* IntervalGroup(const char* Caption, QWidget* Parent, TNumEdit* Min, TNumEdit* Max,
                         TNumEdit* Steps) {
  QGroupBox* g = Group(Caption, Parent);
  // The fields were created as children of the outer group; adding them to this layout moves them
  // into the inner one.
  AddRow(g, "From", Min);
  AddRow(g, "To", Max);
  AddRow(g, "Number of steps", Steps);
  return g;
}

// Goes one way only, from the interval to the fields; the way back is the exit handler of each
// field.
void ShowInterval(const TIntervalStep& I, TNumEdit* Min, TNumEdit* Max, TNumEdit* Steps) {
  Min->SetNumber(2, I.FMin);
  Max->SetNumber(2, I.FMax);
  Steps->SetNumber(0, I.FNumSteps);
}

}  // namespace

// The model knows its kind before a derived constructor runs, which MakeGeometryGroup needs when
// it asks for OffersGeneral.
TRunForm::TRunForm(TRunKind Kind, const char* Caption, QWidget* AOwner)
    : TZorvikForm(AOwner), Model(Kind) {
  setWindowTitle(QString::fromUtf8(Caption));
  setWindowFlag(Qt::Dialog);
  QFont f("Segoe UI");
  f.setPointSize(9);
  setFont(f);
}

// The button is chosen from Model.Geometry and not from Remembered, so what the model made of the
// value is what shows.
void TRunForm::SetGeometry(int Remembered) {
  Model.ShowGeometry(Remembered);
  ShowGeometryOf();
}

// An id without a button, such as 2 where General is not offered, leaves the buttons as they are.
// Needs MakeGeometryGroup to have run, as GeometryButtons is created there.
void TRunForm::ShowGeometryOf() {
  if (QAbstractButton* b = GeometryButtons->button(Model.Geometry)) b->setChecked(true);
}

QGroupBox* TRunForm::MakeGeometryGroup(QWidget* Parent) {
  GeometryGroup = new QGroupBox(QStringLiteral("Geometry"), Parent);
  GeometryButtons = new QButtonGroup(GeometryGroup);
  auto* row = new QHBoxLayout(GeometryGroup);
  const char* names[] = {"IBM", "Cornell", "General"};
  const int n = Model.OffersGeneral() ? 3 : 2;
  // The button id is the index in names and also the value kept in Model.Geometry: 0 IBM, 1
  // Cornell, 2 General.
  for (int i = 0; i < n; ++i) {
    auto* b = new QRadioButton(names[i], GeometryGroup);
    GeometryButtons->addButton(b, i);
    row->addWidget(b);
  }
  ShowGeometryOf();
  // idClicked comes from the user's clicks and not from setChecked, so ShowGeometryOf does not set
  // this handler off.
  connect(GeometryButtons, &QButtonGroup::idClicked, this, [this](int Id) {
    if (PerformingSetValues) return;
    Model.Geometry = Id;
    SetValues();
  });
  return GeometryGroup;
}

// Makes a field whose number goes to Exit when the field is left. SetValues, the one of the
// derived form, follows at once, so the field shows the value as stored and dependent fields are
// brought up to date.
TNumEdit* TRunForm::MakeEdit(QWidget* Parent, std::function<void(double)> Exit) {
  auto* e = new TNumEdit(Parent);
  e->setMinimumWidth(110);
  e->OnExit = [this, e, Exit](gui::TEdit&) {
    // While SetValues is filling the fields, nothing is written back to the model.
    if (PerformingSetValues) return;
    Exit(e->GetNumber());
    SetValues();
  };
  return e;
}

QWidget* TRunForm::MakeButtons() {
  auto* w = new QWidget(Client());
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch();
  CalculateButton = new QPushButton(QStringLiteral("C&alculate"), w);
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), w);
  row->addWidget(CalculateButton);
  row->addWidget(CancelButton);
  SetDefaultButton(CalculateButton);
  SetCancelButton(CancelButton);
  // Only the result is set, since the exit handlers have already stored the numbers.
  connect(CalculateButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    // The old values are back before the result ends the dialog.
    Model.RestoreInitial();
    SetModalResult(pf::mrCancel);
  });
  return w;
}

void TRunForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // A spontaneous event comes from the window system, for example when a minimised window is
  // restored. Remembering again then would replace the opening state by half-edited values, and
  // Cancel would return to those.
  if (Event->spontaneous() || !Model.Setup) return;
  Model.Remember();
  SetValues();
}

// The close box leaves the dialog as Cancel does.
void TRunForm::closeEvent(QCloseEvent* Event) {
  // With Calculate the result is already mrOk and the new values stay; with Cancel they have been
  // restored before. Only a close without either button still has mrNone.
  if (ModalResult() == pf::mrNone) Model.RestoreInitial();
  TZorvikForm::closeEvent(Event);
}

// --- Function of depth -------------------------------------------------------

TDepthForm::TDepthForm(QWidget* AOwner) : TRunForm(TRunKind::Depth, "Function of Depth", AOwner) {
  setObjectName("DepthForm");
  auto* layout = new QVBoxLayout(Client());
  QGroupBox* g = Group("Resolution as Function of Depth", Client());
  EnergyEdit = MakeEdit(g, [this](double v) { Model.EnergyExit(v); });
  AlphaEdit = MakeEdit(g, [this](double v) { Model.AlphaExit(v); });
  BetaEdit = MakeEdit(g, [this](double v) { Model.BetaExit(v); });
  AddRow(g, "Energy (keV)", EnergyEdit);
  AddRow(g, "Incident Angle α (Deg)", AlphaEdit);
  // A row with a single widget takes the full width of the form, label column included.
  static_cast<QFormLayout*>(g->layout())->addRow(MakeGeometryGroup(g));
  AddRow(g, "Exit Angle β (Deg)", BetaEdit);
  layout->addWidget(g);
  layout->addWidget(MakeButtons());
}

void TDepthForm::SetValues() {
  gui::TPerformingSetValues guard(PerformingSetValues);
  // Stops a nested call, and also a call before a setup is assigned, when there is nothing to
  // show.
  if (!guard || !Model.Setup) return;
  ShowGeometryOf();
  const TRunDialogModel::TShown s = Model.Shown();
  EnergyEdit->SetNumber(2, s.Energy);
  AlphaEdit->SetNumber(2, s.Alpha);
  BetaEdit->SetNumber(2, s.Beta);
  // The model decides whether the exit angle can be typed. Choosing another geometry calls
  // SetValues, so the field is switched at once.
  BetaEdit->setEnabled(s.BetaEnabled);
}

// --- Function of angle -------------------------------------------------------

TAngleForm::TAngleForm(QWidget* AOwner) : TRunForm(TRunKind::Angle, "Function of Angle", AOwner) {
  setObjectName("AngleForm");
  auto* layout = new QVBoxLayout(Client());
  QGroupBox* g = Group("Resolution as Function of Angle", Client());
  EnergyEdit = MakeEdit(g, [this](double v) { Model.EnergyExit(v); });
  AddRow(g, "Energy (keV)", EnergyEdit);
  // The interval handlers are static and change AlphaInterval directly. SetValues then shows all
  // three numbers of the interval again, not just the one typed.
  AlphaMinEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MinExit(AlphaInterval, v); });
  AlphaMaxEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MaxExit(AlphaInterval, v); });
  AlphaStepEdit = MakeEdit(g, [this](double v) { TRunDialogModel::StepsExit(AlphaInterval, v); });
  static_cast<QFormLayout*>(g->layout())
      ->addRow(
          IntervalGroup("Incident Angle α (Deg)", g, AlphaMinEdit, AlphaMaxEdit, AlphaStepEdit));
  static_cast<QFormLayout*>(g->layout())->addRow(MakeGeometryGroup(g));
  DepthEdit = MakeEdit(g, [this](double v) { Model.DepthExit(v); });
  AddRow(g, "Depth (10¹⁵ atoms/cm²)", DepthEdit);
  layout->addWidget(g);
  layout->addWidget(MakeButtons());
}

void TAngleForm::SetValues() {
  gui::TPerformingSetValues guard(PerformingSetValues);
  if (!guard || !Model.Setup) return;
  ShowGeometryOf();
  // Read straight from the setup; this form has no single incident angle or exit angle, so it does
  // not need Shown().
  EnergyEdit->SetNumber(2, Model.Setup->GetEnergy());
  ShowInterval(AlphaInterval, AlphaMinEdit, AlphaMaxEdit, AlphaStepEdit);
  DepthEdit->SetNumber(3, D);
}

// --- Function of energy ------------------------------------------------------

TEnergyForm::TEnergyForm(QWidget* AOwner)
    : TRunForm(TRunKind::Energy, "Function of Energy", AOwner) {
  setObjectName("EnergyForm");
  auto* layout = new QVBoxLayout(Client());
  QGroupBox* g = Group("Resolution as Function of Energy", Client());
  // The energy is a grid here, so its three fields write to EnergyInterval instead of calling
  // EnergyExit.
  EMinEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MinExit(EnergyInterval, v); });
  EMaxEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MaxExit(EnergyInterval, v); });
  EStepEdit = MakeEdit(g, [this](double v) { TRunDialogModel::StepsExit(EnergyInterval, v); });
  static_cast<QFormLayout*>(g->layout())
      ->addRow(IntervalGroup("Incident Energy (keV)", g, EMinEdit, EMaxEdit, EStepEdit));
  AlphaEdit = MakeEdit(g, [this](double v) { Model.AlphaExit(v); });
  AddRow(g, "Incident Angle α (Deg)", AlphaEdit);
  static_cast<QFormLayout*>(g->layout())->addRow(MakeGeometryGroup(g));
  BetaEdit = MakeEdit(g, [this](double v) { Model.BetaExit(v); });
  AddRow(g, "Exit Angle β (Deg)", BetaEdit);
  DepthEdit = MakeEdit(g, [this](double v) { Model.DepthExit(v); });
  AddRow(g, "Depth (10¹⁵ atoms/cm²)", DepthEdit);
  layout->addWidget(g);
  layout->addWidget(MakeButtons());
}

void TEnergyForm::SetValues() {
  gui::TPerformingSetValues guard(PerformingSetValues);
  if (!guard || !Model.Setup) return;
  ShowGeometryOf();
  ShowInterval(EnergyInterval, EMinEdit, EMaxEdit, EStepEdit);
  // Only the angles are used from Shown(); the energies have come from the interval above.
  const TRunDialogModel::TShown s = Model.Shown();
  AlphaEdit->SetNumber(2, s.Alpha);
  BetaEdit->SetNumber(2, s.Beta);
  BetaEdit->setEnabled(s.BetaEnabled);
  DepthEdit->SetNumber(3, D);
}

// --- Function of energy and angle ------------------------------------------

TAngleEnergyForm::TAngleEnergyForm(QWidget* AOwner)
    : TRunForm(TRunKind::AngleEnergy, "Function of Energy and Angle", AOwner) {
  setObjectName("AngleEnergyForm");
  auto* layout = new QVBoxLayout(Client());
  QGroupBox* g = Group("Resolution as Funct. of Energy/Angle", Client());
  EMinEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MinExit(EnergyInterval, v); });
  EMaxEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MaxExit(EnergyInterval, v); });
  EStepEdit = MakeEdit(g, [this](double v) { TRunDialogModel::StepsExit(EnergyInterval, v); });
  AlphaMinEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MinExit(AlphaInterval, v); });
  AlphaMaxEdit = MakeEdit(g, [this](double v) { TRunDialogModel::MaxExit(AlphaInterval, v); });
  AlphaStepEdit = MakeEdit(g, [this](double v) { TRunDialogModel::StepsExit(AlphaInterval, v); });
  // Puts the two grids side by side. The layout has no parent until addRow below hands it to the
  // form layout.
  auto* grids = new QHBoxLayout;
  grids->addWidget(IntervalGroup("Incident Energy (keV)", g, EMinEdit, EMaxEdit, EStepEdit));
  grids->addWidget(
      IntervalGroup("Incident Angle α (deg)", g, AlphaMinEdit, AlphaMaxEdit, AlphaStepEdit));
  static_cast<QFormLayout*>(g->layout())->addRow(grids);
  static_cast<QFormLayout*>(g->layout())->addRow(MakeGeometryGroup(g));
  DepthEdit = MakeEdit(g, [this](double v) { Model.DepthExit(v); });
  AddRow(g, "Depth (10¹⁵ atoms/cm²)", DepthEdit);
  layout->addWidget(g);
  layout->addWidget(MakeButtons());
}

// Both energy and incident angle are shown as intervals, and there is no exit angle field to
// enable or disable.
void TAngleEnergyForm::SetValues() {
  gui::TPerformingSetValues guard(PerformingSetValues);
  if (!guard || !Model.Setup) return;
  ShowGeometryOf();
  ShowInterval(EnergyInterval, EMinEdit, EMaxEdit, EStepEdit);
  ShowInterval(AlphaInterval, AlphaMinEdit, AlphaMaxEdit, AlphaStepEdit);
  DepthEdit->SetNumber(3, D);
}

}  // namespace zorvik::drevolta
