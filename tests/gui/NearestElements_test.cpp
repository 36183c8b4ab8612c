// The nearest-elements search over the program's element table, checked
// against the kinematic factors computed here, and the small decisions of
// the tool windows.

#include "gui/main/NearestElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/Startup.h"
#include "gui/main/ToolFormsLogic.h"
#include "physics/nuclear/Element.h"

namespace {

using namespace zorvik::gui;

constexpr double kHe4 = 4.00260325413;  // u
constexpr double kE0 = 2000;            // keV
const double kTheta165 = 165 * std::numbers::pi / 180;

// Backscattering factor of a target mass M2.
double KBack(double M1, double M2, double Theta) {
  // Kinematic factor from the mass ratio a and the angle in radians. At 180 degrees with a = 4 it
  // gives ((-1 + 4) / 5)^2 = 0.36. The root needs a >= sin(Theta); a lighter target would give
  // NaN.
  const double a = M2 / M1, s = std::sin(Theta);
  return std::pow((std::cos(Theta) + std::sqrt(a * a - s * s)) / (1 + a), 2);
}

class NearestElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
  }
  void TearDown() override { ZorvikShutdown(); }

  static const TElement& Entry(int Z) { return *ListOfElements->Entry(Z); }
  static std::vector<TClosestIsotope> Search(double E, double Theta, double FWHM) {
    TClosestIsotopes list;
    // Starts at an invalid value, so a search that leaves the count unset fails the check below.
    int count = -1;
    ClosestIsotopes(E, Theta, kE0, kHe4, FWHM, list, count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, kMaxClosestIsotopes);
    // Copies only the entries counted as filled. EXPECT does not stop the function, so a negative
    // count is raised to 0 here to keep the range valid.
    return {list.begin(), list.begin() + std::max(count, 0)};
  }
  static bool Listed(const std::vector<TClosestIsotope>& List, const std::string& Name) {
    for (const TClosestIsotope& c : List)
      if (c.Name == Name) return true;
    return false;
  }
};

TEST_F(NearestElementsTest, NearestZFindsTheClosestSignalAndRejectsOtherModes) {
  int Z = 0;
  double EZ = 1;
  const double eCu = KBack(kHe4, Entry(29).M, kTheta165) * kE0;
  // Asked 0.1 keV beside the copper signal, the search must return the energy of the signal
  // itself, not the energy asked for.
  NearestZ(eCu + 0.1, kTheta165, kE0, kHe4, 0, Z, EZ);
  EXPECT_EQ(Z, 29);
  EXPECT_NEAR(EZ, eCu, 1e-9);

  // Mode 0 is backscattering and 1 recoil; 2 is neither. Z and EZ still hold copper's values, so
  // the -1 and 0 must be written by this call.
  NearestZ(eCu, kTheta165, kE0, kHe4, 2, Z, EZ);
  EXPECT_EQ(Z, -1);
  EXPECT_EQ(EZ, 0);
  // No recoils backwards: no element has a usable factor.
  NearestZ(eCu, kTheta165, kE0, kHe4, 1, Z, EZ);
  EXPECT_EQ(Z, -1);
  EXPECT_EQ(EZ, 0);
}

TEST_F(NearestElementsTest, OfTwoElementsAtTheSameDistanceTheLowerZWins) {
  // Co given the mass of Fe: both signals at the same energy.
  ListOfElements->Element[27]->M = Entry(26).M;
  int Z = 0;
  double EZ = 0;
  // Both distances are equal here, so cobalt, with Z = 27, must not replace iron, found at 26.
  NearestZ(KBack(kHe4, Entry(26).M, kTheta165) * kE0, kTheta165, kE0, kHe4, 0, Z, EZ);
  EXPECT_EQ(Z, 26);
}

