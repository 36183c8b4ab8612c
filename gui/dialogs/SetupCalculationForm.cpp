/*
 * Builds the calculation setup window and keeps its controls in step with the setup that Calc
 * points to, which it edits in place. A click or an edit's exit writes the new value into Calc,
 * calls SetValues to refill the controls from Calc, and in many cases then posts change bits to
 * the rest of the program. SetValues is the one path from model to controls, and its
 * PerformingSetValues flag keeps handlers from acting on a fill as if it were user input. OldCalc
 * holds the setup as it was when the window was shown, and Cancel copies it back. The menu
 * commands write the setup to files or read it from them, and the save commands first take over a
 * pending edit through Commit.
 */
#include "gui/dialogs/SetupCalculationForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Warning.h"
#include "formats/idf/IDFPartial.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "validation/ValidateCalc.h"

namespace zorvik::gui {

// Points to the form constructed last and becomes null again when that form is destroyed, so users
// have to test it before use.
TSetupCalculationForm* SetupCalculationForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

// The function-local static is created on first use and shared by every form. While it is empty,
// ChooseFile opens the Qt dialogs.
TSetupCalculationForm::TFileChooser& Chooser() {
  static TSetupCalculationForm::TFileChooser chooser;
  return chooser;
}

// Asks for a file name. FilterIndex is 1-based on the way in and out. On cancel in the Qt dialog
// the function returns false and leaves both FileName and FilterIndex as they were.
bool ChooseFile(QWidget* Parent, bool Save, const std::string& Title, const std::string& Filter,
                int& FilterIndex, std::string& FileName) {
  if (Chooser()) return Chooser()(Save, Title, Filter, FilterIndex, FileName);
  const QString filters = Q(QtFileFilter(Filter));
  // Qt wants the text of the preselected filter, not its number, so index 1 becomes entry 0 of the
  // split list. An index outside the list gives an empty string, which preselects nothing.
  QString selected = filters.split(QStringLiteral(";;")).value(FilterIndex - 1);
  const QString chosen =
      Save ? QFileDialog::getSaveFileName(Parent, Q(Title), Q(FileName), filters, &selected)
           : QFileDialog::getOpenFileName(Parent, Q(Title), Q(FileName), filters, &selected);
  if (chosen.isEmpty()) return false;
  FileName = chosen.toStdString();
  // The dialog reports the filter the user ended on as text. It is turned back into an index
  // because the callers derive the extension or the file type from it.
  FilterIndex = QtFilterIndex(Filter, selected.toStdString());
  return true;
}

// Rounds an edit's number to int without leaving the int range: the limits of 2.0e9 lie below
// 2147483647, so 1e12 becomes 2000000000. NaN must be caught first, since clamp would pass it on
// and its conversion to int is undefined. In the default rounding mode halves go to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundToInt(double Value) {
  if (std::isnan(Value)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(Value, -2.0e9, 2.0e9)));
}

// Without a projectile the result is 0, which SetValues treats like a neutron because it tests for
// z <= 0.
int ProjectileZ() { return Projectile ? Projectile->Z : 0; }

// Shows the text held in the shared TValidate::WarningItem. The exit handlers call it directly
// after a failed check, before another validation call can run.
void ShowDetails() {
  if (MessageDlgX) MessageDlgX->ShowInputError(TValidate::WarningItem.Details);
}

std::string TemplateFileName() { return Path ? Path->IDFTemplateFileName() : std::string(); }

}  // namespace

// An installed chooser replaces the open and save dialogs for every form; passing an empty one
// brings the Qt dialogs back.
void TSetupCalculationForm::SetFileChooser(TFileChooser AChooser) {
  Chooser() = std::move(AChooser);
}

