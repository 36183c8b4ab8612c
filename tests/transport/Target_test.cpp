// Layer stacks: editing with the depth boundaries and the full-stack
// messages, the layer at a depth, the validity scans, composition lists,
// report and depth profile, and the rebuilding from an automation array.

#include "physics/transport/Target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Stopping.h"
#include "tests/transport/LayerTestSupport.h"

namespace {

constexpr int ZC = 6, ZO = 8, ZSi = 14, ZAr = 18;

// Records message boxes so that a test can count them and compare title and text, and offers
// helpers that build layers and read back the depth boundaries.
class Target : public zorvik::test::FixtureElementTable {
 protected:
  void SetUp() override {
    FixtureElementTable::SetUp();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    MessageDlgX->ShowMessage = true;
  }
  void TearDown() override {
    // Boxes is a member of the fixture, so its address must not stay installed once the fixture is
    // gone.
    zorvik::platform::InstallMessagePresenter(nullptr);
    FixtureElementTable::TearDown();
  }

  // A layer of areal density D holding the elements (Z, c).
  static std::unique_ptr<TLayer> MakeLayer(double D,
                                           std::initializer_list<std::pair<int, double>> Elements) {
    auto L = std::make_unique<TLayer>();
    for (const auto& [Z, c] : Elements) Add(*L, Z, c);
    L->D = D;
    return L;
  }
  static void AddLayers(TTarget& T, std::initializer_list<double> Ds) {
    // Each layer is destroyed at the end of its round, so the stack has to keep a copy of its own
    // and not the pointer.
    for (double d : Ds) {
      const auto L = MakeLayer(d, {{ZSi, 1.0}});
      ASSERT_TRUE(T.AddLayer(L.get()));
    }
  }
  // Lists x0 and x1 of each layer in turn, counting layers from 1. Thicknesses 100 and 200 give 0,
  // 100, 100, 300; two unequal neighbours in the middle reveal a gap or an overlap.
  static std::vector<double> Boundaries(const TTarget& T) {
    std::vector<double> b;
    for (int i = 1; i <= T.NumLayers; ++i) {
      b.push_back(T.Layer[i]->x0);
      b.push_back(T.Layer[i]->x1);
    }
    return b;
  }

  int NumberOfBoxes() const { return static_cast<int>(Boxes.Boxes().size()); }

