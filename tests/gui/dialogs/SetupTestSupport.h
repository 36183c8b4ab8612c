#pragma once
// The environment of the tests of the experiment dialog and its
// sub-dialogs: the element table of the layer fixtures (Z 0..40), a setup,
// incident particle and calculation settings of the test's own as the
// globals, the path object with the repository's template and a default
// folder of the test's own, recorded message boxes, and a receiver of the
// change messages in the main window's place.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFPartial.h"
#include "gui/main/Messages.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

// The main window's part: records every message it receives.
class TSetupReceiver : public QObject {
 public:
  std::vector<zorvik::gui::TMessage> Received;
  TSetupReceiver() { zorvik::gui::SetMainFormHandle(this); }
  ~TSetupReceiver() override { zorvik::gui::SetMainFormHandle(nullptr); }

  // The messages posted so far, delivered and taken.
  std::vector<zorvik::gui::TMessage> Take() {
    QCoreApplication::sendPostedEvents(this);
    std::vector<zorvik::gui::TMessage> taken;
    taken.swap(Received);
    return taken;
  }

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() != zorvik::gui::TAppMessageEvent::EventType()) return QObject::event(Event);
    Received.push_back(static_cast<zorvik::gui::TAppMessageEvent*>(Event)->Message());
    return true;
  }
};

constexpr double kPi = 3.141592653589793;

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    OldElements = ListOfElements;
    ListOfElements = &Table;
    OldPath = Path;
    Path = &ThePath;
    ThePath.XMLPath = std::string(ZORVIK_FIXTURES_DIR) + "/../../data/xml/";
    ThePath.DefaultPath = DefaultFolder.Str() + "/";
    OldSetup = ::Setup;
    OldProjectile = Projectile;
    OldCalc = Calc;
    ::Setup = &TheSetup;
    Projectile = &TheProjectile;
    Calc = &TheCalc;
    OldMode = SimulationMode;
    SimulationMode = 0;
    // 2 MeV helium-4, IBM geometry 0 / 15 / 165 degrees, 15 keV resolution.
    TheProjectile.GetAtomData(2, true);
    TheProjectile.M = TheProjectile.Isotope[2]->M();
    TheSetup.E0 = 2000;
    TheSetup.SetBeta(15 * kPi / 180);
    TheSetup.SetTheta(165 * kPi / 180);
    TheSetup.Calibration.Seta(2);
    TheSetup.Calibration.Setb(50);
    TheSetup.SSDEnergyResolution.SetFWHM(15);
    TheSetup.NdO = 1e12;
  }
  void TearDown() override {
    delete SetupPreset;
    SetupPreset = nullptr;
    delete ProjectilePreset;
    ProjectilePreset = nullptr;
    SimulationMode = OldMode;
    ::Setup = OldSetup;
    Projectile = OldProjectile;
    Calc = OldCalc;
    Path = OldPath;
    ListOfElements = OldElements;
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const zorvik::platform::MessageBoxContent& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }
  // The setup and particle as the setup writer puts them, without the
  // time of writing.
  static std::string SetupText() {
    std::string text;
    EXPECT_TRUE(WriteIDFSetupToMemory(Path->IDFTemplateFileName(), text, *::Setup, *Projectile));
    return WithoutTime(text);
  }
  static std::string WithoutTime(std::string Text) {
    const std::size_t from = Text.find("<createtime>");
    const std::size_t to = Text.find("</createtime>");
    if (from != std::string::npos && to != std::string::npos) Text.erase(from, to - from);
    return Text;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TListOfElements Table;
  TPath ThePath;
  TTestFolder DefaultFolder{"default"};
  TTestFolder Files{"files"};
  TSetup TheSetup;
  TElement TheProjectile;
  TCalc TheCalc;
  TSetupReceiver Receiver;

 private:
  TListOfElements* OldElements = nullptr;
  TPath* OldPath = nullptr;
  TSetup* OldSetup = nullptr;
  TElement* OldProjectile = nullptr;
  TCalc* OldCalc = nullptr;
  int OldMode = 0;
};

}  // namespace zorvik::test