// Creates the controls from the group and check box tables, lays them out on five pages, connects
// the handlers and fills in the values. SetValues has to come last because it touches nearly every
// control created here.
TSetupCalculationForm::TSetupCalculationForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  SetupCalculationForm = this;
  setObjectName(QStringLiteral("SetupCalculationForm"));
  setWindowTitle(QStringLiteral("Setup: Calculation"));
  setWindowFlag(Qt::WindowStaysOnTopHint);

  MainMenu = new QMenuBar(Client());
  QMenu* file = MainMenu->addMenu(QStringLiteral("File"));
  SaveAsDefaultItem = file->addAction(QStringLiteral("Save as Default"));
  file->addSeparator();
  SaveSetupAsItem = file->addAction(QStringLiteral("Save Setup as..."));
  ReadSetupItem = file->addAction(QStringLiteral("Read Setup..."));

  PageControl = new QTabWidget(Client());
  auto* parameter = new QWidget;
  auto* options = new QWidget;
  auto* stepwidths = new QWidget;
  auto* pileup = new QWidget;
  auto* roughness = new QWidget;
  PageControl->addTab(parameter, QStringLiteral("Parameter"));
  PageControl->addTab(options, QStringLiteral("Options"));
  PageControl->addTab(stepwidths, QStringLiteral("Stepwidths"));
  PageControl->addTab(pileup, QStringLiteral("Pile-up"));
  PageControl->addTab(roughness, QStringLiteral("Roughness"));

  for (int g = 0; g < cgCount; ++g) {
    const TCalcGroupInfo& info = CalcGroupInfo(static_cast<TCalcGroup>(g));
    // The box has no parent yet. It gets one when it is added to the layout of its page further
    // down, so a new entry in TCalcGroup also needs a place in one of those layouts.
    Group[g] = new QGroupBox(QString::fromLatin1(info.Caption));
    Group[g]->setObjectName(QString::fromLatin1(info.Name));
    GroupButtons[g] = new QButtonGroup(this);
    // Up to three items side by side, more in two columns.
    const int n = static_cast<int>(info.Items.size());
    QBoxLayout* row = n <= 3 ? new QHBoxLayout(Group[g]) : nullptr;
    QGridLayout* grid = n > 3 ? new QGridLayout(Group[g]) : nullptr;
    for (int i = 0; i < n; ++i) {
      auto* button = new QRadioButton(Q(info.Items[static_cast<size_t>(i)]), Group[g]);
      // The button id is the item index, which is what idClicked delivers and what CalcGroupValue
      // and SelectItem expect. Without an explicit id Qt would assign negative ones.
      GroupButtons[g]->addButton(button, i);
      if (row)
        row->addWidget(button);
      else
        grid->addWidget(button, i / 2, i % 2);
    }
    if (row) row->addStretch();
    // idClicked follows user clicks only, not setChecked, so filling the controls does not come
    // back through this connection. The loop variable g is captured by value because the handler
    // runs long after the loop has ended.
    connect(GroupButtons[g], &QButtonGroup::idClicked, this,
            [this, g](int Id) { GroupClick(static_cast<TCalcGroup>(g), Id); });
  }
  for (int c = 0; c < ccCount; ++c) {
    const TCalcCheckInfo& info = CalcCheckInfo(static_cast<TCalcCheck>(c));
    Check[c] = new QCheckBox(QString::fromLatin1(info.Caption));
    Check[c]->setObjectName(QString::fromLatin1(info.Name));
    connect(Check[c], &QCheckBox::clicked, this,
            [this, c] { CheckClick(static_cast<TCalcCheck>(c)); });
  }
  Group[cgElectronicStopping]->setToolTip(QString::fromUtf8(ElectronicStoppingHint));
  Check[ccHighE]->setToolTip(QString::fromUtf8(HighEHint));
  Check[ccIsotopes]->setToolTip(QString::fromUtf8(IsotopesHint));
  Group[cgStragglingModel]->setToolTip(QString::fromUtf8(StragglingModelHint));
  Group[cgScreening]->setToolTip(QString::fromUtf8(ScreeningModelHint));
  Group[cgMSModel]->setToolTip(QString::fromUtf8(MSModelHint));
  Check[ccLogFile]->setToolTip(QString::fromUtf8(LogFileHint));
  Group[cgIncIonStepWidth]->setToolTip(QString::fromUtf8(IncIonStepWidthHint));

  // Parameter
  auto* switches = new QGroupBox(parameter);
  auto* switchLayout = new QGridLayout(switches);
  switchLayout->addWidget(Check[ccIsotopes], 0, 0);
  switchLayout->addWidget(Check[ccStraggling], 0, 1);
  switchLayout->addWidget(Check[ccMultipleScattering], 1, 0);
  switchLayout->addWidget(Check[ccDualScattering], 1, 1);
  auto* parameterLayout = new QGridLayout(parameter);
  auto* column0 = new QVBoxLayout;
  column0->addWidget(switches);
  column0->addWidget(Group[cgElectronicStopping]);
  column0->addWidget(Check[ccHighE]);
  column0->addWidget(Group[cgScreening]);
  column0->addStretch();
  auto* column1 = new QVBoxLayout;
  for (TCalcGroup g :
       {cgNuclearStopping, cgStragglingShape, cgStragglingModel, cgMSModel, cgResonances})
    column1->addWidget(Group[g]);
  column1->addStretch();
  parameterLayout->addLayout(column0, 0, 0);
  parameterLayout->addLayout(column1, 0, 1);

  // Options
  LogStragglingCheck =
      new QCheckBox(QStringLiteral("Logfiles for straggling calculation"), options);
  LogStragglingCheck->setObjectName(QStringLiteral("LogStragglingCheck"));
  LogStragglingCheck->setToolTip(Q(LogStragglingHint()));
  connect(LogStragglingCheck, &QCheckBox::clicked, this, [this] { SetValues(); });
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(Check[ccLogFile]);
  optionsLayout->addWidget(LogStragglingCheck);
  optionsLayout->addStretch();
  // An explicit hide keeps the box invisible even when its page is shown.
  LogStragglingCheck->hide();

  // Stepwidths
  auto makeEdit = [](QWidget* Parent, int Chars) {
    auto* edit = new TNumEdit(Parent);
    // Room for the given number of digits plus 16 pixels for frame and margins: with digits 7
    // pixels wide, 9 characters give 9 * 7 + 16 = 79 pixels.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(Chars, QChar('0'))) + 16);
    return edit;
  };
  dEinEdit = makeEdit(Group[cgIncIonStepWidth], 9);
  dEinEdit->setObjectName(QStringLiteral("dEinEdit"));
  // Position 2 lies behind the two radio buttons, automatic and fixed, and before the stretch. The
  // cast relies on the group having at most three items, as only then does the loop above give it
  // a box layout.
  static_cast<QBoxLayout*>(Group[cgIncIonStepWidth]->layout())->insertWidget(2, dEinEdit);
  dEoutEdit = makeEdit(Group[cgOutIonStepWidth], 9);
  dEoutEdit->setObjectName(QStringLiteral("dEoutEdit"));
  static_cast<QBoxLayout*>(Group[cgOutIonStepWidth]->layout())->insertWidget(2, dEoutEdit);
  EminEdit = makeEdit(stepwidths, 9);
  EminEdit->setObjectName(QStringLiteral("EminEdit"));
  EminLabel = new QLabel(QStringLiteral("Cutoff energy (keV)"), stepwidths);
  EminLabel->setToolTip(QString::fromUtf8(EminLabelHint));
  auto* accuracy = new QGroupBox(QStringLiteral("Accuracy"), stepwidths);
  EnergyLossAccuracyEdit = makeEdit(accuracy, 9);
  StragglingWidthAccuracyEdit = makeEdit(accuracy, 9);
  // Both accuracy edits are for display only: SetValues fills them, and no exit handler reads them
  // back.
  EnergyLossAccuracyEdit->setEnabled(false);
  StragglingWidthAccuracyEdit->setEnabled(false);
  auto* accuracyLayout = new QGridLayout(accuracy);
  accuracyLayout->addWidget(new QLabel(QStringLiteral("Energy loss (keV/step)"), accuracy), 0, 0);
  accuracyLayout->addWidget(EnergyLossAccuracyEdit, 0, 1);
  accuracyLayout->addWidget(new QLabel(QStringLiteral("Straggling width (% FWHM/step)"), accuracy),
                            1, 0);
  accuracyLayout->addWidget(StragglingWidthAccuracyEdit, 1, 1);
  auto* stepLayout = new QGridLayout(stepwidths);
  stepLayout->addWidget(Group[cgIncIonStepWidth], 0, 0, 1, 2);
  stepLayout->addWidget(Group[cgOutIonStepWidth], 1, 0, 1, 2);
  auto* emin = new QHBoxLayout;
  emin->addWidget(EminLabel);
  emin->addWidget(EminEdit);
  emin->addStretch();
  stepLayout->addLayout(emin, 2, 0, 1, 2);
  stepLayout->addWidget(accuracy, 3, 0, 1, 2);
  stepLayout->setRowStretch(4, 1);

  // Pile-up
  auto* pileupLayout = new QVBoxLayout(pileup);
  pileupLayout->addWidget(Group[cgPileUp]);
  pileupLayout->addStretch();

  // Roughness
  NumDVariationEdit = makeEdit(roughness, 6);
  NumDVariationEdit->setObjectName(QStringLiteral("NumDVariationEdit"));
  NumAngleVariationEdit = makeEdit(roughness, 6);
  NumAngleVariationEdit->setObjectName(QStringLiteral("NumAngleVariationEdit"));
  auto* roughLayout = new QGridLayout(roughness);
  roughLayout->addWidget(new QLabel(QStringLiteral("Number of thickness steps"), roughness), 0, 0);
  roughLayout->addWidget(NumDVariationEdit, 0, 1);
  roughLayout->addWidget(new QLabel(QStringLiteral("Number of angular steps"), roughness), 1, 0);
  roughLayout->addWidget(NumAngleVariationEdit, 1, 1);
  roughLayout->addWidget(Group[cgRoughnessDim], 2, 0, 1, 2);
  roughLayout->addWidget(Group[cgDSRoughness], 3, 0, 1, 2);
  roughLayout->setColumnStretch(2, 1);
  roughLayout->setRowStretch(4, 1);

  // Buttons
  const TButtonRow closing = AddButtonRow();
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;
  auto* form = new QVBoxLayout(Client());
  form->setMenuBar(MainMenu);
  form->addWidget(PageControl);
  form->addLayout(buttons);

  dEinEdit->OnExit = [this](TEdit&) { dEinEditExit(); };
  dEoutEdit->OnExit = [this](TEdit&) { dEoutEditExit(); };
  EminEdit->OnExit = [this](TEdit&) { EminEditExit(); };
  NumDVariationEdit->OnExit = [this](TEdit&) { NumDVariationEditExit(); };
  NumAngleVariationEdit->OnExit = [this](TEdit&) { NumAngleVariationEditExit(); };
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(SaveAsDefaultItem, &QAction::triggered, this, [this] { SaveAsDefaultClick(); });
  connect(SaveSetupAsItem, &QAction::triggered, this, [this] { SaveSetupAsClick(); });
  connect(ReadSetupItem, &QAction::triggered, this, [this] { ReadSetupClick(); });

  // The first snapshot for Cancel; showEvent renews it each time the window is shown.
  if (Calc) OldCalc.SetEqual(*Calc);
  SetValues();
  resize(Client()->sizeHint());
}

