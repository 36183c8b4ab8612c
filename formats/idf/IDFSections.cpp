/*
 * Recognises and stamps the program's own documents and builds the empty sections of a new
 * simulation. Classification rests on the marks below the root: IDFFileType asks XZVKVersionNr,
 * which reads the marks that IDFWriteVersion stores, so the two must change together. The
 * technique functions are a similar pair, turning a word in the spectrum into a simulation mode
 * and back. New sections are built top down, each new element serving as parent for the next
 * calls.
 */
#include "formats/idf/IDFSections.h"

#include "core/DateTime.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"

namespace {

std::string UpperCase(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

std::string FileNameWithoutDirectory(const std::string& FileName) {
  // Only "/" separates directories here: "data/run1.xml" gives "run1.xml", a name without a slash
  // is returned whole, and a path ending in a slash gives an empty name.
  const std::size_t slash = FileName.find_last_of('/');
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

// The first child Name of Parent, created as its last child when missing.
xmlNodePtr FindOrCreate(xmlNodePtr Parent, const char* Name) {
  xmlNodePtr node = IDFGetFirstChild(Parent, Name);
  return node ? node : IDFNewChildNode(Parent, Name);
}

}  // namespace

int IDFFileType(xmlDocPtr Doc) {
  if (!IDFCheckDoc(Doc)) return IDFDocument_None;
  // A version below 1 counts as foreign even when the file-type mark is present: a stored 0.9 wins
  // over the mark, while 1.1 gives an own file. A document without marks arrives here as -1.
  return XZVKVersionNr(Doc) < 1 ? IDFDocument_Foreign : IDFDocument_Own;
}

double XZVKVersionNr(xmlDocPtr Doc) {
  xmlNodePtr attributes = IDFAttributesPtr(Doc);
  double version = -1;
  // The mark only raises the default from -1 to 1. A readable version number replaces either
  // default.
  if (IDFGetContent(ZORVIKGetFirstChild(attributes, "filetype")) == "xzvk") version = 1;
  return IDFGetDouble(ZORVIKGetFirstChild(attributes, "xzvkversionnr"), version);
}

std::string SpectrumName(xmlNodePtr Node) {
  const std::string name = IDFGetName(Node);
  if (name == "data") return "Experimental";
  if (name == "simulation") return "Simulated";
  return {};
}

void IDFWriteVersion(xmlDocPtr Doc, const std::string& ProgramVersion,
                     const std::string& FormatVersion) {
  IDFWriteContent(IDFNewChildNode(IDFRootNotesPtr(Doc), "note"),
                  "file created by ZORVIK " + ProgramVersion);
  xmlNodePtr attributes = IDFAttributesPtr(Doc);
  IDFWriteContent(ZORVIKGetFirstChild(attributes, "zorvikversionnr"), ProgramVersion);
  IDFWriteContent(ZORVIKGetFirstChild(attributes, "filetype"), std::string("xzvk"));
  IDFWriteContent(ZORVIKGetFirstChild(attributes, "xzvkversionnr"), FormatVersion);
}

void IDFWriteFileName(xmlDocPtr Doc, const std::string& FileName) {
  xmlNodePtr attributes = IDFAttributesPtr(Doc);
  IDFWriteContent(IDFGetFirstChild(attributes, "filename"), FileNameWithoutDirectory(FileName));
  IDFWriteContent(IDFGetFirstChild(attributes, "createtime"), IDFDateTimeToStr(Now()));
}

void IDFGetTechnique(xmlDocPtr, xmlNodePtr Spectrum, int& SimulationMode) {
  // Upper-casing lets "pige" match too. SimulationMode gets no default here, so the caller must
  // set it before the call.
  const std::string technique = UpperCase(
      IDFGetContent(IDFGetFirstChild(IDFGetFirstChild(Spectrum, "reactions"), "technique")));
  if (technique == "RBS" || technique == "ERDA" || technique == "NRA")
    SimulationMode = 0;
  else if (technique == "PIGE")
    SimulationMode = 1;
}

void IDFWriteTechnique(xmlDocPtr, xmlNodePtr Spectrum, int SimulationMode) {
  xmlNodePtr technique = FindOrCreate(FindOrCreate(Spectrum, "reactions"), "technique");
  // ERDA and NRA are read as mode 0 and so come back from here as RBS.
  IDFWriteContent(technique, std::string(SimulationMode == 1 ? "PIGE" : "RBS"));
}

xmlNodePtr IDFCreateSimulation(xmlNodePtr Simulations) {
  xmlNodePtr simulation = IDFNewChildNode(Simulations, "simulation");
  if (!simulation) return nullptr;
  IDFNewChildNode(IDFNewChildNode(simulation, "physics"), "crosssections");
  IDFNewChildNode(simulation, "simulationtype");
  IDFNewChildNode(simulation, "initialtargetparticle");
  IDFNewChildNode(simulation, "datamode");
  IDFNewChildNode(simulation, "channelmode");
  xmlNodePtr simpledata = IDFNewChildNode(simulation, "simpledata");
  struct {
    const char* Axis;
    const char* Name;
    const char* Unit;
  } const axes[] = {{"xaxis", "channel", "#"}, {"yaxis", "yield", "counts"}};
  for (const auto& axis : axes) {
    xmlNodePtr node = IDFNewChildNode(simpledata, axis.Axis);
    IDFWriteContent(IDFNewChildNode(node, "axisname"), std::string(axis.Name));
    IDFWriteContent(IDFNewChildNode(node, "axisunit"), std::string(axis.Unit));
  }
  IDFNewChildNode(simpledata, "x");
  IDFNewChildNode(simpledata, "y");
  // The graphics group is optional: when IDFCreateGraphics gives null, the simulation is still
  // returned without it.
  IDFCreateGraphics(simulation);
  return simulation;
}

xmlNodePtr IDFCreateGraphics(xmlNodePtr Parent) {
  xmlNodePtr graphics = ZORVIKNewChildNode(Parent, "graphics");
  if (!graphics) return nullptr;
  ZORVIKNewChildNode(graphics, "legend");
  ZORVIKNewChildNode(graphics, "linecolor");
  ZORVIKNewChildNode(graphics, "active");
  xmlNodePtr symbol = ZORVIKNewChildNode(graphics, "symbol");
  ZORVIKNewChildNode(symbol, "shape");
  ZORVIKNewChildNode(symbol, "visible");
  return graphics;
}
