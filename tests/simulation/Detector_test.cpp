// Calibration, resolution, detector geometry and sensitivity.

#include "simulation/Detector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/MessageDlgX.h"
#include "tests/common/TestEnvironment.h"

namespace {

using ::testing::HasSubstr;

// Only elements whose flag is off are compared, with exact equality. A failed ASSERT leaves just
// this helper at the first mismatching Z, and the calling test goes on with its next line.
void ExpectUnflaggedCarry(const TCalibration& cal, double a, double a_1, double b, double c) {
  for (int z = 0; z <= MaxCalibrationZ; ++z) {
    if (cal.UseElementCalibration[z]) continue;
    const TCalibrationData& e = cal.ElementCalibration[z];
    ASSERT_EQ(e.a, a) << "Z " << z;
    ASSERT_EQ(e.a_1, a_1) << "Z " << z;
    ASSERT_EQ(e.b, b) << "Z " << z;
    ASSERT_EQ(e.c, c) << "Z " << z;
  }
}

TEST(Calibration, NewCalibrationIsLinearOneKeVPerChannelEverywhere) {
  TCalibration cal;
  EXPECT_EQ(cal.Geta(), 1);
  EXPECT_EQ(cal.Geta_1(), 1);
  EXPECT_EQ(cal.Getb(), 0);
  EXPECT_EQ(cal.Getc(), 0);
  ExpectUnflaggedCarry(cal, 1, 1, 0, 0);
  EXPECT_EQ(cal.NumCalibration(), 0);
  EXPECT_FALSE(cal.MultipleCalibration());
  EXPECT_FALSE(cal.NonLinearCalibration());
}

TEST(Calibration, DefaultReachesOnlyElementsWithoutTheirOwnCalibration) {
  TCalibration cal;
  cal.UseElementCalibration[6] = true;
  // The fields are written directly, so the slope and its reciprocal a_1 have to be set as a pair
  // here. Seta, by contrast, derives the reciprocal itself, as 2 giving 0.5 shows below.
  cal.ElementCalibration[6].a = 3;
  cal.ElementCalibration[6].a_1 = 1.0 / 3;
  cal.Seta(2);
  EXPECT_EQ(cal.Geta(), 2);
  EXPECT_EQ(cal.Geta_1(), 0.5);
  ExpectUnflaggedCarry(cal, 2, 0.5, 0, 0);
  EXPECT_EQ(cal.ElementCalibration[6].a, 3);
  // Min_a takes the default into account as well: of the default slope 2 and element 6 with 3, the
  // smaller is 2.
  EXPECT_EQ(cal.Min_a(), 2);
  EXPECT_EQ(cal.NumCalibration(), 1);
  EXPECT_TRUE(cal.MultipleCalibration());

  // A zero slope keeps the reciprocal instead of dividing by zero.
  cal.Seta(0);
  ExpectUnflaggedCarry(cal, 0, 0.5, 0, 0);
  EXPECT_EQ(cal.Geta_1(), 0.5);

  cal.Setb(-7);
  cal.Setc(0.001);
  ExpectUnflaggedCarry(cal, 0, 0.5, -7, 0.001);
  EXPECT_EQ(cal.ElementCalibration[6].b, 0);
  EXPECT_EQ(cal.ElementCalibration[6].c, 0);
  EXPECT_TRUE(cal.NonLinearCalibration());

  // A flagged element equal to the default is no multiple calibration, and
  // a flagged element with a smaller slope sets Min_a.
  TCalibration same;
  same.Seta(2);
  // Flagged only after Seta(2), so element 14 already carries the default slope. Flagging it
  // before would have kept the 2 out and made it differ.
  same.UseElementCalibration[14] = true;
  EXPECT_FALSE(same.MultipleCalibration());
  same.ElementCalibration[14].a = 0.5;
  EXPECT_EQ(same.Min_a(), 0.5);
}

TEST(Calibration, NonLinearLooksAtEveryElementFlaggedOrNot) {
  TCalibration cal;
  cal.UseElementCalibration[20] = true;
  cal.Setc(0.5);  // not applied to Z 20
  cal.UseElementCalibration[20] = false;
  cal.Setc(0);  // element 20 is now unflagged and still carries c = 0 ...
  EXPECT_FALSE(cal.NonLinearCalibration());
  cal.ElementCalibration[30].c = 1e-9;  // ... but an unflagged element with c != 0 counts
  EXPECT_TRUE(cal.NonLinearCalibration());
}

TEST(Calibration, SetEqualCopiesEverythingAndResetClears) {
  TCalibration cal;
  cal.Seta(4);
  cal.Setb(3);
  cal.UseElementCalibration[2] = true;
  // The values follow the order a, b, c, a_1, so the reciprocal 0.2 of the slope 5 comes last and
  // 7 is the quadratic term.
  cal.ElementCalibration[2] = {5, 6, 7, 0.2};
  TCalibration copy(&cal);
  EXPECT_EQ(copy.Geta(), 4);
  EXPECT_EQ(copy.Geta_1(), 0.25);
  EXPECT_EQ(copy.Getb(), 3);
  EXPECT_TRUE(copy.UseElementCalibration[2]);
  EXPECT_EQ(copy.ElementCalibration[2].c, 7);
  EXPECT_EQ(copy.ElementCalibration[2].a_1, 0.2);
  // A null source is ignored and leaves the copy as it was.
  copy.SetEqual(nullptr);
  EXPECT_EQ(copy.Geta(), 4);
  copy.Reset();
  EXPECT_EQ(copy.NumCalibration(), 0);
  // Reset has cleared the flag of element 2, so the helper skips no element now, and the old
  // values 5, 6, 7 and 0.2 would show up here.
  ExpectUnflaggedCarry(copy, 1, 1, 0, 0);
}

TEST(Resolution, FWHMAndVarianceStayConsistent) {
  TDetectorResolution res;
  EXPECT_EQ(res.GetFWHM(), 15);
  // The variance is (FWHM / 2.354820045031) squared: 15 keV gives a sigma of about 6.37 and so
  // about 40.58.
  EXPECT_DOUBLE_EQ(res.GetSigma2(), 40.575798024997496);
  for (const TResolution& e : res.ElementResolution)
    ASSERT_DOUBLE_EQ(e.Sigma2(), 40.575798024997496);

  // A single resolution starts at zero; the 15 keV above are the default that the detector hands
  // to its elements.
  TResolution r;
  EXPECT_EQ(r.FWHM(), 0);
  EXPECT_EQ(r.Sigma2(), 0);
  // A negative variance is stored unchanged, but its width reads as 0 rather than as the root of a
  // negative number.
  r.SetSigma2(-1);
  EXPECT_EQ(r.FWHM(), 0);
  EXPECT_EQ(r.Sigma2(), -1);
  r.SetSigma2(4);
  EXPECT_DOUBLE_EQ(r.FWHM(), 2 * 2.354820045031);
  r.SetFWHM(2.354820045031);
  EXPECT_NEAR(r.Sigma2(), 1, 1e-12);
}

TEST(Resolution, ElementResolutionsAndTheirRange) {
  TDetectorResolution res;
  res.UseElementResolution[2] = true;
  res.ElementResolution[2].SetFWHM(25);
  res.UseElementResolution[3] = true;
  res.ElementResolution[3].SetFWHM(8);
  res.SetFWHM(12);
  EXPECT_EQ(res.ElementResolution[1].FWHM(), 12);
  EXPECT_EQ(res.ElementResolution[2].FWHM(), 25);
  // The range spans the default and the flagged elements: 12, 25 and 8 give 8 and 25.
  EXPECT_EQ(res.MinResolution(), 8);
  EXPECT_EQ(res.MaxResolution(), 25);
  EXPECT_EQ(res.NumResolution(), 2);
  // The variance setter obeys the flags just as SetFWHM does: sigma 3 reaches element 50 as a
  // width of about 7.06, while element 3 keeps its 8.
  res.SetSigma2(9);
  EXPECT_DOUBLE_EQ(res.ElementResolution[50].FWHM(), 3 * 2.354820045031);
  EXPECT_EQ(res.ElementResolution[3].FWHM(), 8);

  TDetectorResolution copy(&res);
  EXPECT_EQ(copy.NumResolution(), 2);
  EXPECT_EQ(copy.ElementResolution[2].FWHM(), 25);
  EXPECT_EQ(copy.GetSigma2(), 9);
  copy.Reset();
  EXPECT_EQ(copy.NumResolution(), 0);
  EXPECT_EQ(copy.MaxResolution(), 15);
  EXPECT_EQ(copy.ElementResolution[2].FWHM(), 15);
}

TEST(DetectorGeometry, ResetShapesAndCopy) {
  TDetectorGeometry g;
  EXPECT_EQ(g.BeamShape, 1);
  EXPECT_EQ(g.ApertureShape, 1);
  EXPECT_EQ(g.Distance, 0);
  g.BeamWidth = 2;
  g.ApertureShape = 0;
  g.Distance = 50;
  TDetectorGeometry copy(&g);
  EXPECT_EQ(copy.BeamWidth, 2);
  EXPECT_EQ(copy.ApertureShape, 0);
  copy.SetEqual(nullptr);
  EXPECT_EQ(copy.Distance, 50);
  copy.Reset();
  EXPECT_EQ(copy.BeamWidth, 0);
  EXPECT_EQ(copy.ApertureShape, 1);
  // Codes other than 0 and 1, negative ones included, have a name too, so a caller gets a text for
  // them.
  const std::pair<int, const char*> names[] = {
      {0, "Circular"}, {1, "Rectangular"}, {2, "Unknown"}, {-1, "Unknown"}};
  for (const auto& [shape, name] : names) EXPECT_EQ(TDetectorGeometry::ShapeName(shape), name);
}

TEST(Sensitivity, InterpolatesInsideTheTableAndIsOneOutside) {
  TSensitivity s;
  // An empty table gives the factor 1, which leaves counts unchanged.
  EXPECT_EQ(s.Sensitivity(1234), 1);
  ASSERT_TRUE(s.AddPoint(1000, 0.5));
  ASSERT_TRUE(s.AddPoint(2000, 1.0));
  ASSERT_TRUE(s.AddPoint(2000, 0.8));  // a step: equal energies
  ASSERT_TRUE(s.AddPoint(3000, 0.2));
  // Both end points belong to the table, and 1 keV beyond them the factor is 1 again. At 2500 the
  // upper point of the step counts: halfway between 0.8 and 0.2 is 0.5, where the lower point
  // would have given 0.6.
  const std::pair<double, double> cases[] = {{1500, 0.75}, {999, 1},    {3001, 1},
                                             {1000, 0.5},  {2500, 0.5}, {3000, 0.2}};
  for (const auto& [e, expected] : cases) EXPECT_DOUBLE_EQ(s.Sensitivity(e), expected) << e;

  TSensitivity one;
  one.AddPoint(500, 0.3);
  EXPECT_EQ(one.Sensitivity(500), 0.3);
  EXPECT_EQ(one.Sensitivity(501), 1);
}

TEST(Sensitivity, CapacityOfAThousandPoints) {
  TSensitivity s;
  for (int i = 1; i <= 998; ++i) ASSERT_TRUE(s.AddPoint(i, 1));
  const std::vector<double> e{1001, 1002, 1003, 1004, 1005};
  const std::vector<double> v{0.1, 0.2, 0.3, 0.4, 0.5};
  // Two places are left after 998 points, so 1001 and 1002 go in before the call returns false. A
  // false result therefore does not mean an unchanged table.
  EXPECT_FALSE(s.AddArray(e, v));
  EXPECT_EQ(s.NumPoints(), 1000);
  // The arrays count from 1, so index 1000 is the last point and 999 the first one taken from the
  // array.
  EXPECT_EQ(s.E[1000], 1002);
  EXPECT_EQ(s.S[999], 0.1);
  EXPECT_FALSE(s.AddPoint(2000, 1));

  TSensitivity t;
  EXPECT_TRUE(t.AddArray({}, {}));
  // The shorter array decides.
  EXPECT_TRUE(t.AddArray(e, std::vector<double>{0.9, 0.8}));
  EXPECT_EQ(t.NumPoints(), 2);
  t.FileName = "x";
  TSensitivity copy(&t);
  EXPECT_EQ(copy.NumPoints(), 2);
  EXPECT_EQ(copy.S[2], 0.8);
  EXPECT_EQ(copy.FileName, "x");
  copy.Reset();
  EXPECT_EQ(copy.NumPoints(), 0);
  EXPECT_EQ(copy.FileName, "");
}

class SensitivityFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // ReadData reports through this global object, so it has to exist before a test body runs.
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
  }
  void TearDown() override { MessageDlgXFinalization(); }
  zorvik::test::TTestFolder Folder{"sens"};
};

