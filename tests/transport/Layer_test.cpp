// Layers: composition and its normalisation, queries, thickness, report,
// Bragg stopping with correction factors, straggling of a step and the
// energy loss by adaptive Runge-Kutta integration.

#include "physics/transport/Layer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Stopping.h"
#include "tests/transport/LayerTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zorvik::test::StopTable;

constexpr int ZHe = 2;
constexpr double MHe = 4.0026032497;

// Energy change over dx for dE/dx = -(a + b E):
// E(x) = (E0 + a/b) exp(-b x) - a/b.
double ExactLinearLoss(double a, double b, double E0, double dx) {
  // The division by b rules out b = 0, so constant stopping is checked against S dx instead. The
  // result is a change, hence negative: a = 20, b = 0.02, E0 = 2000, dx = 40 give 3000 exp(-0.8) -
  // 1000 - 2000, about -1652, which leaves 348 keV.
  return (E0 + a / b) * std::exp(-b * dx) - a / b - E0;
}

// S(E) = a + b E over the whole energy range of the tests.
std::unique_ptr<TStopData> LinearStopping(int Z2, double a, double b) {
  // Two points are enough because the table is linear between its points. They lie far outside the
  // energies used here, so no test depends on what happens beyond the table's ends.
  return StopTable(ZHe, MHe, Z2, {{0.001, a + b * 0.001}, {1e5, a + b * 1e5}});
}

// Adds calculation settings to the fixture table. Layers hold plain pointers to stopping tables,
// so a test declares its tables before the layer and they are destroyed after it.
class Layer : public zorvik::test::FixtureElementTable {
 protected:
  void SetUp() override {
    // Has to come first: the base installs the message object and the global element table that
    // the tests work with.
    FixtureElementTable::SetUp();
    // StopTable fills the XY arrays, so this model has to be selected for the tests' own stopping
    // values to be used.
    Calc.ElectronicStoppingModel = TElectronicStoppingModel::XY;
    // Cut-off energy in keV; a particle below it counts as stopped, as the 5 keV case further down
    // shows.
    Calc.EMin = 10;
  }

  TCalc Calc;
};

// --- Composition -----------------------------------------------------------

TEST_F(Layer, AddDeleteCopyAndCapacity) {
  TLayer L;
  // Fills the layer to its limit with Z = 1, 2, 3 and so on. The fixture table ends at Z = 40, so
  // a larger limit would need a larger table.
  for (int z = 1; z <= MaxLayerElements; ++z) Add(L, z, 1.0 / MaxLayerElements);
  TElement extra(8, true);
  EXPECT_FALSE(L.AddElement(&extra));
  EXPECT_EQ(L.NumElements, MaxLayerElements);

  // Elements are numbered from 1, so 0 and NumElements + 1 are the nearest invalid indices on
  // either side.
  EXPECT_FALSE(L.DeleteElement(0));
  EXPECT_FALSE(L.DeleteElement(L.NumElements + 1));
  EXPECT_TRUE(L.DeleteElement(1));
  EXPECT_EQ(L.NumElements, MaxLayerElements - 1);
  // Deleting closes the gap: the former second element, Z = 2, is now the first.
  EXPECT_EQ(L.Element[1]->Z, 2);
  EXPECT_TRUE(L.AddElement(nullptr));  // a default element
  EXPECT_EQ(L.Element[L.NumElements]->Z, -1);

  L.D = 123;
  L.s2 = 4;
  L.StopFactor.SetFactor(2, 1.1);
  L.Porosity.Set_cV(0.1);
  TLayer copy(&L);
  EXPECT_EQ(copy.NumElements, L.NumElements);
  // The copy must own its elements. Sharing them would let the Reset below, or any edit of one
  // layer, reach into the other.
  EXPECT_NE(copy.Element[1].get(), L.Element[1].get());
  EXPECT_EQ(copy.Element[1]->Name, L.Element[1]->Name);
  EXPECT_EQ(copy.D, 123);
  EXPECT_EQ(copy.s2, 4);
  EXPECT_EQ(copy.StopFactor.GetFactor(2), 1.1);
  EXPECT_EQ(copy.Porosity.cV(), 0.1);

  L.Reset();
  EXPECT_EQ(L.NumElements, 0);
  EXPECT_EQ(L.D, 0);
  EXPECT_EQ(L.StopFactor.NumFactors(), 0);
  // Checked after L was reset, so it shows that the copy does not depend on its source.
  EXPECT_EQ(copy.NumElements, MaxLayerElements);
}

