/*
 * Builds the about box once in the constructor and afterwards changes only its icon. The version
 * and the legal notice are read from the running executable, the other texts are fixed. The icon
 * is set first for 96 dots per inch, so that the layout has a size to work with, and again for the
 * actual screen whenever the program shows the window.
 */
#include "gui/main/AboutBox.h"

#include <QFont>
#include <QGridLayout>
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

// The resources of the library must be registered by name, outside any namespace.
static void InitProgramResources() { Q_INIT_RESOURCE(zorvik); }

namespace zorvik::gui {

namespace pf = zorvik::platform;

std::string AboutVersionText() { return "Version " + ProgramVersion(pf::ExecutablePath()); }

std::string AboutCopyrightText() {
  std::string line1, line2;
  CopyrightStringEx(pf::ExecutablePath(), line1, line2);
  return line2.empty() ? line1 : line1 + "\n" + line2;
}

TAboutBox::TAboutBox(QWidget* AOwner) : TZorvikForm(AOwner) {
  // Must run before SetImages, which looks up the icon under a resource path; without the
  // registration that lookup yields an empty pixmap.
  InitProgramResources();
  setObjectName("AboutBox");
  setWindowTitle("Info");
  auto* layout = new QVBoxLayout(Client());
  auto* head = new QHBoxLayout;
  ProgramIcon = new QLabel;
  ProgramIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  head->addWidget(ProgramIcon, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  ProductName = new QLabel("ZORVIK");
  QFont big = ProductName->font();
  // The name stands at 1.8 times the label's own font size, so it follows the font set for the
  // application: 10 points become 18.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  ProductName->setFont(big);
  names->addWidget(ProductName);
  VersionLabel = new QLabel(QString::fromStdString(AboutVersionText()));
  BitNumberLabel = new QLabel("64-bit");
  CopyrightLabel = new QLabel(QString::fromStdString(AboutCopyrightText()));
  names->addWidget(VersionLabel);
  names->addWidget(BitNumberLabel);
  names->addWidget(CopyrightLabel);
  head->addLayout(names, 1);
  layout->addLayout(head);

  MakerLabel = new QLabel(
      "Simulation of ion beam analysis spectra (RBS, ERDA, NRA, PIGE)\n"
      "Halvern Vodaduvo\n"
      "Institute of Applied Ion Physics, Lake Orvanne");
  layout->addWidget(MakerLabel);
  AcknowledgementLabel = new QLabel(
      "Experimental cross-section data are taken from the Ion Beam Analysis Nuclear Data "
      "Library IBANDL of the International Atomic Energy Agency (IAEA). Evaluated "
      "cross-sections are calculated with the program Morvantis, Mott scattering "
      "cross-sections with the program Pernalto.");
  AcknowledgementLabel->setWordWrap(true);
  layout->addWidget(AcknowledgementLabel);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKButton = new QPushButton("OK");
  buttons->addWidget(OKButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
  // The one button serves as both default and cancel button, so either way of leaving the box ends
  // with mrOk.
  SetDefaultButton(OKButton);
  SetCancelButton(OKButton);
  // A first icon for 96 dots per inch, lround(38.4) = 38 pixels, so that sizeHint below already
  // counts it.
  SetImages(96);
  setMinimumWidth(460);
  resize(sizeHint());
}

void TAboutBox::SetImages(int PPI) {
  const int size = static_cast<int>(std::lround(0.4 * PPI));
  const QIcon icon(QStringLiteral(":/MAINICON"));
  const QPixmap pixmap = icon.pixmap(size, size);
  // Without a pixmap the label keeps the picture and the size it had.
  if (pixmap.isNull()) return;
  ProgramIcon->setPixmap(pixmap);
  ProgramIcon->setFixedSize(size, size);
}

void TAboutBox::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; only a show requested by the program sizes the icon anew.
  if (Event->spontaneous()) return;
  // At 144 dots per inch the icon becomes lround(57.6) = 58 pixels square.
  if (const QScreen* s = screen()) SetImages(qRound(s->logicalDotsPerInch()));
}

}  // namespace zorvik::gui