TEST_F(SensitivityFile, ReadsSortsAndStopsAtTheCapacity) {
  const std::string name = Folder.Dir() + "big.dat";
  {
    // The inner block closes the stream, which writes out buffered lines before ReadData opens the
    // file.
    std::ofstream f(name);
    // Neither heading line may become a point, which the exact count and the lowest energy below
    // would reveal.
    f << "Detector efficiency\nE (keV)  S\n";
    // Descending energies, so that the read table must be sorted.
    for (int i = 1200; i >= 1; --i) f << i * 10 << " " << i * 0.0005 << "\n";
  }
  TSensitivity s;
  // Reaching the capacity still counts as success: the 200 surplus lines are dropped, and only the
  // message tells of it.
  EXPECT_TRUE(s.ReadData(name));
  EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr("too many data points"));
  ASSERT_EQ(s.NumPoints(), 1000);
  EXPECT_EQ(s.FileName, name);
  // The first 1000 lines are 12000 down to 2010 keV.
  EXPECT_EQ(s.E[1], 2010);
  EXPECT_EQ(s.E[1000], 12000);
  EXPECT_DOUBLE_EQ(s.S[1], 201 * 0.0005);
  for (int i = 2; i <= 1000; ++i) ASSERT_LT(s.E[i - 1], s.E[i]);
  // Halfway between the points at 2010 and 2020 keV, so the value is 0.10075. Interpolation relies
  // on the ascending order checked above.
  EXPECT_DOUBLE_EQ(s.Sensitivity(2015), 201.5 * 0.0005);
}

TEST_F(SensitivityFile, AMissingFileLeavesNoPointsButKeepsTheName) {
  TSensitivity s;
  // This earlier point shows that a failed read empties the table instead of keeping the old data.
  s.AddPoint(1, 1);
  const std::string name = Folder.Dir() + "missing.dat";
  EXPECT_FALSE(s.ReadData(name));
  EXPECT_EQ(s.NumPoints(), 0);
  EXPECT_EQ(s.FileName, name);
  EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr("The file could not be opened."));
}

}  // namespace
