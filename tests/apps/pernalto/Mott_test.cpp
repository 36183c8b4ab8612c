// The Mott calculator without its window: the formulas against their
// reference values and the textbook form, the grids, the isotope tables and
// the R33 file read back by the program's own reader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "apps/pernalto/Calculations.h"
#include "apps/pernalto/IsotopeLibrary.h"
#include "apps/pernalto/MottFormulas.h"
#include "apps/pernalto/R33Output.h"
#include "formats/R33IO.h"
#include "tests/formats/CrSecTestSupport.h"

namespace {

using ::testing::HasSubstr;

// The lab function applies the electron screening itself, while the CM function takes the
// screening energy as its last argument, so the rows test the screened value and the lines below
// can switch it off. Energies are in MeV, angles in degrees and cross-sections in mb.
TEST(MottFormulas, ReferenceValues) {
  struct TCase {
    int Z, A;
    double s, M, E, Theta;
    double SigmaLab, Tolerance, Barrier, BarrierTolerance;
  } cases[] = {
      {6, 12, 0, 12.0, 6, 45, 8433, 1, 36.22, 0.005},
      {1, 1, 0.5, 1.007825, 1, 20, 1269.7, 0.05, 2.303, 0.0005},
      {2, 4, 0, 4.0026, 2, 45, 938.1, 0.05, 5.804, 0.0005},
  };
  for (const TCase& c : cases) {
    EXPECT_NEAR(mott_cross_section_lab(c.Z, c.s, c.M, c.E, c.Theta), c.SigmaLab, c.Tolerance)
        << c.Z;
    EXPECT_NEAR(coulomb_barrier(c.Z, c.A), c.Barrier, c.BarrierTolerance) << c.Z;
  }
  // C-12 at 6 MeV and 45 degrees in the CM frame, and its screening factor.
  const TMottAngleTerms terms = mott_angle_terms(45);
  // Ties the two frames together: at 45 degrees the laboratory value is 4 cos(45) = 2.828 times
  // the CM value, and 2.828 * 2981.5 gives the 8433 of the first row.
  const double screened = mott_cross_section_cm(6, 0, 12, 6, terms, mott_screening_energy(6));
  EXPECT_NEAR(screened, 2981.5, 0.05);
  // A last argument of 0 turns screening off, so the quotient leaves the screening factor alone
  // and can be held to a far tighter tolerance than the cross-section itself.
  EXPECT_NEAR(screened / mott_cross_section_cm(6, 0, 12, 6, terms, 0), 0.99850, 5e-6);
}

// The unscreened CM cross-section as the textbook writes it, with the
// Sommerfeld parameter Z^2 alpha c / v of the relative velocity.
double TextbookMott(int Z, double s, double M, double E, double ThetaLab, double* Eta = nullptr) {
  const double pi = std::numbers::pi;
  // Projectile and target have equal mass and the target is at rest, so half the beam energy is
  // left in the CM frame and the reduced mass is M / 2.
  const double Ecm = E / 2;
  const double mu = 931.49 * M / 2;
  // The root is v / c without relativity, from Ecm = mu v^2 / 2. For carbon at 6 MeV, Ecm = 3 and
  // mu = 5588.94 give 0.032765, and 36 * 0.00729735 / 0.032765 = 8.018.
  const double eta = Z * Z * 0.00729735 / std::sqrt(2 * Ecm / mu);
  if (Eta) *Eta = eta;
  const double half = ThetaLab * pi / 180;  // half the CM angle
  const double s2 = std::sin(half) * std::sin(half), c2 = std::cos(half) * std::cos(half);
  const double rutherford = 1.44e-15 * Z * Z / (4 * Ecm);  // m
  // Even 2s means integer spin and a symmetric wave function, hence +1; odd 2s gives -1. A spin of
  // 1.5 has 2s = 3, whose remainder by 2 is 1, so the interference is subtracted.
  const double sign = std::fmod(2 * s, 2.0) == 0 ? 1 : -1;
  // Scattered nucleus, recoiling nucleus and their interference. At 45 degrees s2 = c2 = 0.5 and
  // the logarithm is 0, so spin 0 gives 4 + 4 + 8 = 16 and spin 1/2 gives 4 + 4 - 4 = 4.
  const double bracket = 1 / (s2 * s2) + 1 / (c2 * c2) +
                         2 * sign / (2 * s + 1) * std::cos(eta * std::log(s2 / c2)) / (s2 * c2);
  // The squared length is in square metres; 1 mb is 1e-31 square metres, hence the factor 1e31.
  return rutherford * rutherford * 1e31 * bracket;
}

TEST(MottFormulas, AgreeWithTheTextbookForm) {
  double eta = 0;
  TextbookMott(6, 0, 12, 6, 45, &eta);
  EXPECT_NEAR(eta, 8.018, 5e-4);
  struct TCase {
    int Z;
    double s, M, E;
  } cases[] = {{6, 0, 12, 6}, {1, 0.5, 1.007825, 1}, {3, 1.5, 7.016, 2.5}, {2, 0, 4.0026, 0.8}};
  // The cases hold integer and half-integer spins, so both signs of the interference are tried.
  // Angles stay strictly between 0 and 90 degrees: at either end s2 or c2 vanishes and the bracket
  // divides by zero.
  for (const TCase& c : cases) {
    for (double theta : {5.0, 20.0, 44.5, 63.0, 89.0}) {
      const TMottAngleTerms terms = mott_angle_terms(theta);
      const double cm = mott_cross_section_cm(c.Z, c.s, c.M, c.E, terms, 0);
      EXPECT_NEAR(cm, TextbookMott(c.Z, c.s, c.M, c.E, theta), 1e-9 * cm) << c.Z << " " << theta;
      // Laboratory: 4 cos(theta) times the CM value.
      const double lab = mott_cross_section_lab(c.Z, c.s, c.M, c.E, theta);
      // The laboratory function includes screening, so it must be compared with a screened CM
      // value, not with the unscreened one that matched the textbook form above.
      const double screenedCM =
          mott_cross_section_cm(c.Z, c.s, c.M, c.E, terms, mott_screening_energy(c.Z));
      EXPECT_NEAR(lab, 4 * std::cos(theta * std::numbers::pi / 180) * screenedCM, 1e-9 * lab);
      // Identical nuclei: the unscreened bracket is symmetric about 45 degrees.
      const double mirrored =
          mott_cross_section_cm(c.Z, c.s, c.M, c.E, mott_angle_terms(90 - theta), 0);
      // Going from theta to 90 - theta swaps s2 and c2. The logarithm only changes its sign, which
      // the cosine ignores, so the bracket stays the same.
      EXPECT_NEAR(cm, mirrored, 1e-9 * cm) << theta;
    }
  }
  // The energy grid's cached angle terms give the same values as each call.
  EXPECT_EQ(EnergyCrossSections(6, 0, 12, 33, {0.5, 3, 7})[1],
            mott_cross_section_lab(6, 0, 12, 3, 33));
}

TEST(MottGrids, PointCounts) {
  struct TCase {
    double First, Last, Step;
    std::size_t Count;
    double LastPoint;
  } angular[] = {
      {10, 80, 1, 71, 80}, {10, 80, 3, 24, 79}, {10, 10.5, 1, 1, 10}, {30, 30, 1, 1, 30}};
  // The last point is the last whole step that does not pass the final angle: 70 / 3 is 23.3, so
  // 10 to 80 by 3 has 23 steps, 24 points and ends at 79. Equal ends give one point.
  for (const TCase& c : angular) {
    const std::vector<double> angles = AngularGridAngles(c.First, c.Last, c.Step);
    ASSERT_EQ(angles.size(), c.Count) << c.Step;
    EXPECT_EQ(angles.front(), c.First);
    EXPECT_DOUBLE_EQ(angles.back(), c.LastPoint);
  }
  // The ends are built from keV values as products with 0.001, so they carry rounding errors. The
  // division 5.9 / 0.1 must still count as 59 steps, or the point at 6 MeV would be lost.
  const std::vector<double> energies = EnergyGridEnergies(100 * 0.001, 6000 * 0.001, 100 * 0.001);
  ASSERT_EQ(energies.size(), 60u);
  EXPECT_DOUBLE_EQ(energies.front(), 0.1);
  EXPECT_NEAR(energies.back(), 6.0, 1e-12);
}

TEST(MottGrids, GridsThatCannotBeComputed) {
  EXPECT_EQ(GridProblem(10, 80, 1, "detection angle"), "");
  EXPECT_EQ(GridProblem(0.1, 1000000 * 0.1, 0.1, "beam energy"), "") << "exactly the cap";
  EXPECT_THAT(GridProblem(50, 40, 1, "detection angle"),
              HasSubstr("final detection angle must not be below the initial"));
  // This grid would need about 1e10 points. The text is what the user reads; the grid functions
  // below refuse on their own by returning an empty vector, so a caller that skips GridProblem
  // does not allocate it.
  EXPECT_THAT(GridProblem(0.1, 1e6, 1e-4, "beam energy"), HasSubstr("more than 1000000 points"));
  EXPECT_TRUE(AngularGridAngles(50, 40, 1).empty());
  EXPECT_TRUE(EnergyGridEnergies(0.1, 1e6, 1e-4).empty());
  // Energies above the barrier, the first one counted too.
  EXPECT_EQ(CountAboveBarrier({40, 30, 36.3, 36.2}, 36.22), 2);
  // The comparison is strict: an energy equal to the barrier does not count as above it.
  EXPECT_EQ(CountAboveBarrier({36.22}, 36.22), 0);
}

class MottTables : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a lookup opens the table. Writing the same name again replaces the table.
  void Write(const char* Name, const std::string& Text) {
    std::ofstream(Folder.Path() / Name) << Text;
  }
  zorvik::test::TTestFolder Folder{"tables"};
};

