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
// (not its cube root), else r0 * (MT^exponent + MP^projectileExponent).
struct RadiusRule {
  float exponent = 0.333333f;
  bool addProjectileMass = true;
  float projectileExponent = 0.3333333f;
};

// Slot number of a total spin J: by its kind (whole J: int(2J + 1.001), half-integer J:
// int(2J + 0.001)), or int(2J + 0.001) for every J (no slot for J = 0).
enum class SlotNumbering { ByTotalSpin, HalfIntegerOnly };

// Which channel-spin indices the diagonal correction, the interference and the nuclear
// sum visit: index 1 only (both indices of a spin-0 projectile carry the same channel
// spin), or both.
enum class ChannelSums { FirstIndex, BothIndices };

// The J^pi slots of an engine and how channels and levels enter them. The channel
// spins follow from the projectile spin: |I| for both indices of a spin-0 projectile,
// |I| - 1/2 and |I| + 1/2 for a spin-1/2 one (a negative channel spin has no channel).
struct SlotScheme {
  int slots = kSlots;
  float projectileSpin = 0.0f;
  bool targetParity = true;    // a negative target spin-parity reverses every slot's parity
  bool zeroSpinMarker = true;  // J = 0 held as +-0.1 so that it carries a sign
  SlotNumbering numbering = SlotNumbering::ByTotalSpin;
  // Index 2 marked in the slots; when not, its channels still take the level widths
  // (the R-matrix keeps their terms) but no sum visits them.
  bool markSecondIndex = true;
  bool levelSameSign = false;  // a level also needs the sign of the slot's signed J
  ChannelSums sums = ChannelSums::FirstIndex;
  float degree = 0.017453292f;  // mixing angles in degrees to radians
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
  std::string boundaries = ".ebl";  // empty: the engine reads no boundary energies
};

struct InputFormats {
  std::string parameters = "(I3,/,I3,/,I3,8(/,F12.3))";
  std::string levels = "(F15.8)";
  std::string points = "(2F12.3)";
  // The written layout is "(I3,/,20(F7.3,/))"; reading by reversion to the group takes
  // the same 21 records without demanding the empty record after the last one.
  std::string optical = "(I3,/,(F7.3))";
  int opticalValues = 20;
  std::string boundaryRow = "(6X,12F6.3)";
};

struct EngineLimits {
  int channels = kChannels;
  int partialWaves = kPartialWaves;
  int points = 2000;
  int levelTable = 1000;  // values of the level table, the first 11 unused
};

// How the optical-model module forms the real volume depth and the imaginary surface
// depth: per-partial-wave depths with the linear slope (Standard), without the slope and
// with a Fermi-shaped surface depth (Revised), one depth for every partial wave
// (SingleDepth).
enum class DepthModel { Standard, Revised, SingleDepth };

// The optical-model driver's argument form: 20 potential values (24 arguments) or 15
// (19 arguments, no per-partial-wave depths).
enum class OpticalArguments { TwentyFour, Nineteen };

// Background phase of partial wave l with the optical-model flag 1: from the single
// S-matrix element of a spin-0 projectile, from the spin-weighted mean of the two
// elements of a spin-1/2 projectile, or per slot from the element of j = l + 1/2 when
// l <= J of the slot and of j = l - 1/2 otherwise.
enum class BackgroundRule { SingleElement, SpinWeighted, PerSlot };

// How the cross-section is formed: collision matrices of the J^pi slots over two channel
// spin indices (MatrixInverse), single-channel collision elements per (L, J) with the
// diagonal matrices inverted (SingleChannel), or level sums and a Legendre series
// without any matrix (LevelSum).
enum class CollisionStrategy { MatrixInverse, SingleChannel, LevelSum };

// Choices of the single-channel engines where the earlier rules give wrong physics;
// each has the earlier rule as its other value.
struct SingleChannelRules {
  int matrixOrder = 11;     // channels c = (j - 1) N + L + 1 per channel-spin pass
  int legendreOrders = 10;  // P_0 .. P_(legendreOrders - 1) of the earlier rule
  float spinWeight = 0.5f;
  // Nuclear sum over L = 0..2N - 2 (true) or the earlier 0..N - 1.
  bool fullLegendreSum = true;
  // Optical-model element of each channel's own j (true) or the first stored element.
  bool ownElement = true;
  // Alpha engine on a target with spin: J = |L - I| .. L + I (true) or the earlier
  // window from L - I.
  bool fullSpinRange = true;
  // Nuclear sum over the mixed channel-spin pairs with the sign -1 (the earlier rule).
  bool mixedPairs = false;
};

struct EngineConfig {
  std::string program;
  ProjectileData projectile;
  RadiusRule radius;
  EngineLimits limits;
  GridRule grid;
  CoulombSettings coulomb;
  InputFiles files;
  InputFormats formats;
  SlotScheme slots;
  DepthModel optical = DepthModel::Standard;
  OpticalArguments opticalArguments = OpticalArguments::TwentyFour;
  BackgroundRule background = BackgroundRule::SingleElement;
  CollisionStrategy strategy = CollisionStrategy::MatrixInverse;
  SingleChannelRules single;
  // Target spins outside the slot scheme of a whole-spin proton engine are rejected.
  bool wholeTargetSpinOnly = false;
  std::string resultFormat = "(2F12.4)";
  float resultScale = 1000.0f;  // b/sr to mb/sr
};

// The rows of the R-matrix engines.
EngineConfig RmatrixAlphaEngineConfig();
EngineConfig RmatrixAlphaEngine2Config();
EngineConfig RmatrixAlphaEngine3Config();
EngineConfig RmatrixProtonEngineConfig();
EngineConfig RmatrixProtonEngine2Config();
EngineConfig RmatrixProtonEngine3Config();
EngineConfig RmatrixAlphaEngine4Config();
EngineConfig RmatrixProtonEngine4Config();

}  // namespace rmatrix
