/*
 * Asks for a channel width and the energy unit in a modal window laid over the state of the
 * inherited ::TRebinForm. Both halves share one numeric edit: the constructor makes it as a window
 * control, and the data-layer half works on it as its own. SetValues carries the state into the
 * widgets, while the edit's exit handler and the check box carry input back.
 */
#include "gui/main/RebinForm.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/StringUtils.h"
#include "gui/main/DialogFrame.h"
#include "gui/main/Edits.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

// The order of the bases matters. They are destroyed in reverse, so the data-layer half deletes
// the edit first, which removes it from its Qt parent, and the window then has no such child left
// to delete a second time.
TRebinForm::TRebinForm(QWidget* AOwner)
    : TZorvikForm(AOwner), ::TRebinForm(std::make_unique<TNumEdit>()) {
  FixDialogBorder(*this);
  setWindowTitle(QStringLiteral("Re-bin channels"));
  // The call is qualified because the pointer member of the same name hides the base's accessor.
  // The cast finds the very TNumEdit made in the initializer above.
  BinWidthEdit = dynamic_cast<TNumEdit*>(&::TRebinForm::BinWidthEdit());
  BinWidthEdit->setObjectName("BinWidthEdit");
  BinWidthEdit->setFixedWidth(90);
  BinWidthEdit->OnExit = [this](TEdit&) { BinWidthEditChange(); };

  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  GroupBox = new QGroupBox(Client());
  auto* box = new QVBoxLayout(GroupBox);
  Line1Label =
      new QLabel(QStringLiteral("The data points are not equidistant in energy."), GroupBox);
  Line2Label = new QLabel(
      QStringLiteral("The data will be re-binned with a constant channel width."), GroupBox);
  box->addWidget(Line1Label);
  box->addWidget(Line2Label);
  auto* widthRow = new QHBoxLayout;
  BinWidthLabel = new QLabel(QStringLiteral("Channel width (keV)"), GroupBox);
  BinWidthLabel->setToolTip(
      QStringLiteral("Enter the desired new channel width for re-binnig, in keV."));
  BinWidthLabel->setBuddy(BinWidthEdit);
  widthRow->addWidget(BinWidthLabel);
  widthRow->addWidget(BinWidthEdit);
  widthRow->addStretch();
  box->addSpacing(4);
  box->addLayout(widthRow);
  MeVCheckBox = new QCheckBox(QStringLiteral("Energies in the file are in MeV"), GroupBox);
  MeVCheckBox->setObjectName("MeVCheckBox");
  MeVCheckBox->setToolTip(
      QStringLiteral("Ticked: the energies of the file are in MeV; otherwise in keV."));
  connect(MeVCheckBox, &QCheckBox::toggled, this, [this](bool On) { EnergiesInMeV = On; });
  box->addWidget(MeVCheckBox);
  layout->addWidget(GroupBox);

  // The result of OK is set after a width typed and confirmed by the
  // button's shortcut is taken.
  const TButtonRow closing = AddButtonRow({.CancelResult = pf::mrCancel, .Centred = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  HelpButton = closing.Help;
  connect(OKButton, &QPushButton::clicked, this, [this] {
    DoOnExitFromTEdit();
    SetModalResult(pf::mrOk);
  });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  layout->addLayout(closing.Layout);
}

void TRebinForm::SetValues() {
  ::TRebinForm::SetValues();
  // setChecked would otherwise emit toggled and write EnergiesInMeV back while it is merely being
  // shown.
  const QSignalBlocker blocker(MeVCheckBox);
  MeVCheckBox->setChecked(EnergiesInMeV);
}

int TRebinForm::ShowWindow() {
  CentreOnScreen(*this);
  // With the text selected, the first key typed replaces the proposed width.
  BinWidthEdit->setFocus();
  BinWidthEdit->selectAll();
  const int result = TZorvikForm::ShowModal();
  // Any result other than pf::mrOk comes back as mrCancel, so a new way of closing the window
  // counts as a refusal unless it is added here.
  return result == pf::mrOk ? mrOK : mrCancel;
}

}  // namespace zorvik::gui
