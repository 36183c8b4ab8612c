/*
 * Finds elements in an IDF document and builds the display names of its spectra. Samples and
 * spectra of the whole document come from XPath queries, while the other lookups step from a given
 * element to children, siblings or parents. Beam, geometry, detection and single calibrations then
 * pass through a common step that follows a reference into the repository. The nodes handed out
 * belong to the document and are valid only as long as it is, whereas the XPath sets are separate
 * objects that whoever asks for one has to free.
 */
#include "formats/idf/IDFNodes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Constants.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFQuantities.h"

namespace {

xmlNodePtr Root(xmlDocPtr Doc) { return Doc ? xmlDocGetRootElement(Doc) : nullptr; }

// A number shown to the user in fixed notation: Value rounded to Precision
// significant digits, then written with Digits decimals; exponent notation
// ("1.2346E+005") when the integer part needs more than Precision digits.
// Decimal separator of the user; independent of the process's locale.
std::string FormatFixed(double Value, int Precision, int Digits) {
  // Handled first because the steps below split a scientific number at its 'e', which neither of
  // these values has.
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  char buf[512];
  // Scientific notation has one digit before the point, so Precision - 1 decimals give Precision
  // significant digits. 1999.96 with Precision 5 becomes "2.0000e+03".
  auto sci =
      std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific, Precision - 1);
  const std::string rounded(buf, sci.ptr);
  const std::size_t e = rounded.find('e');
  // The exponent is taken from the rounded text, because rounding can raise it: 99999.6 with
  // Precision 5 rounds to "1.0000e+05", which gives 5 and not 4.
  const int exponent = std::atoi(rounded.c_str() + e + 1);
  std::string text;
  // An exponent x means x + 1 digits before the point, so x >= Precision is where they no longer
  // fit. 99999.6 therefore ends as "1.0000E+005".
  if (Value != 0 && exponent >= Precision) {
    text = rounded.substr(0, e) + (exponent < 0 ? "E-" : "E+");
    // The exponent is filled with zeros to at least three digits, so 5 is written as "005".
    const std::string digits = std::to_string(std::abs(exponent));
    text += std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
  } else {
    // The rounded text is read back so that the decimals are cut from the rounded value and not
    // from Value itself: 12.3456 with Precision 5 and Digits 1 goes through 12.346 to "12.3".
    double value = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), value);
    auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, Digits);
    text.assign(buf, fixed.ptr);
    // A small negative value can round to "-0.0"; when nothing but zeros remains, the sign is
    // dropped. This has to happen before the separator is replaced, since the test knows only the
    // point.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  }
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, UserDecimalSeparator());
  return text;
}

// The element itself, or the entry of the repository list whose "id" equals
// its "ref".
xmlNodePtr ResolveReference(xmlDocPtr Doc, xmlNodePtr Element, const char* RepositoryList) {
  if (!Element) return nullptr;
  // An element without a reference carries its own content and is returned as it is.
  const std::string ref = IDFGetRef(Element);
  if (ref.empty()) return Element;
  const std::string name = IDFGetName(Element);
  xmlNodePtr list = IDFGetFirstChild(IDFRepositoryPtr(Doc), RepositoryList);
  // Entries are searched under the name of the referring element, so a list may mix several kinds.
  // The first entry with an equal id wins, and a reference in that entry is not followed further.
  for (xmlNodePtr entry = IDFGetFirstChild(list, name); entry; entry = IDFGetNextChild(entry, name))
    if (IDFGetId(entry) == ref) return entry;
  // A reference without a matching entry gives null, not the referring element, so callers see it
  // as missing.
  return nullptr;
}

// First matching child, then n-1 steps to the next matching sibling.
xmlNodePtr NthChild(xmlNodePtr Parent, const std::string& Name, int n) {
  xmlNodePtr node = IDFGetFirstChild(Parent, Name);
  // For n = 3 the loop takes two steps. If the siblings run out earlier, node becomes null, the
  // loop ends and null is returned.
  for (int k = 2; k <= n && node; ++k) node = IDFGetNextChild(node, Name);
  return node;
}

}  // namespace

// --- IDF navigation -------------------------------------------------------

