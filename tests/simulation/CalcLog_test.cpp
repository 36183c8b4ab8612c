// The number formats, the file and the caption blocks of the calculation
// log, written without a simulation.

#include "simulation/CalcLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ios>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"

namespace {

using zorvik::test::TTestFolder;

// Reads the bytes unchanged, so the CR LF checks see what was written; a missing or empty file
// gives an empty string.
std::string ReadAll(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lines of a file whose every line ends with CR LF; a line without CR fails.
std::vector<std::string> CRLFLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < Text.size()) {
    // Takes the text up to the next CR LF and goes on behind it: "ab\r\n\r\n" gives "ab" with p =
    // 0 and e = 2, then an empty line with p = e = 4, and ends at p = 6.
    const std::size_t e = Text.find("\r\n", p);
    if (e == std::string::npos) {
      ADD_FAILURE() << "line without CR LF: " << Text.substr(p);
      // Without the break p would stay where it is and the loop would not end.
      break;
    }
    EXPECT_EQ(Text.substr(p, e - p).find('\n'), std::string::npos) << "a bare LF";
    lines.push_back(Text.substr(p, e - p));
    p = e + 2;
  }
  return lines;
}

TEST(CalcLogFormat, FixedAndExponentFormatsKeepTheirWidthsAndSigns) {
  const double inf = std::numeric_limits<double>::infinity();
  // Fixed selects LogFixed, otherwise LogExp. In the E format the sign place, one digit, the point
  // and the six characters of the exponent take 9 places, and the rest are decimals: width 10
  // leaves 1, width 23 leaves 14. The fixed format has three decimals and is padded on the left.
  struct Case {
    double Value;
    int Width;
    bool Fixed;
    const char* Text;
  } cases[] = {
      {1e12, 10, false, " 1.0E+0012"},
      {1234.56789012346, 23, false, " 1.23456789012346E+0003"},
      {-2.5e-7, 23, false, "-2.50000000000000E-0007"},
      {9.96, 10, false, " 1.0E+0001"},  // rounding carries into the exponent
      {0, 10, false, " 0.0E+0000"},
      {-0.0, 23, false, " 0.00000000000000E+0000"},
      {inf, 23, false, "                   +Inf"},
      {std::nan(""), 10, false, "       Nan"},
      {1835.4567, 12, true, "    1835.457"},
      {-5.25, 12, true, "      -5.250"},
      {-123.4, 10, true, "  -123.400"},
      {0, 12, true, "       0.000"},
      {1e12, 18, true, " 1000000000000.000"},
      {123456789012.0, 10, true, "123456789012.000"},  // longer than the field: in full
      {2e40, 12, true, " 2.000E+0040"},                // exponent beyond 35: E format
      {-3e-40, 12, true, "-3.000E-0040"},
      {-inf, 12, true, "        -Inf"},
  };
  for (const Case& c : cases) {
    const std::string s = c.Fixed ? LogFixed(c.Value, c.Width) : LogExp(c.Value, c.Width);
    // The whole string is compared, so leading blanks count as well as digits.
    EXPECT_EQ(s, c.Text) << c.Value << " width " << c.Width;
  }
}

