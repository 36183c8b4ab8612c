/*
 * Checks the conversions between the text of an IDF file and the program's numbers: units and
 * spread modes, element getters, number lists, dates, isotope names, and the writers that go the
 * other way. Most tests walk a table and name the current row through SCOPED_TRACE, so a failure
 * points at its input. Getters and converters are handed a default that no successful row
 * produces, which makes a fallback visible. The writer tests save the document to text and parse
 * it again before reading back; the last one repeats numbers and dates under a decimal-comma
 * locale.
 */
#include "formats/idf/IDFQuantities.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::IDFText;
using zorvik::test::TDoc;

namespace {

constexpr double kDeg = 0.017453292519943295;
// Avogadro's number in units of 1e15 atoms. Areal mass in g/cm2 divided by the molar mass and
// multiplied by this gives 1e15 at/cm2: 50 ug/cm2 at mass 28.0855 is 50e-6 / 28.0855 * 6.022e8,
// about 1072.
constexpr double kNA15 = 6.02214076e23 * 1e-15;
// Elementary charge in coulomb. A collected charge becomes a particle count when divided by charge
// state times this value: 2 uC at charge state 2 is 2e-6 / (2 * kE), about 6.24e12.
constexpr double kE = 1.602176634e-19;
// Negative and unlike any converted value in the table, so a result of -77 can only be the
// fallback.
constexpr double D = -77;  // the caller's default

struct ConvertCase {
  const char* what;
  std::function<double()> convert;
  double expected;
};

// Unit names are matched with their case: MeV converts, Mev falls back to D. Mode words are
// looser, since fwhm counts as FWHM and an empty mode leaves the value unscaled, but Sigma is
// refused. Energy widths come out as FWHM: a variance goes through its square root first, so 100
// keV^2 is 1e8 eV^2, then 1e4 eV, then about 23548 eV. The two spellings of the factor, ending in
// 503 and 5031, differ by about 4e-13 relative, more than the loop tolerates, so they cannot be
// swapped.
const ConvertCase kConvertCases[] = {
    {"energy MeV", [] { return IDFConvertEnergy("2", "MeV", D); }, 2e6},
    {"energy keV", [] { return IDFConvertEnergy("1.5", "keV", D); }, 1500},
    {"energy Mev", [] { return IDFConvertEnergy("2", "Mev", D); }, D},
    {"energy no number", [] { return IDFConvertEnergy("2 MeV", "MeV", D); }, D},
    {"energy empty", [] { return IDFConvertEnergy("", "eV", D); }, D},
    {"energy value", [] { return IDFConvertEnergy(3.0, "keV", D); }, 3000},
    {"energy value bad unit", [] { return IDFConvertEnergy(3.0, "kev", D); }, D},
    {"energy2", [] { return IDFConvertEnergy2("2", "MeV^2", D); }, 2e12},
    {"spread sigma", [] { return IDFConvertEnergySpread("6.37", "keV", "sigma", D); },
     6370 * 2.35482004503},
    {"spread variance", [] { return IDFConvertEnergySpread("100", "keV^2", "variance", D); },
     std::sqrt(1e8) * 2.354820045031},
    {"spread negative variance", [] { return IDFConvertEnergySpread("-4", "eV^2", "variance", D); },
     0},
    {"spread HWHM", [] { return IDFConvertEnergySpread("6.37", "keV", "HWHM", D); }, D},
    {"spread FWHM", [] { return IDFConvertEnergySpread("15", "keV", "FWHM", D); }, 15000},
    {"spread fwhm", [] { return IDFConvertEnergySpread("15", "keV", "fwhm", D); }, 15000},
    {"spread no mode", [] { return IDFConvertEnergySpread("15", "keV", "", D); }, 15000},
    {"spread Sigma", [] { return IDFConvertEnergySpread("15", "keV", "Sigma", D); }, D},
    {"spread bad unit sigma", [] { return IDFConvertEnergySpread("15", "kev", "sigma", D); },
     D * 2.35482004503},
    {"spread no number", [] { return IDFConvertEnergySpread("x", "keV", "sigma", D); }, D},
    {"angle degree", [] { return IDFConvertAngle("165", "degree", D); }, 165 * kDeg},
    {"angle mrad", [] { return IDFConvertAngle("5", "mrad", D); }, 0.005},
    {"angle deg", [] { return IDFConvertAngle("5", "deg", D); }, D},
    {"angle2 degree^2", [] { return IDFConvertAngle2("4", "degree^2", D); },
     (2 * kDeg) * (2 * kDeg)},
    {"angle2 negative", [] { return IDFConvertAngle2("-4", "degree^2", D); }, D},
    {"angle spread variance", [] { return IDFConvertAngleSpread("4", "degree^2", "variance", D); },
     2 * kDeg * 2.354820045031},
    {"angle spread sigma", [] { return IDFConvertAngleSpread("1", "rad", "sigma", D); },
     2.35482004503},
    {"energy/channel", [] { return IDFConvertEnergyChannel("2", "keV/channel", D); }, 2000},
    // The quadratic calibration term scales like the linear one.
    {"energy/channel^2", [] { return IDFConvertEnergyChannel2("2", "keV/channel^2", D); }, 2000},
    {"energy/channel^2 MeV", [] { return IDFConvertEnergyChannel2("2", "MeV/channel^2", D); }, 2e6},
    {"length Angstrom", [] { return IDFConvertLength("3", "Angstrom", D); }, 3e-10},
    {"length um", [] { return IDFConvertLength("3", "um", D); }, 3e-6},
    {"length mum", [] { return IDFConvertLength("3", "mum", D); }, D},
    {"solid angle msr", [] { return IDFConvertSolidAngle("5", "msr", D); }, 0.005},
    {"solid angle srad", [] { return IDFConvertSolidAngle("5", "srad", D); }, 5},
    {"fluence uC", [] { return IDFConvertFluence("2", "uC", 2, D); }, 2e-6 / (2 * kE)},
    {"fluence Coulomb", [] { return IDFConvertFluence("1", "Coulomb", 1, D); }, 1 / kE},
    {"fluence uC q=0", [] { return IDFConvertFluence("2", "uC", 0, D); }, D},
    {"fluence puC", [] { return IDFConvertFluence("2", "puC", 0, D); }, 2e-6 / kE},
    {"fluence pCoulomb", [] { return IDFConvertFluence("2", "pCoulomb", 3, D); }, 2 / kE},
    {"fluence particles", [] { return IDFConvertFluence("1e12", "#particles", 0, D); }, 1e12},
    {"time us", [] { return IDFConvertTime("3", "us", D); }, 3e-6},
    {"time msec", [] { return IDFConvertTime("3", "msec", D); }, 3e-3},
    {"time2 us^2", [] { return IDFConvertTime2("4", "us^2", D); }, 4e-12},
    {"time spread sigma", [] { return IDFConvertTimeSpread("100", "ps", "sigma", D); },
     100e-12 * 2.35482004503},
    {"time spread variance", [] { return IDFConvertTimeSpread("4", "ns^2", "variance", D); },
     2e-9 * 2.354820045031},
    {"thickness 1e15at/cm2", [] { return IDFConvertThickness("100", "1e15at/cm2", 0, D); }, 100},
    {"thickness ug/cm2", [] { return IDFConvertThickness("50", "ug/cm2", 28.0855, D); },
     50 * 1e-6 / 28.0855 * kNA15},
    {"thickness mg/cm2", [] { return IDFConvertThickness("0.05", "mg/cm2", 28.0855, D); },
     0.05 * 0.001 / 28.0855 * kNA15},
    {"thickness ug/cm2 M=0", [] { return IDFConvertThickness("50", "ug/cm2", 0, D); }, D},
    {"thickness nm", [] { return IDFConvertThickness("50", "nm", 28, D); }, D},
    {"uniformity sigma", [] { return IDFConvertUniformity("10", "1e15at/cm2", "sigma", 0, D); },
     10 * 2.35482004503},
    {"uniformity variance",
     [] { return IDFConvertUniformity("10", "1e15at/cm2", "variance", 0, D); }, 10},
    {"uniformity M=0", [] { return IDFConvertUniformity("10", "ug/cm2", "sigma", 0, D); }, D},
    {"uniformity bad unit", [] { return IDFConvertUniformity("10", "nm", "sigma", 1, D); },
     D * 2.35482004503},
    {"density g/cm3", [] { return IDFConvertDensity("2.33", "g/cm3", 28.0855, D); },
     2.33 / 28.0855 * (6.02214076e23 * 1e-23)},
    {"density kg/m3", [] { return IDFConvertDensity("2330", "kg/m3", 28.0855, D); },
     2330.0 * 1000 / 28.0855 * (6.02214076e23 * 1e-29)},
    {"density at/cm3", [] { return IDFConvertDensity("5e22", "at/cm3", 0, D); }, 0.5},
    {"density 1e22at/cm3", [] { return IDFConvertDensity("5", "1e22at/cm3", 0, D); }, 0.5},
    {"density g/cm3 M=0", [] { return IDFConvertDensity("2.33", "g/cm3", 0, D); }, D},
    {"concentration at%", [] { return IDFConvertConcentration("50", "at%", D); }, 0.5},
    {"concentration vol%", [] { return IDFConvertConcentration("50", "vol%", D); }, D},
    {"volume fraction vol%", [] { return IDFConvertVolumeFraction("50", "vol%", D); }, 0.5},
    {"cross-section cm2", [] { return IDFConvertCrossSectionTotal("1e-24", "cm2", D); }, 1},
    {"differential mb/sr", [] { return IDFConvertCrossSectionDifferential("5", "mb/sr", D); },
     0.005},
    {"differential mb/msr", [] { return IDFConvertCrossSectionDifferential("5", "mb/msr", D); }, 5},
    {"differential mb", [] { return IDFConvertCrossSectionDifferential("5", "mb", D); }, D},
    {"differential mb/xx", [] { return IDFConvertCrossSectionDifferential("5", "mb/xx", D); }, D},
    {"differential xx/sr", [] { return IDFConvertCrossSectionDifferential("5", "xx/sr", D); }, 0},
    {"differential no number", [] { return IDFConvertCrossSectionDifferential("", "b/sr", D); }, D},
};

TEST(IDFConverters, UnitsModesAndDefaults) {
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.what);
    const double v = c.convert();
    // A relative tolerance shrinks to nothing at zero, so rows that expect 0 ask for exact
    // equality. fabs keeps the tolerance positive for rows that expect the negative default.
    if (c.expected == 0)
      EXPECT_EQ(v, 0);
    else
      EXPECT_NEAR(v, c.expected, std::fabs(c.expected) * 1e-15);
  }
}

