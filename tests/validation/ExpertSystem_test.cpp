// The check of the whole document: the groups of checks in their order, the
// rules that disregard what does not apply, the coverage of the target
// isotopes by the processes that reach the detector, the rating of the
// spectrum's statistics, and a pass that an estimate ends.

#include "validation/ExpertSystem.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "physics/nuclear/CrossSec.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/Estimates.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

bool StartsWith(const std::string& S, const std::string& Begin) {
  return S.compare(0, Begin.size(), Begin) == 0;
}
bool EndsWith(const std::string& S, const std::string& End) {
  return S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0;
}

// 2000 keV helium on gold on silicon, solid-state detector at 165 degrees,
// the Rutherford cross-sections of every target isotope chosen;
// Andersen-Ziegler stopping, no window and no foil.
class ExpertSystem : public zorvik::test::InstalledPhysics {
 protected:
  void SetUp() override {
    InstalledPhysics::SetUp();
    GlobalsInitialization();
    SimulateInitialization();
    Projectile->GetAtomData(2, false);
    ::Setup->E0 = 2000;
    ::Setup->SetAlpha(0);
    ::Setup->SetBeta(15 * kDeg);
    ::Setup->SetTheta(165 * kDeg);
    ::Setup->DetectorType = 0;
    Calc->ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
    Target->Reset();
    AddLayer(*Target, {{79, 1}}, 100);
    AddLayer(*Target, {{14, 1}}, 10000);
    Target->AddRBSRutherford(Projectile->Z, Projectile->M, TCrSecKind::RBS, *ListOfCrSecs);
    ASSERT_EQ(ListOfCrSecs->NumberOfChoosenCrSecs(), 4);  // 197Au, 28Si, 29Si, 30Si
  }
  void TearDown() override {
    SimulateFinalization();
    GlobalsFinalization();
    InstalledPhysics::TearDown();
  }

  static std::vector<TWarningLevel> Levels(const TWarningItems& Items, std::size_t From,
                                           std::size_t Count) {
    std::vector<TWarningLevel> levels;
    for (std::size_t i = From; i < From + Count && i < Items.size(); ++i)
      levels.push_back(Items[i].WarningLevel);
    return levels;
  }
};

TEST_F(ExpertSystem, GroupsInTheirOrder) {
  TWarningItems items;
  ProcessAll(false, 1000, 1e5, true, items);

  // Title prefix and number of items of every group.
  const std::vector<std::pair<std::string, std::size_t>> groups = {
      {"General: Numerical accuracy", 1},
      {"Experimental setup:", 37},
      {"Calculational setup:", 26},
      {"Target:", 11},
      {"Foil:", 11},
      {"Window:", 12},
      {"List of cross-sections:", 5},
      {"List of cross-sections: Selection of elastic scattering cross-sections", 4},
      {"Cross-section data:", 4 * 13}};
  std::size_t at = 0;
  for (const auto& [prefix, count] : groups)
    for (std::size_t i = 0; i < count; ++i, ++at) {
      ASSERT_LT(at, items.size());
      EXPECT_TRUE(StartsWith(items[at].Title, prefix)) << at << ": " << items[at].Title;
    }
  EXPECT_EQ(items.size(), at);
  // Each data set's 13 rows follow one another, in the same order.
  for (std::size_t set = 0; set < 4; ++set) {
    const std::size_t first = 107 + 13 * set;
    EXPECT_TRUE(EndsWith(items[first].Title, "Masses")) << items[first].Title;
    EXPECT_TRUE(EndsWith(items[first + 6].Title, "Coulomb barrier")) << items[first + 6].Title;
    EXPECT_TRUE(EndsWith(items[first + 12].Title, "Sorting of data points in ascending order"))
        << items[first + 12].Title;
    for (std::size_t row = 0; row < 13; ++row)
      EXPECT_EQ(items[first + row].Title, items[107 + row].Title);
  }

  // Solid-state detector: its thickness is rated, the time-of-flight and
  // electrostatic rows (27 to 29) are disregarded.
  EXPECT_NE(items[1 + 25].WarningLevel, wlDisregard);
  EXPECT_EQ(Levels(items, 1 + 26, 3),
            (std::vector<TWarningLevel>{wlDisregard, wlDisregard, wlDisregard}));
  // The counts of an ordinary spectrum are fine.
  EXPECT_EQ(items[0].WarningLevel, wlOk);
  // Chosen reactions: the list rows and the coverage are rated.
  // (Row 5 of the list rates dual scattering, which is off.)
  for (std::size_t i : {98, 99, 100, 101, 103, 104, 105, 106})
    EXPECT_NE(items[i].WarningLevel, wlDisregard) << i;
}

