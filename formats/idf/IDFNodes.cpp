#include "formats/idf/IDFNodes.h"

#include <string>

#include "formats/idf/IDFAccess.h"

xmlNodePtr IDFSpectrumPtrForNode(xmlNodePtr Node) {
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
  while (Node && start < Path.size()) {
    std::size_t end = Path.find('/', start);
    if (end == std::string_view::npos) end = Path.size();
    const std::string_view step = Path.substr(start, end - start);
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
