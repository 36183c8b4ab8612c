#pragma once
// Small widgets of the tool windows: the up-down buttons beside a numeric
// edit (a position within a range and two arrow buttons; a click does not
// move the position itself, the owner's handler decides the step and sets
// the position) and the row of the buttons that close a window.

#include <QWidget>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace zorvik::gui {

class TUpDown : public QWidget {
  Q_OBJECT

 public:
  explicit TUpDown(QWidget* Parent = nullptr);

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  void SetRange(int Min, int Max);
  int Position() const { return FPosition; }
  // Clamped into the range.
  void SetPosition(int Value);

  // A click on the upper (Up true) or lower button.
  std::function<void(bool Up)> OnClick;

  QToolButton* UpButton = nullptr;
  QToolButton* DownButton = nullptr;

 private:
  int FMin = 0, FMax = 100, FPosition = 0;
};

// The buttons right-aligned in one row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> Buttons);

}  // namespace zorvik::gui