xmlXPathObjectPtr IDFGetSampleSet(xmlDocPtr Doc) { return GetNodeSet(Doc, "//idf:idf/idf:sample"); }

int IDFNumberOfSamples(xmlDocPtr Doc) {
  xmlXPathObjectPtr set = IDFGetSampleSet(Doc);
  const int n = NumberOfNodesInSet(set);
  xmlXPathFreeObject(set);
  return n;
}

xmlNodePtr IDFSamplePtr(xmlDocPtr Doc, int i) {
  xmlXPathObjectPtr set = IDFGetSampleSet(Doc);
  xmlNodePtr node = GetNodeFromSet(set, i);
  // Freeing the set does not free the node, which is part of the document; this is why the node
  // can still be returned.
  xmlXPathFreeObject(set);
  return node;
}

// The query runs over all samples at once, so a spectrum's number does not start again with each
// sample: if the first sample has two spectra, number 3 is the first one of the second sample. The
// caller frees the returned set.
xmlXPathObjectPtr IDFGetSpectrumSet(xmlDocPtr Doc) {
  return GetNodeSet(Doc, "//idf:idf/idf:sample/idf:spectra/idf:spectrum");
}

xmlNodePtr IDFSpectrumPtr(xmlDocPtr Doc, int i) {
  xmlXPathObjectPtr set = IDFGetSpectrumSet(Doc);
  xmlNodePtr node = GetNodeFromSet(set, i);
  xmlXPathFreeObject(set);
  return node;
}

xmlNodePtr IDFRootNotesPtr(xmlDocPtr Doc) { return IDFGetFirstChild(Root(Doc), "notes"); }
xmlNodePtr IDFAttributesPtr(xmlDocPtr Doc) { return IDFGetFirstChild(Root(Doc), "attributes"); }
xmlNodePtr IDFRepositoryPtr(xmlDocPtr Doc) { return IDFGetFirstChild(Root(Doc), "repository"); }

xmlNodePtr IDFBeamPtr(xmlDocPtr Doc, xmlNodePtr Spectrum) {
  return ResolveReference(Doc, IDFGetFirstChild(Spectrum, "beam"), "beamrepository");
}

xmlNodePtr IDFGeometryPtr(xmlDocPtr Doc, xmlNodePtr Spectrum) {
  return ResolveReference(Doc, IDFGetFirstChild(Spectrum, "geometry"), "geometryrepository");
}

xmlNodePtr IDFDetectionPtr(xmlDocPtr Doc, xmlNodePtr Spectrum) {
  return ResolveReference(Doc, IDFGetFirstChild(Spectrum, "detection"), "detectionrepository");
}

xmlNodePtr IDFEnergyCalibrationsPtr(xmlDocPtr, xmlNodePtr Spectrum) {
  // The document is not used, because the group is taken directly from the spectrum. References
  // are followed only for its single entries.
  return IDFGetFirstChild(IDFGetFirstChild(Spectrum, "calibrations"), "energycalibrations");
}

xmlNodePtr IDFEnergyCalibrationPtr(xmlDocPtr Doc, xmlNodePtr Spectrum, int n) {
  // n counts the entries listed in the spectrum, and only the chosen one is then resolved. Energy
  // calibrations and detector resolutions share one repository list, where the element name keeps
  // them apart.
  return ResolveReference(Doc,
                          NthChild(IDFEnergyCalibrationsPtr(Doc, Spectrum), "energycalibration", n),
                          "calibrationsrepository");
}

xmlNodePtr IDFDetectorResolutionsPtr(xmlDocPtr, xmlNodePtr Spectrum) {
  return IDFGetFirstChild(IDFGetFirstChild(Spectrum, "calibrations"), "detectorresolutions");
}

xmlNodePtr IDFDetectorResolutionPtr(xmlDocPtr Doc, xmlNodePtr Spectrum, int n) {
  return ResolveReference(
      Doc, NthChild(IDFDetectorResolutionsPtr(Doc, Spectrum), "detectorresolution", n),
      "calibrationsrepository");
}

xmlNodePtr IDFDetectorEfficienciesPtr(xmlDocPtr, xmlNodePtr Spectrum) {
  return IDFGetFirstChild(IDFGetFirstChild(Spectrum, "calibrations"), "detectorefficiencies");
}

