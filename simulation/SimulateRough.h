#pragma once
// Rough layers and rough substrates as weighted sums of ordinary runs.
//
// A layer with a thickness distribution is run once per sub-layer thickness,
// with particles times solid angle scaled by the sub-layer's probability.
// A rough substrate is a distribution of local surface tilts Psi about axes
// at azimuths Phi; the tilts change the local incidence and exit angles. The
// 181 tilts of -90..90 degrees are tabulated with their mean local angles and
// probabilities, gathered into groups, and each group is run at its mean
// angles with its probability.
//
// Angles in radians, areal densities in 1e15 atoms/cm^2.

#include <array>
#include <functional>
#include <vector>

#include "core/Modes.h"
#include "core/ScreeningRoughnessModes.h"

class TLogFile;
class TSetup;
class TTarget;

// --- Thickness distributions -------------------------------------------------

// Runs the sub-layers of the first layer with a thickness distribution,
// looked for in Target, then Foil, then Window: for each of the Num
// sub-layers the layer takes the sub-layer's thickness and no distribution,
// Setup.NdO its share, and Run is called. Thickness, distribution type and
// NdO are put back after every sub-run, also when Run throws; the stack's
// boundaries and surface-reach cache are renewed with them. A Num below 1
// is taken as 1. False, without a run, when no stack has such a layer.
bool RunThicknessDistribution(TTarget& Target, TTarget& Foil, TTarget& Window, int Num,
                              TSetup& Setup, const std::function<void()>& Run);

// --- Substrate roughness ------------------------------------------------------

constexpr int TiltRows = 181;  // tilts Psi = -90..90 degrees, index Psi + 90

struct TTiltRow {
  double Alpha = 0;    // mean local incidence angle
  double Beta = 0;     // mean local exit angle
  double Portion = 0;  // probability; the rows add up to 1
};
using TTiltTable = std::array<TTiltRow, TiltRows>;

// Tilt table of a substrate of roughness type SubstrateRoughness (1 Lorentz,
// 2 Gaussian; any other type weighs nothing) with the tilt distribution of
// full width FWHM, seen at the nominal angles Alpha0, Beta0, Theta. Dim
// "2.5D" averages over the tilt azimuths 0..90 degrees, any other value
// takes azimuth 0 only. A tilt weighs its probability times the cosine of
// its local incidence angle; tilts whose local incidence angle lies beyond
// 0..90 degrees weigh nothing. False when no tilt weighs anything; the
// portions then stay 0.
bool MakeTiltTable(double Alpha0, double Beta0, double Theta,
                   TSubstrateRoughness SubstrateRoughness, double FWHM, TSubstrateRoughnessDim Dim,
                   TTiltTable& Table);

struct TTiltGroup {
  int FirstPsi = 0;  // degrees
  int LastPsi = -1;  // degrees; below FirstPsi for a group without rows
  double Alpha = 0;  // portion-weighted mean angles; 0 without weight
  double Beta = 0;
  double Portion = 0;
};

// NumGroups groups of ceil(181 / NumGroups) consecutive tilts each (the last
// ones may hold fewer or none). A NumGroups below 1 is taken as 1.
std::vector<TTiltGroup> GroupTiltTable(const TTiltTable& Table, int NumGroups);

// Runs the groups: for each group Setup takes its mean angles, NdO its
// portion and Target no substrate roughness; groups whose incidence angle
// lies outside 0..90 degrees or whose exit angle is 90 degrees or more are
// not run. Angles (with the azimuth), NdO and the roughness type are put
// back afterwards, also when Run throws.
void RunTiltGroups(const std::vector<TTiltGroup>& Groups, TSetup& Setup, TTarget& Target,
                   const std::function<void()>& Run);

// The tilt table in the calculation log: a heading, then per tilt Psi
// (degrees) the mean local incidence and exit angles (degrees) and the
// portion.
void WriteLogTiltTable(TLogFile& Log, const TTiltTable& Table);
