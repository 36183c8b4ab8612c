/*
 * Builds the detector geometry window and carries values both ways between its controls and Logic,
 * which is bound to the global Setup and Calc. Leaving an edit or clicking a choice hands that
 * control's value to Logic, and SetValues then rewrites the controls from Logic.View(), so the
 * effect on labels, visibility and enabled state shows at once. PerformingSetValues is set during
 * the rewrite, and the click handlers return while it is. Changes go to Logic as they are made, so
 * OK just closes and Cancel needs the copies that are taken at construction and each time the
 * program shows the window.
 */
#include "gui/dialogs/GeometryForm.h"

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

TGeometryForm* GeometryForm = nullptr;

namespace {

// A group of radio buttons with the items' indices as ids.
QButtonGroup* RadioItems(QGroupBox* Group, std::initializer_list<const char*> Items,
                         QObject* Owner) {
  // The button group is no widget, so Owner keeps it alive; the radio buttons and their layout
  // belong to the group box.
  auto* buttons = new QButtonGroup(Owner);
  auto* layout = new QVBoxLayout(Group);
  for (const char* item : Items) {
    auto* button = new QRadioButton(QString::fromUtf8(item), Group);
    // The size is read before the button joins, so the ids run 0, 1, 2 in the order of Items:
    // "IBM" gets 0, "Cornell" 1 and "General" 2. The click handlers and the View items use these
    // numbers, so reordering the texts changes what a stored choice selects.
    buttons->addButton(button, buttons->buttons().size());
    layout->addWidget(button);
  }
  return buttons;
}

}  // namespace

