#pragma once
// The environment of the layer-stack editor tests: the fixture element
// table, the path object with the repository's template, stacks of the
// test's own as the globals Target, Foil, Window and TargetOut, recorded
// boxes with queued answers, a receiver of the change messages, and a file
// chooser that answers with a prepared name and filter entry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFPartial.h"
#include "gui/dialogs/LayerPropertyForm.h"
#include "gui/dialogs/TargetForm.h"
#include "gui/main/Edits.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

// The main window's part: records every message it receives.
class TMessageRecorder : public QObject {
 public:
  std::vector<zorvik::gui::TMessage> Received;
  TMessageRecorder() { zorvik::gui::SetMainFormHandle(this); }
  ~TMessageRecorder() override { zorvik::gui::SetMainFormHandle(nullptr); }

  // The messages posted so far, delivered and taken.
  std::vector<zorvik::gui::TMessage> Take() {
    QCoreApplication::sendPostedEvents(this);
    std::vector<zorvik::gui::TMessage> taken;
    taken.swap(Received);
    return taken;
  }
  // The What values of the messages of one number, taken.
  std::vector<unsigned> TakeWhats(unsigned Msg) {
    std::vector<unsigned> whats;
    for (const zorvik::gui::TMessage& m : Take())
      if (m.Msg == Msg) whats.push_back(static_cast<unsigned>(m.WParam));
    return whats;
  }

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() != zorvik::gui::TAppMessageEvent::EventType()) return QObject::event(Event);
    Received.push_back(static_cast<zorvik::gui::TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

class TargetFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    IDFAccessInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    OldElements = ListOfElements;
    ListOfElements = &Table;
    OldPath = ::Path;
    ::Path = &ThePath;
    ThePath.SetDefault();
    ThePath.XMLPath = std::string(ZORVIK_FIXTURES_DIR) + "/../../data/xml/";
    OldTarget = ::Target;
    OldFoil = ::Foil;
    OldWindow = ::Window;
    OldTargetOut = ::TargetOut;
    ::Target = &TheTarget;
    ::Foil = &TheFoil;
    ::Window = &TheWindow;
    ::TargetOut = &TheTargetOut;
    zorvik::gui::SetTargetFileChooser([this](QWidget*, zorvik::gui::TFileRequest& Request) {
      Requests.push_back(Request);
      if (ChosenFile.empty()) return false;
      Request.FileName = ChosenFile;
      Request.FilterIndex = ChosenFilter;
      return true;
    });
  }
  void TearDown() override {
    zorvik::gui::DestroyTargetForms();
    zorvik::gui::SetTargetFileChooser(nullptr);
    ::Target = OldTarget;
    ::Foil = OldFoil;
    ::Window = OldWindow;
    ::TargetOut = OldTargetOut;
    ::Path = OldPath;
    ListOfElements = OldElements;
    zorvik::platform::InstallMessagePresenter(nullptr);
    IDFAccessFinalization();
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }

  // Layer of D with elements (name, c) appended to Stack.
  static void AddLayer(TTarget& Stack, double D,
                       const std::vector<std::pair<const char*, double>>& Elements) {
    ASSERT_TRUE(Stack.AddLayer(nullptr));
    TLayer& layer = *Stack.Layer[Stack.NumLayers];
    layer.D = D;
    for (const auto& [name, c] : Elements) {
      TElement el;
      el.GetAtomData(name, true);
      el.c = c;
      ASSERT_TRUE(layer.AddElement(&el));
    }
    Stack.SetLayerBoundary();
  }
  // SiO2 (O 0.6, Si 0.4) of 100 on Si of 200.
  static void FillSiO2OnSi(TTarget& Stack) {
    AddLayer(Stack, 100, {{"O", 0.6}, {"Si", 0.4}});
    AddLayer(Stack, 200, {{"Si", 1.0}});
  }

  static std::string Template() { return ::Path->IDFTemplateFileName(); }
  // The text without its time of creation, which differs from second to second.
  static std::string WithoutTime(std::string Text) {
    const std::size_t a = Text.find("<createtime>");
    const std::size_t b = Text.find("</createtime>");
    if (a != std::string::npos && b != std::string::npos && b > a) Text.erase(a, b - a);
    return Text;
  }
  static std::string TargetText(const TTarget& Stack) {
    std::string text;
    switch (Stack.TargetType()) {
      case ttFoil:
        EXPECT_TRUE(WriteIDFFoilToMemory(Template(), text, Stack));
        break;
      case ttWindow:
        EXPECT_TRUE(WriteIDFWindowToMemory(Template(), text, Stack));
        break;
      default:
        EXPECT_TRUE(WriteIDFTargetToMemory(Template(), text, Stack));
        break;
    }
    return WithoutTime(text);
  }
  static std::string LayerText(const TLayer& Layer) {
    std::string text;
    EXPECT_TRUE(WriteIDFLayerToMemory(Template(), text, &Layer));
    return WithoutTime(text);
  }
  static std::string FileText(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const zorvik::platform::MessageBoxContent& box : Boxes.Boxes()) texts.push_back(box.Text);
    Boxes.Clear();
    return texts;
  }

  // Types Text into the edit and presses Enter, as a user confirms it.
  static void Enter(QLineEdit* Edit, const char* Text) {
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);
  }
  // Shows the window and makes it the active one.
  static void ShowActive(QWidget& W) {
    W.show();
    QApplication::setActiveWindow(&W);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W));
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TMessageRecorder Messages;
  TListOfElements Table;
  TPath ThePath;
  TTarget TheTarget{ttTarget};
  TTarget TheFoil{ttFoil};
  TTarget TheWindow{ttWindow};
  TTarget TheTargetOut{ttTargetOut};
  TTestFolder Folder{"target-form"};
  std::vector<zorvik::gui::TFileRequest> Requests;
  std::string ChosenFile;  // empty: the file dialog is cancelled
  int ChosenFilter = 1;

 private:
  TListOfElements* OldElements = nullptr;
  TPath* OldPath = nullptr;
  TTarget* OldTarget = nullptr;
  TTarget* OldFoil = nullptr;
  TTarget* OldWindow = nullptr;
  TTarget* OldTargetOut = nullptr;
};

}  // namespace zorvik::test
