/*
 * Reads and writes the text, units and mode of single XML elements and converts physical
 * quantities from text with a unit to fixed base units. A getter fetches the trimmed content with
 * its units, and for spreads the mode; a converter then finds the unit in a table or a chain of
 * comparisons and gives the value or the caller's default, and a last check holds back results
 * that overflowed. Refused values go to the innermost live record of the current thread, so a
 * record must be created before the getters run. Without one, an overflow is shown as a message if
 * a message handler is set. Number lists, dates and nuclide names are parsed from plain strings
 * and need no node.
 */
#include "formats/idf/IDFQuantities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "formats/idf/IDFAccess.h"

namespace {

// The result points into S and lasts no longer than S. A temporary argument lives to the end of
// the full expression, so X(XmlSafeText(...)) is valid inside a call but must not be stored.
const xmlChar* X(const std::string& S) { return reinterpret_cast<const xmlChar*>(S.c_str()); }

// A unit as spelled in the units attribute, with the factor that takes a value to the base unit of
// its table. Unit is a view, so it has to refer to text that outlives the table, such as a
// literal.
struct TUnitFactor {
  std::string_view Unit;
  double Factor;
};

// v times the factor of Units; false for a unit not in the table.
template <std::size_t N>
bool ScaleByUnit(const TUnitFactor (&Table)[N], const std::string& Units, double v,
                 double& Result) {
  // The comparison is exact and case-sensitive: "keV" is found, "kev" is not. Result stays unset
  // when no entry matches, so callers must test the return value first.
  for (const TUnitFactor& entry : Table)
    if (entry.Unit == Units) {
      Result = v * entry.Factor;
      return true;
    }
  return false;
}

// The common rule: a number in Content and a known unit, else Default.
template <std::size_t N>
double Convert(const TUnitFactor (&Table)[N], const std::string& Content, const std::string& Units,
               double Default) {
  // Both stay uninitialised until their call succeeds, and each is read after success alone.
  // Content "2.5" with units "keV" gives 2.5 * 1000 = 2500 from the energy table.
  double v, result;
  if (!TryStrToNumber(Content, v)) return Default;
  return ScaleByUnit(Table, Units, v, result) ? result : Default;
}

// Base unit radian.
constexpr TUnitFactor kAngle[] = {{"degree", kDegToRad}, {"rad", 1}, {"mrad", 0.001}};
// Base unit eV, so 2 MeV becomes 2000000.
constexpr TUnitFactor kEnergy[] = {{"eV", 1}, {"keV", 1000}, {"MeV", 1000000}};
// The factors are the squares of those in kEnergy; a unit added there needs its squared partner
// here for variances to be read.
constexpr TUnitFactor kEnergy2[] = {{"eV^2", 1}, {"keV^2", 1e6}, {"MeV^2", 1e12}};
constexpr TUnitFactor kEnergyChannel[] = {
    {"eV/channel", 1}, {"keV/channel", 1000}, {"MeV/channel", 1000000}};
// Here the channel is squared and the energy is not, so the factors equal those of kEnergyChannel.
constexpr TUnitFactor kEnergyChannel2[] = {
    {"eV/channel^2", 1}, {"keV/channel^2", 1000}, {"MeV/channel^2", 1000000}};
// Base unit metre.
constexpr TUnitFactor kLength[] = {{"A", 1e-10},  {"Angstrom", 1e-10}, {"nm", 1e-9}, {"um", 1e-6},
                                   {"mm", 0.001}, {"cm", 0.01},        {"m", 1}};
constexpr TUnitFactor kSolidAngle[] = {{"sr", 1}, {"msr", 0.001}, {"srad", 1}, {"msrad", 0.001}};
// Base unit second.
constexpr TUnitFactor kTime[] = {{"ns", 1e-9}, {"us", 1e-6},    {"ms", 0.001}, {"s", 1},
                                 {"sec", 1},   {"msec", 0.001}, {"ps", 1e-12}, {"fs", 1e-15}};
// Squares of the kTime factors, for variances: 1 ns^2 is (1e-9)^2 = 1e-18 s^2.
constexpr TUnitFactor kTime2[] = {{"ns^2", 1e-18}, {"us^2", 1e-12}, {"ms^2", 1e-6},
                                  {"s^2", 1},      {"sec^2", 1},    {"msec^2", 1e-6}};
// Base is the fraction, so 25 at% becomes 0.25.
constexpr TUnitFactor kConcentration[] = {{"fraction", 1}, {"at%", 0.01}};
constexpr TUnitFactor kVolumeFraction[] = {{"fraction", 1}, {"vol%", 0.01}};
// Base unit barn; 1 cm2 is 1e24 barn.
constexpr TUnitFactor kCrossSection[] = {
    {"barn", 1}, {"b", 1}, {"mbarn", 0.001}, {"mb", 0.001}, {"cm2", 1e24}};

// Full width at half maximum from a spread of the given mode; W is the base
// conversion, Squared the conversion of a variance with squared units.
double SpreadRule(const std::string& Content, const std::string& Mode, double W, double Squared,
                  double Default) {
  double v;
  // v serves as a test alone. For text that is no number both W and Squared already hold Default,
  // and the sigma and variance rules below must not scale it.
  if (!TryStrToNumber(Content, v)) return Default;
  // A missing mode attribute arrives as an empty string and counts as FWHM.
  if (Mode == "FWHM" || Mode.empty() || Mode == "fwhm") return W;
  if (Mode == "sigma") return W * kIDFSigmaToFWHM;
  // A variance goes through its root: 4 keV^2 is 4e6 eV^2, sigma is 2000 eV, and the result is
  // 2000 * kSigmaToFWHM. A negative variance is raised to zero, since its root would be NaN.
  if (Mode == "variance") return std::sqrt(std::max(0.0, Squared)) * kSigmaToFWHM;
  return Default;
}

// The character range of XML 1.0. Surrogates (U+D800 to U+DFFF), U+FFFE and U+FFFF are left out
// along with the control characters other than tab, line feed and carriage return.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Text that XML can hold: undecodable bytes become U+FFFD, characters that
// XML forbids (most control characters) are dropped.
std::string XmlSafeText(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    // Utf8Next moves i past the bytes it has read; the loop header has no increment and relies on
    // this to end.
    const char32_t c = Utf8Next(Text, i);
    if (IsXmlChar(c)) out += Utf8Encode(c);
  }
  return out;
}

