/*
 * Supplies the per-layer corrections of particle transport: stopping factors, thickness
 * distribution and porosity, each able to reset, copy from a possibly null source or, in two
 * cases, print itself through ReportLine. The roughness class picks its formula by type, and its
 * table functions count on ReadFromFile having trimmed, sorted and normalised the points first.
 * The porosity class recomputes its derived values after a change of input: cell length and hit
 * probability come first, then the Poisson moments, whose variance and third moment are replaced
 * where a pore table has an entry.
 */
#include "physics/transport/LayerComponents.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Constants.h"
#include "core/Distribution.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"

namespace {

// Doubles as the marker for "no pores": UnitCellLength returns it and the moment functions test
// for it with isinf.
constexpr double Infinity = std::numeric_limits<double>::infinity();

}  // namespace

void ReportLine(std::ostream& F, const std::string& S) {
  F << S << '\n';
  // A stream that had already failed before this line throws too. The newline does not flush, so a
  // buffered error may surface only at a later write.
  if (!F) throw std::ios_base::failure("Write error in the layer report");
}

// ---------------------------------------------------------------------------
// TStopFactor

TStopFactor::TStopFactor(const TStopFactor* AStopFactor) {
  // The array starts as zeros, so without this a null source would leave factors of 0 instead of
  // 1.
  Reset();
  SetEqual(AStopFactor);
}

void TStopFactor::Reset() { FFactor.fill(1.0); }

void TStopFactor::SetEqual(const TStopFactor* AStopFactor) {
  if (AStopFactor) FFactor = AStopFactor->FFactor;
}

void TStopFactor::SetFactor(int Z, double Value) {
  // The value itself is not checked here; HasValidFactors finds entries that are zero or negative.
  if (InRange(Z)) FFactor[static_cast<std::size_t>(Z)] = Value;
}

int TStopFactor::NumFactors() const {
  // The exact comparison works because Reset stores exactly 1.0.
  return static_cast<int>(
      std::count_if(FFactor.begin(), FFactor.end(), [](double f) { return f != 1.0; }));
}

bool TStopFactor::Use(int Z) const { return InRange(Z) && GetFactor(Z) != 1.0; }

// The result is an atomic number, not a flag: 0 is a possible finding, so callers must compare
// with -1.
int TStopFactor::HasValidFactors() const {
  for (int Z = LowBoundary; Z <= HighBoundary; ++Z)
    if (GetFactor(Z) <= 0) return Z;
  return -1;
}

void TStopFactor::WriteFile(std::ostream& F) const {
  if (NumFactors() == 0) {
    ReportLine(F, "Stopping power correction factors: None");
    return;
  }
  ReportLine(F, "Stopping power correction factors:");
  for (int Z = LowBoundary; Z <= HighBoundary; ++Z) {
    if (!Use(Z)) continue;
    const std::string name = ListOfElements ? ListOfElements->ElementName(Z) : "XX";
    ReportLine(F, name + " " + FormatFixedWidth(GetFactor(Z), 8, 4));
  }
}

// ---------------------------------------------------------------------------
// TLayerRoughness

std::string RoughnessTypeName(int RoughnessType) {
  return StringFromStrings({"None", "Lorentz", "Gaussian", "Gamma", "From file"}, RoughnessType);
}

TLayerRoughness::TLayerRoughness(const TLayerRoughness* ALayerRoughness) {
  SetEqual(ALayerRoughness);
}

void TLayerRoughness::Reset() {
  x.clear();
  y.clear();
  FileName.clear();
  RoughnessType = RoughnessNone;
}

void TLayerRoughness::SetEqual(const TLayerRoughness* ALayerRoughness) {
  if (!ALayerRoughness || ALayerRoughness == this) return;
  FileName = ALayerRoughness->FileName;
  RoughnessType = ALayerRoughness->RoughnessType;
  x = ALayerRoughness->x;
  y = ALayerRoughness->y;
}

