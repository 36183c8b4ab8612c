// The tabulated way of a particle out of a layer stack against the layers'
// stepped propagation, with the installed stopping data: the mean energy,
// both widths and the shape at the surface, for a table of stacks, depths,
// energies, incoming widths and exit directions; and the cases the table
// leaves to the layers.

#include "physics/transport/ExitPathTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"
#include "physics/transport/StoppingGenerators.h"
#include "physics/transport/Target.h"
#include "tests/transport/TransportTestSupport.h"

namespace {

using zorvik::test::kInstalledDir;

constexpr int ZHe = 2;
constexpr double MHe = 4.0026032497;
constexpr int ZH = 1;
constexpr double MH = 1.00782503207;

struct TMaterial {
  double D;                                      // 1e15 atoms/cm^2
  std::vector<std::pair<int, double>> Elements;  // Z, atomic fraction
};

class ExitPathTable : public zorvik::test::GeneratorTest {
 protected:
  ExitPathTable() : GeneratorTest(kInstalledDir + "Atom/") {}

  void SetUp() override {
    GeneratorTest::SetUp();
    for (const char* name : {"STOPH.DAT", "STOPHE.DAT", "SCOEF.95A", "SCOEF.95B"})
      std::filesystem::copy_file(kInstalledDir + "Stop/" + name, Stop.Path() / name);
    FormerCreators = SetStoppingFileCreators({});
    StoppingGeneratorsInitialization();
    Projectiles = std::make_unique<TZandMList>();
    (*Projectiles)[1] = TZandM(ZHe, MHe);
    (*Projectiles)[2] = TZandM(ZH, MH);
    Calc.ElectronicStoppingModel =
        TElectronicStoppingModel::ZieglerBiersack;  // the generated Ziegler-Biersack tables
  }
  void TearDown() override {
    SetStoppingFileCreators(std::move(FormerCreators));
    GeneratorTest::TearDown();
  }

  // A stack of the layers, each with the stopping of both particles.
  std::unique_ptr<TTarget> Stack(const std::vector<TMaterial>& Layers) {
    auto T = std::make_unique<TTarget>();
    for (const TMaterial& m : Layers) {
      TLayer L;
      for (const auto& [Z, c] : m.Elements) {
        TElement e(Z, true);
        e.c = c;
        EXPECT_TRUE(L.AddElement(&e));
      }
      L.D = m.D;
      EXPECT_TRUE(L.InitStop(*Projectiles, 2, Stops, Calc)) << BoxTitles();
      EXPECT_TRUE(T->AddLayer(&L));
    }
    T->SetLayerBoundary();
    return T;
  }

  static TIonState Particle(int Z, double M, double x, double E, double slow, double sup) {
    TIonState ion(Z, M);
    ion.x = x;
    ion.EInitial = E;
    ion.ElStraggling.SetEqual(E, slow, sup);
    return ion;
  }

