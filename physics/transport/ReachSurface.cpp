/*
 * Keeps one failed starting point per particle species and uses it to rule out later starts that
 * are no better. SetDepthEnergy records a point and ReachSurface asks about one; both rest on the
 * same comparison in Covers. A species is identified by its element and its rounded mass number.
 */
#include "physics/transport/ReachSurface.h"

#include <cmath>
#include <limits>

#include "physics/nuclear/Nuclides.h"

namespace {

constexpr double Tolerance = 1e-6;

int MassNumber(double M) { return static_cast<int>(std::nearbyint(M)); }

// Entry e covers the starting point when the point is at least as far from
// the exit surface, has at most as much energy and travels at most as
// steeply; the sense follows the direction of the point.
bool Covers(const TDepthEnergy& e, double D, double E, double cosAngle) {
  if (E > e.E + Tolerance) return false;
  // With an entry at depth 100, 50 keV and cosine 0.8, a start at 120, 40 keV and 0.7 is covered;
  // one at depth 90 is not, being closer to the front.
  if (cosAngle >= 0) return D >= e.D - Tolerance && cosAngle <= e.cosAngle + Tolerance;
  // Towards the back both comparisons turn round: a smaller depth is farther from the exit, and
  // -0.7 is less steep than -0.8.
  return D <= e.D + Tolerance && cosAngle >= e.cosAngle - Tolerance;
}

}  // namespace

void TReachSurface::SetEqual(const TReachSurface& AReachSurface) {
  if (&AReachSurface == this) return;
  DepthEnergy = AReachSurface.DepthEnergy;
  CutOff = AReachSurface.CutOff;
}

void TReachSurface::Preset(double cosAngle, double& E, double& D) {
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  E = 0;
  D = cosAngle >= 0 ? Infinity : -Infinity;
}

int TReachSurface::AddDepthEnergy(int Z, int M, double cosAngle) {
  TDepthEnergy e;
  e.Z = Z;
  e.M = M;
  e.cosAngle = cosAngle;
  Preset(cosAngle, e.E, e.D);
  DepthEnergy.push_back(e);
  return Count() - 1;
}

int TReachSurface::Find(int Z, int M) const {
  for (int i = 0; i < Count(); ++i) {
    const TDepthEnergy& e = DepthEnergy[static_cast<std::size_t>(i)];
    if (SameElement(e.Z, Z) && e.M == M) return i;
  }
  return -1;
}

// The angle matters only for a new entry; an existing one is returned whatever its direction.
int TReachSurface::GetDepthEnergy(int Z, int M, double cosAngle) {
  const int i = Find(Z, M);
  return i >= 0 ? i : AddDepthEnergy(Z, M, cosAngle);
}

void TReachSurface::SetDepthEnergy(int Z, int M, double D, double E, double cosAngle) {
  TDepthEnergy& e = DepthEnergy[static_cast<std::size_t>(GetDepthEnergy(Z, M, cosAngle))];
  if (Covers(e, D, E, cosAngle)) return;
  // All three values are replaced together, so an entry is always one real starting point and
  // never a mix of the worst values of several.
  e.D = D;
  e.E = E;
  e.cosAngle = cosAngle;
}

void TReachSurface::SetDepthEnergy(int Z, double M, double D, double E, double cosAngle) {
  SetDepthEnergy(Z, MassNumber(M), D, E, cosAngle);
}

void TReachSurface::SetDepthEnergy(int Z, double M, double D, double E, double cosAngle,
                                   double EMin) {
  // This has to come before the recording, which makes the cache non-empty; later calls leave the
  // cut-off alone.
  if (DepthEnergy.empty()) CutOff = EMin;
  SetDepthEnergy(Z, M, D, E, cosAngle);
}

bool TReachSurface::ReachSurface(int Z, int M, double D, double E, double cosAngle) const {
  const int i = Find(Z, M);
  // Nothing is known about this species yet, so the caller has to follow the particle.
  if (i < 0) return true;
  return !Covers(DepthEnergy[static_cast<std::size_t>(i)], D, E, cosAngle);
}

bool TReachSurface::ReachSurface(int Z, double M, double D, double E, double cosAngle) const {
  return ReachSurface(Z, MassNumber(M), D, E, cosAngle);
}
