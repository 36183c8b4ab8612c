/*
 * Edits the range and tick increment of one axis through three number fields. The values live in
 * MinValue, MaxValue and IncValue: leaving a field stores its number there, and SetValues writes
 * all three back to the fields. The check boxes are outside this exchange, so their state has to
 * be set and read directly.
 */
#include "gui/main/AxisDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/main/Edits.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

TAxisDialog::TAxisDialog(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("AxisDialog");
  setWindowTitle("Axis");
  auto* grid = new QGridLayout(Client());
  MinimumEdit = new TNumEdit;
  MaximumEdit = new TNumEdit;
  IncrementEdit = new TNumEdit;
  IncrementEdit->setToolTip("Separation between tick labels");
  int row = 0;
  // Each pass fills one grid row; the buddy lets the caption's shortcut key move the focus to its
  // field.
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
  TButtonRowSpec spec;
  spec.OK = QStringLiteral("OK");
  spec.Cancel = QStringLiteral("Cancel");
  spec.Help.clear();
  spec.OKResult = pf::mrOk;
  spec.CancelResult = pf::mrCancel;
  spec.OKDefault = true;
  const TButtonRow buttons = AddButtonRow(spec);
  OKButton = buttons.OK;
  CancelButton = buttons.Cancel;
  grid->addLayout(buttons.Layout, row, 0, 1, 2);
  // Builds the exit handler of one field. The handler keeps a reference to the member passed in,
  // not a copy, so it stores into the dialog itself.
  auto take = [this](double& Field) {
    return [this, &Field](TEdit& Sender) {
      // An exit raised while SetValues is filling the fields must not store a number back.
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
  // A nested call ends here and leaves the filling to the outer one.
  if (!guard) return;
  MinimumEdit->SetNumber(3, MinValue);
  MaximumEdit->SetNumber(3, MaxValue);
  IncrementEdit->SetNumber(3, IncValue);
}

void TAxisDialog::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

}  // namespace zorvik::gui
