// The conversion tool run as a process on R33 files written by the tests:
// the converted file and the table against the kinematics written out here,
// read back by the program's own R33 reader; refusals, skipped files and
// write failures with their exit codes.

#include "apps/baxtel/Baxtel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "formats/R33IO.h"
#include "tests/common/CapturedRun.h"
#include "tests/formats/CrSecTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zorvik::test::RunCaptured;
using zorvik::test::TCapturedRun;

// Multiplying by this turns degrees into radians and dividing turns them back. The helpers below
// work in radians, while the file and the table give angles in degrees.
constexpr double Deg = 0.017453292519943295;
// The masses of p and Au-197 as the reader takes them from the element table.
double MP = 0, MAu = 0, Gamma = 0;

// p on Au-197, three points out of energy order, cross-sections to be
// doubled by the factor line, and a line after the data block.
std::string AuFile(const std::string& AngleLine, const std::string& Q,
                   const std::string& ExtraHeader = "") {
  // AngleLine is the whole header line, so the caller picks the frame with "Theta: " or "Theta_CM:
  // ". ExtraHeader goes in unchanged before the Reaction line and must therefore end with its own
  // newline. The rows stand as 2000, 1000, 1500 so that a converter that does not sort is noticed.
  return "Comment: Proton elastic scattering on gold, test data set.\n"
         "Source: Zorvik test fixtures\n" +
         ExtraHeader +
         "Reaction: 197Au(p,p)197Au\n"
         "Masses: 1.007825, 196.966569, 1.007825, 196.966569\n"
         "Zeds: 1, 79, 1, 79\n"
         "Qvalue: " +
         Q + "\n" + AngleLine +
         "\n"
         "Sigfactors: 2.0, 0.0\n"
         "Units: mb/sr\n"
         "Data:\n"
         "2000 0 30.5 0.5\n"
         "1000 0 120.0 2.0\n"
         "1500 0 55.25 1.0\n"
         "EndData:\n"
         "Lines after the data block\n";
}

// The cross-sections of AuFile in the file's frame, by energy, factor applied.
const double kEnergies[3] = {1000, 1500, 2000};
// Index i means the same point in all three arrays. For 1000 keV the row gives 120.0 and the
// factor 2.0, hence 240.0; its error 2.0 becomes 4.0 in the same way.
const double kSigmas[3] = {240.0, 110.5, 61.0};
const double kSigmaErrors[3] = {4.0, 2.0, 1.0};

// Elastic kinematics in the CM angle: the laboratory angle and the solid-angle ratio.
double LabAngleOfCM(double ThetaCM) {
  // Elastic case only, Q does not enter. atan2 keeps backward angles, where the denominator is
  // negative: for 150° it is atan2(0.5, -0.8609) = 149.85°, where a plain atan of the quotient
  // would give about -30.15°.
  return std::atan2(std::sin(ThetaCM), Gamma + std::cos(ThetaCM));
}
// Inverse of LabAngleOfCM, from sin(CM - lab) = Gamma * sin(lab). It is single-valued because
// Gamma is below 1 here (about 0.0051); 165° in the laboratory gives about 165.08° CM.
double CMAngleOfLab(double ThetaLab) { return ThetaLab + std::asin(Gamma * std::sin(ThetaLab)); }
// Factor that turns a CM cross-section into the laboratory one. The argument is the CM angle, so a
// laboratory angle has to pass through CMAngleOfLab first. At 150° the factor is about 0.99117,
// which takes 240 mb/sr to about 237.88.
double SolidAngleRatio(double ThetaCM) {
  const double c = std::cos(ThetaCM);
  return std::pow(1 + 2 * Gamma * c + Gamma * Gamma, 1.5) / std::fabs(1 + Gamma * c);
}

