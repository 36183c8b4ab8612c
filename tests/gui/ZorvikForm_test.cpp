// The form base: fitting into the work area, the hooks after a change of
// resolution, the refresh on change messages and its guard, the modal
// showing with default and cancel buttons, and the closing and number rows.

#include "gui/main/ZorvikForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "gui/main/Messages.h"
#include "platform/MessagePresenter.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// A form with an injected work area that records its hooks.
class TRecordingForm : public TZorvikForm {
 public:
  QRect Area{0, 0, 1920, 1080};
  std::vector<std::string> Calls;
  int Fills = 0;
  QLineEdit* Edit = nullptr;

  TRecordingForm() {
    Edit = new QLineEdit(Client());
    // Filling the control runs its change handler, which would fill again.
    connect(Edit, &QLineEdit::textChanged, this, [this] { SetValues(); });
  }

  void SetValues() override {
    TPerformingSetValues guard(PerformingSetValues);
    if (!guard) return;
    ++Fills;
    Edit->setText(QString::number(Fills));
  }
  void SetGlyphs() override { Calls.push_back("SetGlyphs"); }
  void SetImages(int PPI) override { Calls.push_back("SetImages " + std::to_string(PPI)); }
  void SetCustomScaling(int OldDPI, int NewDPI) override {
    Calls.push_back("SetCustomScaling " + std::to_string(OldDPI) + " " + std::to_string(NewDPI));
  }
  bool Filling() const { return PerformingSetValues; }

 protected:
  QRect WorkArea() const override {
    const_cast<TRecordingForm*>(this)->Calls.push_back("SetScrollbars");
    return Area;
  }
};

int ScrollBarWidth(const QWidget& W) {
  return W.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &W);
}

TEST(ZorvikForm, SetScrollbarsFitsTheFormIntoTheWorkArea) {
  struct {
    QSize area, form;
    bool autoScroll;
    int width, height;  // -1: the form's width plus one scroll bar
  } cases[] = {
      // Too high: auto-scrolling, the work area's height, one scroll bar wider.
      {{1000, 700}, {800, 900}, true, -1, 700},
      // Too high and too wide: exactly the work area.
      {{900, 700}, {1200, 900}, true, 900, 700},
      // Too high, and the scroll bar would pass the work area: its width.
      {{805, 700}, {800, 900}, true, 805, 700},
      // Too wide only: the work area's width, one scroll bar higher.
      {{700, 1000}, {900, 600}, true, 700, -2},
      // A form that fits is unchanged.
      {{1000, 700}, {800, 600}, false, 800, 600},
  };
  for (const auto& c : cases) {
    TRecordingForm form;
    form.Area = QRect(QPoint(0, 0), c.area);
    form.resize(c.form);
    form.SetScrollbars();
    const int bar = ScrollBarWidth(form);
    const int width = c.width == -1 ? c.form.width() + bar : c.width;
    const int height = c.height == -2 ? c.form.height() + bar : c.height;
    EXPECT_EQ(form.AutoScroll(), c.autoScroll) << c.area.width() << "x" << c.area.height();
    EXPECT_EQ(form.size(), QSize(width, height)) << c.area.width() << "x" << c.area.height();
  }
}

TEST(ZorvikForm, AFormNeverOpensLargerThanTheWorkArea) {
  TRecordingForm form;
  form.Area = QRect(0, 0, 600, 400);
  form.resize(500, 800);
  form.show();
  EXPECT_TRUE(form.AutoScroll());
  EXPECT_EQ(form.height(), 400);
  EXPECT_LE(form.width(), 600);
  // The controls keep their extent; the form scrolls over them.
  EXPECT_EQ(form.Client()->minimumSize(), QSize(500, 800));
  QCoreApplication::sendPostedEvents();
  const auto* area = form.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);  // opens at the top
  zorvik::test::SaveScreenshot(form, "form-with-auto-scroll");
}

TEST(ZorvikForm, DpiChangeRunsTheHooksInOrder) {
  TRecordingForm form;
  auto* button = new QPushButton(form.Client());
  button->setIcon(form.style()->standardIcon(QStyle::SP_DialogOkButton));

  form.DoAfterMonitorDpiChanged(96, 96);
  EXPECT_TRUE(form.Calls.empty());
  EXPECT_FALSE(button->icon().isNull());

  form.DoAfterMonitorDpiChanged(96, 144);
  const std::vector<std::string> expected = {"SetScrollbars", "SetGlyphs", "SetImages 144",
                                             "SetCustomScaling 96 144"};
  EXPECT_EQ(form.Calls, expected);
  EXPECT_TRUE(button->icon().isNull());  // the glyphs are set anew by SetGlyphs
}