TEST_F(Layer, AmountsAndConcentrations) {
  TLayer L;
  L.D = 1000;
  Add(L, 8, 0.6);
  Add(L, 14, 0.4);
  // An index outside 1..NumElements yields an amount of 0 and no error; the isotope query does the
  // same for its own index.
  EXPECT_EQ(L.GetElementAmount(0), 0);
  EXPECT_EQ(L.GetElementAmount(3), 0);
  // The amount is D c, here 1000 * 0.4. An isotope's amount multiplies this by its share in the
  // element, so 28Si gets 400 * 0.922297, about 368.9.
  EXPECT_DOUBLE_EQ(L.GetElementAmount(2), 400);
  EXPECT_EQ(L.GetIsotopeAmount(1, 0), 0);
  EXPECT_EQ(L.GetIsotopeAmount(2, 4), 0);
  EXPECT_NEAR(L.GetIsotopeAmount(2, 1), 400 * 0.922297, 1e-9);
  // The mass need not be exact: 28.2 finds the same isotope as index 1 above, while 31 matches
  // none and gives 0.
  EXPECT_NEAR(L.GetIsotopeAmountByZAndM(14, 28.2), 400 * 0.922297, 1e-9);
  EXPECT_EQ(L.GetIsotopeAmountByZAndM(14, 31), 0);
  EXPECT_TRUE(L.ContainsIsotope(14, 29));
  EXPECT_FALSE(L.ContainsIsotope(14, 31));
  EXPECT_TRUE(L.ContainsElement(8));
  EXPECT_FALSE(L.ContainsElement(1));
  EXPECT_FALSE(L.ContainsUnknownElement());

  // Amount of Si to 1400: D 2000, c 0.3 / 0.7.
  L.SetElementAmount(2, 1400);
  // Setting one amount leaves the other elements' amounts alone. Oxygen stays at 600, so D = 600 +
  // 1400 and the oxygen concentration falls to 600 / 2000 = 0.3.
  EXPECT_DOUBLE_EQ(L.D, 2000);
  EXPECT_DOUBLE_EQ(L.Element[1]->c, 0.3);
  EXPECT_DOUBLE_EQ(L.Element[2]->c, 0.7);
  L.SetElementAmount(3, 5);  // no such element
  EXPECT_DOUBLE_EQ(L.D, 2000);

  // Concentrations that do not sum to 1: D takes the sum of the amounts.
  L.Element[1]->c = 0.3;
  L.Element[2]->c = 0.5;
  L.AdjustElementConcentrations();
  // With D still 2000 the amounts are 600 and 1000. Their sum, 1600, becomes D, and 600 / 1600 =
  // 0.375. The amounts survive, unlike in NormaliseElements, which is checked by its
  // concentrations.
  EXPECT_DOUBLE_EQ(L.D, 1600);
  EXPECT_DOUBLE_EQ(L.Element[1]->c, 0.375);
  EXPECT_DOUBLE_EQ(L.GetElementAmountbyZ(14), 1000);
  EXPECT_DOUBLE_EQ(L.GetElementConcentrationByZ(14), 0.625);

  L.Element[1]->c = 0;
  L.Element[2]->c = 0;
  L.NormaliseElements();
  // With a sum of zero there is nothing to scale by, so the elements get equal shares. Otherwise
  // each is divided by the sum, as in 6 / 8 = 0.75 below.
  EXPECT_EQ(L.Element[1]->c, 0.5);
  L.Element[1]->c = 2;
  L.Element[2]->c = 6;
  L.NormaliseElements();
  EXPECT_EQ(L.Element[2]->c, 0.75);
  EXPECT_NEAR(L.MeanM(), 0.25 * Table.ElementM(8) + 0.75 * Table.ElementM(14), 1e-9);

  TElement unknown;
  L.AddElement(&unknown);
  EXPECT_TRUE(L.ContainsUnknownElement());
}

