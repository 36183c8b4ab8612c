// The per-species rows of calibration and resolution without a window, and
// the energy-spread shape logic.

#include "gui/dialogs/CalibrationRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/IonState.h"
#include "gui/dialogs/EnergySpread.h"
#include "simulation/Detector.h"
#include "tests/gui/dialogs/SetupTestSupport.h"

namespace {

using namespace zorvik::gui;

// Typed rows go into a calibration or resolution object through the Apply functions, which also
// rewrite the element names in the rows, and come back through the RowsOf functions. The OKMessage
// functions judge object and rows together, so the tests apply the rows before they ask for a
// message. The spread test takes one TaGauss through views, shape choices and commits, each step
// starting from what the former left.
class CalibrationRowsTest : public zorvik::test::SetupTest {};

TEST_F(CalibrationRowsTest, NumberOfSpeciesIsRoundedAndClamped) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN and 1e300 have no int
  // value and must be caught before the conversion.
  const std::pair<double, int> cases[] = {
      {0, 0},     {2.5, 2},   {3.5, 4},     {-1, 0},
      {100, 100}, {101, 100}, {1e300, 100}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& [typed, n] : cases) EXPECT_EQ(ClampNumSpecies(typed), n) << typed;
}

TEST_F(CalibrationRowsTest, ApplyRebuildsEveryFlagFromTheRows) {
  TCalibration cal;
  cal.Seta(2);
  cal.Setb(50);
  cal.UseElementCalibration[26] = true;  // not among the rows: cleared
  cal.ElementCalibration[26].a = 9;
  // A row holds the name, then b, a and c. Case and a trailing blank do not matter in a name, and
  // an unknown one becomes XX.
  std::vector<TCalibrationRow> rows{
      {"si", 1, 3, 0}, {"Qx", 1, 4, 0}, {"Si ", 2, 5, 1e-6}, {"H", 0, 0, 0}};
  ApplyCalibrationRows(cal, rows);
  EXPECT_EQ(rows[0].Element, "Si");
  EXPECT_EQ(rows[1].Element, "XX");
  // Silicon counts once although two rows name it, and XX does not count.
  EXPECT_EQ(cal.NumCalibration(), 2);
  EXPECT_FALSE(cal.UseElementCalibration[26]);
  EXPECT_EQ(cal.ElementCalibration[26].a, 2);
  EXPECT_EQ(cal.ElementCalibration[14].a, 5);
  EXPECT_EQ(cal.ElementCalibration[14].b, 2);
  EXPECT_EQ(cal.ElementCalibration[14].c, 1e-6);
  // a_1 is the inverse of a: 1/5 = 0.2.
  EXPECT_EQ(cal.ElementCalibration[14].a_1, 0.2);
  // a = 0 keeps the inverse copied from the default.
  EXPECT_EQ(cal.ElementCalibration[1].a, 0);
  EXPECT_EQ(cal.ElementCalibration[1].a_1, 0.5);

  const std::vector<TCalibrationRow> back = CalibrationRowsOf(cal);
  // The rows come back by atomic number, not in the typed order, and without the XX row.
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[0].Element, "H");
  EXPECT_EQ(back[1].Element, "Si");
  EXPECT_EQ(back[1].a, 5);

  EXPECT_EQ(CalibrationOKMessage(cal, rows),
            "The energy calibration is not valid:\r\nThe unknown element XX may not be used.");
  // Without the unknown element the check passes, although hydrogen has a = 0: only values below 0
  // are refused.
  rows.erase(rows.begin() + 1);
  EXPECT_EQ(CalibrationOKMessage(cal, rows), "");
  rows[1].a = -1;  // the later row of silicon, which wins
  ApplyCalibrationRows(cal, rows);
  EXPECT_EQ(CalibrationOKMessage(cal, rows),
            "The energy calibration is not valid:\r\nThe energy per channel for at least one ion "
            "species is below 0.");
}

TEST_F(CalibrationRowsTest, ResolutionRows) {
  TDetectorResolution res;
  res.SetFWHM(15);
  std::vector<TResolutionRow> rows{{"he", 20}, {"", 3}, {"He", 21}};
  ApplyResolutionRows(res, rows);
  EXPECT_EQ(rows[1].Element, "XX");
  EXPECT_EQ(res.NumResolution(), 1);
  EXPECT_EQ(res.ElementResolution[2].FWHM(), 21);
  // Hydrogen has no row and shows the default of 15.
  EXPECT_EQ(res.ElementResolution[1].FWHM(), 15);
  EXPECT_EQ(ResolutionOKMessage(res, rows), "The unknown element XX may not be used.");
  std::vector<TResolutionRow> negative{{"He", -1}};
  ApplyResolutionRows(res, negative);
  EXPECT_EQ(ResolutionOKMessage(res, negative),
            "The detector resolution for at least one ion species is below 0.\r\nThe detector "
            "resolution must be equal or above 0.");
  ASSERT_EQ(ResolutionRowsOf(res).size(), 1U);
  EXPECT_EQ(ResolutionRowsOf(res)[0].Element, "He");
}

TEST_F(CalibrationRowsTest, SpreadShapes) {
  TaGauss spread;
  // The factor is 1/sqrt(2 ln 2), which turns a half width at half maximum into a standard
  // deviation.
  spread.SetEqual(2 * 0.849321800292, 4 * 0.849321800292);  // 2 and 4 keV HWHM
  EXPECT_EQ(SpreadShapeOf(spread), SpreadShape_Asymmetric);
  const TSpreadView asym = SpreadViewOf(spread, SpreadShape_Asymmetric);
  EXPECT_TRUE(asym.UpVisible);
  EXPECT_NEAR(asym.Low, 2, 1e-9);
  EXPECT_NEAR(asym.Up, 4, 1e-9);
  ChooseSpreadShape(spread, SpreadShape_Asymmetric);
  EXPECT_NEAR(spread.HWHMup(), 4, 1e-9);
  ChooseSpreadShape(spread, SpreadShape_Gaussian);
  EXPECT_EQ(SpreadShapeOf(spread), SpreadShape_Gaussian);
  // The single Gaussian width is the sum of the two half widths, 2 + 4 = 6.
  EXPECT_NEAR(SpreadViewOf(spread, SpreadShape_Gaussian).Low, 6, 1e-9);
  EXPECT_FALSE(SpreadViewOf(spread, SpreadShape_Gaussian).UpVisible);
  EXPECT_TRUE(SpreadShapeEnabled(TStragglingShape::AsymmetricGaussian));
  EXPECT_FALSE(SpreadShapeEnabled(TStragglingShape::Gaussian));
  EXPECT_EQ(CommitSpreadUp(spread, 1), "");
  EXPECT_NEAR(spread.HWHMup(), 1, 1e-9);
  // A negative width returns a message and leaves the upper spread at 0.
  EXPECT_FALSE(CommitSpreadUp(spread, -1).empty());
  EXPECT_EQ(spread.sup, 0);
}

}  // namespace
