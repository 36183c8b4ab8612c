#include "gui/main/ReaderDialogs.h"

#include <QFontMetrics>
#include <QCheckBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/StringUtils.h"
#include "gui/main/DialogFrame.h"
#include "gui/main/Edits.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

std::unique_ptr<::TMultipleSelectForm> MakeMultipleSelectForm() {
  return std::make_unique<TMultipleSelectForm>();
}

std::unique_ptr<::TRebinForm> MakeRebinForm() { return std::make_unique<TRebinForm>(); }

// A row of buttons, centred.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : Buttons) row->addWidget(b);
  row->addStretch();
  return row;
}

}  // namespace

// ---------------------------------------------------------------------------
// Choice of one item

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

  OKButton = new QPushButton(QStringLiteral("OK"), Client());
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Client());
  connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrCancel); });
  layout->addLayout(ButtonRow({OKButton, CancelButton}));
  // Esc takes the selected item too: OK is the cancel button.
  SetCancelButton(OKButton);
}

void TMultipleSelectForm::AddListItem(const std::string& Item) {
  auto* item = new QListWidgetItem(Q(Item), ListBox);
  const int width = QFontMetrics(font()).horizontalAdvance(item->text());
  if (width > FScrollWidth) FScrollWidth = width + 10;
  // Every line as wide as the scroll width: the list scrolls across that far.
  const QSize line(FScrollWidth, ListBox->fontMetrics().height() + 4);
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
  if (metrics.horizontalAdvance(text) > ItemsLabel->width() && at >= 0 && !name.isEmpty()) {
    const QString prefix = text.left(at), suffix = text.mid(at + name.size());
    const int room = ItemsLabel->width() - metrics.horizontalAdvance(prefix + suffix);
    shown = prefix + metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0)) + suffix;
  }
  ItemsLabel->setText(shown);
  ItemsLabel->setToolTip(text);
  ListBox->clear();
  FScrollWidth = 0;
  for (const std::string& item : Items()) AddListItem(item);
  ListBox->setCurrentRow(ItemIndex());
  CentreOnScreen(*this);
  ListBox->setFocus();
  const int result = TZorvikForm::ShowModal();
  SetItemIndex(ListBox->currentRow());
  return result == pf::mrOk ? mrOK : mrCancel;
}

// ---------------------------------------------------------------------------
// Channel width for re-binning

TRebinForm::TRebinForm(QWidget* AOwner)
    : TZorvikForm(AOwner), ::TRebinForm(std::make_unique<TNumEdit>()) {
  FixDialogBorder(*this);
  setWindowTitle(QStringLiteral("Re-bin channels"));
  BinWidthEdit = dynamic_cast<TNumEdit*>(&::TRebinForm::BinWidthEdit());
  BinWidthEdit->setObjectName("BinWidthEdit");
  BinWidthEdit->setFixedWidth(90);
  BinWidthEdit->OnExit = [this](TEdit&) { BinWidthEditChange(); };

  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  GroupBox = new QGroupBox(Client());
  auto* box = new QVBoxLayout(GroupBox);
  Line1Label =
      new QLabel(QStringLiteral("The data points are not equidistant in energy."), GroupBox);
  Line2Label = new QLabel(
      QStringLiteral("The data will be re-binned with a constant channel width."), GroupBox);
  box->addWidget(Line1Label);
  box->addWidget(Line2Label);
  auto* widthRow = new QHBoxLayout;
  BinWidthLabel = new QLabel(QStringLiteral("Channel width (keV)"), GroupBox);
  BinWidthLabel->setToolTip(
      QStringLiteral("Enter the desired new channel width for re-binnig, in keV."));
  BinWidthLabel->setBuddy(BinWidthEdit);
  widthRow->addWidget(BinWidthLabel);
  widthRow->addWidget(BinWidthEdit);
  widthRow->addStretch();
  box->addSpacing(4);
  box->addLayout(widthRow);
  MeVCheckBox = new QCheckBox(QStringLiteral("Energies in the file are in MeV"), GroupBox);
  MeVCheckBox->setObjectName("MeVCheckBox");
  MeVCheckBox->setToolTip(
      QStringLiteral("Ticked: the energies of the file are in MeV; otherwise in keV."));
  connect(MeVCheckBox, &QCheckBox::toggled, this, [this](bool On) { EnergiesInMeV = On; });
  box->addWidget(MeVCheckBox);
  layout->addWidget(GroupBox);

  OKButton = new QPushButton(QStringLiteral("&OK"), Client());
  CancelButton = new QPushButton(QStringLiteral("&Cancel"), Client());
  HelpButton = new QPushButton(QStringLiteral("&Help"), Client());
  // A width typed and confirmed by the button's shortcut is taken too.
  connect(OKButton, &QPushButton::clicked, this, [this] {
    DoOnExitFromTEdit();
    SetModalResult(pf::mrOk);
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrCancel); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  layout->addLayout(ButtonRow({OKButton, CancelButton, HelpButton}));
  SetCancelButton(CancelButton);
}

void TRebinForm::SetValues() {
  ::TRebinForm::SetValues();
  const QSignalBlocker blocker(MeVCheckBox);
  MeVCheckBox->setChecked(EnergiesInMeV);
}

int TRebinForm::ShowWindow() {
  CentreOnScreen(*this);
  BinWidthEdit->setFocus();
  BinWidthEdit->selectAll();
  const int result = TZorvikForm::ShowModal();
  return result == pf::mrOk ? mrOK : mrCancel;
}

// ---------------------------------------------------------------------------

void RegisterReaderDialogs() {
  RegisterMultipleSelectForm(MakeMultipleSelectForm);
  RegisterRebinForm(MakeRebinForm);
}

void UnregisterReaderDialogs() {
  RegisterMultipleSelectForm(nullptr);
  RegisterRebinForm(nullptr);
}

}  // namespace zorvik::gui