TEST_F(ExpertSystem, StoppingModelsDisregardEachOthersRows) {
  // A recoil set makes the heavy-ion DPASS row rate something.
  ListOfCrSecs->AddERDRutherford(Projectile->Z, Projectile->M, 14, 27.9769265);
  for (const int model : {4, 7}) {
    SCOPED_TRACE(model);
    TCalc calc;
    calc.SetEqual(Calc);
    calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(model);
    TWarningItems items;
    ProcessCalc(*::Setup, calc, 2000, items);
    ASSERT_EQ(items.size(), 26u);
    const bool srim = model == 4;
    EXPECT_EQ(items[5].WarningLevel == wlDisregard, srim);
    EXPECT_EQ(items[6].WarningLevel == wlDisregard, srim);
    EXPECT_EQ(items[7].WarningLevel == wlDisregard, !srim);
    EXPECT_EQ(items[8].WarningLevel == wlDisregard, !srim);
  }
}

TEST_F(ExpertSystem, WindowThicknessDecidesItsRows) {
  // No window: the energy after it is rated, its layer thicknesses are not.
  TWarningItems items;
  ProcessWindow(*Window, 2000, items);
  ASSERT_EQ(items.size(), 12u);
  EXPECT_TRUE(StartsWith(items[4].Title, "Window: Mean incident energy after window"));
  EXPECT_EQ(items[4].WarningLevel, wlOk);
  EXPECT_TRUE(StartsWith(items[6].Title, "Window: Layer thickness"));
  EXPECT_EQ(items[6].WarningLevel, wlDisregard);

  // A negative total: the energy row no longer applies, and neither do the
  // layer thicknesses; the total thickness row reports it.
  AddLayer(*Window, {{6, 1}}, -10);
  items.clear();
  ProcessWindow(*Window, 2000, items);
  ASSERT_EQ(items.size(), 12u);
  EXPECT_NE(items[3].WarningLevel, wlOk);
  EXPECT_EQ(items[4].WarningLevel, wlDisregard);
  EXPECT_EQ(items[6].WarningLevel, wlDisregard);

  // A positive total with a negative layer: the layer is named.
  Window->Reset();
  AddLayer(*Window, {{6, 1}}, 100);
  AddLayer(*Window, {{6, 1}}, -10);
  items.clear();
  ProcessWindow(*Window, 2000, items);
  EXPECT_NE(items[4].WarningLevel, wlDisregard);
  EXPECT_EQ(items[6].WarningLevel, wlWarning);
  EXPECT_NE(items[6].Details.find("-10.000"), std::string::npos) << items[6].Details;
  EXPECT_NE(items[6].Details.find("layer 2"), std::string::npos) << items[6].Details;
}

TEST_F(ExpertSystem, LayerFaultsAreNamedAndRoughnessRowsFollowTheTarget) {
  Target->Layer[2]->StopFactor.SetFactor(2, 0);
  TWarningItems items;
  ProcessTarget(*Target, items);
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[6].WarningLevel, wlError);
  EXPECT_NE(items[6].Details.find("for ion He is not valid in layer 2"), std::string::npos)
      << items[6].Details;
  // A smooth substrate: its width is disregarded.
  EXPECT_EQ(items[8].WarningLevel, wlDisregard);

  Target->SubstrateRoughness = TSubstrateRoughness::Gaussian;
  Target->RoughnessFWHM = 5 * kDeg;
  items.clear();
  ProcessTarget(*Target, items);
  EXPECT_NE(items[8].WarningLevel, wlDisregard);
  // Roughness steps and dimension of the calculation now apply too.
  TWarningItems calc;
  ProcessCalc(*::Setup, *Calc, 2000, calc);
  EXPECT_NE(calc[22].WarningLevel, wlDisregard);
  EXPECT_NE(calc[23].WarningLevel, wlDisregard);
  EXPECT_EQ(calc[21].WarningLevel, wlDisregard);  // no thickness distribution anywhere
}

TEST_F(ExpertSystem, NoReactionsChosenDisregardsTheListAndTheCoverage) {
  TWarningItems items;
  ProcessAll(false, 1000, 1e5, false, items);
  ASSERT_EQ(items.size(), 159u);
  EXPECT_NE(items[98].WarningLevel, wlDisregard);
  for (std::size_t i = 99; i < 107; ++i) EXPECT_EQ(items[i].WarningLevel, wlDisregard) << i;
}

