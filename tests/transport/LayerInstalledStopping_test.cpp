// Layers with the installed atomic and stopping data: the initialisation of
// the stopping references, the energy loss (Andersen-Ziegler coefficients
// and the generated Ziegler-Biersack table) against an independent fine
// fixed-step integration of dE/dx, and the straggling of a proton beam in
// thick carbon against Tschalar's propagation of the Bohr straggling.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"
#include "physics/transport/StoppingGenerators.h"
#include "tests/transport/TransportTestSupport.h"

namespace {

using zorvik::test::kInstalledDir;

constexpr int ZHe = 2;
constexpr double MHe = 4.0026032497;
constexpr int ZH = 1;
constexpr double MH = 1.00782503207;

// The installed element table; the stopping folder of the test holds the
// installed Andersen-Ziegler and Ziegler-Biersack coefficients, and the
// Ziegler-Biersack tables are generated into it on demand.
class LayerInstalledStopping : public zorvik::test::GeneratorTest {
 protected:
  LayerInstalledStopping() : GeneratorTest(kInstalledDir + "Atom/") {}

  void SetUp() override {
    GeneratorTest::SetUp();
    for (const char* name : {"STOPH.DAT", "STOPHE.DAT", "SCOEF.95A", "SCOEF.95B"})
      std::filesystem::copy_file(kInstalledDir + "Stop/" + name, Stop.Path() / name);
    FormerCreators = SetStoppingFileCreators({});
    StoppingGeneratorsInitialization();
    Projectiles = std::make_unique<TZandMList>();
    (*Projectiles)[1] = TZandM(ZHe, MHe);
  }
  void TearDown() override {
    SetStoppingFileCreators(std::move(FormerCreators));
    GeneratorTest::TearDown();
  }

  static void AddElement(TLayer& L, int Z, double c) {
    TElement e(Z, true);
    e.c = c;
    ASSERT_TRUE(L.AddElement(&e));
  }

