/*
 * Shows readings taken from the chart's spectra in three tool windows and marks in the chart what
 * was read. An entry or an up-down click changes a window's channel members; the click handlers
 * then call SetValues with the stored chart. OwnPart does the work for one spectrum: it draws the
 * mark and writes the numbers back into the controls. The windows sit in three global pointers,
 * which GetForm fills at the first request and FreeInspectionForms sets back to null, so whoever
 * uses the pointers directly has to test them first.
 */
#include "gui/main/InspectionForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "core/StringUtils.h"
#include "gui/main/Edits.h"
#include "gui/main/RBSChart.h"
#include "gui/main/ToolFormsLogic.h"
#include "gui/main/ToolWidgets.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TDataReaderForm* DataReaderForm = nullptr;
TIntegrateForm* IntegrateForm = nullptr;
TNearestElementForm* NearestElementForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

// An edit with its up-down buttons beside it.
QWidget* EditWithUpDown(TNumEdit*& Edit, TUpDown*& UpDown) {
  // The box has no parent yet. The row layout makes the edit and the buttons its children, and the
  // box gets its own parent when the caller puts it into the grid. Both controls go back through
  // the reference arguments because the form keeps them as members.
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  Edit = new TNumEdit;
  Edit->setFixedWidth(70);
  UpDown = new TUpDown;
  // A first range for every window; the data reader narrows it to its spectrum in OwnPart.
  UpDown->SetRange(0, 8192);
  row->addWidget(Edit);
  row->addWidget(UpDown);
  row->addStretch();
  return box;
}

// The number is held twice, in the edit and as the position of the buttons; writing both together
// keeps them equal.
void ShowNumber(TNumEdit& Edit, TUpDown& UpDown, int Value) {
  Edit.SetNumber(0, Value);
  UpDown.SetPosition(Value);
}

}  // namespace

// ---------------------------------------------------------------- data reader

TDataReaderForm::TDataReaderForm(QWidget* AOwner) : TSpectrumToolForm(AOwner) {
  setObjectName("DataReaderForm");
  setWindowTitle("Data Reader");
  auto* grid = new QGridLayout(Client());
  grid->addWidget(new QLabel("Spectrum:"), 0, 0);
  grid->addWidget(SpectrumCombo, 0, 1);
  grid->addWidget(new QLabel("Channel:"), 1, 0);
  grid->addWidget(EditWithUpDown(ChannelEdit, UpDown), 1, 1);
  CountsLabel = new QLabel;
  EnergyLabel = new QLabel;
  EnergyMinLabel = new QLabel;
  EnergyMaxLabel = new QLabel;
  int row = 2;
  for (QLabel* l : {CountsLabel, EnergyLabel, EnergyMinLabel, EnergyMaxLabel})
    grid->addWidget(l, row++, 0, 1, 2);
  // The four labels took rows 2 to 5, so row is 6 here and spare height gathers below them.
  grid->setRowStretch(row, 1);
  // Writes to CountsLabel, so it has to come after the labels are made. A virtual call in a
  // constructor reaches this class's own version.
  ResetResult();
  ShowNumber(*ChannelEdit, *UpDown, Channel);
  // The limits start at 0 here, while the other two windows pass 1. MaxChannel is read when the
  // entry is made, so the limit follows the spectrum shown last.
  ConnectEdit(*ChannelEdit, [this](double x) { Channel = ChannelFromEntry(x, 0, MaxChannel); });
  UpDown->OnClick = [this](bool Up) {
    // Steps from the Channel member, not from the position of the buttons.
    Channel = StepChannel(Channel, Up, 0, MaxChannel);
    SetValues(RBSChart);
  };
}

void TDataReaderForm::ResetResult() { CountsLabel->setText("Counts: -"); }

// Takes the mark off without asking for a repaint, unlike HideMarks below.
void TDataReaderForm::HideOwnMarks(TRBSChart& Chart) { Chart.HideDataReader(); }

