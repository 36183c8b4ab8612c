#include "physics/nuclear/Universal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "tests/common/TestEnvironment.h"

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Deg = Pi / 180.0;

// Reduced energies of a synthetic table (0.375 decades apart, as installed)
// and its centre-of-mass angles in degrees, the last one below 180 so that
// the extrapolation beyond it can be seen.
double TableC(int k) { return 0.01 * std::pow(10.0, 0.375 * (k - 1)); }
double TableAngleDeg(int j) { return 0.05 + (j - 1) * (178.0 - 0.05) / 80.0; }

// The ratio to Rutherford of a table entry is 16 C^2 CS sin^4(theta/2), so a
// wanted ratio f(C, theta) is written as CS = f / (16 C^2 sin^4(theta/2)).
using TRatio = std::function<double(double C, double ThetaCM)>;

std::string WriteTable(const zorvik::test::TTestFolder& Folder, const TRatio& f,
                       const char* LineEnd = "\n", int Blocks = 17) {
  const std::string name = Folder.Dir() + "Universal_CS.dat";
  std::ofstream out(name, std::ios::binary);
  out.precision(17);
  for (int k = 1; k <= Blocks; ++k) {
    const double c = TableC(k);
    out << c << "  reduced energy" << LineEnd;
    for (int j = 1; j <= 81; ++j) {
      const double t = TableAngleDeg(j) * Deg;
      const double s = std::sin(t / 2.0);
      out << "  " << TableAngleDeg(j) << '\t' << f(c, t) / (16.0 * c * c * s * s * s * s) << " rest"
          << LineEnd;
    }
  }
  return name;
}

// Quadratic in ln C and linear in the angle: the table's interpolation
// reproduces it everywhere inside the table.
double QuadraticRatio(double C, double T) {
  const double x = std::log(C);
  return 0.6 + 0.03 * x - 0.004 * x * x + 0.05 * T;
}
// Neither: reproduced at the nodes only.
double CurvedRatio(double C, double T) { return 1.0 - 1.18 / (C + 1.5) * std::cos(T / 3.0); }

// Lab energy at which the pair has the reduced energy C.
double EAtC(int Z1, double M1, int Z2, double M2, double C) {
  return (M1 + M2) / M2 * C * Z1 * Z2 * kE2 / ScreeningLength(Z1, Z2);
}

TEST(UniversalTable, ReadsSeventeenBlocksOfOnePlusEightyOneLines) {
  for (const char* lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
    zorvik::test::TTestFolder folder("table");
    const TUniversal table(WriteTable(folder, QuadraticRatio, lineEnd));
    for (int k = 1; k <= TUniversal::NumTables; ++k) {
      EXPECT_NEAR(table.Table(k).C(), TableC(k), 1e-15 * TableC(k)) << k;
      EXPECT_NEAR(table.Table(k).lnC(), std::log(TableC(k)), 1e-14) << k;
    }
    // The last block's last line was read as its own node.
    EXPECT_NEAR(table.Table(17).Screening(14, 2, 178.0 * Deg),
                QuadraticRatio(TableC(17), 178.0 * Deg), 1e-12);
  }
}

TEST(UniversalTable, NodesReproduceTableValues) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal table(WriteTable(folder, CurvedRatio));
  const int Z1 = 3, Z2 = 29;
  for (int k = 1; k <= 17; ++k)
    for (int j : {1, 2, 40, 80, 81}) {
      const double t = TableAngleDeg(j) * Deg;
      const double ECM = TableC(k) * Z1 * Z2 * kE2 / ScreeningLength(Z1, Z2);
      EXPECT_NEAR(table.ScreeningFactorCM(Z1, Z2, ECM, t), CurvedRatio(TableC(k), t), 1e-9)
          << "table " << k << " angle " << j;
    }
}

TEST(UniversalTable, InterpolatesQuadraticallyInLogEnergyAndLinearlyInAngle) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal table(WriteTable(folder, QuadraticRatio));
  const int Z1 = 2, Z2 = 79;
  for (double c : {0.0123, 0.5, 3.3, 777.0, 9999.0})
    for (double t : {0.07 * Deg, 33.3 * Deg, 177.9 * Deg, 179.5 * Deg /* beyond the last node */}) {
      const double ECM = c * Z1 * Z2 * kE2 / ScreeningLength(Z1, Z2);
      EXPECT_NEAR(table.ScreeningFactorCM(Z1, Z2, ECM, t), QuadraticRatio(c, t), 1e-9)
          << "C " << c << " angle " << t;
    }
}

