#pragma once
// Environment of the simulation-run tests: the message object recording its
// boxes, the program paths pointed at folders of the test (the small element
// table of the fixtures, a stopping folder with the fixture straggling data
// and stopping tables written by the test, a default folder that does not
// exist yet), the settings and lock folder of the test, the stopping lists,
// the global model and the simulation module.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

inline const std::string kSimulationFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/simulation/";
inline const std::string kStoppingFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/stopping/";

inline constexpr double kMHe = 4.0026032497;
inline constexpr double kDeg = 3.141592653589793 / 180;

class SimulationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    PathInitialization();
    Path->AtomDataPath = kSimulationFixtures;
    Path->StopDataPath = Stop.Dir();
    Path->DefaultPath = Work.Dir() + "Default/";
    for (const char* name : {"CHU_CORR.DAT", "LCORRHI.DAT", "YANG_COEFF.DAT"})
      std::filesystem::copy_file(kStoppingFixtures + name, Stop.Path() / name);
    StoppingInitialization();
    ElementInitialization();
    ASSERT_EQ(ListOfElements->NumberOfElements, 15);
    GlobalsInitialization();
    SimulateInitialization();
    Boxes.Clear();
  }

  void TearDown() override {
    SimulateFinalization();
    GlobalsFinalization();
    ElementFinalization();
    StoppingFinalization();
    PathFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  // A stopping table (keV per 1e15 atoms/cm^2 over keV) of the user-table
  // model for projectile (Z1, mass number A1) in element Z2.
  void WriteStoppingTable(int Z1, int A1, int Z2,
                          const std::vector<std::pair<double, double>>& Points) const {
    std::ofstream f(Stop.Path() / ("STOP_" + std::to_string(Z1) + "_" + std::to_string(A1) + "_" +
                                   std::to_string(Z2) + ".DAT"));
    for (const auto& [E, S] : Points) f << E << ' ' << S << '\n';
  }

  // Calculation settings of the tests: user stopping tables without nuclear
  // stopping, Bohr straggling.
  static void UseTableStopping() {
    Calc->ElectronicStoppingModel = TElectronicStoppingModel::XY;
    Calc->NuclearStoppingModel = TNuclearStoppingModel::None;
    Calc->ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
  }

  // Appends a layer of areal density D with the natural elements (Z, c) to T.
  static void AddLayer(TTarget& T, double D, const std::vector<std::pair<int, double>>& Elements) {
    TLayer layer;
    for (const auto& [Z, c] : Elements) {
      TElement e(Z, true);
      e.c = c;
      ASSERT_TRUE(layer.AddElement(&e));
    }
    layer.D = D;
    ASSERT_TRUE(T.AddLayer(&layer));
  }

  int NumberOfBoxes() const { return static_cast<int>(Boxes.Boxes().size()); }
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const auto& box : Boxes.Boxes()) titles.push_back(box.Title);
    return titles;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TIsolatedSettings Env;
  TTestFolder Stop{"stop"};
  TTestFolder Work{"work"};
};

}  // namespace zorvik::test