TEST(CalcLogFile, CreateReplacesAppendAddsAndWritesFailWhenClosed) {
  TTestFolder folder("log");
  const std::string name = folder.Dir() + LogFileName;
  {
    std::ofstream old(name, std::ios::binary);
    // Longer than the text Create writes below, so a tail of it would show if the old file were
    // not cut off.
    old << "an older log with many lines\r\n";
  }
  TLogFile log;
  ASSERT_TRUE(log.Create(name, "ZORVIK 7.03 "));
  // Create writes its text and closes the file again; lines can be added only after Append.
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(ReadAll(name), "ZORVIK 7.03 ");

  EXPECT_THROW(log.WriteLn("nothing open"), std::ios_base::failure);
  ASSERT_TRUE(log.Append(name));
  // Create left its text without a line end, so this empty WriteLn finishes that first line before
  // the next one is written.
  log.WriteLn();
  log.WriteLn("Generation: 1");
  log.Close();
  log.Close();  // a second close does nothing
  EXPECT_EQ(ReadAll(name), "ZORVIK 7.03 \r\nGeneration: 1\r\n");

  // A folder that does not exist: no file, no exception, and writes then fail.
  const std::string missing = folder.Dir() + "no/such/folder/" + LogFileName;
  EXPECT_FALSE(log.Create(missing, "ZORVIK "));
  EXPECT_FALSE(log.Append(missing));
  EXPECT_THROW(log.Write("x"), std::ios_base::failure);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

class CalcLogLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ListOfElements = &Table;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an unread
    // table.
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
  }
  void TearDown() override {
    // Table is a member and is destroyed after TearDown, so the global pointer is cleared while
    // its target still exists.
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }

  // The return type has to be void because of the ASSERT inside; a failure there leaves only this
  // helper, and the calling test goes on.
  static void AddElement(TLayer& L, int Z, double c) {
    TElement e(Z, true);
    e.c = c;
    ASSERT_TRUE(L.AddElement(&e));
  }

  // The log written by Write into a file of the test, split into lines.
  template <class F>
  std::vector<std::string> Written(F&& Write) {
    // The folder is local to this call, so the file is read back before the function returns and
    // just the lines leave it.
    TTestFolder folder("layout");
    const std::string name = folder.Dir() + LogFileName;
    TLogFile log;
    // Create leaves the log closed, hence the Append before Write runs. These are EXPECT checks
    // because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(log.Create(name, ""));
    EXPECT_TRUE(log.Append(name));
    Write(log);
    log.Close();
    EXPECT_GE(log.WriteTime, 0);
    return CRLFLines(ReadAll(name));
  }

  TListOfElements Table;
};

