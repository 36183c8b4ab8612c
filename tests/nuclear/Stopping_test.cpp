/*
 * Runs the readers of TStopData and the list class TListOfStops on data files of known content and
 * compares what they store and report. A test puts files into its temporary folder, or lets a
 * recording creator write them during the reading, then builds a TStopData for one projectile and
 * target and reads with a TCalc from Settings. The results are the data fields, the recorded
 * creator calls and the message boxes. Files must be in place before the reading, and the boxes
 * add up over a test, so their number is checked for the whole run of steps.
 */
#include "physics/nuclear/Stopping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageCapture.h"
#include "tests/common/NoMessageObject.h"
#include "tests/nuclear/StoppingTestSupport.h"

namespace {

using zorvik::test::DataFileTest;

// Nuclear model 1, the default, makes the readers of generated tables add the Sn column to Se, and
// 0 leaves it out. Tests that pass one argument therefore expect sums, such as 10 + 1 = 11.
TCalc Settings(int ElectronicModel, int NuclearModel = 1) {
  TCalc calc;
  // By stored number, numbers that name no model included.
  calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(ElectronicModel);
  calc.NuclearStoppingModel = static_cast<TNuclearStoppingModel>(NuclearModel);
  return calc;
}

// One call of a creator, recorded before the creator decides on success, so that failed creations
// count too.
struct CreatorCall {
  std::string Kind;
  int Z1;
  double M1;
  int Z2;
};

// Stopping-data folder in a temporary folder, with creators that record their
// calls and write the table that Content gives for the file name.
class StoppingDataTest : public DataFileTest {
 protected:
  // The base class must go first: it clears the creators and keeps the former ones for TearDown.
  // Creators registered before it would be wiped and then put back at the end, still pointing to a
  // fixture that is gone.
  void SetUp() override {
    DataFileTest::SetUp();
    // Makes one creator per model from its label and its file name function. The file lands under
    // the name that the reader looks for only if both derive it from the same Z1, M1 and Z2.
    auto creator = [this](const char* Kind, std::string (*Name)(int, double, int)) {
      return [this, Kind, Name](int Z1, double M1, int Z2) {
        Calls.push_back({Kind, Z1, M1, Z2});
        if (!CreatorResult) return false;
        Temp.Write(Name(Z1, M1, Z2), Content);
        return true;
      };
    };
    // The position in this list decides which model a creator serves. The labels let
    // GeneratedTablesAreCreatedAndRead notice a creator in the wrong place.
    SetStoppingFileCreators(
        {creator("ZB", ZBStoppingFileName), creator("KKKNS", KKKNSStoppingFileName),
         creator("SRIM2003", SRIM2003StoppingFileName), creator("DPASS", DPASSStoppingFileName)});
  }

  // Header lines of text, then lines "E Se Sn" for E = 1, 2, ... Points.
  static std::string Table(int HeaderLines, int Points, double Se = 10, double Sn = 1) {
    // Se grows with E while Sn stays constant, so results are easy to predict: with the defaults
    // the sum at E = i is 10 i + 1 and its slope is 10. The third line reads "3 30.000000
    // 1.000000".
    std::string text;
    for (int i = 0; i < HeaderLines; ++i) text += "Header line " + std::to_string(i + 1) + "\r\n";
    for (int i = 1; i <= Points; ++i)
      text += std::to_string(i) + " " + std::to_string(Se * i) + " " + std::to_string(Sn) + "\r\n";
    return text;
  }