// The cases bracket the tolerance on the sum: a deviation of 0.0009 passes, 0.002 does not. The
// pair 1.1 and -0.1 sums to 1 and must still be refused, so the sum is not the sole condition. An
// empty layer is refused too.
TEST_F(Layer, ConcentrationOK) {
  struct Case {
    std::vector<double> c;
    bool ok;
  } const cases[] = {
      {{0.3333, 0.3333, 0.3334}, true},
      {{0.5, 0.49}, false},
      {{1.0}, true},
      {{1.0009}, true},
      {{1.002}, false},
      {{1.1, -0.1}, false},
      {{0.5, 0.4991}, true},
      {{0.33333, 0.33333, 0.33333}, true},
      {{}, false},
  };
  for (const Case& k : cases) {
    TLayer L;
    for (double c : k.c) Add(L, 14, c);
    EXPECT_EQ(L.ConcentrationOK(), k.ok) << ::testing::PrintToString(k.c);
  }
}

TEST_F(Layer, ThicknessInMicrometresAndBack) {
  TLayer L;
  EXPECT_EQ(L.Thickness(), 0);  // no elements, no density
  Add(L, 14, 1.0);
  // Atoms per cm3 from density, Avogadro's number and molar mass, about 5.0e22 for silicon.
  const double siARho = 2.33 * 6.02214076e23 / Table.ElementM(14);
  EXPECT_NEAR(L.ARho(), siARho, 1e-6 * siARho);
  L.D = 5000;
  // D counts 1e15 at/cm2 and a centimetre has 1e4 micrometres, which gives the factor 1e19. For D
  // = 5000 the result is close to 1 micrometre.
  EXPECT_NEAR(L.Thickness(), 5000 * 1e19 / siARho, 1e-12);
  L.Set_Thickness(1.0);
  EXPECT_NEAR(L.D, siARho * 1e-19, 1e-9);
  EXPECT_NEAR(L.Thickness(), 1.0, 1e-12);

  TLayer oxide;  // atomic density as the concentration-weighted sum
  Add(oxide, 14, 1.0 / 3);
  Add(oxide, 8, 2.0 / 3);
  oxide.Set_Thickness(0.25);
  EXPECT_NEAR(oxide.Thickness(), 0.25, 1e-12);
  EXPECT_NEAR(oxide.ARho(), (oxide.Element[1]->ARho() + 2 * oxide.Element[2]->ARho()) / 3,
              1e-12 * oxide.ARho());
}

TEST_F(Layer, ListsOfElementsAndIsotopes) {
  TLayer L;
  Add(L, 14, 0.3);
  Add(L, 8, 0.001);
  Add(L, 14, 0.2);
  Add(L, 6, 0.5);
  TElementZList zs{};
  int n = -1;
  L.MakeListOfElements(n, zs, 0.0);
  // Silicon appears twice in the layer but once in the list, at the place of its first occurrence.
  // The order is that of the layer, not of Z.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(zs[1], 14);
  EXPECT_EQ(zs[2], 8);
  EXPECT_EQ(zs[3], 6);
  L.MakeListOfElements(n, zs, 0.01);
  // The limit of 0.01 removes oxygen, whose concentration is 0.001.
  EXPECT_EQ(n, 2);

  auto isotopes = std::make_unique<TZandMList>();
  // The limit does not act on the product of element and isotope concentration: 13C, about 1 % of
  // a carbon share of 0.5, stays in the list, while oxygen is left out with its dominant isotope.
  L.MakeListOfIsotopes(n, *isotopes, 0.01);
  // 28Si, 29Si, 30Si once although silicon is listed twice; 12C, 13C.
  ASSERT_EQ(n, 5);
  EXPECT_EQ((*isotopes)[1].Z, 14);
  EXPECT_NEAR((*isotopes)[3].M, 29.97, 0.01);
  EXPECT_EQ((*isotopes)[4].Z, 6);
  EXPECT_NEAR((*isotopes)[5].M, 13.0, 0.01);
}

TEST_F(Layer, MaxOutgoingZ) {
  TLayer L;
  Add(L, 14, 1.0);
  // Without any reaction data there is no outgoing particle, which is reported as -1 because 0 is
  // a valid Z.
  EXPECT_EQ(L.MaxOutgoingZ(), -1);
  TCrSecData alpha(0, false), proton(0, false);
  alpha.ZB = 2;
  proton.ZB = 1;
  TIsotope& iso = *L.Element[1]->Isotope[2];
  iso.NumCrSecs = 2;
  // The lighter product goes first, so returning the first entry rather than the maximum would
  // fail the check.
  iso.CrSecData[1] = &proton;
  iso.CrSecData[2] = &alpha;
  EXPECT_EQ(L.MaxOutgoingZ(), 2);
  // The two cross sections are local and are destroyed before L. Setting the count to 0 detaches
  // them from the isotope first.
  iso.NumCrSecs = 0;
}

