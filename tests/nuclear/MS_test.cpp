/*
 * Checks the multiple-scattering formulas of TMSData and the table computed from them. The first
 * tests call the static formulas directly and compare them with known numbers, limits and
 * hand-worked cases. The fixture tests then send a table through a file: written, read into a
 * TMSData object, looked up in both directions, and damaged, shortened or left out to see which
 * fallback and which message result. The last test goes through the global MSData, which exists
 * between MSInitialization and MSFinalization. The data arrays are read from index 1 up to
 * NumPoints.
 */
#include "physics/nuclear/MS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/MessageCapture.h"
#include "core/StringUtils.h"
#include "tests/common/NoMessageObject.h"
#include "tests/nuclear/StoppingTestSupport.h"

namespace {

using zorvik::test::DataFileTest;

// Equals e^0.329 * Tau^0.573, the reference for the Szilagyi width above the table. At Tau = 10000
// the exponent is 0.573 * 9.2103 + 0.329 = 5.6065, which gives about 272.2.
double PowerLaw(double Tau) { return std::exp(0.573 * std::log(Tau) + 0.329); }

TEST(MSFormulasTest, ShapeExponentsAtTheirLimits) {
  struct Case {
    const char* Name;
    double (*Nu)(double);
    double Tau, Expected, Tolerance;
  } cases[] = {
      {"Szilagyi below the range", TMSData::Nu_Szilagyi, 9.9e-7, 0.5466, 0},
      {"Szilagyi at 1e-6", TMSData::Nu_Szilagyi, 1e-6, 0.5465, 5e-5},
      {"Szilagyi at 2000", TMSData::Nu_Szilagyi, 2000, 1.7272, 5e-5},
      {"Szilagyi above 2000", TMSData::Nu_Szilagyi, 2000.0001, 1.745, 0},
      {"Amsel below the range", TMSData::Nu_Amsel, 9.9e-7, 0.6263983, 0},
      {"Amsel at 1", TMSData::Nu_Amsel, 1, 1.15692, 5e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A tolerance of 0 marks the cases outside the fitted range, where a fixed constant must come
    // back bit for bit; inside the range the value is computed and compared with a rounded number.
    if (c.Tolerance == 0)
      EXPECT_EQ(c.Nu(c.Tau), c.Expected);
    else
      EXPECT_NEAR(c.Nu(c.Tau), c.Expected, c.Tolerance);
  }
  EXPECT_EQ(TMSData::Nu(TMSModel::Szilagyi, 5), TMSData::Nu_Szilagyi(5));
  EXPECT_EQ(TMSData::Nu(TMSModel::Amsel, 5), TMSData::Nu_Amsel(5));
  // An unknown model yields 0 and not the exponent of one of the two real models.
  EXPECT_EQ(TMSData::Nu(TMSModel::Unknown, 5), 0);
}

TEST(MSFormulasTest, ClosedHalfWidths) {
  EXPECT_NEAR(TMSData::DeltaPhi_Szilagyi_Full(1), 0.740424, 5e-7);
  EXPECT_NEAR(TMSData::DeltaPhi_Amsel_Full(1), 0.754741, 5e-7);
  EXPECT_NEAR(TMSData::DeltaPhi_Szilagyi_Full(10000), 272.197, 5e-4);
  // At 10000 the closed Szilagyi form has already gone over to the power law, whereas at 1 it
  // gives 0.740 and the power law 1.39.
  EXPECT_DOUBLE_EQ(TMSData::DeltaPhi_Szilagyi_Full(10000), PowerLaw(10000));
  // Just below 1e-6, the lower end of the range, both widths are cut to exactly 0.
  EXPECT_EQ(TMSData::DeltaPhi_Szilagyi_Full(9.9e-7), 0);
  EXPECT_EQ(TMSData::DeltaPhi_Amsel_Full(9.9e-7), 0);
  // The poles of the Amsel formulas lie inside the range; their limits are finite.
  EXPECT_TRUE(std::isfinite(TMSData::Nu_Amsel(std::exp(-10.15170572833))));
  EXPECT_TRUE(std::isfinite(TMSData::DeltaPhi_Amsel_Full(std::exp(-13.058744396900998))));
}

TEST(MSFormulasTest, CombiningWidths) {
  const double nu = 1.3;
  // With r as the second argument over the first, a zero in either place would make the general
  // formula divide by zero, so these two lines pin the limits: the second width over (nu +
  // 1)^(1/nu), and the first width unchanged.
  EXPECT_DOUBLE_EQ(TMSData::ScalingFactor(0, 2, nu), 2 / std::pow(nu + 1, 1 / nu));
  EXPECT_DOUBLE_EQ(TMSData::ScalingFactor(2, 0, nu), 2);
  // r = -3 < -1: |(|-2|^3 + 1) / (-3 * 3)|^(1/2) = 1.
  EXPECT_DOUBLE_EQ(TMSData::ScalingFactor(1, -3, 2), 1);
  // r = 1: |(2^3 - 1) / 3|^(1/2).
  EXPECT_DOUBLE_EQ(TMSData::ScalingFactor(1, 1, 2), std::sqrt(7.0 / 3.0));
  // Widths add as (a^nu + b^nu)^(1/nu); with nu = 2 this is the 3-4-5 triangle.
  EXPECT_DOUBLE_EQ(TMSData::AddPhi(3, 4, 2), 5);
  // Same form as the scaling factor for a zero first width, with nu taken from the chosen model at
  // tau = 1.
  EXPECT_DOUBLE_EQ(TMSData::DeltaEpsilon(TMSModel::Szilagyi, 2, 1),
                   2 / std::pow(TMSData::Nu_Szilagyi(1) + 1, 1 / TMSData::Nu_Szilagyi(1)));
  EXPECT_DOUBLE_EQ(TMSData::DeltaEpsilon(TMSModel::Amsel, 2, 1),
                   2 / std::pow(TMSData::Nu_Amsel(1) + 1, 1 / TMSData::Nu_Amsel(1)));
  EXPECT_DOUBLE_EQ(TMSData::m(1), 2.0887);
  EXPECT_DOUBLE_EQ(TMSData::m(1e-6), 4.500535537125);
}

// Gives each test its own temporary folder and a Table that holds no file data until the test
// reads some. The count of message boxes comes from the base class and shows whether a failure was
// reported.
class MSTableTest : public DataFileTest {
 protected:
  std::string TableFile() const { return Temp.File("MS_Tau_DPhi.dat"); }
  // Writes the table and loads it into Table.
  void WriteAndRead() {
    // A failing ASSERT leaves only this helper, not the calling test, which would then carry on
    // with a table that was not loaded.
    ASSERT_TRUE(TMSData::WriteDataFile(TableFile()));
    ASSERT_TRUE(Table.ReadDataFile(TableFile()));
    ASSERT_EQ(NumberOfBoxes(), 0);
  }
  TMSData Table;
};

TEST_F(MSTableTest, WrittenTableReadsBackIdentically) {
  WriteAndRead();
  // Binary mode keeps the carriage returns, which the line check below needs; getline removes just
  // the line feed.
  std::ifstream f(TableFile(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  double tau = 1e-6;
  while (std::getline(lines, line)) {
    ++n;
    // Stops before a surplus line could index past the end of the arrays.
    ASSERT_LE(n, TMSData::NumPoints);
    ASSERT_EQ(line.back(), '\r') << "line " << n;
    // Three 23-character fields separated by one blank; each value read
    // back prints as it was written.
    const std::string expected = FormatReal23(Table.TauData[n]) + " " +
                                 FormatReal23(Table.DeltaPhiData_Szilagyi[n]) + " " +
                                 FormatReal23(Table.DeltaPhiData_Amsel[n]) + "\r";
    ASSERT_EQ(line, expected) << "line " << n;
    // The tolerance is relative because tau spans about 22 decades; an absolute one would be
    // meaningless at one end.
    ASSERT_NEAR(Table.TauData[n], tau, 1e-14 * tau);
    ASSERT_NEAR(Table.DeltaPhiData_Szilagyi[n], TMSData::DeltaPhi_Szilagyi_Full(tau),
                1e-14 * TMSData::DeltaPhi_Szilagyi_Full(tau));
    ASSERT_NEAR(Table.DeltaPhiData_Amsel[n], TMSData::DeltaPhi_Amsel_Full(tau),
                1e-14 * TMSData::DeltaPhi_Amsel_Full(tau));
    // Point n lies at 1e-6 * 1.025^(n-1), so point 2048 is at about 8.9485e15, the value checked
    // after the loop.
    tau *= 1.025;
  }
  EXPECT_EQ(n, TMSData::NumPoints);
  EXPECT_NEAR(Table.TauData[TMSData::NumPoints], 8.9485e15, 0.0001e15);
}

TEST_F(MSTableTest, LookUpsAndInverses) {
  WriteAndRead();
  const int last = TMSData::NumPoints;
  // At a grid point the interpolation must return the stored value itself, hence exact equality;
  // 2047 is the lower end of the last interval.
  for (int i : {1, 2, 100, 1000, 2047}) {
    EXPECT_EQ(Table.DeltaPhi_Szilagyi(Table.TauData[i]), Table.DeltaPhiData_Szilagyi[i]) << i;
    EXPECT_EQ(Table.DeltaPhi_Amsel(Table.TauData[i]), Table.DeltaPhiData_Amsel[i]) << i;
  }
  // The last point closes the table and is held to equality within rounding only.
  EXPECT_DOUBLE_EQ(Table.DeltaPhi_Szilagyi(Table.TauData[last]), Table.DeltaPhiData_Szilagyi[last]);
  EXPECT_EQ(Table.DeltaPhi_Szilagyi(1e-7), 0);
  EXPECT_EQ(Table.DeltaPhi_Amsel(0), 0);
  EXPECT_EQ(Table.Tau_Szilagyi(0), 0);
  // Above the table: the power law, and for Amsel the closed form.
  EXPECT_DOUBLE_EQ(Table.DeltaPhi_Szilagyi(1e16), PowerLaw(1e16));
  EXPECT_DOUBLE_EQ(Table.DeltaPhi_Amsel(1e16), TMSData::DeltaPhi_Amsel_Full(1e16));
  // Between two points the interpolation lies between their values.
  const double mid = 0.5 * (Table.TauData[500] + Table.TauData[501]);
  EXPECT_GT(Table.DeltaPhi(TMSModel::Szilagyi, mid), Table.DeltaPhiData_Szilagyi[500]);
  EXPECT_LT(Table.DeltaPhi(TMSModel::Szilagyi, mid), Table.DeltaPhiData_Szilagyi[501]);
  EXPECT_EQ(Table.DeltaPhi(TMSModel::Unknown, mid), 0);
  EXPECT_EQ(Table.Tau(TMSModel::Unknown, 1), 0);

  // Round trips through the table stay within the interpolation error.
  for (double tau : {3e-6, 1e-3, 0.7, 42.0, 1999.0, 2500.0, 1e9}) {
    SCOPED_TRACE(tau);
    EXPECT_NEAR(Table.Tau(TMSModel::Szilagyi, Table.DeltaPhi(TMSModel::Szilagyi, tau)), tau,
                2e-4 * tau);
    EXPECT_NEAR(Table.Tau(TMSModel::Amsel, Table.DeltaPhi(TMSModel::Amsel, tau)), tau, 2e-4 * tau);
  }
  // Above the table the inverse power laws apply.
  const double big = 2 * PowerLaw(Table.TauData[last]);
  // 1.74520069808 is 1 / 0.573, so this solves the power law for tau.
  EXPECT_DOUBLE_EQ(Table.Tau_Szilagyi(big), std::exp((std::log(big) - 0.329) * 1.74520069808));
  // Amsel widths are smaller than the power law by a factor of 1.025, which the inverse has to put
  // back first.
  EXPECT_DOUBLE_EQ(Table.Tau_Amsel(big), std::exp((std::log(1.025 * big) - 0.329) * 1.74520069808));
}

TEST_F(MSTableTest, CorruptThirdLineKeepsTheFirstTwoPoints) {
  std::string text;
  double tau = 1e-6;
  for (int i = 1; i <= TMSData::NumPoints; ++i) {
    text += (i == 3 ? std::string("word") : FormatReal23(tau)) + " " +
            FormatReal23(TMSData::DeltaPhi_Szilagyi_Full(tau)) + " " +
            FormatReal23(TMSData::DeltaPhi_Amsel_Full(tau)) + "\r\n";
    tau *= 1.025;
  }
  Temp.Write("MS_Tau_DPhi.dat", text);
  EXPECT_FALSE(Table.ReadDataFile(TableFile()));
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Title, "Unable to read file");
  EXPECT_EQ(LastBox().Text, "Unable to read file \"" + TableFile() + "\".\r\nThe file is corrupt.");
  EXPECT_NEAR(Table.TauData[2], 1.025e-6, 1e-20);
  EXPECT_GT(Table.DeltaPhiData_Amsel[2], 0);
  // Nothing of the bad line is kept: its Szilagyi width was readable, yet it stays 0 like its tau.
  EXPECT_EQ(Table.TauData[3], 0);
  EXPECT_EQ(Table.DeltaPhiData_Szilagyi[3], 0);
}

TEST_F(MSTableTest, ShortFileCountsAsCorrupt) {
  // Both lines are well formed, so the missing points alone make the file corrupt.
  Temp.Write("MS_Tau_DPhi.dat", "1e-6 0.1 0.2\r\n1.025e-6 0.11 0.21\r\n");
  EXPECT_FALSE(Table.ReadDataFile(TableFile()));
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_NE(LastBox().Text.find("The file is corrupt."), std::string::npos);
  // The points not read stay 0, so every positive tau lies above the table.
  EXPECT_EQ(Table.DeltaPhi_Szilagyi(1), PowerLaw(1));
}

TEST_F(MSTableTest, MissingFileFallsBackToTheClosedForms) {
  // This constructor takes a folder, appends the table's name and tries to load at once, so the
  // failure is already reported on the next lines.
  TMSData data(Temp.Dir());
  EXPECT_EQ(data.FileName, TableFile());
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Text,
            "Unable to read file \"" + TableFile() + "\".\r\nThe file could not be opened.");
  for (double tau : {1e-6, 1.0, 1e4}) {
    // Without a table the Szilagyi width is the plain power law even at small tau, not
    // DeltaPhi_Szilagyi_Full: at tau = 1 it gives 1.39 and not 0.740. Amsel does use its full
    // closed form.
    EXPECT_DOUBLE_EQ(data.DeltaPhi_Szilagyi(tau), PowerLaw(tau));
    EXPECT_DOUBLE_EQ(data.DeltaPhi_Amsel(tau), TMSData::DeltaPhi_Amsel_Full(tau));
    EXPECT_NEAR(data.Tau_Szilagyi(PowerLaw(tau)), tau, 1e-9 * tau);
  }
}

// Without the program's message object, as on a plain model on a worker,
// a missing table still falls back to the closed forms, and its failure
// reaches the capture of the thread.
TEST_F(MSTableTest, WithoutTheMessageObjectTheCaptureTakesTheFailure) {
  const zorvik::test::TNoMessageObject none;
  TMessageCapture capture;
  TMSData data(Temp.Dir());
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].Text,
            "Unable to read file \"" + TableFile() + "\".\r\nThe file could not be opened.");
  EXPECT_DOUBLE_EQ(data.DeltaPhi_Szilagyi(1.0), PowerLaw(1.0));
  // A failed write goes to the same capture, which adds to its list and so holds two messages.
  EXPECT_FALSE(TMSData::WriteDataFile(Temp.File("missing-folder/MS_Tau_DPhi.dat")));
  EXPECT_EQ(capture.Messages().size(), 2u);
}