// Changes ASCII letters alone and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string Lower(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

// The comma separates numbers and is no decimal sign: "1,5" in a list is the two values 1 and 5.
bool IsBlankOrSeparator(char c) {
  return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// --- Reading text -----------------------------------------------------------

std::string IDFGetContentRaw(xmlNodePtr Node) {
  if (!Node) return {};
  // libxml2 returns a newly allocated string with the text of the node and its descendants. It is
  // copied and then released with xmlFree, which accepts null.
  xmlChar* content = xmlNodeGetContent(Node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

std::string IDFGetContent(xmlNodePtr Node) { return Trim(IDFGetContentRaw(Node)); }

std::string IDFGetProp(xmlNodePtr Node, const std::string& Name) {
  // Nodes other than elements, such as text or comments, give an empty string. So does a missing
  // attribute, which callers therefore can't tell from an empty one.
  if (!Node || Node->type != XML_ELEMENT_NODE) return {};
  xmlChar* value = xmlGetProp(Node, X(Name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return Trim(text);
}

std::string IDFGetUnits(xmlNodePtr Node) { return IDFGetProp(Node, "units"); }
std::string IDFGetMode(xmlNodePtr Node) { return IDFGetProp(Node, "mode"); }
std::string IDFGetRef(xmlNodePtr Node) { return IDFGetProp(Node, "ref"); }
std::string IDFGetId(xmlNodePtr Node) { return IDFGetProp(Node, "id"); }

void IDFGetContentAndUnits(xmlNodePtr Node, std::string& Content, std::string& Units) {
  Content = IDFGetContent(Node);
  Units = IDFGetUnits(Node);
}

void IDFGetContentAndUnitsAndMode(xmlNodePtr Node, std::string& Content, std::string& Units,
                                  std::string& Mode) {
  IDFGetContentAndUnits(Node, Content, Units);
  Mode = IDFGetMode(Node);
}

// Default also replaces content that is empty after trimming, not just a missing node.
std::string IDFGetString(xmlNodePtr Node, const std::string& Default) {
  std::string content = IDFGetContent(Node);
  return content.empty() ? Default : content;
}

// Accepts "true" and "false" in any letter case. Other text, "1" and "0" included, gives Default.
bool IDFGetBoolean(xmlNodePtr Node, bool Default) {
  const std::string content = Lower(IDFGetContent(Node));
  if (content == "true") return true;
  if (content == "false") return false;
  return Default;
}

// Reads decimal or hexadecimal text with an optional sign before the base prefix: "$1F", "x1F" and
// "0x1F" all give 31, "-0x10" gives -16. Trailing characters, blanks too, make it fail. Value is
// written on success alone.
bool IDFTryStrToInt(const std::string& Text, int& Value) {
  std::size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  int base = 10;
  if (i < Text.size() && (Text[i] == '$' || Text[i] == 'x' || Text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // No digits left: empty text, a lone sign or a bare prefix such as "0x".
  if (i == Text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * base + digit;
    // The limit is one above INT_MAX so that -2147483648 can pass; the positive 2147483648 is
    // refused after the sign is applied. Checking after each digit also keeps the 64-bit magnitude
    // from overflowing on long input.
    if (magnitude > static_cast<std::int64_t>(INT_MAX) + 1) return false;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return false;
  Value = static_cast<int>(value);
  return true;
}

int IDFGetInteger(xmlNodePtr Node, int Default) {
  int value;
  return IDFTryStrToInt(IDFGetContent(Node), value) ? value : Default;
}

double IDFGetDouble(xmlNodePtr Node, double Default) {
  double value;
  return TryStrToNumber(IDFGetContent(Node), value) ? value : Default;
}

// A null node gives an empty list.
std::vector<double> IDFGetDoubleArray(xmlNodePtr Node) {
  return IDFStrToFloatArray(IDFGetContent(Node));
}

// --- Writing ----------------------------------------------------------------

void IDFWriteContent(xmlNodePtr Node, const std::string& Text) {
  if (!Node) return;
  // The set-content operation reads "&" as the start of an entity
  // reference, so the text goes in escaped and comes out as written.
  xmlChar* escaped = xmlEncodeSpecialChars(Node->doc, X(XmlSafeText(Text)));
  // Replaces everything inside the element, child elements included, so this suits elements that
  // hold text alone.
  xmlNodeSetContent(Node, escaped);
  xmlFree(escaped);
}

void IDFWriteContent(xmlNodePtr Node, double Value) { IDFWriteContent(Node, FormatReal23(Value)); }

void IDFWriteContent(xmlNodePtr Node, int Value) { IDFWriteContent(Node, std::to_string(Value)); }

// Sets or replaces the attribute. Unlike the content call, xmlSetProp takes the value literally
// and escapes it on output, so the text must not be escaped beforehand.
void IDFWriteUnits(xmlNodePtr Node, const std::string& Units) {
  if (Node) xmlSetProp(Node, X("units"), X(XmlSafeText(Units)));
}

void IDFWriteMode(xmlNodePtr Node, const std::string& Mode) {
  if (Node) xmlSetProp(Node, X("mode"), X(XmlSafeText(Mode)));
}

void IDFWriteContentAndUnits(xmlNodePtr Node, const std::string& Text, const std::string& Units) {
  IDFWriteContent(Node, Text);
  IDFWriteUnits(Node, Units);
}

void IDFWriteContentAndUnits(xmlNodePtr Node, double Value, const std::string& Units) {
  IDFWriteContent(Node, Value);
  IDFWriteUnits(Node, Units);
}

void IDFWriteContentAndUnits(xmlNodePtr Node, int Value, const std::string& Units) {
  IDFWriteContent(Node, Value);
  IDFWriteUnits(Node, Units);
}

void IDFWriteContentAndUnitsAndMode(xmlNodePtr Node, const std::string& Text,
                                    const std::string& Units, const std::string& Mode) {
  IDFWriteContentAndUnits(Node, Text, Units);
  IDFWriteMode(Node, Mode);
}

void IDFWriteContentAndUnitsAndMode(xmlNodePtr Node, double Value, const std::string& Units,
                                    const std::string& Mode) {
  IDFWriteContentAndUnits(Node, Value, Units);
  IDFWriteMode(Node, Mode);
}

// Writes the lower-case words that IDFGetBoolean reads back.
void IDFWriteBoolean(xmlNodePtr Node, bool Value) {
  IDFWriteContent(Node, std::string(Value ? "true" : "false"));
}

// --- Lists, dates and nuclides --------------------------------------------

std::vector<double> IDFStrToFloatArray(const std::string& Text) {
  std::vector<double> values;
  std::size_t i = 0;
  while (i < Text.size()) {
    while (i < Text.size() && IsBlankOrSeparator(Text[i])) ++i;
    const std::size_t start = i;
    while (i < Text.size() && !IsBlankOrSeparator(Text[i])) ++i;
    // Only separators were left, so the text is done; without this a trailing blank would add a
    // false 0.
    if (i == start) break;
    double v;
    // A word that is no number becomes 0 instead of being skipped, so later values keep their
    // index: "1 abc 3" gives 1, 0, 3. Paired lists, such as x and y in IDFGetChargeState, depend
    // on matching positions.
    values.push_back(TryStrToNumber(std::string_view(Text).substr(start, i - start), v) ? v : 0);
  }
  return values;
}

std::string IDFFloatArrayToStr(const std::vector<double>& Values) {
  std::string text;
  for (std::size_t k = 0; k < Values.size(); ++k) {
    if (k > 0) text += ' ';
    text += FormatReal23(Values[k]);
  }
  return text;
}

// Milliseconds are dropped, so a value read back with IDFStrToDateTime has whole seconds.
std::string IDFDateTimeToStr(TDateTime Value) {
  int year, month, day, hour, minute, second, ms;
  DecodeDateTime(Value, year, month, day, hour, minute, second, ms);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buf;
}

namespace {

// Reads an unsigned decimal number at Pos; Digits is the number of digits.
bool ScanNumber(const std::string& S, std::size_t& Pos, int& Value, int& Digits) {
  Value = 0;
  Digits = 0;
  while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9') {
    // Nine digits at most reach 999999999, which fits an int; a tenth digit makes the scan fail
    // instead of overflowing.
    if (Digits >= 9) return false;
    Value = Value * 10 + (S[Pos++] - '0');
    ++Digits;
  }
  return Digits > 0;
}

// Skips blanks and then takes C if it is next. On failure Pos still stands after the blanks, so a
// caller that treats C as optional goes on from there.
bool ScanChar(const std::string& S, std::size_t& Pos, char C) {
  while (Pos < S.size() && S[Pos] == ' ') ++Pos;
  if (Pos < S.size() && S[Pos] == C) {
    ++Pos;
    return true;
  }
  return false;
}

void SkipBlanks(const std::string& S, std::size_t& Pos) {
  while (Pos < S.size() && S[Pos] == ' ') ++Pos;
}

// Year-month-day; a year of at most two digits lies within 50 years of now.
bool ScanDate(const std::string& S, std::size_t& Pos, int& Year, int& Month, int& Day) {
  int yearDigits, digits;
  SkipBlanks(S, Pos);
  if (!ScanNumber(S, Pos, Year, yearDigits) || !ScanChar(S, Pos, '-')) return false;
  SkipBlanks(S, Pos);
  if (!ScanNumber(S, Pos, Month, digits) || !ScanChar(S, Pos, '-')) return false;
  SkipBlanks(S, Pos);
  if (!ScanNumber(S, Pos, Day, digits)) return false;
  // Picks the century that puts the year between 50 years back and 49 ahead. If the current year
  // is 2030, centuryBase is 1980: 85 becomes 1985, while 79 first becomes 1979, lies below the
  // base and ends as 2079. A year written with more digits, such as 0079, is kept.
  if (Year <= 99 && yearDigits <= 2) {
    int thisYear, m, d, h, n, s, ms;
    DecodeDateTime(Now(), thisYear, m, d, h, n, s, ms);
    const int centuryBase = thisYear - 50;
    Year += centuryBase / 100 * 100;
    if (Year < centuryBase) Year += 100;
  }
  return true;
}

// Hours:minutes, optionally :seconds and .milliseconds.
bool ScanTime(const std::string& S, std::size_t& Pos, int& Hour, int& Minute, int& Second,
              int& MilliSecond) {
  int digits;
  Second = MilliSecond = 0;
  SkipBlanks(S, Pos);
  if (!ScanNumber(S, Pos, Hour, digits) || !ScanChar(S, Pos, ':')) return false;
  SkipBlanks(S, Pos);
  if (!ScanNumber(S, Pos, Minute, digits)) return false;
  if (ScanChar(S, Pos, ':')) {
    SkipBlanks(S, Pos);
    if (!ScanNumber(S, Pos, Second, digits)) return false;
    // The point must follow the seconds directly, and a fraction is accepted only after seconds.
    if (Pos < S.size() && S[Pos] == '.') {
      ++Pos;
      // The digits are a decimal fraction, so short ones are padded: ".5" is 500 ms and ".05" is
      // 50 ms. More than three digits make the whole time invalid.
      if (!ScanNumber(S, Pos, MilliSecond, digits) || digits > 3) return false;
      while (digits++ < 3) MilliSecond *= 10;
    }
  }
  return true;
}

}  // namespace

// Takes a date, a date with time, or a time alone, with "T" or blanks between date and time. Text
// that can't be read gives 0, the same value as midnight without a date.
TDateTime IDFStrToDateTime(const std::string& Text) {
  std::string s = Text;
  std::replace(s.begin(), s.end(), 'T', ' ');
  s = Trim(s);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  std::size_t pos = 0;
  bool ok = ScanDate(s, pos, year, month, day);
  if (ok) {
    SkipBlanks(s, pos);
    if (pos < s.size()) ok = ScanTime(s, pos, hour, minute, second, ms);
  } else {
    // A time of day alone.
    pos = 0;
    // 1899-12-30 is day zero of TDateTime, so the result is the fraction of a day alone: "06:00"
    // gives 0.25. The assignment also overwrites what the failed date scan left in these
    // variables.
    year = 1899, month = 12, day = 30;
    ok = ScanTime(s, pos, hour, minute, second, ms);
  }
  SkipBlanks(s, pos);
  TDateTime value = 0;
  // The whole text must be used up, so a trailing zone mark such as "Z" gives 0. TryEncodeDateTime
  // then decides on the field values, which the scan doesn't check for range.
  if (!ok || pos != s.size() ||
      !TryEncodeDateTime(year, month, day, hour, minute, second, ms, value))
    return 0;
  return value;
}

// Splits a nuclide name into mass number and symbol: "28Si" gives 28 and "Si", "15 N" gives 15 and
// "N", and "Si" gives mass 0. Element is cleared before Name is read, so the two must be different
// strings.
void ParseIsotope(const std::string& Name, std::string& Element, int& Mass) {
  Element.clear();
  Mass = 0;
  if (Name.empty()) return;
  std::string name;
  for (char c : Name)
    if (c != ' ') name += c;
  if (name.empty()) return;
  // The scan stops at the first non-digit, or at the last character.
  std::size_t stop = 0;
  while (stop + 1 < name.size() && name[stop] >= '0' && name[stop] <= '9') ++stop;
  // A mass number too large for an int counts as not given, and the symbol is still returned.
  if (stop > 0 && !IDFTryStrToInt(name.substr(0, stop), Mass)) Mass = 0;
  Element = name.substr(stop);
  // The length counts characters, not bytes. A rest of more than two characters is no symbol, and
  // the mass is then dropped too.
  const std::size_t length = Utf8Length(Element);
  if (length < 1 || length > 2) {
    Element.clear();
    Mass = 0;
  }
}

// --- Converters -------------------------------------------------------------

double IDFConvertAngle(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kAngle, Content, Units, Default);
}

double IDFConvertAngle2(const std::string& Content, const std::string& Units, double Default) {
  double v;
  if (!TryStrToNumber(Content, v)) return Default;
  if (Units == "rad^2") return v;
  if (Units == "degree^2") {
    if (v < 0) return Default;  // no angle has a negative square
    // Same as v * kDegToRad * kDegToRad: 4 degree^2 has the root 2 degrees, which is taken to
    // radians and squared again.
    const double sigma = std::sqrt(v) * kDegToRad;
    return sigma * sigma;
  }
  return Default;
}

double IDFConvertAngleSpread(const std::string& Content, const std::string& Units,
                             const std::string& Mode, double Default) {
  // Both conversions run before the mode is known. The units fit one of them at most, and
  // SpreadRule picks the result by Mode.
  return SpreadRule(Content, Mode, IDFConvertAngle(Content, Units, Default),
                    IDFConvertAngle2(Content, Units, Default), Default);
}

double IDFConvertEnergy(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kEnergy, Content, Units, Default);
}

double IDFConvertEnergy(double Value, const std::string& Units, double Default) {
  double result;
  return ScaleByUnit(kEnergy, Units, Value, result) ? result : Default;
}

double IDFConvertEnergy2(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kEnergy2, Content, Units, Default);
}

double IDFConvertEnergySpread(const std::string& Content, const std::string& Units,
                              const std::string& Mode, double Default) {
  return SpreadRule(Content, Mode, IDFConvertEnergy(Content, Units, Default),
                    IDFConvertEnergy2(Content, Units, Default), Default);
}

double IDFConvertEnergyChannel(const std::string& Content, const std::string& Units,
                               double Default) {
  return Convert(kEnergyChannel, Content, Units, Default);
}

double IDFConvertEnergyChannel2(const std::string& Content, const std::string& Units,
                                double Default) {
  return Convert(kEnergyChannel2, Content, Units, Default);
}

double IDFConvertLength(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kLength, Content, Units, Default);
}

double IDFConvertSolidAngle(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kSolidAngle, Content, Units, Default);
}

// Gives a number of particles. Charge units are divided by the charge state and the elementary
// charge: 1 uC at charge state 2 is 1e-6 / (2 * 1.602e-19), about 3.1e12 particles. The units
// starting with "p" leave the charge state out, so they also work when it is unknown.
double IDFConvertFluence(const std::string& Content, const std::string& Units, double ChargeState,
                         double Default) {
  double v;
  if (!TryStrToNumber(Content, v)) return Default;
  const bool charge = Units == "uC" || Units == "uCoulomb" || Units == "C" || Units == "Coulomb";
  // A charge needs a charge state to count particles.
  if (charge && !(ChargeState != 0 && std::isfinite(ChargeState))) return Default;
  if (Units == "uC" || Units == "uCoulomb") return v * 1e-6 / (ChargeState * kElementaryCharge);
  if (Units == "C" || Units == "Coulomb") return v / (ChargeState * kElementaryCharge);
  if (Units == "puC" || Units == "puCoulomb") return v * 1e-6 / kElementaryCharge;
  if (Units == "pCoulomb") return v / kElementaryCharge;
  if (Units == "#particles") return v;
  return Default;
}

double IDFConvertTime(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kTime, Content, Units, Default);
}

double IDFConvertTime2(const std::string& Content, const std::string& Units, double Default) {
  return Convert(kTime2, Content, Units, Default);
}

double IDFConvertTimeSpread(const std::string& Content, const std::string& Units,
                            const std::string& Mode, double Default) {
  return SpreadRule(Content, Mode, IDFConvertTime(Content, Units, Default),
                    IDFConvertTime2(Content, Units, Default), Default);
}

// Gives an areal density in 1e15 atoms/cm2. Mass units need the molar mass M in g/mol: 28 ug/cm2
// at M = 28 is 1e-6 mol/cm2, or 602.2. Without a positive M they give Default, which avoids a
// division by zero.
double IDFConvertThickness(const std::string& Content, const std::string& Units, double M,
                           double Default) {
  double v;
  if (!TryStrToNumber(Content, v)) return Default;
  if (Units == "1e15at/cm2") return v;
  if (Units == "ug/cm2" && M > 0) return v * 1e-6 / M * (kAvogadro * 1e-15);
  if (Units == "mg/cm2" && M > 0) return v * 0.001 / M * (kAvogadro * 1e-15);
  return Default;
}

double IDFConvertUniformity(const std::string& Content, const std::string& Units,
                            const std::string& Mode, double M, double Default) {
  double v;
  if (!TryStrToNumber(Content, v)) return Default;
  // IDFConvertThickness would return Default here, and the sigma rule below would then scale it as
  // if it had been read.
  if ((Units == "ug/cm2" || Units == "mg/cm2") && M <= 0) return Default;
  const double w = IDFConvertThickness(Content, Units, M, Default);
  return Mode == "sigma" ? w * kIDFSigmaToFWHM : w;
}

// Gives an atomic density in 1e23 atoms/cm3. For 2.33 g/cm3 at M = 28 that is 2.33 / 28 * 6.022,
// about 0.50; 2330 kg/m3 gives the same, since the factors 1000 and 1e-29 together are the 1e-23
// of g/cm3 times 0.001.
double IDFConvertDensity(const std::string& Content, const std::string& Units, double M,
                         double Default) {
  double v;
  if (!TryStrToNumber(Content, v)) return Default;
  if (Units == "1e23at/cm3") return v;
  if (Units == "1e22at/cm3") return v * 0.1;
  if (Units == "at/cm3") return v * 1e-23;
  if (Units == "g/cm3" && M > 0) return v / M * (kAvogadro * 1e-23);
  if (Units == "kg/m3" && M > 0) return v * 1000 / M * (kAvogadro * 1e-29);
  return Default;
}

double IDFConvertConcentration(const std::string& Content, const std::string& Units,
                               double Default) {
  return Convert(kConcentration, Content, Units, Default);
}

double IDFConvertVolumeFraction(const std::string& Content, const std::string& Units,
                                double Default) {
  return Convert(kVolumeFraction, Content, Units, Default);
}

double IDFConvertCrossSectionTotal(const std::string& Content, const std::string& Units,
                                   double Default) {
  return Convert(kCrossSection, Content, Units, Default);
}

// Gives barn per steradian from a unit of the form "mb/sr", split at the first slash. Converting
// "1" with each half yields its bare factor: 5 mb/sr is 5 * 0.001 / 1 = 0.005.
double IDFConvertCrossSectionDifferential(const std::string& Content, const std::string& Units,
                                          double Default) {
  double v;
  if (!TryStrToNumber(Content, v)) return Default;
  const std::size_t slash = Units.find('/');
  if (slash == std::string::npos) return Default;
  const double a = IDFConvertCrossSectionTotal("1", Units.substr(0, slash), 0);
  const double b = IDFConvertSolidAngle("1", Units.substr(slash + 1), 0);
  // The factor is 0 when the unit after the slash isn't in the table, and dividing by it must be
  // avoided.
  if (b == 0) return Default;
  return v * a / b;
}

// --- Getters ----------------------------------------------------------------

namespace {

using TConverter = double (*)(const std::string&, const std::string&, double);
using TSpreadConverter = double (*)(const std::string&, const std::string&, const std::string&,
                                    double);

// A value that is not finite after its unit conversion (1e308 keV) is
// refused: recorded with the element when a record exists, else a message
// naming the element; the caller keeps Default.
double Finite(xmlNodePtr Node, const std::string& Content, const std::string& Units, double Value,
              double Default) {
  // A non-finite Default is the caller's "no value" and comes back as it is.
  if (std::isfinite(Value) || !Node || Value == Default ||
      (std::isnan(Value) && std::isnan(Default)))
    return Value;
  const std::string text = Content + (Units.empty() ? "" : " " + Units);
  // An existing record takes the place of the message, so a read that refuses many values doesn't
  // open a dialog for each.
  if (TIDFRefusedValues* record = TIDFRefusedValues::Current()) {
    record->Add(IDFElementPath(Node), text,
                std::isnan(Default) ? std::string("none") : FloatToStrGeneral(Default));
    return Default;
  }
  if (MessageDlgX) {
    // A document that wasn't loaded from a file may have no URL; the message then carries an empty
    // file name.
    const std::string file =
        Node->doc && Node->doc->URL ? reinterpret_cast<const char*>(Node->doc->URL) : "";
    MessageDlgX->ShowReadFileError(
        file, DQuotedStr("The value", text,
                         DQuotedStr("of", IDFElementPath(Node),
                                    "is out of range. The previous value has been kept.")));
  }
  // Reached with or without a message handler, so an overflowed value is replaced even when nobody
  // is told.
  return Default;
}

// Text that is no number ("nan", "two") in a quantity is recorded when a
// record exists; an empty element is a value not given.
double NumberOrDefault(xmlNodePtr Node, const std::string& Content, const std::string& Units,
                       double Value, double Default) {
  double v = 0;
  if (Node && !Content.empty() && !TryStrToNumber(Content, v))
    if (TIDFRefusedValues* record = TIDFRefusedValues::Current())
      record->Add(IDFElementPath(Node), Content + (Units.empty() ? "" : " " + Units),
                  std::isnan(Default) ? std::string("none") : FloatToStrGeneral(Default));
  // For text that is no number the converter has already given Default, which Finite returns at
  // once, so the value isn't recorded a second time.
  return Finite(Node, Content, Units, Value, Default);
}

double Get(xmlNodePtr Node, TConverter Converter, double Default) {
  std::string content, units;
  IDFGetContentAndUnits(Node, content, units);
  return NumberOrDefault(Node, content, units, Converter(content, units, Default), Default);
}

double GetSpread(xmlNodePtr Node, TSpreadConverter Converter, double Default) {
  std::string content, units, mode;
  IDFGetContentAndUnitsAndMode(Node, content, units, mode);
  return NumberOrDefault(Node, content, units, Converter(content, units, mode, Default), Default);
}

}  // namespace

double IDFGetAngle(xmlNodePtr Node, double Default) { return Get(Node, IDFConvertAngle, Default); }
double IDFGetAngleSpread(xmlNodePtr Node, double Default) {
  return GetSpread(Node, IDFConvertAngleSpread, Default);
}
double IDFGetEnergy(xmlNodePtr Node, double Default) {
  // IDFConvertEnergy is overloaded; the cast names the version that takes text.
  return Get(Node, static_cast<TConverter>(IDFConvertEnergy), Default);
}
double IDFGetEnergySpread(xmlNodePtr Node, double Default) {
  return GetSpread(Node, IDFConvertEnergySpread, Default);
}
double IDFGetEnergyChannel(xmlNodePtr Node, double Default) {
  return Get(Node, IDFConvertEnergyChannel, Default);
}
double IDFGetEnergyChannel2(xmlNodePtr Node, double Default) {
  return Get(Node, IDFConvertEnergyChannel2, Default);
}
double IDFGetLength(xmlNodePtr Node, double Default) {
  return Get(Node, IDFConvertLength, Default);
}
double IDFGetSolidAngle(xmlNodePtr Node, double Default) {
  return Get(Node, IDFConvertSolidAngle, Default);
}
double IDFGetTime(xmlNodePtr Node, double Default) { return Get(Node, IDFConvertTime, Default); }
double IDFGetTimeSpread(xmlNodePtr Node, double Default) {
  return GetSpread(Node, IDFConvertTimeSpread, Default);
}
double IDFGetConcentration(xmlNodePtr Node, double Default) {
  return Get(Node, IDFConvertConcentration, Default);
}
double IDFGetVolumeFraction(xmlNodePtr Node, double Default) {
  return Get(Node, IDFConvertVolumeFraction, Default);
}

// The charge state is an extra argument that TConverter has no place for, so this getter repeats
// the steps of Get. Thickness, uniformity and density do so for M.
double IDFGetFluence(xmlNodePtr Node, double ChargeState, double Default) {
  std::string content, units;
  IDFGetContentAndUnits(Node, content, units);
  return NumberOrDefault(Node, content, units,
                         IDFConvertFluence(content, units, ChargeState, Default), Default);
}

double IDFGetThickness(xmlNodePtr Node, double M, double Default) {
  std::string content, units;
  IDFGetContentAndUnits(Node, content, units);
  return NumberOrDefault(Node, content, units, IDFConvertThickness(content, units, M, Default),
                         Default);
}

double IDFGetUniformity(xmlNodePtr Node, double M, double Default) {
  std::string content, units, mode;
  IDFGetContentAndUnitsAndMode(Node, content, units, mode);
  return NumberOrDefault(Node, content, units,
                         IDFConvertUniformity(content, units, mode, M, Default), Default);
}

double IDFGetDensity(xmlNodePtr Node, double M, double Default) {
  std::string content, units;
  IDFGetContentAndUnits(Node, content, units);
  return NumberOrDefault(Node, content, units, IDFConvertDensity(content, units, M, Default),
                         Default);
}

// Mean of the x values weighted by y: x "1 2" with y "1 3" gives (1*1 + 2*3) / 4 = 1.75. Default
// is for a null node alone; lists of unequal length, missing lists or weights that add up to zero
// give 0, which IDFConvertFluence treats as no charge state.
double IDFGetChargeState(xmlNodePtr Node, double Default) {
  if (!Node) return Default;
  const std::vector<double> x = IDFGetDoubleArray(IDFGetFirstChild(Node, "x"));
  const std::vector<double> y = IDFGetDoubleArray(IDFGetFirstChild(Node, "y"));
  if (x.size() != y.size()) return 0;
  double sumXY = 0, sumY = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sumXY += x[k] * y[k];
    sumY += y[k];
  }
  if (std::fabs(sumY) <= 1e-20) return 0;
  return sumXY / sumY;
}