TEST(ZorvikForm, ChangeMessagesRefreshOtherVisibleForms) {
  TRecordingForm sender, hidden, other;
  sender.show();
  other.show();
  TMessage message{WM_SETUPCHANGE, 0, &sender, {}};
  for (TRecordingForm* f : {&sender, &hidden, &other}) f->ProcessAppMessage(message);
  EXPECT_EQ(sender.Fills, 0);  // the sender keeps its controls
  EXPECT_EQ(hidden.Fills, 0);  // filled when next shown
  EXPECT_EQ(other.Fills, 1);
  EXPECT_EQ(other.Edit->text(), "1");
  // A message without a sender refreshes the sender too.
  sender.ProcessAppMessage({WM_SETUPCHANGE, 0xFFFF, nullptr, {}});
  EXPECT_EQ(sender.Fills, 1);
}

TEST(ZorvikForm, SetValuesEnteredAgainReturnsAtOnce) {
  TRecordingForm form;
  form.SetValues();  // its change handler calls SetValues again
  EXPECT_EQ(form.Fills, 1);
  EXPECT_FALSE(form.Filling());
  form.SetValues();
  EXPECT_EQ(form.Fills, 2);
}

// A dialog with OK as default and Cancel as cancel button.
class TDialog : public TZorvikForm {
 public:
  QPushButton* Ok;
  QPushButton* Cancel;
  QCheckBox* Check;
  TDialog() {
    auto* layout = new QVBoxLayout(Client());
    Check = new QCheckBox("Check", Client());
    Ok = new QPushButton("OK", Client());
    Cancel = new QPushButton("Cancel", Client());
    layout->addWidget(Check);
    layout->addWidget(Ok);
    layout->addWidget(Cancel);
    connect(Ok, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrOk); });
    connect(Cancel, &QPushButton::clicked, this, [this] { SetModalResult(pf::mrCancel); });
    SetDefaultButton(Ok);
    SetCancelButton(Cancel);
  }
};

// Shows the dialog modally; Act runs once the modal loop is running.
template <class TForm, class F>
int ShowModalAnd(TForm& Dialog, F Act) {
  QTimer::singleShot(0, &Dialog, Act);
  return Dialog.ShowModal();
}

TEST(ZorvikForm, ShowModalGivesTheResultOfTheButtons) {
  TDialog dialog;
  EXPECT_EQ(ShowModalAnd(dialog, [&] { QTest::keyClick(dialog.Check, Qt::Key_Return); }), pf::mrOk);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ShowModalAnd(dialog, [&] { QTest::keyClick(dialog.Check, Qt::Key_Escape); }),
            pf::mrCancel);
  EXPECT_EQ(ShowModalAnd(dialog,
                         [&] {
                           dialog.Cancel->setFocus();
                           QTest::keyClick(dialog.Cancel, Qt::Key_Return);
                         }),
            pf::mrCancel);  // Enter presses the focused button
  EXPECT_EQ(ShowModalAnd(dialog, [&] { dialog.close(); }), pf::mrCancel);
  EXPECT_EQ(ShowModalAnd(dialog, [&] { QTest::mouseClick(dialog.Ok, Qt::LeftButton); }), pf::mrOk);
}

TEST(ZorvikForm, WithoutDefaultButtonsEnterAndEscDoNothing) {
  TRecordingForm form;
  form.show();
  QTest::keyClick(&form, Qt::Key_Return);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.ModalResult(), pf::mrNone);
}

// The buttons of a row in the order the layout holds them, with their captions.
std::vector<std::string> RowCaptions(const QHBoxLayout& Row) {
  std::vector<std::string> captions;
  for (int i = 0; i < Row.count(); ++i)
    if (auto* b = qobject_cast<QPushButton*>(Row.itemAt(i)->widget()))
      captions.push_back(b->text().toStdString());
  return captions;
}

