/*
 * Manages five separate controls as one row of input. The row is a QObject and no widget, so it
 * creates the labels and edits as children of the parent and positions them itself in Place, in
 * the parent's coordinates. Changes of number, top or parent end in Place to keep the row aligned.
 * The controls are held in QPointers, which turn null when the parent deletes them first; Height,
 * SetRegionNumber and OrderTabs still need them alive.
 */
#include "gui/main/RegionInput.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/StringUtils.h"
#include "gui/main/Edits.h"

namespace zorvik::gui {

namespace {

constexpr int Left = 4;
constexpr int EditWidth = 40;

// The places of the row are fixed; a font is made smaller until each of
// the widest texts fits its width.
struct TWidest {
  const char* text;
  int width;
};

QFont FittingFont(QFont F, std::initializer_list<TWidest> Texts) {
  const auto fits = [&] {
    const QFontMetrics m(F);
    for (const TWidest& l : Texts)
      if (m.horizontalAdvance(QString::fromLatin1(l.text)) > l.width) return false;
    return true;
  };
  // Goes down one pixel at a time and stops at 7, where the font is kept even if a text is still
  // too wide. A font that fits at once is returned unchanged.
  int px = QFontMetrics(F).height();
  while (px > 7 && !fits()) F.setPixelSize(--px);
  return F;
}

QString Hint(const char* Text, int N) {
  return QString::fromStdString(ConcatWords(Text, std::to_string(N)));
}

}  // namespace

TRegionInput::TRegionInput(QObject* Owner, QWidget* Parent) : QObject(Owner), FParent(Parent) {
  RegionNumberLabel = new QLabel(Parent);
  ChanMinLabel = new QLabel(QStringLiteral("From"), Parent);
  ChanMaxLabel = new QLabel(QStringLiteral("To"), Parent);
  ChanMinEdit = new TNumEdit(Parent);
  ChanMaxEdit = new TNumEdit(Parent);
  for (TNumEdit* edit : {ChanMinEdit.data(), ChanMaxEdit.data()}) {
    // The highest channel, 8192, within the edit's frame and margins.
    edit->setFont(FittingFont(edit->font(), {{"8192", EditWidth - 12}}));
    edit->resize(EditWidth, edit->sizeHint().height());
    edit->OnExit = [this](TEdit&) { DoExit(); };
  }
  // One font serves all three labels. The widths keep each text clear of its neighbour in Place:
  // the number ends at 13 before "From" at 14, "From" at 14 + 32 = 46 before the edit at 48, "To"
  // at 90 + 20 = 110 before the edit at 112.
  const QFont font = FittingFont(RegionNumberLabel->font(), {{"20", 13}, {"From", 32}, {"To", 20}});
  for (QLabel* label : {RegionNumberLabel.data(), ChanMinLabel.data(), ChanMaxLabel.data()}) {
    label->setFont(font);
    label->adjustSize();
  }
  Place();
  SetVisible(true);
}

// If the parent went first, the pointers are null and delete does nothing, so no control is
// deleted twice.
TRegionInput::~TRegionInput() {
  // The controls belong to the row even though the parent shows them.
  for (QWidget* w : Controls()) delete w;
}

void TRegionInput::SetRegionNumber(int Value) {
  FRegionNumber = Value;
  RegionNumberLabel->setText(QString::number(Value));
  RegionNumberLabel->adjustSize();
  RegionNumberLabel->setToolTip(Hint("Fitting region", Value));
  ChanMinEdit->setToolTip(Hint("Lower channel for fitting region", Value));
  ChanMaxEdit->setToolTip(Hint("Upper channel for fitting region", Value));
  Place();
}

void TRegionInput::SetVisible(bool Value) {
  // Kept even without a parent, so that SetParent can apply it later.
  FVisible = Value;
  // Without a parent a control would open as a window of its own.
  for (QWidget* w : Controls())
    if (w) w->setVisible(Value && FParent != nullptr);
}

void TRegionInput::SetTop(int Value) {
  FTop = Value;
  Place();
}

int TRegionInput::Height() const { return ChanMinEdit->height(); }

void TRegionInput::SetTabOrder(int Value) { FTabOrder = Value; }

void TRegionInput::OrderTabs(const std::vector<TRegionInput*>& Rows) {
  std::vector<TRegionInput*> rows = Rows;
  // Stable, so rows of equal tab order stay in the caller's order; the sort works on a copy.
  std::stable_sort(rows.begin(), rows.end(), [](const TRegionInput* A, const TRegionInput* B) {
    return A->TabOrder() < B->TabOrder();
  });
  QWidget* previous = nullptr;
  for (TRegionInput* row : rows) {
    // setTabOrder puts its second widget behind its first, so the chain is built from front to
    // back: rows a and b give a's lower, a's upper, b's lower, b's upper edit.
    if (previous) QWidget::setTabOrder(previous, row->ChanMinEdit);
    QWidget::setTabOrder(row->ChanMinEdit, row->ChanMaxEdit);
    previous = row->ChanMaxEdit;
  }
}

void TRegionInput::SetParent(QWidget* Parent) {
  FParent = Parent;
  for (QWidget* w : Controls()) {
    if (w == nullptr) continue;
    w->setParent(Parent);
    // QWidget::setParent hides the widget, so the visibility has to be applied again.
    w->setVisible(FVisible && Parent != nullptr);
  }
  Place();
}

std::array<QWidget*, 5> TRegionInput::Controls() const {
  return {RegionNumberLabel, ChanMinLabel, ChanMaxLabel, ChanMinEdit, ChanMaxEdit};
}

void TRegionInput::Place() {
  if (!ChanMinEdit || !ChanMaxEdit) return;
  const int h = ChanMinEdit->height();
  const auto placeLabel = [&](QLabel* L, int X) {
    // Centres the label on the edit: with FTop 10, an edit 22 high and a label 16 high, the label
    // goes to 13.
    if (L) L->move(X, FTop + static_cast<int>(std::nearbyint((h - L->height()) / 2.0)));
  };
  placeLabel(RegionNumberLabel, Left);
  placeLabel(ChanMinLabel, Left + 14);
  ChanMinEdit->move(Left + 48, FTop);
  placeLabel(ChanMaxLabel, Left + 90);
  ChanMaxEdit->move(Left + 112, FTop);
}

void TRegionInput::DoExit() {
  // Calling an empty std::function would throw.
  if (OnExit) OnExit(*this);
}

}  // namespace zorvik::gui
