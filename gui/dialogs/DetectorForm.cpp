/*
 * Edits the detector type, the parameters of each type and the choice of a sensitivity file. The
 * widgets hold no rules: a handler passes the clicked item or the number to Logic, then SetValues
 * redraws everything from the view, including which group is enabled. Click handlers ignore events
 * while PerformingSetValues is set. Copies are taken when the program shows the window; OK and
 * Cancel both go through Logic, refresh the widgets and close.
 */
#include "gui/dialogs/DetectorForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/FileDialogs.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TDetectorForm* DetectorForm = nullptr;

// Setup is dereferenced in the initialiser list and must exist before the form does.
TDetectorForm::TDetectorForm(QWidget* AOwner)
    : TZorvikForm(AOwner), Logic(*::Setup, static_cast<const void*>(this)) {
  DetectorForm = this;
  setWindowTitle(QStringLiteral("Detector Type"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  auto* note = new QVBoxLayout;
  note->setSpacing(0);
  for (const char* line : {"The information in this form is only necessary",
                           "if you have a special detector,  such as a thin",
                           "detector or a time-of-flight detector."})
    note->addWidget(new QLabel(QString::fromUtf8(line), Client()));

  // Detector type
  DetectorTypeGroup = new QGroupBox(QStringLiteral("Detector type"), Client());
  DetectorTypeButtons = new QButtonGroup(this);
  auto* types = new QVBoxLayout(DetectorTypeGroup);
  for (const char* item : {"Solid state", "TOF", "Electrostatic"}) {
    auto* button = new QRadioButton(QString::fromUtf8(item), DetectorTypeGroup);
    // Ids count up from 0 in list order: "Solid state" 0, "TOF" 1, "Electrostatic" 2. TypeClick
    // receives these numbers and the view's TypeItem returns them, so reordering the texts would
    // change the meaning of a click.
    DetectorTypeButtons->addButton(button, DetectorTypeButtons->buttons().size());
    types->addWidget(button);
  }

  // Solid state detector
  SSDGroupBox = new QGroupBox(QStringLiteral("Solid state detector"), Client());
  // Nested in the solid state box, so disabling that box also disables the thickness choice and
  // its edit.
  SSDThicknessGroup = new QGroupBox(QStringLiteral("Detector thickness [\u00b5m]"), SSDGroupBox);
  SSDThicknessGroup->setToolTip(QStringLiteral(
      "Active thickness of the solid state detector, in \u00b5m. Use infinity in most cases."));
  SSDThicknessButtons = new QButtonGroup(this);
  auto* infinity = new QRadioButton(QStringLiteral("Infinity"), SSDThicknessGroup);
  // This button has no text, because the edit next to it in the grid serves as its caption.
  auto* finite = new QRadioButton(SSDThicknessGroup);
  // The ids are constants of TDetectorLogic, so here, unlike the type buttons, the order of
  // creation does not matter.
  SSDThicknessButtons->addButton(infinity, TDetectorLogic::ThicknessInfinity);
  SSDThicknessButtons->addButton(finite, TDetectorLogic::ThicknessFinite);
  SSDThicknessEdit = new TNumEdit(SSDThicknessGroup);
  SSDThicknessEdit->setToolTip(SSDThicknessGroup->toolTip());
  auto* thickness = new QGridLayout(SSDThicknessGroup);
  thickness->addWidget(infinity, 0, 0, 1, 2);
  thickness->addWidget(finite, 1, 0);
  thickness->addWidget(SSDThicknessEdit, 1, 1);
  thickness->setColumnStretch(1, 1);
  SSDMaterialLabel = new QLabel(QStringLiteral("Material: Si"), SSDGroupBox);
  auto* ssd = new QVBoxLayout(SSDGroupBox);
  ssd->addWidget(SSDThicknessGroup);
  ssd->addWidget(SSDMaterialLabel);

  // Time-of-flight detector
  TOFGroupBox = new QGroupBox(QStringLiteral("Time-of-flight detector"), Client());
  TOFLengthLabel = new QLabel(QStringLiteral("Free flight path [m]"), TOFGroupBox);
  TOFLengthEdit = new TNumEdit(TOFGroupBox);
  TOFResolutionLabel = new QLabel(QStringLiteral("Time resolution [ps]"), TOFGroupBox);
  TOFResolutionEdit = new TNumEdit(TOFGroupBox);
  auto* tof = new QGridLayout(TOFGroupBox);
  tof->addWidget(TOFLengthLabel, 0, 0);
  tof->addWidget(TOFLengthEdit, 0, 1);
  tof->addWidget(TOFResolutionLabel, 1, 0);
  tof->addWidget(TOFResolutionEdit, 1, 1);
  tof->setColumnStretch(0, 1);

  // Electrostatic detector
  ESDGroupBox = new QGroupBox(QStringLiteral("Electrostatic detector"), Client());
  ESDRatioLabel = new QLabel(QStringLiteral("Ratio \u0394E/E"), ESDGroupBox);
  ESDRatioEdit = new TNumEdit(ESDGroupBox);
  auto* esd = new QGridLayout(ESDGroupBox);
  esd->addWidget(ESDRatioLabel, 0, 0);
  esd->addWidget(ESDRatioEdit, 1, 0);
  // Row 2 is empty and takes up the spare height, which keeps the label and the edit together at
  // the top.
  esd->setRowStretch(2, 1);

  // One width for all four number edits, measured in their own font so that it grows with the font
  // size.
  const int numberWidth =
      TOFLengthEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000")) + 12;
  for (TNumEdit* edit : {SSDThicknessEdit, TOFLengthEdit, TOFResolutionEdit, ESDRatioEdit})
    edit->setFixedWidth(numberWidth);

  // Sensitivity
  SensitivityGroup = new QGroupBox(QStringLiteral("Detector sensitivity"), Client());
  SensitivityGroup->setToolTip(
      QStringLiteral("Sensitivity of the detector, as function of ion energy."));
  SensitivityButtons = new QButtonGroup(this);
  auto* unity = new QRadioButton(QStringLiteral("Unity"), SensitivityGroup);
  auto* fromFile = new QRadioButton(QStringLiteral("From file"), SensitivityGroup);
  SensitivityButtons->addButton(unity, TDetectorLogic::SensitivityUnity);
  SensitivityButtons->addButton(fromFile, TDetectorLogic::SensitivityFromFile);
  SensitivityFileEdit = new QLineEdit(SensitivityGroup);
  // The name cannot be typed; it changes through the file dialog, through ReadSensitivityFile or
  // when SetValues shows what Logic holds.
  SensitivityFileEdit->setReadOnly(true);
  SensitivityFileEdit->setToolTip(
      QStringLiteral("Name of the file with detector sensitivity definition. The file name must "
                     "contain the full path."));
  SensitivityFileEdit->setMinimumWidth(numberWidth * 2);
  SensitivityFileButton = new QPushButton(QStringLiteral("..."), SensitivityGroup);
  SensitivityFileButton->setFixedWidth(
      SensitivityFileButton->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  // Left empty here; SetValues fills it with the view's SensitivityText.
  SensitivityLabel = new QLabel(SensitivityGroup);
  auto* sensitivity = new QGridLayout(SensitivityGroup);
  auto* items = new QHBoxLayout;
  items->addWidget(unity);
  items->addWidget(fromFile);
  items->addStretch();
  sensitivity->addLayout(items, 0, 0, 1, 2);
  sensitivity->addWidget(SensitivityFileEdit, 1, 0);
  sensitivity->addWidget(SensitivityFileButton, 1, 1);
  sensitivity->addWidget(SensitivityLabel, 2, 0, 1, 2);
  sensitivity->setColumnStretch(0, 1);

  // Buttons
  const TButtonRow closing = AddButtonRow(
      {.OK = QStringLiteral("OK"), .Cancel = QStringLiteral("Cancel"), .OKDefault = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  auto* grid = new QGridLayout;
  grid->addWidget(DetectorTypeGroup, 0, 0);
  grid->addWidget(SSDGroupBox, 0, 1);
  grid->addWidget(ESDGroupBox, 1, 0);
  grid->addWidget(TOFGroupBox, 1, 1);
  // The sensitivity box spans both columns below the two rows of type and parameter boxes, which
  // leaves room for a long path.
  grid->addWidget(SensitivityGroup, 2, 0, 1, 2);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(note);
  form->addLayout(grid);
  form->addStretch();
  form->addLayout(buttons);

  // Handlers
  connect(DetectorTypeButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { DetectorTypeGroupClick(Id); });
  // Like the other two groups, this one reports idClicked, which setChecked does not emit, so a
  // refresh does not come back as a click.
  connect(SSDThicknessButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { SSDThicknessGroupClick(Id); });
  connect(SensitivityButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { SensitivityGroupClick(Id); });
  SSDThicknessEdit->OnExit = [this](TEdit&) { SSDThicknessEditExit(); };
  TOFLengthEdit->OnExit = [this](TEdit&) { TOFLengthEditExit(); };
  TOFResolutionEdit->OnExit = [this](TEdit&) { TOFResolutionEditExit(); };
  ESDRatioEdit->OnExit = [this](TEdit&) { ESDRatioEditExit(); };
  connect(SensitivityFileButton, &QPushButton::clicked, this,
          [this] { SensitivityFileButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  // The copies start with "Unity" selected.
  Logic.SensitivityClick(TDetectorLogic::SensitivityUnity);
  // This has to follow the click on "Unity": taken earlier, the copies would hold the selection
  // from before it. SetValues then shows the result, and only after that is the size hint final.
  Logic.TakeCopies();
  SetValues();
  resize(Client()->sizeHint());
}

TDetectorForm::~TDetectorForm() {
  // Only the form that is registered clears the pointer, so deleting an older one leaves a newer
  // one reachable.
  if (DetectorForm == this) DetectorForm = nullptr;
}

void TDetectorForm::SetValues() {
  // While a refresh runs, a nested call ends here, and the click handlers see the same flag and
  // return.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TDetectorLogic::TView& v = Logic.View();
  // A negative item means that no type button applies; the selection then stays as it was. Without
  // the test button() would return null for such an id and the call would fail.
  if (v.TypeItem >= 0) DetectorTypeButtons->button(v.TypeItem)->setChecked(true);
  // A group's controls follow the group.
  SSDGroupBox->setEnabled(v.SSDEnabled);
  TOFGroupBox->setEnabled(v.TOFEnabled);
  ESDGroupBox->setEnabled(v.ESDEnabled);

  SSDThicknessButtons->button(v.ThicknessItem)->setChecked(true);
  // This has an effect only while the solid state box is enabled: in Qt a child of a disabled
  // parent stays disabled even after setEnabled(true).
  SSDThicknessEdit->setEnabled(v.ThicknessEditEnabled);
  SSDThicknessEdit->SetNumber(3, v.Thickness);
  TOFLengthEdit->SetNumber(3, v.TOFLength);
  TOFResolutionEdit->SetNumber(3, v.TOFResolution);
  ESDRatioEdit->SetNumber(5, v.ESDRatio);

  SensitivityButtons->button(v.SensitivityItem)->setChecked(true);
  // Only the file controls are switched. The two radio buttons stay usable, otherwise the user
  // could not get from "Unity" back to "From file".
  for (QWidget* w :
       {static_cast<QWidget*>(SensitivityFileEdit), static_cast<QWidget*>(SensitivityFileButton),
        static_cast<QWidget*>(SensitivityLabel)})
    w->setEnabled(v.SensitivityFileEnabled);
  SensitivityFileEdit->setText(QString::fromStdString(v.SensitivityFileName));
  SensitivityLabel->setText(QString::fromStdString(v.SensitivityText));
}

// Puts the name into the edit at once and returns what Logic reports for the read. It does not
// refresh the other controls, so the caller has to call SetValues, which also replaces the name
// with the one Logic holds.
bool TDetectorForm::ReadSensitivityFile(const std::string& FileName, int Typ) {
  SensitivityFileEdit->setText(QString::fromStdString(FileName));
  return Logic.ReadSensitivityFile(FileName, Typ);
}

void TDetectorForm::DetectorTypeGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.TypeClick(Item);
  SetValues();
}

void TDetectorForm::SSDThicknessGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.ThicknessClick(Item);
  SetValues();
}

void TDetectorForm::SSDThicknessEditExit() {
  // Logic gets the number first, then SetValues shows what became of it, so an adjusted value
  // replaces the typed one. The other number edits work alike.
  Logic.ThicknessExit(SSDThicknessEdit->GetNumber());
  SetValues();
}

void TDetectorForm::TOFLengthEditExit() {
  Logic.TOFLengthExit(TOFLengthEdit->GetNumber());
  SetValues();
}

void TDetectorForm::TOFResolutionEditExit() {
  Logic.TOFResolutionExit(TOFResolutionEdit->GetNumber());
  SetValues();
}

void TDetectorForm::ESDRatioEditExit() {
  Logic.ESDRatioExit(ESDRatioEdit->GetNumber());
  SetValues();
}

void TDetectorForm::SensitivityGroupClick(int Item) {
  if (PerformingSetValues) return;
  Logic.SensitivityClick(Item);
  SetValues();
}

void TDetectorForm::SensitivityFileButtonClick() {
  TFileDialogRequest request;
  request.Filter = SensitivityFileFilter;
  request.FileName = SensitivityFileEdit->text().toStdString();
  // ChooseFile returns its choice in the request. The index of the chosen filter becomes the file
  // type, so the order of entries in SensitivityFileFilter must match the types that Logic
  // expects. If the dialog is cancelled, nothing is read.
  if (ChooseFile(this, request)) ReadSensitivityFile(request.FileName, request.FilterIndex);
  // Runs in both cases, so the edit and the text below it agree with Logic whether or not a file
  // was read.
  SetValues();
}

void TDetectorForm::OKButtonClick() {
  // Logic finishes first and may still change its state; the refresh then leaves the widgets in
  // line with it before the window closes.
  Logic.OK();
  SetValues();
  close();
}

void TDetectorForm::CancelButtonClick() {
  // Logic goes back first, so that the refresh shows the restored settings and not the abandoned
  // ones.
  Logic.Cancel();
  SetValues();
  close();
}

void TDetectorForm::HelpButtonClick() { OpenHelp("DetectorForm", 1); }

void TDetectorForm::showEvent(QShowEvent* Event) {
  // Shown by the program, not restored from an icon.
  if (!Event->spontaneous()) {
    // Settings may have changed elsewhere while the window was hidden, so both the copies and the
    // widgets are renewed. A restore from an icon skips this, which keeps the state before editing
    // available to Cancel.
    Logic.TakeCopies();
    SetValues();
  }
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::gui