void TDataReaderForm::OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) {
  // Channels count from 0 here: a series of 1024 points ends at channel 1023, and a Channel of
  // 1500 left from a longer spectrum becomes 1023.
  MaxChannel = Series.Count() - 1;
  Channel = std::min(Channel, MaxChannel);
  const double counts = Chart.DrawDataReader(&Series, Channel);
  // An empty series gives MaxChannel -1; the range is then 0 to 0 and does not run backwards.
  UpDown->SetRange(0, std::max(MaxChannel, 0));
  ShowNumber(*ChannelEdit, *UpDown, Channel);
  CountsLabel->setText(Q(ConcatWords("Counts:", FloatToStrX(3, counts))));
  // The energies come from the global set-up object; without one the reading stops after the
  // counts.
  if (!::Setup) return;
  EnergyLabel->setText(
      Q(ConcatWords("Energy (keV):", FloatToStrX(3, ::Setup->EnergyMean(Channel, 0)))));
  EnergyMinLabel->setText(
      Q(ConcatWords("From (keV):", FloatToStrX(3, ::Setup->EnergyMin(Channel, 0)))));
  EnergyMaxLabel->setText(
      Q(ConcatWords("To (keV):", FloatToStrX(3, ::Setup->EnergyMax(Channel, 0)))));
}

void TDataReaderForm::HideMarks(TRBSChart& Chart) {
  Chart.HideDataReader();
  Chart.Repaint();
}

// ---------------------------------------------------------------- integration

TIntegrateForm::TIntegrateForm(QWidget* AOwner) : TSpectrumToolForm(AOwner) {
  setObjectName("IntegrateForm");
  setWindowTitle("Integrate Spectrum");
  SpectrumCombo->setToolTip("Select the spectrum to integrate");
  auto* grid = new QGridLayout(Client());
  grid->addWidget(new QLabel("Spectrum:"), 0, 0);
  grid->addWidget(SpectrumCombo, 0, 1);
  grid->addWidget(new QLabel("from channel"), 1, 0);
  grid->addWidget(EditWithUpDown(FromEdit, FromUpDown), 1, 1);
  grid->addWidget(new QLabel("to channel"), 2, 0);
  grid->addWidget(EditWithUpDown(ToEdit, ToUpDown), 2, 1);
  IntegralLabel = new QLabel;
  grid->addWidget(IntegralLabel, 3, 0, 1, 2);
  grid->setRowStretch(4, 1);
  ResetResult();
  ShowNumber(*FromEdit, *FromUpDown, Min);
  ShowNumber(*ToEdit, *ToUpDown, Max);
  ConnectEdit(*FromEdit, [this](double x) { Min = ChannelFromEntry(x, 1, MaxChannel); });
  ConnectEdit(*ToEdit, [this](double x) { Max = ChannelFromEntry(x, 1, MaxChannel); });
  FromUpDown->OnClick = [this](bool Up) {
    Min = StepChannel(Min, Up, 1, MaxChannel);
    SetValues(RBSChart);
  };
  ToUpDown->OnClick = [this](bool Up) {
    Max = StepChannel(Max, Up, 1, MaxChannel);
    SetValues(RBSChart);
  };
}

// Static, so the sum can be had without a window.
double TIntegrateForm::Integrate(const TSpectrumSeries* Series, int Lower, int Upper) {
  return IntegrateSeries(Series, Lower, Upper);
}

void TIntegrateForm::ResetResult() { IntegralLabel->setText("Integral: -"); }

void TIntegrateForm::OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) {
  // Unlike the channel of the other two windows, Min and Max are not cut to the length of Series:
  // the defaults 1 and 8192 stay as they are with a shorter spectrum.
  FromEdit->SetNumber(0, Min);
  ToEdit->SetNumber(0, Max);
  IntegralLabel->setText(Q(ConcatWords("Integral:", FloatToStrX(3, Integrate(&Series, Min, Max)))));
  Chart.DrawIntegrationBoundaries(&Series, Min, Max);
  FromUpDown->SetPosition(Min);
  ToUpDown->SetPosition(Max);
}

void TIntegrateForm::HideMarks(TRBSChart& Chart) {
  Chart.HideIntegrationBoundaries();
  Chart.Repaint();
}

// ---------------------------------------------------------------- nearest elements