// --- Refused values ---------------------------------------------------------

namespace {
// The innermost live record of this thread. Values read on another thread don't reach it.
thread_local TIDFRefusedValues* CurrentRecord = nullptr;
}  // namespace

// Records nest: a new one takes over and its destructor puts the previous one back. They must
// therefore be destroyed in reverse order of creation and on the thread that created them, as
// local variables are.
TIDFRefusedValues::TIDFRefusedValues() : FPrevious(CurrentRecord) { CurrentRecord = this; }
TIDFRefusedValues::~TIDFRefusedValues() { CurrentRecord = FPrevious; }
TIDFRefusedValues* TIDFRefusedValues::Current() { return CurrentRecord; }

// The first entry stays, with its Used value. Element is the short path from IDFElementPath, so
// equal text in two elements with the same parent and element names is also listed once.
void TIDFRefusedValues::Add(std::string Element, std::string Text, std::string Used) {
  // An element read twice (a thickness as areal density and as length) is
  // named once.
  for (const TEntry& e : FEntries)
    if (e.Element == Element && e.Text == Text) return;
  FEntries.push_back({std::move(Element), std::move(Text), std::move(Used)});
}

std::string TIDFRefusedValues::Lines() const {
  std::string lines;
  for (const TEntry& e : FEntries) {
    // The break goes between entries, so the text has none at its end and is empty when nothing
    // was refused.
    if (!lines.empty()) lines += "\r\n";
    lines += ConcatWords(DQuotedStr("", e.Element, ""), Trim(e.Text) + ":", "used", e.Used);
  }
  return lines;
}

std::string IDFElementPath(xmlNodePtr Node) {
  if (!Node) return {};
  // The parent of the root element is the document node, which is no element, so the root is given
  // by its name alone. Deeper elements show one level of parent, such as "layer/thickness".
  const std::string parent = Node->parent && Node->parent->type == XML_ELEMENT_NODE
                                 ? IDFGetName(Node->parent) + "/"
                                 : std::string();
  return parent + IDFGetName(Node);
}