// Layer 1: Si with its three isotopes, every one with a Rutherford set
// named after the isotope, and O (no reaction); layer 2: O.
TEST_F(CalcLogLayout, LayerBlocksListTheReactionsInSlotOrderAndNumberTheColumns) {
  TTarget target;
  {
    TLayer l1, l2;
    AddElement(l1, 8, 0.5);
    AddElement(l1, 14, 0.5);
    l1.D = 100;
    AddElement(l2, 8, 1);
    l2.D = 50;
    ASSERT_TRUE(target.AddLayer(&l1));
    ASSERT_TRUE(target.AddLayer(&l2));
  }
  TListOfCrSecs crsecs;
  // Layers, elements and isotopes count from 1, so this is the second element added to layer 1.
  TElement& si = *target.Layer[1]->Element[2];
  ASSERT_EQ(si.NumIsotopes, 3);
  // The loop below still gives 29Si a cross-section, so its concentration of zero is the one thing
  // that keeps it out of the columns.
  si.Isotope[2]->c = 0;  // 29Si switched off: no slot
  for (int iso = 1; iso <= 3; ++iso) {
    si.Isotope[iso]->AddRBSRutherford(2, 4.0026, TCrSecKind::RBS, crsecs);
    ASSERT_EQ(si.Isotope[iso]->NumCrSecs, 1);
    si.Isotope[iso]->CrSecData[1]->Reaction = "Si" + std::to_string(27 + iso) + "(a,a)";
  }

  const auto lines = Written([&](TLogFile& log) {
    WriteLayerHeader(log, 1, target);
    WriteLayerHeader(log, 2, target);
  });

  // Layer 1: 3 + 35 + 2 x (2 + 78) + 2 + 1 lines.
  const std::size_t n1 = 3 + 35 + 2 * 80 + 3;
  // Layer 1 takes 201 lines: a blank, the layer and the projectile title, 35 captions, 80 lines
  // for each of two reactions, then a blank, "Begin data" and the column numbers. Layer 2 adds
  // "End data", the same 3 + 35 + 3 lines and no reactions, which makes 243.
  ASSERT_EQ(lines.size(), n1 + 1 + 3 + 35 + 3);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Layer 1");
  EXPECT_EQ(lines[2], "Projectile data");
  EXPECT_EQ(lines[3], "Column 1: Depth of projectiles [1e15 atoms/cm^2]");
  EXPECT_EQ(lines[37], "Column 35: Number of projectiles*solid angle [particles*sr]");
  // Isotopes from the last to the first.
  EXPECT_EQ(lines[38], "");
  EXPECT_EQ(lines[39], "Si30(a,a)");
  EXPECT_EQ(lines[40], "Column 36: Cross section of reaction [mb/sr]");
  // The first reaction takes columns 36 to 35 + 78 = 113, the second 114 to 113 + 78 = 191.
  EXPECT_EQ(lines[39 + 78], "Column 113: Energy resolution (straggling + detector) [keV FWHM]");
  EXPECT_EQ(lines[119], "Si28(a,a)");
  EXPECT_EQ(lines[120], "Column 114: Cross section of reaction [mb/sr]");
  EXPECT_EQ(lines[119 + 78], "Column 191: Energy resolution (straggling + detector) [keV FWHM]");
  EXPECT_EQ(lines[198], "");
  EXPECT_EQ(lines[199], "Begin data");
  const std::string& numbers = lines[200];
  EXPECT_EQ(numbers.substr(0, 22), "     1          2     ");
  // The field of column 9 starts after eight fields of 11 characters. The 10 uses up one leading
  // blank, so the width stays 11.
  EXPECT_EQ(numbers.substr(8 * 11, 22), "     9         10     ");
  EXPECT_EQ(numbers.substr(numbers.size() - 12), "    191     ");
  // Columns 1 to 9 and 10 to 99 take 11 characters each, and the 92 columns from 100 to 191 take
  // 12, as a third digit does not fit the narrower field: 99 + 990 + 1104 = 2193.
  EXPECT_EQ(numbers.size(), 9 * 11 + 90 * 11 + 92 * 12);
  for (int k = 1; k <= 35; ++k)
    EXPECT_EQ(lines[2 + k].rfind("Column " + std::to_string(k) + ": ", 0), 0u);

  // Layer 2 has no reaction: "End data" first, 35 captions, the numbers 1..35.
  EXPECT_EQ(lines[n1], "End data");
  EXPECT_EQ(lines[n1 + 2], "Layer 2");
  EXPECT_EQ(lines[n1 + 39], "");
  EXPECT_EQ(lines[n1 + 40], "Begin data");
  EXPECT_EQ(lines[n1 + 41].substr(lines[n1 + 41].size() - 11), "    35     ");
}

TEST_F(CalcLogLayout, RowsHoldOneValueAndOneBlankPerColumn) {
  TLayer layer;
  AddElement(layer, 14, 1);
  TCalc calc;
  TSetup setup;
  TIonState ion(2, 4.0026);
  ion.x = -5;
  // Centre -12.5 with a lower width of 1 and an upper width of 2. The log shows the mean of this
  // lopsided Gaussian, centre + sqrt(2/pi) x (2 - 1) = -12.5 + 0.798 = -11.702.
  ion.ElStraggling.SetEqual(-12.5, 1, 2);
  TaGauss geo, msIn, msOut;

  const auto lines = Written([&](TLogFile& log) {
    // The calls append to one and the same row, so their order is the order of the columns;
    // swapping two would put values under the wrong captions.
    WriteLogIon(log, ion, layer, calc, 1e12);
    WriteLogAfterReaction(log, 1234.5, ion);
    WriteLogAtSurface(log, ion, geo, msIn, msOut);
    WriteLogSurfaceTotal(log, msIn, msOut, ion);
    WriteLogPorosityAfterFoil(log, ion);
    WriteLogAfterFoil(log, ion);
    WriteLogDetected(log, ion);
    WriteLogResolution(log, ion, setup);
    WriteLogEndRow(log);
  });
  // A single line proves that nothing before WriteLogEndRow ends the row.
  ASSERT_EQ(lines.size(), 1u);
  const std::string& row = lines[0];
  // Negative depth and energy keep their field widths.
  EXPECT_EQ(row.substr(0, 26), "      -5.000      -11.702 ");
  std::istringstream words(row);
  std::vector<std::string> values;
  for (std::string w; words >> w;) values.push_back(w);
  // 35 columns for the incident ion and 78 for one reaction. Two values without a blank between
  // them would be read as one and lower the count.
  ASSERT_EQ(values.size(), 35u + 78u);
  EXPECT_EQ(values[34], "1.0E+0012");
  EXPECT_EQ(values[35], "1234.500") << "reaction column 1: the cross-section";
  // Every value fits its field and is followed by one blank. Incident ion:
  // 20 x F12, 5 x F10, 9 x E23, 1 x E10, so NdO starts at 531; a reaction:
  // 56 x F12, 3 x F10, 19 x E23.
  EXPECT_EQ(row.find(" 1.0E+0012 "), 531u);
  // With its blank a field takes 13, 11 or 24 characters. The ion's part ends at 531 + 11 = 542,
  // and the reaction adds 728 + 33 + 456, so the row has 1759.
  EXPECT_EQ(row.size(), 542u + 56 * 13 + 3 * 11 + 19 * 24);
  EXPECT_EQ(row.back(), ' ');
}

