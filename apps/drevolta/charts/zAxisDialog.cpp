/*
 * Lets the user type a minimum, a maximum and a number of contour lines. Leaving a field stores
 * its number in the matching member, and SetValues then writes all three members back to the
 * fields. The caller sets the members before showing the dialog and reads them afterwards. Cancel
 * changes only the modal result, not the members, so the result has to be looked at first.
 */
#include "apps/drevolta/charts/zAxisDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "gui/main/ToolWidgets.h"
#include "platform/MessagePresenter.h"

namespace zorvik::drevolta {

TzAxisDialog::TzAxisDialog(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("zAxisDialog");
  setWindowTitle("Axis");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  auto* grid = new QGridLayout(Client());
  MinimumEdit = new gui::TNumEdit;
  MaximumEdit = new gui::TNumEdit;
  ContourEdit = new gui::TNumEdit;
  MinimumEdit->setToolTip("Axis minimum");
  MaximumEdit->setToolTip("Axis maximum");
  int row = 0;
  // The buddy lets the Alt key of the caption reach its field. The loop leaves row at 3, where the
  // buttons go.
  for (auto [caption, edit] :
       {std::pair{"M&inimum", MinimumEdit}, std::pair{"M&aximum", MaximumEdit},
        std::pair{"Number of\ncontour lines", ContourEdit}}) {
    auto* label = new QLabel(caption);
    label->setBuddy(edit);
    edit->setFixedWidth(80);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row++, 1);
  }
  OKBtn = new QPushButton("&OK");
  CancelBtn = new QPushButton("&Cancel");
  connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrOk); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(platform::mrCancel); });
  SetDefaultButton(OKBtn);
  SetCancelButton(CancelBtn);
  grid->addLayout(gui::ButtonRow({OKBtn, CancelBtn}), row, 0, 1, 2);
  // Makes the exit handler for one member. Field refers to a member of the dialog, so the
  // reference outlives this call.
  auto take = [this](double& Field) {
    return [this, &Field](gui::TEdit& Sender) {
      if (PerformingSetValues) return;
      Field = static_cast<gui::TNumEdit&>(Sender).GetNumber();
      SetValues();
    };
  };
  MinimumEdit->OnExit = take(MinValue);
  MaximumEdit->OnExit = take(MaxValue);
  ContourEdit->OnExit = [this](gui::TEdit& Sender) {
    if (PerformingSetValues) return;
    // Rounds to a whole number, 7.6 to 8; SetValues then shows the rounded one.
    NumContours = static_cast<int>(std::nearbyint(static_cast<gui::TNumEdit&>(Sender).GetNumber()));
    SetValues();
  };
}

void TzAxisDialog::SetValues() {
  gui::TPerformingSetValues guard(PerformingSetValues);
  // Ends a nested call while the fields are already being filled.
  if (!guard) return;
  MinimumEdit->SetNumber(3, MinValue);
  MaximumEdit->SetNumber(3, MaxValue);
  ContourEdit->SetNumber(0, NumContours);
}

void TzAxisDialog::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

}  // namespace zorvik::drevolta