  zorvik::platform::RecordingMessagePresenter Boxes;
};

using Bounds = std::vector<double>;

TEST_F(Target, EditingKeepsTheBoundaries) {
  TTarget T;
  AddLayers(T, {100});
  EXPECT_EQ(Boundaries(T), (Bounds{0, 100}));
  EXPECT_EQ(T.D, 100);
  AddLayers(T, {200, 300});
  EXPECT_EQ(Boundaries(T), (Bounds{0, 100, 100, 300, 300, 600}));
  EXPECT_EQ(T.D, 600);

  const auto top = MakeLayer(50, {{ZO, 1.0}});
  // The new layer takes position 1 and pushes the others down by its thickness of 50, so the
  // former 0 to 100 becomes 50 to 150.
  ASSERT_TRUE(T.InsertLayer(1, top.get()));
  EXPECT_EQ(Boundaries(T), (Bounds{0, 50, 50, 150, 150, 350, 350, 650}));
  EXPECT_TRUE(T.Layer[1]->ContainsElement(ZO));
  EXPECT_EQ(T.D, 650);
  // Position 7 lies beyond the four layers present, so the layer is appended as number 5 and
  // starts at the former total of 650.
  ASSERT_TRUE(T.InsertLayer(7, top.get()));
  EXPECT_EQ(T.NumLayers, 5);
  EXPECT_EQ(T.Layer[5]->x0, 650);
  EXPECT_EQ(T.D, 700);
  // Position 0 is refused through the return value alone; no box appears.
  EXPECT_FALSE(T.InsertLayer(0, top.get()));
  EXPECT_EQ(T.NumLayers, 5);
  EXPECT_EQ(NumberOfBoxes(), 0);
  // A null pointer inserts an empty layer of zero thickness, which leaves the total depth as it
  // is.
  ASSERT_TRUE(T.InsertLayer(2, nullptr));
  EXPECT_EQ(T.Layer[2]->NumElements, 0);
  EXPECT_EQ(T.Layer[2]->D, 0);

  // Without the update the moved layers keep their old depths.
  TTarget U;
  AddLayers(U, {100, 200, 300});
  // Removing the 200 thick layer leaves a gap from 100 to 300, because the last layer still claims
  // 300 to 600. SetLayerBoundary closes it: 100 + 300 = 400.
  ASSERT_TRUE(U.DeleteLayer(2, false));
  EXPECT_EQ(Boundaries(U), (Bounds{0, 100, 300, 600}));
  U.SetLayerBoundary();
  EXPECT_EQ(Boundaries(U), (Bounds{0, 100, 100, 400}));
  EXPECT_EQ(U.D, 400);
  EXPECT_FALSE(U.DeleteLayer(0, true));
  // Two layers are left, so 3 is just past the end.
  EXPECT_FALSE(U.DeleteLayer(3, true));
  EXPECT_TRUE(U.DeleteAllLayers());
  EXPECT_EQ(U.NumLayers, 0);
  EXPECT_EQ(U.D, 0);
}

TEST_F(Target, SetEqualGivesIndependentCopies) {
  TTarget T(ttFoil);
  AddLayers(T, {100, 200, 300});
  T.Description = "foil";
  T.TargetOutShift = 12;
  T.SubstrateRoughness = TSubstrateRoughness::Gaussian;
  T.RoughnessFWHM = 0.1;
  TTarget C(&T);
  EXPECT_EQ(C.TargetType(), ttFoil);
  EXPECT_EQ(C.NumLayers, 3);
  EXPECT_EQ(Boundaries(C), Boundaries(T));
  EXPECT_EQ(C.D, 600);
  EXPECT_EQ(C.Description, "foil");
  EXPECT_EQ(C.TargetOutShift, 12);
  EXPECT_EQ(C.SubstrateRoughness, TSubstrateRoughness::Gaussian);
  EXPECT_EQ(C.RoughnessFWHM, 0.1);
  for (int i = 1; i <= 3; ++i) {
    // Layers and elements must be separate objects in the copy; sharing them would let an edit of
    // one target change the other, which the assignments below try out.
    EXPECT_NE(C.Layer[i].get(), T.Layer[i].get());
    EXPECT_NE(C.Layer[i]->Element[1].get(), T.Layer[i]->Element[1].get());
  }
  C.Layer[2]->D = 5;
  C.Layer[2]->Element[1]->c = 0.5;
  EXPECT_EQ(T.Layer[2]->D, 200);
  EXPECT_EQ(T.Layer[2]->Element[1]->c, 1.0);

  // SetEqual replaces what was there; Reset keeps only the type.
  TTarget W(ttWindow);
  AddLayers(W, {1, 2, 3, 4});
  // The type is taken over too, so the window becomes a foil, and the fourth layer of the longer
  // stack has to go.
  W.SetEqual(&T);
  EXPECT_EQ(W.NumLayers, 3);
  EXPECT_EQ(W.TargetType(), ttFoil);
  // A null source changes nothing.
  W.SetEqual(nullptr);
  EXPECT_EQ(W.NumLayers, 3);
  W.Reset();
  EXPECT_EQ(W.NumLayers, 0);
  EXPECT_EQ(W.D, 0);
  EXPECT_EQ(W.Description, "");
  EXPECT_EQ(W.TargetOutShift, 0);
  EXPECT_EQ(W.SubstrateRoughness, TSubstrateRoughness::None);
  EXPECT_EQ(W.TargetType(), ttFoil);
  // The cast selects the constructor that takes a target pointer; with a null source it yields an
  // empty target of the default type.
  EXPECT_EQ(TTarget(static_cast<const TTarget*>(nullptr)).TargetType(), ttTarget);
}

TEST_F(Target, FullStackRefusesWithTheTwoLineMessage) {
  TTarget T;
  // A null layer adds an empty one, which fills the stack up to its limit without any element
  // data.
  for (int i = 0; i < MaxLayers; ++i) ASSERT_TRUE(T.AddLayer(nullptr));
  EXPECT_EQ(NumberOfBoxes(), 0);
  const auto L = MakeLayer(10, {{ZSi, 1}});
  EXPECT_FALSE(T.AddLayer(L.get()));
  EXPECT_EQ(T.NumLayers, 10000);
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Problem adding layer");
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "Cannot add a layer: The maximum number of layers has been reached.\r\n"
            "The maximum number of layers is 10000.");
  EXPECT_FALSE(T.InsertLayer(1, L.get()));
  // The full stack is reported whatever the position, even for one that would mean appending if
  // there were room.
  EXPECT_FALSE(T.InsertLayer(20000, L.get()));
  EXPECT_EQ(T.NumLayers, 10000);
  ASSERT_EQ(NumberOfBoxes(), 3);
  EXPECT_EQ(Boxes.Boxes()[1].Title, "Problem inserting layer");
  EXPECT_EQ(Boxes.Boxes()[1].Text,
            "Cannot insert a layer: The maximum number of layers has been reached.\r\n"
            "The maximum number of layers is 10000.");
  // Still the empty layer from the filling, so the refused insertion did not overwrite position 1.
  EXPECT_EQ(T.Layer[1]->NumElements, 0);
}