  std::vector<CreatorCall> Calls;
  // Without header lines this suits the ZB and KKKNS readers. Tests of the SRIM2003 and DPASS
  // readers must set a table with the header these skip.
  std::string Content = Table(0, 3);
  // False makes the creators fail without writing a file.
  bool CreatorResult = true;
};

// Charge 0 is enough for success, whatever the mass and even if the model reads files otherwise.
// The range from 0 to infinity means that such a projectile sets no energy limit.
TEST_F(StoppingDataTest, NeutronsAndPhotonsNeedNoTable) {
  for (int model : {0, 1, 2, 3, 4, 7}) {
    for (double mass : {1.0087, 0.0}) {
      TStopData data(0, mass, 14);
      EXPECT_TRUE(data.ReadData(Settings(model))) << model;
      EXPECT_EQ(data.NumXY, 0);
      EXPECT_TRUE(data.StoppingXY_E.empty());
      EXPECT_EQ(data.EMin(), 0);
      EXPECT_EQ(data.EMax(), std::numeric_limits<double>::infinity());
    }
  }
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(NumberOfBoxes(), 0);
}

// These readings fail silently: neither a creator nor a message box is involved, so a caller
// learns of the failure from the return value alone.
TEST_F(StoppingDataTest, PairsWithoutDataOrModelsWithoutReader) {
  EXPECT_FALSE(TStopData(-1, 1, 14).ReadData(Settings(1)));
  EXPECT_FALSE(TStopData(1, 1, 0).ReadData(Settings(1)));
  for (int model : {5, 6, 8, -1}) EXPECT_FALSE(TStopData(1, 1, 14).ReadData(Settings(model)));
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(NumberOfBoxes(), 0);
}

// The helium file serves Z1 = 2 only; lithium and carbon projectiles take the hydrogen
// coefficients of the target. In the fixtures the numbers tell the record and the position, so
// 14.03 is the third coefficient of silicon.
TEST_F(StoppingDataTest, AndersenZieglerCoefficients) {
  Temp.CopyFixture("STOPH.DAT");
  Temp.CopyFixture("STOPHE.DAT");
  struct Case {
    int Z1, Z2;
    const char* File;
    std::vector<double> A;  // A1..A12
  } cases[] = {
      // The silicon record continues on a second line.
      {1,
       14,
       "STOPH.DAT",
       {14.01, 14.02, 14.03, 14.04, 14.05, 14.06, 14.07, 14.08, 14.09, 14.10, 14.11, 14.12}},
      {3, 6, "STOPH.DAT", {6.01, 6.02, 6.03, 6.04, 6.05, 6.06, 6.07, 6.08, 6.09, 6.10, 6.11, 6.12}},
      {6,
       79,
       "STOPH.DAT",
       {79.01, 79.02, 79.03, 79.04, 79.05, 79.06, 79.07, 79.08, 79.09, 79.10, 79.11, 79.12}},
      // Helium: five coefficients per record.
      {2, 14, "STOPHE.DAT", {2.1, 2.2, 2.3, 2.4, 2.5, 0, 0, 0, 0, 0, 0, 0}},
      {2, 79, "STOPHE.DAT", {7.1, 7.2, 7.3, 7.4, 7.5, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Z1) + " in " + std::to_string(c.Z2));
    TStopData data(c.Z1, 2.0 * c.Z1, c.Z2);
    ASSERT_TRUE(data.ReadData(Settings(0)));
    EXPECT_EQ(data.FileName, c.File);
    // A_AZ counts from 1 and the expected list from 0. For helium the places 6 to 12 must be 0,
    // because its records have five numbers only.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(data.A_AZ[k], c.A[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(data.NumXY, 0);
  }
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(StoppingDataTest, AndersenZieglerFailures) {
  const std::string name = Temp.File("STOPH.DAT");
  TStopData missing(1, 1, 14);
  EXPECT_FALSE(missing.ReadData_AZ());
  EXPECT_EQ(LastBox().Text,
            "Unable to read file \"" + name + "\".\r\nThe file could not be opened.");

  // No record for oxygen: the element must not get the last record's coefficients.
  Temp.CopyFixture("STOPH.DAT");
  TStopData oxygen(1, 1, 8);
  EXPECT_FALSE(oxygen.ReadData_AZ());
  EXPECT_EQ(LastBox().Title, "Unable to read file");
  EXPECT_EQ(LastBox().Text, "Unable to read file \"" + name +
                                "\".\r\nThe file holds no coefficients for the element with "
                                "atomic number 8.");

  // The carbon record asked for is complete. The hydrogen record before it has 3 of its 12
  // coefficients, and that alone must make the reading fail.
  Temp.Write("STOPH.DAT", "H    1 1.0 2.0 3.0\r\nC    6 1 2 3 4 5 6 7 8 9 10 11 12\r\n");
  TStopData corrupt(1, 1, 6);
  EXPECT_FALSE(corrupt.ReadData_AZ());
  EXPECT_EQ(LastBox().Text, "Unable to read file \"" + name + "\".\r\nThe file is corrupt.");
  EXPECT_EQ(NumberOfBoxes(), 3);
}

// One generated table: the model and pair that ask for it, the file and creator expected, the
// header lines its reader skips and the factor it applies to the stopping powers.
struct TableCase {
  int Model;
  int Z1;
  double M1;
  int Z2;
  const char* File;
  const char* Creator;
  int HeaderLines;
  double Factor;
};

// File names carry the mass rounded to a whole number, so 4.0026 gives 4. In the third row model 2
// has no KKKNS data for target 79 and falls back to the ZB table and its creator.
const TableCase kTableCases[] = {
    {2, 1, 1.008, 14, "KKKNS_1_1_14.dat", "KKKNS", 0, 1},
    {2, 2, 4.0026, 6, "KKKNS_2_4_6.dat", "KKKNS", 0, 1},
    {2, 1, 1.008, 79, "ZB_1_1_79.dat", "ZB", 0, 1},
    {1, 2, 4.0026, 14, "ZB_2_4_14.dat", "ZB", 0, 1},
    {4, 2, 4.0026, 14, "SRIM2003_2_4_14.dat", "SRIM2003", 4, 0.001},
    {7, 6, 12.0, 79, "DPASS_6_12_79.dat", "DPASS", 10, 1},
};

TEST_F(StoppingDataTest, GeneratedTablesAreCreatedAndRead) {
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.File);
    Calls.clear();
    // A header line too few would be read as data, one too many would lose
    // the first point.
    Content = Table(c.HeaderLines, 5, 10, 1);
    TStopData data(c.Z1, c.M1, c.Z2);
    ASSERT_TRUE(data.ReadData(Settings(c.Model, 1)));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Kind, c.Creator);
    EXPECT_EQ(Calls[0].Z1, c.Z1);
    EXPECT_EQ(Calls[0].M1, c.M1);  // the generator chooses the table's own mass
    EXPECT_EQ(Calls[0].Z2, c.Z2);
    EXPECT_EQ(data.FileName, Temp.File(c.File));
    ASSERT_EQ(data.NumXY, 5);
    EXPECT_EQ(data.StoppingXY_E[0], 1);
    // Se + Sn is 10 + 1 = 11 at the first point and 50 + 1 = 51 at the fifth, and the slope is (21
    // - 11) / 1 = 10. For SRIM2003 the factor 0.001 turns these into 0.011, 0.051 and 0.01.
    EXPECT_DOUBLE_EQ(data.StoppingXY_S[0], c.Factor * 11);
    EXPECT_DOUBLE_EQ(data.StoppingXY_S[4], c.Factor * 51);
    EXPECT_DOUBLE_EQ(data.StoppingXY_dSdE[0], c.Factor * 10);
    EXPECT_EQ(data.EMin(), 1);
    EXPECT_EQ(data.EMax(), 5);

