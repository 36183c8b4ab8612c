// Ziegler-Biersack and KKKNS tables, computed from the installed element
// table and coefficient files.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/Calc.h"
#include "physics/transport/KKKNS.h"
#include "physics/transport/StoppingFiles.h"
#include "physics/transport/StoppingGenerators.h"
#include "physics/transport/ZB.h"
#include "tests/common/OtherProcess.h"
#include "tests/transport/TransportTestSupport.h"

namespace zorvik::test {
namespace {

// Each test gets its own stopping folder holding copies of the two coefficient files, while the
// elements come from the installed table. Tables are made either by calling a generator directly
// or by TStopData::ReadData, which reaches the generators through the registered creators when a
// table is missing. Those creators outlive a test, so SetUp keeps the former set and TearDown puts
// it back.
class ModelTableTest : public GeneratorTest {
 protected:
  // The installed element table replaces the small default fixture because the tests go up to
  // gold, Z2 = 79, while the base class only checks for more than 14 elements.
  ModelTableTest() : GeneratorTest(kInstalledDir + "Atom/") {}

  void SetUp() override {
    // The base comes first: it points Path->StopDataPath at the Stop folder and loads the
    // elements.
    GeneratorTest::SetUp();
    // Copies, so that a test can delete a coefficient file without touching the installed one.
    for (const char* name : {"SCOEF.95A", "SCOEF.95B"})
      fs::copy_file(kInstalledDir + "Stop/" + name, Stop.Path() / name);
    // Swapping in an empty set returns the former creators; this has to happen before the
    // generators register, or their own entries would be saved as the former ones.
    FormerCreators = SetStoppingFileCreators({});
    StoppingGeneratorsInitialization();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, before the base class takes down paths and elements.
    SetStoppingFileCreators(std::move(FormerCreators));
    GeneratorTest::TearDown();
  }

  // Lines of a generated table, each checked for its layout.
  std::vector<std::vector<double>> TableRows(const std::string& Name) const {
    bool crlf = false;
    const auto lines = CrLfLines(ReadFileText(Stop.Path() / Name), crlf);
    // EXPECT and not ASSERT, here and below, because ASSERT can't be used in a function that
    // returns a value. CrLfLines stops at the first bad line end, so the rows may then be
    // incomplete.
    EXPECT_TRUE(crlf) << Name;
    std::vector<std::vector<double>> rows;
    for (const std::string& line : lines) {
      // Three fields of 23 characters and two blanks make 71; the fields start at 0, 24 and 48,
      // which puts the blanks at 23 and 47.
      EXPECT_EQ(line.size(), 3u * 23u + 2u) << line;
      EXPECT_TRUE(line[23] == ' ' && line[47] == ' ') << line;
      rows.push_back(Numbers(line));
      // Numbers stops at the first text that is no number, so an unreadable field shows up as
      // fewer than three values.
      EXPECT_EQ(rows.back().size(), 3u) << line;
    }
    return rows;
  }

  // Model 1 leads to ZB tables; model 2 leads to KKKNS tables for the pairs that model covers and
  // to ZB tables for the others.
  static TCalc Models(int Electronic) {
    TCalc calc;
    calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(Electronic);
    calc.NuclearStoppingModel = TNuclearStoppingModel::Universal;
    return calc;
  }