TSetupCalculationForm::~TSetupCalculationForm() {
  // Clears the pointer only if it still refers to this form, so that destroying an older form does
  // not disconnect a newer one.
  if (SetupCalculationForm == this) SetupCalculationForm = nullptr;
}

// Checks the radio button of an item without triggering GroupClick. A negative item, which
// CalcGroupItem returns for an unmapped model value, leaves the previous selection in place.
void TSetupCalculationForm::SelectItem(TCalcGroup G, int Item) {
  if (Item < 0) return;
  // The extra screening button is created only when a setup first needs it, and it then stays for
  // the life of the form. Its place continues the two-column rule of the constructor: item 4 goes
  // to row 4 / 2 = 2, column 4 % 2 = 0. The cast to a grid needs a group with more than three
  // regular items.
  if (G == cgScreening && Item == 4 && GroupButtons[G]->button(4) == nullptr) {
    auto* button = new QRadioButton(QString::fromLatin1(ScreeningTestItem), Group[G]);
    GroupButtons[G]->addButton(button, 4);
    static_cast<QGridLayout*>(Group[G]->layout())->addWidget(button, 2, 0);
  }
  if (QAbstractButton* button = GroupButtons[G]->button(Item)) button->setChecked(true);
}

// Returns -1 while no button of the group is checked, as on a new form before the first fill.
int TSetupCalculationForm::SelectedItem(TCalcGroup G) const { return GroupButtons[G]->checkedId(); }

