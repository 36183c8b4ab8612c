#pragma once
// Samples in data files: single layers (elements and isotopes, thickness,
// thickness distribution, stopping correction factors, roughness, porosity),
// the target of a sample, the absorber foil, the window and the incident
// ion. The same layer element serves target, foil, window and the detector
// layer of the setup.
//
// An element text is an optional mass number and an element symbol ("28Si",
// "Si"); "nat" anywhere and blanks are ignored on reading. A layer holds at
// most 40 distinct elements: entries of one element (the writer gives a
// non-natural element one entry per isotope) are merged before the limit
// applies. A layer that exceeds the limit is refused with a message and
// keeps what it held; a target of more than 10000 layers keeps the first
// 10000, with a message.
//
// Roughness file names are written relative to the folder of the data file
// (DocFileName; as held for a document without file name) and read relative
// to that folder too (to the current folder for a document without file
// name); "\" and "/" both separate folders.

#include <libxml/tree.h>

#include <string>

#include "physics/nuclear/Element.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"

// Element from an element text; an unknown symbol, or a mass number without
// such an isotope in the table, gives the placeholder element "XX", Z -1.
void IDFGetElement(const std::string& Text, TElement& Element);
// Resets the element; when Node exists its content is read as element text.
void IDFGetElement(xmlNodePtr Node, TElement& Element);

// Reads one i:layer element; a null node gives the reset layer. False, with
// a message and the layer unchanged, when the layer holds more than 40
// distinct elements or its hydrogen isotopes cannot be held as elements.
bool IDFGetLayer(xmlNodePtr Node, TLayer& Layer, const std::string& DocFileName = {});

// The incident ion from beam/i:beamparticle of the node's spectrum (Z and
// mass from the element table).
void IDFGetProjectile(xmlDocPtr Doc, xmlNodePtr Node, TElement& Projectile);

// Appends i:layerelement with i:name and i:concentration ("fraction");
// nothing for a null parent.
void IDFWriteSingleElement(xmlNodePtr Parent, const std::string& Name, double Concentration);
// A natural element as one entry, any other as one entry per isotope
// ("28Si", concentration times abundance); nothing for null arguments.
void IDFWriteElement(xmlNodePtr Parent, const TElement* Element);
// i:beamparticle (rounded mass and symbol: always one isotope), i:beamZ and
// i:beammass of the spectrum's beam.
void IDFWriteProjectile(xmlDocPtr Doc, xmlNodePtr Spectrum, const TElement& Projectile);
// Appends one i:layer with all its children; nothing for null arguments.
void IDFWriteLayer(xmlDocPtr Doc, xmlNodePtr Parent, const std::string& DocFileName,
                   const TLayer* Layer);

// The target of a sample: description, layers (layers without elements are
// skipped; beyond 10000 layers the stack refuses the rest with one message)
// and substrate roughness ("none", "Lorentz", "Gaussian", "Gamma"; any other
// word gives none). The target is reset first and keeps its kind.
void IDFGetTarget(xmlDocPtr Doc, xmlNodePtr Sample, TTarget& Target,
                  const std::string& DocFileName = {});
// The absorber foil (detection/i:stoppingfoil/i:foillayers) and the window
// (beam/i:beamfoil/i:foillayers) of the node's spectrum; no layers when the
// element is missing.
void IDFGetFoil(xmlDocPtr Doc, xmlNodePtr Node, TTarget& Foil, const std::string& DocFileName = {});
void IDFGetWindow(xmlDocPtr Doc, xmlNodePtr Node, TTarget& Window,
                  const std::string& DocFileName = {});

// Description, element list, number of layers, the layers and the substrate
// roughness ("unknown" for a type without a word) of the sample.
void IDFWriteTarget(xmlDocPtr Doc, xmlNodePtr Sample, const std::string& DocFileName,
                    const TTarget& Target);
// The layers of foil and window; a stack without layers deletes the
// template's i:stoppingfoil or i:beamfoil.
void IDFWriteFoil(xmlDocPtr Doc, xmlNodePtr Spectrum, const std::string& DocFileName,
                  const TTarget& Foil);
void IDFWriteWindow(xmlDocPtr Doc, xmlNodePtr Spectrum, const std::string& DocFileName,
                    const TTarget& Window);