// Setup and Calc are dereferenced in the initializer list, so both globals must exist before the
// form is created. The last argument passes the form as a plain address.
TGeometryForm::TGeometryForm(QWidget* AOwner)
    : TZorvikForm(AOwner), Logic(*::Setup, *::Calc, static_cast<const void*>(this)) {
  GeometryForm = this;
  setWindowTitle(QStringLiteral("Detector Geometry"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  GeometricalStragglingCheck =
      new QCheckBox(QStringLiteral("Calculate geometrical straggling"), Client());

  BeamShapeGroup = new QGroupBox(QStringLiteral("Shape of incident beam"), Client());
  BeamShapeButtons = RadioItems(BeamShapeGroup, {"Circular", "Rectangular"}, this);
  BeamWidthLabel = new QLabel(Client());
  BeamWidthLabel->setToolTip(QStringLiteral(
      "Width D of the incident beam in mm.\r\nNote that the beam spot size on the sample is "
      "D/cos(Alpha)."));
  BeamWidthEdit = new TNumEdit(Client());
  BeamHeightLabel = new QLabel(Client());
  BeamHeightEdit = new TNumEdit(Client());

  ApertureShapeGroup = new QGroupBox(QStringLiteral("Shape of detector aperture"), Client());
  ApertureShapeGroup->setToolTip(QStringLiteral(
      "Shape of the detector aperture.\r\nUse rectangular also for long narrow slits."));
  ApertureShapeButtons = RadioItems(ApertureShapeGroup, {"Circular", "Rectangular"}, this);
  ApertureWidthLabel = new QLabel(Client());
  ApertureWidthEdit = new TNumEdit(Client());
  ApertureHeightLabel = new QLabel(Client());
  ApertureHeightEdit = new TNumEdit(Client());

  DistanceLabel = new QLabel(QStringLiteral("Distance sample -\ndetector aperture (mm)"), Client());
  DistanceEdit = new TNumEdit(Client());

  DetectorPositionGroup = new QGroupBox(QStringLiteral("Detector position"), Client());
  DetectorPositionGroup->setToolTip(QStringLiteral(
      "Position of detector. This control is only available if the detector position is "
      "ambiguous."));
  DetectorPositionButtons = RadioItems(DetectorPositionGroup, {"IBM", "Cornell", "General"}, this);

  // The labels keep the width of their longest text, so that the window
  // does not change its size with the shapes.
  const int labelWidth = BeamWidthLabel->fontMetrics().horizontalAdvance(
                             QStringLiteral("Diameter of detector aperture (mm)")) +
                         8;
  for (QLabel* label : {BeamWidthLabel, BeamHeightLabel, ApertureWidthLabel, ApertureHeightLabel})
    label->setMinimumWidth(labelWidth);
  // Room for six digits, the point and two decimals, plus 12 pixels. The five edits share it so
  // that their column lines up.
  const int numberWidth =
      BeamWidthEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) + 12;
  for (TNumEdit* edit :
       {BeamWidthEdit, BeamHeightEdit, ApertureWidthEdit, ApertureHeightEdit, DistanceEdit})
    edit->setFixedWidth(numberWidth);

  // Each shape group spans two grid rows beside its own width and height: rows 0 and 1 for the
  // beam, 2 and 3 for the aperture. Row 4 holds the distance, and the position group fills column
  // 0 of rows 4 and 5.
  auto* sizes = new QGridLayout;
  sizes->addWidget(BeamShapeGroup, 0, 0, 2, 1);
  sizes->addWidget(BeamWidthLabel, 0, 1);
  sizes->addWidget(BeamWidthEdit, 0, 2);
  sizes->addWidget(BeamHeightLabel, 1, 1);
  sizes->addWidget(BeamHeightEdit, 1, 2);
  sizes->addWidget(ApertureShapeGroup, 2, 0, 2, 1);
  sizes->addWidget(ApertureWidthLabel, 2, 1);
  sizes->addWidget(ApertureWidthEdit, 2, 2);
  sizes->addWidget(ApertureHeightLabel, 3, 1);
  sizes->addWidget(ApertureHeightEdit, 3, 2);
  sizes->addWidget(DistanceLabel, 4, 1);
  sizes->addWidget(DistanceEdit, 4, 2);
  sizes->addWidget(DetectorPositionGroup, 4, 0, 2, 1);
  // Row 5 holds no edit, so it can take the spare height without pulling the size rows apart.
  sizes->setRowStretch(5, 1);
  // Rows keep their height while an edit is hidden.
  const int rowHeight = BeamWidthEdit->sizeHint().height();
  for (int row = 0; row < 4; ++row) sizes->setRowMinimumHeight(row, rowHeight);

  const TButtonRow closing = AddButtonRow(
      {.OK = QStringLiteral("OK"), .Cancel = QStringLiteral("Cancel"), .OKDefault = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  auto* form = new QVBoxLayout(Client());
  form->addWidget(GeometricalStragglingCheck);
  form->addLayout(sizes);
  form->addStretch();
  form->addLayout(buttons);

  // Each hook is bound to one edit, so the TEdit argument is not needed to find the sender.
  BeamWidthEdit->OnExit = [this](TEdit&) { BeamWidthEditExit(); };
  BeamHeightEdit->OnExit = [this](TEdit&) { BeamHeightEditExit(); };
  ApertureWidthEdit->OnExit = [this](TEdit&) { ApertureWidthEditExit(); };
  ApertureHeightEdit->OnExit = [this](TEdit&) { ApertureHeightEditExit(); };
  DistanceEdit->OnExit = [this](TEdit&) { DistanceEditExit(); };
  // idClicked comes from a click and not from setChecked, so SetValues can select buttons without
  // calling these handlers.
  connect(BeamShapeButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { BeamShapeGroupClick(Id); });
  connect(ApertureShapeButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { ApertureShapeGroupClick(Id); });
  connect(DetectorPositionButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { DetectorPositionGroupClick(Id); });
  // clicked rather than toggled, since toggled would also fire when SetValues sets the box.
  connect(GeometricalStragglingCheck, &QCheckBox::clicked, this,
          [this] { GeometricalStragglingCheckClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  // These come last because SetValues touches nearly all the controls made above, and the window
  // is sized after the labels have their texts.
  Logic.TakeCopies();
  SetValues();
  resize(Client()->sizeHint());
}

TGeometryForm::~TGeometryForm() {
  // A form created later takes over the global pointer in its constructor; the test keeps the
  // older form from clearing it.
  if (GeometryForm == this) GeometryForm = nullptr;
}

// A call that arrives while another is still running finds the guard false and returns, so a
// rewrite cannot start itself again. The values come from one View, so the controls agree with
// each other.
void TGeometryForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TGeometryLogic::TView v = Logic.View();
  GeometricalStragglingCheck->setChecked(v.GeometricalStraggling);

  // An Item without a button, such as -1, clears the choice.
  auto select = [](QButtonGroup* Buttons, int Item) {
    if (QAbstractButton* b = Buttons->button(Item)) {
      b->setChecked(true);
    } else if (QAbstractButton* checked = Buttons->checkedButton()) {
      // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted for
      // that one step and then put back. Without this the old choice would stay visible.
      Buttons->setExclusive(false);
      checked->setChecked(false);
      Buttons->setExclusive(true);
    }
  };
  select(BeamShapeButtons, v.BeamShapeItem);
  BeamWidthLabel->setText(QString::fromStdString(v.BeamWidthLabel));
  BeamHeightLabel->setText(QString::fromStdString(v.BeamHeightLabel));
  // A height's label and edit are hidden together, as a pair.
  BeamHeightLabel->setVisible(v.BeamHeightVisible);
  BeamHeightEdit->setVisible(v.BeamHeightVisible);
  select(ApertureShapeButtons, v.ApertureShapeItem);
  ApertureWidthLabel->setText(QString::fromStdString(v.ApertureWidthLabel));
  ApertureHeightLabel->setText(QString::fromStdString(v.ApertureHeightLabel));
  ApertureHeightLabel->setVisible(v.ApertureHeightVisible);
  ApertureHeightEdit->setVisible(v.ApertureHeightVisible);

  // The height edits are filled even while hidden, so they hold the current number when a change
  // of shape brings them back.
  BeamWidthEdit->SetNumber(2, v.BeamWidth);
  BeamHeightEdit->SetNumber(2, v.BeamHeight);
  ApertureWidthEdit->SetNumber(2, v.ApertureWidth);
  ApertureHeightEdit->SetNumber(2, v.ApertureHeight);
  DistanceEdit->SetNumber(2, v.Distance);

  // The position group is greyed out rather than hidden, and its item is still selected below, so
  // the position in use can be read even when it cannot be changed.
  DetectorPositionGroup->setEnabled(v.PositionEnabled);
  select(DetectorPositionButtons, v.PositionItem);
}

// The number goes to Logic first and is then read back through SetValues, so the edit ends up
// showing what Logic holds, not necessarily what was typed. The other exit handlers work the same
// way.
void TGeometryForm::BeamWidthEditExit() {
  Logic.BeamWidthExit(BeamWidthEdit->GetNumber());
  SetValues();
}

void TGeometryForm::BeamHeightEditExit() {
  Logic.BeamHeightExit(BeamHeightEdit->GetNumber());
  SetValues();
}

void TGeometryForm::ApertureWidthEditExit() {
  Logic.ApertureWidthExit(ApertureWidthEdit->GetNumber());
  SetValues();
}

void TGeometryForm::ApertureHeightEditExit() {
  Logic.ApertureHeightExit(ApertureHeightEdit->GetNumber());
  SetValues();
}

void TGeometryForm::DistanceEditExit() {
  Logic.DistanceExit(DistanceEdit->GetNumber());
  SetValues();
}

// Item is the button id, 0 for circular and 1 for rectangular. The SetValues call is what changes
// the labels and shows or hides the beam height.
void TGeometryForm::BeamShapeGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.BeamShapeClick(Item);
  SetValues();
}

// Same ids as for the beam, but it acts on the aperture's labels and height.
void TGeometryForm::ApertureShapeGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.ApertureShapeClick(Item);
  SetValues();
}

void TGeometryForm::GeometricalStragglingCheckClick() {
  if (PerformingSetValues) return;
  // Qt switches the box before it emits clicked, so isChecked() already gives the new state.
  Logic.GeometricalStragglingClick(GeometricalStragglingCheck->isChecked());
  SetValues();
}

// Item is 0 for IBM, 1 for Cornell and 2 for General.
void TGeometryForm::DetectorPositionGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.PositionClick(Item);
  SetValues();
}

// Nothing is left to store, since each handler has already passed its value to Logic.
void TGeometryForm::OKButtonClick() { close(); }

// Logic goes back to the copies first and SetValues then shows them, so the controls are not left
// with discarded values if the window is opened again.
void TGeometryForm::CancelButtonClick() {
  Logic.Cancel();
  SetValues();
  close();
}

void TGeometryForm::HelpButtonClick() { OpenHelp("GeometryForm", 1); }

void TGeometryForm::showEvent(QShowEvent* Event) {
  // Shown by the program, not restored from an icon.
  if (!Event->spontaneous()) {
    // New copies at each opening limit Cancel to the changes made since then. A spontaneous show,
    // such as a restore from the task bar, must not take them, or Cancel would keep the edits made
    // before the window was minimised.
    Logic.TakeCopies();
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