  TCalc Calc;
  TStoppingFileCreators FormerCreators;
  TListOfStops Stops;
  std::unique_ptr<TZandMList> Projectiles;
};

const TMaterial Au{590, {{79, 1}}};
const TMaterial Si{1e6, {{14, 1}}};
const TMaterial Ni{200, {{28, 1}}};
const TMaterial SiO2{500, {{14, 1.0 / 3}, {8, 2.0 / 3}}};
const TMaterial C{1e6, {{6, 1}}};
const TMaterial ThinC{40, {{6, 1}}};

// The bound the table states: the same mean energy, each width within 0.4 %
// of the larger width plus 0.002 keV.
TEST_F(ExitPathTable, AgreesWithTheSteppedPropagationWithinItsBound) {
  struct TCase {
    const char* Name;
    std::vector<TMaterial> Layers;
    int Z;
    double M;
    double Depth;  // 1e15 atoms/cm^2
    double E, slow, sup;
    double cosAngle;
  };
  const std::vector<TCase> cases = {
      {"He in gold near the surface", {Au, Si}, ZHe, MHe, 20, 1850, 5, 5, 0.966},
      {"He from the gold's back", {Au, Si}, ZHe, MHe, 589, 1800, 8, 6, 0.966},
      {"He from silicon through gold", {Au, Si}, ZHe, MHe, 1500, 1000, 12, 9, 0.966},
      {"He deep in silicon, low energy", {Au, Si}, ZHe, MHe, 3500, 700, 20, 25, 0.966},
      {"He at a grazing exit", {Au, Si}, ZHe, MHe, 300, 1800, 6, 6, 0.1},
      {"He through five layers", {Ni, SiO2, Ni, SiO2, Ni, C}, ZHe, MHe, 2300, 1200, 10, 8, 0.9},
      {"He from carbon through five layers",
       {Ni, SiO2, Ni, SiO2, Ni, C},
       ZHe,
       MHe,
       2800,
       500,
       15,
       15,
       0.9},
      {"He with a one-sided spread", {Ni, SiO2, C}, ZHe, MHe, 900, 1500, 0, 12, 0.8},
      {"He with no spread yet", {Au, Si}, ZHe, MHe, 200, 1900, 0, 0, 0.966},
      {"protons through a thin layer", {ThinC, Si}, ZH, MH, 600, 1200, 4, 3, 0.7},
      {"protons out of silicon", {Si}, ZH, MH, 8000, 1500, 9, 7, 0.5},
      {"He travelling to the back", {SiO2, Ni}, ZHe, MHe, 100, 1800, 5, 5, -0.8},
      {"He leaving below 200 keV through gold", {Au, Si}, ZHe, MHe, 3000, 400, 20, 20, 0.966},
      {"He below the stopping maximum", {Au, Si}, ZHe, MHe, 2500, 300, 20, 20, 0.966},
      {"He at 150 keV in silicon", {Si}, ZHe, MHe, 1000, 150, 10, 10, 0.966},
      {"He leaving at 50 keV", {Si}, ZHe, MHe, 500, 60, 5, 5, 0.966},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto T = Stack(c.Layers);
    TExitPathTable table;
    table.Reset(*T, c.Z, c.M, 0.5, 2500, Calc);
    TIonState exact = Particle(c.Z, c.M, c.Depth, c.E, c.slow, c.sup);
    TIonState tabulated = exact;
    T->EnergyAtSurface(exact, c.cosAngle, Calc, false);
    T->EnergyAtSurface(tabulated, c.cosAngle, Calc, table);
    const TStraggling& a = exact.ElStraggling;
    const TStraggling& b = tabulated.ElStraggling;
    ASSERT_GT(a.Mean(), Calc.EMin);
    EXPECT_NEAR(b.Mean(), a.Mean(), 1e-9 * a.Mean());
    EXPECT_EQ(tabulated.x, exact.x);
    const double tol = 0.004 * std::max(a.slow, a.sup) + 0.002;
    EXPECT_NEAR(b.slow, a.slow, tol) << a.slow << " " << a.sup;
    EXPECT_NEAR(b.sup, a.sup, tol) << a.slow << " " << a.sup;
    // The comparison is not of two deltas.
    EXPECT_GT(a.Variance(), 1);
  }
}

// Where the table does not serve, the layers' own propagation runs: the
// results are those of the stepped path, bit for bit.
TEST_F(ExitPathTable, LeavesToTheLayersWhatItDoesNotServe) {
  struct TCase {
    const char* Name;
    double E;
    double cosAngle;
    double ETop;  // of the table
    bool Porous;
    bool MultipleScattering;
  };
  const std::vector<TCase> cases = {
      {"a particle that stops on the way", 30, 0.3, 2500, false, false},
      {"energies above the table", 1900, 0.9, 1000, false, false},
      {"a porous layer", 1500, 0.9, 2500, true, false},
      {"multiple scattering", 1500, 0.9, 2500, false, true},
      {"a path parallel to the surface", 1500, 1e-8, 2500, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCalc calc = Calc;
    calc.MultipleScattering = c.MultipleScattering;
    const auto T = Stack({Ni, SiO2, C});
    for (int lay = 1; c.Porous && lay <= T->NumberOfLayers(); ++lay) {
      T->Layer[lay]->Porosity.HasPorosity = true;
      T->Layer[lay]->Porosity.Set_cV(0.2);
      T->Layer[lay]->Porosity.Set_D(50);
    }
    TExitPathTable table;
    table.Reset(*T, ZHe, MHe, 0.5, c.ETop, calc);
    TIonState exact = Particle(ZHe, MHe, 1000, c.E, 6, 6);
    TIonState tabulated = exact;
    T->EnergyAtSurface(exact, c.cosAngle, calc, false);
    T->ResetReachSurface();  // a stop it saw would spare the second walk
    T->EnergyAtSurface(tabulated, c.cosAngle, calc, table);
    EXPECT_EQ(tabulated.ElStraggling.E0, exact.ElStraggling.E0);
    EXPECT_EQ(tabulated.ElStraggling.slow, exact.ElStraggling.slow);
    EXPECT_EQ(tabulated.ElStraggling.sup, exact.ElStraggling.sup);
    EXPECT_EQ(tabulated.x, exact.x);
  }
  // The settings that keep the stepped propagation.
  for (const auto& change : std::vector<void (*)(TCalc&)>{
           [](TCalc& k) { k.LogFile = true; },
           [](TCalc& k) { k.StragglingShape = TStragglingShape::Gaussian; },
           [](TCalc& k) { k.EarlierNumerics = true; }, [](TCalc& k) { k.Straggling = false; }}) {
    TCalc k = Calc;
    change(k);
    EXPECT_FALSE(TExitPathTable::SettingsAllow(k));
  }
  EXPECT_TRUE(TExitPathTable::SettingsAllow(Calc));
}

}  // namespace
