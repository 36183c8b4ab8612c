/*
 * Builds the splash window, fills in its texts when it is shown and keeps it up for a minimum
 * time. showEvent notes the tick count, and hideEvent takes the difference and sleeps for whatever
 * StartUpWaitTime asks. Both ignore events that come from the window system, so only the program's
 * own show and hide are timed.
 */
#include "gui/main/StartUpForm.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <cmath>
#include <string>

#include "core/ProgVer.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/OLEUtils.h"
#include "platform/ProgramIdentity.h"

// Stands outside any namespace because Q_INIT_RESOURCE declares a global function and cannot be
// used inside one.
static void InitStartUpResources() { Q_INIT_RESOURCE(zorvik); }

namespace zorvik::gui {

namespace pf = zorvik::platform;

TStartUpForm* StartUpForm = nullptr;

std::function<std::uint32_t()> TStartUpForm::TickCount = [] {
  // The clock starts at the first call, so the values are useful only as differences.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<std::uint32_t>(clock.elapsed());
};

std::function<void(std::uint32_t)> TStartUpForm::Sleep = [](std::uint32_t ms) {
  QThread::msleep(ms);
};

TStartUpForm::TStartUpForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  InitStartUpResources();
  setObjectName("StartUpForm");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  Client()->setAutoFillBackground(true);
  Client()->setPalette(white);

  QFont small = font();
  small.setPointSizeF(6.5);
  auto* grid = new QGridLayout(Client());
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(1);
  ProgramIcon = new QLabel;
  grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
  ProductName = new QLabel("ZORVIK");
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSizeF(11);
  ProductName->setFont(bold);
  grid->addWidget(ProductName, 0, 1);
  VersionLabel = new QLabel;
  VersionLabel->setFont(small);
  grid->addWidget(VersionLabel, 1, 1, Qt::AlignTop);
  AuthorLabel = new QLabel("Halvern Vodaduvo");
  CopyrightLabel1 = new QLabel;
  CopyrightLabel2 = new QLabel;
  int row = 2;
  for (QLabel* l : {AuthorLabel, CopyrightLabel1, CopyrightLabel2}) {
    l->setFont(small);
    l->setWordWrap(true);
    grid->addWidget(l, row++, 0, 1, 2);
  }
  // The three labels take rows 2 to 4, so row is 5 here, and this empty row takes up the spare
  // height.
  grid->setRowStretch(row, 1);
  setFixedSize(164, 113);
}

void TStartUpForm::SetImages(int PPI) {
  // The icon measures 0.4 inch: 38 pixels at 96 dots per inch, 58 at 144.
  const int size = static_cast<int>(std::lround(0.4 * PPI));
  const QPixmap pixmap = QIcon(QStringLiteral(":/MAINICON")).pixmap(size, size);
  if (pixmap.isNull()) return;
  ProgramIcon->setPixmap(pixmap);
  ProgramIcon->setFixedSize(size, size);
}

void TStartUpForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  if (Event->spontaneous()) return;
  StartTime = TickCount();
  const QScreen* s = screen();
  SetImages(s ? qRound(s->logicalDotsPerInch()) : 96);
  VersionLabel->setText(QString::fromStdString("Version " + ProgramVersion(pf::ExecutablePath())));
  std::string line1, line2;
  CopyrightStringEx(pf::ExecutablePath(), line1, line2);
  CopyrightLabel1->setText(QString::fromStdString(line1));
  CopyrightLabel2->setText(QString::fromStdString(line2));
  // Subtracting the window's own centre turns the screen's centre into the top left corner that
  // move expects.
  if (s) move(s->availableGeometry().center() - rect().center());
}

void TStartUpForm::hideEvent(QHideEvent* Event) {
  TZorvikForm::hideEvent(Event);
  if (Event->spontaneous()) return;
  EndTime = TickCount();
  // Unsigned subtraction stays right when the 32-bit count wraps between the two events: from
  // 4294967000 to 200 gives 496.
  ShowTime = EndTime - StartTime;
  const std::uint32_t wait = StartUpWaitTime(ShowTime, RunningAsOLEServer());
  // The sleep blocks this thread, so the code that hides the window continues only after the wait.
  if (wait > 0) Sleep(wait);
}

}  // namespace zorvik::gui
