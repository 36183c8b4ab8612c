/*
 * Runs the fit window as an editor of the global Regions and of its own layer number, iteration
 * limit and accuracy; the check boxes hold their own state. Edit handlers store the typed value
 * and then call SetValues, which rewrites the controls from what was actually stored, and changes
 * to the regions are announced with a chi-square message. The Fit button passes everything to
 * FitSettingsErrors and sends the fit request only when no error comes back. A shared flag marks a
 * refill in progress, so that refills do not nest.
 */
#include "gui/dialogs/FitForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/dialogs/FitSettings.h"
#include "gui/dialogs/HelpHook.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "gui/main/RegionInput.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"

namespace zorvik::gui {

TFitForm* FitForm = nullptr;

namespace {

// Rows shown without scrolling.
constexpr int VisibleRows = 8;

// A number typed into an edit as a whole number, halves to even; far
// beyond the integers it saturates.
int RoundToInt(double Value) {
  // std::clamp lets NaN through, and casting NaN to int is undefined, so it is caught first.
  if (std::isnan(Value)) return 0;
  // The limits lie inside a 32-bit int, so the cast cannot overflow: 1e12 gives 2000000000. In the
  // default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int>(std::nearbyint(std::clamp(Value, -2.0e9, 2.0e9)));
}

// A missing target counts as one without layers, so callers need no null test of their own.
int NumLayers() { return Target ? Target->NumberOfLayers() : 0; }

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TFitForm::TFitForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  // The most recently built window takes over the global pointer.
  FitForm = this;
  setWindowTitle(QStringLiteral("Fit"));

  // Fit what?
  FitWhatGroup = new QGroupBox(QStringLiteral("Fit what?"), Client());
  CalibCheck = new QCheckBox(QStringLiteral("Energy calibration"), FitWhatGroup);
  NdOCheck = new QCheckBox(QStringLiteral("Particles*sr"), FitWhatGroup);
  CompositionCheck = new QCheckBox(QStringLiteral("Layer composition and thickness"), FitWhatGroup);
  RoughnessCheck = new QCheckBox(QStringLiteral("Layer roughness"), FitWhatGroup);
  LayerCombo = new QComboBox(FitWhatGroup);
  auto* what = new QGridLayout(FitWhatGroup);
  what->addWidget(CalibCheck, 0, 0, 1, 2);
  what->addWidget(NdOCheck, 1, 0, 1, 2);
  what->addWidget(CompositionCheck, 2, 0, 1, 2);
  what->addWidget(RoughnessCheck, 3, 0);
  what->addWidget(LayerCombo, 3, 1);
  what->setColumnStretch(0, 1);

