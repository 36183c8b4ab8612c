#pragma once

// Process-wide state of the resonance sum and of the objective function: the level
// records with their pair lists, the channel phase and kinematics tables over the
// energy grid, the amplitude arrays of one reaction group, and the fit state.
// 1-based tables: entry 0 is unused.

#include <algorithm>
#include <array>
#include <vector>

namespace reaction {

// Level records of the compound nucleus and the tables that depend only on the
// channels and the energy grid.
struct LevelTables {
  static constexpr int kLevels = 200;
  static constexpr int kExitChannels = 7;
  static constexpr int kPairValues = 80;  // 11 pairs of 7 values
  static constexpr int kMaxPairs = 11;

  struct Level {
    float Er = 0, Gamma = 0;   // MeV
    float E2 = 0, Gamma2 = 0;  // second pole (later builds), MeV; acts when both are > 0
    int twoJ = 0, parity = 1;  // parity index 1 "+", 2 "-"
    int field5 = 0, field6 = 0;
    int entrancePairs = 0;
  };
  using PairValues = std::array<float, kPairValues + 1>;  // 1-based

  std::vector<Level> level = std::vector<Level>(kLevels + 1);
  // pairs[level][slot]: slot 0 the entrance channel, 1..7 exit channel j; pair n holds
  // 2l, 2j, width, phase and three values at 7(n-1)+1 .. 7(n-1)+7.
  std::vector<std::array<PairValues, kExitChannels + 1>> pairs =
      std::vector<std::array<PairValues, kExitChannels + 1>>(kLevels + 1);
  // Exit pair counts per level and exit channel; 0 = not yet listed.
  std::vector<std::array<int, kExitChannels + 1>> exitPairs =
      std::vector<std::array<int, kExitChannels + 1>>(kLevels + 1);
  int nlev = 0;
  int nlwave = 0;

  // Entrance channel per grid energy (index 1..nener); phases [energy][l], the
  // Coulomb phases with room for nlwave + 1 values.
  std::vector<double> elab, ecm, k, eta, ex;
  std::vector<std::vector<double>> coulomb, hardSphere;
  // Exit channel j (1..7) per grid energy.
  struct ExitTables {
    std::vector<double> k, ecm;
    std::vector<std::vector<double>> coulomb, hardSphere;
  };
  std::array<ExitTables, kExitChannels + 1> exit;
  // Reaction kinematics [reaction][energy]: c.m. angle (degrees) and dOmega(lab)/dOmega(c.m.).
  std::vector<std::vector<double>> cmAngle;
  std::vector<std::vector<float>> labFactor;

  float& PairValue(int lev, int slot, int n, int v) {
    return pairs[static_cast<std::size_t>(lev)][static_cast<std::size_t>(slot)]
                [static_cast<std::size_t>(7 * (n - 1) + v)];
  }
};

// Amplitude arrays and cross-sections of the resonance sum.
struct ResonanceState {
  // Dimensions of the current group and energy block: nener energies of the block,
  // grid energies jfirst..jlast.
  int jfirst = 1, jlast = 0;
  int nener = 0, nlwave = 0, twoS = 0, twoI = 0, sMult = 1, iMult = 1, sbMult = 1, twoSb = 0,
      twoJB = 0, jbMult = 1;
  long long S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0;
  long long lenmatr = 0;
  long long amplitudeValues = 0;  // used length of the packed amplitude arrays
  std::vector<double> direct, total;
  const double* dwbaStore = nullptr;  // direct amplitudes the DWBA energy step left
  std::array<bool, 51> done = {};
  // sigma per reaction and energy, single precision, in mb/sr (c.m.).
  std::vector<std::vector<float>> sigma;
  bool resonanceSum = false;  // the resonance-sum flag of the angular output
  // Coulomb-amplitude switch of the elastic sums: the exit pairs are the entrance pairs
  // without exit phases, and the Coulomb amplitude joins the amplitudes at the angle.
  bool coulomb = false;
  int resultReaction = 0;  // reaction whose table the result file now holds
  std::vector<int> lostTables;

  // 0-based index of the real part at (i, l', mI, ms, mb, mB), i the block position.
  long long Index(int i, int l, int mI, int ms, int mb, int mB) const {
    return 2LL * i - 2 + l * S1 + (mI - 1) * S2 + (ms - 1) * S3 + (mb - 1) * S4 + (mB - 1) * S5;
  }
};

// Parameter-change records of the later builds' objective: the code and indices of
// every changed potential set, the last changed record and 1000 values per record.
struct ParameterChanges {
  static constexpr int kRecords = 100;
  static constexpr int kValues = 1000;
  struct Record {
    int code = 0, i1 = 0, i2 = 0, i3 = 0;
    bool applied = false;
  };
  int fitMode = 0;  // the copy of the deck's fit mode that the objective keeps
  int count = 0;
  int last = 0;  // number of the last changed record, 0 when none
  std::vector<Record> records = std::vector<Record>(kRecords + 1);  // 1..100
  std::vector<float> values = std::vector<float>(static_cast<std::size_t>(kRecords) * kValues);

  // Value i (1..1000) of record r (1..100).
  float& Value(int r, int i) {
    return values[static_cast<std::size_t>(r - 1) * kValues + static_cast<std::size_t>(i - 1)];
  }
  float Value(int r, int i) const {
    return values[static_cast<std::size_t>(r - 1) * kValues + static_cast<std::size_t>(i - 1)];
  }
  void Clear() {
    count = last = 0;
    std::fill(records.begin(), records.end(), Record{});
    std::fill(values.begin(), values.end(), 0.0f);
  }
};

// Fit state of the objective function.
struct FitState {
  static constexpr int kParameters = 100;
  static constexpr int kSets = 100;
  static constexpr int kSetValues = 1000;
  static constexpr int kModelTable = 100 * 2048;
  struct Entry {
    int code = 0, a = 0, b = 0, c = 0;
  };
  struct SecondEntry {
    int position = 0;
    Entry e;
  };
  std::vector<Entry> params = std::vector<Entry>(kParameters + 1);
  std::vector<SecondEntry> second;  // its own count is its size
  int nrecorded = 0;
  std::vector<Entry> recorded = std::vector<Entry>(kParameters + 1);
  // Staging tables: by parameter position (codes 86-89, 96, 98), by c (91, 94, 95, 97 a = 3)
  // and by a (97).
  std::vector<float> stagedByPosition = std::vector<float>(kParameters + 1);
  std::vector<float> stagedByC = std::vector<float>(kSetValues + 1);
  std::vector<float> stagedByA = std::vector<float>(6);
  std::vector<std::vector<float>> data = std::vector<std::vector<float>>(
      kSets + 1, std::vector<float>(static_cast<std::size_t>(kSetValues) + 1, 0.0f));
  std::vector<bool> present = std::vector<bool>(kSets + 1);
  int lastSet = 0;
  std::vector<float> model = std::vector<float>(kModelTable + 1);  // read by no calculation
  std::vector<bool> nonPositive = std::vector<bool>(kParameters + 1);
  float scalar = 0;                  // code 5
  std::vector<float> deviations;     // npoint = size
  std::vector<double> lower, upper;  // 1-based per parameter
  bool bounds = false;
  bool stepping = false;
  int directionOffset = 1, stride = 0, derivativeOrder = 0;
  ParameterChanges changes;  // the later builds' changed potential sets
};

}  // namespace reaction