TEST_F(MSTableTest, UnwritableFileIsReported) {
  // The parent folder does not exist, and writing must not create it.
  const std::string name = Temp.File("missing-folder/MS_Tau_DPhi.dat");
  EXPECT_FALSE(TMSData::WriteDataFile(name));
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Title, "Unable to write file");
  EXPECT_EQ(LastBox().Text,
            "Unable to write file \"" + name + "\".\r\nThe file could not be opened.");
}

TEST_F(MSTableTest, NuListingHasTheGridAndBothExponents) {
  ASSERT_TRUE(TMSData::WriteNuFile(Temp.File("nu.dat")));
  // The listing has the three-column layout of the table, so the same reader loads it; the
  // exponents then sit in the arrays meant for widths.
  TMSData listing;
  ASSERT_TRUE(listing.ReadDataFile(Temp.File("nu.dat")));
  for (int i : {1, 1024, 2048}) {
    const double tau = listing.TauData[i];
    EXPECT_NEAR(listing.DeltaPhiData_Szilagyi[i], TMSData::Nu_Szilagyi(tau), 1e-13);
    EXPECT_NEAR(listing.DeltaPhiData_Amsel[i], TMSData::Nu_Amsel(tau), 1e-13);
  }
}

TEST_F(DataFileTest, InstalledTableLoadsAtStartUp) {
  // The path has to be set before MSInitialization, which loads the table from it.
  Path->AtomDataPath = zorvik::test::kInstalledAtom;
  MSInitialization();
  ASSERT_NE(MSData, nullptr);
  EXPECT_EQ(NumberOfBoxes(), 0);
  // tau = 1 lies between two points of the table.
  EXPECT_NEAR(MSData->DeltaPhi_Szilagyi(1), 0.740424, 5e-5);
  EXPECT_NEAR(MSData->DeltaPhi_Amsel(1), 0.754741, 5e-5);
  EXPECT_EQ(MSData->DeltaPhi_Szilagyi(MSData->TauData[100]), MSData->DeltaPhiData_Szilagyi[100]);
  MSFinalization();
  EXPECT_EQ(MSData, nullptr);
}

}  // namespace
