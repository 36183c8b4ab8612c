#pragma once
// The small objects a layer owns that modify how particles cross it: stopping
// correction factors per ion species, the thickness distribution (roughness)
// and the porosity with the moments of the path length inside pores.
//
// Areal densities in 1e15 atoms/cm^2 of the layer material.

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// One report line; a failed write throws std::ios_base::failure.
void ReportLine(std::ostream& F, const std::string& S);

// Correction factor of the stopping from Bragg's rule, per ion atomic number
// 0..100; 1 means no correction.
class TStopFactor {
 public:
  static constexpr int LowBoundary = 0;
  static constexpr int HighBoundary = 100;

  TStopFactor() { Reset(); }
  explicit TStopFactor(const TStopFactor* AStopFactor);
  virtual ~TStopFactor() = default;

  TStopFactor(const TStopFactor&) = delete;
  TStopFactor& operator=(const TStopFactor&) = delete;

  void Reset();
  void SetEqual(const TStopFactor* AStopFactor);  // null is ignored

  // 1 for Z outside 0..100.
  double GetFactor(int Z) const { return InRange(Z) ? FFactor[static_cast<std::size_t>(Z)] : 1.0; }
  // Ignored for Z outside 0..100.
  void SetFactor(int Z, double Value);

  static bool InRange(int Z) { return Z >= LowBoundary && Z <= HighBoundary; }
  // Number of Z whose factor differs from 1.
  int NumFactors() const;
  // Z in range and its factor differs from 1.
  bool Use(int Z) const;
  // First Z whose factor is <= 0; -1 when all are positive.
  int HasValidFactors() const;

  // Report lines; a failed write throws std::ios_base::failure.
  void WriteFile(std::ostream& F) const;

 private:
  std::array<double, HighBoundary + 1> FFactor{};
};

// Dynamic array of the tabulated thickness distribution.
using TLayerRoughnessData = std::vector<double>;

// Roughness types; the numbering is shared with the substrate roughness of a
// layer stack (1 Lorentz, 2 Gaussian).
constexpr int RoughnessNone = 0;
constexpr int RoughnessGamma = 3;
constexpr int RoughnessFromFile = 4;
// Largest number of points of a thickness-distribution file.
constexpr int MaxRoughnessPoints = 8192;

// "None", "Lorentz", "Gaussian", "Gamma", "From file"; "Unknown" otherwise.
std::string RoughnessTypeName(int RoughnessType);

// Thickness distribution of a layer: none, a gamma distribution around the
// nominal thickness, or a table read from a file.
class TLayerRoughness {
 public:
  TLayerRoughness() = default;
  explicit TLayerRoughness(const TLayerRoughness* ALayerRoughness);
  virtual ~TLayerRoughness() = default;

  TLayerRoughness(const TLayerRoughness&) = delete;
  TLayerRoughness& operator=(const TLayerRoughness&) = delete;

  void Reset();
  void SetEqual(const TLayerRoughness* ALayerRoughness);  // null is ignored

  // Reads the two-column table (thickness, relative probability) from
  // FileName, sorts it by thickness and normalises it. RoughnessType becomes
  // 4 also when the read fails; an unreadable file or one without numeric
  // lines gives an empty table and the read-file error box.
  bool ReadFromFile();
  // Type 4 only: y scaled to unit trapezoid integral; false when the
  // integral is 0.
  bool Normalize();

  // Density of thickness x0 for nominal thickness d and variance s2.
  double Probability(double x0, double d, double s2) const;
  // Probability of a thickness in [xlow, xup].
  double ProbabilityInt(double xlow, double xup, double d, double s2) const;
  // Integral of thickness times density over [xlow, xup].
  double xProbabilityInt(double xlow, double xup, double d, double s2) const;
  // Mean thickness of the table (type 4); 0 for other types.
  double Mean() const;

  TLayerRoughnessData x;  // thicknesses, ascending
  TLayerRoughnessData y;  // density, unit integral
  std::string FileName;
  int RoughnessType = RoughnessNone;
};

// Pore shapes.
constexpr int PoreSpherical = 0;
constexpr int PoreCubical = 1;
constexpr int PoreCircular = 2;

// "Spherical", "Cubical", "Circular"; "Unknown" otherwise.
std::string PoreShapeName(int PoreShape);

// Porosity of a layer and the moments of the length a straight path travels
// inside pores: mean fraction F, variance V and third central moment M, both
// per unit path length. The derived values always follow cV, d, PoreShape
// and Overlapping.
class TLayerPorosity {
 public:
  TLayerPorosity() { Reset(); }
  explicit TLayerPorosity(const TLayerPorosity* ALayerPorosity);
  virtual ~TLayerPorosity() = default;

  TLayerPorosity(const TLayerPorosity&) = delete;
  TLayerPorosity& operator=(const TLayerPorosity&) = delete;

  void Reset();
  void SetEqual(const TLayerPorosity* ALayerPorosity);  // null is ignored

  double cV() const { return F_cV; }
  double c() const { return F_c; }
  double L() const { return F_L; }
  int PoreShape() const { return F_PoreShape; }
  double d() const { return F_D; }
  bool Overlapping() const { return F_Overlapping; }
  double F() const { return F_F; }
  double V() const { return F_V; }
  double M() const { return F_M; }

  void Set_cV(double Value);
  void Set_PoreShape(int Value);
  void Set_D(double Value);
  void Set_Overlapping(bool Value);
  void Set_AllValues();

  // Length of the cubic (square for circular pores) cell holding one pore;
  // +infinity without porosity.
  static double UnitCellLength(int PoreShape, double cV, double d);
  // Probability that a straight path through one cell hits its pore.
  static double HitProbability(int PoreShape, double cV);

  // Report lines; a failed write throws std::ios_base::failure.
  void WriteFile(std::ostream& F) const;

  bool HasPorosity = false;

 private:
  double F_cV = 0;
  double F_c = 0;
  double F_L = 0;
  int F_PoreShape = PoreSpherical;
  double F_D = 0;
  bool F_Overlapping = true;
  double F_F = 0;
  double F_V = 0;
  double F_M = 0;
};

// Moments with the number of pores crossed Poisson distributed: c hits per
// cell length L, chord-length moments of the pore shape. All 0 for infinite
// L or an unknown shape.
void GetPorosityMomentsPoisson(double c, double d, int PoreShape, double L, double& F, double& V,
                               double& M);
// The Poisson moments, with V and M taken from the table of the pore shape
// and overlap state where that table has values for cV.
void GetPorosityMoments(double cV, double c, double d, int PoreShape, bool Overlapping, double L,
                        double& F, double& V, double& M);

// One row of a porosity table: volume fraction, dimensionless variance
// S = V L / d^2 and third moment R = M L / d^3 of the in-pore path length per
// cell. GapBefore: rows of the complete table are missing between the
// previous stored row and this one.
struct TPorosityTableRow {
  double cV, S, R;
  bool GapBefore;
};

// S and R at cV from a table whose stored rows ascend in cV. Between two
// stored rows without a gap the values are interpolated linearly; at a
// stored row they are that row's. Across a gap, and outside the table, false (the caller keeps its
// Poisson values); with EndsAtOne (the tables of overlapping pores, whose last row is cV = 1) a cV
// above the last row gives S = R = 0.
bool PorosityTableValues(std::span<const TPorosityTableRow> Table, bool EndsAtOne, double cV,
                         double& S, double& R);
