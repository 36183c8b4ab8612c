#pragma once
// The grids of the two distributions and their cross-sections, without the
// window. Grids are stepped in the centre-of-mass frame (twice the angle,
// half the energy) and taken back to the laboratory.

#include <string>
#include <vector>

// The largest grid a distribution computes.
inline constexpr int kMaxGridPoints = 1000000;

// (Last - First) / Step cut toward zero, plus 1.
long long GridCount(double First, double Last, double Step);

// The message for a grid that cannot be computed (a final value below the
// initial one, or more than kMaxGridPoints points); empty when it can be.
// Quantity names the values ("angle", "energy").
std::string GridProblem(double First, double Last, double Step, const std::string& Quantity);

// Laboratory angles (degrees) of an angular grid; points above Last are left out.
std::vector<double> AngularGridAngles(double First, double Last, double Step);
// Laboratory energies of an energy grid, in the unit of the arguments.
std::vector<double> EnergyGridEnergies(double First, double Last, double Step);

// Laboratory cross-sections (mb/sr) over angles (degrees) at energy E (MeV).
std::vector<double> AngularCrossSections(int Z, double s, double M, double E,
                                         const std::vector<double>& Angles);
// Laboratory cross-sections (mb/sr) over energies (MeV) at angle Theta; the
// angle terms are computed once.
std::vector<double> EnergyCrossSections(int Z, double s, double M, double Theta,
                                        const std::vector<double>& Energies);

// How many energies (MeV) lie strictly above the barrier (MeV).
int CountAboveBarrier(const std::vector<double>& Energies, double Barrier);