TEST_F(MottTables, InstalledTables) {
  const std::string installed = std::string(ZORVIK_PROGRAM_DIR) + "/Pernalto";
  const TIsotopeRecord carbon = FindIsotope(installed, 6, 12);
  // Masses and spins are compared exactly, so the table text must be read as double without any
  // detour that loses digits.
  EXPECT_EQ(carbon.Mass, 12.0);
  EXPECT_EQ(carbon.Spin, 0.0);
  EXPECT_EQ(carbon.FoundZ, 6);
  EXPECT_EQ(FindElementName(installed, 6), "C");
  EXPECT_EQ(FindIsotope(installed, 1, 1).Mass, 1.007825032);
  EXPECT_EQ(FindIsotope(installed, 1, 1).Spin, 0.5);
  EXPECT_EQ(FindElementName(installed, 118), "Og");
}

TEST_F(MottTables, SmallTables) {
  // Fields as a stream: a record may run over a line end; the later of two
  // records of one nuclide counts; a field that is no number ends the table.
  Write("TableOfIsotopes.txt", "6 12 12.0 0.0 6 12\n12.5 1.5\n7 14 14.003 1.0 x 8 16 15.99 0");
  Write("NamesOfIsotopes.txt", "6 C 6 Cx\n7 N");
  // The second record, 6 12 12.5 1.5, has its mass and spin on the next line and replaces the
  // first one's 12.0 and 0.0.
  const TIsotopeRecord carbon = FindIsotope(Folder.Str(), 6, 12);
  EXPECT_EQ(carbon.Mass, 12.5);
  EXPECT_EQ(carbon.Spin, 1.5);
  EXPECT_EQ(FindIsotope(Folder.Str(), 7, 14).Mass, 14.003);
  // The x stops the reading before the record 8 16 is reached. An unmatched nuclide comes back
  // with mass 0 and FoundZ 0, which is how a caller can tell it from a found one.
  EXPECT_EQ(FindIsotope(Folder.Str(), 8, 16).Mass, 0.0);
  EXPECT_EQ(FindIsotope(Folder.Str(), 8, 16).FoundZ, 0);
  EXPECT_EQ(FindElementName(Folder.Str(), 6), "Cx");
  EXPECT_EQ(FindElementName(Folder.Str(), 7), "N");
  EXPECT_EQ(FindElementName(Folder.Str(), 9), "");
  // Missing tables match nothing.
  const std::string none = (Folder.Path() / "none").string();
  EXPECT_EQ(FindIsotope(none, 6, 12).Mass, 0.0);
  EXPECT_EQ(FindElementName(none, 6), "");
  EXPECT_EQ(DefaultBeamEnergy(12), 6000);
  // The argument is the mass number and the result is in keV. A = 13 gets the same energy as 12,
  // and A = 1 gets 0, which the window's energy boxes cannot hold.
  EXPECT_EQ(DefaultBeamEnergy(13), 6000);
  EXPECT_EQ(DefaultBeamEnergy(1), 0);
  // Whole spins pass as well: the test is for a multiple of 1/2, not for an odd one.
  EXPECT_TRUE(IsHalfIntegerSpin(1.5));
  EXPECT_TRUE(IsHalfIntegerSpin(0));
  EXPECT_FALSE(IsHalfIntegerSpin(0.3));
}

