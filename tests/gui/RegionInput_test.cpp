// The row of channel-region input: places, texts and hints, visibility,
// re-parenting, the tab order through several rows and the exit handler.

#include "gui/main/RegionInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "gui/main/Edits.h"

namespace {

using namespace zorvik::gui;

// The control that Tab moves to from W.
QWidget* NextTabStop(QWidget* W) {
  // The focus chain is a ring through every widget of the window, including labels that Tab passes
  // over. The loop skips those and ends at the latest when it is back at W.
  QWidget* next = W->nextInFocusChain();
  while (next != W && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  // This is W itself when no other widget accepts Tab.
  return next;
}

TEST(RegionInput, PlacesTextsAndHintsOfTheRow) {
  QWidget parent;
  QObject owner;
  // The owner object and the parent widget are separate: the controls become children of the
  // widget, not of the row.
  auto* row = new TRegionInput(&owner, &parent);
  row->SetRegionNumber(3);
  row->SetTop(30);

  EXPECT_EQ(row->RegionNumber(), 3);
  EXPECT_EQ(row->RegionNumberLabel->text(), "3");
  EXPECT_EQ(row->ChanMinLabel->text(), "From");
  EXPECT_EQ(row->ChanMaxLabel->text(), "To");
  EXPECT_EQ(row->RegionNumberLabel->toolTip(), "Fitting region 3");
  EXPECT_EQ(row->ChanMinEdit->toolTip(), "Lower channel for fitting region 3");
  EXPECT_EQ(row->ChanMaxEdit->toolTip(), "Upper channel for fitting region 3");

  // The height depends on font and style, so it is read from the edit and not written down as a
  // number.
  const int h = row->ChanMinEdit->height();
  EXPECT_EQ(row->Height(), h);
  EXPECT_GT(h, row->ChanMinLabel->height()) << "labels are centred on a taller edit";
  const struct {
    QWidget* control;
    int left;
  } places[] = {{row->RegionNumberLabel, 4},
                {row->ChanMinLabel, 18},
                {row->ChanMinEdit, 52},
                {row->ChanMaxLabel, 94},
                {row->ChanMaxEdit, 116}};
  for (const auto& p : places) {
    EXPECT_EQ(p.control->parentWidget(), &parent);
    EXPECT_EQ(p.control->x(), p.left) << p.control->metaObject()->className();
  }
  EXPECT_EQ(row->ChanMinEdit->y(), 30);
  EXPECT_EQ(row->ChanMaxEdit->y(), 30);
  // The expected offset rounds halves to even: an edit of 21 and a label of 16 pixels give 2.5 and
  // thus 2, while 23 and 16 give 3.5 and thus 4.
  for (QLabel* label :
       {row->RegionNumberLabel.data(), row->ChanMinLabel.data(), row->ChanMaxLabel.data()})
    EXPECT_EQ(label->y(), 30 + static_cast<int>(std::nearbyint((h - label->height()) / 2.0)));
  // The edits do not cover the labels beside them.
  EXPECT_LE(row->ChanMinLabel->geometry().right(), row->ChanMinEdit->x());
  // right() is x + width - 1, the last pixel the control covers.
  EXPECT_LE(row->ChanMinEdit->geometry().right(), row->ChanMaxLabel->x());
  EXPECT_LE(row->ChanMaxLabel->geometry().right(), row->ChanMaxEdit->x());

  delete row;  // takes its controls with it
  // The controls hang on the parent widget, so they vanish only if the row deletes them itself.
  EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST(RegionInput, VisibleAndSetParentMoveAllFiveControls) {
  QWidget first, second;
  // isVisible is true only while the ancestors are shown too, so both windows must be up before
  // the controls are checked.
  first.show();
  second.show();
  QObject owner;
  // Declared after its owner and both windows, so it is destroyed before them and the owner never
  // deletes an object on the stack.
  TRegionInput row(&owner, &first);
  const std::vector<QWidget*> controls = {row.RegionNumberLabel, row.ChanMinLabel, row.ChanMaxLabel,
                                          row.ChanMinEdit, row.ChanMaxEdit};
  row.SetVisible(false);
  for (QWidget* c : controls) EXPECT_FALSE(c->isVisible());
  row.SetVisible(true);
  for (QWidget* c : controls) EXPECT_TRUE(c->isVisible());

  row.SetTop(10);
  // Qt hides a widget when its parent changes, so the row has to show its controls again, but only
  // if it was visible before.
  row.SetParent(&second);
  EXPECT_EQ(row.Parent(), &second);
  for (QWidget* c : controls) {
    EXPECT_EQ(c->parentWidget(), &second);
    EXPECT_TRUE(c->isVisible());
  }
  EXPECT_TRUE(first.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(row.ChanMinEdit->pos(), QPoint(52, 10));
  row.SetVisible(false);
  row.SetParent(&first);
  for (QWidget* c : controls) EXPECT_FALSE(c->isVisible()) << "a hidden row stays hidden";
}

TEST(RegionInput, TabOrderRunsThroughTheRowsAndLeavingAnEditCallsOnExit) {
  QWidget parent;
  QObject owner;
  std::vector<TRegionInput*> rows;
  std::vector<TRegionInput*> exits;
  for (int i = 1; i <= 3; ++i) {
    auto* row = new TRegionInput(&owner, &parent);
    row->SetRegionNumber(i);
    // With a row height of 20 the tops are 4, 28 and 52.
    row->SetTop((i - 1) * (row->Height() + 4) + 4);
    row->OnExit = [&exits](TRegionInput& Sender) { exits.push_back(&Sender); };
    rows.push_back(row);
  }
  // Created as 1, 2, 3; ordered 3, 1, 2.
  rows[2]->SetTabOrder(1);
  rows[0]->SetTabOrder(3);
  rows[1]->SetTabOrder(5);
  // The numbers only rank the rows and may have gaps: 1, 3 and 5 order them as regions 3, 1, 2.
  // The call comes after all numbers are set and leaves them as they are.
  TRegionInput::OrderTabs(rows);
  EXPECT_EQ(rows[0]->TabOrder(), 3);
  EXPECT_EQ(NextTabStop(rows[2]->ChanMinEdit), rows[2]->ChanMaxEdit);
  EXPECT_EQ(NextTabStop(rows[2]->ChanMaxEdit), rows[0]->ChanMinEdit);
  EXPECT_EQ(NextTabStop(rows[0]->ChanMaxEdit), rows[1]->ChanMinEdit);

  parent.show();
  QApplication::setActiveWindow(&parent);
  // Focus moves between widgets only send their events in an active window, so the exits below
  // cannot be counted before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
  rows[1]->ChanMaxEdit->setFocus();
  exits.clear();  // the activation focused the first edit of the chain
  rows[0]->ChanMinEdit->setFocus(Qt::TabFocusReason);  // leaves row 2's upper edit
  rows[0]->ChanMaxEdit->setFocus(Qt::TabFocusReason);  // leaves row 1's lower edit
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ(exits[0], rows[1]);
  EXPECT_EQ(exits[1], rows[0]);

  // An empty std::function throws when called, so the row has to test the handler before using it.
  rows[0]->OnExit = nullptr;
  rows[0]->ChanMinEdit->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(exits.size(), 2u) << "no handler, no call";
}

}  // namespace
