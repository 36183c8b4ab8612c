#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "physics/nuclear/Stopping.h"
#include "tests/nuclear/StoppingTestSupport.h"

namespace {

using zorvik::test::DataFileTest;

class StragglingDataTest : public DataFileTest {};

TEST_F(StragglingDataTest, LambdaCorrectionFactors) {
  TLambdaCorr corr;
  // A missing file is no error: every factor stays 1.
  EXPECT_FALSE(corr.ReadData());
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_EQ(corr.Factor(3), 1);

  Temp.CopyFixture("LCORRHI.DAT");
  EXPECT_TRUE(corr.ReadData());
  struct Case {
    int Z1;
    double Factor;
  } cases[] = {{0, 1}, {1, 1}, {3, 1.1}, {6, 0.9}, {100, 1.2}, {101, 1}, {150, 1}, {-4, 1}};
  for (const Case& c : cases) EXPECT_EQ(corr.Factor(c.Z1), c.Factor) << c.Z1;
  EXPECT_EQ(NumberOfBoxes(), 0);

  // A damaged file is reported once and the neutral factors are used.
  Temp.Write("LCORRHI.DAT", "3 1.1\r\n6 zero\r\n");
  EXPECT_FALSE(corr.ReadData());
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Text,
            "Unable to read file \"" + Temp.File("LCORRHI.DAT") + "\".\r\nThe file is corrupt.");
  EXPECT_EQ(corr.Factor(3), 1);
}

TEST_F(StragglingDataTest, ChuCorrectionOfOneElement) {
  Temp.CopyFixture("CHU_CORR.DAT");
  struct Case {
    int Z2;
    double First, Last;  // ChuFactor[1], ChuFactor[14]
  } cases[] = {
      {6, 1.01, 1.14},
      {14, 0.91, 0.86},  // a record over two lines
      {79, 0.71, 0.66},  // the last record
      {8, 1, 1},         // no record: Chu equals Bohr
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Z2);
    TStraggData data;
    data.Z2 = c.Z2;
    ASSERT_TRUE(data.ReadData());
    EXPECT_EQ(data.EValue[1], 10000);
    EXPECT_EQ(data.EValue[14], 10);
    EXPECT_EQ(data.ChuFactor[1], c.First);
    EXPECT_EQ(data.ChuFactor[14], c.Last);
  }
  TStraggData silicon;
  silicon.Z2 = 14;
  ASSERT_TRUE(silicon.ReadData());
  EXPECT_EQ(silicon.ChuFactor[8], 0.98);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(StragglingDataTest, ChuCorrectionFailures) {
  TStraggData none;
  EXPECT_EQ(none.Z2, -1);
  EXPECT_TRUE(none.ReadData());  // nothing to read for Z2 <= 0

  TStraggData data;
  data.Z2 = 14;
  EXPECT_FALSE(data.ReadData());
  EXPECT_EQ(LastBox().Title, "Unable to read file");
  EXPECT_EQ(LastBox().Text,
            "Unable to read file \"CHU_CORR.DAT\".\r\nThe file could not be opened.");

  const char* damaged[] = {
      "10000 5000 3000\r\n",  // short energy record
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14\r\n6 1 1 1 1 1 1 1 1 1 1 1 1 a 1\r\n14 1\r\n",
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14\r\nSi 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n",
  };
  for (const char* text : damaged) {
    Temp.Write("CHU_CORR.DAT", text);
    EXPECT_FALSE(data.ReadData());
    EXPECT_EQ(LastBox().Text, "Unable to read file \"CHU_CORR.DAT\".\r\nThe file is corrupt.");
  }
  EXPECT_EQ(NumberOfBoxes(), 4);
}

TEST_F(StragglingDataTest, ListOfStraggsCachesByElement) {
  Temp.CopyFixture("CHU_CORR.DAT");
  TListOfStraggs list;
  EXPECT_TRUE(list.AddData(0));  // no file needed
  EXPECT_TRUE(list.AddData(14));
  EXPECT_TRUE(list.AddData(6));
  std::filesystem::remove(Temp.File("CHU_CORR.DAT"));
  EXPECT_TRUE(list.AddData(14));  // found, not read again
  ASSERT_EQ(list.NumberOfStraggs(), 3);
  EXPECT_EQ(list.StraggData(2)->ChuFactor[1], 0.91);
  EXPECT_EQ(NumberOfBoxes(), 0);

  EXPECT_FALSE(list.AddData(79));  // the file is gone now
  EXPECT_EQ(list.NumberOfStraggs(), 3);
  EXPECT_EQ(NumberOfBoxes(), 1);

  // Entries 1 and 3 unused: the former entry 2 moves to the front, marked used.
  TStraggData* silicon = list.StraggData(2);
  list.SetUnused();
  EXPECT_TRUE(list.AddData(14));
  list.DeleteUnusedData();
  ASSERT_EQ(list.NumberOfStraggs(), 1);
  EXPECT_EQ(list.StraggData(1), silicon);
  EXPECT_TRUE(list.Used(1));

  list.DeleteData(6);  // not held: nothing happens
  list.DeleteDataByIndex(2);
  EXPECT_EQ(list.NumberOfStraggs(), 1);
  list.DeleteData(14);
  EXPECT_EQ(list.NumberOfStraggs(), 0);

  // At most 100 elements; entries without reading (Z2 <= 0) fill the list quickly.
  for (int z = 0; z > -TListOfStraggs::MaxStraggs; --z) ASSERT_TRUE(list.AddData(z));
  EXPECT_FALSE(list.AddData(-100));
  list.Reset();
  EXPECT_EQ(list.NumberOfStraggs(), 0);
}