TEST(UniversalTable, OutsideTheTableTheFactorIsZero) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal table(WriteTable(folder, QuadraticRatio));
  const int Z1 = 2, Z2 = 14;
  const double M1 = 4.0026, M2 = 27.9769;
  const double inside = EAtC(Z1, M1, Z2, M2, 1.0);
  struct Case {
    const char* what;
    double E, Theta;
  } cases[] = {
      {"below the lowest reduced energy", EAtC(Z1, M1, Z2, M2, 0.0099), 2.0},
      {"above the highest reduced energy", EAtC(Z1, M1, Z2, M2, 1.0001e4), 2.0},
      {"energy below 1e-6 keV", 0.9e-6, 2.0},
      {"angle below 0.01 degree", inside, 0.00017},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.ScreeningFactor(Z1, M1, Z2, M2, c.E, c.Theta), 0.0) << c.what;
    EXPECT_EQ(table.ScreeningFactor2(Z2, M2, Z1, M1, c.E, c.Theta / 10.0), 0.0) << c.what;
  }
  EXPECT_GT(table.ScreeningFactor(Z1, M1, Z2, M2, inside, 2.0), 0.0);
  // Below the first tabulated centre-of-mass angle.
  EXPECT_EQ(table.Table(5).Screening(Z1, Z2, 0.049 * Deg), 0.0);
  EXPECT_GT(table.Table(5).Screening(Z1, Z2, 0.051 * Deg), 0.0);
}

// The lab angle is turned into the centre-of-mass angle of the right
// solution: with a ratio linear in the angle alone, the factor gives theta_cm
// back, which must satisfy tan(theta) = sin(theta_cm) / (cos(theta_cm) + M1/M2).
TEST(UniversalTable, LabAngleMapsToTheCentreOfMassAngleOfEachSolution) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal table(WriteTable(folder, [](double, double T) { return 0.1 + 0.2 * T; }));
  const auto thetaCM = [](double factor) { return (factor - 0.1) / 0.2; };
  struct Case {
    int Z1;
    double M1;
    int Z2;
    double M2, Theta;
  } cases[] = {{2, 4.0026, 14, 27.9769, 165 * Deg},
               {1, 1.00783, 6, 12.0, 30 * Deg},
               {6, 12.0, 6, 12.0, 40 * Deg},
               {6, 12.0, 1, 1.00783, 0.07},
               {14, 27.9769, 2, 4.0026, 0.1}};
  for (const Case& c : cases) {
    const double E = EAtC(c.Z1, c.M1, c.Z2, c.M2, 10.0);
    const double t1 = thetaCM(table.ScreeningFactor(c.Z1, c.M1, c.Z2, c.M2, E, c.Theta));
    EXPECT_NEAR(std::tan(c.Theta), std::sin(t1) / (std::cos(t1) + c.M1 / c.M2), 1e-9);
    if (c.M1 > c.M2) {
      const double t2 = thetaCM(table.ScreeningFactor2(c.Z1, c.M1, c.Z2, c.M2, E, c.Theta));
      EXPECT_NEAR(std::tan(c.Theta), std::sin(t2) / (std::cos(t2) + c.M1 / c.M2), 1e-9);
      EXPECT_GT(t2, t1);
    }
  }
  // Equal masses: theta_cm = 2 theta.
  EXPECT_NEAR(thetaCM(table.ScreeningFactor(6, 12.0, 6, 12.0, EAtC(6, 12, 6, 12, 3), 0.5)), 1.0,
              1e-12);
}

TEST(UniversalTable, SecondSolutionOnlyForHeavierProjectilesBelowTheLargestAngle) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal table(WriteTable(folder, QuadraticRatio));
  const double E = EAtC(6, 12.0, 1, 1.00783, 5.0);
  const double limit = 0.999999 * std::asin(1.00783 / 12.0);
  EXPECT_GT(table.ScreeningFactor2(6, 12.0, 1, 1.00783, E, limit * 0.9999), 0.0);
  EXPECT_EQ(table.ScreeningFactor2(6, 12.0, 1, 1.00783, E, limit * 1.0001), 0.0);
  EXPECT_EQ(table.ScreeningFactor2(1, 1.00783, 6, 12.0, E, 0.05), 0.0);  // M1 < M2
  EXPECT_EQ(table.ScreeningFactor2(6, 12.0, 6, 12.0, E, 0.05), 0.0);     // M1 = M2
}