TEST_F(Target, LayerNrBelongsABoundaryToTheDeeperLayer) {
  TTarget T;
  // Without layers not even depth 0 belongs to one, and 0 stands for no layer.
  EXPECT_EQ(T.LayerNr(0), 0);
  AddLayers(T, {100, 200, 300});
  // A layer covers its upper boundary but not its lower one, except for the last, which includes
  // the back of the stack: 300 is in layer 3, and so is 600. NaN fails every ordered comparison
  // and must end up as no layer.
  const struct {
    double Depth;
    int Layer;
  } cases[] = {{0, 1},   {99.9, 1},  {100, 2},  {299.9, 2},       {300, 3},
               {600, 3}, {600.1, 0}, {-0.1, 0}, {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(T.LayerNr(c.Depth), c.Layer) << c.Depth;

  // The bisection over many layers, including empty ones.
  TTarget M;
  // Layer 3 has no thickness and lies at 20, where layer 4 also begins. Depth 20 must give 4, so
  // the search may not settle on the empty layer.
  AddLayers(M, {10, 10, 0, 10, 10, 10, 10, 10, 10, 10, 10});
  for (int lay = 1; lay <= M.NumLayers; ++lay) {
    if (M.Layer[lay]->D == 0) continue;
    EXPECT_EQ(M.LayerNr(M.Layer[lay]->x0 + 5), lay);
    EXPECT_EQ(M.LayerNr(M.Layer[lay]->x0), lay);
  }
}

// The scans return the number of a layer, or -1 if none fails. Layers 2 and 3 are both spoiled,
// the deeper one first, so the answer 2 shows that the scan goes by position.
TEST_F(Target, ValidityScansGiveTheFirstFailingLayer) {
  struct TCase {
    const char* Name;
    int (TTarget::*Scan)() const;
    void (*Spoil)(TLayer&);
  } const cases[] = {
      {"unknown element", &TTarget::ContainsUnknownElement,
       [](TLayer& L) { L.Element[1]->GetAtomData("Qq", true); }},
      {"number of elements", &TTarget::HasValidLayerNumberOfElements,
       [](TLayer& L) { L.NumElements = -1; }},
      {"concentrations", &TTarget::ConcentrationOK, [](TLayer& L) { L.Element[1]->c = 0.5; }},
      {"thickness", &TTarget::HasValidLayerThicknesses, [](TLayer& L) { L.D = -1; }},
      {"factor of an ion", &TTarget::HasValidFactors,
       [](TLayer& L) { L.StopFactor.SetFactor(2, 0); }},
      {"factor behind Z 0", &TTarget::HasValidFactors,
       [](TLayer& L) {
         // The factor of Z 0 is exempt, but the scan must go on behind it and find the negative
         // factor of Z 7.
         L.StopFactor.SetFactor(0, 0);
         L.StopFactor.SetFactor(7, -1);
       }},
      {"Lorentz roughness", &TTarget::HasValidLayerRoughnesses,
       [](TLayer& L) { L.LayerRoughness.RoughnessType = 1; }},
      {"Gaussian roughness", &TTarget::HasValidLayerRoughnesses,
       [](TLayer& L) { L.LayerRoughness.RoughnessType = 2; }},
      {"variance", &TTarget::HasValids2es, [](TLayer& L) { L.s2 = -1; }},
  };
  for (const TCase& c : cases) {
    TTarget T;
    AddLayers(T, {100, 200, 300});
    // These two roughness types are valid, so the expected -1 before the spoiling also shows that
    // the roughness scan accepts them.
    T.Layer[1]->LayerRoughness.RoughnessType = RoughnessGamma;
    T.Layer[2]->LayerRoughness.RoughnessType = RoughnessFromFile;
    EXPECT_EQ((T.*c.Scan)(), -1) << c.Name;
    c.Spoil(*T.Layer[3]);
    c.Spoil(*T.Layer[2]);
    EXPECT_EQ((T.*c.Scan)(), 2) << c.Name;
    for (int i : {2, 3})
      if (T.Layer[i]->NumElements < 0) T.Layer[i]->NumElements = 1;  // so it frees its element
  }
  // A non-positive factor of Z 0 alone (neutrons, photons) is no fault.
  TTarget T;
  AddLayers(T, {100});
  T.Layer[1]->StopFactor.SetFactor(0, 0);
  EXPECT_EQ(T.HasValidFactors(), -1);
}

TEST_F(Target, ThicknessDistributions) {
  TTarget T;
  AddLayers(T, {100, 200, 300, 400});
  int lay = 0;
  // The argument is both start and result: the search begins behind the given layer and sets -1
  // when it finds none.
  T.NextLayerWithDDistribution(lay);
  EXPECT_EQ(lay, -1);
  EXPECT_FALSE(T.HasDDistribution());
  T.Layer[2]->LayerRoughness.RoughnessType = RoughnessGamma;  // without a variance
  EXPECT_FALSE(T.HasDDistribution());
  T.Layer[4]->LayerRoughness.RoughnessType = RoughnessFromFile;
  EXPECT_TRUE(T.HasDDistribution());
  lay = -5;
  // A negative start counts as the front. Layer 2 is found here although HasDDistribution did not
  // count it above, so the stepping goes by the roughness type and does not ask for a variance.
  T.NextLayerWithDDistribution(lay);
  EXPECT_EQ(lay, 2);
  T.NextLayerWithDDistribution(lay);
  EXPECT_EQ(lay, 4);
  T.NextLayerWithDDistribution(lay);
  EXPECT_EQ(lay, -1);
  T.SetNoDDistribution();
  EXPECT_FALSE(T.HasDDistribution());

  // The files are read in order up to the first that fails.
  const std::string good = zorvik::test::kLayerFixtures + "roughness_descending.dat";
  for (int i : {1, 2, 3}) {
    T.Layer[i]->LayerRoughness.RoughnessType = RoughnessFromFile;
    T.Layer[i]->LayerRoughness.FileName = good;
  }
  T.Layer[2]->LayerRoughness.FileName = zorvik::test::kLayerFixtures + "no_such_file.dat";
  EXPECT_FALSE(T.ReadLayerRoughnessFromFile());
  EXPECT_FALSE(T.Layer[1]->LayerRoughness.x.empty());
  // Layer 3 has a readable file, but the failure in layer 2 ended the reading before its turn.
  EXPECT_TRUE(T.Layer[3]->LayerRoughness.x.empty());
  T.Layer[2]->LayerRoughness.FileName = good;
  EXPECT_TRUE(T.ReadLayerRoughnessFromFile());
  EXPECT_FALSE(T.Layer[3]->LayerRoughness.x.empty());
}

TEST_F(Target, ElementListsAndAmounts) {
  TTarget T;
  // Amounts are thickness times concentration, summed over the layers: Si 1000 * 0.333 + 500 =
  // 833, O 666 + 100 * 0.5 = 716.
  const auto a = MakeLayer(1000, {{ZSi, 0.333}, {ZO, 0.666}, {ZAr, 0.001}});
  const auto b = MakeLayer(500, {{ZSi, 1.0}});
  const auto c = MakeLayer(100, {{ZC, 0.5}, {ZO, 0.5}});
  for (const TLayer* L : {a.get(), b.get(), c.get()}) ASSERT_TRUE(T.AddLayer(L));

  int n = 0;
  TElementZList list;
  T.MakeListOfElements(n, list, 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ((std::vector<int>{list[1], list[2], list[3], list[4]}),
            (std::vector<int>{ZC, ZO, ZSi, ZAr}));
  // The last argument is a concentration threshold; argon with 0.001 falls below 0.01 and drops
  // out.
  T.MakeListOfElements(n, list, 0.01);
  EXPECT_EQ(n, 3);
  // With a leading number the list covers that layer and those below it. Argon occurs just in
  // layer 1 and is missing, while oxygen comes back through layer 3.
  T.MakeListOfElements(2, n, list, 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ((std::vector<int>{list[1], list[2], list[3]}), (std::vector<int>{ZC, ZO, ZSi}));
  // A start behind the last layer gives an empty list.
  T.MakeListOfElements(4, n, list, 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(T.NumberOfElements(), 4);
  EXPECT_EQ(T.NumberOfElements(1), 3);
  EXPECT_EQ(T.NumberOfElements(4), 0);
  EXPECT_EQ(T.NumberOfIsotopes(2, 1), 3);  // natural silicon
  EXPECT_EQ(T.NumberOfIsotopes(2, 2), 0);
  EXPECT_EQ(T.NumberOfCrSecs(2, 1, 1), 0);
  EXPECT_EQ(T.NumberOfCrSecs(2, 1, 4), 0);

  EXPECT_DOUBLE_EQ(T.GetElementAmountbyZ(ZSi), 333 + 500);
  EXPECT_DOUBLE_EQ(T.GetElementAmountbyZ(ZO), 666 + 50);
  EXPECT_EQ(T.GetElementAmountbyZ(26), 0);
  const double m28 = ListOfElements->Entry(ZSi)->Isotope[1]->M();
  const double abundance = ListOfElements->Entry(ZSi)->Isotope[1]->c;
  EXPECT_NEAR(T.GetIsotopeAmountbyZAndM(ZSi, m28), 833 * abundance, 1e-9);
  EXPECT_TRUE(T.ContainsElement(ZAr));
  EXPECT_FALSE(T.ContainsElement(26));
  EXPECT_TRUE(T.ContainsIsotope(ZSi, 29.0));
  EXPECT_FALSE(T.ContainsIsotope(ZSi, 31.0));

  // By decreasing amount: Si 833, O 716, C 50, Ar 1.
  T.MakeOrderedListOfElements(n, list);
  EXPECT_EQ((std::vector<int>{list[1], list[2], list[3], list[4]}),
            (std::vector<int>{ZSi, ZO, ZC, ZAr}));
  // The argument limits how many names are written, and dots follow if elements remain. A limit of
  // 0 still writes the first name.
  EXPECT_EQ(T.OrderedListOfElements(2), "Si O ...");
  EXPECT_EQ(T.OrderedListOfElements(4), "Si O C Ar");
  EXPECT_EQ(T.OrderedListOfElements(0), "Si ...");
  EXPECT_EQ(TTarget().OrderedListOfElements(3), "");

  // Equal amounts keep ascending Z.
  TTarget E;
  // Silicon is put in first, so the result C Si cannot come from the order of insertion.
  const auto e = MakeLayer(100, {{ZSi, 0.5}, {ZC, 0.5}});
  ASSERT_TRUE(E.AddLayer(e.get()));
  EXPECT_EQ(E.OrderedListOfElements(5), "C Si");

  TTarget S;
  const auto s = MakeLayer(10, {{ZAr, 0.2}, {ZO, 0.2}, {ZSi, 0.2}, {ZC, 0.4}});
  ASSERT_TRUE(S.AddLayer(s.get()));
  // Order and concentrations differ between the two targets; just the set of elements is compared.
  EXPECT_TRUE(S.IdenticalElements(T));
  EXPECT_TRUE(T.ContainsElements(S));
  // The question is whether the elements of the object occur in the argument, not the other way
  // round: C and Si of E are both in T, but O and Ar of T are missing from E.
  EXPECT_TRUE(E.ContainsElements(T));
  EXPECT_FALSE(T.ContainsElements(E));
  EXPECT_FALSE(E.IdenticalElements(T));

  // Every element below the layer occurs in it.
  EXPECT_FALSE(T.SameElementsDeeperThan(1));  // C lies deeper
  EXPECT_FALSE(T.SameElementsDeeperThan(2));
  EXPECT_TRUE(T.SameElementsDeeperThan(3));  // the last layer
  EXPECT_FALSE(T.SameElementsDeeperThan(0));
  EXPECT_FALSE(T.SameElementsDeeperThan(4));
  TTarget U;
  const auto u1 = MakeLayer(10, {{ZSi, 0.5}, {ZO, 0.5}});
  const auto u2 = MakeLayer(10, {{ZO, 1}});
  ASSERT_TRUE(U.AddLayer(u1.get()));
  ASSERT_TRUE(U.AddLayer(u2.get()));
  // Oxygen, the one element below, is also in layer 1; that silicon does not occur deeper is no
  // obstacle.
  EXPECT_TRUE(U.SameElementsDeeperThan(1));
}

// Masses are compared after rounding: 12.4 counts as mass number 12 and joins the entry of 12.0,
// while 13.0 gets an entry of its own.
TEST_F(Target, IsotopeListMergesByMassNumber) {
  struct TCase {
    double M1, M2;
    int N;
  } const cases[] = {{12.0, 12.4, 1}, {12.0, 13.0, 2}};
  for (const TCase& c : cases) {
    TTarget T;
    for (double m : {c.M1, c.M2}) {
      TLayer L;
      TElement& e = Add(L, ZC, 1.0);
      e.SetToIsotope(12);
      e.Isotope[1]->Set_M(m);
      L.D = 10;
      ASSERT_TRUE(T.AddLayer(&L));
    }
    int n = 0;
    TZandMList list;
    T.MakeListOfIsotopes(n, list, 0);
    EXPECT_EQ(n, c.N) << c.M2;
    // The merged entry keeps the mass met first; it is not averaged with the second.
    EXPECT_EQ(list[1].M, c.M1);
  }
}

TEST_F(Target, ReportAndDepthProfile) {
  TTarget T;
  std::ostringstream empty;
  T.WriteFile(empty);
  EXPECT_EQ(empty.str(), "No layers\n\n");
  std::string S = "old";
  T.DepthProfileToStr(S, ",");
  EXPECT_EQ(S, "Depth\r\n0\r\n");

  const auto a = MakeLayer(1000.5, {{ZSi, 0.25}, {ZO, 0.75}});
  const auto b = MakeLayer(2.5e-7, {{ZSi, 1.0}});
  ASSERT_TRUE(T.AddLayer(a.get()));
  ASSERT_TRUE(T.AddLayer(b.get()));
  T.Layer[2]->x0 = 77;  // the profile recomputes the boundaries
  T.DepthProfileToStr(S, ",");
  // After a row of zeros each layer gives one row at its start and one at its end, so 1000,5
  // appears twice and the composition changes in a step. Columns follow ascending Z, and the
  // second argument is the decimal sign.
  EXPECT_EQ(S,
            "Depth\tO \tSi\r\n"
            "0\t0\t0\r\n"
            "0\t0,75\t0,25\r\n"
            "1000,5\t0,75\t0,25\r\n"
            "1000,5\t0\t1\r\n"
            "1000,50000025\t0\t1\r\n");
  // A depth this small is written with an exponent, and the chosen decimal sign still applies to
  // the concentrations.
  T.Layer[1]->D = 3e-7;
  T.Layer[2]->D = 0;
  T.DepthProfileToStr(S, ".");
  EXPECT_NE(S.find("\r\n3E-7\t0.75\t0.25\r\n"), std::string::npos) << S;

  std::ostringstream report;
  T.WriteFile(report);
  const std::string r = report.str();
  std::ostringstream first;
  T.Layer[1]->WriteFile(first);
  // Searching backwards from position 0 can match just at the very beginning, so this tests how
  // the report starts.
  EXPECT_EQ(r.rfind("Layer 1\n" + first.str() + "Layer 2\n", 0), 0u) << r;
  EXPECT_EQ(r.substr(r.size() - 2), "\n\n");

  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  // A stream that cannot take the report has to raise an exception, otherwise the loss would go
  // unnoticed by the caller.
  EXPECT_THROW(T.WriteFile(broken), std::ios_base::failure);
}

TEST_F(Target, InitRecomputesTheBoundariesOfEmptyLayers) {
  TTarget T;
  AddLayers(T, {100, 200});
  T.Layer[1]->DeleteAllElements();
  T.Layer[2]->DeleteAllElements();
  // A direct assignment does not move the boundaries; Init has to do that. The second layer then
  // runs from 50 to 250, as it keeps its thickness of 200 without elements.
  T.Layer[1]->D = 50;
  TListOfCrSecs crsecs;
  TListOfStops stops;
  TListOfStraggs straggs;
  TCalc calc;
  EXPECT_TRUE(T.Init(crsecs, stops, straggs, calc));
  EXPECT_EQ(Boundaries(T), (Bounds{0, 50, 50, 250}));
  EXPECT_EQ(T.D, 250);
  EXPECT_TRUE(TTarget().Init(crsecs, stops, straggs, calc));
}

// --- Automation array --------------------------------------------------------------

TEST_F(Target, SetFromVariantBuildsTheLayersWithTheirBoundaries) {
  TTarget T(ttTargetOut);
  AddLayers(T, {7});
  T.Description = "old";
  T.SubstrateRoughness = TSubstrateRoughness::Lorentz;
  // The array holds the number of layers, then for each layer its number of elements, pairs of Z
  // and concentration, and the thickness, and at the end the shift. Here the shift is at index 11,
  // so Index comes back as 12.
  const std::vector<double> V = {2, 1, 14, 1, 1000, 2, 8, 0.6, 14, 0.4, 500, 0, 42};
  int Index = 0;
  ASSERT_TRUE(T.SetFromVariant(V, true, Index));
  EXPECT_EQ(Index, 12);
  EXPECT_EQ(V[static_cast<std::size_t>(Index)], 42);  // the value behind the shift
  // The type survives the rebuilding, whereas description, roughness and the former layer are
  // replaced.
  EXPECT_EQ(T.TargetType(), ttTargetOut);
  EXPECT_EQ(T.Description, "");
  EXPECT_EQ(T.SubstrateRoughness, TSubstrateRoughness::None);
  EXPECT_EQ(T.TargetOutShift, 0);
  ASSERT_EQ(T.NumLayers, 2);
  EXPECT_EQ(T.Layer[1]->NumElements, 1);
  EXPECT_EQ(T.Layer[1]->Element[1]->Name, "Si");
  // The flag true gives the natural isotopes, three for silicon; with false, as in the next call,
  // the element has a single mean isotope.
  EXPECT_EQ(T.Layer[1]->Element[1]->NumIsotopes, 3);
  EXPECT_EQ(T.Layer[2]->Element[1]->Name, "O ");
  EXPECT_EQ(T.Layer[2]->Element[1]->c, 0.6);
  EXPECT_EQ(T.Layer[2]->Element[2]->c, 0.4);
  EXPECT_EQ(Boundaries(T), (Bounds{0, 1000, 1000, 1500}));
  EXPECT_EQ(T.D, 1500);

  // Rounded counts and Z, mean isotopes, a shift.
  const std::vector<double> W = {1.4, 2.5, 13.6, 0.5, 8.4, 0.5, 20, -3.5};
  ASSERT_TRUE(T.SetFromVariant(W, false));
  ASSERT_EQ(T.NumLayers, 1);
  // The count 2.5 becomes 2 and not 3, while 13.6 goes up to 14.
  ASSERT_EQ(T.Layer[1]->NumElements, 2);
  EXPECT_EQ(T.Layer[1]->Element[1]->Z, ZSi);
  EXPECT_EQ(T.Layer[1]->Element[1]->NumIsotopes, 1);
  EXPECT_EQ(T.Layer[1]->Element[2]->Z, ZO);
  EXPECT_EQ(T.TargetOutShift, -3.5);
  EXPECT_EQ(T.D, 20);

  // Index still holds 12 from the first call. The result 2 shows that it is purely an output and
  // that reading starts at the front of the array.
  ASSERT_TRUE(T.SetFromVariant(std::vector<double>{0, 5}, true, Index));
  EXPECT_EQ(T.NumLayers, 0);
  EXPECT_EQ(T.TargetOutShift, 5);
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(Target, SetFromVariantRefusesABadArrayAndKeepsTheStack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> manyElements = {1, 41};
  // The concentrations add up to 1, so the number of elements, one above the limit, is what gets
  // the array refused.
  for (int i = 0; i < 41; ++i) manyElements.insert(manyElements.end(), {14, 1.0 / 41});
  manyElements.insert(manyElements.end(), {100, 0});
  // Positions in the messages count from 1: the NaN at index 3 is reported as position 4. Layers
  // count from 1 as well, so a fault behind an empty first layer names layer 2.
  struct TCase {
    const char* Name;
    std::vector<double> V;
    const char* Title;
    const char* Text;
  } const cases[] = {
      {"empty",
       {},
       "Problem building target",
       "The target array ends after 0 values; its layer counts ask for more."},
      {"short",
       {2, 1, 14, 1, 1000, 1, 8},
       "Problem building target",
       "The target array ends after 7 values; its layer counts ask for more."},
      {"no shift",
       {1, 1, 14, 1, 1000},
       "Problem building target",
       "The target array ends after 5 values; its layer counts ask for more."},
      {"NaN",
       {1, 1, 14, nan, 1000, 0},
       "Problem building target",
       "The value at position 4 of the target array is not a finite number."},
      {"infinite thickness",
       {1, 1, 14, 1, inf, 0},
       "Problem building target",
       "The value at position 5 of the target array is not a finite number."},
      {"negative layers",
       {-1, 0},
       "Problem building target",
       "The number of layers in the target array is negative."},
      {"negative elements",
       {1, -2, 100, 0},
       "Problem building target",
       "Layer 1 of the target array has -2 elements; a layer holds 0 to 40 elements."},
      {"41 elements", manyElements, "Problem building target",
       "Layer 1 of the target array has 41 elements; a layer holds 0 to 40 elements."},
      {"Z 0",
       {1, 1, 0, 1, 100, 0},
       "Problem building target",
       "Layer 1 of the target array holds the atomic number 0, which is not in the table of "
       "elements."},
      {"Z beyond the table",
       {2, 0, 10, 1, 41, 1, 100, 0},
       "Problem building target",
       "Layer 2 of the target array holds the atomic number 41, which is not in the table of "
       "elements."},
      {"10001 layers",
       {10001, 0},
       "Problem adding layer",
       "Cannot add a layer: The maximum number of layers has been reached.\r\n"
       "The maximum number of layers is 10000."},
  };
  for (const TCase& c : cases) {
    TTarget T;
    AddLayers(T, {100, 200});
    T.TargetOutShift = 3;
    int Index = -7;
    // Emptied in each round so that the count below belongs to this case alone.
    Boxes.Clear();
    EXPECT_FALSE(T.SetFromVariant(c.V, true, Index)) << c.Name;
    // The caller's index stays untouched on failure; -7 is a value no successful reading would
    // give.
    EXPECT_EQ(Index, -7) << c.Name;
    EXPECT_EQ(T.NumLayers, 2) << c.Name;
    // Layers, boundaries and shift must all survive, even when the fault lies in a later layer or
    // at the missing shift; a half-built stack must not remain.
    EXPECT_EQ(Boundaries(T), (Bounds{0, 100, 100, 300})) << c.Name;
    EXPECT_EQ(T.TargetOutShift, 3) << c.Name;
    // One refusal shows exactly one box, and the check protects the access to element 0 below.
    ASSERT_EQ(NumberOfBoxes(), 1) << c.Name;
    EXPECT_EQ(Boxes.Boxes()[0].Title, c.Title) << c.Name;
    EXPECT_EQ(Boxes.Boxes()[0].Text, c.Text) << c.Name;
  }
}

}  // namespace