bool TLayerRoughness::ReadFromFile() {
  RoughnessType = RoughnessFromFile;
  // The arrays are given full size for the reader, which reports the points found in n.
  x.assign(MaxRoughnessPoints, 0.0);
  y.assign(MaxRoughnessPoints, 0.0);
  int n = 0;
  if (ReadASCIIFileXY(FileName, x, y, n) && n > 0) {
    // Trimming must precede the sort, or the unused zero entries would become points of the table.
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    Sort2(x, y, true);
    return Normalize();
  }
  // The type stays RoughnessFromFile after a failure; the empty table is what makes Mean return 0.
  x.clear();
  y.clear();
  ReaderMessages().ShowReadFileError(FileName);
  return false;
}

bool TLayerRoughness::Normalize() {
  if (RoughnessType != RoughnessFromFile) return false;
  return NormalizeXY(x, y);
}

double TLayerRoughness::Probability(double x0, double d, double s2) const {
  switch (RoughnessType) {
    case RoughnessNone:
      // Without roughness the density is a spike at d, so it cannot be integrated numerically;
      // ProbabilityInt handles that case in closed form.
      return x0 == d ? Infinity : 0.0;
    case RoughnessGamma:
      return GammaDistribution(x0, d, s2);
    case RoughnessFromFile:
      return ArrayInterpolate(x, y, x0, 0.0);
    // Lorentz and Gaussian have names in RoughnessTypeName but no distribution here, so they end
    // up at 0.
    default:
      return 0.0;
  }
}

double TLayerRoughness::ProbabilityInt(double xlow, double xup, double d, double s2) const {
  switch (RoughnessType) {
    case RoughnessNone:
      // Both bounds are inclusive: with d = 100 the interval [50, 100] already holds the full
      // probability 1.
      return xlow <= d && d <= xup ? 1.0 : 0.0;
    case RoughnessGamma:
      return GammaDistributionInt(d, s2, xlow, xup);
    case RoughnessFromFile:
      return IntegrateXY(xlow, xup, x, y);
    default:
      return 0.0;
  }
}

// This is a first moment, not a mean; dividing it by ProbabilityInt over the same interval gives
// the mean thickness there.
double TLayerRoughness::xProbabilityInt(double xlow, double xup, double d, double s2) const {
  switch (RoughnessType) {
    case RoughnessNone:
      return xlow <= d && d <= xup ? d : 0.0;
    case RoughnessGamma:
      return xGammaDistributionInt(d, s2, xlow, xup);
    case RoughnessFromFile:
      return IntegratexXY(xlow, xup, x, y);
    default:
      return 0.0;
  }
}

double TLayerRoughness::Mean() const {
  // The empty check protects front() and back(). No division follows because the table is expected
  // to have unit integral.
  if (RoughnessType != RoughnessFromFile || x.empty()) return 0.0;
  return IntegratexXY(x.front(), x.back(), x, y);
}

// ---------------------------------------------------------------------------
// Porosity tables

namespace {

// Tabulated S and R of random pore arrangements. Only the first, one middle
// and the last row of each complete table are held; the gaps between them
// fall back to the Poisson moments.
constexpr TPorosityTableRow SphericalOverlapping[] = {
    {4e-06, 0.000150025, 0.00012506, false},
    {0.31765, 0.16411, 0.02981, true},
    {1.0, 0.0, 0.0, true},
};
constexpr TPorosityTableRow SphericalNonOverlapping[] = {
    {4e-06, 0.000150042, 0.000125106, false},
    {0.08684, 0.09559, 0.05062, true},
    {0.32115, 0.12362, 0.00724, true},
};
constexpr TPorosityTableRow CubicalOverlapping[] = {
    {8e-06, 0.000400032, 0.000400095, false},
    {0.34474, 0.27594, 0.04091, true},
    {1.0, 0.0, 0.0, true},
};
constexpr TPorosityTableRow CubicalNonOverlapping[] = {
    {8e-06, 0.000400124, 0.00040037, false},
    {0.09113, 0.16771, 0.11174, true},
    {0.343, 0.2632, 0.02469, true},
};
constexpr TPorosityTableRow CircularOverlapping[] = {
    {0.000299953, 0.01248, 0.01121, false},
    {0.24591, 0.23598, 0.0741, true},
    {1.0, 0.0, 0.0, true},
};
constexpr TPorosityTableRow CircularNonOverlapping[] = {
    {0.0003, 0.01247, 0.01117, false},
    {0.1959, 0.19938, 0.05318, true},
    {0.5023, 0.12266, -0.02184, true},
};

// The arrays have static storage, so the returned span stays valid. An unknown shape gives an
// empty span, which the lookup rejects.
std::span<const TPorosityTableRow> PorosityTable(int PoreShape, bool Overlapping) {
  switch (PoreShape) {
    case PoreSpherical:
      return Overlapping ? std::span(SphericalOverlapping) : std::span(SphericalNonOverlapping);
    case PoreCubical:
      return Overlapping ? std::span(CubicalOverlapping) : std::span(CubicalNonOverlapping);
    case PoreCircular:
      return Overlapping ? std::span(CircularOverlapping) : std::span(CircularNonOverlapping);
    default:
      return {};
  }
}

}  // namespace