// --- Normalise -------------------------------------------------------------

// Names and concentrations of the layer's elements.
std::vector<std::pair<std::string, double>> Composition(const TLayer& L) {
  std::vector<std::pair<std::string, double>> r;
  // Keeps the layer's order and the unrounded concentrations, so comparing two results also
  // detects reordering and the smallest change of a value.
  for (int i = 1; i <= L.NumElements; ++i) r.emplace_back(L.Element[i]->Name, L.Element[i]->c);
  return r;
}

TEST_F(Layer, NormaliseMergesPerElementInAscendingZ) {
  TLayer L;
  L.D = 700;
  TElement& si1 = Add(L, 14, 0.3);
  Add(L, 8, 0.5);
  TElement& si2 = Add(L, 14, 0.2);
  // The first silicon is pure 28Si; the second natural.
  si1.SetToIsotope(28);
  ASSERT_TRUE(L.Normalise());
  ASSERT_EQ(L.NumElements, 2);
  EXPECT_EQ(L.Element[1]->Z, 8);
  EXPECT_EQ(L.Element[2]->Z, 14);
  EXPECT_NEAR(L.Element[1]->c, 0.5, 1e-12);
  EXPECT_NEAR(L.Element[2]->c, 0.5, 1e-12);
  const TElement& si = *L.Element[2];
  ASSERT_EQ(si.NumIsotopes, 3);
  // The sum is 1.000001, not 1. The checks below ask for 1e-12, so leaving out this division would
  // make them fail.
  const double natural = 0.922297 + 0.046832 + 0.030872;  // table sum, normalised
  // Isotope shares are weighted by the concentrations of the merged elements: 0.3 from the pure
  // 28Si plus about 0.18446 from the natural silicon, divided by the total of 0.5, gives about
  // 0.9689.
  EXPECT_NEAR(si.Isotope[1]->c, (0.3 + 0.2 * 0.922297 / natural) / 0.5, 1e-12);
  EXPECT_NEAR(si.Isotope[3]->c, 0.2 * 0.030872 / natural / 0.5, 1e-12);
  EXPECT_EQ(L.D, 700);
  (void)si2;
}

TEST_F(Layer, NormaliseDropsIsotopesTheTableLacks) {
  TLayer L;
  TElement& si = Add(L, 14, 1.0);
  // Turns the slot of 29Si into a mass the table does not have, and it carries half of the
  // element.
  si.Isotope[2]->Set_M(33.0);  // no silicon-33 in the table
  si.Isotope[1]->c = 0.5;
  si.Isotope[2]->c = 0.5;
  si.Isotope[3]->c = 0.0;
  ASSERT_TRUE(L.Normalise());
  ASSERT_EQ(L.NumElements, 1);
  const TElement& n = *L.Element[1];
  ASSERT_EQ(n.NumIsotopes, 3);
  // The share of the dropped isotope is not kept as a gap: the remaining 0.5 is scaled up to 1.
  // Slot 2 is back with the table's isotope, at concentration 0.
  EXPECT_NEAR(n.Isotope[1]->c, 1.0, 1e-12);
  EXPECT_EQ(n.Isotope[2]->c, 0.0);
  EXPECT_EQ(n.Isotope[3]->c, 0.0);
  EXPECT_FALSE(n.ContainsIsotope(14, 33));
}

