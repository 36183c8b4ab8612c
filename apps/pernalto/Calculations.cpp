/*
 * Builds the angle or energy grid of a distribution and evaluates the Mott cross-section at each
 * grid point. The point count is the shared basis: the problem check turns it into a message, and
 * both grid builders return an empty grid when it is out of range. The resulting vector goes to
 * the matching cross-section function, which returns one value per entry in the same order.
 */
#include "apps/pernalto/Calculations.h"

#include <cmath>

#include "apps/pernalto/MottFormulas.h"

long long GridCount(double First, double Last, double Step) {
  const double steps = std::trunc((Last - First) / Step);
  // The negated comparison also catches NaN and infinity, as from a zero step, which could not be
  // converted to an integer. The huge count then exceeds kMaxGridPoints.
  if (!(steps < 4e18)) return static_cast<long long>(4e18);
  return static_cast<long long>(steps) + 1;
}

std::string GridProblem(double First, double Last, double Step, const std::string& Quantity) {
  if (Last < First)
    return "The final " + Quantity + " must not be below the initial " + Quantity + ".";
  if (GridCount(First, Last, Step) > kMaxGridPoints)
    return "The distribution would have more than " + std::to_string(kMaxGridPoints) +
           " points. Please choose a larger step.";
  return {};
}

std::vector<double> AngularGridAngles(double First, double Last, double Step) {
  const long long count = GridCount(First, Last, Step);
  std::vector<double> angles;
  if (count < 1 || count > kMaxGridPoints) return angles;
  angles.reserve(static_cast<std::size_t>(count));
  double cm = 2 * First;
  // From 10 to 11 with step 0.5 the count is 3: cm runs 20, 21, 22 and lab 10, 10.5, 11.
  for (long long i = 0; i < count; ++i) {
    if (i > 0) cm += 2 * Step;
    const double lab = cm * 0.5;
    // Rounding in the repeated additions can push a point just past Last, so the result may hold
    // fewer than count angles.
    if (lab > Last) continue;
    angles.push_back(lab);
  }
  return angles;
}

std::vector<double> EnergyGridEnergies(double First, double Last, double Step) {
  const long long count = GridCount(First, Last, Step);
  std::vector<double> energies;
  if (count < 1 || count > kMaxGridPoints) return energies;
  energies.reserve(static_cast<std::size_t>(count));
  double cm = First / 2;
  for (long long i = 0; i < count; ++i) {
    if (i > 0) cm += Step / 2;
    energies.push_back(2 * cm);
  }
  return energies;
}

std::vector<double> AngularCrossSections(int Z, double s, double M, double E,
                                         const std::vector<double>& Angles) {
  std::vector<double> sigma;
  sigma.reserve(Angles.size());
  for (double theta : Angles) sigma.push_back(mott_cross_section_lab(Z, s, M, E, theta));
  return sigma;
}

std::vector<double> EnergyCrossSections(int Z, double s, double M, double Theta,
                                        const std::vector<double>& Energies) {
  // Theta is the same for the whole energy grid, so its terms are computed before the loop.
  const TMottAngleTerms terms = mott_angle_terms(Theta);
  std::vector<double> sigma;
  sigma.reserve(Energies.size());
  for (double E : Energies) sigma.push_back(mott_cross_section_lab(Z, s, M, E, terms));
  return sigma;
}

int CountAboveBarrier(const std::vector<double>& Energies, double Barrier) {
  int count = 0;
  for (double E : Energies)
    if (E > Barrier) ++count;
  return count;
}