// --- Getters on elements ----------------------------------------------------

TEST(IDFGetters, ContentUnitsAndModeFromElements) {
  // The four q elements are told apart by position. The first pairs charge states 1 and 2 with
  // weights 1 and 3, which gives (1*1 + 2*3) / (1 + 3) = 1.75; the others have one weight too few,
  // no lists at all, and weights that add up to zero.
  TDoc doc =
      TDoc::FromText(IDFText("<e units=\" keV \"> 2 </e>"
                             "<s units=\"keV\" mode=\" sigma \">\n 6.37\n</s>"
                             "<t>a<b>b</b> c </t>"
                             "<n units=\"keV\">two</n>"
                             "<q><x>1 2</x><y>1 3</y></q>"
                             "<q><x>1 2</x><y>1</y></q>"
                             "<q/>"
                             "<q><x>1 2</x><y>1 -1</y></q>"
                             "<l units=\"nm\">10</l>"));
  ASSERT_TRUE(doc);
  // Finds the n-th child of that name, counted from 1. The count drops before it is tested, so n =
  // 1 stays on the first match and n = 3 moves on twice.
  auto child = [&](const char* name, int n = 1) {
    xmlNodePtr node = IDFGetFirstChild(doc.root(), name);
    while (--n > 0) node = IDFGetNextChild(node, name);
    return node;
  };
  EXPECT_EQ(IDFGetUnits(child("e")), "keV");
  EXPECT_DOUBLE_EQ(IDFGetEnergy(child("e"), D), 2000);
  EXPECT_DOUBLE_EQ(IDFGetEnergySpread(child("s"), D), 6370 * 2.35482004503);
  // Raw content joins the text of the element and its descendants and keeps the outer blank that
  // IDFGetContent trims.
  EXPECT_EQ(IDFGetContentRaw(child("t")), "ab c ");
  EXPECT_EQ(IDFGetContent(child("t")), "ab c");
  EXPECT_EQ(IDFGetString(child("q", 3), "default"), "default");
  EXPECT_DOUBLE_EQ(IDFGetEnergy(child("n"), D), D);
  EXPECT_DOUBLE_EQ(IDFGetEnergy(nullptr, D), D);
  EXPECT_DOUBLE_EQ(IDFGetLength(child("l"), D), 1e-8);
  EXPECT_EQ(IDFGetProp(child("e"), "missing"), "");
  EXPECT_EQ(IDFGetProp(nullptr, "units"), "");

  // Mean charge state from the charge-state and weight lists.
  EXPECT_DOUBLE_EQ(IDFGetChargeState(child("q", 1), D), 1.75);
  // Lists that allow no average give 0, while a null node gives the default.
  EXPECT_DOUBLE_EQ(IDFGetChargeState(child("q", 2), D), 0);
  EXPECT_DOUBLE_EQ(IDFGetChargeState(child("q", 3), D), 0);
  EXPECT_DOUBLE_EQ(IDFGetChargeState(child("q", 4), D), 0);
  EXPECT_DOUBLE_EQ(IDFGetChargeState(nullptr, D), D);
}

