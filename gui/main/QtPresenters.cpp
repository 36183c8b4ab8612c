/*
 * Shows platform message boxes as QMessageBox and handles waiting events on request. Present fills
 * the box, runs it modally and translates the pressed button back into a modal result. The same
 * table of buttons serves for both directions.
 */
#include "gui/main/QtPresenters.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// Line ends of the message texts (CR LF) as the box shows them.
QString BoxText(const std::string& Text) {
  QString s = QString::fromStdString(Text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

}  // namespace

int TQtMessagePresenter::Present(const pf::MessageBoxContent& Box) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(Box.Caption));
  switch (Box.Icon) {
    case pf::MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case pf::MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case pf::MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case pf::MessageIcon::None:
      break;
  }
  if (Box.Title.empty()) {
    box.setTextFormat(Qt::PlainText);
    box.setText(BoxText(Box.Text));
  } else {
    // The title is the main instruction, in bold; the text below it.
    box.setTextFormat(Qt::RichText);
    box.setText("<b>" + BoxText(Box.Title).toHtmlEscaped() + "</b>");
    // Escaping comes before the line breaks are inserted, since otherwise the tags would be
    // escaped too and appear as text.
    box.setInformativeText(BoxText(Box.Text).toHtmlEscaped().replace('\n', "<br>"));
  }

  // Buttons in the order of the common task dialog, each with its result.
  const std::pair<pf::MessageButton, std::pair<QMessageBox::StandardButton, int>> kinds[] = {
      {pf::mbOK, {QMessageBox::Ok, pf::mrOk}},
      {pf::mbYes, {QMessageBox::Yes, pf::mrYes}},
      {pf::mbNo, {QMessageBox::No, pf::mrNo}},
      {pf::mbRetry, {QMessageBox::Retry, pf::mrRetry}},
      {pf::mbCancel, {QMessageBox::Cancel, pf::mrCancel}},
      {pf::mbClose, {QMessageBox::Close, pf::mrClose}},
  };
  // A box that names no buttons gets OK, so that it can be closed by a button.
  const pf::MessageButtons buttons = Box.Buttons ? Box.Buttons : pf::mbOK;
  QMessageBox::StandardButtons shown;
  for (const auto& [bit, kind] : kinds)
    if (buttons & bit) shown |= kind.first;
  box.setStandardButtons(shown);
  const int unattended = pf::UnattendedAnswer(buttons);
  // The button whose result is the unattended answer becomes the default, so Enter gives the same
  // result as an unattended run.
  for (const auto& [bit, kind] : kinds)
    if ((buttons & bit) && kind.second == unattended) box.setDefaultButton(kind.first);
  // Escape means Cancel when it is offered, else Close, in the same order as the fallback after
  // exec.
  if (buttons & pf::mbCancel)
    box.setEscapeButton(QMessageBox::Cancel);
  else if (buttons & pf::mbClose)
    box.setEscapeButton(QMessageBox::Close);

  box.exec();
  const QAbstractButton* pressed = box.clickedButton();
  // The comparison is by button object. Bits that were not requested are skipped, since the box
  // has no button for them.
  for (const auto& [bit, kind] : kinds)
    if (pressed && (buttons & bit) && pressed == box.button(kind.first)) return kind.second;
  // Closed without a button.
  if (buttons & pf::mbCancel) return pf::mrCancel;
  if (buttons & pf::mbClose) return pf::mrClose;
  return unattended;
}

void TQtEventPump::ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace zorvik::gui
