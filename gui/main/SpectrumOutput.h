#pragma once
// What the main window's spectrum output and resize commands decide without
// a widget: the text of the spectrum data file, the clipboard texts of the
// spectra and of the gamma lines, the lines of the printed experimental
// conditions, and the re-binning of a measured spectrum onto another number
// of channels.

#include <string>
#include <string_view>
#include <vector>

class TCalc;
class TListOfCrSecs;
class TPIGEList;
class TSetup;
class TSpectrum;
class TTarget;

namespace zorvik::gui {

// One count column of the data file: its header name and its counts from
// channel 0 (0 beyond the last).
struct TDataFileColumn {
  std::string Name;
  std::vector<double> Counts;
};

// The columns chosen for the data file, in the file's order after the
// channel number and the mean energy.
struct TDataFileContent {
  bool Channel = false;
  bool Energy = false;
  // The general energy calibration, E(x) = a x + b + c x^2 in keV.
  double a = 1, b = 0, c = 0;
  std::vector<TDataFileColumn> Columns;
  // The data lines: channels 0..NumLines - 1.
  int NumLines = 0;
};

// The data file: UTF-8 with a byte-order mark, CR LF line ends, a header of
// the chosen names, one line per channel with the fields separated by tabs;
// the channel as an integer, the mean energy of the channel and the counts
// as 23-character reals.
std::string SpectrumDataFileText(const TDataFileContent& Content);

// Edit > Copy data: "i<tab>experimental<tab>simulated" CR LF for channels
// 1 to the larger highest channel of the two, numbers in the general format
// with DecimalSeparator.
std::string SpectraClipboardText(const TSpectrum& Exp, const TSpectrum& Sim,
                                 std::string_view DecimalSeparator);
// "energy<tab>counts" CR LF per gamma line.
std::string GammaLinesClipboardText(const TPIGEList& List, std::string_view DecimalSeparator);

// The printed experimental conditions, line by line: the document, the
// measured spectrum, the incident particle, the sections of the setup, the
// calculation settings, target, foil and window and the chosen reactions.
struct TConditionsReport {
  std::string FileName;
  std::string ExpTitle;
  std::string IncidentParticle;  // display name of the incident ion
  const TSetup* Setup = nullptr;
  const TCalc* Calc = nullptr;
  const TTarget* Target = nullptr;
  const TTarget* Foil = nullptr;
  const TTarget* Window = nullptr;
  const TListOfCrSecs* ListOfCrSecs = nullptr;
};
// Throws std::ios_base::failure when a section cannot be written.
std::vector<std::string> ConditionsReportLines(const TConditionsReport& Report);

// The printed gamma lines: a header and one line per gamma line. Throws
// std::ios_base::failure when they cannot be written.
std::vector<std::string> GammaLinesReportLines(const TPIGEList& List);

// The highest number of channels a spectrum holds.
constexpr int MaxResizeChannels = 8193;

// The counts of a spectrum of n channels (Counts, from channel 0), each
// rounded to an integer and redistributed at random onto NumChannels
// channels of width n / NumChannels old channels. False, NewCounts
// untouched, when NumChannels lies outside 1..MaxResizeChannels, there are
// no counts or a count is not finite or not a 32-bit integer.
bool ResizeCounts(const std::vector<double>& Counts, int NumChannels,
                  std::vector<double>& NewCounts);

}  // namespace zorvik::gui
