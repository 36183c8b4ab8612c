/*
 * The constructor builds the fixed labels, the icon and the OK button; the texts that depend on
 * the running program are filled in when the box is shown. ZORVIKVersion must therefore be set
 * between construction and showing. SetImages sizes the icon, first for 96 dpi and then for the
 * screen the box appears on.
 */
#include "apps/drevolta/DrevoltaAboutBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "core/ProgVer.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"

namespace zorvik::drevolta {

namespace pf = zorvik::platform;

TDrevoltaAboutBox::TDrevoltaAboutBox(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("AboutBox");
  setWindowTitle(QStringLiteral("Info"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  QFont f("Segoe UI");
  f.setPointSize(9);
  setFont(f);
  auto* layout = new QVBoxLayout(Client());
  auto* panel = new QFrame(Client());
  panel->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(panel);
  Image1 = new QLabel(panel);
  Image1->setScaledContents(true);
  row->addWidget(Image1, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  ProductName = new QLabel(QStringLiteral("DREVOLTA"), panel);
  QFont bold = ProductName->font();
  bold.setBold(true);
  bold.setPointSize(12);
  ProductName->setFont(bold);
  Version = new QLabel(panel);
  ZORVIKLabel = new QLabel(panel);
  auto* author = new QLabel(QStringLiteral("Depth resolutions of ion beam analysis"), panel);
  auto* maker = new QLabel(QStringLiteral("The Zorvik developers"), panel);
  CopyrightLabel1 = new QLabel(panel);
  CopyrightLabel2 = new QLabel(panel);
  for (QLabel* l :
       {ProductName, Version, ZORVIKLabel, author, maker, CopyrightLabel1, CopyrightLabel2})
    texts->addWidget(l);
  row->addLayout(texts, 1);
  layout->addWidget(panel);
  OKButton = new QPushButton(QStringLiteral("&OK"), Client());
  layout->addWidget(OKButton, 0, Qt::AlignHCenter);
  SetDefaultButton(OKButton);
  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
  // A first size for the icon, until showEvent knows the screen.
  SetImages(96);
}

void TDrevoltaAboutBox::SetImages(int PPI) {
  // The icon measures 0.4 inch: 38 pixels at 96 dpi and 58 at 144 dpi.
  const int size = static_cast<int>(std::lround(0.4 * PPI));
  const QPixmap pixmap = QIcon(QStringLiteral(":/drevolta/MAINICON")).pixmap(size, size);
  // Without a usable icon the label keeps its present picture and size.
  if (pixmap.isNull()) return;
  Image1->setPixmap(pixmap);
  Image1->setFixedSize(size, size);
}

void TDrevoltaAboutBox::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // Spontaneous events come from the window system, for instance when a minimized window is
  // restored; refilling and centring would then move a box the user has placed.
  if (Event->spontaneous()) return;
  if (const QScreen* s = screen()) SetImages(qRound(s->logicalDotsPerInch()));
  const std::string exe = pf::ExecutablePath();
  Version->setText(QString::fromStdString("Version " + ProgramVersion(exe)));
  ZORVIKLabel->setText(QString::fromStdString("Calculations by ZORVIK " + ZORVIKVersion));
  std::string line1, line2;
  CopyrightStringEx(exe, line1, line2);
  CopyrightLabel1->setText(QString::fromStdString(line1));
  CopyrightLabel2->setText(QString::fromStdString(line2));
  // An empty second line is hidden so that it takes no room in the layout.
  CopyrightLabel2->setVisible(!line2.empty());
  // The size must be final before the box is centred, because the move below uses half of its
  // width and height.
  adjustSize();
  // Centred on the screen.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace zorvik::drevolta
