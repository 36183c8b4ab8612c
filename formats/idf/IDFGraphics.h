#pragma once
// How the spectra of a data file were shown and evaluated: the graphics
// group of each spectrum (legend, colour, symbol, symbol visibility, shown),
// the chart's axis scaling, legend place and sub-spectra, the chi-square
// regions with the last result, the smoothing settings and the display name
// of a per-element or pile-up simulation. All of it lies in the program's own
// namespace; every reader takes the current value as its default.

#include <libxml/tree.h>

#include <string>

#include "simulation/Regions.h"

// Reads one z:graphics group. Colour and symbol pass through their names
// also without a group, so numbers outside the tables come back in range.
void IDFGetGraphics(xmlNodePtr Graphics, std::string& Name, int& Color, int& Symbol,
                    bool& SymbolVisible, bool& Active);
// Fills the group's elements (colour and symbol names in lower case);
// missing elements are skipped.
void IDFWriteGraphicsParameter(xmlNodePtr Graphics, const std::string& Name, int Color, int Symbol,
                               bool SymbolVisible, bool Active);

void IDFGetLegendOutsideOfChart(xmlNodePtr Spectrum, bool& Flag);
// z:legendoutsideofchart, the group of the data element and that of the
// first simulation.
void IDFWriteGraphics(xmlNodePtr Spectrum, const std::string& ExpName, const std::string& SimName,
                      int ExpColor, int ExpSymbol, bool ExpSymbolVisible, bool ExpActive,
                      int SimColor, int SimSymbol, bool SimSymbolVisible, bool SimActive,
                      bool LegendOutside);

// Both logarithmic flags are cleared first.
void IDFGetScaling(xmlNodePtr Spectrum, double& XMin, double& XMax, bool& XLog, double& YMin,
                   double& YMax, bool& YLog, bool& Auto);
void IDFWriteScaling(xmlNodePtr Spectrum, double XMin, double XMax, bool XLog, double YMin,
                     double YMax, bool YLog, bool Auto);

void IDFGetSubSpectra(xmlNodePtr Spectrum, bool& ElementSpectra, bool& IsotopeSpectra);
void IDFWriteSubSpectra(xmlNodePtr Spectrum, bool ElementSpectra, bool IsotopeSpectra);

// Resets the regions, then reads z:chisquareevaluation of the simulation;
// nothing without regions.
void IDFGetChi2(xmlNodePtr Simulation, TRegions* Regions);
// Appends z:chisquareevaluation; nothing when either argument is null.
void IDFWriteChi2(xmlNodePtr Simulation, const TRegions* Regions);

void IDFGetSmoothingParameter(xmlNodePtr Smoothed, std::string& Method, int& Window);
void IDFWriteSmoothingParameter(xmlNodePtr Smoothed, const std::string& Method, int Window);

// The target particle of a per-element or pile-up simulation, replaced by
// its legend when that is not empty; "" for any other element.
void IDFGetNameOfPartialElement(xmlNodePtr Simulation, std::string& Name);