xmlNodePtr IDFDataPtr(xmlDocPtr, xmlNodePtr Spectrum) { return IDFGetFirstChild(Spectrum, "data"); }

xmlNodePtr IDFSmoothedDataPtr(xmlDocPtr, xmlNodePtr Spectrum) {
  // Smoothed data lies in the program's own namespace, unlike the measured data, so both steps use
  // the other lookup.
  return ZORVIKGetFirstChild(ZORVIKGetFirstChild(Spectrum, "processeddata"), "smootheddata");
}

xmlNodePtr IDFSimulationsPtr(xmlDocPtr, xmlNodePtr Spectrum) {
  return IDFGetFirstChild(IDFGetFirstChild(Spectrum, "process"), "simulations");
}

xmlNodePtr IDFSimulationPtr(xmlDocPtr Doc, xmlNodePtr Spectrum, int n) {
  return NthChild(IDFSimulationsPtr(Doc, Spectrum), "simulation", n);
}

xmlNodePtr ZORVIKGraphicsPtr(xmlDocPtr, xmlNodePtr Node) {
  return ZORVIKGetFirstChild(Node, "graphics");
}

xmlNodePtr IDFSamplePtrForSpectrum(xmlNodePtr Spectrum) {
  // Climbs over the spectra element that groups the spectra. The name check gives null for a
  // spectrum that is placed elsewhere.
  xmlNodePtr sample = IDFGetParent(IDFGetParent(Spectrum));
  return IDFGetName(sample) == "sample" ? sample : nullptr;
}

xmlNodePtr IDFSpectrumPtrForData(xmlNodePtr Data) {
  xmlNodePtr spectrum = IDFGetParent(Data);
  return IDFGetName(spectrum) == "spectrum" ? spectrum : nullptr;
}

xmlNodePtr IDFSpectrumPtrForSimulation(xmlNodePtr Simulation) {
  // The three steps pass simulations and process and end at the spectrum.
  xmlNodePtr spectrum = IDFGetParent(IDFGetParent(IDFGetParent(Simulation)));
  return IDFGetName(spectrum) == "spectrum" ? spectrum : nullptr;
}

bool IDFIsSimulationType(xmlNodePtr Node, const std::string& Type) {
  if (IDFGetName(Node) != "simulation") return false;
  // The comparison is case-sensitive. An element without a simulationtype reads as "", so it is
  // neither total, partial nor pile-up.
  return IDFGetString(IDFGetFirstChild(Node, "simulationtype"), "") == Type;
}

bool IDFIsSimulationTotal(xmlNodePtr Node) { return IDFIsSimulationType(Node, "total"); }
bool IDFIsSimulationPartial(xmlNodePtr Node) { return IDFIsSimulationType(Node, "partialelement"); }
bool IDFIsSimulationPileup(xmlNodePtr Node) { return IDFIsSimulationType(Node, "pileup"); }

// --- Spectrum names ---------------------------------------------------------

std::string IDFGetSampleName(xmlNodePtr Sample, int i) {
  std::string name = "Sample " + std::to_string(i);
  const std::string description = IDFGetContent(IDFGetFirstChild(Sample, "description"));
  if (!description.empty()) name += ",  " + description;
  return name;
}

std::string IDFGetSpectrumName(xmlNodePtr Spectrum) {
  if (!Spectrum) return {};
  std::string name;
  xmlNodePtr beam = IDFGetFirstChild(Spectrum, "beam");
  // The factor turns eV into keV: 2000000 gives "2000 keV ". With five significant digits,
  // energies from 100000 keV on appear in exponent notation. A part whose element is missing is
  // left out of the name together with its label.
  if (xmlNodePtr energy = IDFGetFirstChild(beam, "beamenergy"))
    name += FormatFixed(IDFGetEnergy(energy, 0) * 0.001, 5, 0) + " keV ";
  if (xmlNodePtr particle = IDFGetFirstChild(beam, "beamparticle"))
    name += IDFGetContent(particle) + ",  ";
  xmlNodePtr geometry = IDFGetFirstChild(Spectrum, "geometry");
  // Angles arrive in radians and are shown in degrees with one decimal.
  if (xmlNodePtr incidence = IDFGetFirstChild(geometry, "incidenceangle"))
    name += "Incidence " + FormatFixed(IDFGetAngle(incidence, 0) * kRadToDeg, 5, 1) + "\u00B0,  ";
  if (xmlNodePtr scattering = IDFGetFirstChild(geometry, "scatteringangle"))
    name += "Scattering " + FormatFixed(IDFGetAngle(scattering, 0) * kRadToDeg, 5, 1) + "\u00B0";
  return name;
}

