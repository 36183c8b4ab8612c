#pragma once
// Calculation settings in data files: the physics-default groups of a
// spectrum (written) and the per-simulation overrides (read only). Every
// reader takes the current value as its default, so a missing element, an
// unreadable content or a word a table does not list leaves the setting.

#include <libxml/tree.h>

#include "core/Calc.h"

// Resets Calc, then reads the energy-spread, cross-section, stopping,
// energy-loss, dual-scattering, roughness and pile-up groups and the
// accuracy, each from the physics defaults of the node's spectrum and then
// from the node's overrides.
void IDFGetCalc(xmlDocPtr Doc, xmlNodePtr Node, TCalc& Calc);

// Readers of one group element; nothing for a null group.
void IDFGetEnergySpread(xmlNodePtr Group, TCalc& Calc);
void IDFGetCrossSection(xmlNodePtr Group, TCalc& Calc);
void IDFGetStoppingPower(xmlNodePtr Group, TCalc& Calc);
void IDFGetEnergyLossCalculation(xmlNodePtr Group, TCalc& Calc);
void IDFGetDualScattering(xmlNodePtr Group, TCalc& Calc);
void IDFGetRoughnessCalculation(xmlNodePtr Group, TCalc& Calc);
void IDFGetPileupCalculation(xmlNodePtr Group, TCalc& Calc);

// Fills the template-held elements of the spectrum's physics defaults;
// creates and deletes nothing and writes no overrides.
void IDFWriteCalc(xmlDocPtr Doc, xmlNodePtr Spectrum, const TCalc& Calc);