// Refills the controls from Calc and returns at once if a fill is already running. It is not
// purely a display routine: it can switch the incident step width to fixed and clear
// IsotopeSpectrum in Calc.
void TSetupCalculationForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || Calc == nullptr) return;
  TCalc& calc = *Calc;
  const int z = ProjectileZ();

  // 1, 2: gamma mode; a neutron's incident step width goes through the
  // group's handler, which acts also while the controls are filled.
  if (z <= 0 && (SelectedItem(cgIncIonStepWidth) != 0 || !calc.GetAutoStepWidth(IonMove_In))) {
    SelectItem(cgIncIonStepWidth, 0);
    GroupClick(cgIncIonStepWidth, 0);
  }
  // Has to follow the step width correction above, because the rules read Calc and would otherwise
  // be worked out from the old mode.
  const TCalcSetupEnables enables = CalcSetupEnables(calc, z, SimulationMode);
  Check[ccDualScattering]->setEnabled(enables.DualScattering);
  Group[cgScreening]->setEnabled(enables.Screening);
  Group[cgPileUp]->setEnabled(enables.PileUp);
  Group[cgIncIonStepWidth]->setEnabled(enables.IncIonStepWidth);

  // 3, 4: the step widths and the radio items.
  for (int g = 0; g < cgCount; ++g) {
    const auto group = static_cast<TCalcGroup>(g);
    SelectItem(group, CalcGroupItem(group, GetCalcGroupValue(calc, group)));
  }
  dEinEdit->setEnabled(enables.dEin);
  dEoutEdit->setEnabled(enables.dEout);

  // 5, 6
  Group[cgMSModel]->setEnabled(enables.MSModel);
  dEinEdit->SetNumber(3, calc.GetStepWidth(IonMove_In));
  dEoutEdit->SetNumber(3, calc.GetStepWidth(IonMove_Out));
  EminEdit->SetNumber(3, calc.EMin);
  EnergyLossAccuracyEdit->SetNumber(1, calc.AccuracyRK);
  // The accuracy is kept as a fraction and shown in percent: 0.05 appears as 5.
  StragglingWidthAccuracyEdit->SetNumber(1, calc.AccuracyStraggFWHM() * 100);
  NumDVariationEdit->SetNumber(0, calc.NumDVariation);
  NumAngleVariationEdit->SetNumber(0, calc.NumAlphaVariation);

  // 7 to 11: the check boxes.
  Check[ccIsotopes]->setChecked(calc.Isotopes);
  // The isotope spectrum option cannot outlive the isotopes option, so it is cleared in the model
  // as well, whichever way Isotopes was switched off.
  if (!calc.Isotopes) calc.IsotopeSpectrum = false;
  Check[ccStraggling]->setChecked(calc.Straggling);
  for (TCalcGroup g : {cgStragglingShape, cgResonances, cgStragglingModel})
    Group[g]->setEnabled(enables.StragglingDependents);
  Check[ccMultipleScattering]->setEnabled(enables.StragglingDependents);
  Check[ccHighE]->setChecked(calc.HighEStopping);
  Check[ccHighE]->setEnabled(enables.HighE);
  Check[ccMultipleScattering]->setChecked(calc.MultipleScattering);
  Check[ccDualScattering]->setChecked(calc.DualScattering);
  Check[ccStraggling]->setEnabled(enables.Straggling);
  Check[ccLogFile]->setChecked(calc.LogFile);
}