    // The file now exists: a second reading creates nothing.
    Calls.clear();
    TStopData again(c.Z1, c.M1, c.Z2);
    EXPECT_TRUE(again.ReadData(Settings(c.Model, 1)));
    EXPECT_TRUE(Calls.empty());
  }
  // The table made for the first case is still in the folder, so this reading succeeds without a
  // new file and only the constants kept beside the table are of interest.
  TStopData kkkns(1, 1.008, 14);
  ASSERT_TRUE(kkkns.ReadData(Settings(2)));
  EXPECT_EQ(kkkns.KKKNS_Data.s, 0.68);
  EXPECT_EQ(kkkns.KKKNS_Data.b, 15.7);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

// The unit factor applies to both columns: for SRIM2003 the sum is (10 + 1) * 0.001 = 0.011, and
// 0.010 with nuclear model 0. The file name is the same for both nuclear models, so the choice is
// made on reading and not on creation.
TEST_F(StoppingDataTest, NuclearColumnAndUnits) {
  struct Case {
    int Model, Nuclear;
    const char* File;
    int HeaderLines;
    double Expected;  // stopping at the first point: Se 10, Sn 1
  } cases[] = {
      {1, 0, "ZB_2_4_14.dat", 0, 10},          {1, 1, "ZB_2_4_14.dat", 0, 11},
      {4, 0, "SRIM2003_2_4_14.dat", 4, 0.010}, {4, 1, "SRIM2003_2_4_14.dat", 4, 0.011},
      {7, 0, "DPASS_2_4_14.dat", 10, 10},      {7, 1, "DPASS_2_4_14.dat", 10, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " nuclear model " + std::to_string(c.Nuclear));
    // Each table is written beforehand, which keeps the creators out; the check of Calls at the
    // end relies on it.
    Temp.Write(c.File, Table(c.HeaderLines, 3, 10, 1));
    TStopData data(2, 4.0026, 14);
    ASSERT_TRUE(data.ReadData(Settings(c.Model, c.Nuclear)));
    EXPECT_DOUBLE_EQ(data.StoppingXY_S[0], c.Expected);
  }
  EXPECT_TRUE(Calls.empty());
}

// The interval of an energy in the x-y table, found from the leading bits of
// the energy, is that of a search: the last point at or below it, the last
// interval at the top, none outside.
TEST(StoppingTableInterval, IsThatOfASearchOfTheTable) {
  // 838 points, each 1.3 % above the one before, run from 1 to about 50000.
  std::vector<double> geometric;
  for (double E = 1; geometric.size() < 838; E *= 1.013) geometric.push_back(E);
  const std::vector<std::vector<double>> grids = {
      geometric,
      {0.01, 0.5, 0.999, 1, 1.0001, 1.001, 2, 3.9999, 4, 4.0000001, 1000, 1e5},  // dense and sparse
      {0, 1, 2, 10},                                                             // from 0
      {5, 6},
  };
  for (const std::vector<double>& E : grids) {
    SCOPED_TRACE(E.size());
    TStopData data;
    // The arrays have their full length with zeros behind the last point, and NumXY alone tells
    // how many entries count. No reader runs here, so Create_dSdE must be called by hand, after
    // the points and NumXY are set.
    data.StoppingXY_E.assign(TStopData::MaxXY, 0);
    data.StoppingXY_S.assign(TStopData::MaxXY, 0);
    std::copy(E.begin(), E.end(), data.StoppingXY_E.begin());
    data.NumXY = static_cast<std::int32_t>(E.size());
    data.Create_dSdE();
    const int n = data.NumXY;
    // Plain search as the reference. The negated comparisons also send NaN to -1. The limit n - 2
    // keeps the top energy in the last interval: for {0, 1, 2, 10} the energy 2 gives 2, and 10
    // gives 2 as well, not 3.
    const auto search = [&](double x) {
      if (!(x >= E.front()) || !(x <= E.back())) return -1;
      int i = 0;
      while (i < n - 2 && E[static_cast<std::size_t>(i + 1)] <= x) ++i;
      return i;
    };
    // The value 1e-300 lies inside the grid that starts at 0 and outside the others; NaN must give
    // -1 on each grid.
    std::vector<double> probes = {-1, 0, 1e-300, 1e300, std::nan("")};
    for (std::size_t i = 0; i < E.size(); ++i) {
      // The nearest doubles on both sides of a point show an interval that is wrong by one step of
      // rounding, which the midpoints would miss.
      probes.insert(probes.end(), {E[i], std::nextafter(E[i], 0.0), std::nextafter(E[i], 1e300)});
      if (i + 1 < E.size()) probes.push_back((E[i] + E[i + 1]) / 2);
    }
    for (double x : probes) EXPECT_EQ(data.IntervalXY(x), search(x)) << x;
  }
}