bool PorosityTableValues(std::span<const TPorosityTableRow> Table, bool EndsAtOne, double cV,
                         double& S, double& R) {
  // S and R are left untouched whenever the result is false.
  if (Table.empty() || cV < Table.front().cV) return false;
  if (cV > Table.back().cV) {
    if (!EndsAtOne) return false;
    S = 0.0;
    R = 0.0;
    return true;
  }
  for (std::size_t i = 0; i < Table.size(); ++i) {
    const TPorosityTableRow& row = Table[i];
    // The exact match is tested before the gap flag, so a stored row behind a gap still counts:
    // for overlapping spheres 0.31765 gives S = 0.16411, while 0.3 gives false.
    if (cV == row.cV) {
      S = row.S;
      R = row.R;
      return true;
    }
    if (cV < row.cV) {
      // Table[i - 1].cV < cV < row.cV; i >= 1 because cV >= the first row.
      if (row.GapBefore) return false;
      const TPorosityTableRow& prev = Table[i - 1];
      S = Interpolate(prev.cV, prev.S, row.cV, row.S, cV);
      R = Interpolate(prev.cV, prev.R, row.cV, row.R, cV);
      return true;
    }
  }
  // With ascending rows only a NaN cV gets here, since it fails every comparison above.
  return false;
}

void GetPorosityMomentsPoisson(double c, double d, int PoreShape, double L, double& F, double& V,
                               double& M) {
  // Zeroed first so that the early returns below leave defined results.
  F = 0.0;
  V = 0.0;
  M = 0.0;
  if (std::isinf(L) || L <= 0) return;
  double m1, m2, m3;  // first three moments of the chord length of one pore
  switch (PoreShape) {
    case PoreSpherical:
      // Chord moments for a sphere hit uniformly over its cross section: 2d/3, d^2/2 and 2d^3/5.
      m1 = 0.666666666666 * d;
      m2 = 0.5 * d * d;
      m3 = 0.4 * d * d * d;
      break;
    case PoreCubical:
      // The path runs perpendicular to a face, so each chord is exactly d.
      m1 = d;
      m2 = d * d;
      m3 = d * d * d;
      break;
    case PoreCircular:
      // Chord moments for a circle hit uniformly across its diameter: pi d/4, 2d^2/3 and 3 pi
      // d^3/16.
      m1 = 0.7853981633974483 * d;
      m2 = 0.666666666666 * d * d;
      m3 = 0.5890486225480862 * d * d * d;
      break;
    default:
      return;
  }
  // For a Poisson number of hits the variance and third central moment are the rate c/L times the
  // raw chord moments, so no m1^2 is subtracted. Cubes with d = 10 and cV = 0.125 have L = 20 and
  // c = 0.25, giving F = 0.125 (equal to cV), V = 1.25 and M = 12.5.
  F = c * m1 / L;
  V = c * m2 / L;
  M = c * m3 / L;
}

void GetPorosityMoments(double cV, double c, double d, int PoreShape, bool Overlapping, double L,
                        double& F, double& V, double& M) {
  GetPorosityMomentsPoisson(c, d, PoreShape, L, F, V, M);
  // The early return inside the Poisson function does not end this one, so the guard is repeated
  // before dividing by L.
  if (std::isinf(L) || L <= 0) return;
  double S = 0, R = 0;
  if (PorosityTableValues(PorosityTable(PoreShape, Overlapping), Overlapping, cV, S, R)) {
    // F keeps its Poisson value. Non-overlapping cubes with d = 10 and cV = 0.343 have L = 14.29,
    // so V drops from 3.43 to 1.84.
    V = d * d * S / L;
    M = d * d * d * R / L;
  }
}

