// Elements as target components: names, loading from the element table,
// isotope operations, the initialisation of stopping and straggling data,
// multiple-scattering units and the report text.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/Stopping.h"
#include "tests/nuclear/ElementTestSupport.h"
#include "tests/nuclear/StoppingTestSupport.h"

namespace {

using zorvik::test::DataFileTest;
using zorvik::test::TSmallElementTable;

class ElementTest : public ::testing::Test {
 protected:
  TSmallElementTable Table;
};

std::vector<double> Abundances(const TElement& e) {
  std::vector<double> c;
  for (int i = 1; i <= e.NumIsotopes; ++i) c.push_back(e.Isotope[i]->c);
  return c;
}

TEST(ElementNames, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"fe", "Fe"}, {" FE ", "Fe"}, {"Fe", "Fe"}, {"o", "O "},       {"n", "N "}, {"nn", "nn"},
      {"NN", "nn"}, {"nN", "nn"},   {"xx", "XX"}, {"xX", "XX"},      {"x", "X "}, {"Abc", "XX"},
      {"", "XX"},   {"   ", "XX"},  {"1h", "1h"}, {"\tc\r\n", "C "},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeElementName(c.in), c.out) << '"' << c.in << '"';

  EXPECT_TRUE(IsUnknownElement("Xx"));
  EXPECT_TRUE(IsUnknownElement("Abc"));
  EXPECT_FALSE(IsUnknownElement("x"));
  EXPECT_TRUE(SameElementName("fe", " FE"));
  EXPECT_TRUE(SameElementName("xx", "Abc"));
  EXPECT_FALSE(SameElementName("n", "nn"));
}

TEST_F(ElementTest, GetAtomDataByName) {
  TElement e;
  e.c = 0.3;
  e.GetAtomData("si", true);
  EXPECT_EQ(e.Name, "Si");
  EXPECT_EQ(e.Z, 14);
  EXPECT_EQ(e.NumIsotopes, 3);
  EXPECT_DOUBLE_EQ(e.M, Table[14].M);
  EXPECT_DOUBLE_EQ(e.Rho, 2.33);
  EXPECT_EQ(e.c, 0.3);                                        // the concentration is kept
  EXPECT_NE(e.Isotope[1].get(), Table[14].Isotope[1].get());  // own copies

  e.GetAtomData("Si", false);
  ASSERT_EQ(e.NumIsotopes, 1);
  EXPECT_DOUBLE_EQ(e.Isotope[1]->M(), Table[14].M);

  // Its own name: the data of that element again, not of the unknown one.
  e.GetAtomData(e.Name, true);
  EXPECT_EQ(e.Name, "Si");
  EXPECT_EQ(e.NumIsotopes, 3);

  // Single-isotope names; UseIsotopes does not matter for them.
  struct Case {
    const char* name;
    int z, massNumber;
    const char* stored;
  } const cases[] = {{"D", 1, 2, "D "}, {"t ", 1, 3, "T "}, {"A", 2, 4, "A "}};
  for (const Case& c : cases)
    for (bool useIsotopes : {true, false}) {
      SCOPED_TRACE(c.name);
      e.GetAtomData(c.name, useIsotopes);
      EXPECT_EQ(e.Name, c.stored);
      EXPECT_EQ(e.Z, c.z);
      ASSERT_EQ(e.NumIsotopes, 1);
      EXPECT_EQ(std::nearbyint(e.Isotope[1]->M()), c.massNumber);
      EXPECT_DOUBLE_EQ(e.M, Table.Table.IsotopeM(c.z, c.massNumber));
      EXPECT_EQ(e.Isotope[1]->c, 1.0);
      EXPECT_EQ(e.c, 0.3);
    }

  e.GetAtomData("Qq", true);
  EXPECT_EQ(e.Name, "XX");
  EXPECT_EQ(e.Z, -1);
  EXPECT_EQ(e.NumIsotopes, 0);
  EXPECT_EQ(e.M, 0.0);
  EXPECT_EQ(e.Rho, 0.0);
  EXPECT_EQ(e.c, 0.3);
}

