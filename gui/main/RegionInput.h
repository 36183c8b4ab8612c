#pragma once
// One row of channel-region input: the region's number, "From" with the
// lower channel and "To" with the upper channel. The row is no window of its
// own: its three labels and two numeric edits are children of the row's
// parent, placed from the left value x (4): number x, "From" x + 14, lower
// edit x + 48, "To" x + 90, upper edit x + 112.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace zorvik::gui {

class TNumEdit;

class TRegionInput : public QObject {
  Q_OBJECT

 public:
  // Owner owns the row (and with it the five controls); Parent shows them.
  TRegionInput(QObject* Owner, QWidget* Parent);
  ~TRegionInput() override;

  int RegionNumber() const { return FRegionNumber; }
  // The number label shows n; the hints name region n.
  void SetRegionNumber(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int Top() const { return FTop; }
  // Edits at Top, the labels centred on the edits' height.
  void SetTop(int Value);
  int Height() const;
  // Lower edit n, upper edit n + 1; the row's order is the lower edit's.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value);
  // Moves the five controls to another parent.
  void SetParent(QWidget* Parent);
  QWidget* Parent() const { return FParent; }
  // Chains the keyboard focus through the rows' edits by their tab order.
  static void OrderTabs(const std::vector<TRegionInput*>& Rows);

  // Leaving either edit, with the row as sender.
  std::function<void(TRegionInput& Sender)> OnExit;

  // Children of the parent; a parent destroyed first takes them with it.
  QPointer<QLabel> RegionNumberLabel;
  QPointer<QLabel> ChanMinLabel;  // "From"
  QPointer<QLabel> ChanMaxLabel;  // "To"
  QPointer<TNumEdit> ChanMinEdit;
  QPointer<TNumEdit> ChanMaxEdit;

 private:
  std::array<QWidget*, 5> Controls() const;
  void Place();
  void DoExit();

  QPointer<QWidget> FParent;
  int FRegionNumber = 0;
  bool FVisible = true;
  int FTop = 0;
  int FTabOrder = 0;
};

}  // namespace zorvik::gui