// Spin is left unset here; the cross-sections that go with this nucleus are computed from a spin
// passed directly.
Nucleus Carbon12() {
  Nucleus n;
  n.set_name("C");
  n.set_Z(6);
  n.set_A(12);
  n.set_mass(12.0);
  return n;
}

// Splits at the line feed only, so a carriage return would stay in the line. Empty lines are kept,
// and a final line feed adds no extra entry, so indexes and counts match the file's lines.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Distribution AngularCarbon() {
  Distribution d;
  const std::vector<double> angles = AngularGridAngles(10, 80, 1);
  const std::vector<double> sigma = AngularCrossSections(6, 0, 12, 6, angles);
  d.set_mode(Distribution::Angular);
  d.set_energy(6);
  // Both arrays get their size before the indexed setters fill them. In angular mode the angles
  // are the array and the energy is a single value; EnergyCarbon has it the other way round.
  d.resize_angles(static_cast<int>(angles.size()));
  d.resize_cross_sections(static_cast<int>(angles.size()));
  for (int i = 0; i < static_cast<int>(angles.size()); ++i) {
    d.set_angle(i, angles[i]);
    d.set_cross_section(i, sigma[i]);
  }
  return d;
}

Distribution EnergyCarbon() {
  Distribution d;
  const std::vector<double> energies = EnergyGridEnergies(0.1, 6, 0.1);
  const std::vector<double> sigma = EnergyCrossSections(6, 0, 12, 45, energies);
  d.set_mode(Distribution::Energy);
  d.set_angle(45);
  d.resize_energies(static_cast<int>(energies.size()));
  d.resize_cross_sections(static_cast<int>(energies.size()));
  for (int i = 0; i < static_cast<int>(energies.size()); ++i) {
    d.set_energy(i, energies[i]);
    d.set_cross_section(i, sigma[i]);
  }
  return d;
}