  // Fitting parameter
  ParameterGroup = new QGroupBox(QStringLiteral("Fitting parameter"), Client());
  Chi2MethodGroup = new QGroupBox(QStringLiteral("\u03A7\u00B2 evaluation"), ParameterGroup);
  Chi2MethodGroup->setToolTip(QStringLiteral(
      "Method of \u03A7\u00B2 evaluation: Channel by channel, or from integral values in fit "
      "regions."));
  Chi2MethodButtons = new QButtonGroup(this);
  auto* methods = new QVBoxLayout(Chi2MethodGroup);
  for (const char* item : {"Channels", "Integrals"}) {
    auto* button = new QRadioButton(QString::fromLatin1(item), Chi2MethodGroup);
    // The id is the number of buttons before this one is added: 0 for "Channels", 1 for
    // "Integrals". SetValues and Chi2MethodGroupClick depend on these ids, so the order of the
    // items matters.
    Chi2MethodButtons->addButton(button, Chi2MethodButtons->buttons().size());
    methods->addWidget(button);
  }
  MaxIterationEdit = new TNumEdit(ParameterGroup);
  MaxIterationEdit->setToolTip(QStringLiteral("Maximum number of Simplex iterations"));
  MaxErrorEdit = new TNumEdit(ParameterGroup);
  MaxErrorEdit->setToolTip(QStringLiteral("Desired accuracy of fit"));
  const int numberWidth =
      MaxErrorEdit->fontMetrics().horizontalAdvance(QStringLiteral("0.00000000"));
  for (TNumEdit* edit : {MaxIterationEdit, MaxErrorEdit}) edit->setFixedWidth(numberWidth + 16);
  ShowErrorCheck = new QCheckBox(QStringLiteral("Calculate fit error"), ParameterGroup);
  ShowErrorCheck->setToolTip(
      QStringLiteral("Check to calculate error estimates for fitted parameters"));
  ShowErrorCheck->setChecked(false);
  auto* parameters = new QGridLayout(ParameterGroup);
  parameters->addWidget(Chi2MethodGroup, 0, 0, 1, 2);
  auto* iterationLabel = new QLabel(QStringLiteral("Max iterations"), ParameterGroup);
  iterationLabel->setToolTip(MaxIterationEdit->toolTip());
  parameters->addWidget(iterationLabel, 1, 0);
  parameters->addWidget(MaxIterationEdit, 1, 1);
  auto* errorLabel = new QLabel(QStringLiteral("Fit accuracy"), ParameterGroup);
  errorLabel->setToolTip(MaxErrorEdit->toolTip());
  parameters->addWidget(errorLabel, 2, 0);
  parameters->addWidget(MaxErrorEdit, 2, 1);
  parameters->addWidget(ShowErrorCheck, 3, 0, 1, 2);
  parameters->setColumnStretch(0, 1);

  // Fitting range
  RangeGroup = new QGroupBox(QStringLiteral("Fitting range"), Client());
  NumRegionsEdit = new TNumEdit(RangeGroup);
  NumRegionsEdit->setToolTip(
      QStringLiteral("Up to 10 different fitting regions may be used. \u03A7\u00B2 is calculated "
                     "only in these regions."));
  NumRegionsEdit->setFixedWidth(40);
  auto* numRegionsLabel = new QLabel(QStringLiteral("Number of fit regions"), RangeGroup);
  numRegionsLabel->setToolTip(NumRegionsEdit->toolTip());
  RangeScrollBox = new QScrollArea(RangeGroup);
  RangeScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RangeScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Created without a parent because setWidget gives it to the scroll area. It has no layout: the
  // rows are placed by hand and ShowRegions sets its size.
  auto* rows = new QWidget;
  RangeScrollBox->setWidget(rows);
  std::vector<TRegionInput*> tabs;
  // All rows are built once and afterwards only shown or hidden, so a change of the region count
  // never deletes a row.
  for (int i = 1; i <= MaxRegions; ++i) {
    auto* row = new TRegionInput(this, rows);
    row->SetRegionNumber(i);
    // A gap of 4 pixels above each row: with a row height of 24 the tops are 4, 32, 60 and so on.
    row->SetTop((i - 1) * (row->Height() + 4) + 4);
    row->OnExit = [this](TRegionInput& Sender) { RegionInputExit(Sender); };
    row->SetTabOrder(2 * i - 1);
    RegionInput[i] = row;
    tabs.push_back(row);
  }
  TRegionInput::OrderTabs(tabs);
  // The width comes from the first row. Room for the vertical scroll bar is reserved even while it
  // is hidden, so it does not cover the edits when it appears.
  const int rowWidth = RegionInput[1]->ChanMaxEdit->geometry().right() + 5;
  const int bar = RangeScrollBox->verticalScrollBar()->sizeHint().width();
  const int frame = 2 * RangeScrollBox->frameWidth();
  RangeScrollBox->setFixedSize(rowWidth + bar + frame,
                               VisibleRows * (RegionInput[1]->Height() + 4) + 4 + frame);
  auto* range = new QGridLayout(RangeGroup);
  range->addWidget(numRegionsLabel, 0, 0);
  range->addWidget(NumRegionsEdit, 0, 1);
  range->addWidget(RangeScrollBox, 1, 0, 1, 2);
  range->setRowStretch(2, 1);