// Stores the clicked item's model value, refills the controls and only then posts, so that
// receivers find Calc up to date. During a fill just the incident step width gets through, which
// SetValues needs for its correction. An item without a model value changes nothing and posts
// nothing.
void TSetupCalculationForm::GroupClick(TCalcGroup G, int Item) {
  if ((PerformingSetValues && G != cgIncIonStepWidth) || Calc == nullptr) return;
  int value = 0;
  if (!CalcGroupValue(G, Item, value)) return;
  SetCalcGroupValue(*Calc, G, value);
  SetValues();
  const int what = CalcGroupInfo(G).What;
  if (what != NoPost) SendMessageCalcChange(this, what);
}

// The box has already changed its state when clicked arrives, so isChecked gives the new value.
// The refill shows side effects on other boxes, such as straggling being ticked along with dual
// scattering.
void TSetupCalculationForm::CheckClick(TCalcCheck C) {
  if (PerformingSetValues || Calc == nullptr) return;
  SetCalcCheck(*Calc, C, Check[C]->isChecked());
  SetValues();
  const int what = CalcCheckInfo(C).What;
  if (what != NoPost) SendMessageCalcChange(this, what);
}

// Writes the raw number to Calc, reports it if it is out of range, then replaces it with the value
// GetValiddEin returns. SetValues puts that value into the edit, so the user sees what was really
// taken over. The other exit handlers follow the same order.
void TSetupCalculationForm::dEinEditExit() {
  if (Calc == nullptr) return;
  Calc->SetStepWidth(IonMove_In, dEinEdit->GetNumber());
  if (!TValidateCalc::IsValiddEin(Calc->GetStepWidth(IonMove_In))) ShowDetails();
  Calc->SetStepWidth(IonMove_In, TValidateCalc::GetValiddEin(Calc->GetStepWidth(IonMove_In)));
  SetValues();
  SendMessageCalcChange(this, 4);
}

