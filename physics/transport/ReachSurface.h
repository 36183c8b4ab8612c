#pragma once
// Surface-reach cache of a layer stack: per particle species one starting
// point (depth, energy, direction) from which the particle was found to fall
// below the cut-off energy on its way out. A new starting point that is at
// least as unfavourable in all three respects (at least as far from the
// surface, at most as much energy, at most as steep a direction) cannot
// reach the surface either.
//
// The entries hold for the cut-off energy they were recorded under: a
// particle that falls below a higher cut-off may still reach the surface
// above a lower one. The cache serves the cut-off of its first entry and
// none other until it is reset.
//
// Depths in 1e15 atoms/cm^2, energies in keV. Direction cosines >= 0 mean
// travelling towards the front surface, < 0 towards the back surface.

#include <vector>

// One cache entry.
struct TDepthEnergy {
  int Z = 0;            // atomic number of the particle
  int M = 0;            // mass number (mass rounded to the nearest integer, ties to even)
  double D = 0;         // depth of the remembered starting point
  double E = 0;         // mean energy there
  double cosAngle = 0;  // direction cosine there
};

class TReachSurface {
 public:
  TReachSurface() = default;
  virtual ~TReachSurface() = default;

  TReachSurface(const TReachSurface&) = delete;
  TReachSurface& operator=(const TReachSurface&) = delete;

  void Reset() { DepthEnergy.clear(); }
  void SetEqual(const TReachSurface& AReachSurface);

  // Neutral values of a new entry, which covers no starting point:
  // E := 0, D := +infinity towards the front, -infinity towards the back.
  static void Preset(double cosAngle, double& E, double& D);
  // Appends a neutral entry; its 0-based index.
  int AddDepthEnergy(int Z, int M, double cosAngle);
  // Index of the species' entry, created neutral when there is none.
  int GetDepthEnergy(int Z, int M, double cosAngle);

  // Records a starting point that did not reach the surface; it replaces
  // the species' point unless that already covers it.
  void SetDepthEnergy(int Z, int M, double D, double E, double cosAngle);
  void SetDepthEnergy(int Z, double M, double D, double E, double cosAngle);

  // False when the species' remembered point shows that a particle starting
  // at (D, E, cosAngle) cannot reach the surface; true otherwise.
  bool ReachSurface(int Z, int M, double D, double E, double cosAngle) const;
  bool ReachSurface(int Z, double M, double D, double E, double cosAngle) const;

  // True when the entries hold for the cut-off energy EMin (keV): the cache
  // is empty or its entries were recorded under EMin.
  bool Serves(double EMin) const { return DepthEnergy.empty() || EMin == CutOff; }
  // Records a starting point recorded under the cut-off EMin, which the
  // cache must serve (see Serves).
  void SetDepthEnergy(int Z, double M, double D, double E, double cosAngle, double EMin);

  // Number of entries (species held).
  int Count() const { return static_cast<int>(DepthEnergy.size()); }
  const TDepthEnergy& Entry(int Index) const { return DepthEnergy.at(Index); }

 private:
  // Index of the species' entry; -1 without one.
  int Find(int Z, int M) const;

  std::vector<TDepthEnergy> DepthEnergy;
  double CutOff = 0;  // keV, the cut-off the entries hold for
};
