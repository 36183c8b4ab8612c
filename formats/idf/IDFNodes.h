#pragma once
// Navigation of IDF documents: samples, spectra, beam, geometry and
// detection with repository references, the simulations of a spectrum and
// the names of the choosable spectra; and the anchors of the model mappings:
// the spectrum of a data or simulation element, the physics defaults of a
// spectrum and the overrides of a simulation, and element paths below an
// element. Every lookup accepts a null document or element and then yields
// null, 0 or "".

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>
#include <string_view>
#include <vector>

// One choosable spectrum of a document: its display name and the data,
// smootheddata or simulation element that holds it.
struct TNodeName {
  std::string Name;
  xmlNodePtr Node = nullptr;
};
using TNodeNames = std::vector<TNodeName>;

// --- IDF navigation -------------------------------------------------------

xmlXPathObjectPtr IDFGetSampleSet(xmlDocPtr Doc);  // "//idf:idf/idf:sample"
int IDFNumberOfSamples(xmlDocPtr Doc);
xmlNodePtr IDFSamplePtr(xmlDocPtr Doc, int i);       // i from 1
xmlXPathObjectPtr IDFGetSpectrumSet(xmlDocPtr Doc);  // all spectra of all samples
xmlNodePtr IDFSpectrumPtr(xmlDocPtr Doc, int i);     // i from 1
xmlNodePtr IDFRootNotesPtr(xmlDocPtr Doc);
xmlNodePtr IDFAttributesPtr(xmlDocPtr Doc);
xmlNodePtr IDFRepositoryPtr(xmlDocPtr Doc);
// Beam, geometry and detection of a spectrum; an element with a "ref"
// attribute resolves to the repository entry whose "id" equals it.
xmlNodePtr IDFBeamPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFGeometryPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFDetectionPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFEnergyCalibrationsPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
// The n-th entry (n <= 1 gives the first), references resolved.
xmlNodePtr IDFEnergyCalibrationPtr(xmlDocPtr Doc, xmlNodePtr Spectrum, int n);
xmlNodePtr IDFDetectorResolutionsPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFDetectorResolutionPtr(xmlDocPtr Doc, xmlNodePtr Spectrum, int n);
xmlNodePtr IDFDetectorEfficienciesPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFDataPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFSmoothedDataPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFSimulationsPtr(xmlDocPtr Doc, xmlNodePtr Spectrum);
xmlNodePtr IDFSimulationPtr(xmlDocPtr Doc, xmlNodePtr Spectrum, int n);
xmlNodePtr ZORVIKGraphicsPtr(xmlDocPtr Doc, xmlNodePtr Node);
xmlNodePtr IDFSamplePtrForSpectrum(xmlNodePtr Spectrum);
xmlNodePtr IDFSpectrumPtrForData(xmlNodePtr Data);
xmlNodePtr IDFSpectrumPtrForSimulation(xmlNodePtr Simulation);

// A simulation element whose i:simulationtype is exactly Type.
bool IDFIsSimulationType(xmlNodePtr Node, const std::string& Type);
bool IDFIsSimulationTotal(xmlNodePtr Node);    // "total"
bool IDFIsSimulationPartial(xmlNodePtr Node);  // "partialelement"
bool IDFIsSimulationPileup(xmlNodePtr Node);   // "pileup"

// "Sample i", with ",  " and the sample's description when it has one.
std::string IDFGetSampleName(xmlNodePtr Sample, int i);
// Beam energy, ion, incidence and scattering angle of the spectrum, e.g.
// "2000 keV 4He,  Incidence 0.0°,  Scattering 165.0°"; numbers with the
// user's decimal separator.
std::string IDFGetSpectrumName(xmlNodePtr Spectrum);
// Every measured, smoothed and simulated spectrum of every sample.
void IDFGetNamesOfSpectra(xmlDocPtr Doc, TNodeNames& Names);

// --- Anchors of the model mappings -----------------------------------------

// The spectrum that a data element (its parent) or a simulation element (its
// third ancestor) belongs to; null for any other element.
xmlNodePtr IDFSpectrumPtrForNode(xmlNodePtr Node);
// spectrum/i:process/i:physicsdefaults.
xmlNodePtr IDFPhysicsDefaultsPtr(xmlNodePtr Spectrum);
// node/i:physics: the per-simulation overrides.
xmlNodePtr IDFPhysicsOverridesPtr(xmlNodePtr Node);
// Follows a path of first children such as "i:geometricspread/z:accuracies"
// ("i:" the IDF namespace, "z:" the own one); null when a step is missing or
// malformed.
xmlNodePtr IDFPathPtr(xmlNodePtr Node, std::string_view Path);
