#include "gui/main/ChartDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/ChartTables.h"
#include "gui/main/Edits.h"
#include "gui/main/RBSColors.h"
#include "gui/main/ToolWidgets.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

void OKCancel(TZorvikForm& Form, QPushButton*& OK, QPushButton*& Cancel) {
  OK = new QPushButton("OK");
  Cancel = new QPushButton("Cancel");
  QObject::connect(OK, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(pf::mrOk); });
  QObject::connect(Cancel, &QPushButton::clicked, &Form,
                   [&Form] { Form.SetModalResult(pf::mrCancel); });
  Form.SetDefaultButton(OK);
  Form.SetCancelButton(Cancel);
}

std::function<void(TZorvikForm&)>& ShownHook() {
  static std::function<void(TZorvikForm&)> hook;
  return hook;
}

int ShowDialog(TZorvikForm& Dialog) {
  if (ShownHook()) ShownHook()(Dialog);
  return Dialog.ShowModal();
}

}  // namespace

// ---------------------------------------------------------------- axis

TAxisDialog::TAxisDialog(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("AxisDialog");
  setWindowTitle("Axis");
  auto* grid = new QGridLayout(Client());
  MinimumEdit = new TNumEdit;
  MaximumEdit = new TNumEdit;
  IncrementEdit = new TNumEdit;
  IncrementEdit->setToolTip("Separation between tick labels");
  int row = 0;
  for (auto [caption, edit] :
       {std::pair{"M&inimum", MinimumEdit}, std::pair{"M&aximum", MaximumEdit},
        std::pair{"I&ncrement", IncrementEdit}}) {
    auto* label = new QLabel(caption);
    label->setBuddy(edit);
    edit->setFixedWidth(100);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row++, 1);
  }
  LogCheckBox = new QCheckBox("&Logarithmic axis");
  GridCheckBox = new QCheckBox("&Show grid");
  grid->addWidget(LogCheckBox, row++, 0, 1, 2);
  grid->addWidget(GridCheckBox, row++, 0, 1, 2);
  OKCancel(*this, OKButton, CancelButton);
  grid->addLayout(ButtonRow({OKButton, CancelButton}), row, 0, 1, 2);
  auto take = [this](double& Field) {
    return [this, &Field](TEdit& Sender) {
      if (PerformingSetValues) return;
      Field = static_cast<TNumEdit&>(Sender).GetNumber();
      SetValues();
    };
  };
  MinimumEdit->OnExit = take(MinValue);
  MaximumEdit->OnExit = take(MaxValue);
  IncrementEdit->OnExit = take(IncValue);
}

void TAxisDialog::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  MinimumEdit->SetNumber(3, MinValue);
  MaximumEdit->SetNumber(3, MaxValue);
  IncrementEdit->SetNumber(3, IncValue);
}

void TAxisDialog::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

// ---------------------------------------------------------------- legend

TLegendDialog::TLegendDialog(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("LegendDialog");
  setWindowTitle("Change Legend");
  auto* grid = new QGridLayout(Client());
  ExpLegendEdit = new TElEdit;
  SimLegendEdit = new TElEdit;
  grid->addWidget(new QLabel("Legend for experimental data"), 0, 0);
  grid->addWidget(ExpLegendEdit, 0, 1);
  grid->addWidget(new QLabel("Legend for simulated data"), 1, 0);
  grid->addWidget(SimLegendEdit, 1, 1);
  for (TElEdit* e : {ExpLegendEdit, SimLegendEdit}) e->setMinimumWidth(180);
  LegendOutsideCheck = new QCheckBox("Legend outside of chart");
  grid->addWidget(LegendOutsideCheck, 2, 0, 1, 2);
  OKCancel(*this, OKButton, CancelButton);
  grid->addLayout(ButtonRow({OKButton, CancelButton}), 3, 0, 1, 2);
}

// ---------------------------------------------------------------- series