// ---------------------------------------------------------------------------
// TLayerPorosity

std::string PoreShapeName(int PoreShape) {
  return StringFromStrings({"Spherical", "Cubical", "Circular"}, PoreShape);
}

TLayerPorosity::TLayerPorosity(const TLayerPorosity* ALayerPorosity) {
  Reset();
  SetEqual(ALayerPorosity);
}

void TLayerPorosity::Reset() {
  HasPorosity = false;
  F_PoreShape = PoreSpherical;
  F_Overlapping = true;
  F_cV = 0.0;
  F_D = 0.0;
  // Must come last, as it derives from the fields above; zero cV and diameter give infinite L and
  // zero moments.
  Set_AllValues();
}

void TLayerPorosity::SetEqual(const TLayerPorosity* ALayerPorosity) {
  if (!ALayerPorosity) return;
  HasPorosity = ALayerPorosity->HasPorosity;
  F_PoreShape = ALayerPorosity->F_PoreShape;
  F_Overlapping = ALayerPorosity->F_Overlapping;
  F_cV = ALayerPorosity->F_cV;
  F_D = ALayerPorosity->F_D;
  // Derived values are recomputed from the copied inputs rather than copied.
  Set_AllValues();
}

// HasPorosity is a separate switch that no setter changes, so a nonzero fraction alone does not
// turn porosity on.
void TLayerPorosity::Set_cV(double Value) {
  F_cV = Value;
  Set_AllValues();
}

void TLayerPorosity::Set_PoreShape(int Value) {
  F_PoreShape = Value;
  Set_AllValues();
}

void TLayerPorosity::Set_D(double Value) {
  F_D = Value;
  Set_AllValues();
}

void TLayerPorosity::Set_Overlapping(bool Value) {
  F_Overlapping = Value;
  Set_AllValues();
}

void TLayerPorosity::Set_AllValues() {
  // L and c must be current before the moments, which take both as input.
  F_L = UnitCellLength(F_PoreShape, F_cV, F_D);
  F_c = HitProbability(F_PoreShape, F_cV);
  GetPorosityMoments(F_cV, F_c, F_D, F_PoreShape, F_Overlapping, F_L, F_F, F_V, F_M);
}

double TLayerPorosity::UnitCellLength(int PoreShape, double cV, double d) {
  if (cV < 1e-9 || d < 1e-9) return Infinity;
  const double r = d * 0.5;
  switch (PoreShape) {
    case PoreSpherical:  // 4 pi r^3 / 3 = cV L^3
      // The cell may be smaller than the pore: cV = 1 gives L = 0.806 d.
      return r * std::pow(12.566370614359172 / (3 * cV), 0.33333333333333);
    case PoreCubical:
      return d * std::pow(1 / cV, 0.33333333333333);
    case PoreCircular:  // pi r^2 = cV L^2
      return r * std::sqrt(kPi / cV);
    default:
      return Infinity;
  }
}

double TLayerPorosity::HitProbability(int PoreShape, double cV) {
  // The negated test also catches NaN, and the threshold matches the one in UnitCellLength.
  if (!(cV >= 1e-9)) return 0.0;
  switch (PoreShape) {
    case PoreSpherical:
      // Pore cross section over cell face, pi r^2 / L^2. It exceeds 1 at high cV (1.209 at cV =
      // 1), where it acts as a mean number of hits.
      return 1.20899396551 * std::pow(cV, 0.6666666666666);
    case PoreCubical:
      return std::pow(cV, 0.6666666666666);
    case PoreCircular:
      return 1.128379167095 * std::sqrt(cV);  // 2/sqrt(pi) as always rounded
    default:
      return 0.0;
  }
}

void TLayerPorosity::WriteFile(std::ostream& F) const {
  // HasPorosity is not consulted, so the caller decides whether this block is printed.
  ReportLine(F, "Porosity volume fraction (%): " + FormatFixedWidth(F_cV * 100, 9, 4));
  ReportLine(F, ConcatWords("Porosity shape:", PoreShapeName(F_PoreShape)));
  ReportLine(F, "Porosity diameter: " + FormatFixedWidth(F_D, 9, 4));
  ReportLine(F, ConcatWords("Porosity overlap:", F_Overlapping ? "Overlap" : "No overlap"));
}
