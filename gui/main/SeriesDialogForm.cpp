/*
 * Edits the colour and symbol of chart series in place, with no pending state to confirm or undo.
 * Init has to run before the window is of use: it takes over the list of series and fills the
 * combo boxes. From then on each handler changes the selected series and calls SetValues, which
 * reads the series back into the widgets.
 */
#include "gui/main/SeriesDialogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/ChartTables.h"
#include "gui/main/RBSColors.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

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
  // Only OK: every change has taken effect.
  TButtonRowSpec spec;
  spec.OK = QStringLiteral("OK");
  spec.Cancel.clear();
  spec.Help.clear();
  spec.OKResult = pf::mrOk;
  spec.OKDefault = true;
  const TButtonRow buttons = AddButtonRow(spec);
  OKButton = buttons.OK;
  grid->addLayout(buttons.Layout, 3, 0, 1, 2);

  // activated is emitted for a choice by the user and not for setCurrentIndex, so filling the
  // combos from code changes no series.
  connect(SeriesCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { SetValues(); });
  connect(ColorCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int Index) {
    if (PerformingSetValues) return;
    // Init adds the names in number order, so index 0 is colour 1: index 3 sets RBSColor(4), which
    // is 128, 0, 128.
    if (TSpectrumSeries* s = SelectedSeries(); s && Index >= 0) s->SetColor(RBSColor(Index + 1));
    SetValues();
  });
  connect(SymbolCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int Index) {
    if (PerformingSetValues) return;
    if (TSpectrumSeries* s = SelectedSeries(); s && Index >= 0)
      s->SetSymbolStyle(RBSSymbol(Index + 1));
    SetValues();
  });
  // clicked, unlike toggled, stays silent when SetValues calls setChecked.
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
  // Stays -1 when no title matches; the combo then shows no choice, and SelectedSeries returns
  // null until the user picks one.
  int selected = -1;
  for (std::size_t i = 0; i < ListOfSeries.size(); ++i) {
    const TSpectrumSeries* s = ListOfSeries[i];
    if (!s) continue;
    SeriesCombo->addItem(s->Title());
    // Null entries are left out of the combo, so its positions can differ from those of the list.
    // With a null at 1 of three entries, FEntries holds 0 and 2, and combo index 1 leads to series
    // 2.
    FEntries.push_back(static_cast<int>(i));
    // Matched by title and without a break, so among equal titles the last is selected.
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
  // Without a selected series the other widgets keep what they showed.
  if (!s) return;
  // A colour outside the table has number 0, and index -1 leaves the combo blank instead of naming
  // a wrong colour. The symbol below works the same way.
  ColorCombo->setCurrentIndex(RBSColorNumber(s->Color()) - 1);
  SymbolCheck->setChecked(s->SymbolVisible());
  SymbolCombo->setEnabled(SymbolCheck->isChecked());
  SymbolCombo->setCurrentIndex(RBSSymbolNumber(s->SymbolStyle()) - 1);
}

void TSeriesDialogForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // Reads the series at each showing, so changes made elsewhere since Init appear.
  SetValues();
}

}  // namespace zorvik::gui
