// The hints window: its controls, the rendering of the items, the links
// that ask the main window for a dialog, the filters and the grab of a
// filled window.

#include "gui/main/WarningsForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <string>
#include <vector>

#include "gui/main/Messages.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;

// Records every message it receives.
class TReceiver : public QObject {
 public:
  // Stays empty until a posted message is delivered, so tests flush the event queue before they
  // look at it.
  std::vector<TMessage> Received;
  TReceiver() { SetMainFormHandle(this); }
  ~TReceiver() override { SetMainFormHandle(nullptr); }

 protected:
  // Takes only the application's own messages and leaves the rest to QObject, so unrelated events
  // do not disturb the counts.
  bool event(QEvent* Event) override {
    if (Event->type() != TAppMessageEvent::EventType()) return QObject::event(Event);
    Received.push_back(static_cast<TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

// Without the last two arguments the item has neither an advice nor a link, as for a test that
// passed.
TWarningItem Item(TWarningLevel Level, std::string Title, std::string Details,
                  std::string Action = "", std::string Link = "") {
  TWarningItem item;
  item.WarningLevel = Level;
  item.Title = std::move(Title);
  item.Details = std::move(Details);
  item.Action = std::move(Action);
  item.Link = std::move(Link);
  return item;
}

// Thirty items with three-line details; the last one leads to the
// roughness page of the calculation setup.
TWarningItems ThirtyItems() {
  TWarningItems items;
  // The index i % 5 runs from 1 to 29, so wlError, at index 0, comes up 5 times and each other
  // level 6 times. With the warning added at the end that makes 5 errors, 7 warnings and 6 hints,
  // the caption expected below.
  const TWarningLevel levels[] = {wlError, wlWarning, wlHint, wlOk, wlDisregard};
  for (int i = 1; i <= 29; ++i)
    items.push_back(Item(levels[i % 5], "Target: Check " + std::to_string(i),
                         "First line of " + std::to_string(i) + ".\r\nSecond line.\r\nThird line.",
                         "Click Target > Target and enter a valid 'Layer thickness'.",
                         "Target > Target"));
  // Added after the loop so that its link is the last one in the text, where the view stands after
  // rendering.
  items.push_back(Item(wlWarning, "Calculational setup: Number of thickness steps",
                       "The number is 0.\r\nIt must be larger than 0.\r\nIt is used for rough "
                       "layers.",
                       "Click Setup > Calculation : Roughness and enter a valid number.",
                       "Setup > Calculation : Roughness"));
  return items;
}

// Centre of the last occurrence of Text in the browser, in viewport
// coordinates.
QPoint LastOccurrence(QTextBrowser& Browser, const QString& Text) {
  // Searches backwards from the end of the document, so an earlier occurrence of the same text is
  // passed over.
  QTextCursor found = Browser.document()->find(Text, Browser.document()->characterCount(),
                                               QTextDocument::FindBackward);
  EXPECT_FALSE(found.isNull()) << Text.toStdString();
  QTextCursor middle(Browser.document());
  // Halfway through the match, a click lands inside the text and not on its edge. The rectangle
  // depends on the current scroll position, so the text must be in view when the point is used.
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  return Browser.cursorRect(middle).center();
}

// Walks the fragments of each block and lists the target of those that are anchors. A link that is
// split into several fragments would be listed once for each.
std::vector<std::string> Anchors(const QTextDocument& Document) {
  std::vector<std::string> anchors;
  for (QTextBlock b = Document.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor())
        anchors.push_back(it.fragment().charFormat().anchorHref().toStdString());
  return anchors;
}

class WarningsFormTest : public ::testing::Test {
 protected:
  // Positions and clicks need a window that is really laid out; if it is not exposed in time, the
  // assertion keeps the test body from running.
  void SetUp() override {
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  }

  // Clear also empties WarningItems, so the new list is assigned after it. The pending events are
  // handled at the end so that layout and scroll position are settled before a test measures or
  // clicks.
  void Render(TWarningItems Items) {
    Form.Clear();
    Form.WarningItems = std::move(Items);
    Form.UpdateDisplay();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  QString Text() const { return Form.RichEdit->document()->toPlainText(); }

  // Declared before Form and therefore destroyed after it, so the window has a receiver for its
  // whole life.
  TReceiver Receiver;
  TWarningsForm Form;
};

TEST_F(WarningsFormTest, ControlsAtTheStart) {
  EXPECT_EQ(Form.windowTitle(), "Hints");
  EXPECT_EQ(Form.size(), QSize(635, 329));
  EXPECT_TRUE(Form.isWindow());
  EXPECT_EQ(Form.OKCheckBox->text(), "Show successful tests");
  EXPECT_EQ(Form.DisregardCheckBox->text(), "Show disregarded tests");
  EXPECT_FALSE(Form.OKCheckBox->isChecked());
  EXPECT_FALSE(Form.DisregardCheckBox->isChecked());
  EXPECT_TRUE(Form.RichEdit->isReadOnly());
  // With both switches off the browser does not follow a link by itself; the click is left to the
  // program, which turns it into a message.
  EXPECT_FALSE(Form.RichEdit->openLinks());
  EXPECT_FALSE(Form.RichEdit->openExternalLinks());
  Form.resize(800, 500);  // sizeable
  EXPECT_EQ(Form.size(), QSize(800, 500));
}

TEST_F(WarningsFormTest, ALeftClickOnTheLastLinkSendsItsMenuPathOnce) {
  Render(ThirtyItems());
  // The caption leaves out the 6 passed and 6 disregarded tests.
  EXPECT_EQ(Form.windowTitle(), "Errors: 5   Warnings: 7   Hints: 6");
  // Each render ends at the bottom of the text.
  QScrollBar* bar = Form.RichEdit->verticalScrollBar();
  // Proves that the text is longer than the window; without a scroll range the next check would
  // hold trivially.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  const QPoint at = LastOccurrence(*Form.RichEdit, "Setup > Calculation : Roughness");
  QWidget* viewport = Form.RichEdit->viewport();
  // Press and release are separate events at the same point, which shows that the link acts on the
  // release.
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Receiver.Received.empty());  // a press alone sends nothing
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(Receiver.Received.size(), 1u);
  EXPECT_EQ(Receiver.Received[0].Msg, WM_MENUNAMECLICK);
  EXPECT_EQ(Receiver.Received[0].Text, "Setup > Calculation : Roughness");
}

TEST_F(WarningsFormTest, AddressesAndMarkupInTheTextsAreNoLinks) {
  // Written like a real link of the window, so it would become an anchor if the texts were
  // inserted as HTML. It must show up letter by letter instead.
  const std::string markup = "<a href=\"zorvik:Target > Target\">x</a>";
  TWarningItems items;
  items.push_back(Item(wlError, "List of cross-sections: File",
                       "See https://example.org/x about the file " + markup + ".",
                       "Click Reactions and select another file.", "Reactions"));
  Render(items);
  const QString text = Text();
  EXPECT_TRUE(text.contains("See https://example.org/x about the file " +
                            QString::fromStdString(markup) + "."))
      << text.toStdString();
  // Only the item's own link is an anchor.
  EXPECT_EQ(Anchors(*Form.RichEdit->document()),
            std::vector<std::string>{TWarningsForm::LinkHref("Reactions").toStdString()});

  QWidget* viewport = Form.RichEdit->viewport();
  // Clicks on the address and on the visible markup; neither may reach the main window.
  for (const char* plain : {"example.org", "zorvik:Target"}) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, LastOccurrence(*Form.RichEdit, plain));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Receiver.Received.empty()) << plain;
  }
}