TEST_F(NearestElementsTest, CopperAsOneElementOrAsItsIsotopes) {
  const TElement& cu = Entry(29);
  ASSERT_EQ(cu.NumIsotopes, 2);
  // Isotopes are indexed from 1.
  const double m63 = cu.Isotope[1]->M(), m65 = cu.Isotope[2]->M();
  // Distance in keV between the signals of the two isotopes. The widths used below, 1 % above and
  // 1 % below it, lie on either side of the point where copper splits up.
  const double spread = std::abs(KBack(kHe4, m65, kTheta165) - KBack(kHe4, m63, kTheta165)) * kE0;
  const double E = KBack(kHe4, cu.M, kTheta165) * kE0;

  // Backwards no recoil candidate exists, so the names carry no prefix.
  std::vector<TClosestIsotope> list = Search(E, kTheta165, spread * 1.01);
  int copper = 0;
  // Counts each name containing Cu, so an isotope listed beside the whole element would make it 2.
  for (const TClosestIsotope& c : list) copper += c.Name.find("Cu") != std::string::npos;
  EXPECT_EQ(copper, 1);
  ASSERT_TRUE(Listed(list, "Cu"));
  for (const TClosestIsotope& c : list)
    if (c.Name == "Cu") {
      EXPECT_NEAR(c.E, E, 1e-9);
    }
  // Whether a neighbour is merged depends on the spread of its own isotopes, so either form of its
  // name is accepted.
  EXPECT_TRUE(Listed(list, "Ni") || Listed(list, ListOfElements->IsotopeDisplayName(28, 1, true)));
  EXPECT_TRUE(Listed(list, "Zn") || Listed(list, ListOfElements->IsotopeDisplayName(30, 1, true)));

  list = Search(E, kTheta165, spread * 0.99);
  EXPECT_FALSE(Listed(list, "Cu"));
  const std::string n63 = ListOfElements->IsotopeDisplayName(29, 1, true);
  const std::string n65 = ListOfElements->IsotopeDisplayName(29, 2, true);
  for (auto [name, m] : {std::pair{n63, m63}, std::pair{n65, m65}}) {
    // Must stop on failure: without a match the loop below would compare nothing and pass.
    ASSERT_TRUE(Listed(list, name)) << name;
    for (const TClosestIsotope& c : list)
      if (c.Name == name) {
        EXPECT_NEAR(c.E, KBack(kHe4, m, kTheta165) * kE0, 1e-9);
      }
  }
  // Ni first, Zn last.
  EXPECT_EQ(list.front().Name, ListOfElements->IsotopeDisplayName(28, 1, true));
  EXPECT_EQ(list.back().Name, ListOfElements->IsotopeDisplayName(30, Entry(30).NumIsotopes, true));
}

TEST_F(NearestElementsTest, HalfwayBetweenBackscatteringAndRecoilChoosesBackscattering) {
  const double theta = 30 * std::numbers::pi / 180;
  // An energy at the same distance from the nearest signal of each kind.
  double E = 1000;
  int Zr = 0, Zd = 0;
  double Er = 0, Ed = 0;
  bool tie = false;
  // Each round moves E midway between the nearest signals of both kinds: with 1200 and 1100 keV it
  // goes to 1150. Other elements may be nearest there, so the search repeats from the new point,
  // at most 50 times.
  for (int i = 0; i < 50 && !tie; ++i) {
    NearestZ(E, theta, kE0, kHe4, 0, Zr, Er);
    NearestZ(E, theta, kE0, kHe4, 1, Zd, Ed);
    ASSERT_GT(Zr, 0);
    ASSERT_GT(Zd, 0);
    const double mid = (Er + Ed) / 2;
    // The tie must be exact in floating point, and the midpoint is rounded, so the next double on
    // each side is tried as well.
    for (double e : {mid, std::nextafter(mid, 0.0), std::nextafter(mid, 1e9)}) {
      int zr = 0, zd = 0;
      double er = 0, ed = 0;
      NearestZ(e, theta, kE0, kHe4, 0, zr, er);
      NearestZ(e, theta, kE0, kHe4, 1, zd, ed);
      if (std::abs(er - e) == std::abs(ed - e)) {
        // Zr belongs to the energy of the tie, which may differ from the nearest element at the
        // start of the round.
        E = e, Zr = zr, tie = true;
        break;
      }
    }
    if (!tie) E = mid;
  }
  ASSERT_TRUE(tie);
  // A width of 1e9 keV keeps every element whole, which leaves three entries: the nearest element
  // in the middle and a neighbour on each side.
  const std::vector<TClosestIsotope> list = Search(E, theta, 1e9);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].Name, "RBS\r" + Entry(Zr).Name);

  // Nearer a recoil signal the recoils are chosen.
  NearestZ(1000, theta, kE0, kHe4, 1, Zd, Ed);
  NearestZ(Ed, theta, kE0, kHe4, 0, Zr, Er);
  // At Ed the recoil distance is zero, so recoils win unless a backscattering signal has exactly
  // the same energy; that would be a tie again.
  if (Er != Ed) {
    NearestZ(Ed, theta, kE0, kHe4, 1, Zd, Ed);
    EXPECT_TRUE(Listed(Search(Ed, theta, 1e9), "ERD\r" + Entry(Zd).Name));
  }
}

TEST_F(NearestElementsTest, TheSetupSearchNeedsTheModel) {
  EXPECT_FALSE(ClosestIsotopesOfSetup(1500, 15).empty());
  ZorvikShutdown();
  EXPECT_TRUE(ClosestIsotopesOfSetup(1500, 15).empty());
  // TearDown shuts down once more, so the program has to be running again by then.
  ZorvikStartup();
}