TEST_F(Layer, NormaliseSplitsNonNaturalHydrogen) {
  TLayer L;
  Add(L, 8, 0.5);
  TElement& h = Add(L, 1, 0.5);
  h.Isotope[1]->c = 0.4;  // enriched deuterium
  h.Isotope[2]->c = 0.6;
  ASSERT_TRUE(L.Normalise());
  const auto comp = Composition(L);
  ASSERT_EQ(comp.size(), 3u);
  EXPECT_EQ(comp[0].first, "O ");
  // The split parts follow the other elements, although hydrogen has the lowest Z. Unsplit natural
  // hydrogen is sorted to the front, as the second layer shows.
  EXPECT_EQ(comp[1].first, "H ");
  EXPECT_EQ(comp[2].first, "D ");
  // Each part gets the element's concentration times the isotope's share: 0.5 * 0.4 = 0.2 for H
  // and 0.5 * 0.6 = 0.3 for D.
  EXPECT_NEAR(comp[1].second, 0.2, 1e-12);
  EXPECT_NEAR(comp[2].second, 0.3, 1e-12);
  EXPECT_EQ(L.Element[3]->NumIsotopes, 1);
  EXPECT_TRUE(SameIsotopeMass(2, L.Element[3]->Isotope[1]->M()));

  TLayer natural;  // natural hydrogen stays one element
  Add(natural, 8, 0.5);
  Add(natural, 1, 0.5);
  ASSERT_TRUE(natural.Normalise());
  ASSERT_EQ(natural.NumElements, 2);
  EXPECT_EQ(natural.Element[1]->Z, 1);
  EXPECT_EQ(natural.Element[1]->NumIsotopes, 3);
}

TEST_F(Layer, NormaliseAtTheElementLimit) {
  // 39 further elements and enriched hydrogen: the split needs 41 places.
  TLayer L;
  TElement& h = Add(L, 1, 0.1);
  h.Isotope[1]->c = 0.5;
  h.Isotope[2]->c = 0.5;
  for (int z = 2; z <= 40; ++z) Add(L, z, 0.9 / 39);
  const auto before = Composition(L);
  // A refused call must leave the layer as it was. The test relies on this itself, since it goes
  // on to change the hydrogen element through h.
  EXPECT_FALSE(L.Normalise());
  EXPECT_EQ(Composition(L), before);
  EXPECT_EQ(L.Element[1]->Isotope[2]->c, 0.5);
  EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr("at most 40 elements"));

  // Pure deuterium replaces the hydrogen element in place: 40 fit.
  h.Isotope[1]->c = 0.0;
  h.Isotope[2]->c = 1.0;
  ASSERT_TRUE(L.Normalise());
  ASSERT_EQ(L.NumElements, 40);
  EXPECT_EQ(L.Element[1]->Z, 2);
  // Deuterium takes the last place, so the former second element, Z = 2, moves to the front.
  EXPECT_EQ(L.Element[40]->Name, "D ");
  EXPECT_NEAR(L.Element[40]->c, 0.1, 1e-12);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// --- Report ----------------------------------------------------------------

TEST_F(Layer, ReportLines) {
  TLayer L;
  L.D = 1234.567;
  Add(L, 14, 1.0);
  std::ostringstream plain;
  L.WriteFile(plain);
  // Searching backwards from position 0 can match at the very start alone, so this compares the
  // beginning of the report.
  EXPECT_EQ(plain.str().rfind("Layer thickness (1E15 at/cm2):   1234.57\nSi 1.0000\n", 0), 0u);
  EXPECT_THAT(plain.str(), Not(HasSubstr("Thickness variation")));
  EXPECT_THAT(plain.str(), HasSubstr("\nStopping power correction factors: None\n"
                                     "Porosity volume fraction (%):    0.0000\n"));

  L.LayerRoughness.RoughnessType = RoughnessGamma;
  // s2 is a variance while the report gives a full width at half maximum: 2.355 * sqrt(100) =
  // 23.55.
  L.s2 = 100;
  std::ostringstream rough;
  L.WriteFile(rough);
  EXPECT_THAT(rough.str(), HasSubstr("Layer thickness (1E15 at/cm2):   1234.57\n"
                                     "Thickness variation FWHM(1E15 at/cm2):     23.55\n"
                                     "Si "));

  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  // A failing stream must raise an exception, so that an incomplete report is not taken for a
  // written one.
  EXPECT_THROW(L.WriteFile(broken), std::ios_base::failure);
}

// --- Stopping and straggling -----------------------------------------------