// The newline that ends the last line adds no empty element, whereas a blank line within the text
// does. The line counts in the tests below rely on both.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Baxtel : public zorvik::test::TCrSecFolderTest {
 protected:
  // The program reads the installed element table; so does the test.
  void SetUp() override {
    TCrSecFolderTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with masses
    // left at 0.
    ASSERT_TRUE(Elements.ReadData(std::string(ZORVIK_PROGRAM_DIR) + "/Atom/ATOMDATA.DAT"));
    Write("masses.r33", AuFile("Theta: 150", "0"));
    TCrSecData header;
    header.FileName = "masses.r33";
    bool error = false, usable = false;
    // The masses come from the program's own reader rather than from the Masses line, because the
    // tests compare to 1e-9 relative and a difference in the fifth decimal of a mass would already
    // show in the converted cross-sections.
    ReadR33FileHeader(header, error, usable);
    ASSERT_FALSE(error);
    MP = header.MA;
    MAu = header.MAA;
    ASSERT_NEAR(MP, 1.007825, 1e-5);
    ASSERT_NEAR(MAu, 196.9666, 1e-3);
    // Must be set before any of the kinematics helpers is called. With the initial 0 both frames
    // would coincide and each conversion factor would be 1.
    Gamma = MP / MAu;
  }
  TCapturedRun Run(const std::vector<std::string>& Args) {
    return RunCaptured(std::string(ZORVIK_PROGRAM_DIR) + "/baxtel", Args, Folder.Path());
  }
  bool Exists(const std::string& Name) const {
    return std::filesystem::exists(Folder.Path() / Name);
  }
  // The data rows between "Data:" and "EndData:" as numbers.
  std::vector<std::vector<double>> Rows(const std::string& Name) const {
    std::vector<std::vector<double>> rows;
    bool inData = false;
    for (const std::string& line : Lines(Read(Name))) {
      if (line == "EndData:") break;
      if (inData) {
        std::vector<double> row;
        std::string s = line;
        // Commas become blanks so that the comma-separated rows of the converted file can be read
        // with plain stream extraction.
        for (char& c : s)
          if (c == ',') c = ' ';
        std::istringstream in(s);
        for (double v; in >> v;) row.push_back(v);
        rows.push_back(row);
      }
      // Tested after the row is parsed, so the heading itself never becomes a row. A blank line
      // inside the block would give an empty row and thus change the count that the tests check.
      if (line == "Data:" || line.rfind("Nvalues:", 0) == 0) inData = true;
    }
    return rows;
  }
};