TNearestElementForm::TNearestElementForm(QWidget* AOwner) : TSpectrumToolForm(AOwner) {
  setObjectName("NearestElementForm");
  setWindowTitle("Nearest Elements");
  auto* grid = new QGridLayout(Client());
  grid->addWidget(new QLabel("Spectrum:"), 0, 0);
  grid->addWidget(SpectrumCombo, 0, 1);
  grid->addWidget(new QLabel("Channel:"), 1, 0);
  grid->addWidget(EditWithUpDown(ChannelEdit, UpDown), 1, 1);
  WarningLabel = new QLabel;
  WarningLabel->setWordWrap(true);
  grid->addWidget(WarningLabel, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  ShowNumber(*ChannelEdit, *UpDown, Channel);
  ConnectEdit(*ChannelEdit, [this](double x) { Channel = ChannelFromEntry(x, 1, MaxChannel); });
  UpDown->OnClick = [this](bool Up) {
    Channel = StepChannel(Channel, Up, 1, MaxChannel);
    SetValues(RBSChart);
  };
}

void TNearestElementForm::HideOwnMarks(TRBSChart& Chart) { Chart.HideNearestElements(); }

void TNearestElementForm::OwnPart(TRBSChart& Chart, const TSpectrumSeries& Series) {
  // Channels count from 1 here, so a series of 1024 points ends at 1024, not at 1023 as in the
  // data reader.
  MaxChannel = Series.Count();
  Channel = std::min(Channel, MaxChannel);
  Chart.DrawNearestElements(&Series, 0, Channel);
  ShowNumber(*ChannelEdit, *UpDown, Channel);
  // A window or foil object without layers counts as absent. The label is rewritten at every
  // refill, so the text follows later changes of the two stacks.
  const bool window = ::Window && ::Window->NumLayers > 0;
  const bool foil = ::Foil && ::Foil->NumLayers > 0;
  WarningLabel->setText(Q(StoppingWarning(window, foil)));
}

void TNearestElementForm::HideMarks(TRBSChart& Chart) {
  Chart.HideNearestElements();
  Chart.Repaint();
}

// ---------------------------------------------------------------- the windows

namespace {

// Takes the pointer by reference so that the new window is stored in the global itself. Owner
// counts at creation only; a later call with another owner returns the existing window.
template <class TForm>
TForm& GetForm(TForm*& Form, QWidget* Owner) {
  if (!Form) Form = new TForm(Owner);
  return *Form;
}

template <class TForm>
void ShowForm(TForm*& Form, TRBSChart& Chart, QWidget* Owner) {
  TForm& form = GetForm(Form, Owner);
  // Stored before the window is shown, because the up-down handlers pass this member to SetValues.
  form.RBSChart = &Chart;
  form.show();
  form.raise();
  form.SetValues(&Chart);
}

}  // namespace

TDataReaderForm& GetDataReaderForm(QWidget* Owner) { return GetForm(DataReaderForm, Owner); }
TIntegrateForm& GetIntegrateForm(QWidget* Owner) { return GetForm(IntegrateForm, Owner); }
TNearestElementForm& GetNearestElementForm(QWidget* Owner) {
  return GetForm(NearestElementForm, Owner);
}

void ShowDataReaderForm(TRBSChart& Chart, QWidget* Owner) {
  ShowForm(DataReaderForm, Chart, Owner);
}
void ShowIntegrateForm(TRBSChart& Chart, QWidget* Owner) { ShowForm(IntegrateForm, Chart, Owner); }
void ShowNearestElementForm(TRBSChart& Chart, QWidget* Owner) {
  ShowForm(NearestElementForm, Chart, Owner);
}

// A window not yet created is skipped here, not made; a hidden one is refilled like a visible one.
void UpdateInspectionForms(TRBSChart* Chart) {
  if (DataReaderForm) DataReaderForm->SetValues(Chart);
  if (IntegrateForm) IntegrateForm->SetValues(Chart);
  if (NearestElementForm) NearestElementForm->SetValues(Chart);
}

void FreeInspectionForms() {
  // Deleting a null pointer does nothing, so windows that were not opened need no test. With the
  // pointers null again, UpdateInspectionForms skips them and GetForm would make new ones.
  delete DataReaderForm;
  DataReaderForm = nullptr;
  delete IntegrateForm;
  IntegrateForm = nullptr;
  delete NearestElementForm;
  NearestElementForm = nullptr;
}

}  // namespace zorvik::gui
