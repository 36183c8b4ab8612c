/*
 * Reads a spectrum with its times and pulse rise time from an XML file whose root element is
 * mcadata. ReadAVAFile loads the file named by the spectrum, takes the counts from the text of the
 * spectrum element and the times from its attributes, and combines two parameters into the rise
 * time. Missing or unreadable values become 0; only a file that gives no such document sets Error.
 * The document belongs to the caller of AVAGetDoc and must be given back through AVAReleaseDoc.
 */
#include "formats/spectra/AVAFile.h"

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFQuantities.h"

namespace {

// No DTD, no network, no external entities, no complaints on the console: a
// bad file is simply no document.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Date-times count in days, so milliseconds are divided by this.
constexpr double kMSecsPerDay = 86400000.0;

xmlNodePtr Root(xmlDocPtr Doc) { return Doc ? xmlDocGetRootElement(Doc) : nullptr; }

// Nine digits at most keep the value within an int (999999999 is below 2147483647). Signs and
// blanks are refused, so the conversion after the checks cannot fail.
bool TryDigits(std::string_view S, int& Value) {
  if (S.empty() || S.size() > 9) return false;
  for (char c : S)
    if (c < '0' || c > '9') return false;
  std::from_chars(S.data(), S.data() + S.size(), Value);
  return true;
}

// A run of blanks counts as one separator, so a day padded with a second blank does not produce an
// empty field.
std::vector<std::string> BlankFields(std::string_view S) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && (S[i] == ' ' || S[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < S.size() && S[i] != ' ' && S[i] != '\t') ++i;
    if (i > start) fields.emplace_back(S.substr(start, i - start));
  }
  return fields;
}

// "GMT", "GMT+hhmm" or "GMT-hh:mm" as minutes east of Greenwich.
bool ZoneOffset(std::string_view Zone, int& Minutes) {
  if (Zone.substr(0, 3) != "GMT") return false;
  Zone.remove_prefix(3);
  Minutes = 0;
  if (Zone.empty()) return true;
  const char sign = Zone[0];
  if (sign != '+' && sign != '-') return false;
  Zone.remove_prefix(1);
  std::string digits(Zone);
  // Dropping the colon brings both spellings to four digits: "05:30" becomes "0530".
  if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
  int hours = 0, minutes = 0;
  if (digits.size() != 4 || !TryDigits(std::string_view(digits).substr(0, 2), hours) ||
      !TryDigits(std::string_view(digits).substr(2, 2), minutes) || minutes > 59)
    return false;
  // The sign applies to hours and minutes together: "GMT-05:30" gives -330, not -270.
  Minutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
  return true;
}

}  // namespace

// --- Document access ----------------------------------------------------------

void AVAGetDoc(const std::string& FileName, xmlDocPtr& Doc) {
  // A document that Doc already holds is not freed here; release it before the call.
  Doc = nullptr;
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return;
  const std::string text = bytes.str();
  // The parser takes the length as an int, so a larger file is refused before the cast.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return;
  // The file carries its own encoding (declaration or byte-order mark).
  Doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, kParseOptions);
  // A document with another root is freed at once, so a non-null Doc has the expected root
  // element.
  if (Doc && !AVACheckDoc(Doc)) AVAReleaseDoc(Doc);
}

bool AVACheckDoc(xmlDocPtr Doc) {
  const xmlNodePtr root = Root(Doc);
  return root && root->name && IDFGetName(root) == "mcadata";
}

void AVAReleaseDoc(xmlDocPtr& Doc) {
  if (Doc) xmlFreeDoc(Doc);
  // Clearing the caller's pointer makes a second release do nothing.
  Doc = nullptr;
}

// The child searches use the namespace of the root, not that of the node, so they follow whatever
// namespace the file declares there.
std::string AVANamespaceURI(xmlNodePtr Node) {
  return Node && Node->doc ? NodeNamespaceURI(Root(Node->doc)) : std::string();
}

xmlNodePtr AVASpectrumPtr(xmlDocPtr Doc) { return AVAGetFirstChild(Root(Doc), "spectrum"); }

xmlNodePtr AVAGetFirstChild(xmlNodePtr Node, const std::string& Name) {
  return GetFirstChild(Node, Name, AVANamespaceURI(Node));
}

xmlNodePtr AVAGetNextChild(xmlNodePtr Node, const std::string& Name) {
  return GetNextChild(Node, Name, AVANamespaceURI(Node));
}

std::string AVAGetProperty(xmlNodePtr Node, const std::string& Name) {
  return IDFGetProp(Node, Name);
}

std::string AVAGetContent(xmlNodePtr Node) { return IDFGetContent(Node); }

std::string AVAGetContentRaw(xmlNodePtr Node) { return IDFGetContentRaw(Node); }

std::vector<double> AVAGetDoubleArray(xmlNodePtr Node) {
  return AVAStrToFloatArray(AVAGetContentRaw(Node));
}

// --- Text conversions -------------------------------------------------------

double AVAStrToFloat(const std::string& Text, double Default) {
  double value = 0;
  return TryStrToNumber(Trim(Text), value) ? value : Default;
}

