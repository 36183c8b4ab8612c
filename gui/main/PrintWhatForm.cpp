/*
 * Builds a small dialog with two check boxes and reports its end through SetModalResult, with mrOk
 * or mrCancel. The choices themselves stay in the public check boxes, so they are read from there
 * after the dialog has ended.
 */
#include "gui/main/PrintWhatForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

TPrintWhatForm::TPrintWhatForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("PrintWhatForm");
  setWindowTitle("Print what?");
  auto* layout = new QVBoxLayout(Client());
  ConditionsCheck = new QCheckBox("Experimental conditions etc.");
  GraphCheck = new QCheckBox("Graph");
  ConditionsCheck->setChecked(true);
  GraphCheck->setChecked(true);
  layout->addWidget(ConditionsCheck);
  layout->addWidget(GraphCheck);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKButton = new QPushButton("OK");
  CancelButton = new QPushButton("Cancel");
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrCancel); });
  SetDefaultButton(OKButton);
  SetCancelButton(CancelButton);
  // The size hint covers the widgets laid out so far, so this comes after the last one has been
  // added.
  resize(sizeHint());
}

}  // namespace zorvik::gui