// Lists, for each spectrum in turn, the measured data, the smoothed data and then the simulations,
// leaving out what does not exist. Several simulations of one spectrum get the same text, so an
// entry is identified by its Node and not by its Name. The nodes point into Doc, so the list must
// not be used after the document is released.
void IDFGetNamesOfSpectra(xmlDocPtr Doc, TNodeNames& Names) {
  Names.clear();
  xmlXPathObjectPtr samples = IDFGetSampleSet(Doc);
  const int count = NumberOfNodesInSet(samples);
  for (int i = 1; i <= count; ++i) {
    xmlNodePtr sample = GetNodeFromSet(samples, i);
    const std::string sampleName = IDFGetSampleName(sample, i);
    for (xmlNodePtr spectrum = IDFGetFirstChild(IDFGetFirstChild(sample, "spectra"), "spectrum");
         spectrum; spectrum = IDFGetNextChild(spectrum, "spectrum")) {
      const std::string spectrumName = IDFGetSpectrumName(spectrum);
      if (xmlNodePtr data = IDFDataPtr(Doc, spectrum))
        Names.push_back({sampleName + ",  Experimental,  " + spectrumName, data});
      if (xmlNodePtr smoothed = IDFSmoothedDataPtr(Doc, spectrum))
        Names.push_back({sampleName + ",  Experimental (Smoothed),  " + spectrumName, smoothed});
      // Only the first simulation is looked up from the spectrum; the others are reached from
      // sibling to sibling, without a new count from the start each time.
      for (xmlNodePtr simulation = IDFSimulationPtr(Doc, spectrum, 1); simulation;
           simulation = IDFGetNextChild(simulation, "simulation"))
        Names.push_back({sampleName + ",  Simulated,  " + spectrumName, simulation});
    }
  }
  xmlXPathFreeObject(samples);
}

// --- Anchors of the model mappings -----------------------------------------

xmlNodePtr IDFSpectrumPtrForNode(xmlNodePtr Node) {
  // The element name decides how far up the spectrum lies. A smootheddata element, which the list
  // of names also contains, gives null here.
  const std::string name = IDFGetName(Node);
  if (name == "data") return IDFSpectrumPtrForData(Node);
  if (name == "simulation") return IDFSpectrumPtrForSimulation(Node);
  return nullptr;
}

xmlNodePtr IDFPhysicsDefaultsPtr(xmlNodePtr Spectrum) {
  return IDFGetFirstChild(IDFGetFirstChild(Spectrum, "process"), "physicsdefaults");
}

xmlNodePtr IDFPhysicsOverridesPtr(xmlNodePtr Node) { return IDFGetFirstChild(Node, "physics"); }

xmlNodePtr IDFPathPtr(xmlNodePtr Node, std::string_view Path) {
  std::size_t start = 0;
  // Each round cuts out one step and moves Node down. For "i:geometricspread/z:accuracies" the
  // first step ends at 17 and the next starts at 18; its end is the path's length, 30, so start
  // becomes 31 and the loop ends. An empty path returns Node itself.
  while (Node && start < Path.size()) {
    std::size_t end = Path.find('/', start);
    if (end == std::string_view::npos) end = Path.size();
    const std::string_view step = Path.substr(start, end - start);
    // The shortest valid step has three characters, such as "i:x". An empty step, as from a
    // leading slash, is refused here before its characters are looked at.
    if (step.size() < 3 || step[1] != ':') return nullptr;
    const std::string name(step.substr(2));
    if (step[0] == 'i')
      Node = IDFGetFirstChild(Node, name);
    else if (step[0] == 'z')
      Node = ZORVIKGetFirstChild(Node, name);
    else
      return nullptr;
    start = end + 1;
  }
  return Node;
}
