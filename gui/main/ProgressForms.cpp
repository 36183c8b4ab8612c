#include "gui/main/ProgressForms.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/main/DialogFrame.h"
#include "gui/main/MainForm.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

TReactListProgressForm* ReactListProgressForm = nullptr;
TReactIgnoredForm* ReactIgnoredForm = nullptr;
TMorvantisProgressForm* MorvantisProgressForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

void MakeWhite(QWidget& W) {
  QPalette p = W.palette();
  p.setColor(QPalette::Window, Qt::white);
  W.setPalette(p);
  W.setAutoFillBackground(true);
}

std::unique_ptr<::TReactListProgressForm> MakeReactListProgressForm() {
  return std::make_unique<TReactListProgressForm>();
}

std::unique_ptr<::TReactIgnoredForm> MakeReactIgnoredForm() {
  return std::make_unique<TReactIgnoredForm>();
}

std::unique_ptr<::TMorvantisProgressForm> MakeMorvantisProgressForm() {
  return std::make_unique<TMorvantisProgressForm>(MainForm);
}

}  // namespace

// ---------------------------------------------------------------------------
// Progress of a cross-section list build

TReactListProgressForm::TReactListProgressForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  ReactListProgressForm = this;
  FixDialogBorder(*this);
  setWindowTitle(Q(Caption));

  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  BaseDirNameText = new QLabel(Q(BaseDirNameLabel), Client());
  BaseDirNameText->setWordWrap(true);
  BaseDirNameText->setFixedWidth(412);
  layout->addWidget(BaseDirNameText);

  Panel = new QWidget(Client());
  Panel->setObjectName("Panel");
  MakeWhite(*Panel);
  auto* panelLayout = new QVBoxLayout(Panel);
  panelLayout->setContentsMargins(6, 6, 6, 6);
  FileNameText = new QLabel(Panel);
  FileNameText->setWordWrap(true);
  FileNameText->setFixedWidth(400);
  FileNameText->setMinimumHeight(2 * FileNameText->fontMetrics().lineSpacing());
  FileNameText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panelLayout->addWidget(FileNameText);
  layout->addWidget(Panel);

  ProgressBar = new QProgressBar(Client());
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  layout->addWidget(ProgressBar);

  StopButton = new QPushButton(QStringLiteral("Stop"), Client());
  connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StopButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  SetCancelButton(StopButton);
}

TReactListProgressForm::~TReactListProgressForm() {
  FormDestroy();
  if (ReactListProgressForm == this) ReactListProgressForm = nullptr;
}

void TReactListProgressForm::ShowWindow() {
  Repaint();
  CentreOnScreen(*this);
  show();
  FCursor.Begin();
}

void TReactListProgressForm::Close() {
  FCursor.End();
  hide();
}

void TReactListProgressForm::Repaint() {
  setWindowTitle(Q(Caption));
  BaseDirNameText->setText(Q(BaseDirNameLabel));
  FileNameText->setText(Q(FileNameLabel));
  ProgressBar->setValue(ProgressBarPosition);
  // A long base directory takes more lines: the window grows to keep Stop.
  if (const QLayout* layout = Client()->layout(); layout && layout->hasHeightForWidth()) {
    const int needed = layout->totalHeightForWidth(width());
    if (needed > height()) setFixedSize(width(), needed);
  }
  if (isVisible()) repaint();
}

void TReactListProgressForm::closeEvent(QCloseEvent* Event) {
  StopButtonClick();
  TZorvikForm::closeEvent(Event);
}

// ---------------------------------------------------------------------------
// Files a build ignored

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
  if (ReactIgnoredForm == this) ReactIgnoredForm = nullptr;
}

void TReactIgnoredForm::ShowModal() {
  FileList->clear();
  for (const std::string& name : ListBox) FileList->addItem(Q(name));
  CentreOnScreen(*this);
  OKBtn->setFocus();
  TZorvikForm::ShowModal();
}

// ---------------------------------------------------------------------------
// Progress of the outside cross-section calculator

TMorvantisProgressForm::TMorvantisProgressForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  MorvantisProgressForm = this;
  FixDialogBorder(*this, AOwner ? Qt::WindowFlags() : Qt::WindowStaysOnTopHint);
  setWindowTitle(Q(Caption));
  MakeWhite(*this);
  MakeWhite(*Client());
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(16, 16, 16, 16);
  CrossSectionText = new QLabel(Client());
  CrossSectionText->setAlignment(Qt::AlignCenter);
  CrossSectionText->setMinimumWidth(320);
  layout->addWidget(CrossSectionText);
}

TMorvantisProgressForm::~TMorvantisProgressForm() {
  if (MorvantisProgressForm == this) MorvantisProgressForm = nullptr;
}

void TMorvantisProgressForm::ShowWindow() {
  Repaint();
  CentreOnScreen(*this);
  show();
  raise();
}

void TMorvantisProgressForm::Repaint() {
  setWindowTitle(Q(Caption));
  CrossSectionText->setText(Q(CrossSectionLabel));
  if (isVisible()) repaint();
}

// ---------------------------------------------------------------------------

void RegisterProgressForms() {
  RegisterCrSecListForms(MakeReactListProgressForm, MakeReactIgnoredForm);
  RegisterMorvantisProgressForm(MakeMorvantisProgressForm);
}

void UnregisterProgressForms() {
  RegisterCrSecListForms(nullptr, nullptr);
  RegisterMorvantisProgressForm(nullptr);
}

}  // namespace zorvik::gui