  // Energy after dx by classical Runge-Kutta with n equal steps.
  static double FineIntegration(const TLayer& L, const TCalc& Calc, double E0, double dx, int n) {
    const double h = dx / n;
    auto f = [&](double E) { return -L.Stopping(ZHe, MHe, E, Calc); };
    double E = E0;
    for (int i = 0; i < n; ++i) {
      const double k1 = f(E), k2 = f(E + 0.5 * h * k1), k3 = f(E + 0.5 * h * k2),
                   k4 = f(E + h * k3);
      E += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    return E;
  }

  TStoppingFileCreators FormerCreators;
  TListOfStops Stops;
  std::unique_ptr<TZandMList> Projectiles;
};

TEST_F(LayerInstalledStopping, InitStopEndsAtTheFirstFailingElement) {
  TCalc Calc;
  Calc.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;  // coefficients
  TLayer L;
  AddElement(L, 8, 0.5);
  AddElement(L, 14, 0.5);
  L.Element[1]->Rho = 0;  // no density: the effective charge is undefined
  EXPECT_FALSE(L.InitStop(*Projectiles, 1, Stops, Calc));
  EXPECT_EQ(L.Element[2]->NumStops, 0);

  L.Element[1]->GetAtomData(8, true);
  ASSERT_TRUE(L.InitStop(*Projectiles, 1, Stops, Calc));
  EXPECT_EQ(L.Element[1]->NumStops, 1);
  EXPECT_EQ(L.Element[2]->NumStops, 1);
  EXPECT_GT(L.Stopping(ZHe, MHe, 2000, Calc), 0);
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
}

// The generated tables of all elements share one energy grid: the layer
// interpolates them in one interval of it and gives the Bragg sum of the
// elements' own values (to rounding; exactly with the earlier numerics),
// also once its elements change.
TEST_F(LayerInstalledStopping, BraggSumOnTheSharedGridIsTheElementsSum) {
  TCalc Calc;
  Calc.ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
  TLayer L;
  AddElement(L, 8, 2.0 / 3);
  AddElement(L, 14, 1.0 / 3);
  L.StopFactor.SetFactor(ZHe, 1.07);
  ASSERT_TRUE(L.InitStop(*Projectiles, 1, Stops, Calc)) << BoxTitles();
  const TStopData& grid = *L.Element[1]->StopData[1];
  ASSERT_GT(grid.NumXY, 800);
  const double first = grid.StoppingXY_E[0];
  const double last = grid.StoppingXY_E[static_cast<std::size_t>(grid.NumXY - 1)];
  const auto sum = [&](double E) {
    double s = 0;
    for (int i = 1; i <= L.NumElements; ++i)
      s += L.Element[i]->c * L.Element[i]->Stopping(ZHe, MHe, E, Calc);
    return L.StopFactor.GetFactor(ZHe) * s;
  };
  std::vector<double> energies = {-1, 0, 0.5 * first, first, last, 2 * last, 1.5, 2.0, 1999.9};
  for (int i = 0; i + 1 < grid.NumXY; i += 37) {
    const double a = grid.StoppingXY_E[static_cast<std::size_t>(i)];
    const double b = grid.StoppingXY_E[static_cast<std::size_t>(i + 1)];
    energies.insert(energies.end(),
                    {a, std::nextafter(a, 0.0), (a + b) / 2, std::nextafter(b, 0.0)});
  }
  // The summed table of the run rounds differently from the sum of the
  // elements' interpolations; the earlier numerics interpolate the elements.
  for (double E : energies) {
    const double S = sum(E);
    EXPECT_NEAR(L.Stopping(ZHe, MHe, E, Calc), S, 1e-14 * std::fabs(S)) << E;
  }
  TCalc earlier = Calc;
  earlier.EarlierNumerics = true;
  for (double E : energies) EXPECT_EQ(L.Stopping(ZHe, MHe, E, earlier), sum(E)) << E;
  EXPECT_GT(L.Stopping(ZHe, MHe, 2000, Calc), 0);

  // A third element without stopping data of its own adds nothing.
  const double before = L.Stopping(ZHe, MHe, 2000, Calc);
  AddElement(L, 6, 0.5);
  EXPECT_EQ(L.Stopping(ZHe, MHe, 2000, Calc), before);
  L.DeleteElement(1);
  EXPECT_EQ(L.Stopping(ZHe, MHe, 2000, Calc), sum(2000));
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
}

TEST_F(LayerInstalledStopping, EnergyLossAgainstFineIntegration) {
  struct Case {
    const char* name;
    double E0, dx;
    TIonMovement IM;
  } const cases[] = {
      {"2 MeV through 1000e15", 2000, 1000, IonMove_In},
      {"500 keV through 1000e15", 500, 1000, IonMove_Out},
      {"1 MeV through 3000e15", 1000, 3000, IonMove_In},
  };
  // Andersen-Ziegler coefficients, and the generated Ziegler-Biersack table.
  for (int model : {0, 1}) {
    TCalc Calc;
    Calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(model);
    Calc.SetAutoStepWidth(IonMove_Out, false);  // 200 keV steps
    TLayer L;
    AddElement(L, 14, 1.0);
    ASSERT_TRUE(L.InitStop(*Projectiles, 1, Stops, Calc)) << model << " " << BoxTitles();
    EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
    // He in Si near 2 MeV: about 0.05 keV per 1e15 atoms/cm^2.
    EXPECT_NEAR(L.Stopping(ZHe, MHe, 2000, Calc), 0.048, 0.006) << model;
    for (const Case& k : cases) {
      double err2 = 0;
      const double dE = L.EnergyLoss(ZHe, MHe, k.E0, k.dx, k.IM, Calc, err2);
      const double fine = FineIntegration(L, Calc, k.E0, k.dx, 20000) - k.E0;
      ASSERT_LT(fine, -10) << model << " " << k.name;
      EXPECT_NEAR(dE, fine, 1e-4 * std::fabs(fine)) << model << " " << k.name;
      EXPECT_LT(std::sqrt(err2), 1e-4 * std::fabs(fine)) << model << " " << k.name;
    }
    Stops.Reset();
  }
  EXPECT_TRUE(std::filesystem::exists(Stop.Path() / ZBStoppingFileName(ZHe, MHe, 14)));
}

// The layer's summed table of the generated Ziegler-Biersack tables: its
// stopping is the Bragg sum, the energy after a path is the exact solution
// for that stopping (paths add up, no integration error), the earlier
// numerics integrate step by step, and a concentration changed after Init
// is not served from the table.
TEST_F(LayerInstalledStopping, TheSummedTableGivesTheBraggSumAndItsExactPath) {
  TCalc Calc;
  Calc.ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
  TLayer L;
  AddElement(L, 14, 1.0 / 3);
  AddElement(L, 8, 2.0 / 3);
  ASSERT_TRUE(L.InitStop(*Projectiles, 1, Stops, Calc)) << BoxTitles();
  const auto bragg = [&](double E) {
    double sum = 0;
    for (int i = 1; i <= L.NumElements; ++i)
      sum += L.Element[i]->c * L.Element[i]->Stopping(ZHe, MHe, E, Calc);
    return sum;
  };
  for (double E : {15.0, 100.0, 777.7, 2000.0, 4999.0})
    EXPECT_NEAR(L.Stopping(ZHe, MHe, E, Calc) / bragg(E), 1, 1e-13) << E;

  for (const double E0 : {2000.0, 600.0}) {
    double err2 = 0;
    const double dE = L.EnergyLoss(ZHe, MHe, E0, 1500, IonMove_Out, Calc, err2);
    const double fine = FineIntegration(L, Calc, E0, 1500, 200000) - E0;
    ASSERT_LT(fine, -50) << E0;
    EXPECT_NEAR(dE / fine, 1, 1e-8) << E0;
    EXPECT_EQ(err2, 0) << E0;
    double e2 = 0;
    const double a = L.EnergyLoss(ZHe, MHe, E0, 700, IonMove_Out, Calc, e2);
    const double b = L.EnergyLoss(ZHe, MHe, E0 + a, 800, IonMove_Out, Calc, e2);
    EXPECT_NEAR((a + b) / dE, 1, 1e-12) << E0;

    TCalc earlier(Calc);
    earlier.EarlierNumerics = true;
    double rk2 = 0;
    const double rk = L.EnergyLoss(ZHe, MHe, E0, 1500, IonMove_Out, earlier, rk2);
    EXPECT_NE(rk, dE) << E0;
    EXPECT_NEAR(rk / fine, 1, 1e-4) << E0;
    EXPECT_GT(rk2, 0) << E0;
  }
  // Below the cut-off the particle stops.
  double err2 = 0;
  Calc.EMin = 100;
  EXPECT_EQ(L.EnergyLoss(ZHe, MHe, 300, 1e4, IonMove_Out, Calc, err2), -300);

  L.Element[1]->c = 0.5;
  L.Element[2]->c = 0.5;
  EXPECT_NEAR(L.Stopping(ZHe, MHe, 1000, Calc) / bragg(1000), 1, 1e-13);
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
}

// Variance at E2 of a proton beam that starts as a delta at E1:
// V(E2) = S(E2)^2 * integral from E2 to E1 of Omega^2 / S^3 dE (Simpson).
double TschalarVariance(const TLayer& L, const TCalc& Calc, double E1, double E2) {
  constexpr int n = 20000;
  const double h = (E1 - E2) / n;
  auto f = [&](double E) {
    const double S = L.Stopping(ZH, MH, E, Calc);
    return L.ElStraggling(ZH, MH, E, Calc.ElectronicStragglingModel) / (S * S * S);
  };
  double sum = f(E2) + f(E1);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(E2 + i * h);
  const double S2 = L.Stopping(ZH, MH, E2, Calc);
  return S2 * S2 * sum * h / 3;
}

TEST_F(LayerInstalledStopping, ProtonStragglingInThickCarbonFollowsTschalar) {
  TCalc Calc;
  Calc.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
  Calc.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
  TLayer L;
  AddElement(L, 6, 1.0);
  L.D = 300000;
  L.x1 = L.D;
  (*Projectiles)[1] = TZandM(ZH, MH);
  ASSERT_TRUE(L.InitStop(*Projectiles, 1, Stops, Calc));

  struct Case {
    const char* name;
    int shape;
    bool automatic;
  } const cases[] = {
      {"Gaussian, automatic step", 0, true},
      {"Gaussian, fixed step", 0, false},
      {"asymmetric, automatic step", 1, true},
      {"asymmetric, fixed step", 1, false},
  };
  for (const Case& k : cases) {
    Calc.StragglingShape = static_cast<TStragglingShape>(k.shape);
    Calc.SetAutoStepWidth(IonMove_In, k.automatic);
    TIonState ion(ZH, MH);
    ion.ElStraggling.SetDelta(2000);
    ion.EInitial = 2000;
    L.MoveIon(ion, L.D, -1, IonMove_In, Calc, false);
    const double E2 = ion.ElStraggling.Mean();
    ASSERT_GT(E2, 300) << k.name;
    ASSERT_LT(E2, 1000) << k.name;
    // The stopping about doubles on the way: the spread grows well beyond
    // the straggling of the path alone.
    const double expected = TschalarVariance(L, Calc, 2000, E2);
    ASSERT_GT(expected, 1.5 * L.ElStraggling(ZH, MH, E2, TElectronicStragglingModel::Bohr) * L.D)
        << k.name;
    EXPECT_NEAR(ion.ElStraggling.Variance(), expected, 0.02 * expected) << k.name;
  }
}

// The summed stopping of an earlier copy of a layer serves the next binding
// only where the sums are the same: after a change of composition, of the
// straggling model or of the stopping tables (a change of stopping model
// empties the list, and new tables may take the places of the deleted ones)
// the layer gives exactly what a layer bound afresh gives.
TEST_F(LayerInstalledStopping, ABindingAfterAnEarlierCopyGivesWhatAFreshBindingGives) {
  using TMake = std::function<void(TLayer&, TCalc&)>;
  struct TChange {
    const char* What;
    TMake Make;
    bool Loss, Straggling;  // the change alters the energy loss, the straggling
    // The stopping tables afterwards: kept, the list emptied, or each one
    // deleted and a new one made in its place.
    enum { Kept, Emptied, InPlace } Tables = Kept;
  };
  const std::vector<TChange> changes = {
      {"nothing", [](TLayer&, TCalc&) {}, false, false},
      {"the concentrations",
       [](TLayer& L, TCalc&) {
         L.Element[1]->c = 0.5;
         L.Element[2]->c = 0.5;
       },
       true, true},
      {"an element replaced",
       [](TLayer& L, TCalc&) {
         L.DeleteElement(2);
         AddElement(L, 13, 1.0 / 3);
       },
       true, true},
      {"an element added", [](TLayer& L, TCalc&) { AddElement(L, 6, 0.25); }, true, true},
      {"the straggling model",
       [](TLayer&, TCalc& C) { C.ElectronicStragglingModel = TElectronicStragglingModel::Chu; },
       false, true},
      {"the nuclear stopping, with new tables",
       [](TLayer&, TCalc& C) { C.NuclearStoppingModel = TNuclearStoppingModel::None; }, true, false,
       TChange::Emptied},
      {"the nuclear stopping, with new tables in the places of the old",
       [](TLayer&, TCalc& C) { C.NuclearStoppingModel = TNuclearStoppingModel::None; }, true, false,
       TChange::InPlace},
      // Without tables the straggling rate is no longer interpolated.
      {"the electronic stopping, with new tables",
       [](TLayer&, TCalc& C) {
         C.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
       },
       true, true, TChange::Emptied},
  };
  // The elements' data of a copy of Model, then the layer's summed stopping.
  const auto bind = [&](const TLayer& Model, const TCalc& Calc, TLayer* Earlier) {
    auto L = std::make_unique<TLayer>(&Model);
    for (int i = 1; i <= L->NumElements; ++i)
      EXPECT_TRUE(L->Element[i]->InitStop(*Projectiles, 1, Stops, Calc)) << BoxTitles();
    L->BindGrid(Calc, Earlier);
    return L;
  };
  const auto loss = [](const TLayer& L, const TCalc& C) {
    return L.EnergyAfterPath(ZHe, MHe, 2000, 300, C);
  };
  const auto straggling = [](const TLayer& L, const TCalc& C, double E) {
    return L.StragglingVariance(ZHe, MHe, E, E, 0, 0, 10, ElStraggling_Type, C);
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.What);
    TCalc calc;
    calc.ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
    calc.NuclearStoppingModel = TNuclearStoppingModel::Universal;
    calc.ElectronicStragglingModel = TElectronicStragglingModel::Yang;
    TLayer model;
    AddElement(model, 8, 2.0 / 3);
    AddElement(model, 14, 1.0 / 3);
    Stops.Reset();
    const std::unique_ptr<TLayer> earlier = bind(model, calc, nullptr);
    const double lossBefore = loss(*earlier, calc),
                 stragglingBefore = straggling(*earlier, calc, 800);
    change.Make(model, calc);
    if (change.Tables == TChange::Emptied) Stops.Reset();
    for (int i = 1; change.Tables == TChange::InPlace && i <= Stops.NumberOfStops(); ++i) {
      TStopData* d = Stops.StopData(i);
      const int Z1 = d->Z1, Z2 = d->Z2;
      const double M1 = d->M1;
      std::destroy_at(d);
      std::construct_at(d, Z1, M1, Z2);
      ASSERT_TRUE(d->ReadData(calc)) << BoxTitles();
    }
    const std::unique_ptr<TLayer> next = bind(model, calc, earlier.get());
    const std::unique_ptr<TLayer> fresh = bind(model, calc, nullptr);
    for (const double E : {5.0, 150.0, 800.0, 1999.5, 2000.0, 3500.0}) {
      EXPECT_EQ(next->Stopping(ZHe, MHe, E, calc), fresh->Stopping(ZHe, MHe, E, calc)) << E;
      EXPECT_EQ(straggling(*next, calc, E), straggling(*fresh, calc, E)) << E;
      for (const double dx : {1.0, 50.0, 400.0})
        EXPECT_EQ(next->EnergyAfterPath(ZHe, MHe, E, dx, calc),
                  fresh->EnergyAfterPath(ZHe, MHe, E, dx, calc))
            << E << " keV, " << dx;
    }
    EXPECT_EQ(loss(*next, calc) != lossBefore, change.Loss);
    EXPECT_EQ(straggling(*next, calc, 800) != stragglingBefore, change.Straggling);
  }
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
}

}  // namespace