TEST_F(WarningsFormTest, FiltersReRenderTheSameItems) {
  TWarningItems items;
  items.push_back(Item(wlOk, "Experimental setup: Incident energy", "It is valid."));
  items.push_back(Item(wlDisregard, "Experimental setup: Flight length", "Not a TOF detector."));
  items.push_back(Item(wlHint, "General: Numerical accuracy", "Large counts."));
  Render(items);
  EXPECT_FALSE(Text().contains("Incident energy"));
  EXPECT_FALSE(Text().contains("Flight length"));
  // The total counts the hidden items too, so the user can see that tests have been left out.
  EXPECT_TRUE(Text().contains("Tests: 3"));

  // A click on a box renders the text again at once, without another call of UpdateDisplay.
  QTest::mouseClick(Form.OKCheckBox, Qt::LeftButton);
  EXPECT_TRUE(Text().contains("Ok: It is valid."));
  EXPECT_FALSE(Text().contains("Flight length"));
  QTest::mouseClick(Form.DisregardCheckBox, Qt::LeftButton);
  EXPECT_TRUE(Text().contains("Disregard: Not a TOF detector."));
  QTest::mouseClick(Form.OKCheckBox, Qt::LeftButton);
  EXPECT_FALSE(Text().contains("Incident energy"));
  // The filters affect only what is shown; the list keeps its three items, which is why a box can
  // bring them back.
  EXPECT_EQ(Form.WarningItems.size(), 3u);

  // Clear empties list and text; the caption stays until the next display.
  Form.Clear();
  EXPECT_TRUE(Form.WarningItems.empty());
  EXPECT_TRUE(Text().isEmpty());
  EXPECT_EQ(Form.windowTitle(), "Errors: 0   Warnings: 0   Hints: 1");
}

