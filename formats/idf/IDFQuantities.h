#pragma once
// Content, attributes and physical quantities of IDF elements. A quantity is
// the element's text with its unit in the attribute "units" (and, for
// spreads, the kind of spread in "mode"); each getter converts it into one
// fixed unit and returns the caller's default when the element is missing,
// the text is no number or the unit is not one it knows. Numbers are read and
// written with "." whatever the locale; reals are written in the program's
// 23-character form.

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "core/DateTime.h"

// FWHM per standard deviation of the "sigma" mode, with the digits the
// format has always used (the "variance" mode uses kSigmaToFWHM).
inline constexpr double kIDFSigmaToFWHM = 2.35482004503;

// --- Reading text -----------------------------------------------------------

std::string IDFGetContentRaw(xmlNodePtr Node);                     // concatenated text, untrimmed
std::string IDFGetContent(xmlNodePtr Node);                        // trimmed
std::string IDFGetProp(xmlNodePtr Node, const std::string& Name);  // trimmed, "" when missing
std::string IDFGetUnits(xmlNodePtr Node);
std::string IDFGetMode(xmlNodePtr Node);
std::string IDFGetRef(xmlNodePtr Node);
std::string IDFGetId(xmlNodePtr Node);
void IDFGetContentAndUnits(xmlNodePtr Node, std::string& Content, std::string& Units);
void IDFGetContentAndUnitsAndMode(xmlNodePtr Node, std::string& Content, std::string& Units,
                                  std::string& Mode);
std::string IDFGetString(xmlNodePtr Node, const std::string& Default);
// "true" / "false" in any letter case.
bool IDFGetBoolean(xmlNodePtr Node, bool Default);
int IDFGetInteger(xmlNodePtr Node, int Default);
double IDFGetDouble(xmlNodePtr Node, double Default);
std::vector<double> IDFGetDoubleArray(xmlNodePtr Node);

// Integer syntax: optional blanks, an optional sign, decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; the whole text, and
// the value within the range of a 32-bit integer.
bool IDFTryStrToInt(const std::string& Text, int& Value);

// --- Refused values ---------------------------------------------------------

// While a record exists, the getters of quantities record each element whose
// text they refuse (no number, or a value that is not finite after its
// unit) instead of showing a box, and the readers of the model add what
// fails its check; the reader of a whole file reports the record once. The
// newest record is the current one; it lives on the reading thread.
class TIDFRefusedValues {
 public:
  struct TEntry {
    std::string Element;  // "beam/beamenergy", or a channel of a spectrum
    std::string Text;     // as written, with its unit
    std::string Used;     // the value taken instead
  };

  TIDFRefusedValues();
  ~TIDFRefusedValues();
  TIDFRefusedValues(const TIDFRefusedValues&) = delete;
  TIDFRefusedValues& operator=(const TIDFRefusedValues&) = delete;

  static TIDFRefusedValues* Current();
  void Add(std::string Element, std::string Text, std::string Used);
  bool Empty() const { return FEntries.empty(); }
  const std::vector<TEntry>& Entries() const { return FEntries; }
  // One line per entry: 'element' text: value used.
  std::string Lines() const;

 private:
  std::vector<TEntry> FEntries;
  TIDFRefusedValues* FPrevious;
};

// The element's name with its parent's: "beam/beamenergy".
std::string IDFElementPath(xmlNodePtr Node);

// --- Writing ----------------------------------------------------------------

// Replaces the element's children by the text. Markup characters are
// escaped; bytes that are not UTF-8 become U+FFFD and characters that XML
// cannot hold are dropped, so the document always stays readable.
void IDFWriteContent(xmlNodePtr Node, const std::string& Text);
void IDFWriteContent(xmlNodePtr Node, double Value);  // 23-character real
void IDFWriteContent(xmlNodePtr Node, int Value);     // decimal
void IDFWriteUnits(xmlNodePtr Node, const std::string& Units);
void IDFWriteMode(xmlNodePtr Node, const std::string& Mode);
void IDFWriteContentAndUnits(xmlNodePtr Node, const std::string& Text, const std::string& Units);
void IDFWriteContentAndUnits(xmlNodePtr Node, double Value, const std::string& Units);
void IDFWriteContentAndUnits(xmlNodePtr Node, int Value, const std::string& Units);
void IDFWriteContentAndUnitsAndMode(xmlNodePtr Node, const std::string& Text,
                                    const std::string& Units, const std::string& Mode);
void IDFWriteContentAndUnitsAndMode(xmlNodePtr Node, double Value, const std::string& Units,
                                    const std::string& Mode);
void IDFWriteBoolean(xmlNodePtr Node, bool Value);

// --- Lists, dates and nuclides --------------------------------------------