TEST_F(ExpertSystem, CoverageOnlyWhereTheParticleLeavesAboveTheCutoff) {
  struct Case {
    const char* Name;
    int Z1;
    int A1;
    std::vector<std::pair<int, double>> Elements;
    double ThetaDeg;
    std::vector<std::string> Processes;  // end of the coverage titles, in order
  };
  const std::string elastic = "elastic scattering cross-sections";
  const std::string recoil = "elastic recoil cross-sections";
  const std::vector<Case> cases = {
      // Carbon cannot be scattered backwards by hydrogen or helium, and
      // nothing recoils backwards.
      {"12C on H/He at 165", 6, 12, {{1, 0.5}, {2, 0.5}}, 165, {}},
      // Forwards silicon recoils; helium is lighter, so no second solution.
      {"He on Si at 30", 2, 4, {{14, 1}}, 30, {elastic, recoil, elastic, recoil, elastic, recoil}},
      // Just above the right angle no recoil leaves.
      {"He on Au at 1.570796 rad", 2, 4, {{79, 1}}, 1.570796 / kDeg, {elastic}},
      // Carbon forwards on natural helium (3He, 4He): both solutions and the
      // recoils of each isotope.
      {"12C on He at 10",
       6,
       12,
       {{2, 1}},
       10,
       {elastic, "second", recoil, elastic, "second", recoil}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Projectile->GetAtomData(c.Z1, false);
    Projectile->SetToIsotope(c.A1);
    Target->Reset();
    TLayer layer;
    for (const auto& [z, conc] : c.Elements) {
      TElement e(z, true);
      e.c = conc;
      ASSERT_TRUE(layer.AddElement(&e));
    }
    layer.D = 1000;
    ASSERT_TRUE(Target->AddLayer(&layer));
    ListOfCrSecs->Reset();
    TWarningItems items;
    ProcessListOfCrSecs(*ListOfCrSecs, true, 2000, c.ThetaDeg * kDeg, false, items);
    ASSERT_GE(items.size(), 5u);
    std::vector<std::string> processes;
    for (std::size_t i = 5; i < items.size(); ++i) {
      const std::string& t = items[i].Title;
      processes.push_back(EndsWith(t, "(second solution)") ? "second"
                          : EndsWith(t, recoil)            ? recoil
                                                           : elastic);
      EXPECT_EQ(items[i].WarningLevel, wlWarning) << t;  // nothing chosen covers it
    }
    EXPECT_EQ(processes, c.Processes);
  }
}

TEST_F(ExpertSystem, CutoffIsExceededStrictly) {
  Target->Reset();
  AddLayer(*Target, {{79, 1}}, 1000);  // one isotope
  ListOfCrSecs->Reset();
  int n = 0;
  TZandMList isotopes;
  Target->MakeListOfIsotopes(n, isotopes, 0);
  ASSERT_EQ(n, 1);
  const double theta = 165 * kDeg;
  const double factor = ElasticKinematicFactor(Projectile->M, isotopes[1].M, theta);
  for (const auto& [eMin, expected] : {std::pair{factor * 2000, 5u}, {factor * 1999.9, 6u}}) {
    Calc->EMin = eMin;
    TWarningItems items;
    ProcessListOfCrSecs(*ListOfCrSecs, true, 2000, theta, false, items);
    EXPECT_EQ(items.size(), expected) << eMin;
  }
}

TEST_F(ExpertSystem, MaximumCountsAgainstTheNumericalAccuracy) {
  const std::string begin =
      "The numerical accuracy of all simulations is about 10⁻⁵. The maximum number of counts in "
      "a single channel is ";
  struct Case {
    double Counts;
    TWarningLevel Level;
    std::string Count;
    std::string Action;
    std::string End;
  };
  const std::vector<Case> cases = {
      {1e8, wlHint, "100000000", "This problem cannot be solved.",
       "may become visible as amall deviations from experimental data."},
      {1e9, wlWarning, "1000000000", "This problem cannot be solved.",
       "may become visible as deviations from experimental data."},
      {99999999, wlOk, "99999999", "",
       "much better than the statistical uncertainty of the experimental data."},
      {0, wlOk, "0", "", "of the experimental data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Count);
    EXPECT_EQ(TValidateGeneral::GetWarningLevelMaximumCounts(c.Counts), c.Level);
    const TWarningItem& item = TValidate::WarningItem;
    EXPECT_EQ(item.WarningLevel, c.Level);
    EXPECT_EQ(item.Title, "General: Numerical accuracy");
    EXPECT_TRUE(StartsWith(item.Details, begin + c.Count + ". This is ")) << item.Details;
    EXPECT_TRUE(EndsWith(item.Details, c.End)) << item.Details;
    EXPECT_EQ(item.Action, c.Action);
    EXPECT_EQ(item.Link, "");
  }
  // The count is shown with the user's decimal separator.
  SetUserDecimalSeparator(",");
  TValidateGeneral::GetWarningLevelMaximumCounts(123456789.5);
  EXPECT_TRUE(StartsWith(TValidate::WarningItem.Details, begin + "123456789,5.")) << begin;
  SetUserDecimalSeparator(".");
}

TEST_F(ExpertSystem, AnEstimateThatThrowsEndsThePassAndKeepsTheItems) {
  // Ziegler-Biersack tables are made on demand; here making one fails hard.
  TStoppingFileCreators creators = StoppingFileCreators();
  creators.ZB = [](int, double, int) -> bool { throw std::runtime_error("no tables"); };
  const TStoppingFileCreators former = SetStoppingFileCreators(creators);
  Calc->ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
  TWarningItems items;
  EXPECT_THROW(ProcessAll(false, 1000, 1e5, true, items), std::runtime_error);
  SetStoppingFileCreators(former);
  // General, setup, and the calculation rows before the first estimate.
  ASSERT_EQ(items.size(), 1u + 37u + 2u);
  EXPECT_EQ(items.back().Title, "Calculational setup: Straggling");
}

}  // namespace
