/*
 * Turns spectra, gamma lines and the conditions of a simulation into text for a data file, the
 * clipboard or a report, and converts counts to another number of channels. The data file and
 * clipboard functions return one string with CR LF line ends. The report functions let each model
 * object write itself into a string stream and split the result into lines without line ends.
 * Writing the text to its destination is left to the caller.
 */
#include "gui/main/SpectrumOutput.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "core/Calc.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/transport/Target.h"
#include "simulation/PIGEList.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

namespace zorvik::gui {

namespace {

constexpr const char* kCRLF = "\r\n";

// A channel outside the vector counts as 0, so columns of different lengths can share the same
// lines.
double CountAt(const std::vector<double>& Counts, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < Counts.size() ? Counts[static_cast<std::size_t>(i)]
                                                               : 0.0;
}

// The tab goes in front of each field but the first, so a line never ends with a stray one. The
// flag, unlike a test for an empty line, also holds when the first field is empty; it has to be
// set to true again for each new line.
void AppendField(std::string& Line, bool& First, const std::string& Field) {
  if (!First) Line += '\t';
  Line += Field;
  First = false;
}

// The lines a report section writes into a stream.
void AppendLines(std::vector<std::string>& Lines, const std::string& Text) {
  std::istringstream in(Text);
  std::string line;
  while (std::getline(in, line)) {
    // Sections may end their lines with CR LF, and getline removes only the LF. Empty lines within
    // a section are kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Lines.push_back(line);
  }
}

template <typename F>
void AppendSection(std::vector<std::string>& Lines, F&& Write) {
  std::ostringstream out;
  // A write that fails throws instead of leaving a section silently cut short in the report.
  out.exceptions(std::ios::failbit | std::ios::badbit);
  Write(out);
  AppendLines(Lines, out.str());
}

}  // namespace

std::string SpectrumDataFileText(const TDataFileContent& Content) {
  // The UTF-8 byte order mark, which lets a reader recognise the encoding.
  std::string text = "\xEF\xBB\xBF";
  std::string header;
  bool first = true;
  if (Content.Channel) AppendField(header, first, "Channel");
  if (Content.Energy) AppendField(header, first, "Mean_Energy_(keV)");
  for (const TDataFileColumn& c : Content.Columns) AppendField(header, first, c.Name);
  text += header;
  text += kCRLF;
  const auto energy = [&Content](double x) {
    return Content.a * x + Content.b + Content.c * x * x;
  };
  for (int j = 0; j < Content.NumLines; ++j) {
    std::string line;
    first = true;
    if (Content.Channel) AppendField(line, first, std::to_string(j));
    // Channel j reaches from j to j + 1, and its energy is the mean of both edges. With a = 2, b =
    // 10 and c = 0, channel 5 has edges at 20 and 22 and gets 21.
    if (Content.Energy) AppendField(line, first, FormatReal23((energy(j) + energy(j + 1)) / 2));
    for (const TDataFileColumn& c : Content.Columns)
      AppendField(line, first, FormatReal23(CountAt(c.Counts, j)));
    text += line;
    text += kCRLF;
  }
  return text;
}

std::string SpectraClipboardText(const TSpectrum& Exp, const TSpectrum& Sim,
                                 std::string_view DecimalSeparator) {
  std::string text;
  const int m = MaxHighChannel(&Exp, &Sim);
  // The rows start at channel 1, whereas the data file starts at channel 0.
  for (int i = 1; i <= m; ++i) {
    text += FloatToStrGeneral(i, DecimalSeparator);
    text += '\t';
    text += FloatToStrGeneral(Exp.Get_Data(i), DecimalSeparator);
    text += '\t';
    text += FloatToStrGeneral(Sim.Get_Data(i), DecimalSeparator);
    text += kCRLF;
  }
  return text;
}

std::string GammaLinesClipboardText(const TPIGEList& List, std::string_view DecimalSeparator) {
  std::string text;
  for (int i = 1; i <= List.NumGammas; ++i) {
    text += FloatToStrGeneral(List.EGamma[i], DecimalSeparator);
    text += '\t';
    text += FloatToStrGeneral(List.CountsGamma[i], DecimalSeparator);
    text += kCRLF;
  }
  return text;
}

std::vector<std::string> ConditionsReportLines(const TConditionsReport& Report) {
  std::vector<std::string> lines;
  lines.push_back("File: " + Report.FileName);
  lines.push_back("Experimental data: " + Report.ExpTitle);
  lines.emplace_back();
  lines.push_back(ConcatWords("Incident particle:", Report.IncidentParticle));
  lines.emplace_back();
  if (Report.Setup)
    AppendSection(lines, [&](std::ostream& F) {
      // The setup needs the straggling switch from the calculation settings; without those it is
      // written as off.
      Report.Setup->WriteFile(F, Report.Calc && Report.Calc->GeometricalStraggling);
    });
  if (Report.Calc) AppendSection(lines, [&](std::ostream& F) { Report.Calc->WriteFile(F); });
  const std::pair<const char*, const TTarget*> stacks[] = {
      {"Target", Report.Target}, {"Foil", Report.Foil}, {"Window", Report.Window}};
  for (const auto& [name, stack] : stacks) {
    // The name is written even when the stack is missing, so the report keeps its three headings.
    lines.emplace_back(name);
    // The init-capture gives the lambda its own pointer, since C++17 does not let a lambda capture
    // a structured binding by name.
    if (stack) AppendSection(lines, [stack = stack](std::ostream& F) { stack->WriteFile(F); });
  }
  if (Report.ListOfCrSecs)
    AppendSection(lines, [&](std::ostream& F) { Report.ListOfCrSecs->WriteFile(F); });
  return lines;
}

std::vector<std::string> GammaLinesReportLines(const TPIGEList& List) {
  std::vector<std::string> lines;
  AppendSection(lines, [&List](std::ostream& F) { List.WriteFile(F); });
  return lines;
}

// NewCounts is written only at the very end, so a refusal leaves it as it was. Counts is no longer
// read by then, so both may be the same vector.
bool ResizeCounts(const std::vector<double>& Counts, int NumChannels,
                  std::vector<double>& NewCounts) {
  if (NumChannels <= 0 || NumChannels > MaxResizeChannels || Counts.empty()) return false;
  const std::size_t n = Counts.size();
  // Old channels per new channel: 1024 channels made into 512 give 2, made into 2048 give 0.5.
  const double f = static_cast<double>(n) / NumChannels;
  std::vector<double> x(n);
  std::vector<std::int32_t> y(n);
  constexpr double Largest = std::numeric_limits<std::int32_t>::max();
  constexpr double Smallest = std::numeric_limits<std::int32_t>::min();
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<double>(i);
    // Rounded before the range test, because the cast alone would cut 2.7 down to 2. The negated
    // form of the test also turns away a NaN, for which both comparisons are false.
    const double r = std::nearbyint(Counts[i]);
    // A count that no 32-bit count can hold leaves the spectrum as it is.
    if (!(r >= Smallest && r <= Largest)) return false;
    y[i] = static_cast<std::int32_t>(r);
  }
  // The length follows from the positions and the factor and not directly from NumChannels, so it
  // is checked against the limit again before memory is reserved.
  const std::int32_t length = RedistributeArrayLength(x, f);
  if (length <= 0 || length > MaxResizeChannels) return false;
  std::vector<std::int32_t> newY(static_cast<std::size_t>(length));
  // A single channel has no neighbour to spread its counts to: they all go into the first new
  // channel, and any others stay 0.
  if (n == 1)
    newY[0] = y[0];
  else
    RedistributeArray(x, y, newY, f);
  NewCounts.assign(newY.begin(), newY.end());
  return true;
}

}  // namespace zorvik::gui
