/*
 * Draws the program's icon from simple shapes and shows it in a box with the name, the version and
 * the legal notice. The constructor builds the labels and sizes the icon for 96 dots per inch; the
 * version and the notice stay empty until showEvent reads them from the executable and resizes the
 * icon for the current screen. This happens at each showing, so a box that is used again is
 * brought up to date.
 */
#include "apps/pellwyn/AboutBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "apps/pellwyn/LogViewLogic.h"
#include "core/ProgVer.h"
#include "platform/ProgramIdentity.h"

namespace zorvik::pellwyn {

namespace pf = zorvik::platform;

QPixmap ProgramIcon(int Size) {
  const int s = std::max(Size, 8);
  QPixmap icon(s, s);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // All coordinates lie on a 32 by 32 grid and u scales them: a Size of 48 gives u = 1.5, and a
  // Size below 8 is drawn at 8 pixels.
  const double u = s / 32.0;
  p.setPen(QPen(QColor(40, 40, 40), 1.2 * u));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1 * u, 1 * u, 30 * u, 30 * u), 3 * u, 3 * u);
  // The axes, then a rising and a falling curve over depth.
  p.drawLine(QPointF(6 * u, 26 * u), QPointF(28 * u, 26 * u));
  p.drawLine(QPointF(6 * u, 26 * u), QPointF(6 * u, 4 * u));
  // Without this the white brush would also fill the area between each open curve and the line
  // joining its ends.
  p.setBrush(Qt::NoBrush);
  QPainterPath rising(QPointF(7 * u, 24 * u));
  rising.cubicTo(QPointF(14 * u, 23 * u), QPointF(20 * u, 16 * u), QPointF(27 * u, 7 * u));
  p.setPen(QPen(Qt::red, 2 * u));
  p.drawPath(rising);
  QPainterPath falling(QPointF(7 * u, 8 * u));
  falling.cubicTo(QPointF(13 * u, 15 * u), QPointF(19 * u, 19 * u), QPointF(27 * u, 20 * u));
  p.setPen(QPen(Qt::blue, 2 * u));
  p.drawPath(falling);
  return icon;
}

TAboutBox::TAboutBox(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("AboutBox");
  setWindowTitle("Info");
  setWindowIcon(QIcon(ProgramIcon(32)));
  auto* layout = new QVBoxLayout(Client());
  auto* head = new QHBoxLayout;
  Image1 = new QLabel;
  Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  head->addWidget(Image1, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  ProductName = new QLabel("PELLWYN");
  QFont big = ProductName->font();
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  ProductName->setFont(big);
  names->addWidget(ProductName);
  Version = new QLabel;
  names->addWidget(Version);
  names->addStretch();
  head->addLayout(names, 1);
  layout->addLayout(head);

  AuthorLabel = new QLabel("Viewer of calculation logs\nHalvern Vodaduvo");
  AddressLabel = new QLabel("Institute of Applied Ion Physics, Lake Orvanne");
  CopyrightLabel1 = new QLabel;
  CopyrightLabel2 = new QLabel;
  for (QLabel* l : {AuthorLabel, AddressLabel, CopyrightLabel1, CopyrightLabel2})
    layout->addWidget(l);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKButton = new QPushButton("&OK");
  buttons->addWidget(OKButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Shown without blocking the main window: OK just closes the box.
  connect(OKButton, &QPushButton::clicked, this, [this] { close(); });
  // OK takes both roles, so the same button answers the keys for confirming and for cancelling.
  SetDefaultButton(OKButton);
  SetCancelButton(OKButton);
  SetImages(96);
}

void TAboutBox::SetImages(int PPI) {
  // At 96 dots per inch 0.4 * 96 = 38.4 gives 38 pixels; at 144 it is 57.6, hence 58.
  const int size = static_cast<int>(std::lround(0.4 * PPI));
  Image1->setPixmap(ProgramIcon(size));
  Image1->setFixedSize(size, size);
}

void TAboutBox::showEvent(QShowEvent* Event) {
  const QScreen* s = screen();
  SetImages(s ? static_cast<int>(std::lround(s->logicalDotsPerInch())) : 96);
  Version->setText(QString::fromStdString("Version " + ProgramVersion(pf::ExecutablePath())));
  std::string line1, line2;
  CopyrightStringEx(pf::ExecutablePath(), line1, line2);
  CopyrightLabel1->setText(QString::fromStdString(line1));
  CopyrightLabel2->setText(QString::fromStdString(line2));
  // A notice of one line leaves the second label empty; hidden, it takes no space in the layout.
  CopyrightLabel2->setVisible(!line2.empty());
  TZorvikForm::showEvent(Event);
}

}  // namespace zorvik::pellwyn
