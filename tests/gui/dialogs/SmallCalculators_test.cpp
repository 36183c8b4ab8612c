// The computations of the small calculators without a window: the exit
// angle of the geometries, particles times solid angle, the solid-angle
// file, the pile-up iterations, the layer list of the stopping calculator
// and its results computed on copies of the program's stacks.

#include "gui/dialogs/SmallCalculators.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/Estimates.h"

namespace {

using namespace zorvik::gui;
// Radians per degree. The tables hold degrees while CalculateBeta takes and returns radians, so
// angles are multiplied by Deg on the way in and divided by it on the way out.
constexpr double Deg = std::numbers::pi / 180;

// With alpha 10 and theta 165, 180 - 165 = 15 is the base: item 0 subtracts alpha (5), item 1 adds
// it (25), and item 2 takes the angle whose cosine is cos 10 times cos 15, 0.9848 * 0.9659 =
// 0.9513, which is 17.96. With alpha 0 the three agree at 15.
TEST(ExitAngle, GeometriesOfTheWindowsItems) {
  const struct {
    double alpha, theta;
    int item;
    double beta;  // degrees
  } cases[] = {
      {10, 165, 0, 5.00}, {10, 165, 1, 25.00}, {10, 165, 2, 17.96},
      {0, 165, 0, 15.00}, {0, 165, 1, 15.00},  {0, 165, 2, 15.00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.item));
    // The list item has to be translated first. Item 2 yields a valid geometry, whereas geometry
    // code 2 passed directly ends in the -pi/2 result checked below.
    const double beta = CalculateBeta(c.alpha * Deg, c.theta * Deg, BetaGeometryOfItem(c.item));
    // Both sides are rounded to two decimals as text because the table holds rounded angles.
    EXPECT_EQ(FloatToStrX(2, beta / Deg, "."), FloatToStrX(2, c.beta, "."));
  }
  // Other geometry codes; the Cornell cosine limited to -1..1.
  for (int geometry : {2, 3, 5, -1})
    EXPECT_DOUBLE_EQ(CalculateBeta(0.1, 2.8, geometry), -std::numbers::pi / 2) << geometry;
  EXPECT_EQ(BetaGeometryOfItem(3), -1);
  EXPECT_DOUBLE_EQ(CalculateBeta(0, std::numbers::pi, 1), 0);
  // A theta just above pi puts the cosine at the edge of its range, where acos would return NaN
  // for a value a rounding step above 1.
  EXPECT_FALSE(std::isnan(CalculateBeta(1e-9, std::numbers::pi + 1e-9, 1)));
}