// The 500 lines beyond the limit are dropped without a message. Since energies equal line numbers,
// the last one kept is 1000.
TEST_F(StoppingDataTest, TableStopsAfter1000Points) {
  Temp.Write("ZB_2_4_14.dat", Table(0, 1500));
  TStopData data(2, 4.0026, 14);
  ASSERT_TRUE(data.ReadData(Settings(1)));
  EXPECT_EQ(data.NumXY, 1000);
  EXPECT_EQ(data.EMax(), 1000);
  // The last point has no interval above it and repeats the slope of the interval below.
  EXPECT_EQ(data.StoppingXY_dSdE[999], data.StoppingXY_dSdE[998]);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(StoppingDataTest, FailedCreationIsReported) {
  const std::string consult = "Consult the ZORVIK User's Guide for trouble shooting.";
  struct Case {
    int Model;
    const char* Text;
  } cases[] = {
      {1, "Unable to create Ziegler-Biersack stopping power data file.\r\n"},
      {2, "Unable to create KKKNS stopping power data file.\r\n"},
      {4, "Unable to create SRIM stopping power data file.\r\n"},
      {7, "Unable to create DPASS stopping power data file.\r\n"},
  };
  // The first pass has creators that return false, the second has none registered. Both must give
  // the same messages, so there are 8 boxes but only the 4 calls of the first pass.
  for (bool registered : {true, false}) {
    if (!registered) SetStoppingFileCreators({});
    CreatorResult = false;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Text);
      // Carbon is a target with KKKNS data, so model 2 reports the KKKNS file here; a target
      // without such data would lead to the ZB message.
      TStopData data(1, 1.008, 6);
      EXPECT_FALSE(data.ReadData(Settings(c.Model)));
      EXPECT_EQ(LastBox().Title, "Unable to create stopping power data file");
      const std::string tail =
          c.Model == 4 ? "Consult the ZORVIK User's Guide (\"Using SRIM stopping powers\") for "
                         "trouble shooting."
                       : consult;
      EXPECT_EQ(LastBox().Text, c.Text + tail);
    }
  }
  EXPECT_EQ(Calls.size(), 4u);
  EXPECT_EQ(NumberOfBoxes(), 8);
}

TEST_F(StoppingDataTest, DamagedTablesAreCorrupt) {
  const char* damaged[] = {
      "1 10 1\r\n2 20 x\r\n3 30 1\r\n",  // a word in place of a number
      "1 10 1\r\n2 20\r\n",              // the last line is short
      "1 10 1\r\n",                      // a single point has no interval
      "",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    Temp.Write("ZB_1_1_6.dat", text);
    TStopData data(1, 1.008, 6);
    EXPECT_FALSE(data.ReadData(Settings(1)));
    EXPECT_EQ(LastBox().Text,
              "Unable to read file \"" + Temp.File("ZB_1_1_6.dat") + "\".\r\nThe file is corrupt.");
  }
  // A damaged file, even an empty one, still exists. It is reported and not created anew.
  EXPECT_TRUE(Calls.empty());
}

