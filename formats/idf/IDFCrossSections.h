#pragma once
// Reactions of a simulation in data files: the Rutherford cross-sections
// switched on or off per target isotope with their energy windows, the
// chosen cross-section data files, and cross-section data carried in the
// file itself. Reading rebuilds the list of loaded cross-sections for the
// projectile and target and restores the choices.

#include <libxml/tree.h>

#include <memory>
#include <string>

#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"

class TCalc;
class TSetup;
class TTarget;

// Kinds of a reaction read from a data file.
constexpr int IDFReactionElastic = 0;
constexpr int IDFReactionRecoil = 1;
constexpr int IDFReactionOther = 4;

// "false" into the Rutherford default of the simulation's spectrum, then one
// i:crosssection per Rutherford set and per chosen other set, in list order.
void IDFWriteCrossSections(xmlDocPtr Doc, xmlNodePtr Simulation, const TListOfCrSecs& List);
void IDFWriteCrossSection(xmlDocPtr Doc, xmlNodePtr Parent, const TCrSecData* CrSecData,
                          bool Chosen);
void IDFWriteReaction(xmlDocPtr Doc, xmlNodePtr Parent, const TCrSecData* CrSecData);
void IDFWriteCrossSectionFile(xmlDocPtr Doc, xmlNodePtr Parent, const TCrSecData& CrSecData);
void IDFWriteCrossSectionToIDF(xmlDocPtr Doc, xmlNodePtr Parent, const TCrSecData& CrSecData);

// The reaction of one i:crosssection: the four particles, Q (keV) and the
// kind (elastic, recoil or other). Missing particles fall back on the
// projectile (when given), the target and the incident particle.
void IDFGetReaction(xmlNodePtr CrossSection, const TElement* Projectile, TElement& Target,
                    TElement& Incident, TElement& Final, TElement& Exit, double& Q, int& Kind);
// A data set (DataTyp 4) from the cross-section data held in an
// i:crosssection; null when there are none or their units are not usable.
void IDFGetCrossSectionFromIDF(const std::string& DocFileName, xmlNodePtr CrossSection,
                               const TElement& Projectile, std::unique_ptr<TCrSecData>& CrSecData);
// Rebuilds List for the projectile, the target's distinct isotopes, the
// angle Theta (rad) and the isotope setting (as MakeListOfCrSecs), then
// restores the choices of the simulation element Node. False when data files
// that the file names are neither loaded nor in the cross-section list of
// the mode; their names are then in Missing, separated by CR LF.
bool IDFGetCrossSections(xmlDocPtr Doc, const std::string& DocFileName, xmlNodePtr Node,
                         const TElement& Projectile, const TZandMList& TargetIsotopes,
                         int NumTargetIsotopes, double Theta, bool Isotopes, int SimulationMode,
                         TListOfCrSecs& List, std::string& Missing);
// The same for the distinct isotopes of Target, Setup's scattering angle and
// Calc's isotope setting.
bool IDFGetCrossSections(xmlDocPtr Doc, const std::string& DocFileName, xmlNodePtr Node,
                         const TElement& Projectile, const TTarget& Target, const TSetup& Setup,
                         const TCalc& Calc, int SimulationMode, TListOfCrSecs& List,
                         std::string& Missing);