TEST_F(Baxtel, ConvertsACMFileIntoTheLaboratoryFrame) {
  Write("a.r33", AuFile("Theta_CM: 150", "0"));
  const TCapturedRun run = Run({"a.r33"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  ASSERT_TRUE(Exists("a.out"));
  ASSERT_TRUE(Exists("a.lab.r33"));
  EXPECT_EQ(Read("a.r33"), AuFile("Theta_CM: 150", "0")) << "the input stays as it was";

  // Expected values are computed here from the CM angle, independently of the program's
  // conversion.
  const double lab = LabAngleOfCM(150 * Deg);
  const std::string text = Read("a.lab.r33");
  EXPECT_THAT(text, HasSubstr("\nTheta: " + FormatFixedWidth(lab / Deg, 6, 2) + "\n"));
  EXPECT_THAT(text, Not(HasSubstr("Theta_CM")));
  // The factor 2.0 is already contained in the written values, so the header has to say 1.00;
  // otherwise a reader would double them a second time.
  EXPECT_THAT(text, HasSubstr("\nSigfactors: 1.00, 0.00\n"));
  EXPECT_THAT(text, Not(HasSubstr("Lines after the data block")));
  EXPECT_TRUE(text.ends_with("\nEndData:\n"));
  // Pins the helper itself to a known number, so that an error in LabAngleOfCM cannot hide behind
  // the comparison above.
  EXPECT_EQ(FormatFixedWidth(lab / Deg, 6, 2), "149.85");

  // Rows sorted by energy, as E, dE, sigma, dsigma in the 23-character form.
  const double factor = SolidAngleRatio(150 * Deg);
  const auto rows = Rows("a.lab.r33");
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(rows[i].size(), 4u);
    EXPECT_DOUBLE_EQ(rows[i][0], kEnergies[i]);
    EXPECT_EQ(rows[i][1], 0.0);
    EXPECT_NEAR(rows[i][2], kSigmas[i] * factor, 1e-9 * kSigmas[i]);
    EXPECT_NEAR(rows[i][3], kSigmaErrors[i] * factor, 1e-9);
  }
  EXPECT_THAT(text, HasSubstr("\nData:\n" + FormatReal23(1000) + ", " + FormatReal23(0) + ", "));

  // Read back: a laboratory angle and the laboratory cross-sections, once.
  TCrSecData back(2, true);
  back.FileName = "a.lab.r33";
  bool error = false, usable = false;
  ReadR33FileHeader(back, error, usable);
  ASSERT_FALSE(error);
  EXPECT_EQ(back.AngleSystem, 0);
  // The angle was written with two decimals, so it can be off by half a unit of the last one,
  // 0.005°.
  EXPECT_NEAR(back.DataAngle, lab, 0.005 * Deg);
  ReadR33FileData(back, error, true);
  ASSERT_FALSE(error);
  ASSERT_EQ(back.NumPoints, 3);
  // Sigma counts its points from 1, the expected arrays from 0.
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(back.PDataPoint->Sigma[i], kSigmas[i - 1] * factor, 1e-9 * kSigmas[i - 1]);
}

TEST_F(Baxtel, TableOfBothFrames) {
  Write("a.r33", AuFile("Theta_CM: 150", "0"));
  ASSERT_EQ(Run({"a.r33"}).ExitCode, 0);
  const auto lines = Lines(Read("a.out"));
  // Eight heading lines, the empty one included, and three data rows.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_TRUE(lines[0].starts_with("197Au(p,p)197Au")) << lines[0];
  EXPECT_EQ(lines[1], "Z values of reaction ZAA(ZA,ZB)ZBB: 79(1,1)79");
  EXPECT_EQ(lines[2], "Masses of reaction MAA(MA,MB)MBB [amu]: " + FormatReal23(MAu) + "(" +
                          FormatReal23(MP) + "," + FormatReal23(MP) + ")" + FormatReal23(MAu));
  EXPECT_EQ(lines[3], "Q value [keV]: " + FormatReal23(0));
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5],
            "        Energy                    Energy                     Angle                 "
            "     Angle                  Cross-section              Cross-section");
  EXPECT_EQ(lines[6],
            "         Lab                        CM                        Lab                   "
            "     CM                         Lab                        CM");
  EXPECT_EQ(lines[7],
            "        [keV]                      [keV]                      [°]                   "
            "     [°]                      [mb/sr]                    [mb/sr]");
  EXPECT_TRUE(lines[8].starts_with(" 1.00000000000000E+0003   ")) << lines[8];
  const double lab = LabAngleOfCM(150 * Deg);
  for (int i = 0; i < 3; ++i) {
    const std::string& row = lines[8 + i];
    // Six columns of 23 characters, each followed by three blanks, also the last one: 156
    // characters.
    ASSERT_EQ(row.size(), 6u * 26u) << row;
    std::vector<double> v;
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(row.substr(c * 26 + 23, 3), "   ");
      v.push_back(std::stod(row.substr(c * 26, 23)));
    }
    EXPECT_DOUBLE_EQ(v[0], kEnergies[i]);
    // CM energy is the laboratory energy times MAu / (MP + MAu); 1000 keV becomes about 994.91
    // keV.
    EXPECT_NEAR(v[1], kEnergies[i] * MAu / (MP + MAu), 1e-9);
    EXPECT_NEAR(v[2], lab / Deg, 1e-9);
    EXPECT_NEAR(v[3], 150, 1e-6);
    EXPECT_NEAR(v[4], kSigmas[i] * SolidAngleRatio(150 * Deg), 1e-9 * kSigmas[i]);
    EXPECT_DOUBLE_EQ(v[5], kSigmas[i]);
  }
}

TEST_F(Baxtel, FixedCMAnglesWithPositiveQAreRefused) {
  struct TCase {
    const char* Q;
    bool Converted;
  } cases[] = {{"500", false}, {"-500", true}, {"0", true}};
  for (const TCase& c : cases) {
    // All cases write to the same names. Without the removal, output left by the -500 case would
    // let the 0 case pass even if it wrote nothing. Removing a file that is not there is no error,
    // so the first round works too.
    std::filesystem::remove(Folder.Path() / "a.out");
    std::filesystem::remove(Folder.Path() / "a.lab.r33");
    Write("a.r33", AuFile("Theta_CM: 150", c.Q));
    const TCapturedRun run = Run({"a.r33"});
    EXPECT_EQ(run.ExitCode, c.Converted ? 0 : 1) << c.Q;
    EXPECT_EQ(Exists("a.out"), c.Converted) << c.Q;
    EXPECT_EQ(Exists("a.lab.r33"), c.Converted) << c.Q;
    if (!c.Converted) {
      EXPECT_THAT(run.Err,
                  HasSubstr("Please supply a scattering angle in the laboratory system.\n"
                            "Conversion from CM to laboratory system for fixed CM angle is not "
                            "possible.\n"));
    }
  }
  // The deuteron-induced reaction of the fixtures: Q = 1917.4 keV, CM angle.
  Copy("O16dp0_150.r33", "O16dp0_150.r33");
  const TCapturedRun run = Run({"O16dp0_150.r33"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("Please supply a scattering angle in the laboratory system."));
  EXPECT_FALSE(Exists("O16dp0_150.out"));
  EXPECT_FALSE(Exists("O16dp0_150.lab.r33"));
}

// Here only the angle is given in the laboratory frame. The cross-sections still count as CM
// values and are converted, with the factor taken at the CM angle that belongs to 165°.
TEST_F(Baxtel, LaboratoryAngleKeptAndFactorApplied) {
  Write("b.r33", AuFile("Theta: 165", "0"));
  ASSERT_EQ(Run({"b.r33"}).ExitCode, 0);
  EXPECT_THAT(Read("b.lab.r33"), HasSubstr("\nTheta: 165.00\n"));
  const double factor = SolidAngleRatio(CMAngleOfLab(165 * Deg));
  const auto rows = Rows("b.lab.r33");
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rows[i][2], kSigmas[i] * factor, 1e-9 * kSigmas[i]);
}

