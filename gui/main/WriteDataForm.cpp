/*
 * Builds the dialog of seven check boxes and gives named access to their states. The constructor
 * fills Checks from a table of captions and starting states, then takes its closing row from
 * AddButtonRow of the base class. The accessors keep no copy of a choice but read and write the
 * boxes directly, so a user's click shows in the getters at once.
 */
#include "gui/main/WriteDataForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/main/Help.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

TWriteDataForm::TWriteDataForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("WriteDataForm");
  setWindowTitle("Write which Data?");
  auto* layout = new QVBoxLayout(Client());
  struct TItem {
    const char* Caption;
    bool Checked;
  };
  // Row i becomes Checks[i], and the accessors below use the same numbers, so a row moved or
  // inserted here must move there too.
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
  // OK closes with OK, Cancel with Cancel; Help opens the guide.
  TButtonRowSpec spec;
  spec.OK = QStringLiteral("OK");
  spec.Cancel = QStringLiteral("Cancel");
  spec.Help = QStringLiteral("Help");
  spec.OKResult = pf::mrOk;
  spec.CancelResult = pf::mrCancel;
  spec.OKDefault = true;
  const TButtonRow row = AddButtonRow(spec);
  OKButton = row.OK;
  CancelButton = row.Cancel;
  HelpButton = row.Help;
  // AddButtonRow gives Help no modal result, so a click leaves the dialog open.
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { ShowHelp(objectName().toStdString(), 1); });
  layout->addLayout(row.Layout);
}

// Each use defines one getter and setter pair; Index 3, for example, ties WriteSmoothData to the
// box that starts unchecked in row 3.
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
