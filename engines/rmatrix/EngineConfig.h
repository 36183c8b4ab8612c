#pragma once

// What differs between the R-matrix engines, one row per program: projectile, radius
// rule, slots, limits, files and formats, optical-model variant, collision-matrix
// strategy and result format. The main program and the collision-matrix steps read
// everything engine-specific from here.

#include <string>

namespace rmatrix {

// Table sizes of the R-matrix engines.
constexpr int kSlots = 12;
constexpr int kChannels = 12;     // c = 2l + m, l = 0..5, m = 1, 2
constexpr int kPartialWaves = 6;  // l = 0..5
constexpr int kCoulombL = 12;     // Coulomb functions for L = 0..12
constexpr int kLegendre = 12;     // P_0..P_11 of the run's angle

struct ProjectileData {
  int code = 6;          // projectile code of the optical-model module (6: alpha)
  float mass = 4.0026f;  // u
  float charge = 2.0f;
  float spin = 0.0f;
};

// Channel radius a = r0 * (MT^exponent + MP) when the projectile mass itself is added
// (not its cube root), else r0 * (MT^exponent + MP^exponent).
struct RadiusRule {
  float exponent = 0.333333f;
  bool addProjectileMass = true;
};

// Energy grid from the run parameters: a point list trimmed to [Emin, Emax] when Emin
// exceeds trimAbove; an even grid when Estep exceeds evenAbove, with
// N = int((Emax - Emin) / Estep) energies, so that Emax itself is never computed when
// lastEnergyOmitted holds.
struct GridRule {
  float trimAbove = 0.01f;
  float evenAbove = 0.00001f;
  bool lastEnergyOmitted = true;
};

// Arguments of the Coulomb wave functions: the callers' accuracy argument and step
// count, and the range outside which the accuracy is forced to `forced`.
struct CoulombSettings {
  double accuracy = 1e-14;
  double steps = 999.0;
  double lowestAccuracy = 1e-12;
  double highestAccuracy = 1e-6;
  double forced = 1e-6;
  int lmax = kCoulombL;
};

struct InputFiles {
  std::size_t baseLength = 8;
  std::size_t angleLength = 8;
  std::size_t resultLength = 256;
  std::string parameters = ".dat";
  std::string points = ".pnt";
  std::string optical = ".omp";
  std::string boundaries = ".ebl";
};

struct InputFormats {
  std::string parameters = "(I3,/,I3,/,I3,8(/,F12.3))";
  std::string levels = "(F15.8)";
  std::string points = "(2F12.3)";
  // The written layout is "(I3,/,20(F7.3,/))"; reading by reversion to the group takes
  // the same 21 records without demanding the empty record after the last one.
  std::string optical = "(I3,/,(F7.3))";
  std::string boundaryRow = "(6X,12F6.3)";
};

struct EngineLimits {
  int slots = kSlots;
  int channels = kChannels;
  int partialWaves = kPartialWaves;
  int points = 2000;
  int levelTable = 1000;  // values of the level table, the first 11 unused
};

// Background phase of the partial waves when the optical-model flag is 1.
enum class OpticalModelVariant { Standard };

// How the collision matrix of a slot is formed.
enum class CollisionStrategy { MatrixInverse };

struct EngineConfig {
  std::string program;
  ProjectileData projectile;
  RadiusRule radius;
  EngineLimits limits;
  GridRule grid;
  CoulombSettings coulomb;
  InputFiles files;
  InputFormats formats;
  OpticalModelVariant optical = OpticalModelVariant::Standard;
  CollisionStrategy strategy = CollisionStrategy::MatrixInverse;
  std::string resultFormat = "(2F12.4)";
  float resultScale = 1000.0f;  // b/sr to mb/sr
};

// The row of rmatrix-alpha-engine.
EngineConfig RmatrixAlphaEngineConfig();

}  // namespace rmatrix