TEST_F(Layer, BraggSumWithStoppingFactor) {
  auto si = LinearStopping(14, 50, 0.01);
  auto o = LinearStopping(8, 80, 0.02);
  TLayer L;
  Add(L, 14, 1.0, si.get());
  // S is 65 at 1500 keV, and the factor 1.1 for helium raises it to 71.5. A factor stored for Z =
  // 3 must not change the helium value.
  const double E = 1500, S = 50 + 0.01 * E;
  EXPECT_NEAR(L.Stopping(ZHe, MHe, E, Calc), S, 1e-12);
  L.StopFactor.SetFactor(ZHe, 1.1);
  EXPECT_NEAR(L.Stopping(ZHe, MHe, E, Calc), 1.1 * S, 1e-12);
  L.StopFactor.SetFactor(ZHe, 1.0);
  L.StopFactor.SetFactor(3, 1.1);  // another ion
  EXPECT_NEAR(L.Stopping(ZHe, MHe, E, Calc), S, 1e-12);

  TLayer oxide;
  Add(oxide, 14, 0.4, si.get());
  Add(oxide, 8, 0.6, o.get());
  // Bragg's rule weights the elements by concentration: 0.4 * 65 + 0.6 * 110 = 92.
  EXPECT_NEAR(oxide.Stopping(ZHe, MHe, E, Calc), 0.4 * S + 0.6 * (80 + 0.02 * E), 1e-12);
  EXPECT_EQ(oxide.Stopping(ZHe, MHe, 0, Calc), 0);
  EXPECT_EQ(oxide.Stopping(1, 1.008, E, Calc), 0);  // no data for protons
}

TEST_F(Layer, StragglingOfAStep) {
  TLayer L;
  Add(L, 14, 0.5);
  Add(L, 8, 0.5);
  // Bohr's variance per unit thickness grows with the square of the ion's charge, here 4, and with
  // the mean Z of the layer, here 11, which gives about 0.01146. It does not depend on energy.
  const double bohr = 2.605e-4 * 4 * (0.5 * 14 + 0.5 * 8);
  EXPECT_NEAR(L.ElStraggling(ZHe, MHe, 1000, TElectronicStragglingModel::Bohr), bohr, 1e-15);
  EXPECT_EQ(L.ElStraggling(ZHe, MHe, 1000, TElectronicStragglingModel::None), 0);

  Calc.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
  const double dx = 20;
  EXPECT_NEAR(L.StragglingVariance(ZHe, MHe, 1000, 900, 0, 0, dx, ElStraggling_Type, Calc),
              bohr * dx, 1e-15);
  // Bohr: V = sigma_B^2, so the third moment is -0.00109715981813 (E / M1) V.
  const double m3 = L.ElStraggling3Moment(ZHe, MHe, 950, TElectronicStragglingModel::Bohr, dx);
  EXPECT_NEAR(m3, -0.00109715981813 * (950 / MHe) * bohr * dx, 1e-15);
  // The step from 1000 to 900 keV is evaluated at its mean energy, which is why it must agree with
  // the direct call at 950 keV.
  EXPECT_NEAR(L.Straggling3Moment(ZHe, MHe, 1000, 900, 0, 0, dx, ElStraggling_Type, Calc), m3,
              1e-15);
  EXPECT_EQ(L.ElStraggling3Moment(ZHe, MHe, 950, TElectronicStragglingModel::None, dx), 0);
  EXPECT_EQ(L.ElStraggling3Moment(ZHe, MHe, 950, TElectronicStragglingModel::Bohr, 0), 0);
  // Yang's third moment takes the Chu value.
  EXPECT_EQ(L.ElStraggling3Moment(ZHe, MHe, 950, TElectronicStragglingModel::Yang, dx),
            L.ElStraggling3Moment(ZHe, MHe, 950, TElectronicStragglingModel::Chu, dx));
  // A straggling type outside the known ones contributes nothing, even though the stopping values
  // are non-zero.
  EXPECT_EQ(L.StragglingVariance(ZHe, MHe, 1000, 900, 50, 60, dx, TStragglingType(7), Calc), 0);
}