TEST_F(ElementTest, GetAtomDataByNumber) {
  TStopData stop(1, 1.0, 14);
  for (int z0 : {-1, Table.Table.HighestElement() + 1}) {
    TElement e(14, true);
    e.c = 0.4;
    e.NumStops = 1;
    e.StopData[1] = &stop;
    e.GetAtomData(z0, true);
    EXPECT_EQ(e.Name, "XX") << z0;
    EXPECT_EQ(e.Z, -1);
    EXPECT_EQ(e.NumIsotopes, 0);
    EXPECT_EQ(e.M, 0.0);
    EXPECT_EQ(e.Rho, 0.0);
    EXPECT_EQ(e.c, 0.4);
    EXPECT_EQ(e.NumStops, 1);  // references are kept here
    EXPECT_EQ(e.StopData[1], &stop);
  }
  TElement cu(29, false);
  EXPECT_EQ(cu.Name, "Cu");
  EXPECT_EQ(cu.NumIsotopes, 1);

  // Without a table every element is unknown.
  ListOfElements = nullptr;
  TElement none(14, true);
  EXPECT_EQ(none.Z, -1);
  none.GetAtomData("Si", true);
  EXPECT_EQ(none.Name, "XX");
}

TEST_F(ElementTest, SingleIsotopes) {
  // Copper becomes one isotope of its mean mass with mass number 64.
  TElement cu(29, true);
  cu.SetToMeanIsotope();
  ASSERT_EQ(cu.NumIsotopes, 1);
  EXPECT_NEAR(cu.M, 63.55, 0.005);
  EXPECT_DOUBLE_EQ(cu.Isotope[1]->M(), cu.M);
  EXPECT_EQ(cu.Isotope[1]->Z(), 29);
  EXPECT_EQ(cu.Isotope[1]->c, 1.0);
  EXPECT_EQ(cu.IsotopeName(1, true), "64Cu");

  TElement si(14, true);
  si.SetToAbundantIsotope();
  ASSERT_EQ(si.NumIsotopes, 1);
  EXPECT_DOUBLE_EQ(si.M, 27.9769265327);
  EXPECT_EQ(si.Isotope[1]->c, 1.0);

  // A mass number the table does not list: mass 0, the readers' sign for it.
  si.SetToIsotope(31);
  ASSERT_EQ(si.NumIsotopes, 1);
  EXPECT_EQ(si.M, 0.0);
  EXPECT_EQ(si.Isotope[1]->M(), 0.0);

  // An element without isotopes gets one.
  TElement empty;
  empty.Z = 6;
  empty.SetToIsotope(13);
  ASSERT_EQ(empty.NumIsotopes, 1);
  EXPECT_DOUBLE_EQ(empty.Isotope[1]->M(), 13.0033548378);

  TElement d;
  d.c = 0.2;
  d.GetHydrogenIsotopeData(2.0141);
  EXPECT_EQ(d.Name, "D ");
  EXPECT_EQ(d.NumIsotopes, 1);
  EXPECT_DOUBLE_EQ(d.M, 2.0141017780);
  EXPECT_EQ(d.c, 0.2);
  d.GetHydrogenIsotopeData(4.0);
  EXPECT_EQ(d.Name, "XX");
  EXPECT_EQ(d.Z, -1);
  EXPECT_EQ(d.c, 0.0);
}

TEST_F(ElementTest, IsotopeList) {
  TElement si(14, true);
  TIsotope extra(14, 31.0);
  for (int i = si.NumIsotopes + 1; i <= MaxElementIsotopes; ++i) EXPECT_TRUE(si.AddIsotope(&extra));
  EXPECT_FALSE(si.AddIsotope(&extra));
  EXPECT_EQ(si.NumIsotopes, 10);

  for (int bad : {0, -1, 11}) EXPECT_FALSE(si.DeleteIsotope(bad)) << bad;
  TIsotope* second = si.Isotope[2].get();
  EXPECT_TRUE(si.DeleteIsotope(1));
  EXPECT_EQ(si.NumIsotopes, 9);
  EXPECT_EQ(si.Isotope[1].get(), second);  // later isotopes move down
  EXPECT_EQ(si.Isotope[10], nullptr);
  si.DeleteIsotopesExceptOne();
  EXPECT_EQ(si.NumIsotopes, 1);
  EXPECT_EQ(si.Isotope[1].get(), second);
  si.DeleteAllIsotopes();
  EXPECT_EQ(si.NumIsotopes, 0);
  EXPECT_EQ(si.MeanM(), 0.0);

  TElement o(8, true);
  EXPECT_TRUE(o.ContainsIsotope(8, 17.2));
  EXPECT_FALSE(o.ContainsIsotope(7, 17.0));
  EXPECT_FALSE(o.ContainsIsotope(8, 19.0));
  ASSERT_NE(o.GetIsotope(18), nullptr);
  EXPECT_DOUBLE_EQ(o.GetIsotope(18)->M(), 17.9991604);
  EXPECT_EQ(o.GetIsotope(19), nullptr);

  TZandMList list;
  int n = -1;
  o.MakeListOfIsotopes(n, list, 0.001);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[1].Z, 8);
  EXPECT_DOUBLE_EQ(list[1].M, 15.9949146221);
  EXPECT_DOUBLE_EQ(list[2].M, 17.9991604);
}