TEST(UniversalTable, EMaxScalesWithMassesAndCharges) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal table(WriteTable(folder, QuadraticRatio));
  struct Pair {
    int Z1;
    double M1;
    int Z2;
    double M2;
  } pairs[] = {{2, 4.0026, 14, 27.9769}, {1, 1.00783, 79, 196.97}, {14, 27.9769, 2, 4.0026}};
  // EMax / [(M1 + M2)/M2 * Z1 Z2 (Z1^0.23 + Z2^0.23)] = C17 e^2 / 0.8853 a0.
  const double unit = 1e4 * kE2 / 4.685024805752885e-9;
  for (const Pair& p : pairs) {
    const double scale =
        (p.M1 + p.M2) / p.M2 * p.Z1 * p.Z2 * (std::pow(p.Z1, 0.23) + std::pow(p.Z2, 0.23));
    EXPECT_NEAR(table.EMax(p.Z1, p.M1, p.Z2, p.M2) / scale, unit, 1e-12 * unit);
    EXPECT_NEAR(table.EToC(p.Z1, p.M1, p.Z2, p.M2, table.EMax(p.Z1, p.M1, p.Z2, p.M2)), 1e4, 1e-9);
  }
  // He on Si: about 29.6 MeV.
  EXPECT_NEAR(table.EMax(2, 4.0026, 14, 27.9769), 29600.0, 100.0);
}

TEST(UniversalTable, MissingOrShortFileGivesNoFactor) {
  zorvik::test::TTestFolder folder("table");
  const TUniversal missing(folder.Dir() + "none.dat");
  // A file that ends after ten blocks: the missing numbers read as 0.
  const TUniversal shortFile(WriteTable(folder, QuadraticRatio, "\n", 10));
  EXPECT_EQ(shortFile.Table(10).C(), TableC(10));
  for (const TUniversal* t : {&missing, &shortFile}) {
    EXPECT_EQ(t->EMax(2, 4.0026, 14, 27.9769), 0.0);
    EXPECT_EQ(t->ScreeningFactor(2, 4.0026, 14, 27.9769, 100.0, 1.0), 0.0);
    EXPECT_EQ(t->ScreeningFactor2(14, 27.9769, 2, 4.0026, 100.0, 0.1), 0.0);
    EXPECT_EQ(t->ScreeningFactorCM(2, 14, 1e-3, 1.0), 0.0);
  }
}

TEST(UniversalTable, DamagedFileIsRefusedAsAWhole) {
  zorvik::test::TTestFolder folder("table");
  const std::string name = WriteTable(folder, QuadraticRatio);
  {
    std::ofstream out(name, std::ios::app);
    out << "garbage\n";  // would be read as part of a block only if fewer were read
  }
  EXPECT_NO_THROW(TUniversal{name});  // behind 17 blocks: not read at all

  std::ofstream(name) << "0.01\n 0.05 1.0e8\n 0.10 x.y\n";
  try {
    TUniversal table(name);
    FAIL() << "a damaged table was accepted";
  } catch (const EUniversalFileError& e) {
    EXPECT_EQ(e.FileName, name);
    EXPECT_EQ(e.Details, "It is either corrupt or has a wrong format.\r\nPlease reinstall ZORVIK.");
  }
}

}  // namespace

// The program's table, read from the cross-section data folder.
class UniversalGlobal : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    PathInitialization();
  }
  void TearDown() override {
    UniversalFinalization();
    PathFinalization();
    MessageDlgXFinalization();
  }
  // A cross-section data folder of this test with the table written into "Universal/".
  std::string UseFolderWith(const TRatio& f) {
    std::filesystem::create_directories(folder.Path() / "Universal");
    zorvik::test::TTestFolder scratch("scratch");
    const std::string written = WriteTable(scratch, f);
    std::filesystem::copy_file(written, folder.Path() / "Universal" / "Universal_CS.dat");
    Path->CrSecDataPath = folder.Dir();
    return folder.Dir() + "Universal/Universal_CS.dat";
  }
  zorvik::test::TIsolatedSettings settings;
  zorvik::test::TTestFolder folder{"crsec"};
};

