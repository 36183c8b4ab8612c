/*
 * Builds the arrow pair and the button row. A click only passes its direction to OnClick; the
 * position changes through SetPosition or SetRange.
 */
#include "gui/main/ToolWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zorvik::gui {

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  UpButton = new QToolButton;
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton;
  DownButton->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {UpButton, DownButton}) {
    b->setFixedSize(16, 11);
    // Without focus of their own the arrows leave the keyboard in the edit.
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
  }
  connect(UpButton, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(true);
  });
  connect(DownButton, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(false);
  });
}

void TUpDown::SetRange(int Min, int Max) {
  FMin = Min;
  // A Max below Min is raised to Min, because std::clamp needs ordered bounds; the position is
  // then clamped again, so 50 in a new range 0..10 becomes 10.
  FMax = std::max(Min, Max);
  SetPosition(FPosition);
}

void TUpDown::SetPosition(int Value) { FPosition = std::clamp(Value, FMin, FMax); }

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : Buttons) row->addWidget(b);
  return row;
}

}  // namespace zorvik::gui
