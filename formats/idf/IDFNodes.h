#pragma once
// Anchors of the model mappings: the spectrum of a data or simulation
// element, the physics defaults of a spectrum and the overrides of a
// simulation, and element paths below an element.

#include <libxml/tree.h>

#include <string_view>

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