TEST_F(UniversalGlobal, FreeFunctionsAnswerFromTheTableOfTheDataFolder) {
  const std::string name = UseFolderWith(QuadraticRatio);
  UniversalInitialization();
  const TUniversal direct(name);
  const double E = EAtC(2, 4.0026, 14, 27.9769, 42.0);
  EXPECT_EQ(UniversalEMax(2, 4.0026, 14, 27.9769), direct.EMax(2, 4.0026, 14, 27.9769));
  EXPECT_EQ(UniversalScreeningFactor(2, 4.0026, 14, 27.9769, E, 2.5),
            direct.ScreeningFactor(2, 4.0026, 14, 27.9769, E, 2.5));
  EXPECT_EQ(UniversalScreeningFactor2(14, 27.9769, 2, 4.0026, E, 0.1),
            direct.ScreeningFactor2(14, 27.9769, 2, 4.0026, E, 0.1));
  EXPECT_GT(UniversalScreeningFactor(2, 4.0026, 14, 27.9769, E, 2.5), 0.0);
  UniversalFinalization();
  EXPECT_EQ(UniversalEMax(2, 4.0026, 14, 27.9769), 0.0);
}

TEST_F(UniversalGlobal, MissingFileIsSilent) {
  Path->CrSecDataPath = folder.Dir();
  UniversalInitialization();
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  EXPECT_EQ(UniversalEMax(2, 4.0026, 14, 27.9769), 0.0);
  EXPECT_EQ(UniversalScreeningFactor(2, 4.0026, 14, 27.9769, 100.0, 2.5), 0.0);
}

TEST_F(UniversalGlobal, DamagedFileIsReportedAndEndsTheStartUp) {
  const std::string name = UseFolderWith(QuadraticRatio);
  std::ofstream(name) << "0.01\n0.05 abc\n";
  EXPECT_THROW(UniversalInitialization(), EUniversalFileError);
  const std::string message = MessageDlgX->GetLastMessage();
  EXPECT_NE(message.find(name), std::string::npos) << message;
  EXPECT_NE(message.find("It is either corrupt or has a wrong format."), std::string::npos);
  EXPECT_EQ(UniversalEMax(2, 4.0026, 14, 27.9769), 0.0);
}

// The installed table (below the program folder of the build).
TEST_F(UniversalGlobal, InstalledTableReproducesItsOwnLines) {
  Path->CrSecDataPath = std::string(ZORVIK_PROGRAM_DIR) + "/Crsec/";
  const std::string name = Path->CrSecDataPath + "Universal/Universal_CS.dat";
  std::ifstream in(name);
  ASSERT_TRUE(in) << name;
  UniversalInitialization();
  const TUniversal table(name);
  // Block k: first line C, then 81 lines of angle and reduced cross-section.
  int lines = 0;
  for (int k = 1; k <= 17; ++k) {
    double c = 0.0;
    in >> c;
    ++lines;
    EXPECT_DOUBLE_EQ(table.Table(k).C(), c);
    for (int j = 1; j <= 81; ++j, ++lines) {
      double deg = 0.0, cs = 0.0;
      in >> deg >> cs;
      if (k % 4 != 1 || j % 10 != 1) continue;
      const double t = deg * Deg, s = std::sin(t / 2.0);
      // Nudged inwards, so that rounding cannot carry the end nodes out of the table.
      const double ECM =
          (k == 1 ? 1 + 1e-13 : 1 - 1e-13) * c * 2 * 14 * kE2 / ScreeningLength(2, 14);
      EXPECT_NEAR(table.ScreeningFactorCM(2, 14, ECM, t), 16.0 * c * c * cs * s * s * s * s, 1e-9)
          << "block " << k << " line " << j;
    }
  }
  EXPECT_EQ(lines, 17 * 82);
  EXPECT_NEAR(table.Table(1).C(), 0.01, 1e-15);
  EXPECT_NEAR(table.Table(17).C(), 1e4, 1e-8);
  // He on Si at 2 MeV and 165 degrees: screening of a few per mille, close
  // to the Andersen factor 0.99788.
  const double f = UniversalScreeningFactor(2, 4.0026, 14, 27.9769, 2000.0, 165.0 * Deg);
  EXPECT_NEAR(f, 0.9979, 0.001);
}
