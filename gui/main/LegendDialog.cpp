/*
 * Lays out the dialog with the two legend texts, the check box for the legend's place and the OK
 * and Cancel buttons. It neither reads nor changes the chart: the caller fills the public controls
 * before showing it and reads them back after OK.
 */
#include "gui/main/LegendDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/main/Edits.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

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
  TButtonRowSpec spec;
  spec.OK = QStringLiteral("OK");
  spec.Cancel = QStringLiteral("Cancel");
  spec.Help.clear();
  spec.OKResult = pf::mrOk;
  spec.CancelResult = pf::mrCancel;
  spec.OKDefault = true;
  // The row comes back as a layout and button pointers; the pointers are kept as members, and the
  // layout goes below the check box.
  const TButtonRow buttons = AddButtonRow(spec);
  OKButton = buttons.OK;
  CancelButton = buttons.Cancel;
  grid->addLayout(buttons.Layout, 3, 0, 1, 2);
}

}  // namespace zorvik::gui