TEST_F(ElementTest, Abundances) {
  TElement he(2, true);
  he.Isotope[1]->c = 0.2;
  he.Isotope[2]->c = 0.2;
  // The mean mass is not divided by the sum of the abundances.
  EXPECT_DOUBLE_EQ(he.MeanM(), 0.2 * (3.0160293097 + 4.0026032497));
  EXPECT_FALSE(he.IsConcentrationOK());
  he.NormaliseIsotopes();
  EXPECT_EQ(Abundances(he), (std::vector<double>{0.5, 0.5}));

  // All abundances 0: the natural composition comes back.
  he.Isotope[1]->c = 0;
  he.Isotope[2]->c = 0;
  he.NormaliseIsotopes();
  EXPECT_EQ(Abundances(he), Abundances(Table[2]));

  for (const auto& [second, ok] : {std::pair{0.5009, true}, {0.5011, false}}) {
    he.Isotope[1]->c = 0.5;
    he.Isotope[2]->c = second;
    EXPECT_EQ(he.IsConcentrationOK(), ok) << second;
  }
}

TEST_F(ElementTest, IsNatural) {
  TElement si(14, true);
  EXPECT_TRUE(si.IsNatural());
  si.Isotope[3]->c += 2e-6;
  EXPECT_FALSE(si.IsNatural());

  // Fewer isotopes than the table: the common positions decide.
  TElement cu(29, true);
  cu.DeleteIsotope(2);
  EXPECT_TRUE(cu.IsNatural());
  // More isotopes than the table: no natural abundance for the third.
  TElement cu3(29, true);
  TIsotope extra(29, 67.0);
  cu3.AddIsotope(&extra);
  EXPECT_FALSE(cu3.IsNatural());

  EXPECT_TRUE(TElement().IsNatural());
  TElement unknown;
  unknown.AddIsotope(&extra);
  EXPECT_FALSE(unknown.IsNatural());
}