TEST_F(Baxtel, CommentBeforeEveryEmptyHeaderLine) {
  // The extra header puts one empty line before the Version line and one after it, which gives the
  // two counted below.
  Write("c.r33", AuFile("Theta_CM: 150", "0", "\nVersion: R33\n\n"));
  ASSERT_EQ(Run({"c.r33"}).ExitCode, 0);
  const auto lines = Lines(Read("c.lab.r33"));
  int empty = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) continue;
    ++empty;
    // Stops before lines[i - 1] would wrap around at index 0.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(lines[i - 1], BaxtelComment);
  }
  // Without this count the loop would also pass on a file that had lost its empty lines.
  EXPECT_EQ(empty, 2);
  EXPECT_THAT(std::string(BaxtelComment),
              ::testing::StartsWith("Converted from CM to lab system by Baxtel 1.1"));
}

TEST_F(Baxtel, RowsAfterAnNvaluesLineAreConvertedToo) {
  std::string text = AuFile("Theta_CM: 150", "0");
  // The first match is the heading, since "EndData:" comes later in the text and the comment line
  // has a lower-case "data". The 6 is the length of "Data:" with its newline; the closing
  // "EndData:" line stays.
  text.replace(text.find("Data:\n"), 6, "Nvalues: 3\n");
  Write("d.r33", text);
  ASSERT_EQ(Run({"d.r33"}).ExitCode, 0);
  const auto rows = Rows("d.lab.r33");
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(rows[i][2], kSigmas[i] * SolidAngleRatio(150 * Deg), 1e-9 * kSigmas[i]);
}

TEST_F(Baxtel, AFileThatCannotBeReadDoesNotStopTheNext) {
  Write("a.r33", AuFile("Theta_CM: 150", "0"));
  // The missing file comes first, so a run that stopped at it would leave no output of a.r33. The
  // exit code stays 1 although the later file is converted.
  const TCapturedRun run = Run({"missing.r33", "a.r33"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("Unable to read file"));
  EXPECT_THAT(run.Err, HasSubstr("missing.r33"));
  EXPECT_TRUE(Exists("a.lab.r33"));
  EXPECT_TRUE(Exists("a.out"));
}

TEST_F(Baxtel, AWriteFailureIsReportedAndTheRunGoesOn) {
  Write("a.r33", AuFile("Theta_CM: 150", "0"));
  Write("b.r33", AuFile("Theta: 165", "0"));
  // A folder where the table should go: the table cannot be written.
  std::filesystem::create_directory(Folder.Path() / "a.out");
  const TCapturedRun run = Run({"a.r33", "b.r33"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_THAT(run.Err, HasSubstr("Unable to write file \"a.out\""));
  EXPECT_TRUE(std::filesystem::is_directory(Folder.Path() / "a.out"));
  // The two outputs of one file are independent: the converted file is written even though the
  // table fails, and b.r33 then gets both.
  EXPECT_TRUE(Exists("a.lab.r33"));
  EXPECT_TRUE(Exists("b.out"));
  EXPECT_TRUE(Exists("b.lab.r33"));
}

TEST_F(Baxtel, UsageWithoutArguments) {
  const TCapturedRun run = Run({});
  EXPECT_EQ(run.ExitCode, 1);
  // The usage text goes to standard output and the error stream stays empty, yet the exit code is
  // 1.
  EXPECT_EQ(run.Out,
            "Conversion of cross-section data from CM to lab system\n"
            "Input: R33-file with cross section data in CM system\n"
            "Program usage: Baxtel FILENAME.R33\n");
  EXPECT_EQ(run.Err, "");
}

}  // namespace
