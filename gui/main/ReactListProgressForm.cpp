/*
 * Draws the state of a running scan, which the inherited data-layer part holds as caption, texts
 * and a position. Repaint copies that state into the widgets, and ShowWindow calls it before the
 * window appears. The Stop button and the closing of the window both end in StopButtonClick.
 * ShowWindow begins the hourglass and Close ends it, so the two belong in pairs.
 */
#include "gui/main/ReactListProgressForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/main/DialogFrame.h"

namespace zorvik::gui {

TReactListProgressForm* ReactListProgressForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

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
  // Two lines are reserved from the start, so a file name that wraps once does not shift the
  // controls below it.
  FileNameText->setMinimumHeight(2 * FileNameText->fontMetrics().lineSpacing());
  FileNameText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panelLayout->addWidget(FileNameText);
  layout->addWidget(Panel);

  ProgressBar = new QProgressBar(Client());
  // The position is a percentage; QProgressBar ignores a value outside the range and keeps the old
  // one.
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
  // Comes before the centring, since it may enlarge the window and the centre depends on the final
  // size.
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
    // Word wrap makes the height depend on the width, so it is asked for the present width. The
    // window never shrinks here: at height 200 a need of 230 enlarges it, and a later need of 180
    // leaves it at 230.
    const int needed = layout->totalHeightForWidth(width());
    if (needed > height()) setFixedSize(width(), needed);
  }
  // repaint() draws immediately instead of queueing, so the new texts appear even before control
  // returns to the event loop.
  if (isVisible()) repaint();
}

void TReactListProgressForm::closeEvent(QCloseEvent* Event) {
  StopButtonClick();
  TZorvikForm::closeEvent(Event);
}

}  // namespace zorvik::gui