  // Buttons
  const TButtonRow closing =
      AddButtonRow({.OK = QStringLiteral("&Fit"), .Cancel = QStringLiteral("&Close")});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  QHBoxLayout* buttons = closing.Layout;

  auto* left = new QVBoxLayout;
  left->addWidget(FitWhatGroup);
  left->addWidget(ParameterGroup);
  left->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addWidget(RangeGroup);
  auto* form = new QVBoxLayout(Client());
  form->addLayout(columns);
  form->addLayout(buttons);

  // Handlers
  NumRegionsEdit->OnExit = [this](TEdit&) { NumRegionsEditExit(); };
  MaxIterationEdit->OnExit = [this](TEdit&) { MaxIterationEditExit(); };
  MaxErrorEdit->OnExit = [this](TEdit&) { MaxErrorEditExit(); };
  // idClicked here and activated below are emitted for user actions only, so the selections made
  // by SetValues do not come back as edits.
  connect(Chi2MethodButtons, &QButtonGroup::idClicked, this,
          [this](int Id) { Chi2MethodGroupClick(Id); });
  connect(LayerCombo, QOverload<int>::of(&QComboBox::activated), this,
          [this](int Index) { LayerComboChange(Index); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });

  // Must follow the creation of all controls and rows, because ShowRegions dereferences every
  // entry of RegionInput.
  SetValues();
  resize(Client()->sizeHint());
}

TFitForm::~TFitForm() {
  // A newer window may have taken the pointer over; it must then stay.
  if (FitForm == this) FitForm = nullptr;
}

bool TFitForm::CalibChecked() const { return CalibCheck->isChecked(); }
bool TFitForm::NdOChecked() const { return NdOCheck->isChecked(); }
bool TFitForm::CompositionChecked() const { return CompositionCheck->isChecked(); }
bool TFitForm::RoughnessChecked() const { return RoughnessCheck->isChecked(); }
bool TFitForm::ShowErrorChecked() const { return ShowErrorCheck->isChecked(); }
void TFitForm::SetShowErrorChecked(bool Value) { ShowErrorCheck->setChecked(Value); }

void TFitForm::SetValues() {
  // The guard holds the flag until the function returns; if a refill is already running it tests
  // false and the call does nothing.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  MaxIterationEdit->SetNumber(0, FMaxIterations);
  MaxErrorEdit->SetNumber(5, FMaxError);
  NumRegionsEdit->SetNumber(0, Regions ? Regions->NumRegions() : 1);

  // The layer stays within the target; an empty target keeps layer 1, so
  // that the number is valid again once layers are added.
  const int numLayers = NumLayers();
  // Layer 5 becomes 3 when the target has shrunk to 3 layers, and stays 3 if layers are added
  // again.
  FLayerNr = std::max(1, std::min(FLayerNr, numLayers));
  LayerCombo->clear();
  for (int i = 1; i <= numLayers; ++i)
    LayerCombo->addItem(Q(ConcatWords("Layer", std::to_string(i))));
  // Set after the list is filled, since clearing and adding items change the current index. The
  // combo counts from 0, layers from 1; -1 selects nothing.
  LayerCombo->setCurrentIndex(numLayers > 0 ? FLayerNr - 1 : -1);

  ShowRegions();

  // Without Regions, or with a method other than integrals, "Channels" is selected.
  const int method = Regions && Regions->Chi2Evaluation == Chi2Evaluation_Integrals ? 1 : 0;
  Chi2MethodButtons->button(method)->setChecked(true);
}

void TFitForm::ShowRegions() {
  const int numRegions = Regions ? Regions->NumRegions() : 0;
  int bottom = 0;
  for (int i = 1; i <= MaxRegions; ++i) {
    TRegionInput& row = *RegionInput[i];
    const bool shown = i <= numRegions;
    if (shown) {
      // Only shown rows are filled; a hidden row keeps its old numbers until it is shown again.
      row.ChanMinEdit->SetNumber(0, Regions->Region[i].MinChannel());
      row.ChanMaxEdit->SetNumber(0, Regions->Region[i].MaxChannel());
      bottom = std::max(bottom, row.Top() + row.Height());
    }
    row.SetVisible(shown);
  }
  QWidget* rows = RangeScrollBox->widget();
  // Ends 4 pixels below the last visible row: three rows of height 24 give a bottom of 84 and a
  // height of 88. With no visible row the height is 4.
  rows->resize(RegionInput[1]->ChanMaxEdit->geometry().right() + 5, bottom + 4);
}

void TFitForm::RegionInputExit(TRegionInput& Sender) {
  if (Regions == nullptr) return;
  const int i = Sender.RegionNumber();
  if (i < 1 || i > MaxRegions) return;
  // Both edits must be read before SetValues, which overwrites them with the stored bounds.
  Regions->Region[i].SetMinChannel(RoundToInt(Sender.ChanMinEdit->GetNumber()));
  Regions->Region[i].SetMaxChannel(RoundToInt(Sender.ChanMaxEdit->GetNumber()));
  SetValues();
  SendMessageChi2Change(this, 1);
}

void TFitForm::NumRegionsEditExit() {
  if (Regions == nullptr) return;
  Regions->SetNumRegions(RoundToInt(NumRegionsEdit->GetNumber()));
  // Shows the count that Regions holds after the call, and shows or hides rows to match it.
  SetValues();
  SendMessageChi2Change(this, 1);
}

void TFitForm::Chi2MethodGroupClick(int Index) {
  // The index can be negative when no button is meant, and a refill must not write back into
  // Regions.
  if (PerformingSetValues || Regions == nullptr || Index < 0) return;
  Regions->Chi2Evaluation = Index == 0 ? Chi2Evaluation_Channels : Chi2Evaluation_Integrals;
  SetValues();
  SendMessageChi2Change(this, 2);
}

// From the combo's 0-based index to the 1-based layer number. No refill is needed, as the combo
// already shows the choice.
void TFitForm::LayerComboChange(int Index) { FLayerNr = Index + 1; }

void TFitForm::MaxIterationEditExit() {
  FMaxIterations = RoundToInt(MaxIterationEdit->GetNumber());
  SetValues();
}

void TFitForm::MaxErrorEditExit() {
  FMaxError = MaxErrorEdit->GetNumber();
  SetValues();
}

void TFitForm::OKButtonClick() {
  if (Regions == nullptr) return;
  // The check boxes are read at this moment; their state is not copied into the window earlier.
  const TFitWhat what{CalibChecked(), NdOChecked(), CompositionChecked(), RoughnessChecked()};
  const std::vector<std::string> errors =
      FitSettingsErrors(*Regions, what, FLayerNr, NumLayers(), FMaxIterations);
  // The rows show the ordered bounds.
  {
    // FitSettingsErrors may have swapped bounds inside Regions, so the rows are refilled even when
    // errors follow. Only the rows are affected, hence not the whole SetValues.
    TPerformingSetValues guard(PerformingSetValues);
    if (guard) ShowRegions();
  }
  for (const std::string& error : errors)
    if (MessageDlgX) MessageDlgX->ShowInputError(error);
  // Each error has had its own box by now; a single one is enough to hold back the fit.
  if (errors.empty()) SendMessageFitPerform(0);
}

void TFitForm::CancelButtonClick() { close(); }

void TFitForm::HelpButtonClick() { OpenHelp("FitForm", 1); }

// Regions and the target can change while the window is hidden, so the controls are refilled
// before it appears.
void TFitForm::showEvent(QShowEvent* Event) {
  SetValues();
  TZorvikForm::showEvent(Event);
}

std::unique_ptr<IFitSettings> MakeTFitForm(QWidget* Owner) {
  return std::make_unique<TFitForm>(Owner);
}

}  // namespace zorvik::gui