TEST(MottR33File, AngularLayout) {
  const Distribution d = AngularCarbon();
  const std::string text = R33FileText(Carbon12(), d);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 25u + 71u + 1u);
  EXPECT_TRUE(lines[0].starts_with("Comment: "));
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Version: R33");
  EXPECT_EQ(lines[6], "Source: Pernalto ");
  EXPECT_TRUE(lines[7].starts_with("Name: "));
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(lines[7 + i].starts_with("Address" + std::to_string(i) + ": "));
  EXPECT_EQ(lines[13], "Serial Number: ");
  EXPECT_EQ(lines[14], "Reaction: 12C(12C,12C)12C");
  EXPECT_EQ(lines[15], "Distribution: Angle ");
  EXPECT_EQ(lines[16], "Composition: ");
  EXPECT_EQ(lines[17], "Masses:    12.0000,    12.0000,    12.0000,    12.0000");
  EXPECT_EQ(lines[18], "Zeds: 6, 6, 6, 6");
  EXPECT_EQ(lines[19], "Qvalue:      0.00,      0.00,      0.00,      0.00,      0.00");
  EXPECT_EQ(lines[20], "Energy: 6000.0");
  EXPECT_EQ(lines[21], "Sigfactors: 1.00, 0.00");
  EXPECT_EQ(lines[22], "Enfactors: 1.00, 0.00, 0.00, 0.00");
  EXPECT_EQ(lines[23], "Units: mb");
  // The distribution holds 6 MeV; the file gives energies in keV.
  EXPECT_EQ(lines[24], "Data:");
  EXPECT_EQ(lines[25], "10.0 0.0 " + FixedDecimals(d.get_cross_section(0), 3) + " 0.0");
  EXPECT_TRUE(lines[25].starts_with("10.0 0.0 "));
  EXPECT_TRUE(lines[26].starts_with("11.0 0.0 "));
  EXPECT_TRUE(lines[95].starts_with("80.0 "));
  EXPECT_EQ(lines[96], "EndData: ");
}