std::vector<double> AVAStrToFloatArray(const std::string& Text) {
  static constexpr std::string_view kSeparators = " ,;\t\r\n";
  std::vector<double> values;
  std::size_t i = 0;
  while (i < Text.size()) {
    const std::size_t start = Text.find_first_not_of(kSeparators, i);
    if (start == std::string::npos) break;
    std::size_t end = Text.find_first_of(kSeparators, start);
    if (end == std::string::npos) end = Text.size();
    // An unreadable field still takes its place as 0, so later channels do not shift: "10, x 30"
    // gives 10, 0, 30. Neighbouring separators count as one, so "1,,2" gives two values.
    values.push_back(AVAStrToFloat(Text.substr(start, end - start), 0));
    i = end;
  }
  return values;
}

TDateTime AVAStrToDateTime(const std::string& Text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Weekday, month, day, time, zone, year.
  const std::vector<std::string> f = BlankFields(Text);
  // A result of 0 stands for no date. The weekday has to be present but is not checked, and month
  // names must match in letter case.
  if (f.size() != 6) return 0;
  const auto month = std::find(kMonths.begin(), kMonths.end(), f[1]);
  int day = 0, year = 0, offset = 0;
  int hms[3] = {0, 0, 0};
  if (month == kMonths.end() || !TryDigits(f[2], day) || !TryDigits(f[5], year) ||
      !ZoneOffset(f[4], offset))
    return 0;
  const std::string& t = f[3];
  // The length is tested first, which makes the fixed positions valid. Hours need two digits, so
  // "9:05:00" is refused.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !TryDigits(t.substr(0, 2), hms[0]) ||
      !TryDigits(t.substr(3, 2), hms[1]) || !TryDigits(t.substr(6, 2), hms[2]))
    return 0;
  // Receives the time as written in the file; the zone is taken off afterwards, so 12:00:00 with
  // GMT+0100 becomes 11:00:00.
  TDateTime local = 0;
  if (!TryEncodeDateTime(year, static_cast<int>(month - kMonths.begin()) + 1, day, hms[0], hms[1],
                         hms[2], 0, local))
    return 0;
  // Local time east of Greenwich is ahead of it.
  return local - offset * 60000.0 / kMSecsPerDay;
}

// The first parameter with this name decides: if its value is no number, the default is returned
// and the search ends.
double AVAGetParameter(xmlDocPtr Doc, const std::string& Name, double Default) {
  for (xmlNodePtr p = AVAGetFirstChild(Root(Doc), "parameter"); p;
       p = AVAGetNextChild(p, "parameter"))
    if (AVAGetProperty(p, "name") == Name)
      return AVAStrToFloat(AVAGetProperty(p, "value"), Default);
  return Default;
}

// --- Reader -------------------------------------------------------------------

void ReadAVAFile(TSpectrum& Spectrum, double& RealTime, double& LiveTime, double& PulseRiseTime,
                 bool& PUROn, bool& Error) {
  Error = false;
  xmlDocPtr doc = nullptr;
  // The spectrum's name is the path of the file to read. When loading fails, the spectrum and the
  // other results stay as they were.
  AVAGetDoc(Spectrum.Name, doc);
  if (!doc) {
    Error = true;
    return;
  }

  const xmlNodePtr spectrum = AVASpectrumPtr(doc);
  const std::vector<double> counts = AVAGetDoubleArray(spectrum);
  // Stays at 0 when the file has no counts.
  Spectrum.Set_HighChannel(0);
  if (!counts.empty()) {
    // Channels count from 0, so 1024 counts give the high channel 1023. Counts beyond
    // MaxSpectrumChannel are dropped.
    const int high = std::min(static_cast<int>(counts.size()) - 1, MaxSpectrumChannel);
    Spectrum.Set_HighChannel(high);
    for (int i = 0; i <= high; ++i) Spectrum.Set_Data(i, counts[static_cast<std::size_t>(i)]);
  }

  RealTime = AVAStrToFloat(AVAGetProperty(spectrum, "elapsed_real"), 0);
  LiveTime = AVAStrToFloat(AVAGetProperty(spectrum, "elapsed_live"), 0);
  Spectrum.StartAcquisition = AVAStrToDateTime(AVAGetProperty(spectrum, "start"));
  // The end is derived from the start and the elapsed real time in seconds, rounded to whole
  // milliseconds.
  Spectrum.EndAcquisition =
      Spectrum.StartAcquisition + std::nearbyint(RealTime * 1000.0) / kMSecsPerDay;

  const double rise = AVAGetParameter(doc, AVARiseTimeParameter, 0);
  const double flatTop = AVAGetParameter(doc, AVAFlatTopParameter, 0);
  // Half of the flat top is added to the rise time: 5 and 1 give 5.5 * 0.8 * 1e-6 = 4.4e-6. A
  // missing parameter counts as 0.
  PulseRiseTime = (rise + flatTop * 0.5) * 0.8 * 1e-6;
  // Set for each file that loads, whatever it contains.
  PUROn = true;

  AVAReleaseDoc(doc);
}