TEST_F(StragglingDataTest, YangFit) {
  TStraggDataYang yang;
  // Missing file: false without a message; the factor is then 1.
  EXPECT_FALSE(yang.ReadData());
  EXPECT_EQ(NumberOfBoxes(), 0);
  for (double e : {1e-6, 1.0, 1e5}) EXPECT_EQ(yang.Straggling_Chu(14, e), 1) << e;
  EXPECT_EQ(yang.Straggling_Chu(14, 0.99e-6), 0);

  // Lines of Z 0 and 150 lie outside the table and are ignored.
  Temp.CopyFixture("YANG_COEFF.DAT");
  EXPECT_TRUE(yang.ReadData());
  EXPECT_EQ(NumberOfBoxes(), 0);
  EXPECT_EQ(yang.a1[6], -0.5);
  EXPECT_EQ(yang.A4[6], -0.7);
  EXPECT_EQ(yang.a3[14], 0.4);
  EXPECT_EQ(yang.a1[1], 0);
  EXPECT_EQ(yang.a1[100], 0);
  struct Case {
    int Z2;
    double E;  // keV/u
  } cases[] = {{6, 1e-6}, {6, 250}, {14, 1000}, {14, 4e4}};
  for (const Case& c : cases) {
    const double e = 0.001 * c.E;
    const double expected = 1 / (1 + yang.a1[c.Z2] * std::pow(e, yang.a2[c.Z2]) +
                                 yang.a3[c.Z2] * std::pow(e, yang.A4[c.Z2]));
    EXPECT_DOUBLE_EQ(yang.Straggling_Chu(c.Z2, c.E), expected) << c.Z2 << " " << c.E;
  }
  EXPECT_DOUBLE_EQ(yang.Straggling_Chu(6, 1000), 1 / (1 - 0.5 + 0.5));
  EXPECT_EQ(yang.Straggling_Chu(8, 1000), 1);    // element without a line
  EXPECT_EQ(yang.Straggling_Chu(101, 1000), 1);  // beyond the table

  // A damaged file is reported and leaves the neutral coefficients.
  Temp.Write("YANG_COEFF.DAT",
             "h1\r\nh2\r\nh3\r\n  6 -0.5 -0.5 +0.5 -0.7\r\n 14 -0.2 x 0.4 -0.6\r\n");
  EXPECT_FALSE(yang.ReadData());
  ASSERT_EQ(NumberOfBoxes(), 1);
  EXPECT_EQ(LastBox().Text,
            "Unable to read file \"" + Temp.File("YANG_COEFF.DAT") + "\".\r\nThe file is corrupt.");
  EXPECT_EQ(yang.a1[6], 0);
  EXPECT_EQ(yang.Straggling_Chu(6, 1000), 1);
}

TEST_F(StragglingDataTest, StartUpAndShutDown) {
  for (const char* name : {"LCORRHI.DAT", "YANG_COEFF.DAT"}) Temp.CopyFixture(name);
  StoppingInitialization();
  ASSERT_NE(LambdaCorr, nullptr);
  ASSERT_NE(StraggDataYang, nullptr);
  ASSERT_NE(ListOfStops, nullptr);
  ASSERT_NE(ListOfStraggs, nullptr);
  EXPECT_EQ(LambdaCorr->Factor(3), 1.1);
  EXPECT_EQ(StraggDataYang->a1[6], -0.5);
  EXPECT_EQ(ListOfStops->NumberOfStops(), 0);
  EXPECT_EQ(ListOfStraggs->NumberOfStraggs(), 0);
  StoppingFinalization();
  EXPECT_EQ(LambdaCorr, nullptr);
  EXPECT_EQ(StraggDataYang, nullptr);
  EXPECT_EQ(ListOfStops, nullptr);
  EXPECT_EQ(ListOfStraggs, nullptr);

  // Without the correction files the start is silent.
  std::filesystem::remove(Temp.File("LCORRHI.DAT"));
  std::filesystem::remove(Temp.File("YANG_COEFF.DAT"));
  StoppingInitialization();
  EXPECT_EQ(LambdaCorr->Factor(3), 1);
  EXPECT_EQ(StraggDataYang->Straggling_Chu(6, 1000), 1);
  StoppingFinalization();
  EXPECT_EQ(NumberOfBoxes(), 0);
}

TEST_F(StragglingDataTest, InstalledTablesLoad) {
  SetStopDataPath(zorvik::test::kInstalledStop);
  TLambdaCorr corr;
  EXPECT_TRUE(corr.ReadData());
  EXPECT_EQ(corr.Factor(14), 0.88);
  TStraggDataYang yang;
  EXPECT_TRUE(yang.ReadData());
  EXPECT_EQ(yang.a1[14], -0.5587);
  EXPECT_EQ(yang.A4[97], -0.6438);
  TStraggData chu;
  chu.Z2 = 14;
  EXPECT_TRUE(chu.ReadData());
  EXPECT_EQ(chu.EValue[1], 10000);
  EXPECT_EQ(chu.ChuFactor[1], 0.98940);
  EXPECT_EQ(chu.ChuFactor[14], 0.11055);
  // The tabulated factors follow Yang's fit they were computed from.
  EXPECT_NEAR(chu.ChuFactor[6], yang.Straggling_Chu(14, chu.EValue[6]), 1e-5);
  EXPECT_EQ(NumberOfBoxes(), 0);
}

}  // namespace