TEST(MottR33File, EnergyLayoutAndNumbers) {
  const auto lines = Lines(R33FileText(Carbon12(), EnergyCarbon()));
  ASSERT_EQ(lines.size(), 26u + 60u + 1u);
  EXPECT_EQ(lines[14], "Reaction: 12C(12C,12C)12C");
  EXPECT_EQ(lines[15], "Serial Number: ");
  EXPECT_EQ(lines[16], "Distribution: Energy ");
  EXPECT_EQ(lines[17], "Composition: ");
  EXPECT_EQ(lines[21], "Theta: 45.0");
  EXPECT_EQ(lines[25], "Data:");
  EXPECT_TRUE(lines[26].starts_with("100.0 0.0 "));
  EXPECT_TRUE(lines[27].starts_with("200.0 0.0 "));
  EXPECT_TRUE(lines[85].starts_with("6000.0 0.0 "));

  Nucleus unnamed = Carbon12();
  unnamed.set_name("");
  EXPECT_THAT(R33FileText(unnamed, EnergyCarbon()), HasSubstr("\nReaction: 12(12,12)12\n"));
  EXPECT_EQ(R33FileText(Carbon12(), Distribution()), "");
  EXPECT_EQ(FixedDecimals(0.0004, 3), "0.000");
  // 8433.25 is exact in binary and lies halfway between two results; the tie goes to the even
  // digit.
  EXPECT_EQ(FixedDecimals(8433.25, 1), "8433.2");
  EXPECT_EQ(FixedDecimals(1234567.0, 1), "1234567.0");
}

using MottR33ReadBack = zorvik::test::TCrSecFolderTest;

// Writer and reader have to agree on units and layout: the angle goes out in degrees and comes
// back in radians, the energies go out and come back in keV. The header is read first, then the
// points.
TEST_F(MottR33ReadBack, TheProgramsReaderGetsTheComputedPoints) {
  const Distribution d = EnergyCarbon();
  Write("mott.r33", R33FileText(Carbon12(), d));
  Paths.CrSecDataPath.clear();
  TCrSecData read(2, false);
  read.FileName = (Folder.Path() / "mott.r33").string();
  bool error = false, usable = false;
  ReadR33FileHeader(read, error, usable);
  ASSERT_FALSE(error) << MessageDlgX->GetLastMessage();
  EXPECT_NEAR(read.DataAngle, 45 * std::numbers::pi / 180, 1e-12);
  ReadR33FileData(read, error, false);
  ASSERT_FALSE(error);
  ASSERT_EQ(read.NumPoints, d.size());
  for (int i = 0; i < d.size(); ++i) {
    // The reader's arrays count from 1, the distribution's from 0. The tolerances are half of the
    // last printed digit: energies have one decimal, cross-sections three.
    EXPECT_NEAR(read.PDataPoint->E[i + 1], d.get_energy(i) * 1000, 0.05);
    EXPECT_NEAR(read.PDataPoint->Sigma[i + 1], d.get_cross_section(i), 0.0005 + 1e-12);
  }
}

}  // namespace