TEST(ZorvikForm, ButtonRowsHoldTheCaptionsTheyAreGiven) {
  struct TCase {
    const char* Name;
    TButtonRowSpec Spec;
    std::vector<std::string> Captions;
    bool Centred;
  };
  const std::vector<TCase> cases = {
      {"default", {}, {"&OK", "&Cancel", "&Help"}, false},
      {"plain captions",
       {.OK = "OK", .Cancel = "Cancel", .Help = "Help"},
       {"OK", "Cancel", "Help"},
       false},
      {"fit and close", {.OK = "&Fit", .Cancel = "&Close"}, {"&Fit", "&Close", "&Help"}, false},
      {"without help", {.Help = QString()}, {"&OK", "&Cancel"}, false},
      {"only OK, centred",
       {.OK = "OK", .Cancel = QString(), .Help = QString(), .Centred = true},
       {"OK"},
       true},
  };
  for (const TCase& c : cases) {
    TRecordingForm form;
    const TButtonRow row = form.AddButtonRow(c.Spec);
    EXPECT_EQ(RowCaptions(*row.Layout), c.Captions) << c.Name;
    EXPECT_EQ(row.Cancel != nullptr, !c.Spec.Cancel.isEmpty()) << c.Name;
    EXPECT_EQ(row.Help != nullptr, !c.Spec.Help.isEmpty()) << c.Name;
    // Right-aligned: a stretch first; centred: one on either side.
    ASSERT_GT(row.Layout->count(), 1) << c.Name;
    EXPECT_NE(row.Layout->itemAt(0)->spacerItem(), nullptr) << c.Name;
    EXPECT_EQ(row.Layout->itemAt(row.Layout->count() - 1)->spacerItem() != nullptr, c.Centred)
        << c.Name;
    for (QPushButton* b : {row.OK, row.Cancel, row.Help}) {
      if (b) {
        EXPECT_TRUE(form.Client()->isAncestorOf(b)) << c.Name;
      }
    }
    delete row.Layout;
  }
}

TEST(ZorvikForm, ButtonRowsEndAModalShowingWithTheirResults) {
  TRecordingForm form;
  const TButtonRow row =
      form.AddButtonRow({.OKResult = pf::mrOk, .CancelResult = pf::mrCancel, .OKDefault = true});
  form.Client()->setLayout(row.Layout);
  int helped = 0;
  QObject::connect(row.Help, &QPushButton::clicked, &form, [&] {
    ++helped;
    form.close();
  });
  EXPECT_EQ(ShowModalAnd(form, [&] { QTest::mouseClick(row.OK, Qt::LeftButton); }), pf::mrOk);
  EXPECT_EQ(ShowModalAnd(form, [&] { QTest::mouseClick(row.Cancel, Qt::LeftButton); }),
            pf::mrCancel);
  // Esc clicks Cancel, Enter the default OK.
  EXPECT_EQ(ShowModalAnd(form, [&] { QTest::keyClick(form.Edit, Qt::Key_Escape); }), pf::mrCancel);
  EXPECT_EQ(ShowModalAnd(form,
                         [&] {
                           form.Edit->setFocus();
                           QTest::keyClick(form.Edit, Qt::Key_Return);
                         }),
            pf::mrOk);
  // Help sets no result: the form's own handler decides.
  EXPECT_EQ(ShowModalAnd(form, [&] { QTest::mouseClick(row.Help, Qt::LeftButton); }), pf::mrCancel);
  EXPECT_EQ(helped, 1);
}

TEST(ZorvikForm, AButtonWithoutAResultLeavesTheFormToItsHandler) {
  TRecordingForm form;
  const TButtonRow row = form.AddButtonRow();
  form.Client()->setLayout(row.Layout);
  form.show();
  QTest::mouseClick(row.OK, Qt::LeftButton);
  QTest::keyClick(form.Edit, Qt::Key_Escape);  // clicks Cancel, which has no handler
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.ModalResult(), pf::mrNone);
}

TEST(ZorvikForm, NumberRowPutsTheCaptionBeforeTheEditWithItsHint) {
  TRecordingForm form;
  auto* edit = new QLineEdit(form.Client());
  edit->setToolTip("Number of ion species with their own calibration.");
  QLabel* label = nullptr;
  QHBoxLayout* row = form.AddNumberRow("Number of ion species:", edit, &label);
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(row->count(), 3);
  EXPECT_EQ(row->itemAt(0)->widget(), label);
  EXPECT_EQ(row->itemAt(1)->widget(), edit);
  EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr);
  EXPECT_EQ(label->text(), "Number of ion species:");
  EXPECT_EQ(label->toolTip(), edit->toolTip());
  delete row;
}

}  // namespace
