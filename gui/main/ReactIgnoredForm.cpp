/*
 * Shows a modal list of file names with a note that they were ignored. The names come from the
 * inherited ListBox, which has to be filled before ShowModal, as they are copied into the list
 * widget only there. The global pointer is set by the constructor and leads to the window
 * constructed last.
 */
#include "gui/main/ReactIgnoredForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/main/DialogFrame.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

TReactIgnoredForm* ReactIgnoredForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TReactIgnoredForm::TReactIgnoredForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  ReactIgnoredForm = this;
  FixDialogBorder(*this);
  setWindowTitle(QStringLiteral("Files Ignored"));

  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(8, 8, 8, 8);
  FileList = new QListWidget(Client());
  FileList->setMinimumSize(360, 140);
  layout->addWidget(FileList);
  layout->addWidget(new QLabel(QStringLiteral("The above files were ignored."), Client()));
  layout->addWidget(
      new QLabel(QStringLiteral("They are not readable by ZORVIK and may be corrupt."), Client()));
  OKBtn = new QPushButton(QStringLiteral("&OK"), Client());
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    SetModalResult(zorvik::platform::mrOk);
    close();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addStretch();
  layout->addLayout(buttons);
  SetDefaultButton(OKBtn);
}

TReactIgnoredForm::~TReactIgnoredForm() {
  // A window made later has taken the pointer over and must keep it.
  if (ReactIgnoredForm == this) ReactIgnoredForm = nullptr;
}

void TReactIgnoredForm::ShowModal() {
  // A second showing would otherwise append its names to those of the first.
  FileList->clear();
  for (const std::string& name : ListBox) FileList->addItem(Q(name));
  CentreOnScreen(*this);
  OKBtn->setFocus();
  // Qualified, because the plain name would call this override again without end.
  TZorvikForm::ShowModal();
}

}  // namespace zorvik::gui