TEST_F(CalcLogLayout, RunHeaderAndTimeLines) {
  TSetup setup;
  setup.E0 = 2000;
  setup.NdO = 1e12;
  // The angles are set in radians, while the header prints them in degrees.
  setup.SetTheta(165 * 3.141592653589793 / 180);
  setup.SetBeta(15 * 3.141592653589793 / 180);
  TaGauss spread;
  // The widths are standard deviations. The header converts them: 2 x 2.3548 = 4.710 for the full
  // width at half maximum, and half of that, 2.355, for each side.
  spread.SetEqual(0, 2, 2);
  const auto lines = Written([&](TLogFile& log) {
    WriteLogRunHeader(log, 2, setup, 12.5, spread, 3.25);
    WriteLogTimes(log, 120, 30, 4);
  });
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Generation: 2");
  EXPECT_EQ(lines[2], "Number of projectiles *solid angle [particles*sr]:  1000000000000.000");
  EXPECT_EQ(lines[3], "Initial depth [1e15 atoms/cm^2]:       12.500");
  EXPECT_EQ(lines[4], "Initial projectile energy, center [keV]:     2000.000");
  // Equal lower and upper widths put the mean on the centre, so both energy lines show E0.
  EXPECT_EQ(lines[5], "Initial projectile energy, mean [keV]:     2000.000");
  EXPECT_EQ(lines[6], "Initial straggling [keV FWHM]:        4.710");
  EXPECT_EQ(lines[7], "Initial straggling, HWHM_low [keV HWHM]:        2.355");
  EXPECT_EQ(lines[8], "Initial straggling, HWHM_up [keV HWHM]:        2.355");
  EXPECT_EQ(
      lines[9].rfind(
          "Alpha, Beta, Theta, Phi, PhiAlphaBeta [deg]:      0.000     15.000    165.000 ", 0),
      0u);
  EXPECT_EQ(lines[10], "IBM1 geometry detected");
  EXPECT_EQ(lines[11].rfind("Spread (width, height) due to geometrical straggling [deg FWHM]: ", 0),
            0u);
  const std::string derivatives =
      "Derivatives dBeta/dBeta_Width, dTheta/dBeta_Width, dBeta/dBeta_Height, "
      "dTheta/dBeta_Height: ";
  EXPECT_EQ(lines[12].rfind(derivatives, 0), 0u);
  // Four E-format values of 23 characters with a blank between neighbours: 92 + 3 = 95 characters
  // after the caption. The values themselves are not checked.
  EXPECT_EQ(lines[12].size(), derivatives.size() + 4 * 23 + 3);
  EXPECT_EQ(lines[13], "Initial stepwidth for projectile [keV]:        3.250");
  EXPECT_EQ(lines[14], "Time needed for calculation (Sim): 120 ms");
  EXPECT_EQ(lines[15], "Time needed for writing log file: 30 ms");
  EXPECT_EQ(lines[16], "Time needed for progress window: 4 ms");
}

}  // namespace
