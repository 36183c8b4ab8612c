#pragma once
// Environments of the validation tests: program paths of the test alone
// (with the "." decimal separator for the texts), and the installed element
// table with the installed stopping coefficients copied into a stopping
// folder of the test, the Ziegler-Biersack tables generated there on
// demand, the straggling tables and the multiple-scattering tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"
#include "physics/transport/StoppingGenerators.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"
#include "tests/transport/LayerTestSupport.h"
#include "tests/transport/TransportTestSupport.h"

namespace zorvik::test {

inline const std::string kEstimateFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/estimates/";

// Message object recording its boxes and a path object of the test; the
// data folders are empty folders of the test until a test points them
// elsewhere.
class ValidationPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    Path = &Paths;
    Paths.AtomDataPath = Atom.Dir();
    Paths.StopDataPath = Stop.Dir();
    SetUserDecimalSeparator(".");
  }
  void TearDown() override {
    SetUserDecimalSeparator("");
    Path = nullptr;
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  int NumberOfBoxes() const { return static_cast<int>(Boxes.Boxes().size()); }

  zorvik::platform::RecordingMessagePresenter Boxes;
  TPath Paths;
  TTestFolder Atom{"atom"};
  TTestFolder Stop{"stop"};
};

inline constexpr int ZHe = 2;
inline constexpr double MHe = 4.0026032497;

// The installed element table; the stopping folder of the test holds the
// installed coefficient and straggling files.
class InstalledPhysics : public GeneratorTest {
 protected:
  InstalledPhysics() : GeneratorTest(kInstalledDir + "Atom/") {}

  void SetUp() override {
    GeneratorTest::SetUp();
    for (const char* name : {"STOPH.DAT", "STOPHE.DAT", "SCOEF.95A", "SCOEF.95B", "LCORRHI.DAT",
                             "CHU_CORR.DAT", "YANG_COEFF.DAT"})
      std::filesystem::copy_file(kInstalledDir + "Stop/" + name, Stop.Path() / name);
    FormerCreators = SetStoppingFileCreators({});
    StoppingGeneratorsInitialization();
    StoppingInitialization();
  }
  void TearDown() override {
    StoppingFinalization();
    SetStoppingFileCreators(std::move(FormerCreators));
    GeneratorTest::TearDown();
  }

  // Ziegler-Biersack stopping, Bohr straggling, no multiple scattering.
  static TCalc ZBBohr() {
    TCalc calc;
    calc.ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
    calc.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
    calc.Straggling = true;
    calc.MultipleScattering = false;
    return calc;
  }

  // A layer of the given elements (Z, c) and areal density appended to T.
  static void AddLayer(TTarget& T, std::initializer_list<std::pair<int, double>> Elements,
                       double D) {
    TLayer layer;
    for (const auto& [z, c] : Elements) {
      TElement e(z, true);
      e.c = c;
      ASSERT_TRUE(layer.AddElement(&e));
    }
    layer.D = D;
    ASSERT_TRUE(T.AddLayer(&layer));
  }

  TStoppingFileCreators FormerCreators;
  TTestMSTables MSTables;
};

}  // namespace zorvik::test