TSeriesDialogForm::TSeriesDialogForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("SeriesDialogForm");
  setWindowTitle("Spectrum");
  auto* grid = new QGridLayout(Client());
  SeriesCombo = new QComboBox;
  SeriesCombo->setMinimumContentsLength(22);
  SeriesCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ColorCombo = new QComboBox;
  SymbolCheck = new QCheckBox("Symbol");
  SymbolCombo = new QComboBox;
  grid->addWidget(SeriesCombo, 0, 0, 1, 2);
  grid->addWidget(new QLabel("Color"), 1, 0);
  grid->addWidget(ColorCombo, 1, 1);
  grid->addWidget(SymbolCheck, 2, 0);
  grid->addWidget(SymbolCombo, 2, 1);
  OKButton = new QPushButton("OK");
  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
  SetDefaultButton(OKButton);
  grid->addLayout(ButtonRow({OKButton}), 3, 0, 1, 2);

  connect(SeriesCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { SetValues(); });
  connect(ColorCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int Index) {
    if (PerformingSetValues) return;
    if (TSpectrumSeries* s = SelectedSeries(); s && Index >= 0) s->SetColor(RBSColor(Index + 1));
    SetValues();
  });
  connect(SymbolCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int Index) {
    if (PerformingSetValues) return;
    if (TSpectrumSeries* s = SelectedSeries(); s && Index >= 0)
      s->SetSymbolStyle(RBSSymbol(Index + 1));
    SetValues();
  });
  connect(SymbolCheck, &QCheckBox::clicked, this, [this](bool Checked) {
    if (PerformingSetValues) return;
    if (TSpectrumSeries* s = SelectedSeries()) s->SetSymbolVisible(Checked);
    SetValues();
  });
}

void TSeriesDialogForm::Init(const TListOfSeries& ListOfSeries0,
                             const TSpectrumSeries* ActiveSeries) {
  ListOfSeries = ListOfSeries0;
  SeriesCombo->clear();
  FEntries.clear();
  int selected = -1;
  for (std::size_t i = 0; i < ListOfSeries.size(); ++i) {
    const TSpectrumSeries* s = ListOfSeries[i];
    if (!s) continue;
    SeriesCombo->addItem(s->Title());
    FEntries.push_back(static_cast<int>(i));
    if (ActiveSeries && s->Title() == ActiveSeries->Title())
      selected = static_cast<int>(FEntries.size()) - 1;
  }
  SeriesCombo->setCurrentIndex(selected);
  ColorCombo->clear();
  for (int n = 1; n <= NumRBSColors; ++n)
    ColorCombo->addItem(QString::fromStdString(RBSColorName(n)));
  SymbolCombo->clear();
  for (int n = 1; n <= NumRBSSymbols; ++n)
    SymbolCombo->addItem(QString::fromStdString(RBSSymbolName(n)));
}

TSpectrumSeries* TSeriesDialogForm::SelectedSeries() const {
  const int i = SeriesCombo->currentIndex();
  if (i < 0 || i >= static_cast<int>(FEntries.size())) return nullptr;
  return ListOfSeries[static_cast<std::size_t>(FEntries[static_cast<std::size_t>(i)])];
}

void TSeriesDialogForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TSpectrumSeries* s = SelectedSeries();
  if (!s) return;
  ColorCombo->setCurrentIndex(RBSColorNumber(s->Color()) - 1);
  SymbolCheck->setChecked(s->SymbolVisible());
  SymbolCombo->setEnabled(SymbolCheck->isChecked());
  SymbolCombo->setCurrentIndex(RBSSymbolNumber(s->SymbolStyle()) - 1);
}

void TSeriesDialogForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

// ---------------------------------------------------------------- the chart's hooks

void SetChartDialogHook(std::function<void(TZorvikForm& Dialog)> Shown) {
  ShownHook() = std::move(Shown);
}

void InstallChartDialogs() {
  TRBSChart::Dialogs.Axis = [](const QString& Caption, TAxisDialogValues& Values) {
    TAxisDialog dialog;
    dialog.setWindowTitle(Caption);
    dialog.MinValue = Values.Min;
    dialog.MaxValue = Values.Max;
    dialog.IncValue = Values.Increment;
    dialog.LogCheckBox->setChecked(Values.Log);
    dialog.GridCheckBox->setChecked(Values.Grid);
    if (ShowDialog(dialog) != pf::mrOk) return false;
    Values.Min = dialog.MinValue;
    Values.Max = dialog.MaxValue;
    Values.Increment = dialog.IncValue;
    Values.Log = dialog.LogCheckBox->isChecked();
    Values.Grid = dialog.GridCheckBox->isChecked();
    return true;
  };
  TRBSChart::Dialogs.Legend = [](QString& Exp, QString& Sim, bool& LegendOutside) {
    TLegendDialog dialog;
    dialog.ExpLegendEdit->setText(Exp);
    dialog.SimLegendEdit->setText(Sim);
    dialog.LegendOutsideCheck->setChecked(LegendOutside);
    if (ShowDialog(dialog) != pf::mrOk) return false;
    Exp = dialog.ExpLegendEdit->text();
    Sim = dialog.SimLegendEdit->text();
    LegendOutside = dialog.LegendOutsideCheck->isChecked();
    return true;
  };
  TRBSChart::Dialogs.Series = [](const TListOfSeries& List, TSpectrumSeries* Series) {
    TSeriesDialogForm dialog;
    dialog.Init(List, Series);
    ShowDialog(dialog);
  };
}

}  // namespace zorvik::gui