void TSetupCalculationForm::dEoutEditExit() {
  if (Calc == nullptr) return;
  Calc->SetStepWidth(IonMove_Out, dEoutEdit->GetNumber());
  if (!TValidateCalc::IsValiddEout(Calc->GetStepWidth(IonMove_Out))) ShowDetails();
  Calc->SetStepWidth(IonMove_Out, TValidateCalc::GetValiddEout(Calc->GetStepWidth(IonMove_Out)));
  SetValues();
  SendMessageCalcChange(this, 4);
}

void TSetupCalculationForm::EminEditExit() {
  if (Calc == nullptr) return;
  Calc->EMin = EminEdit->GetNumber();
  if (!TValidateCalc::IsValidEMin(Calc->EMin, std::numeric_limits<double>::infinity()))
    ShowDetails();
  Calc->EMin = TValidateCalc::GetValidEMin(Calc->EMin);
  SetValues();
  SendMessageCalcChange(this, 4);
}

// The edit delivers a double, so the number is rounded before it is checked; the check and the
// message thus refer to the integer that is stored. Unlike the energy edits, the two roughness
// counts post no change message.
void TSetupCalculationForm::NumDVariationEditExit() {
  if (Calc == nullptr) return;
  Calc->NumDVariation = RoundToInt(NumDVariationEdit->GetNumber());
  if (!TValidateCalc::IsValidNumDVariation(Calc->NumDVariation)) ShowDetails();
  Calc->NumDVariation = TValidateCalc::GetValidNumDVariation(Calc->NumDVariation);
  SetValues();
}

void TSetupCalculationForm::NumAngleVariationEditExit() {
  if (Calc == nullptr) return;
  Calc->NumAlphaVariation = RoundToInt(NumAngleVariationEdit->GetNumber());
  if (!TValidateCalc::IsValidNumAlphaVariation(Calc->NumAlphaVariation)) ShowDetails();
  Calc->NumAlphaVariation = TValidateCalc::GetValidNumAlphaVariation(Calc->NumAlphaVariation);
  SetValues();
}

// Nothing is left to store here, since the handlers have already written each change to Calc.
void TSetupCalculationForm::OKButtonClick() { close(); }

// Copies the snapshot back and posts 0xFFFF, with all 16 low bits set, because any part of the
// setup may have changed since it was taken. Files already saved and CalcPreset are not rolled
// back.
void TSetupCalculationForm::CancelButtonClick() {
  if (Calc) Calc->SetEqual(OldCalc);
  SendMessageCalcChange(this, 0xFFFF);
  close();
}

void TSetupCalculationForm::HelpButtonClick() {
  // Tab indexes start at 0 and the help pages at 1: "Parameter" asks for page 1, "Roughness" for
  // page 5.
  OpenHelp("SetupCalculationForm", PageControl->currentIndex() + 1);
}

// Takes the snapshot before the controls are filled, because SetValues may itself alter Calc and
// Cancel has to return to the state before that.
void TSetupCalculationForm::showEvent(QShowEvent* Event) {
  if (Calc) OldCalc.SetEqual(*Calc);
  SetValues();
  TZorvikForm::showEvent(Event);
}

