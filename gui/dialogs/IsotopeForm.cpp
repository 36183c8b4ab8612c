/*
 * Shows the isotopes of the element that Element points to and writes each changed abundance
 * straight into it. The caller sets Element before showing the window; showEvent then copies it to
 * OldElement, from which Cancel restores it. SetValues fills one row per isotope and hides the
 * rest. OK closes the window only if IsotopeOKText has no objection.
 */
#include "gui/dialogs/IsotopeForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "gui/dialogs/LayerEditors.h"
#include "gui/main/Edits.h"
#include "physics/nuclear/Element.h"

namespace zorvik::gui {

TIsotopeForm* IsotopeForm = nullptr;

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

void FixWindow(QWidget* W) { W->setWindowFlag(Qt::WindowStaysOnTopHint, true); }

// Fixed size of the window at its content's size.
void FixSize(TZorvikForm* W) {
  // The layout is brought up to date first, so that the size hint used for the fixed size is the
  // current one.
  W->Client()->adjustSize();
  W->setFixedSize(W->Client()->sizeHint());
}

}  // namespace

TIsotopeForm::TIsotopeForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  IsotopeForm = this;
  setObjectName(QStringLiteral("IsotopeForm"));
  setWindowTitle(QStringLiteral("Isotopes"));
  FixWindow(this);
  OldElement = new TElement;
  GroupBox = new QGroupBox(Client());
  auto* mass = new QLabel(QStringLiteral("Mass"), GroupBox);
  mass->setToolTip(QStringLiteral("Isotope mass in amu"));
  auto* abundance = new QLabel(QStringLiteral("Abundance"), GroupBox);
  abundance->setToolTip(QStringLiteral("Abundance of the isotope"));
  auto* box = new QScrollArea(GroupBox);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget;
  auto* grid = new QGridLayout(rows);
  grid->setVerticalSpacing(4);
  // Rows for the largest number of isotopes are built once and later shown or hidden. The arrays
  // leave entry 0 unused, so i serves for the isotope and its controls alike.
  for (int i = 1; i <= MaxElementIsotopes; ++i) {
    auto* label = new QLabel(rows);
    auto* edit = new TNumEdit(rows);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0.0000000")) + 12);
    // i is captured by value, so each edit keeps its own isotope number after the loop.
    edit->OnExit = [this, i](TEdit&) { ConcentrationEditExit(i); };
    grid->addWidget(label, i - 1, 0);
    grid->addWidget(edit, i - 1, 1);
    MassLabel[static_cast<std::size_t>(i)] = label;
    ConcentrationEdit[static_cast<std::size_t>(i)] = edit;
  }
  grid->setColumnMinimumWidth(0, 70);
  grid->setRowStretch(MaxElementIsotopes, 1);
  box->setWidget(rows);
  box->setWidgetResizable(true);
  // Wide enough for the rows and the vertical bar, as the horizontal one is switched off; rows
  // beyond the height of 200 are reached by scrolling.
  box->setFixedSize(rows->sizeHint().width() + box->verticalScrollBar()->sizeHint().width() + 8,
                    200);
  auto* layout = new QGridLayout(GroupBox);
  layout->addWidget(mass, 0, 0);
  layout->addWidget(abundance, 0, 1);
  layout->addWidget(box, 1, 0, 1, 2);
  const TButtonRow closing = AddButtonRow({.Help = QString(), .OKDefault = true});
  OKButton = closing.OK;
  CancelButton = closing.Cancel;
  QHBoxLayout* buttons = closing.Layout;
  auto* form = new QVBoxLayout(Client());
  form->addWidget(GroupBox);
  form->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  FixSize(this);
}

TIsotopeForm::~TIsotopeForm() {
  // Only the copy is owned; the edited element is left to its owner.
  delete OldElement;
  if (IsotopeForm == this) IsotopeForm = nullptr;
}

void TIsotopeForm::showEvent(QShowEvent* Event) {
  // The copy is made before the user can edit, otherwise Cancel would write an earlier state into
  // the element.
  if (Element) OldElement->SetEqual(Element, false);
  SetValues();
  TZorvikForm::showEvent(Event);
  // Index 1 is the first row; entry 0 of the array is null.
  ConcentrationEdit[1]->setFocus();
}

void TIsotopeForm::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  // With no element n is 0, so all rows are hidden and the title is empty.
  const int n = Element ? Element->NumIsotopes : 0;
  GroupBox->setTitle(Element ? Q(Element->Name) : QString());
  for (int i = 1; i <= MaxElementIsotopes; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // With 3 isotopes, rows 1 to 3 are filled and shown and the rest hidden. Isotope[i] is not
    // read beyond NumIsotopes.
    const bool shown = i <= n;
    if (shown) {
      MassLabel[k]->setText(Q(FloatToStrX(3, Element->Isotope[i]->M())));
      ConcentrationEdit[k]->SetNumber(4, Element->Isotope[i]->c);
    }
    MassLabel[k]->setVisible(shown);
    ConcentrationEdit[k]->setVisible(shown);
  }
}

void TIsotopeForm::ConcentrationEditExit(int i) {
  // An exit can come from an edit with no isotope behind it, and then nothing may be written.
  if (Element == nullptr || i < 1 || i > Element->NumIsotopes) return;
  Element->Isotope[i]->c = ConcentrationEdit[static_cast<std::size_t>(i)]->GetNumber();
  SetValues();
}

void TIsotopeForm::OKButtonClick() {
  // A non-empty text keeps the window open for correction, while the element already carries the
  // typed values. With no element there is nothing to check and the window closes.
  const std::string text = Element ? IsotopeOKText(*Element) : std::string();
  if (!text.empty()) {
    if (MessageDlgX) MessageDlgX->ShowInputError(text);
    return;
  }
  close();
}

void TIsotopeForm::CancelButtonClick() {
  // Restores into the same object, so pointers to the element stay valid.
  if (Element) Element->SetEqual(OldElement, false);
  close();
}

TIsotopeForm& MakeIsotopeForm() {
  // The constructor stores the new form in IsotopeForm, so the result of new needs no variable.
  if (IsotopeForm == nullptr) new TIsotopeForm;
  return *IsotopeForm;
}

}  // namespace zorvik::gui