// User tables have text lines on top and points in any order. The energies 4, 1, 2 become 1, 2, 4
// and the stopping powers move with them. The slopes are (12 - 10) / 1 = 2 and (8 - 12) / 2 = -2,
// the last one repeated. The stopping powers stay as given although the nuclear model is 1.
TEST_F(StoppingDataTest, UserTablesAreSortedWithSlopes) {
  Temp.Write("STOP_2_4_14.DAT", "Helium in silicon\r\nE(keV) S\r\n4 8\r\n1 10\r\n2 12\r\n");
  TStopData data(2, 4.0026, 14);
  ASSERT_TRUE(data.ReadData(Settings(3)));
  EXPECT_EQ(data.FileName, "STOP_2_4_14.DAT");
  ASSERT_EQ(data.NumXY, 3);
  EXPECT_EQ(std::vector<double>(data.StoppingXY_E.begin(), data.StoppingXY_E.begin() + 3),
            (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(std::vector<double>(data.StoppingXY_S.begin(), data.StoppingXY_S.begin() + 3),
            (std::vector<double>{10, 12, 8}));
  EXPECT_EQ(std::vector<double>(data.StoppingXY_dSdE.begin(), data.StoppingXY_dSdE.begin() + 3),
            (std::vector<double>{2, -2, -2}));
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_TRUE(Calls.empty());
}

// A slope divides by the distance of two energies, so equal energies and a single point are
// refused. In the first table the two points at energy 1 are not neighbours; they meet only once
// the table is sorted.
TEST_F(StoppingDataTest, UserTablesThatCannotGiveSlopesAreRejected) {
  const std::string name = Temp.File("STOP_1_1_14.DAT");
  struct Case {
    const char* Text;
    const char* Details;
  } cases[] = {
      {"1 10\r\n2 12\r\n1 11\r\n", "The file holds two stopping powers at the same energy."},
      {"Energy Stopping\r\n5 10\r\n", "The file holds fewer than two data points."},
  };
  for (const Case& c : cases) {
    Temp.Write("STOP_1_1_14.DAT", c.Text);
    TStopData data(1, 1.008, 14);
    EXPECT_FALSE(data.ReadData(Settings(3)));
    EXPECT_EQ(LastBox().Text, "Unable to read file \"" + name + "\".\r\n" + c.Details);
  }
  // A missing user table is an error of its own, since no creator stands in for it.
  std::filesystem::remove(name);
  TStopData missing(1, 1.008, 14);
  EXPECT_FALSE(missing.ReadData(Settings(3)));
  EXPECT_EQ(LastBox().Text, "Unable to read file \"" + name +
                                "\".\r\nThe file could not be opened. No such file or directory.");
}

// Masses are compared as rounded mass numbers: 3.9 and 4.0026 both count as 4, while 3 does not.
// The charge must match as well.
TEST_F(StoppingDataTest, ProjectileIdentity) {
  TStopData data(2, 4.0026, 14);
  EXPECT_TRUE(data.IsDataForProjectile(2, 4));
  EXPECT_TRUE(data.IsDataForProjectile(2, 3.9));
  EXPECT_FALSE(data.IsDataForProjectile(2, 3));
  EXPECT_FALSE(data.IsDataForProjectile(1, 4));
  EXPECT_TRUE(TStopData::ExistData_KKKNS(2, 6));
  EXPECT_FALSE(TStopData::ExistData_KKKNS(3, 14));
  EXPECT_FALSE(TStopData::ExistData_KKKNS(1, 7));
}

// ---------------------------------------------------------------------------
// Ziegler-Biersack coefficient files

// Value of row r, column c of the generated coefficient table.
double Cell(int r, int c) { return r * 100 + c; }

// Abscissae row: fractional charges and energies per mass unit.
const double kLambdaX[18] = {0,    0.05, 0.1,  0.15, 0.2,  0.3, 0.4,  0.5, 0.6,
                             0.65, 0.7,  0.75, 0.8,  0.85, 0.9, 0.95, 1.0, 2.0};
// The reader keeps these energies as decimal logarithms, so 1000 is stored as 3. The first one, 0,
// has no logarithm and stays 0.
const double kFermiX[14] = {0, 10, 20, 50, 70, 100, 200, 500, 700, 1000, 2000, 5000, 7000, 10000};

// Columns 22 to 39 hold the 18 charges and 41 to 54 the 14 energies; other columns of this row are
// 0. Column 27 gives 0.3 and column 48 gives 500.
double Abscissa(int c) {
  if (c >= 22 && c <= 39) return kLambdaX[c - 22];
  if (c >= 41 && c <= 54) return kFermiX[c - 41];
  return 0;
}

// Writes SCOEF.95A and SCOEF.95B with Rows element rows and the abscissae
// row. Element row 5 of B is wrapped over two lines and row 7 of A carries
// trailing text, so rows must be read number by number and in step.
void WriteCoefficientFiles(const zorvik::test::TDataFolder& Dir, int Rows,
                           const std::string& BadCell = "") {
  // Both files start with two header lines. A row is then split: columns 1 to 16 go to A and 17 to
  // 54 to B.
  std::string a = "Header A 1\r\nHeader A 2\r\n", b = "Header B 1\r\nHeader B 2\r\n";
  auto cell = [&](int r, int c) {
    // The bad cell sits in column 30 and so in B, in the row of an element that the tests need not
    // ask for: one damaged number must spoil the whole table.
    if (!BadCell.empty() && r == 3 && c == 30) return BadCell;
    return std::to_string(r == 93 ? Abscissa(c) : Cell(r, c));
  };
  for (int r = 1; r <= Rows + 1; ++r) {
    // The abscissae row is written as row 93 whatever Rows is. With Rows = 90 it therefore follows
    // element 90 directly, where a reader that counts rows expects element 91.
    const int row = r == Rows + 1 ? 93 : r;
    for (int c = 1; c <= 16; ++c) a += cell(row, c) + " ";
    if (row == 7) a += "trailing text";
    a += "\r\n";
    for (int c = 17; c <= 54; ++c) {
      b += cell(row, c) + " ";
      if (row == 5 && c == 36) b += "\r\n";
    }
    // Rows of B end in a bare line feed and rows of A in a carriage return and line feed, so both
    // endings are covered.
    b += "\n";
  }
  Dir.Write("SCOEF.95A", a);
  Dir.Write("SCOEF.95B", b);
}

TEST_F(StoppingDataTest, ZieglerBiersackColumns) {
  WriteCoefficientFiles(Temp, 92);
  // Projectile 5 (its row in B is wrapped), target 7 (its row in A has trailing text).
  TStopData data(5, 10.8, 7);
  ASSERT_TRUE(data.ReadCoeff_ZB());
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_EQ(data.FileName, "SCOEF.95A,SCOEF.95B");
  // Cell encodes row and column, so a wrong place shows in the value: 707 is row 7, column 7, the
  // row of the target.
  EXPECT_EQ(data.vFermi, Cell(7, 7));
  // The twelve coefficients cross from one file to the other: 1 to 8 are columns 9 to 16 of A, and
  // 9 to 12 are columns 17 to 20 of B.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(data.A_ZB[k], Cell(7, 8 + k)) << k;
  for (int k = 0; k < 18; ++k) {
    EXPECT_EQ(data.IonLambda.x[static_cast<std::size_t>(k)], kLambdaX[k]);
    // This curve comes from the row of the projectile, 5, while the other values come from the
    // target's row. Swapping the two charges would show here.
    EXPECT_EQ(data.IonLambda.y[static_cast<std::size_t>(k)], Cell(5, 22 + k));
  }
  for (int k = 0; k < 14; ++k) {
    const double x = kFermiX[k];
    EXPECT_DOUBLE_EQ(data.vFermiCorr.x[static_cast<std::size_t>(k)], x > 0 ? std::log10(x) : 0);
    EXPECT_EQ(data.vFermiCorr.y[static_cast<std::size_t>(k)], Cell(7, 41 + k));
  }
  // Natural splines through the points.
  EXPECT_EQ(data.IonLambda.SplineCoeff.front(), 0);
  EXPECT_EQ(data.IonLambda.SplineCoeff.back(), 0);
  EXPECT_EQ(data.vFermiCorr.SplineCoeff.front(), 0);
  EXPECT_EQ(data.vFermiCorr.SplineCoeff.back(), 0);
  EXPECT_NEAR(data.IonLambda.Interpolate(0.3), Cell(5, 27), 1e-9);
  EXPECT_NEAR(data.vFermiCorr.Interpolate(500), Cell(7, 48), 1e-9);
  // Energies of 0 and below have no logarithm and give the factor 1 instead of a spline value; the
  // table itself holds 741 at energy 0.
  EXPECT_EQ(data.vFermiCorr.Interpolate(0), 1);
  EXPECT_EQ(data.vFermiCorr.Interpolate(-5), 1);
}

TEST_F(StoppingDataTest, ZieglerBiersackFileErrors) {
  const std::string files = "Unable to read file SCOEF.95A or SCOEF.95B.\r\n";
  // One object serves all four attempts, so a failed reading must not keep it from being used
  // again.
  TStopData data(2, 4.0026, 14);
  EXPECT_FALSE(data.ReadCoeff_ZB());
  EXPECT_EQ(LastBox().Title, "Unable to read file");
  EXPECT_EQ(LastBox().Text, files + "The file could not be found.");

  WriteCoefficientFiles(Temp, 92, "0.3x");
  EXPECT_FALSE(data.ReadCoeff_ZB());
  EXPECT_EQ(LastBox().Text, files + "The file is corrupt.");
  EXPECT_EQ(data.vFermi, 0);  // nothing assigned

  // Without the last element rows the abscissae would be taken from an element row.
  WriteCoefficientFiles(Temp, 90);
  EXPECT_FALSE(data.ReadCoeff_ZB());
  EXPECT_EQ(LastBox().Text, files + "The file is corrupt.");

  // Complete files first, so that the missing B is the only fault left. The text names both files
  // whichever one is absent.
  WriteCoefficientFiles(Temp, 92);
  std::filesystem::remove(Temp.File("SCOEF.95B"));
  EXPECT_FALSE(data.ReadCoeff_ZB());
  EXPECT_EQ(LastBox().Text, files + "The file could not be found.");
  EXPECT_EQ(NumberOfBoxes(), 4);
}

// Without the program's message object, as a run on a plain model binds
// its stacks, the readers' failures reach the capture of their thread;
// without a capture they are dropped. The readers fail either way.
TEST_F(StoppingDataTest, WithoutTheMessageObjectTheCaptureTakesTheFailures) {
  const zorvik::test::TNoMessageObject none;
  {
    // The capture lasts to the end of the inner block. The reading after it has neither message
    // object nor capture, and must still return false.
    TMessageCapture capture;
    TStopData az(1, 1, 14);
    EXPECT_FALSE(az.ReadData_AZ());
    TStopData zb(2, 4.0026, 14);
    EXPECT_FALSE(zb.ReadCoeff_ZB());
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].Title, "Unable to read file");
    EXPECT_EQ(capture.Messages()[0].Text, "Unable to read file \"" + Temp.File("STOPH.DAT") +
                                              "\".\r\nThe file could not be opened.");
    EXPECT_EQ(capture.Messages()[1].Text,
              "Unable to read file SCOEF.95A or SCOEF.95B.\r\nThe file could not be found.");
  }
  TStopData az(1, 1, 14);
  EXPECT_FALSE(az.ReadData_AZ());
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(StoppingDataTest, ZieglerBiersackFilesAreReadOncePerVersion) {
  WriteCoefficientFiles(Temp, 92);
  TStopData first(2, 4.0026, 14);
  // This reading loads the complete files; the steps below depend on the table kept from it.
  ASSERT_TRUE(first.ReadCoeff_ZB());

  // Damage A in place, same size, same time: the table read before serves.
  const std::string a = Temp.File("SCOEF.95A");
  const auto time = std::filesystem::last_write_time(a);
  std::ifstream in(a, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // 301.000000 is the first number of row 3. Replacing one character keeps the size of the file,
  // but a fresh reading would now fail.
  text[text.find("301.000000")] = 'x';
  Temp.Write("SCOEF.95A", text);
  // Writing has changed the time of the file, so the former time is put back to make it look
  // untouched.
  std::filesystem::last_write_time(a, time);
  // Another pair than the first, and its projectile row is the damaged one. Success shows that the
  // whole table was kept and not just the values of one pair: 2907 for row 29, column 7.
  TStopData second(3, 7.016, 29);
  ASSERT_TRUE(second.ReadCoeff_ZB());
  EXPECT_EQ(second.vFermi, Cell(29, 7));
  EXPECT_EQ(second.IonLambda.y[5], Cell(3, 27));

  // A new version of the file is read again.
  std::filesystem::last_write_time(a, time + std::chrono::seconds(1));
  TStopData third(2, 4.0026, 14);
  EXPECT_FALSE(third.ReadCoeff_ZB());
  EXPECT_EQ(LastBox().Text, "Unable to read file SCOEF.95A or SCOEF.95B.\r\nThe file is corrupt.");
}

// The table has rows for elements 1 to 92, so a charge outside this range has no row to read, for
// projectile and target alike. Such a pair gets its own message, with both charges in the text,
// and not the one for a corrupt file.
TEST_F(StoppingDataTest, ZieglerBiersackCoversElementsUpTo92) {
  WriteCoefficientFiles(Temp, 92);
  struct Case {
    int Z1, Z2;
    bool Ok;
  } cases[] = {{92, 92, true}, {1, 93, false}, {95, 14, false}, {-1, 14, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Z1) + " in " + std::to_string(c.Z2));
    // Boxes add up over the loop, so each case is compared with the number before it.
    const int boxes = NumberOfBoxes();
    TStopData data(c.Z1, 2.0 * std::abs(c.Z1), c.Z2);
    EXPECT_EQ(data.ReadCoeff_ZB(), c.Ok);
    EXPECT_EQ(NumberOfBoxes(), boxes + (c.Ok ? 0 : 1));
    if (!c.Ok) {
      EXPECT_EQ(LastBox().Title, "No stopping power data");
      EXPECT_NE(LastBox().Text.find("Projectile Z = " + std::to_string(c.Z1) +
                                    ", target Z = " + std::to_string(c.Z2) + "."),
                std::string::npos);
    }
  }
  // A neutron needs no coefficients: the reading succeeds and sets the name "None" in place of the
  // two files.
  TStopData neutron(0, 1, 14);
  EXPECT_TRUE(neutron.ReadCoeff_ZB());
  EXPECT_EQ(neutron.FileName, "None");
}

TEST_F(StoppingDataTest, InstalledCoefficientFilesLoad) {
  // Points the readers to the installed data in place of the temporary folder; the reset of the
  // paths in TearDown ends this.
  SetStopDataPath(zorvik::test::kInstalledStop);
  TStopData helium(2, 4.0026, 14);
  ASSERT_TRUE(helium.ReadCoeff_ZB());
  // Numbers taken directly from the file are compared exactly; interpolated ones get a tolerance
  // for rounding in the spline.
  EXPECT_EQ(helium.vFermi, 0.974);
  EXPECT_EQ(helium.A_ZB[1], 1.33101);
  EXPECT_EQ(helium.A_ZB[9], 4.96588E-02);
  EXPECT_EQ(helium.A_ZB[12], 1.16662E-07);
  EXPECT_NEAR(helium.vFermiCorr.Interpolate(300), 1, 1e-12);

  TStopData silicon(14, 27.977, 14);
  ASSERT_TRUE(silicon.ReadCoeff_ZB());
  EXPECT_NEAR(silicon.IonLambda.Interpolate(0), 0.730, 1e-12);
  EXPECT_NEAR(silicon.IonLambda.Interpolate(0.05), 0.670, 1e-12);

  TStopData hydrogen(1, 1.008, 14);
  ASSERT_TRUE(hydrogen.ReadData(Settings(0)));
  EXPECT_EQ(hydrogen.A_AZ[1], 4.15);
  EXPECT_EQ(hydrogen.A_AZ[12], -0.0004956);
  TStopData alpha(2, 4.0026, 14);
  ASSERT_TRUE(alpha.ReadData(Settings(0)));
  EXPECT_EQ(alpha.A_AZ[5], 4.133);
  // Each target element from 1 to 92 must have a record, since a gap makes the reading fail.
  for (int z = 1; z <= 92; ++z) {
    TStopData data(1, 1.008, z);
    EXPECT_TRUE(data.ReadData_AZ()) << z;
  }
  EXPECT_EQ(NumberOfBoxes(), 0);
}

// ---------------------------------------------------------------------------
// List of stopping data

class ListOfStopsTest : public StoppingDataTest {
 protected:
  void SetUp() override {
    StoppingDataTest::SetUp();
    Temp.CopyFixture("STOPH.DAT");
  }
  TListOfStops List;
};

// Entries count from 1 in the order they were added. The key is both charges and the rounded mass
// number, so 2.014 and 1.008 are two entries, while 1.0 finds the second again.
TEST_F(ListOfStopsTest, OneEntryPerPair) {
  const TCalc calc = Settings(0);
  ASSERT_TRUE(List.AddData(1, 2.014, 14, calc));  // deuterium
  ASSERT_TRUE(List.AddData(1, 1.008, 14, calc));  // hydrogen
  ASSERT_EQ(List.NumberOfStops(), 2);
  EXPECT_EQ(List.StopData(1)->M1, 2.014);
  EXPECT_EQ(List.StopData(2)->M1, 1.008);
  EXPECT_EQ(List.GetStopData(1, 2, 14), List.StopData(1));
  EXPECT_EQ(List.GetStopData(1, 1, 14), List.StopData(2));
  EXPECT_EQ(List.GetStopData(1, 3, 14), nullptr);

  // The same pair again is found by mass number and nothing is read: the
  // coefficient file is gone, and another model is asked for.
  std::filesystem::remove(Temp.File("STOPH.DAT"));
  // Clears the marks of all entries. AddData sets the mark again for the pair it finds, which is
  // how a caller tells the pairs still needed from the rest.
  List.SetUnused();
  EXPECT_TRUE(List.AddData(1, 1.0, 14, Settings(1)));
  EXPECT_EQ(List.NumberOfStops(), 2);
  EXPECT_FALSE(List.Used(1));
  EXPECT_TRUE(List.Used(2));
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(NumberOfBoxes(), 0);

  // A failed reading leaves no entry.
  EXPECT_FALSE(List.AddData(1, 1.008, 6, calc));
  // The coefficient file is gone by now, so the new pair cannot be read. The list must stay at two
  // entries and not keep an empty one.
  EXPECT_EQ(List.NumberOfStops(), 2);
  EXPECT_EQ(NumberOfBoxes(), 1);
}

TEST_F(ListOfStopsTest, DeletingShiftsEntriesAndMarks) {
  const TCalc calc = Settings(0);
  for (int z : {1, 6, 14}) ASSERT_TRUE(List.AddData(1, 1.008, z, calc));
  // The pointer is kept to show that deletion moves the entry itself and makes no copy, so
  // pointers to surviving data stay valid.
  TStopData* second = List.StopData(2);
  List.SetUnused();
  ASSERT_TRUE(List.AddData(1, 1.008, 6, calc));
  // Only the carbon entry is marked. Entries 1 and 3 go, and the former second one becomes number
  // 1 and must bring its mark along.
  List.DeleteUnusedData();
  ASSERT_EQ(List.NumberOfStops(), 1);
  EXPECT_EQ(List.StopData(1), second);
  EXPECT_TRUE(List.Used(1));

  // With one entry left, 0 and 2 lie outside the list. Deleting them does nothing, and asking for
  // entry 2 gives a null pointer.
  List.DeleteData(0);
  List.DeleteData(2);
  EXPECT_EQ(List.NumberOfStops(), 1);
  EXPECT_EQ(List.StopData(2), nullptr);
  List.Reset();
  EXPECT_EQ(List.NumberOfStops(), 0);
}

// The range is the part common to all used tables: the highest of the lower ends and the lowest of
// the upper ends. For 10 to 50000 and 1 to 400000 that is 10 to 50000; the third table narrows it
// to 100 to 200.
TEST_F(ListOfStopsTest, EnergyRangeOfTheUsedTables) {
  EXPECT_EQ(List.EMin(), 0);
  EXPECT_EQ(List.EMax(), std::numeric_limits<double>::infinity());
  Temp.Write("ZB_1_1_14.dat", "10 1 0\r\n20 1 0\r\n50000 1 0\r\n");
  Temp.Write("ZB_2_4_14.dat", "1 1 0\r\n400000 1 0\r\n");
  Temp.Write("ZB_6_12_14.dat", "100 1 0\r\n200 1 0\r\n");
  ASSERT_TRUE(List.AddData(1, 1.008, 14, Settings(1)));
  ASSERT_TRUE(List.AddData(2, 4.0026, 14, Settings(1)));
  ASSERT_TRUE(List.AddData(1, 1.008, 6, Settings(0)));  // coefficients: no range
  EXPECT_EQ(List.EMin(), 10);
  EXPECT_EQ(List.EMax(), 50000);
  ASSERT_TRUE(List.AddData(6, 12.0, 14, Settings(1)));
  EXPECT_EQ(List.EMin(), 100);
  EXPECT_EQ(List.EMax(), 200);
  // Unmarked entries stay in the list but no longer limit the range, which is again that of an
  // empty list.
  List.SetUnused();
  EXPECT_EQ(List.EMin(), 0);
  EXPECT_EQ(List.EMax(), std::numeric_limits<double>::infinity());
}

TEST_F(ListOfStopsTest, CapacityOf1000Pairs) {
  const TCalc calc = Settings(1);
  // Neutrons need no data; each mass number is a pair of its own.
  for (int m = 0; m < TListOfStops::MaxStops; ++m) ASSERT_TRUE(List.AddData(0, m, 14, calc));
  EXPECT_EQ(List.NumberOfStops(), 1000);
  EXPECT_FALSE(List.AddData(0, 1000, 14, calc));
  EXPECT_TRUE(List.AddData(0, 999, 14, calc));  // a known pair is still found
  EXPECT_EQ(List.NumberOfStops(), 1000);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

}  // namespace