TEST(IDFGetters, BooleansIntegersAndNumbers) {
  struct {
    const char* text;
    // Takes whole decimal numbers and hexadecimal ones after $, 0x or x, with the sign in front of
    // the prefix: -$10 is -16. A value beyond 32 bits such as 2147483648 gives the default instead
    // of wrapping round.
    int integer;    // 99 = default
    // The decimal sign is a point, so 1,5 is refused, and the result must be finite: nan and the
    // overflowing 1e999 give the default.
    double number;  // -1 = default
    int boolean;    // -1 = default
  } const cases[] = {
      {"TRUE", 99, -1, 1},
      {" True ", 99, -1, 1},
      {"false", 99, -1, 0},
      {"1", 1, 1, -1},
      {"$1F", 31, -1, -1},
      {"0x1F", 31, -1, -1},
      {"x1f", 31, -1, -1},
      {"-$10", -16, -1, -1},
      {"12.0", 99, 12, -1},
      {"+42", 42, 42, -1},
      {"", 99, -1, -1},
      {"$", 99, -1, -1},
      {"2147483647", 2147483647, 2147483647.0, -1},
      {"2147483648", 99, 2147483648.0, -1},
      {"-2147483648", -2147483647 - 1, -2147483648.0, -1},
      {"1e3", 99, 1000, -1},
      {"1,5", 99, -1, -1},
      {".5", 99, 0.5, -1},
      {"1.5.2", 99, -1, -1},
      {"nan", 99, -1, -1},
      {"1e999", 99, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDoc doc = TDoc::FromText(IDFText(std::string("<v>") + c.text + "</v>"));
    ASSERT_TRUE(doc);
    xmlNodePtr v = IDFGetFirstChild(doc.root(), "v");
    EXPECT_EQ(IDFGetInteger(v, 99), c.integer);
    EXPECT_EQ(IDFGetDouble(v, -1), c.number);
    // Two calls with opposite defaults separate the three outcomes: true gives true twice, false
    // gives false twice, and any other text hands back each default.
    EXPECT_EQ(IDFGetBoolean(v, false), c.boolean == 1);
    EXPECT_EQ(IDFGetBoolean(v, true), c.boolean != 0);
  }
}

TEST(IDFLists, NumberListsBothWays) {
  struct {
    // A word that is no number becomes 0 instead of being dropped: in 1 x 3 the 3 keeps index 2,
    // so lists that belong together by index stay aligned.
    const char* text;
    std::vector<double> values;
  } const cases[] = {
      {"1, 2;;3\r\n4", {1, 2, 3, 4}},
      {"1 x 3", {1, 0, 3}},
      {"\t 1.5e1 \t", {15}},
      {"", {}},
      {" ,; ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IDFStrToFloatArray(c.text), c.values);
  }
  // Each value takes 23 characters: a sign column that is blank for non-negative values, 14
  // decimals and a four-digit exponent. One more blank separates values, hence the two blanks
  // before the second number.
  EXPECT_EQ(IDFFloatArrayToStr({1.5, 2}), " 1.50000000000000E+0000  2.00000000000000E+0000");
  EXPECT_EQ(IDFFloatArrayToStr({-1, 0}), "-1.00000000000000E+0000  0.00000000000000E+0000");
  EXPECT_EQ(IDFFloatArrayToStr({}), "");
  const std::vector<double> values = {0.1, -2.5e-7, 12345.678901234567};
  // Fourteen decimals keep 15 significant digits, so the 17 digits of the third value come back
  // rounded; hence a relative tolerance of 1e-14 and not equality.
  const std::vector<double> back = IDFStrToFloatArray(IDFFloatArrayToStr(values));
  ASSERT_EQ(back.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], values[k], std::fabs(values[k]) * 1e-14);
}

// A TDateTime counts days, with the time of day as the fraction: 06:00 alone reads as 6 / 24 =
// 0.25.
TEST(IDFDates, TextAndBack) {
  TDateTime expected = 0;
  ASSERT_TRUE(TryEncodeDateTime(2014, 3, 2, 10, 11, 12, 0, expected));
  // Single digits, extra blanks, a two-digit year and an upper-case T pass. A day or hour out of
  // range, slashes, a trailing Z and a lower-case t are refused as a whole, with no part of the
  // date kept.
  struct {
    const char* text;
    bool valid;
  } const cases[] = {
      {"2014-03-02 10:11:12", true},   {"2014-03-02T10:11:12", true},
      {" 2014-3-2  10:11:12 ", true},  {"14-03-02 10:11:12", true},
      {"not a date", false},           {"2014-02-30 10:11:12", false},
      {"2014-03-02 25:11:12", false},  {"2014/03/02 10:11:12", false},
      {"2014-03-02 10:11:12Z", false}, {"", false},
      {"2014-03-02t10:11:12", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // 1e-9 day is about 0.09 ms, enough for rounding and far below the one-second step of the
    // text. Failure is reported as 0, which is also the valid moment 1899-12-30 00:00:00, so the
    // value alone does not tell the two apart.
    const TDateTime value = IDFStrToDateTime(c.text);
    if (c.valid)
      EXPECT_NEAR(value, expected, 1e-9);
    else
      EXPECT_EQ(value, 0);
  }
  EXPECT_EQ(IDFDateTimeToStr(expected), "2014-03-02 10:11:12");
  // Parts left out count as zero: no time means midnight, no seconds means :00. A fraction of a
  // second is accepted but does not show in the text.
  EXPECT_EQ(IDFDateTimeToStr(IDFStrToDateTime("2014-03-02")), "2014-03-02 00:00:00");
  EXPECT_EQ(IDFDateTimeToStr(IDFStrToDateTime("2014-03-02 10:11")), "2014-03-02 10:11:00");
  EXPECT_EQ(IDFDateTimeToStr(IDFStrToDateTime("2014-03-02 10:11:12.5")), "2014-03-02 10:11:12");
  EXPECT_NEAR(IDFStrToDateTime("06:00"), 0.25, 1e-12);
  EXPECT_EQ(IDFDateTimeToStr(0), "1899-12-30 00:00:00");
}

// The mass number stands in front of the symbol, and a plain symbol gives mass 0. Digits after the
// symbol, as in Si28, make the name unusable: element empty, mass 0.
TEST(IDFNuclides, ParseIsotope) {
  struct {
    const char* name;
    const char* element;
    int mass;
  } const cases[] = {
      {"12C", "C", 12}, {"4He", "He", 4},    {"Si", "Si", 0},   {"28Si", "Si", 28},
      {"Si28", "", 0},  {" 4 He ", "He", 4}, {"", "", 0},       {"   ", "", 0},
      {"C", "C", 0},    {"12", "2", 1},      {"197Au1", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to values no row expects, which proves that both outputs are overwritten even for an
    // empty or refused name.
    std::string element = "old";
    int mass = -1;
    ParseIsotope(c.name, element, mass);
    EXPECT_EQ(element, c.element);
    EXPECT_EQ(mass, c.mass);
  }
}

// --- Writing ----------------------------------------------------------------

TEST(IDFWriters, ContentUnitsAndModeRoundTrip) {
  TDoc doc = TDoc::FromText(IDFText("<a>old<b/></a><c/><d/><e/><f/>"));
  ASSERT_TRUE(doc);
  xmlNodePtr a = IDFGetFirstChild(doc.root(), "a");
  xmlNodePtr c = IDFGetFirstChild(doc.root(), "c");
  xmlNodePtr d = IDFGetFirstChild(doc.root(), "d");
  xmlNodePtr e = IDFGetFirstChild(doc.root(), "e");
  xmlNodePtr f = IDFGetFirstChild(doc.root(), "f");
  // Writing a number clears child elements too: b is gone afterwards, so content has to be written
  // before children are added to a node.
  IDFWriteContent(a, 0.0);
  EXPECT_EQ(IDFGetContentRaw(a), " 0.00000000000000E+0000");
  EXPECT_EQ(IDFGetFirstChild(a, "b"), nullptr);
  IDFWriteContentAndUnitsAndMode(c, 15.0, "keV", "FWHM");
  // The integer overload writes plain digits, which the integer getter needs, as it does not
  // accept a number with an exponent.
  IDFWriteContentAndUnits(d, -12, "#");
  IDFWriteBoolean(e, true);
  IDFWriteContentAndUnitsAndMode(f, std::string("2"), "keV", "sigma");
  IDFWriteUnits(f, "MeV");  // replaced
  IDFWriteContent(nullptr, 1.0);
  IDFWriteUnits(nullptr, "keV");

  std::string text;
  IDFGetMemoryFromDoc(doc.get(), text);
  TDoc back = TDoc::FromText(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(IDFGetContentRaw(IDFGetFirstChild(back.root(), "c")), " 1.50000000000000E+0001");
  EXPECT_DOUBLE_EQ(IDFGetEnergySpread(IDFGetFirstChild(back.root(), "c"), D), 15000);
  EXPECT_EQ(IDFGetInteger(IDFGetFirstChild(back.root(), "d"), 0), -12);
  EXPECT_EQ(IDFGetUnits(IDFGetFirstChild(back.root(), "d")), "#");
  EXPECT_EQ(IDFGetContent(IDFGetFirstChild(back.root(), "e")), "true");
  // Replacing the unit leaves number and mode alone: 2 with MeV and sigma is 2e6 * 2.35482004503
  // eV.
  EXPECT_DOUBLE_EQ(IDFGetEnergySpread(IDFGetFirstChild(back.root(), "f"), D), 2e6 * 2.35482004503);
}

// Text from the user (descriptions, file names) is stored as written, and
// whatever it holds the document stays readable.
TEST(IDFWriters, TextIsEscapedAndKeptReadable) {
  // Markup characters and text that looks like an entity come back unchanged. XML 1.0 cannot hold
  // control characters such as 0x07 and 0x0B, so these are dropped, while tab is allowed and
  // stays. Each byte that is not valid UTF-8 turns into U+FFFD, the bytes EF BF BD, so two bad
  // bytes give two replacement characters.
  struct {
    std::string written;
    std::string read;
  } const cases[] = {
      {"R&D <layer> \"a\" 'b'", "R&D <layer> \"a\" 'b'"},
      {"C:\\data\\Si&Au.xzvk", "C:\\data\\Si&Au.xzvk"},
      {"&amp; &#38; &unknown;", "&amp; &#38; &unknown;"},
      {"]]> end", "]]> end"},
      {"\xC3\x85ngstr\xC3\xB6m \xE2\x80\x93 \xF0\x9F\x98\x80",
       "\xC3\x85ngstr\xC3\xB6m \xE2\x80\x93 \xF0\x9F\x98\x80"},
      {"tab\there", "tab\there"},
      {"bell\x07 vt\x0B", "bell vt"},
      {"bad \xFF\xFE bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    TDoc doc = TDoc::FromText(IDFText("<description/>"));
    ASSERT_TRUE(doc);
    xmlNodePtr description = IDFGetFirstChild(doc.root(), "description");
    // The same string serves as content and as attribute because the two need different escaping:
    // in an attribute a quote can end the value, and a parser turns a bare tab into a space.
    IDFWriteContentAndUnits(description, c.written, c.written);
    EXPECT_EQ(IDFGetContentRaw(description), c.read);
    std::string text;
    IDFGetMemoryFromDoc(doc.get(), text);
    TDoc back = TDoc::FromText(text);
    ASSERT_TRUE(back) << text;
    xmlNodePtr read = IDFGetFirstChild(back.root(), "description");
    EXPECT_EQ(IDFGetContentRaw(read), c.read);
    EXPECT_EQ(IDFGetUnits(read), Trim(c.read));
  }
}

// Numbers and dates of files keep "." and ":" even when the process runs
// under a locale with a decimal comma (as a windowing toolkit sets it).
TEST(IDFWriters, FileNumbersIgnoreTheProcessLocale) {
  // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/zorvik-locale-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string command =
      std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
  }
  ::setenv("LOCPATH", dir, 1);
  // glibc searches LOCPATH at the moment of this call, so the variable has to be set before it.
  const bool switched = ::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  // Copied to a string at once, since a later setlocale may overwrite the storage behind
  // localeconv.
  const std::string point = switched ? ::localeconv()->decimal_point : "";
  TDoc doc = TDoc::FromText(IDFText("<v/><w/><t/>"));
  xmlNodePtr v = IDFGetFirstChild(doc.root(), "v");
  xmlNodePtr w = IDFGetFirstChild(doc.root(), "w");
  xmlNodePtr t = IDFGetFirstChild(doc.root(), "t");
  // From here to the reset, results are only collected. A failing ASSERT would return from the
  // function and leave the decimal comma in force for the tests that run after it.
  IDFWriteContent(v, 0.0);
  const std::string zero = IDFGetContentRaw(v);
  IDFWriteContent(w, 1.5);
  const double back = IDFGetDouble(w, D);
  TDateTime date = 0;
  TryEncodeDateTime(2014, 3, 2, 10, 11, 12, 0, date);
  IDFWriteContent(t, IDFDateTimeToStr(date));
  const std::string dateText = IDFGetContent(t);
  const double parsed = IDFStrToDateTime(dateText);
  ::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(switched);
  // Shows that the locale really had a decimal comma; with a point the checks below would prove
  // nothing.
  EXPECT_EQ(point, ",");
  EXPECT_EQ(zero, " 0.00000000000000E+0000");
  EXPECT_EQ(back, 1.5);
  EXPECT_EQ(dateText, "2014-03-02 10:11:12");
  EXPECT_NEAR(parsed, date, 1e-9);
}

}  // namespace