  TStoppingFileCreators FormerCreators;
};

TEST_F(ModelTableTest, ProtonsInCarbonGive838LinesFrom1KeVTo50000KeV) {
  ASSERT_TRUE(CreateZBStopping(1, 1.008, 6)) << BoxTitles();
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();
  const auto rows = TableRows("ZB_1_1_6.dat");
  ASSERT_EQ(rows.size(), 838u);
  EXPECT_EQ(ReadFileText(Stop.Path() / "ZB_1_1_6.dat").substr(0, 23), " 1.00000000000000E+0000")
      << "1 keV, not 1.013 keV";
  EXPECT_LE(rows.back()[0], 50000);
  EXPECT_GT(rows.back()[0] * 1.013, 50000);

  // Physics: the electronic stopping peaks near 100 keV at about 0.013 keV
  // per 1e15 atoms/cm^2; nuclear stopping matters at 1 keV only.
  const auto peak = std::max_element(rows.begin(), rows.end(),
                                     [](const auto& a, const auto& b) { return a[1] < b[1]; });
  EXPECT_GT((*peak)[0], 40);
  EXPECT_LT((*peak)[0], 200);
  EXPECT_GT((*peak)[1], 0.010);
  EXPECT_LT((*peak)[1], 0.017);
  EXPECT_GT(rows.front()[2], 0.01 * rows.front()[1]);
  EXPECT_LT(rows.back()[2], 1e-3 * rows.back()[1]);
}

TEST_F(ModelTableTest, CarbonInGoldGivesAllThousandLinesUpToAbout401639KeV) {
  ASSERT_TRUE(CreateZBStopping(6, 12, 79)) << BoxTitles();
  const auto rows = TableRows("ZB_6_12_79.dat");
  ASSERT_EQ(rows.size(), 1000u);
  // The 50000 keV limit of the proton table doesn't apply here; the table ends by its line count,
  // at 1.013^999 keV.
  EXPECT_NEAR(rows.back()[0], 401639, 1);
  for (const auto& row : rows) ASSERT_GT(row[1], 0) << row[0];
}

TEST_F(ModelTableTest, TheReaderCreatesAMissingTableAndReadsWhatWasComputed) {
  TStopData data(2, 4.0026, 14);
  // The folder holds no table yet, so a successful read proves that the creator was called.
  ASSERT_TRUE(data.ReadData(Models(1))) << BoxTitles();
  EXPECT_EQ(data.FileName, Stop.Dir() + "ZB_2_4_14.dat");
  ASSERT_EQ(data.NumXY, 838);

  // The table holds the element's own stopping at the grid energies, for
  // helium-4 of the table of elements (to 1e-6 u), whatever mass asked.
  EXPECT_EQ(StoppingTableMass(2, 4.0026), 4.002603);
  TElement silicon(14, true);
  const std::unique_ptr<TStopData> coefficients = silicon.CreateStopData(2, 4.002603, 14);
  ASSERT_TRUE(coefficients->ReadCoeff_ZB());
  // First, an inner and last row of the 838: 1 keV, about 48 keV and about 49 560 keV.
  for (int i : {0, 300, 837}) {
    const double E = data.StoppingXY_E[static_cast<std::size_t>(i)];
    const double expected =
        silicon.Stopping_ZB(*coefficients, E) + silicon.Stopping_Nuclear(E, 2, 4.002603);
    // StoppingXY_S is the sum of the electronic and nuclear columns. The file keeps 15 significant
    // digits, so the tolerance leaves room for rounding but not for another ion mass.
    EXPECT_NEAR(data.StoppingXY_S[static_cast<std::size_t>(i)], expected, 1e-13 * expected);
  }
}

// A table is named by the mass number: one made when another mass of that
// number asked first must be the one a fresh start makes, or a run would
// depend on what ran before it.
TEST_F(ModelTableTest, ATableMadeForAnotherMassOfTheSameNumberIsTheSame) {
  for (const char* name : {"ZB_2_4_14.dat", "KKKNS_2_4_14.dat"}) {
    SCOPED_TRACE(name);
    const int model = name[0] == 'Z' ? 1 : 2;
    std::string made[3];
    int k = 0;
    // All three masses round to 4 and so share one file name; the middle one is the table mass
    // itself, which makes made[1] the reference.
    for (double M1 : {4.0026, 4.002603, 4.0026032497}) {
      // Without the removal the second and third rounds would just read the first table again. In
      // the first round there is nothing to remove, which is no error.
      fs::remove(Stop.Path() / name);
      TStopData data(2, M1, 14);
      ASSERT_TRUE(data.ReadData(Models(model))) << BoxTitles();
      made[k++] = ReadFileText(Stop.Path() / name);
    }
    EXPECT_EQ(made[0], made[1]);
    EXPECT_EQ(made[2], made[1]);
  }
  // Without an isotope of that number in the table: the mass number.
  EXPECT_EQ(StoppingTableMass(2, 7.9), 8);
}

TEST_F(ModelTableTest, KKKNSTablesOnlyForHydrogenAndHeliumInCarbonAndSilicon) {
  // Four covered pairs, then one that fails by its target (gold) and one by its ion (lithium). No
  // NotWritten name is the Written name of another case, so the shared folder doesn't disturb the
  // checks.
  const struct {
    int Z1;
    double M1;
    int Z2;
    const char* Written;
    const char* NotWritten;
  } cases[] = {
      {1, 1.008, 6, "KKKNS_1_1_6.dat", "ZB_1_1_6.dat"},
      {2, 4.0026, 6, "KKKNS_2_4_6.dat", "ZB_2_4_6.dat"},
      {1, 1.008, 14, "KKKNS_1_1_14.dat", "ZB_1_1_14.dat"},
      {2, 4.0026, 14, "KKKNS_2_4_14.dat", "ZB_2_4_14.dat"},
      {2, 4.0026, 79, "ZB_2_4_79.dat", "KKKNS_2_4_79.dat"},
      {3, 7.016, 14, "ZB_3_7_14.dat", "KKKNS_3_7_14.dat"},
  };
  for (const auto& c : cases) {
    TStopData data(c.Z1, c.M1, c.Z2);
    ASSERT_TRUE(data.ReadData(Models(2))) << c.Written << BoxTitles();
    EXPECT_TRUE(fs::exists(Stop.Path() / c.Written)) << c.Written;
    EXPECT_FALSE(fs::exists(Stop.Path() / c.NotWritten)) << c.NotWritten;
    EXPECT_EQ(data.NumXY, c.Z1 <= 2 ? 838 : 1000) << c.Written;
  }
  EXPECT_EQ(NumberOfBoxes(), 0) << BoxTitles();

  // Helium in carbon: KKKNS and Ziegler-Biersack agree within some 10 % near
  // the maximum (about 0.05 keV per 1e15 atoms/cm^2 at some 500 keV).
  const auto kkkns = TableRows("KKKNS_2_4_6.dat");
  // The reader made the KKKNS table for the table mass of helium-4.
  ASSERT_TRUE(CreateZBStopping(2, StoppingTableMass(2, 4.0026), 6));
  const auto zb = TableRows("ZB_2_4_6.dat");
  // One index serves both tables because they share the energy grid; with steps of 1.013 the first
  // energy from 500 keV on is row 482, about 506 keV.
  std::size_t at500 = 0;
  while (kkkns[at500][0] < 500) ++at500;
  EXPECT_NEAR(kkkns[at500][1] / zb[at500][1], 1, 0.1);
  EXPECT_NEAR(kkkns[at500][1], 0.05, 0.015);
  EXPECT_EQ(kkkns[at500][2], zb[at500][2]) << "the same nuclear stopping";
}

TEST_F(ModelTableTest, APairOutsideTheKKKNSModelGetsNoTable) {
  // Called directly, the generator refuses the pair with a message; the change to a ZB table
  // happens only through the reader.
  EXPECT_FALSE(CreateKKKNSStopping(6, 12, 79));
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Title, "Unable to create KKKNS stopping power data file");
  EXPECT_FALSE(fs::exists(Stop.Path() / "KKKNS_6_12_79.dat"));
}

TEST_F(ModelTableTest, MissingStoppingFolderGivesTheThreeLineMessage) {
  const struct {
    bool (*Create)(int, double, int);
    const char* Title;
    const char* File;
  } cases[] = {
      {CreateZBStopping, "Unable to create Ziegler-Biersack stopping power data file",
       "ZB_1_1_6.dat"},
      {CreateKKKNSStopping, "Unable to create KKKNS stopping power data file", "KKKNS_1_1_6.dat"},
  };
  // The trailing slash is needed: folder and file name are joined without a separator, as the
  // expected text shows.
  const std::string folder = Stop.Dir() + "absent/";
  Path->StopDataPath = folder;
  for (const auto& c : cases) {
    Boxes.Clear();
    EXPECT_FALSE(c.Create(1, 1.008, 6));
    // The coefficient files are missing from this folder too, yet the write message must be the
    // only box.
    ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
    EXPECT_EQ(LastBox().Title, c.Title);
    EXPECT_EQ(LastBox().Text, "Unable to write to file " + folder + c.File + ".\r\nDirectory " +
                                  folder +
                                  " does not exist.\r\nPlease check the stopping power data "
                                  "directory in Options > Preferences : Directories.");
  }
}

TEST_F(ModelTableTest, UnreadableCoefficientsLeaveNoTable) {
  fs::remove(Stop.Path() / "SCOEF.95B");
  EXPECT_FALSE(CreateZBStopping(1, 1.008, 6));
  ASSERT_EQ(NumberOfBoxes(), 1) << BoxTitles();
  EXPECT_EQ(LastBox().Title, "Unable to read file");
  // A partial file would do lasting harm, since a table that exists is kept and not computed
  // again.
  EXPECT_FALSE(fs::exists(Stop.Path() / "ZB_1_1_6.dat"));
}

TEST_F(ModelTableTest, ATableWrittenMeanwhileByAnotherInstanceIsKept) {
  WriteFileText(Stop.Path() / "ZB_1_1_6.dat", "1 2 3\r\n4 5 6\r\n");
  // Finding the file counts as success, although these two lines are nothing the generator would
  // write.
  EXPECT_TRUE(CreateZBStopping(1, 1.008, 6));
  EXPECT_EQ(ReadFileText(Stop.Path() / "ZB_1_1_6.dat"), "1 2 3\r\n4 5 6\r\n");
}

TEST_F(ModelTableTest, ZBMutexHeldElsewhereLongerThan10000MsGivesFalseAndWritesNothing) {
  TTestFolder signals("signals");
  TOtherHolder holder("Global\\ZORVIKZBMutex", signals.Path());
  // Without this wait the generator could take the mutex before the holder does.
  ASSERT_TRUE(holder.WaitUntilHeld());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CreateZBStopping(1, 1.008, 6));
  // The full timeout must pass before giving up, so this test takes at least that long.
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(StoppingMutexTimeout));
  EXPECT_EQ(NumberOfBoxes(), 0) << "no message of its own";
  EXPECT_FALSE(fs::exists(Stop.Path() / "ZB_1_1_6.dat"));

  // KKKNS tables take no lock.
  EXPECT_TRUE(CreateKKKNSStopping(1, 1.008, 6));
}

}  // namespace
}  // namespace zorvik::test
