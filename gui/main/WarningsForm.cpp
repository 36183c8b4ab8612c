/*
 * Shows the document's findings as formatted text and turns clicks on menu paths into messages.
 * UpdateDisplay hands WarningItems and the check boxes to FDisplay, which returns runs of text,
 * and rebuilds the whole document from them. A run's link is stored as an encoded anchor by
 * LinkHref; LinkClicked decodes it with MenuPathOfLink and sends the path on. Code that changes
 * WarningItems must call UpdateDisplay itself.
 */
#include "gui/main/WarningsForm.h"

#include <QCheckBox>
#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/main/Messages.h"

namespace zorvik::gui {

TWarningsForm* WarningsForm = nullptr;

namespace {

constexpr const char* kLinkScheme = "zorvik-menu:";

QString ToQString(const std::string& S) { return QString::fromUtf8(S.data(), int(S.size())); }

}  // namespace

TWarningsForm::TWarningsForm(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setWindowTitle("Hints");
  resize(635, 329);

  RichEdit = new QTextBrowser(this);
  RichEdit->setReadOnly(true);
  // Otherwise the browser would try to load the anchor as its next document; now a click only
  // emits anchorClicked.
  RichEdit->setOpenLinks(false);
  RichEdit->setOpenExternalLinks(false);
  RichEdit->setUndoRedoEnabled(false);
  OKCheckBox = new QCheckBox("Show successful tests", this);
  DisregardCheckBox = new QCheckBox("Show disregarded tests", this);

  auto* boxes = new QHBoxLayout;
  boxes->setContentsMargins(6, 0, 6, 0);
  boxes->addWidget(OKCheckBox);
  boxes->addWidget(DisregardCheckBox);
  boxes->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(RichEdit, 1);
  layout->addLayout(boxes);

  connect(OKCheckBox, &QCheckBox::toggled, this, [this] { UpdateDisplay(); });
  connect(DisregardCheckBox, &QCheckBox::toggled, this, [this] { UpdateDisplay(); });
  connect(RichEdit, &QTextBrowser::anchorClicked, this, &TWarningsForm::LinkClicked);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TWarningsForm::~TWarningsForm() {
  // Without this WarningsFormInstance would return a dangling pointer after the window is deleted.
  // Another instance leaves the global alone.
  if (WarningsForm == this) WarningsForm = nullptr;
}

QString TWarningsForm::LinkHref(const std::string& MenuPath) {
  // Encoding leaves plain ASCII, so Latin-1 loses nothing: "A&B" becomes "A%26B" behind the
  // scheme.
  return QString(kLinkScheme) + QString::fromLatin1(QUrl::toPercentEncoding(ToQString(MenuPath)));
}

bool TWarningsForm::MenuPathOfLink(const QUrl& Url, std::string& MenuPath) {
  // Compared in encoded form, so that the path is decoded exactly once, after the prefix is cut
  // off.
  const QByteArray encoded = Url.toEncoded();
  const QByteArray scheme(kLinkScheme);
  if (!encoded.startsWith(scheme)) return false;
  MenuPath = QUrl::fromPercentEncoding(encoded.mid(scheme.size())).toStdString();
  return true;
}

void TWarningsForm::Clear() {
  WarningItems.clear();
  FDisplay.Clear();
  RichEdit->clear();
}

void TWarningsForm::UpdateDisplay() {
  FDisplay.ShowSuccessful = OKCheckBox->isChecked();
  FDisplay.ShowDisregarded = DisregardCheckBox->isChecked();
  FDisplay.UpdateDisplay(WarningItems);

  RichEdit->clear();
  QTextCursor cursor(RichEdit->document());
  // One edit block lets the document lay itself out once for all runs.
  cursor.beginEditBlock();
  const QColor linkColor = RichEdit->palette().color(QPalette::Link);
  for (const TTextRun& run : FDisplay.Runs()) {
    // A new format for each run keeps a link's anchor and underline from spreading to the text
    // after it.
    QTextCharFormat format;
    format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    if (run.Link.empty()) {
      format.setForeground(QColor(run.Color.R, run.Color.G, run.Color.B));
    } else {
      format.setAnchor(true);
      format.setAnchorHref(LinkHref(run.Link));
      // Links take the palette's colour and ignore that of the run.
      format.setForeground(linkColor);
      format.setFontUnderline(true);
    }
    cursor.insertText(ToQString(run.Text), format);
  }
  cursor.endEditBlock();

  RichEdit->moveCursor(QTextCursor::End);
  RichEdit->verticalScrollBar()->setValue(RichEdit->verticalScrollBar()->maximum());
  setWindowTitle(ToQString(FDisplay.Caption()));
}

void TWarningsForm::LinkClicked(const QUrl& Url) {
  std::string path;
  if (MenuPathOfLink(Url, path)) SendMessageMenuNameClick(path);
}

TWarningsForm* WarningsFormInstance() {
  if (WarningsForm == nullptr) WarningsForm = new TWarningsForm();
  return WarningsForm;
}

}  // namespace zorvik::gui
