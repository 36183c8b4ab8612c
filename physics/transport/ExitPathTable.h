#pragma once
// The way of one reaction product out of a layer stack, tabulated once per
// run: for every layer, the straggling that the layer adds on a crossing as
// a function of the energies at its two ends.
//
// In a homogeneous layer a particle entering with energy E1 and leaving with
// E2 along a path whose energy falls by the stopping S(E) carries its
// incoming spread over by the energy map of the path, E -> E after the path:
// every point of the distribution is mapped exactly (the summed stopping
// table gives the map without integration steps). The straggling added on
// the way, with the rate Omega2(E) (keV^2 per 1e15 atoms/cm^2 of path) and
// the third-moment rate Tau(E), is stretched by (S(E2)/S(E))^2 and ^3 from
// where it arises to the exit, so that
//   dV = S(E2)^2 * Int[E2, E1] Omega2 / S^3 dE,
//   dT = S(E2)^3 * Int[E2, E1] Tau / S^4 dE.
// Both integrals are differences of one cumulative function per layer,
// tabulated here on a logarithmic energy grid and interpolated by cubic
// Hermite pieces (the integrand is the derivative of the cumulative). A
// crossing then costs four energy maps and two interpolations, where the
// stepped propagation of the layer (TLayer::PropagateStraggling_asymGaussian)
// costs one to several steps of eight stopping and straggling evaluations.
//
// Error bound, against the stepped propagation at its default accuracy
// (AccuracyStragg2 = 0.002, which bounds the error of each of its steps to
// 0.2 % of the variance): the mean energy is the same (the same energy map);
// each width agrees within 0.4 % of the larger width plus 0.002 keV. Most of
// it is the step error of the stepped scheme, largest on long paths of
// small energy loss, which it takes in one step with the third-moment rate
// of the step's middle, where the table integrates the third-moment rate
// along the path (24 points per decade, Simpson's rule on every interval,
// cubic Hermite pieces in between).
//
// The table serves the asymmetric shape without multiple scattering and
// without porous layers, with straggling on, the summed stopping tables and
// the present numerics; the calculation log wants the stepped scheme's error
// sums, so it serves nowhere with the log on. Where it does not serve a
// crossing (energies beyond its grid, a particle that stops in the layer,
// an infinite layer crossed whole) the layer's own propagation runs.

#include <vector>

class TCalc;
class TIonState;
class TLayer;
class TTarget;

class TExitPathTable {
 public:
  // Grid energies are 10^(i/24) keV, whatever the range: tables of two
  // cut-offs share their points.
  static constexpr int PointsPerDecade = 24;

  TExitPathTable() = default;

  // Starts over for particle (Z, M) in the layers of Stack at energies from
  // ELow to ETop (keV), keeping the storage of earlier use; a layer's part
  // is computed when a particle first crosses it, and layers of the same
  // material share it. Stack and Calc must outlive the use.
  void Reset(const TTarget& Stack, int Z, double M, double ELow, double ETop, const TCalc& Calc);

  // Whether the settings allow the table at all (the log, the shape, the
  // numerics, multiple scattering, straggling).
  static bool SettingsAllow(const TCalc& Calc);

  int Z() const { return FZ; }
  double M() const { return FM; }

  // Carries Ion across the part of layer lay of the stack between its depth
  // and the boundary it moves towards (cosAngle > 0: the front), as
  // TLayer::EnergyAtSurface does with straggling under the cut-off of
  // Calc (the other settings are those of the table). False, with Ion
  // unchanged, where the table does not serve this crossing.
  bool Cross(int lay, TIonState& Ion, double cosAngle, const TCalc& Calc);

 private:
  // One material: the stopping, the cumulative integrals and their
  // integrands at the grid. The integrals run down from the top of the
  // grid, where the exit paths lie: their differences keep their digits.
  struct TMaterial {
    const TLayer* Layer = nullptr;  // the layer it was tabulated for
    double ELow = 0, EHigh = 0;     // where the integrals hold; none when equal
    std::vector<double> S;          // stopping
    std::vector<double> IV, FV;     // Int[E, top] Omega2/S^3 dE; its integrand
    std::vector<double> IT, FT;     // Int[E, top] Tau/S^4 dE; its integrand
  };
  void Tabulate(const TLayer& L, TMaterial& t) const;
  // The material of layer lay, tabulated at its first use.
  const TMaterial* MaterialOf(int lay);
  // Stopping and the two cumulative integrals of material t at E.
  void Interpolate(const TMaterial& t, double E, double& S, double& IV, double& IT) const;

  const TTarget* FStack = nullptr;
  const TCalc* FCalc = nullptr;
  int FZ = 0;
  double FM = 0;
  int FFirstPoint = 0;        // exponent of the first grid energy, in 1/24 decades
  std::vector<double> FE;     // grid energies
  std::vector<int> FOfLayer;  // [lay - 1]: index into FMaterials, -1 not yet, -2 none
  std::vector<TMaterial> FMaterials;
  std::size_t FUsedMaterials = 0;
};

// The tables of a run's products through one stack, each built when a
// product first asks for it. Kept by the engine from call to call, so that
// their storage serves again: Begin starts them over at a new run (the
// stopping data may have changed) or another stack, and keeps them within
// a run (layers keep their materials; their thicknesses may change, which
// the tables do not depend on).
class TExitPathTables {
 public:
  void Begin(const TTarget& Stack, double ELow, double ETop, const TCalc& Calc, bool NewRun);
  // The next Begin starts over.
  void Invalidate() { FStack = nullptr; }
  // The table of particle (Z, M); null where the settings allow none. It
  // stays valid until the next call.
  TExitPathTable* For(int Z, double M);

 private:
  const TTarget* FStack = nullptr;
  const TCalc* FCalc = nullptr;
  double FELow = 0, FETop = 0;
  bool FAllowed = false;
  std::vector<TExitPathTable> FTables;
  std::size_t FUsed = 0;
};
