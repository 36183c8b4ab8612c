#pragma once
// The computations of the small calculators without a window: stopping and
// energy loss of an ion in an element, a layer or a whole stack (always on
// copies, so the program's target, foil and window keep the data of the
// simulation's projectile), particles times solid angle with the user's
// list of solid angles, the exit angle of the detector geometries, and the
// number of pile-up iterations.

#include <string>
#include <vector>

class TCalc;
class TElement;
class TTarget;

namespace zorvik::gui {

// --- Stopping calculator

// The items of the layer list: "Target: Layer i", then "Foil: Layer i",
// then "Window: Layer i".
std::vector<std::string> StoppingLayerItems(int TargetLayers, int FoilLayers, int WindowLayers);
// The stack (0 target, 1 foil, 2 window) and 1-based layer of item Index
// (0-based); false for an index outside the list.
bool StoppingLayerOfItem(int Index, int TargetLayers, int FoilLayers, int WindowLayers, int& Stack,
                         int& LayerNr);

struct TStoppingResults {
  double ElementStopping = 0;  // eV per 1e15 atoms/cm^2
  double LayerStopping = 0;    // eV per 1e15 atoms/cm^2
  double LayerLoss = 0;        // keV
  double LayerStraggling = 0;  // keV FWHM
  double StackLoss = 0;        // keV
  double StackStraggling = 0;  // keV FWHM
};

// Stacks[0..2]: target, foil and window (null: none). LayerItem indexes
// StoppingLayerItems, Whole chooses the stack of the totals (0 target,
// 1 foil, 2 window). The layer results, and the totals, are 0 when their
// computation fails. The stacks are not changed.
TStoppingResults ComputeStopping(const TElement& Projectile, double E0, int ElementZ,
                                 const TTarget* const Stacks[3], int LayerItem, int Whole,
                                 const TCalc& Calc);

// --- Particles times solid angle

// Charge in µC, solid angle in sr; ChargeState 1..100.
double ParticlesTimesSr(double Charge, int ChargeState, double SolidAngle);
// "1⁺" .. "100⁺".
std::string ChargeStateName(int ChargeState);

// Path->ToolsPath + "SolidAngles.dat".
std::string SolidAnglesFileName();
// The solid angles of the file in msr: one number in sr a line, the rest of
// a line ignored, zeros and empty lines skipped. A missing or unreadable
// file gives an empty list.
std::vector<double> ReadSolidAngles(const std::string& FileName);
// Sorts the values (msr) and writes them in sr, one a line, in one step;
// false (after "The file could not be written.") when that fails.
bool WriteSolidAngles(const std::string& FileName, std::vector<double> Values);
// Values with Value appended and duplicates within 1e-6 (relative) removed,
// the first of equal values kept.
std::vector<double> WithSolidAngle(std::vector<double> Values, double Value);
// Values without every entry equal to Value within 1e-6 (relative).
std::vector<double> WithoutSolidAngle(std::vector<double> Values, double Value);

// --- Exit angle

// The exit angle β (rad) of incident angle Alpha and scattering angle Theta
// (rad) in the geometry of the setup's codes: 0 IBM, 1 Cornell, 4 the other
// IBM arrangement; -π/2 for other codes.
double CalculateBeta(double Alpha, double Theta, int Geometry);
// The geometry code of the window's items "IBM 1", "IBM 2", "Cornell".
int BetaGeometryOfItem(int Item);

// --- Pile-up subtraction

// The number of iterations typed: rounded, at least 1.
int ValidNumberOfPUIterations(double Value);

}  // namespace zorvik::gui
