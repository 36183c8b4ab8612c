/*
 * Asks the user for one line of a list and hands the choice back through the state class it
 * inherits. The constructor only builds the widgets; ShowWindow refills the labels and the list
 * from the state, runs the form modally, then stores the current row and translates the result. A
 * form can therefore be shown again with other items.
 */
#include "gui/main/MultipleSelectForm.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/StringUtils.h"
#include "gui/main/DialogFrame.h"
#include "gui/main/Edits.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TMultipleSelectForm::TMultipleSelectForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  FixDialogBorder(*this);
  setWindowTitle(QStringLiteral("Select items"));

  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  ItemsLabel = new QLabel(Client());
  ItemsLabel->setObjectName("ItemsLabel");
  ItemsLabel->setWordWrap(false);
  layout->addWidget(ItemsLabel);
  SelectLabel = new QLabel(
      QStringLiteral("ZORVIK can read only one of these. Select which one to read:"), Client());
  SelectLabel->setToolTip(
      QStringLiteral("Select one spectrum from the listbox below which should be read."));
  layout->addWidget(SelectLabel);
  // The file's line and the list as wide as the question.
  const int width = std::max(460, SelectLabel->sizeHint().width());
  ItemsLabel->setFixedWidth(width);
  ListBox = new QListWidget(Client());
  ListBox->setObjectName("ListBox");
  ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox->setFixedSize(width, 160);
  layout->addWidget(ListBox);
  connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] { ListBoxDblClick(); });

  const TButtonRow closing = AddButtonRow({.OK = QStringLiteral("OK"),
                                           .Cancel = QStringLiteral("Cancel"),
                                           .Help = QString(),
                                           .OKResult = pf::mrOk,
                                           .CancelResult = pf::mrCancel,
                                           .Centred = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  layout->addLayout(closing.Layout);
  // Esc takes the selected item too: OK is the cancel button.
  SetCancelButton(OKButton);
}

void TMultipleSelectForm::AddListItem(const std::string& Item) {
  auto* item = new QListWidgetItem(Q(Item), ListBox);
  const int width = QFontMetrics(font()).horizontalAdvance(item->text());
  if (width > FScrollWidth) FScrollWidth = width + 10;
  // Every line as wide as the scroll width: the list scrolls across that far.
  const QSize line(FScrollWidth, ListBox->fontMetrics().height() + 4);
  // Goes over the earlier lines too, because a wider item raises the width for those already in
  // the list.
  for (int i = 0; i < ListBox->count(); ++i) ListBox->item(i)->setSizeHint(line);
}

void TMultipleSelectForm::ListBoxDblClick() { SetModalResult(pf::mrOk); }

int TMultipleSelectForm::ShowWindow() {
  // One line: a long file name loses its middle, the sentence stays whole.
  const QString text = Q(MultipleLabelText());
  const QString name = Q(QuotedFileName(FileText()));
  const QFontMetrics metrics = ItemsLabel->fontMetrics();
  QString shown = text;
  const int at = text.indexOf(name);
  // The name is cut only when the whole sentence is too wide and the quoted name is found in it;
  // otherwise the text stays as it is.
  if (metrics.horizontalAdvance(text) > ItemsLabel->width() && at >= 0 && !name.isEmpty()) {
    const QString prefix = text.left(at), suffix = text.mid(at + name.size());
    // What the rest of the sentence leaves for the name: in a label 460 wide with 300 taken by
    // prefix and suffix, 160 remain. The result can be negative, hence the lower limit of 0 below.
    const int room = ItemsLabel->width() - metrics.horizontalAdvance(prefix + suffix);
    shown = prefix + metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0)) + suffix;
  }
  ItemsLabel->setText(shown);
  ItemsLabel->setToolTip(text);
  ListBox->clear();
  // AddListItem only ever raises the width, so the extent of a previous list has to be cleared
  // first.
  FScrollWidth = 0;
  for (const std::string& item : Items()) AddListItem(item);
  ListBox->setCurrentRow(ItemIndex());
  CentreOnScreen(*this);
  ListBox->setFocus();
  // The qualified name runs the form's modal loop; a plain ShowModal would mean the state's, which
  // the class brings in by its using declaration.
  const int result = TZorvikForm::ShowModal();
  // Stored after a cancel as well; with no current line, as in an empty list, the index becomes
  // -1.
  SetItemIndex(ListBox->currentRow());
  // The form and the state have separate result constants, and any close other than OK counts as a
  // cancel.
  return result == pf::mrOk ? mrOK : mrCancel;
}

}  // namespace zorvik::gui