TEST(ParticlesSr, ChargeStateAndSolidAngle) {
  // One microcoulomb divided by the elementary charge gives 6.2415e12 singly charged ions. Times
  // 1e-3 sr this is 6.2415e9, the number checked again below with its digits written out.
  const double expected = 1e-6 / 1.602176634e-19 * 1e-3;
  EXPECT_DOUBLE_EQ(ParticlesTimesSr(1, 1, 1e-3), expected);
  EXPECT_EQ(FloatToStrX(4, ParticlesTimesSr(1, 1, 1e-3), "."), FloatToStrX(4, 6.2415e9, "."));
  // A doubly charged ion carries two elementary charges, so the same collected charge stands for
  // half as many particles.
  EXPECT_DOUBLE_EQ(ParticlesTimesSr(1, 2, 1e-3), expected / 2);
  // Charge state 0 would divide by zero; the result is 0 instead of infinity.
  EXPECT_EQ(ParticlesTimesSr(1, 0, 1e-3), 0);
  EXPECT_EQ(ChargeStateName(1), "1\u207A");
  EXPECT_EQ(ChargeStateName(100), "100\u207A");
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The lower limit applies after
// rounding: 0.4 becomes 0 and is then raised to 1. NaN also ends at 1.
TEST(PileupIterations, RoundedAndAtLeastOne) {
  const struct {
    double typed;
    int stored;
  } cases[] = {{0, 1}, {-3, 1}, {0.4, 1}, {2.5, 2}, {3.5, 4}, {7, 7}, {NAN, 1}};
  for (const auto& c : cases) EXPECT_EQ(ValidNumberOfPUIterations(c.typed), c.stored) << c.typed;
}

// Items run through target, foil and window in that order, and the index is counted down by the
// layers of each stack passed. With 2, 2 and 1 layers, index 3 leaves 1 after the target, which is
// the second foil layer: stack 1, layer 2. Stacks count from 0, layers from 1.
TEST(StoppingLayers, ItemsAndIndexRule) {
  EXPECT_EQ(StoppingLayerItems(2, 1, 1),
            (std::vector<std::string>{"Target: Layer 1", "Target: Layer 2", "Foil: Layer 1",
                                      "Window: Layer 1"}));
  EXPECT_TRUE(StoppingLayerItems(0, 0, 0).empty());
  const struct {
    int index, stack, layer;
  } cases[] = {{0, 0, 1}, {1, 0, 2}, {2, 1, 1}, {3, 1, 2}, {4, 2, 1}};
  for (const auto& c : cases) {
    // Starting at -1, a value no valid item yields, shows that both outputs are really written.
    int stack = -1, layer = -1;
    ASSERT_TRUE(StoppingLayerOfItem(c.index, 2, 2, 1, stack, layer)) << c.index;
    EXPECT_EQ(stack, c.stack) << c.index;
    EXPECT_EQ(layer, c.layer) << c.index;
  }
  int stack = 0, layer = 0;
  // Five layers give the indices 0 to 4, so 5 is the first one past the end.
  EXPECT_FALSE(StoppingLayerOfItem(5, 2, 2, 1, stack, layer));
  EXPECT_FALSE(StoppingLayerOfItem(-1, 2, 2, 1, stack, layer));
  // Without target layers the first item is the foil's.
  ASSERT_TRUE(StoppingLayerOfItem(0, 0, 1, 0, stack, layer));
  EXPECT_EQ(stack, 1);
}

// Message boxes go to a recording presenter, so a test can check which ones appeared without a
// window. The files live in a test folder of their own.
class SolidAngles : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
  }
  // The presenter is uninstalled before the fixture is destroyed, since the installed pointer
  // refers to the member Boxes. The steps mirror SetUp in reverse.
  void TearDown() override {
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // Binary mode keeps the line ends exactly as given, which the CRLF case needs. The temporary
  // stream closes at the end of its statement, so the file is complete when its name is returned.
  std::string Write(const std::string& Text) {
    std::ofstream(File, std::ios::binary) << Text;
    return File;
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  zorvik::test::TTestFolder Folder{"tools"};
  // Built from Folder, so it has to be declared after it: members are initialised in the order of
  // declaration.
  std::string File = Folder.Dir() + "SolidAngles.dat";
};

TEST_F(SolidAngles, ReadingSkipsZerosEmptyLinesAndTheRestOfALine) {
  // The file holds sr and the list msr, so 1e-3 is read as 1.0. The text after the first number,
  // the zero and the empty line add nothing.
  Write("1e-3 rest\r\n0\r\n\r\n2.5E-3\n");
  EXPECT_EQ(ReadSolidAngles(File), (std::vector<double>{1.0, 2.5}));
  EXPECT_TRUE(ReadSolidAngles(Folder.Dir() + "missing.dat").empty());
  // One unreadable line discards the whole list, including the valid value before it, and no
  // message is shown.
  Write("1e-3\nnot a number\n");
  EXPECT_TRUE(ReadSolidAngles(File).empty());
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(SolidAngles, WrittenSortedInSrAndReadBack) {
  // The values are given unsorted, so the order read back comes from the writing. The smallest,
  // 0.125 msr, must stand first in the file as 1.25e-4 sr.
  ASSERT_TRUE(WriteSolidAngles(File, {2.5, 0.125, 1.0}));
  EXPECT_EQ(ReadSolidAngles(File), (std::vector<double>{0.125, 1.0, 2.5}));
  std::ifstream in(File);
  double first = 0;
  in >> first;
  EXPECT_DOUBLE_EQ(first, 1.25e-4);
}

TEST_F(SolidAngles, AddKeepsEqualValuesOnceAndDeleteRemovesEveryEqualOne) {
  const std::vector<double> list{1.0, 2.5};
  // Values are compared with a tolerance: a difference of 1e-10 counts as equal and leaves the
  // list unchanged. A new value such as 1.1 is appended at the end, since sorting happens on
  // writing.
  EXPECT_EQ(WithSolidAngle(list, 1.0000000001), list);
  EXPECT_EQ(WithSolidAngle(list, 1.1), (std::vector<double>{1.0, 2.5, 1.1}));
  // The same tolerance applies to deletion, so 1.0 and 1.0000000001 both go while the order of the
  // rest is kept.
  EXPECT_EQ(WithoutSolidAngle({1.0, 2.5, 1.0000000001, 3}, 1.0), (std::vector<double>{2.5, 3}));
  EXPECT_EQ(WithoutSolidAngle(list, 4), list);
}

TEST_F(SolidAngles, AnUnwritableFileIsReportedAndKept) {
  Write("1e-3\n");
  // Without write permission the attempt must fail before the old content is lost; the value 1.0
  // read back afterwards shows that it did.
  ASSERT_EQ(::chmod(File.c_str(), 0444), 0);
  EXPECT_FALSE(WriteSolidAngles(File, {5.0}));
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_NE(Boxes.Boxes()[0].Text.find("The file could not be written."), std::string::npos);
  EXPECT_EQ(ReadSolidAngles(File), (std::vector<double>{1.0}));
  ::chmod(File.c_str(), 0644);
}

// The stopping calculator's results with the installed physics data.
class StoppingResults : public zorvik::test::InstalledPhysics {};

// Each result is compared with a direct call of the underlying stopping function on a separate
// copy. Item 1 of the layer list means layer 2 of the target, and stack 1 is the foil.
TEST_F(StoppingResults, ComputedOnCopiesOfTheStacks) {
  using zorvik::test::MHe;
  using zorvik::test::ZHe;
  const TCalc calc = ZBBohr();
  TTarget target(ttTarget), foil(ttFoil), window(ttWindow);
  AddLayer(target, {{14, 1.0}}, 1000);
  AddLayer(target, {{79, 1.0}}, 100);
  AddLayer(foil, {{6, 1.0}}, 500);
  // The target as a simulation left it: a stopping reference of its own.
  TElement& si = *target.Layer[1]->Element[1];
  // The element keeps a plain pointer to the data while own holds the ownership. That pointer must
  // survive the calculation, so own has to live until the last comparison.
  const std::unique_ptr<TStopData> own = si.CreateStopData(1, 1.008, 14);
  ASSERT_EQ(si.NumStops, 1);

  TElement he(ZHe, true);
  he.M = MHe;
  const TTarget* const stacks[3] = {&target, &foil, &window};
  const TStoppingResults r = ComputeStopping(he, 2000, 14, stacks, 1, 1, calc);

  // The stopping functions' results are scaled by 1000 before they are stored; the energy losses
  // are taken over unscaled.
  EXPECT_DOUBLE_EQ(r.ElementStopping, StoppingInElement(ZHe, MHe, 2000, 14, calc) * 1000);
  EXPECT_GT(r.ElementStopping, 0);
  // The expected values are computed on a copy as well, so that this test does not itself alter
  // the references checked below.
  TTarget check(&target);
  EXPECT_DOUBLE_EQ(r.LayerStopping, StoppingInLayer(ZHe, MHe, 2000, check, 2, calc) * 1000);
  double loss = 0, variance = 0;
  EnergyLossInLayer(ZHe, MHe, 2000, check, 2, calc, loss, variance);
  EXPECT_DOUBLE_EQ(r.LayerLoss, loss);
  EXPECT_DOUBLE_EQ(r.LayerStraggling, FWHM(variance));
  TTarget foilCheck(&foil);
  EnergyLossInTarget(ZHe, MHe, 2000, foilCheck, calc, loss, variance);
  EXPECT_GT(loss, 0);
  EXPECT_DOUBLE_EQ(r.StackLoss, loss);
  EXPECT_DOUBLE_EQ(r.StackStraggling, FWHM(variance));

  // The given stacks keep their references.
  EXPECT_EQ(si.NumStops, 1);
  EXPECT_EQ(si.StopData[1], own.get());
  // Here both the layer and the stack are those of the silicon element that already has a
  // reference, the case where working on the original would disturb it.
  const TStoppingResults whole = ComputeStopping(he, 2000, 14, stacks, 0, 0, calc);
  EXPECT_GT(whole.StackLoss, 0);
  EXPECT_EQ(si.NumStops, 1);
  EXPECT_EQ(si.StopData[1], own.get());

  // Energies without a value (typed "+Inf") give zeros, and an answer.
  for (double e : {double(NAN), double(INFINITY), -double(INFINITY), 1e300}) {
    const TStoppingResults failed = ComputeStopping(he, e, 14, stacks, 1, 1, calc);
    for (double v : {failed.ElementStopping, failed.LayerStopping, failed.LayerLoss,
                     failed.LayerStraggling, failed.StackLoss, failed.StackStraggling})
      EXPECT_TRUE(std::isfinite(v)) << e;
    // 1e300 is finite, so it only has to give finite results. A loss of exactly 0 is required just
    // for NaN and the infinities.
    if (!std::isfinite(e)) {
      EXPECT_EQ(failed.LayerLoss, 0) << e;
    }
  }

  // An empty window, a layer item beyond the lists: zeros.
  const TStoppingResults none = ComputeStopping(he, 2000, 14, stacks, 7, 2, calc);
  EXPECT_EQ(none.LayerStopping, 0);
  EXPECT_EQ(none.LayerLoss, 0);
  EXPECT_EQ(none.StackLoss, 0);
  EXPECT_EQ(none.StackStraggling, 0);
}

}  // namespace