TEST_F(Layer, PorosityStragglingOfAStep) {
  TLayer L;
  Add(L, 14, 1.0);
  L.Porosity.Set_Overlapping(false);
  L.Porosity.Set_D(10);
  L.Porosity.Set_cV(0.5);
  // The step uses the mean of the stopping at its two ends, here 55. It enters the variance
  // squared and the third moment cubed.
  const double dx = 20, S = (50 + 60) / 2.0;
  const double F = L.Porosity.F(), V = L.Porosity.V(), M = L.Porosity.M();
  ASSERT_NEAR(F, 0.5, 1e-9);
  // dx counts material alone, so the path including pores is dx / (1 - F), here 20 / 0.5 = 40.
  // This is the division that breaks down when the layer is all pores.
  EXPECT_NEAR(L.StragglingVariance(ZHe, MHe, 1000, 900, 50, 60, dx, PorosityStraggling_Type, Calc),
              S * S * V * dx / (1 - F), 1e-12);
  EXPECT_NEAR(L.Straggling3Moment(ZHe, MHe, 1000, 900, 50, 60, dx, PorosityStraggling_Type, Calc),
              S * S * S * M * dx / (1 - F), 1e-9);

  // A layer that is all pores: no material on the path, no spread, no
  // division by zero.
  for (double cV : {1.0, 1.2}) {
    L.Porosity.Set_cV(cV);
    // Makes sure that the zeros below come from the handling of the full pore fraction and not
    // from a V that is zero anyway.
    ASSERT_GT(L.Porosity.V(), 0);
    EXPECT_EQ(L.StragglingVariance(ZHe, MHe, 1000, 900, 50, 60, dx, PorosityStraggling_Type, Calc),
              0);
    EXPECT_EQ(L.Straggling3Moment(ZHe, MHe, 1000, 900, 50, 60, dx, PorosityStraggling_Type, Calc),
              0);
  }
}

// --- Energy loss -------------------------------------------------------------

// Step-width settings of the energy-loss tests: automatic, and fixed steps
// much smaller than the loss.
struct StepCase {
  const char* name;
  bool automatic;
  double width;
};
// The width has no role in the automatic case. The tests set both values for the direction they
// use, as the settings are kept per direction.
const StepCase StepCases[] = {{"auto", true, 0}, {"fixed 10 keV", false, 10}};

TEST_F(Layer, ConstantStoppingLosesSTimesDx) {
  auto si = LinearStopping(14, 50, 0);
  TLayer L;
  Add(L, 14, 1.0, si.get());
  for (const StepCase& k : StepCases) {
    Calc.SetAutoStepWidth(IonMove_In, k.automatic);
    Calc.SetStepWidth(IonMove_In, k.width);
    double err2 = 0;
    // The loss is 50 * 10 = 500, so the fixed setting needs many steps and their sum must still be
    // exact.
    EXPECT_NEAR(L.EnergyLoss(ZHe, MHe, 2000, 10, IonMove_In, Calc, err2), -500, 1e-9) << k.name;
    // With constant stopping every Runge-Kutta stage sees the same slope, so the embedded
    // solutions agree and the error estimate is mere rounding.
    EXPECT_LT(err2, 1e-20) << k.name;
  }
  double err2 = 0;
  EXPECT_EQ(L.EnergyLoss(ZHe, MHe, 2000, 0, IonMove_In, Calc, err2), 0);
}

TEST_F(Layer, StoppedParticlesAndNeutralOnes) {
  // At a stopping of 50 the range of a 2000 keV ion is 40, well below the path of 100 used for the
  // stopped case.
  auto si = LinearStopping(14, 50, 0);
  TLayer L;
  Add(L, 14, 1.0, si.get());
  double err2 = 0;
  // The range is exceeded: the whole energy is lost, exactly.
  EXPECT_EQ(L.EnergyLoss(ZHe, MHe, 2000, 100, IonMove_In, Calc, err2), -2000);
  EXPECT_EQ(L.EnergyLoss(ZHe, MHe, 2000, 1e6, IonMove_Out, Calc, err2), -2000);
  // Below the cut-off from the start, even without a path.
  EXPECT_EQ(L.EnergyLoss(ZHe, MHe, 5, 0, IonMove_In, Calc, err2), -5);
  // Neutrons and photons are not slowed.
  EXPECT_EQ(L.EnergyLoss(0, 1.00866491597, 2000, 1e6, IonMove_In, Calc, err2), 0);
  EXPECT_EQ(L.EnergyLoss(0, 0, 2000, 1e6, IonMove_In, Calc, err2), 0);
}

