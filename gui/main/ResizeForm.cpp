#include "gui/main/ResizeForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/StringUtils.h"
#include "gui/main/Edits.h"
#include "gui/main/Help.h"
#include "gui/main/ToolFormsLogic.h"
#include "gui/main/ToolWidgets.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// OK, Cancel and Help of a modal question.
void ConnectButtons(TZorvikForm& Form, QPushButton*& OK, QPushButton*& Cancel, QPushButton*& Help) {
  OK = new QPushButton("OK");
  Cancel = new QPushButton("Cancel");
  Help = new QPushButton("Help");
  QObject::connect(OK, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(pf::mrOk); });
  QObject::connect(Cancel, &QPushButton::clicked, &Form,
                   [&Form] { Form.SetModalResult(pf::mrCancel); });
  QObject::connect(Help, &QPushButton::clicked, &Form,
                   [&Form] { ShowHelp(Form.objectName().toStdString(), 1); });
  Form.SetDefaultButton(OK);
  Form.SetCancelButton(Cancel);
}

}  // namespace

// ---------------------------------------------------------------- resize

TResizeForm::TResizeForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("ResizeForm");
  setWindowTitle("Resize experimental spectrum");
  auto* grid = new QGridLayout(Client());
  SpectrumSizeLabel = new QLabel;
  grid->addWidget(SpectrumSizeLabel, 0, 0, 1, 2);
  grid->addWidget(new QLabel("New number of channels:"), 1, 0);
  ChannelEdit = new TNumEdit;
  ChannelEdit->setFixedWidth(70);
  grid->addWidget(ChannelEdit, 1, 1, Qt::AlignLeft);
  ResizeCalibrationCheck = new QCheckBox("Adjust energy calibration");
  grid->addWidget(ResizeCalibrationCheck, 2, 0, 1, 2);
  ConnectButtons(*this, OKButton, CancelButton, HelpButton);
  grid->addLayout(ButtonRow({OKButton, CancelButton, HelpButton}), 3, 0, 1, 2);
  ChannelEdit->OnExit = [this](TEdit&) {
    if (PerformingSetValues) return;
    NumChannelsNew = NewChannelCount(ChannelEdit->GetNumber(), NumChannels);
    SetValues();
  };
}

void TResizeForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  SpectrumSizeLabel->setText(QString::fromStdString(
      ConcatWords("Current number of channels:", std::to_string(NumChannels))));
  ChannelEdit->SetNumber(0, NumChannelsNew);
}

void TResizeForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  SetValues();
}

// ---------------------------------------------------------------- write data

TWriteDataForm::TWriteDataForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("WriteDataForm");
  setWindowTitle("Write which Data?");
  auto* layout = new QVBoxLayout(Client());
  struct TItem {
    const char* Caption;
    bool Checked;
  };
  static constexpr std::array<TItem, 7> kItems{{{"Channel numbers", true},
                                                {"Mean energies of channels", true},
                                                {"Experimental data", true},
                                                {"Smoothed experimental data", false},
                                                {"Simulated data (total)", true},
                                                {"Simulated data (elements/isotopes)", true},
                                                {"Simulated data (pile-up)", false}}};
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    Checks[i] = new QCheckBox(kItems[i].Caption);
    Checks[i]->setChecked(kItems[i].Checked);
    layout->addWidget(Checks[i]);
  }
  ConnectButtons(*this, OKButton, CancelButton, HelpButton);
  layout->addLayout(ButtonRow({OKButton, CancelButton, HelpButton}));
}

#define ZORVIK_WRITE_PROPERTY(Name, Index)                                 \
  bool TWriteDataForm::Name() const { return Checks[Index]->isChecked(); } \
  void TWriteDataForm::Set##Name(bool Value) { Checks[Index]->setChecked(Value); }
ZORVIK_WRITE_PROPERTY(WriteChannelNumbers, 0)
ZORVIK_WRITE_PROPERTY(WriteEnergies, 1)
ZORVIK_WRITE_PROPERTY(WriteExpData, 2)
ZORVIK_WRITE_PROPERTY(WriteSmoothData, 3)
ZORVIK_WRITE_PROPERTY(WriteSimData, 4)
ZORVIK_WRITE_PROPERTY(WriteElementData, 5)
ZORVIK_WRITE_PROPERTY(WritePileupData, 6)
#undef ZORVIK_WRITE_PROPERTY

}  // namespace zorvik::gui