// Pieces separated by blanks, ",", ";", tabs and line ends; a piece that is
// no number gives 0.
std::vector<double> IDFStrToFloatArray(const std::string& Text);
// The values in the 23-character form, separated by one blank.
std::string IDFFloatArrayToStr(const std::vector<double>& Values);
// "yyyy-mm-dd hh:nn:ss", always with "-" and ":".
std::string IDFDateTimeToStr(TDateTime Value);
// Year-month-day with an optional time (hours:minutes, optionally :seconds),
// an upper-case "T" counting as a blank; 0 for a text that is no date.
TDateTime IDFStrToDateTime(const std::string& Text);
// "12C" -> "C", 12; "Si" -> "Si", 0; anything else -> "", 0.
void ParseIsotope(const std::string& Name, std::string& Element, int& Mass);

// --- Converters -------------------------------------------------------------
// (Content, Units[, Mode][, extra], Default) -> value in the result unit.

double IDFConvertAngle(const std::string& Content, const std::string& Units,
                       double Default);  // rad
double IDFConvertAngle2(const std::string& Content, const std::string& Units,
                        double Default);  // rad²
double IDFConvertAngleSpread(const std::string& Content, const std::string& Units,
                             const std::string& Mode, double Default);  // rad FWHM
double IDFConvertEnergy(const std::string& Content, const std::string& Units,
                        double Default);  // eV
double IDFConvertEnergy(double Value, const std::string& Units, double Default);
double IDFConvertEnergy2(const std::string& Content, const std::string& Units,
                         double Default);  // eV²
double IDFConvertEnergySpread(const std::string& Content, const std::string& Units,
                              const std::string& Mode, double Default);  // eV FWHM
double IDFConvertEnergyChannel(const std::string& Content, const std::string& Units,
                               double Default);  // eV/channel
double IDFConvertEnergyChannel2(const std::string& Content, const std::string& Units,
                                double Default);  // eV/channel²
double IDFConvertLength(const std::string& Content, const std::string& Units,
                        double Default);  // m
double IDFConvertSolidAngle(const std::string& Content, const std::string& Units,
                            double Default);  // sr
// Number of particles; ChargeState is the ion's mean charge state.
double IDFConvertFluence(const std::string& Content, const std::string& Units, double ChargeState,
                         double Default);
double IDFConvertTime(const std::string& Content, const std::string& Units,
                      double Default);  // s
double IDFConvertTime2(const std::string& Content, const std::string& Units,
                       double Default);  // s²
double IDFConvertTimeSpread(const std::string& Content, const std::string& Units,
                            const std::string& Mode, double Default);  // s FWHM
// 1e15 atoms/cm², M the molar mass in g/mol for the mass-based units.
double IDFConvertThickness(const std::string& Content, const std::string& Units, double M,
                           double Default);
double IDFConvertUniformity(const std::string& Content, const std::string& Units,
                            const std::string& Mode, double M, double Default);
// 1e23 atoms/cm³.
double IDFConvertDensity(const std::string& Content, const std::string& Units, double M,
                         double Default);
double IDFConvertConcentration(const std::string& Content, const std::string& Units,
                               double Default);  // fraction
double IDFConvertVolumeFraction(const std::string& Content, const std::string& Units,
                                double Default);  // fraction
double IDFConvertCrossSectionTotal(const std::string& Content, const std::string& Units,
                                   double Default);  // barn
// A total cross-section unit, "/", a solid-angle unit -> barn/sr.
double IDFConvertCrossSectionDifferential(const std::string& Content, const std::string& Units,
                                          double Default);

// --- Getters ----------------------------------------------------------------

double IDFGetAngle(xmlNodePtr Node, double Default);
double IDFGetAngleSpread(xmlNodePtr Node, double Default);
double IDFGetEnergy(xmlNodePtr Node, double Default);
double IDFGetEnergySpread(xmlNodePtr Node, double Default);
double IDFGetEnergyChannel(xmlNodePtr Node, double Default);
double IDFGetEnergyChannel2(xmlNodePtr Node, double Default);
double IDFGetLength(xmlNodePtr Node, double Default);
double IDFGetSolidAngle(xmlNodePtr Node, double Default);
double IDFGetFluence(xmlNodePtr Node, double ChargeState, double Default);
double IDFGetTime(xmlNodePtr Node, double Default);
double IDFGetTimeSpread(xmlNodePtr Node, double Default);
double IDFGetThickness(xmlNodePtr Node, double M, double Default);
double IDFGetUniformity(xmlNodePtr Node, double M, double Default);
double IDFGetDensity(xmlNodePtr Node, double M, double Default);
double IDFGetConcentration(xmlNodePtr Node, double Default);
double IDFGetVolumeFraction(xmlNodePtr Node, double Default);
// Mean charge state Σ x·y / Σ y of the children i:x (charge states) and i:y
// (weights); 0 when the lists differ in length or the weights sum to 0.
double IDFGetChargeState(xmlNodePtr Node, double Default);