TEST_F(ElementTest, UpdateAtomDataKeepsAbundances) {
  TElement si(14, true);
  si.c = 0.7;
  si.SetToIsotope(28);
  si.UpdateAtomData(true);
  EXPECT_EQ(si.NumIsotopes, 3);
  EXPECT_EQ(Abundances(si), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(si.c, 0.7);

  // An isotope the table does not know is dropped.
  TElement cu(29, true);
  TIsotope extra(29, 67.0);
  extra.c = 0.25;
  cu.AddIsotope(&extra);
  cu.UpdateAtomData(true);
  EXPECT_EQ(cu.NumIsotopes, 2);
  EXPECT_EQ(Abundances(cu), Abundances(Table[29]));
}

TEST_F(ElementTest, CopiesOwnIsotopesAndShareReferences) {
  TStopData stop(2, 4.0, 14);
  TStraggData stragg;
  TElement si(14, true);
  si.c = 0.5;
  si.NumStops = 1;
  si.StopData[1] = &stop;
  si.StraggData = &stragg;

  TElement copy(&si);
  EXPECT_EQ(copy.Name, "Si");
  EXPECT_EQ(copy.c, 0.5);
  ASSERT_EQ(copy.NumIsotopes, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NE(copy.Isotope[i].get(), si.Isotope[i].get());
    EXPECT_EQ(copy.Isotope[i]->M(), si.Isotope[i]->M());
  }
  EXPECT_EQ(copy.NumStops, 1);
  EXPECT_EQ(copy.StopData[1], &stop);
  EXPECT_EQ(copy.StraggData, &stragg);

  TElement kept;
  kept.c = 0.1;
  kept.SetEqual(&si, true);
  EXPECT_EQ(kept.c, 0.1);
  kept.SetEqual(nullptr, false);
  EXPECT_EQ(kept.Name, "Si");

  // Reset frees the isotopes and the straggling reference, not the stopping ones.
  copy.Reset(true);
  EXPECT_EQ(copy.Name, "XX");
  EXPECT_EQ(copy.c, 0.5);
  EXPECT_EQ(copy.StraggData, nullptr);
  EXPECT_EQ(copy.NumStops, 1);
}

TEST_F(ElementTest, CreateStopDataUpToOneHundred) {
  TElement e(14, true);
  std::vector<std::unique_ptr<TStopData>> owned;
  for (int i = 1; i <= MaxElementStops; ++i) {
    owned.push_back(e.CreateStopData(i % 92 + 1, 2.0 * i, 14));
    ASSERT_NE(owned.back(), nullptr);
    EXPECT_EQ(e.StopData[i], owned.back().get());
  }
  EXPECT_EQ(e.NumStops, MaxElementStops);
  EXPECT_EQ(owned[4]->Z1, 6);
  EXPECT_EQ(owned[4]->Z2, 14);
  EXPECT_EQ(e.CreateStopData(1, 1.0, 14), nullptr);
  EXPECT_EQ(e.NumStops, MaxElementStops);
}

TEST_F(ElementTest, DensityAndNames) {
  TElement si(14, true);
  EXPECT_NEAR(si.ARho(), 2.33 * 6.02214076e23 / 28.0855, 1e18);
  si.M = 0;
  EXPECT_EQ(si.ARho(), 0.0);

  TElement n(0, true);
  EXPECT_EQ(n.DisplayName(), "n");
  EXPECT_EQ(n.Name, "nn");
  EXPECT_EQ(TElement(1, true).DisplayName(), "H ");
}

TEST_F(ElementTest, RutherfordSetsAndKinematics) {
  TElement si(14, true);
  TListOfCrSecs list;
  EXPECT_TRUE(si.AddRBSRutherford(2, 4.0026, TCrSecKind::RBS, list));
  EXPECT_TRUE(si.AddERDRutherford(2, 4.0026, list));
  ASSERT_EQ(list.NumberOfCrSecs, 6);
  for (int i = 1; i <= 3; ++i) {
    // Every isotope is bound to its own backscattering and recoil set.
    const TIsotope& iso = *si.Isotope[i];
    ASSERT_EQ(iso.NumCrSecs, 2) << i;
    EXPECT_EQ(iso.CrSecData[1], list.CrSecData[i].get());
    EXPECT_EQ(iso.CrSecData[2], list.CrSecData[i + 3].get());
    EXPECT_EQ(iso.CrSecData[1]->MAA, iso.M());
    EXPECT_TRUE(iso.CrSecData[2]->IsRecoil());
  }

  // Backscattering on one nucleus of the mean mass: the unscreened value
  // agrees with the closed laboratory formula (whose constant differs in the
  // seventh digit); screening lowers it.
  const double theta = 170 * std::numbers::pi / 180;
  const TIsotope mean(14, si.M);
  const double bare = si.CrossSecRutherford(2, 4.0026, 2000, theta, TScreeningModel::None);
  EXPECT_NEAR(bare, mean.RBSRutherfordTesmer(2, 4.0026, 2000, theta), 1e-6 * bare);
  const double andersen = si.CrossSecRutherford(2, 4.0026, 2000, theta, TScreeningModel::Andersen);
  EXPECT_LT(andersen, bare);
  EXPECT_GT(andersen, 0.99 * bare);
  EXPECT_EQ(si.CrossSecRutherford(2, 4.0026, 0, theta, TScreeningModel::None), 0.0);

  // Kinematics on the mean mass.
  const double g = si.M / 4.0026;
  EXPECT_NEAR(si.K_Projectile(4.0026, std::numbers::pi), std::pow((g - 1) / (g + 1), 2), 1e-12);
  EXPECT_NEAR(si.K_Recoil(4.0026, 0), 4 * 4.0026 * si.M / std::pow(4.0026 + si.M, 2), 1e-15);
  EXPECT_EQ(si.K_Recoil(4.0026, 1.5707955), 0.0);  // beyond 1.570795 although cos > 0
  TElement h;
  h.M = 1;
  const double limit = 0.999999 * std::asin(0.25);
  EXPECT_GT(h.K_Projectile(4, 0.99 * limit), 0.0);
  for (double theta : {limit, 0.3, 2.0}) EXPECT_EQ(h.K_Projectile(4, theta), 0.0) << theta;
}

TEST_F(ElementTest, MultipleScatteringUnits) {
  TElement si(14, true);
  const double a = si.ScreeningRadius_LS(2);
  EXPECT_NEAR(a, 4.685024805752885e-9 / std::sqrt(std::pow(2, 0.6666667) + std::pow(14, 0.6666667)),
              1e-24);
  EXPECT_NEAR(si.Mu(2, 1000), 1000 * a / (2 * 2 * 14 * 1.4399645470586227e-10), 1e-12);
  EXPECT_NEAR(si.TauToD(2, si.DToTau(2, 250)), 250, 1e-9);
  EXPECT_NEAR(si.PhiRedToPhi(2, 1000, si.PhiToPhiRed(2, 1000, 0.01)), 0.01, 1e-15);
  // Neutral projectiles are not scattered.
  EXPECT_EQ(si.Mu(0, 1000), 0.0);
  EXPECT_EQ(si.PhiRedToPhi(0, 1000, 1.0), 0.0);
  EXPECT_EQ(TElement().TauToD(0, 1.0), 0.0);

  // The reduced width of the program's tables (empty ones: the forms above
  // the table) turned into an angle.
  TMSData tables;
  MSData = &tables;
  const double tau = si.DToTau(2, 1000);
  ASSERT_GT(tables.DeltaPhi_Szilagyi(tau), 0.0);
  EXPECT_DOUBLE_EQ(si.MS_DeltaPhi(2, 2000, 1000, TMSModel::Szilagyi),
                   tables.DeltaPhi_Szilagyi(tau) / si.Mu(2, 2000));
  EXPECT_DOUBLE_EQ(si.MS_DeltaPhi(2, 2000, 1000, TMSModel::Amsel),
                   tables.DeltaPhi_Amsel(tau) / si.Mu(2, 2000));
  EXPECT_EQ(si.MS_DeltaPhi(2, 2000, 1000, TMSModel::Unknown), 0.0);
  EXPECT_EQ(si.MS_DeltaPhi(0, 2000, 1000, TMSModel::Szilagyi), 0.0);
  MSData = nullptr;
}

TEST_F(ElementTest, ReportText) {
  TElement si(14, true);
  si.c = 0.5;
  std::ostringstream text;
  si.WriteFile(text);
  EXPECT_EQ(text.str(), "Si 0.5000\n28Si 0.9223   29Si 0.0468   30Si 0.0309   \n");

  TElement o;
  o.GetAtomData("O", false);
  o.c = 0.25;
  std::ostringstream oxygen;
  o.WriteFile(oxygen);
  EXPECT_EQ(oxygen.str(), "O  0.2500\n16O 1.0000   \n");

  TElement empty;
  std::ostringstream none;
  empty.WriteFile(none);
  EXPECT_EQ(none.str(), "XX 0.0000\n\n");
}

// The initialisation of stopping and straggling data against the program's
// lists, with table creators that record which pairs were asked for.
class ElementInitTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    TStoppingFileCreators creators;
    creators.ZB = [this](int Z1, double M1, int Z2) {
      Asked.push_back(Z1);
      if (Z1 == FailingZ1) return false;
      Temp.Write(ZBStoppingFileName(Z1, M1, Z2), "1 1 0\n2 2 0\n");
      return true;
    };
    SetStoppingFileCreators(std::move(creators));
    Calc.ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
  }

  TSmallElementTable Table;
  TListOfStops Stops;
  TListOfStraggs Straggs;
  TCalc Calc;
  std::vector<int> Asked;
  int FailingZ1 = -1;
};

