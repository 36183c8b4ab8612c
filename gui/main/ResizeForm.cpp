/*
 * Asks for a new number of channels in a modal window. The caller sets NumChannels and
 * NumChannelsNew before showing it; showEvent loads them into the widgets, and leaving the edit
 * stores the new count in NumChannelsNew. The calibration choice has no field of its own and is
 * read from the check box.
 */
#include "gui/main/ResizeForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/StringUtils.h"
#include "gui/main/Edits.h"
#include "gui/main/Help.h"
#include "gui/main/ToolFormsLogic.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// OK, Cancel and Help of a modal question.
QHBoxLayout* ModalButtons(TZorvikForm& Form, QPushButton*& OK, QPushButton*& Cancel,
                          QPushButton*& Help) {
  TButtonRowSpec spec;
  spec.OK = QStringLiteral("OK");
  spec.Cancel = QStringLiteral("Cancel");
  spec.Help = QStringLiteral("Help");
  spec.OKResult = pf::mrOk;
  spec.CancelResult = pf::mrCancel;
  spec.OKDefault = true;
  const TButtonRow row = Form.AddButtonRow(spec);
  OK = row.OK;
  Cancel = row.Cancel;
  Help = row.Help;
  // The form's object name selects the help page. It is read at the click, so the form has to be
  // named by then.
  QObject::connect(Help, &QPushButton::clicked, &Form,
                   [&Form] { ShowHelp(Form.objectName().toStdString(), 1); });
  return row.Layout;
}

}  // namespace

// ---------------------------------------------------------------- resize

TResizeForm::TResizeForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("ResizeForm");
  setWindowTitle("Resize experimental spectrum");
  auto* grid = new QGridLayout(Client());
  // Made without a parent: the grid on Client() gives the widgets one when they are added, and
  // with it their owner.
  SpectrumSizeLabel = new QLabel;
  grid->addWidget(SpectrumSizeLabel, 0, 0, 1, 2);
  grid->addWidget(new QLabel("New number of channels:"), 1, 0);
  ChannelEdit = new TNumEdit;
  ChannelEdit->setFixedWidth(70);
  grid->addWidget(ChannelEdit, 1, 1, Qt::AlignLeft);
  ResizeCalibrationCheck = new QCheckBox("Adjust energy calibration");
  grid->addWidget(ResizeCalibrationCheck, 2, 0, 1, 2);
  grid->addLayout(ModalButtons(*this, OKButton, CancelButton, HelpButton), 3, 0, 1, 2);
  ChannelEdit->OnExit = [this](TEdit&) {
    // While SetValues is writing the widgets, a change is the form's own and no input.
    if (PerformingSetValues) return;
    NumChannelsNew = NewChannelCount(ChannelEdit->GetNumber(), NumChannels);
    // Writes the count back, so the edit shows what NewChannelCount made of the typed number.
    SetValues();
  };
}

void TResizeForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  // A call made while another SetValues is running returns here, which ends any recursion through
  // the handlers.
  if (!guard) return;
  SpectrumSizeLabel->setText(QString::fromStdString(
      ConcatWords("Current number of channels:", std::to_string(NumChannels))));
  ChannelEdit->SetNumber(0, NumChannelsNew);
}

void TResizeForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

}  // namespace zorvik::gui