TEST(ToolFormsLogic, EntriesStepsAndWarnings) {
  struct TCase {
    double Entry;
    int Lo, Hi, Result;
  };
  // Halves round to the even number: 2.5 gives 2 and 3.5 gives 4. NaN gives the lower limit, and
  // 1e300 must be limited before it becomes an int, which could not hold it.
  for (const TCase& c : {TCase{0, 1, 8192, 1}, TCase{99999, 1, 8192, 8192}, TCase{2.5, 0, 10, 2},
                         TCase{3.5, 0, 10, 4}, TCase{-7, 0, 1023, 0}, TCase{NAN, 1, 5, 1},
                         TCase{1e300, 1, 1024, 1024}})
    EXPECT_EQ(ChannelFromEntry(c.Entry, c.Lo, c.Hi), c.Result) << c.Entry;
  EXPECT_EQ(StepChannel(1023, true, 0, 1023), 1023);
  EXPECT_EQ(StepChannel(0, false, 0, 1023), 0);
  EXPECT_EQ(StepChannel(5, true, 0, 1023), 6);
  EXPECT_EQ(StepChannel(5, false, 0, 1023), 4);

  EXPECT_EQ(StoppingWarning(true, false), "Warning: Stopping in window is neglected!");
  EXPECT_EQ(StoppingWarning(false, true), "Warning: Stopping in foil is neglected!");
  EXPECT_EQ(StoppingWarning(true, true), "Warning: Stopping in window and foil is neglected!");
  EXPECT_EQ(StoppingWarning(false, false), "");

  // Widths are odd: an even entry goes to the next odd number, 4 to 5, while 7 stays.
  for (auto [entry, width] : {std::pair{4.0, 5}, {2.0, 3}, {10000.0, 8193}, {7.0, 7}, {6.5, 7}})
    EXPECT_EQ(SmoothWidthFromEntry(entry), width) << entry;
  // Steps are by 2, which keeps the width odd, and stop at 3 and 8191.
  EXPECT_EQ(StepSmoothWidth(8191, true), 8191);
  EXPECT_EQ(StepSmoothWidth(3, false), 3);
  EXPECT_EQ(StepSmoothWidth(5, false), 3);
  EXPECT_EQ(StepSmoothWidth(8189, true), 8191);

  EXPECT_EQ(NewChannelCount(0, 2048), 2048);
  // An entry below 1 keeps the present count; 0.5 is not raised to 1.
  EXPECT_EQ(NewChannelCount(0.5, 2048), 2048);
  EXPECT_EQ(NewChannelCount(-4, 2048), 2048);
  EXPECT_EQ(NewChannelCount(1024.4, 2048), 1024);
}

TEST_F(NearestElementsTest, DensityConversionOfGoldAndOfAnUnknownName) {
  TElement au;
  au.GetAtomData("Au", true);
  // Atoms per cm3, from the density in g/cm3 and the molar mass.
  const double n = au.Rho * 6.02214076e23 / au.M;
  const TDensityConversion c = DensityConversion(au);
  EXPECT_NEAR(c.AtomicDensity / n, 1, 1e-12);
  // The checks against n share the table's density and mass; the rounded figures for gold also
  // catch a wrong table value or unit.
  EXPECT_NEAR(c.AtomicDensity, 5.9e22, 0.05e22);
  // Thickness in nm of 1e15 atoms/cm2: 1e15 / n in cm, times 1e7.
  EXPECT_NEAR(c.Thickness, 1e22 / n, 1e-12);
  EXPECT_NEAR(c.Thickness, 0.169, 0.001);
  // Mass of the same 1e15 atoms/cm2 in ng: M / 6.022e23 g per atom, times 1e15 and 1e9, about 327
  // for gold.
  EXPECT_NEAR(c.Mass, au.M * 1e24 / 6.02214076e23, 1e-9);
  EXPECT_NEAR(c.Mass, 327, 1);
  EXPECT_EQ(c.ThicknessText, "= " + FloatToStrX(4, 1e22 / n) + " nm");
  EXPECT_EQ(c.MassText, "= " + FloatToStrX(3, au.M * 1e24 / 6.02214076e23) + " ng/cm\u00B2");

  TElement unknown;
  unknown.GetAtomData("Qq", true);
  EXPECT_EQ(unknown.Name, "XX");
  // With an atomic density of 0 the thickness formula would divide by zero; the result must be 0,
  // not infinity.
  const TDensityConversion z = DensityConversion(unknown);
  EXPECT_EQ(z.AtomicDensity, 0);
  EXPECT_EQ(z.Thickness, 0);
  EXPECT_EQ(z.Mass, 0);
  EXPECT_EQ(z.AtomicDensityText, FloatToStrX(3, 0));
}

}  // namespace