TEST_F(ElementInitTest, StopsAtFirstFailingParticle) {
  TZandMList proj;
  proj[1] = {1, 1.008};
  proj[2] = {2, 4.0026};
  proj[3] = {3, 7.016};
  FailingZ1 = 2;
  TElement si(14, true);
  EXPECT_FALSE(si.InitStop(proj, 3, Stops, Calc));
  EXPECT_EQ(Asked, (std::vector<int>{1, 2}));  // lithium is not asked for
  ASSERT_EQ(si.NumStops, 1);
  EXPECT_EQ(si.StopData[1]->Z1, 1);
  EXPECT_EQ(LastBox().Title, "Unable to create stopping power data file");

  // With every table available all three are referenced, in list order, and
  // entries of other elements are left out.
  FailingZ1 = -1;
  TElement c(6, true);
  EXPECT_TRUE(c.InitStop(proj, 1, Stops, Calc));
  EXPECT_TRUE(si.InitStop(proj, 3, Stops, Calc));
  ASSERT_EQ(si.NumStops, 3);
  EXPECT_EQ(si.StopData[1]->Z1, 1);
  EXPECT_EQ(si.StopData[2]->Z1, 2);
  EXPECT_EQ(si.StopData[3]->Z1, 3);
  EXPECT_EQ(Stops.NumberOfStops(), 4);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(si.StopData[i]->Z2, 14);
  EXPECT_DOUBLE_EQ(si.Stopping(2, 4.0026, 1.5, Calc), 1.5);
}