// Edits reach Calc only through their OnExit handlers, and choosing a menu command need not take
// the focus from an edit. Running the pending exit first makes sure a number just typed is part of
// what gets saved.
void TSetupCalculationForm::Commit() {
  DoOnExitFromTEdit();
  SetValues();
}

bool TSetupCalculationForm::SaveCalcFile(const std::string& FileName) {
  return Calc != nullptr && WriteIDFCalcToFile(TemplateFileName(), FileName, *Calc);
}

bool TSetupCalculationForm::SaveCalcString(std::string& S) {
  return Calc != nullptr && WriteIDFCalcToMemory(TemplateFileName(), S, *Calc);
}

// Reads a setup from XML text and leaves Calc unchanged on failure. Refilling the controls and
// posting the change are left to the caller, whereas OpenCalcFile does both itself.
bool TSetupCalculationForm::OpenCalcString(const std::string& S) {
  return Calc != nullptr && ReadCalcStringInto(S, *Calc);
}

// A failed read leaves Calc as it was, since the reading works on a copy. The refill and the
// message follow in either case, and the result tells the caller which one it was.
bool TSetupCalculationForm::OpenCalcFile(const std::string& FileName, int FileType) {
  const bool ok = Calc != nullptr && ReadCalcFileInto(FileName, FileType, *Calc);
  if (!ok && MessageDlgX)
    MessageDlgX->ShowReadFileError(
        FileName, "The file does not exist, or it is not a valid calculation description file.");
  SetValues();
  SendMessageCalcChange(this, 0xFFFF);
  return ok;
}

bool TSetupCalculationForm::SaveCalcDefaultFile() {
  // The name is appended without a separator, so DefaultPath has to end with one. Without a Path
  // object the file goes to the current directory.
  const std::string fileName = (Path ? Path->DefaultPath : std::string()) + CalcDefaultFileName;
  const bool ok = SaveCalcFile(fileName);
  if (ok) {
    // The preset in memory follows only after a successful write, so a failed save leaves it
    // unchanged.
    if (CalcPreset && Calc) CalcPreset->SetEqual(*Calc);
    if (MessageDlgX)
      MessageDlgX->ShowInformation(
          "", "The current setup was saved as default setup for calculations.");
  } else if (MessageDlgX) {
    MessageDlgX->ShowWriteFileError(
        fileName, "The current calculational setup could not be saved as default.");
  }
  return ok;
}

void TSetupCalculationForm::SaveAsDefaultClick() {
  Commit();
  // Without a message dialog the question cannot be asked, and the default is then left alone.
  if (MessageDlgX == nullptr) return;
  const int answer = MessageDlgX->ShowConfirmation(
      "Save the current calculational setup as default?",
      "The current calculational setup will be used as program default for all future "
      "calculations.\r\nThis affects all users of this computer.");
  if (answer == zorvik::platform::mrYes) SaveCalcDefaultFile();
}

void TSetupCalculationForm::SaveSetupAsClick() {
  Commit();
  int filterIndex = 1;
  std::string fileName;
  if (!ChooseFile(this, true, CalcSaveTitle, CalcSaveFilter, filterIndex, fileName)) return;
  // The extension is completed before the existence test, so that the overwrite question concerns
  // the name that is really written.
  fileName = IncludeFileExtension(fileName, CalcSaveExtension(filterIndex));
  // With the error code the test does not throw; a path that cannot be examined counts as not
  // existing, and the write is then attempted.
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec) && MessageDlgX &&
      MessageDlgX->ShowFileOverwriteConfirmation(fileName) != zorvik::platform::mrYes)
    return;
  SaveCalcFile(fileName);
}

void TSetupCalculationForm::ReadSetupClick() {
  int filterIndex = 1;
  std::string fileName;
  if (!ChooseFile(this, false, CalcReadTitle, CalcReadFilter, filterIndex, fileName)) return;
  // The chosen filter, not the file name, selects the file type here. OpenCalcFile reports a
  // failed read itself, so the result needs no handling.
  OpenCalcFile(fileName, CalcReadFileType(filterIndex));
}

}  // namespace zorvik::gui
