#pragma once
// The hints window: the findings of the check of the whole document as
// formatted text, each item with its bold title, its coloured level word,
// its details and its advice, then the counts per level and a sentence on
// the most severe one. The menu path that an item names as its link is the
// only clickable text; a left click on it asks the main window to open that
// dialog. Two check boxes show the passed checks and the checks that do not
// apply. A plain modeless window, not a form of the form base.
//
// All texts go into the document as plain text with their character
// format; none is read as markup, and addresses in them are not links.

#include <QWidget>
#include <string>

#include "core/Warning.h"
#include "validation/WarningsDisplay.h"

class QCheckBox;
class QTextBrowser;
class QUrl;

namespace zorvik::gui {

class TWarningsForm : public QWidget {
  Q_OBJECT

 public:
  explicit TWarningsForm(QWidget* Parent = nullptr);
  ~TWarningsForm() override;

  // Empties the items and the text; the caption stays.
  void Clear();
  // Renders WarningItems with the filters of the check boxes, scrolls to
  // the end and sets the caption to the counts.
  void UpdateDisplay();

  // Anchor of a link: our own scheme with the percent-encoded menu path.
  static QString LinkHref(const std::string& MenuPath);
  // The menu path of such an anchor; false for any other.
  static bool MenuPathOfLink(const QUrl& Url, std::string& MenuPath);

  TWarningItems WarningItems;  // the items to show, in the order added

  QTextBrowser* RichEdit = nullptr;
  QCheckBox* OKCheckBox = nullptr;
  QCheckBox* DisregardCheckBox = nullptr;

 private:
  void LinkClicked(const QUrl& Url);

  TWarningsDisplay FDisplay;
};

// The hints window; null until WarningsFormInstance creates it.
extern TWarningsForm* WarningsForm;
// The hints window, created (hidden, with the application as owner) on the
// first call and kept.
TWarningsForm* WarningsFormInstance();

}  // namespace zorvik::gui