TEST_F(Layer, LinearStoppingAgainstTheExactSolution) {
  const double a = 20, b = 0.02, E0 = 2000, dx = 40;
  auto si = LinearStopping(14, a, b);
  TLayer L;
  Add(L, 14, 1.0, si.get());
  const double exact = ExactLinearLoss(a, b, E0, dx);
  for (const StepCase& k : StepCases)
    for (double accuracy : {1e-3, 1e-6}) {
      Calc.SetAutoStepWidth(IonMove_Out, k.automatic);
      Calc.SetStepWidth(IonMove_Out, k.width);
      Calc.AccuracyRK = accuracy;
      double err2 = 0;
      const double dE = L.EnergyLoss(ZHe, MHe, E0, dx, IonMove_Out, Calc, err2);
      // The tolerance scales with the requested accuracy, so going from 1e-3 to 1e-6 must really
      // shrink the error. The reported error, the root of err2, is held to the same bound.
      EXPECT_NEAR(dE, exact, 20 * accuracy) << k.name << " " << accuracy;
      EXPECT_GT(err2, 0) << k.name;
      EXPECT_LT(std::sqrt(err2), 20 * accuracy) << k.name;
    }
}

TEST_F(Layer, NonPositiveAccuracyStillEnds) {
  const double a = 20, b = 0.02, E0 = 2000, dx = 40;
  auto si = LinearStopping(14, a, b);
  TLayer L;
  Add(L, 14, 1.0, si.get());
  const double exact = ExactLinearLoss(a, b, E0, dx);
  // No step error can fall below a negative limit, and comparisons with NaN are false, so a step
  // control that waits for success would not finish. The result must nevertheless be good to 1e-6.
  for (double accuracy : {0.0, -1.0, std::nan("")}) {
    Calc.AccuracyRK = accuracy;
    double err2 = 0;
    EXPECT_NEAR(L.EnergyLoss(ZHe, MHe, E0, dx, IonMove_In, Calc, err2), exact, 1e-6) << accuracy;
  }
}

TEST_F(Layer, StepUnderflowAtAStoppingJumpEnds) {
  // Below 500 keV the stopping jumps by 300 orders of magnitude: no step
  // across the jump meets the accuracy until the step no longer advances.
  auto si = StopTable(ZHe, MHe, 14, {{1, 1e300}, {500, 1e300}, {500.001, 10}, {1e5, 10}});
  TLayer L;
  Add(L, 14, 1.0, si.get());
  double err2 = 0;
  // Calls the adaptive integrator directly to see its own result and error. At a stopping of 10
  // the ion reaches 500 keV after a path of 50, halfway through the layer, so the jump is certain
  // to be met.
  const double dE = L.EnergyLossRK_Auto(ZHe, MHe, 1000, 100, 100, Calc, err2);
  EXPECT_LE(dE, -500);
  EXPECT_GT(err2, 1.0);  // the forced step's error is reported
  err2 = 0;
  // The public call goes further than the integrator: it returns exactly the initial energy as
  // lost.
  EXPECT_EQ(L.EnergyLoss(ZHe, MHe, 1000, 100, IonMove_In, Calc, err2), -1000);
}

TEST_F(Layer, CashKarpStepIsFifthOrder) {
  // For S = a + b E one step of length h must match the exponential
  // solution to O(h^6); the embedded error estimate is O(h^5).
  const double a = 20, b = 0.05, E0 = 2000;
  auto si = LinearStopping(14, a, b);
  TLayer L;
  Add(L, 14, 1.0, si.get());
  double prevDiff = 0, prevErr = 0;
  // Each pass halves the step, so a sixth-order local error must shrink by 2^6 = 64 and the
  // fifth-order estimate by 2^5 = 32. Much smaller steps would let rounding of energies near 2000
  // hide these ratios.
  for (double h : {2.0, 1.0, 0.5}) {
    double err = 0;
    const double dE = L.EnergyLossRK_Single(ZHe, MHe, E0, h, Calc, err);
    const double exact = ExactLinearLoss(a, b, E0, h);
    const double diff = std::fabs(dE - exact);
    // The first step width has no predecessor to compare with.
    if (prevDiff > 0) {
      EXPECT_NEAR(prevDiff / diff, 64, 6) << h;
      EXPECT_NEAR(prevErr / std::fabs(err), 32, 3) << h;
    }
    prevDiff = diff;
    // The single step reports a signed error, so the magnitude is kept for the ratio.
    prevErr = std::fabs(err);
  }
}

}  // namespace