TEST_F(ElementInitTest, InitBindsCrossSectionsStoppingAndStraggling) {
  Temp.CopyFixture("CHU_CORR.DAT");
  TListOfCrSecs crSecs;
  crSecs.AddRBSRutherford(2, 4.0026, 14, 27.98, TCrSecKind::RBS);  // 4He on 28Si only
  crSecs.AddERDRutherford(2, 4.0026, 1, 1.0078);     // recoiling protons: a second particle
  TElement si(14, true);
  si.Isotope[2]->Set_Z(-1);
  ASSERT_TRUE(si.Init(crSecs, Stops, Straggs, Calc));
  EXPECT_DOUBLE_EQ(si.M, si.MeanM());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(si.Isotope[i]->Z(), 14);
  EXPECT_EQ(si.Isotope[1]->NumCrSecs, 1);
  EXPECT_EQ(si.Isotope[2]->NumCrSecs, 0);
  EXPECT_EQ(Asked, (std::vector<int>{2, 1}));
  ASSERT_EQ(si.NumStops, 2);
  ASSERT_NE(si.StraggData, nullptr);
  EXPECT_EQ(si.StraggData->Z2, 14);

  // A failing particle stops the chain before the straggling data.
  FailingZ1 = 1;
  Stops.Reset();
  Straggs.Reset();
  Asked.clear();
  TElement c(6, true);
  EXPECT_FALSE(c.Init(crSecs, Stops, Straggs, Calc));
  EXPECT_EQ(Asked, (std::vector<int>{2, 1}));
  EXPECT_EQ(Straggs.NumberOfStraggs(), 0);
  EXPECT_EQ(c.StraggData, nullptr);
}

TEST_F(ElementInitTest, RefusesMoreThanOneHundredReferences) {
  Temp.CopyFixture("STOPH.DAT");
  Calc.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
  TZandMList proj;
  int n = 0;
  for (int z = 3; n < MaxElementStops + 1; ++z) {
    proj[++n] = {z, 2.0 * z};
    proj[++n] = {z, 2.0 * z + 1};
  }
  TElement si(14, true);
  EXPECT_FALSE(si.InitStop(proj, n, Stops, Calc));
  EXPECT_EQ(Stops.NumberOfStops(), n);
  EXPECT_EQ(si.NumStops, MaxElementStops);
  EXPECT_EQ(si.StopData[MaxElementStops], Stops.StopData(MaxElementStops));
  // The list still holds more entries for silicon than the element can refer to.
  EXPECT_FALSE(si.InitStop(proj, 1, Stops, Calc));
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(ElementInitTest, MissingDensityFailsForChargedParticles) {
  TZandMList proj;
  proj[1] = {0, 1.00866491597};
  TElement si(14, true);
  si.Rho = 0;
  EXPECT_TRUE(si.InitStop(proj, 1, Stops, Calc));
  proj[2] = {2, 4.0026};
  EXPECT_FALSE(si.InitStop(proj, 2, Stops, Calc));
  EXPECT_TRUE(Asked.empty());
}

TEST_F(ElementInitTest, StragglingData) {
  TZandMList proj;
  TElement si(14, true);
  // No correction file: the list reports it and nothing is referenced.
  EXPECT_FALSE(si.InitStragg(proj, 0, Straggs));
  EXPECT_EQ(si.StraggData, nullptr);
  EXPECT_EQ(NumberOfBoxes(), 1);

  Temp.CopyFixture("CHU_CORR.DAT");
  EXPECT_TRUE(si.InitStragg(proj, 0, Straggs));
  ASSERT_NE(si.StraggData, nullptr);
  EXPECT_EQ(si.StraggData->Z2, 14);
  TElement c(6, true);
  EXPECT_TRUE(c.InitStragg(proj, 0, Straggs));
  EXPECT_EQ(c.StraggData->Z2, 6);
  EXPECT_EQ(Straggs.NumberOfStraggs(), 2);
  // A second element of the same kind shares the entry.
  TElement si2(14, false);
  EXPECT_TRUE(si2.InitStragg(proj, 0, Straggs));
  EXPECT_EQ(si2.StraggData, si.StraggData);
}

}  // namespace
