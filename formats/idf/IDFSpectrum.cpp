/*
 * Moves spectra between the nodes of an XML document and TSpectrum, and gamma line lists between
 * such nodes and TPIGEList. On reading, IDFGetSpectrum takes the inline channels first and then a
 * named data file, so channels read from the file replace the inline ones. On writing, a node
 * carries either channel data or line data, and each writer deletes the elements of the other
 * kind. Elements written through WriteIfPresent must already be in the node, while the line data
 * is created where it is missing.
 */
#include "formats/idf/IDFSpectrum.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "formats/spectra/TextSpectra.h"

namespace {

// Changes only the letters a to z, so the result does not depend on the locale and the bytes of
// multi-byte characters stay as they are.
std::string AsciiUpper(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

std::string NameWithoutFolder(const std::string& FileName) {
  return std::filesystem::path(FileName).filename().string();
}

// The named file with "/" between folders; a relative name lies in the
// folder of the data file (as given for a document without file name).
std::string SpectrumFileName(std::string Name, const std::string& DocFileName) {
  // Must come before the path is built: where a backslash is an ordinary character, a name with
  // Windows separators would count as one single file name.
  for (char& c : Name)
    if (c == '\\') c = '/';
  const std::filesystem::path path(Name);
  // With the document /data/run/a.xml, the name ..\raw\b.txt becomes /data/raw/b.txt.
  if (Name.empty() || path.is_absolute() || DocFileName.empty()) return Name;
  return (std::filesystem::path(DocFileName).parent_path() / path).lexically_normal().string();
}

// Writes Text into the child Name when the node has one.
void WriteIfPresent(xmlNodePtr Node, const std::string& Name, const std::string& Text) {
  if (xmlNodePtr child = IDFGetFirstChild(Node, Name)) IDFWriteContent(child, Text);
}

// Reusing an existing child keeps a second write into the same node from adding duplicates.
xmlNodePtr FindOrCreate(xmlNodePtr Parent, const std::string& Name) {
  xmlNodePtr child = IDFGetFirstChild(Parent, Name);
  return child ? child : IDFNewChildNode(Parent, Name);
}

void WriteTargetParticle(xmlNodePtr Node, const std::string& SimulationType,
                         const std::string& Name) {
  // The element is removed for sums over the whole target and filled for a single element; with
  // other simulation types it keeps what it held.
  xmlNodePtr particle = IDFGetFirstChild(Node, "initialtargetparticle");
  if (SimulationType == "total" || SimulationType == "pileup")
    DeleteNode(particle);
  else if (SimulationType == "partialelement")
    IDFWriteContent(particle, Name);
}

void WriteTime(xmlNodePtr Node, double Time) {
  // A time of 0 or less counts as not set, and its element is removed instead of being given a
  // meaningless date.
  if (Time > 0)
    IDFWriteContent(Node, IDFDateTimeToStr(Time));
  else
    DeleteNode(Node);
}

}  // namespace

void IDFGetSpectrumSimple(xmlDocPtr, xmlNodePtr Node, const std::string& DocFileName,
                          TSpectrum& Spectrum) {
  xmlNodePtr simple = IDFGetFirstChild(Node, "simpledata");
  // Without inline data the spectrum is left untouched, so a caller that wants it empty must reset
  // it beforehand, as IDFGetSpectrum does.
  if (!simple) return;
  Spectrum.Reset();
  Spectrum.Name = DocFileName.empty() ? SpectrumName(Node) : NameWithoutFolder(DocFileName);
  // Pairs beyond the shorter list are dropped; a channel number is rounded
  // (halves to even), and one beyond the channel range raises HighChannel
  // to its limit without being stored.
  const std::vector<double> x = IDFGetDoubleArray(IDFGetFirstChild(simple, "x"));
  const std::vector<double> y = IDFGetDoubleArray(IDFGetFirstChild(simple, "y"));
  Spectrum.PutArray(x, y);
  // The spectrum is complete at this point; the rest only gathers numbers for the warnings.
  if (!MessageDlgX) return;
  // What PutArray drops or overwrites is reported: channels beyond the
  // spectrum, and points at fractional channels that round into a channel
  // already given.
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<bool> seen(MaxSpectrumChannel + 1, false);
  std::size_t beyond = 0, merged = 0;
  double highest = -1;
  for (std::size_t k = 0; k < n; ++k) {
    // Repeats the rounding of the stored channels, so that the counts match them: 2.5 goes to
    // channel 2 and 3.5 to channel 4.
    const double channel = std::nearbyint(x[k]);
    // Written as a negated comparison so that NaN is skipped together with negative channels; a
    // plain "channel < 0" would let NaN through to the conversion into an index.
    if (!(channel >= 0)) continue;
    // The cap keeps a huge or infinite channel number within the range of the integer conversion
    // in the warning below.
    highest = std::max(highest, std::min(channel, 2e9));
    // This test has to precede the use of seen, which has no entry above MaxSpectrumChannel.
    if (channel > MaxSpectrumChannel) {
      ++beyond;
      continue;
    }
    const auto i = static_cast<std::size_t>(channel);
    // Only a fractional point that falls on an occupied channel counts: 4 followed by 4.3 gives
    // one merged point, 4 followed by 4 gives none.
    if (seen[i] && channel != x[k]) ++merged;
    seen[i] = true;
  }
  const std::string name = DocFileName.empty() ? Spectrum.Name : DocFileName;
  if (beyond > 0 || n > MaxSpectrumChannel + 1)
    MessageDlgX->ShowWarning(
        "Too many channels",
        ConcatWords(
            ConcatWords("The spectrum", DQuotedStr("", SpectrumName(Node), "of file"), name, "has"),
            std::to_string(std::max(n, static_cast<std::size_t>(highest) + 1)),
            "channels; only the first", std::to_string(MaxSpectrumChannel + 1),
            "channels have been read."));
  if (merged > 0)
    MessageDlgX->ShowWarning(
        "Spectrum points merged",
        ConcatWords("The spectrum", DQuotedStr("", SpectrumName(Node), "of file"), name, "has",
                    std::to_string(merged),
                    "points at fractional channel numbers that round into a channel already "
                    "given; the later value of each channel has been kept."));
}

// Channels already in Spectrum are taken for the document's inline data, so this must run after
// IDFGetSpectrumSimple on a spectrum that was reset. A lone channel 0 with no counts is treated as
// no inline data.
void IDFGetSpectrumFile(xmlDocPtr, xmlNodePtr Node, const std::string& DocFileName,
                        TSpectrum& Spectrum) {
  xmlNodePtr file = IDFGetFirstChild(Node, "datafile");
  if (!file) return;
  const std::string name =
      SpectrumFileName(IDFGetContent(IDFGetFirstChild(file, "filename")), DocFileName);
  const std::string format = IDFGetString(IDFGetFirstChild(file, "fileformat"), "ASCII");
  // Other programs write the spectrum inline and name a data file beside it
  // that they do not ship: the inline channels are kept when the file cannot
  // be read, with a warning that names the file.
  const bool inlineData = Spectrum.HighChannel() > 0 || Spectrum.Get_Data(0) != 0;
  std::error_code ec;
  // The error code keeps the file test from throwing, and opening the file also finds one that
  // exists but may not be read.
  const bool readable = std::filesystem::is_regular_file(name, ec) && std::ifstream(name).good();
  if (inlineData && !readable) {
    if (MessageDlgX)
      MessageDlgX->ShowWarning(
          "Spectrum data file not read",
          ConcatWords(ConcatWords("The spectrum data file", name, "named in",
                                  DocFileName.empty() ? std::string("the document") : DocFileName,
                                  "could not be read. The"),
                      std::to_string(Spectrum.HighChannel() + 1),
                      "channels given in the document itself have been kept."));
    return;
  }
  // Another format is not read: inline channels stay without a warning, otherwise the result is an
  // empty spectrum that still carries its name.
  if (format != "ASCII" && format != "ascii") {
    if (inlineData) return;
    Spectrum.Reset();
    Spectrum.Name = SpectrumName(Node);
    return;
  }
  // Reading into a separate spectrum leaves the inline channels intact if the reader reports an
  // error.
  TSpectrum read(name);
  bool error = false;
  ReadASCIIFile(read, error);
  if (error) {
    if (inlineData) return;
    Spectrum.Reset();
    Spectrum.Name = SpectrumName(Node);
    return;
  }
  Spectrum.Reset();
  Spectrum.PutVarArray(read.GetVarArray());
  Spectrum.Name = NameWithoutFolder(name);
}

// The name goes through the same order as the data: first the one from the node, then the
// document's file name if there is inline data, then the data file's name if that was read. A
// missing channel mode means "middle"; an unknown one leaves ChannelMode as the caller set it.
void IDFGetSpectrum(xmlDocPtr Doc, xmlNodePtr Node, const std::string& DocFileName,
                    TSpectrum& Spectrum, int& ChannelMode) {
  Spectrum.Reset();
  Spectrum.Name = SpectrumName(Node);
  IDFGetSpectrumSimple(Doc, Node, DocFileName, Spectrum);
  IDFGetSpectrumFile(Doc, Node, DocFileName, Spectrum);
  const std::string mode = IDFGetString(IDFGetFirstChild(Node, "channelmode"), "middle");
  if (mode == "left")
    ChannelMode = ChannelMode_Left;
  else if (mode == "middle")
    ChannelMode = ChannelMode_Middle;
  else if (mode == "right")
    ChannelMode = ChannelMode_Right;
}

void IDFGetSpectrum(xmlDocPtr Doc, xmlNodePtr Node, const std::string& DocFileName,
                    std::unique_ptr<TSpectrum>& Spectrum, int& ChannelMode) {
  // An existing spectrum is refilled and not replaced, so pointers to it stay valid.
  if (!Spectrum) Spectrum = std::make_unique<TSpectrum>();
  IDFGetSpectrum(Doc, Node, DocFileName, *Spectrum, ChannelMode);
}

// The list is emptied first and NumGammas is set last, so each early return leaves an empty list.
void IDFGetLines(xmlDocPtr, xmlNodePtr Node, TPIGEList& List) {
  List.Reset();
  if (AsciiUpper(IDFGetContent(IDFGetFirstChild(Node, "datamode"))) != "LINE") return;
  xmlNodePtr lines = IDFGetFirstChild(Node, "linedata");
  // Energies come from this element alone; the "line" element that IDFWriteLines also fills is not
  // read.
  xmlNodePtr energies = ZORVIKGetFirstChild(lines, "energy");
  const std::vector<double> E = IDFGetDoubleArray(energies);
  const std::vector<double> counts = IDFGetDoubleArray(IDFGetFirstChild(lines, "y"));
  // Lists of unequal length are refused as a whole, unlike inline channels, where the surplus is
  // dropped.
  if (counts.size() != E.size()) return;
  std::size_t n = E.size();
  if (n > static_cast<std::size_t>(MaxPIGEGammas)) {
    n = MaxPIGEGammas;
    if (MessageDlgX)
      MessageDlgX->ShowTooManyPointsWarning("", MaxPIGEGammas,
                                            "Only the first " + std::to_string(MaxPIGEGammas) +
                                                " of the " + std::to_string(E.size()) +
                                                " gamma lines are read.");
  }
  const std::string units = IDFGetUnits(energies);
  for (std::size_t i = 0; i < n; ++i) {
    // The list arrays are filled from index 1, so the first energy of the document goes to
    // EGamma[1]; IDFWriteLines reads them the same way.
    const int k = static_cast<int>(i) + 1;
    // The factor brings the converted energy to keV, the unit IDFWriteLines states for EGamma:
    // 1779000 becomes 1779.
    List.EGamma[k] = IDFConvertEnergy(E[i], units, 0) * 0.001;
    List.CountsGamma[k] = counts[i];
  }
  List.NumGammas = static_cast<int>(n);
}

void IDFGetAcquisition(xmlDocPtr, xmlNodePtr SpectrumElement, TSpectrum& Spectrum) {
  xmlNodePtr log = IDFGetFirstChild(SpectrumElement, "log");
  Spectrum.StartAcquisition = IDFStrToDateTime(IDFGetContent(IDFGetFirstChild(log, "starttime")));
  Spectrum.EndAcquisition = IDFStrToDateTime(IDFGetContent(IDFGetFirstChild(log, "stoptime")));
}

void IDFWriteSpectrumSimple(xmlDocPtr, xmlNodePtr Node, const TSpectrum* Spectrum,
                            const std::string& SimulationType) {
  if (!Node) return;
  static const TSpectrum kEmpty;
  // A null Spectrum is written like a newly constructed one, so the code below needs no further
  // null checks.
  const TSpectrum& spectrum = Spectrum ? *Spectrum : kEmpty;
  DeleteNode(IDFGetFirstChild(Node, "linedata"));
  WriteIfPresent(Node, "datamode", "simple");
  // Written whatever mode was read before, so the document gives ChannelMode_Left when read again.
  WriteIfPresent(Node, "channelmode", "left");
  WriteIfPresent(Node, "simulationtype", SimulationType);
  WriteTargetParticle(Node, SimulationType, spectrum.Name);
  std::string channels;
  std::vector<double> counts;
  // Room for four digits and a space per channel; longer numbers merely make the string grow.
  channels.reserve(static_cast<std::size_t>(spectrum.HighChannel() + 1) * 5);
  // HighChannel is itself a valid channel: a value of 2 writes the channels "0 1 2" and three
  // counts.
  for (int i = 0; i <= spectrum.HighChannel(); ++i) {
    if (i > 0) channels += ' ';
    channels += std::to_string(i);
    counts.push_back(spectrum.Get_Data(i));
  }
  xmlNodePtr simple = IDFGetFirstChild(Node, "simpledata");
  if (xmlNodePtr x = IDFGetFirstChild(simple, "x")) IDFWriteContent(x, channels);
  if (xmlNodePtr y = IDFGetFirstChild(simple, "y")) IDFWriteContent(y, IDFFloatArrayToStr(counts));
}

void IDFWriteSpectrum(xmlDocPtr Doc, xmlNodePtr Node, const TSpectrum* Spectrum,
                      const std::string& SimulationType) {
  IDFWriteSpectrumSimple(Doc, Node, Spectrum, SimulationType);
}

void IDFWriteLines(xmlDocPtr, xmlNodePtr Node, const TPIGEList& List,
                   const std::string& SimulationType) {
  if (!Node) return;
  DeleteNode(IDFGetFirstChild(Node, "channelmode"));
  DeleteNode(IDFGetFirstChild(Node, "simpledata"));
  WriteIfPresent(Node, "datamode", "line");
  xmlNodePtr lines = FindOrCreate(Node, "linedata");
  xmlNodePtr lineAxis = FindOrCreate(lines, "lineaxis");
  IDFWriteContent(FindOrCreate(lineAxis, "axisname"), std::string("Gamma ray line"));
  IDFWriteContent(FindOrCreate(lineAxis, "axisunit"), std::string("None"));
  xmlNodePtr yAxis = FindOrCreate(lines, "yaxis");
  IDFWriteContent(FindOrCreate(yAxis, "axisname"), std::string("Yield"));
  IDFWriteContent(FindOrCreate(yAxis, "axisunit"), std::string("Counts"));
  WriteIfPresent(Node, "simulationtype", SimulationType);
  // For other simulation types the target particle stays as it is, since no name is written here
  // for "partialelement".
  if (SimulationType == "total" || SimulationType == "pileup")
    DeleteNode(IDFGetFirstChild(Node, "initialtargetparticle"));

  std::vector<double> E, counts;
  for (int i = 1; i <= List.NumGammas; ++i) {
    E.push_back(List.EGamma[i]);
    counts.push_back(List.CountsGamma[i]);
  }
  // The same text goes into "line", without a unit, and into "energy", with keV, which is the one
  // IDFGetLines reads back.
  const std::string energyText = IDFFloatArrayToStr(E);
  IDFWriteContent(FindOrCreate(lines, "line"), energyText);
  xmlNodePtr energy = ZORVIKGetFirstChild(lines, "energy");
  if (!energy) energy = ZORVIKNewChildNode(lines, "energy");
  IDFWriteContentAndUnits(energy, energyText, "keV");
  IDFWriteContent(FindOrCreate(lines, "y"), IDFFloatArrayToStr(counts));
}

void IDFWriteAcquisition(xmlDocPtr, xmlNodePtr SpectrumElement, const TSpectrum* Spectrum) {
  xmlNodePtr log = IDFGetFirstChild(SpectrumElement, "log");
  // A null Spectrum passes 0 for both times, which removes both elements.
  WriteTime(IDFGetFirstChild(log, "starttime"), Spectrum ? Spectrum->StartAcquisition : 0);
  WriteTime(IDFGetFirstChild(log, "stoptime"), Spectrum ? Spectrum->EndAcquisition : 0);
}
