// Fuzz target: a document from arbitrary text, then every lookup, getter and
// writer of the data-file layer over it. Whatever the text, nothing may
// crash, and a document that the program has written into must parse again.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Modes.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"

namespace {

volatile double gSink;

void Use(double v) { gSink = v; }

// Every quantity getter on one element.
void ReadQuantities(xmlNodePtr Node) {
  Use(IDFGetAngle(Node, 1));
  Use(IDFGetAngleSpread(Node, 1));
  Use(IDFGetEnergy(Node, 1));
  Use(IDFGetEnergySpread(Node, 1));
  Use(IDFGetEnergyChannel(Node, 1));
  Use(IDFGetEnergyChannel2(Node, 1));
  Use(IDFGetLength(Node, 1));
  Use(IDFGetSolidAngle(Node, 1));
  Use(IDFGetFluence(Node, IDFGetChargeState(Node, 1), 1));
  Use(IDFGetTime(Node, 1));
  Use(IDFGetTimeSpread(Node, 1));
  Use(IDFGetThickness(Node, 28.0855, 1));
  Use(IDFGetUniformity(Node, 28.0855, 1));
  Use(IDFGetDensity(Node, 28.0855, 1));
  Use(IDFGetConcentration(Node, 1));
  Use(IDFGetVolumeFraction(Node, 1));
  Use(IDFGetInteger(Node, 1));
  Use(IDFGetDouble(Node, 1));
  Use(IDFGetBoolean(Node, true));
  for (double v : IDFGetDoubleArray(Node)) Use(v);
  const std::string content = IDFGetContent(Node);
  Use(IDFStrToDateTime(content));
  std::string element;
  int mass = 0;
  ParseIsotope(content, element, mass);
  Use(IDFConvertCrossSectionDifferential(content, IDFGetUnits(Node), 1));
  Use(IDFConvertEnergy(1.0, IDFGetUnits(Node), 1));
  Use(static_cast<double>(IDFGetRef(Node).size() + IDFGetId(Node).size() +
                          IDFGetMode(Node).size()));
}

// All elements of the document in document order, without recursion.
std::vector<xmlNodePtr> Elements(xmlNodePtr Root) {
  std::vector<xmlNodePtr> elements;
  for (xmlNodePtr node = Root; node;) {
    if (node->type == XML_ELEMENT_NODE) elements.push_back(node);
    if (node->children && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    while (node && node != Root && !node->next) node = node->parent;
    if (!node || node == Root) break;
    node = node->next;
  }
  return elements;
}

// An element with text only, whose content can be written back without
// freeing other elements.
bool IsLeaf(xmlNodePtr Node) {
  for (xmlNodePtr c = Node->children; c; c = c->next)
    if (c->type != XML_TEXT_NODE) return false;
  return true;
}

void Navigate(xmlDocPtr Doc) {
  Use(IDFFileType(Doc));
  Use(XZVKVersionNr(Doc));
  TNodeNames names;
  IDFGetNamesOfSpectra(Doc, names);
  for (const TNodeName& entry : names) {
    Use(static_cast<double>(entry.Name.size() + SpectrumName(entry.Node).size()));
    xmlNodePtr spectrum = IDFSpectrumPtrForData(entry.Node);
    if (!spectrum) spectrum = IDFSpectrumPtrForSimulation(entry.Node);
    Use(IDFIsSimulationTotal(entry.Node) + IDFIsSimulationPartial(entry.Node) +
        IDFIsSimulationPileup(entry.Node));
    ReadQuantities(ZORVIKGraphicsPtr(Doc, entry.Node));
    if (!spectrum) continue;
    IDFSamplePtrForSpectrum(spectrum);
    ReadQuantities(IDFGetFirstChild(IDFBeamPtr(Doc, spectrum), "beamenergy"));
    ReadQuantities(IDFGetFirstChild(IDFGeometryPtr(Doc, spectrum), "scatteringangle"));
    ReadQuantities(IDFGetFirstChild(IDFDetectionPtr(Doc, spectrum), "detector"));
    for (int n = 0; n <= 3; ++n) {
      ReadQuantities(IDFEnergyCalibrationPtr(Doc, spectrum, n));
      ReadQuantities(IDFDetectorResolutionPtr(Doc, spectrum, n));
    }
    ReadQuantities(IDFDetectorEfficienciesPtr(Doc, spectrum));
    TSimulationMode mode = TSimulationMode::Particles;
    IDFGetTechnique(Doc, spectrum, mode);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IDFAccessInitialization();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  xmlDocPtr doc = nullptr;
  IDFGetDocFromMemory(text, doc);
  if (!doc) return 0;

  Navigate(doc);
  for (xmlNodePtr node : Elements(xmlDocGetRootElement(doc))) ReadQuantities(node);

  // Write into the document as the writers do: own namespace, version marks,
  // technique, simulations, and every element's text written back.
  ZORVIKEnforceNS(doc);
  IDFWriteVersion(doc, "7.03", XZVKFormatVersion);
  IDFWriteFileName(doc, "fuzz.xzvk");
  if (xmlNodePtr spectrum = IDFSpectrumPtr(doc, 1)) {
    IDFWriteTechnique(doc, spectrum, TSimulationMode::GammaLines);
    IDFCreateSimulation(IDFSimulationsPtr(doc, spectrum));
  }
  // Writing text into an element replaces its children, so the elements are
  // collected after the structural writes above.
  const std::vector<xmlNodePtr> elements = Elements(xmlDocGetRootElement(doc));
  for (std::size_t k = 0; k < elements.size() && k < 64; ++k) {
    xmlNodePtr node = elements[k];
    if (!IsLeaf(node)) continue;
    IDFWriteContentAndUnitsAndMode(node, IDFGetContentRaw(node), IDFGetUnits(node),
                                   IDFGetMode(node));
  }
  std::string written;
  IDFGetMemoryFromDoc(doc, written);
  IDFReleaseDoc(doc);

  xmlDocPtr again = nullptr;
  IDFGetDocFromMemory(written, again);
  if (!again) std::abort();  // what the program wrote must read back
  Navigate(again);
  IDFReleaseDoc(again);
  return 0;
}