TEST_F(WarningsFormTest, FilledWindowForReview) {
  TWarningItems items = ThirtyItems();
  // The first four items are a warning, a hint, a passed and a disregarded test. The boxes are
  // off, so the picture shows the first two and the error added below.
  items.resize(4);
  items.push_back(Item(wlError, "List of cross-sections: Selected cross-sections",
                       "No cross-sections are selected.",
                       "Click Reactions and select at least one cross-section.", "Reactions"));
  Render(items);
  zorvik::test::SaveScreenshot(Form, "WarningsForm");
}

TEST(WarningsFormInstance, CreatedOnceAndKept) {
  // The fixture's window is a separate object that must not count as the shared instance, so the
  // pointer has to be null here.
  ASSERT_EQ(WarningsForm, nullptr);
  TWarningsForm* form = WarningsFormInstance();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WarningsFormInstance(), form);
  EXPECT_FALSE(form->isVisible());
  // Without a parent nothing else deletes the window, so the test does it.
  EXPECT_EQ(form->parent(), nullptr);
  delete form;
  // Deleting the window resets the global pointer, so no later code can pick up a dead window.
  EXPECT_EQ(WarningsForm, nullptr);
}

// Spaces, '>' and ':' have to come through a QUrl unchanged, since that is the form in which a
// link is read back. The paths cover one and several levels and a colon in different places.
TEST(WarningsFormLinks, MenuPathsSurviveTheAnchor) {
  for (const std::string path :
       {"Setup > Calculation : Roughness", "Experiment: More options > Live time and pile-up",
        "Reactions", "Target > Foil"}) {
    std::string back;
    ASSERT_TRUE(TWarningsForm::MenuPathOfLink(QUrl(TWarningsForm::LinkHref(path)), back));
    EXPECT_EQ(back, path);
  }
  std::string back;
  // A web address and a bare "zorvik:Target" are both refused: a link yields a menu path only if
  // it has the form that LinkHref builds.
  EXPECT_FALSE(TWarningsForm::MenuPathOfLink(QUrl("https://example.org/x"), back));
  EXPECT_FALSE(TWarningsForm::MenuPathOfLink(QUrl("zorvik:Target"), back));
}

}  // namespace
