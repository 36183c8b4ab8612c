/*
 * Turns a channel's potential number into words of the engine's potential block. Both OPTSET forms
 * build an override vector, one from the fit's data sets and one from parameter-change records,
 * and pass it to SetPotential, which clears the block and dispatches on the stored number. Sets
 * 6101 and 6107 are tables of block member, default and override index, filled by a shared loop;
 * 2503 and 4189 assign their words directly and take no overrides. The channel must be stored
 * first, because the number and the target of 6101 are read from it.
 */
#include "engines/reaction/core/BuiltinPotentials.h"

#include <algorithm>
#include <span>

#include "engines/reaction/core/ReactionProfile.h"
#include "engines/reaction/core/RunData.h"

namespace reaction {

namespace {

// Overrides(FitState) copies a whole fit set into an array sized by ParameterChanges::kValues, so
// the two counts have to stay equal.
static_assert(FitState::kSetValues == ParameterChanges::kValues,
              "a data set and a parameter-change record hold the same override words");

// One word of a built-in set: its default and the override element that may replace
// it (0: none).
struct Word {
  float PotentialBlock::*word;
  float value;
  int override;
};

// In the order the words are set.
constexpr Word kSet6101[] = {{&PotentialBlock::rcou, 1.3f, 10}, {&PotentialBlock::Vv, 120.02f, 1},
                             {&PotentialBlock::rvv, 0.9f, 2},   {&PotentialBlock::avv, 0.9f, 3},
                             {&PotentialBlock::Vsor, 2.03f, 4}, {&PotentialBlock::rsor, 0.9f, 5},
                             {&PotentialBlock::asor, 0.9f, 6},  {&PotentialBlock::Wd, 4.024f, 7},
                             {&PotentialBlock::rwd, 2.861f, 8}, {&PotentialBlock::awd, 0.5f, 9}};
constexpr Word kSet6107[] = {
    {&PotentialBlock::rcou, 1.3f, 10},   {&PotentialBlock::Vv, 121.78f, 1},
    {&PotentialBlock::rvv, 0.9f, 2},     {&PotentialBlock::avv, 0.9f, 3},
    {&PotentialBlock::Vsor, 1.6746f, 4}, {&PotentialBlock::rsor, 0.9f, 5},
    {&PotentialBlock::asor, 0.9f, 6},    {&PotentialBlock::Wd, 4.5414f, 7},
    {&PotentialBlock::rwd, 2.861f, 8},   {&PotentialBlock::awd, 0.48304f, 9}};

// optical-engine's 6101: its own depths Vv, Vsor and Wd.
constexpr Word kOwnSet6101[] = {
    {&PotentialBlock::rcou, 1.3f, 10}, {&PotentialBlock::Vv, 112.77f, 1},
    {&PotentialBlock::rvv, 0.9f, 2},   {&PotentialBlock::avv, 0.9f, 3},
    {&PotentialBlock::Vsor, 1.22f, 4}, {&PotentialBlock::rsor, 0.9f, 5},
    {&PotentialBlock::asor, 0.9f, 6},  {&PotentialBlock::Wd, 4.153f, 7},
    {&PotentialBlock::rwd, 2.861f, 8}, {&PotentialBlock::awd, 0.5f, 9}};

// A word of 6101 linear in E on oxygen-16: E slope + constant in single precision, each
// with the override element that may replace it.
struct Linear {
  float PotentialBlock::*word;
  float constant;
  int constantOverride;
  float slope;
  int slopeOverride;
};
constexpr Linear kOxygen6101[] = {{&PotentialBlock::awd, 1.34E-5f, 11, 0.41216f, 12}};
// At E = 10 the defaults give Vv = 126.32 - 82.46 = 43.86, Wd = 3.82 + 1.607 = 5.427 and awd =
// 4.0. Overrides 1, 7 and 9 replace the constants here, not the finished words, so the slope still
// acts on an overridden depth.
constexpr Linear kOwnOxygen6101[] = {{&PotentialBlock::Vv, 126.32f, 1, -8.246f, 11},
                                     {&PotentialBlock::Wd, 3.82f, 7, 0.1607f, 17},
                                     {&PotentialBlock::awd, 0.0f, 9, 0.4f, 19}};

// The default, or o(i) when that is not exactly 0.
float WithOverride(float value, const OverrideVector& o, int i) {
  // Because 0 marks an absent override, a word cannot be forced to 0 this way; its default stays.
  return i > 0 && o[static_cast<std::size_t>(i)] != 0.0f ? o[static_cast<std::size_t>(i)] : value;
}

// Words that the set does not list keep the values the caller left in the block.
void Fill(PotentialBlock& p, std::span<const Word> set, const OverrideVector& o) {
  for (const Word& w : set) p.*w.word = WithOverride(w.value, o, w.override);
}

// Runs after Fill and overwrites the words it lists, so on oxygen-16 the fixed table values of
// those words do not survive.
void FillLinear(PotentialBlock& p, std::span<const Linear> set, const OverrideVector& o, float E) {
  for (const Linear& w : set)
    p.*w.word = E * WithOverride(w.slope, o, w.slopeOverride) +
                WithOverride(w.constant, o, w.constantOverride);
}

// A channel naming a potential the build does not have runs with the cleared block;
// the console says so once for that channel.
void WarnZeroPotential(ReactionEngine& eng) {
  const ChannelQuantities& q = eng.channel;
  // The insert succeeds only for a new triple of potential, projectile and target, so setting up
  // the same channel again at another energy stays silent.
  if (eng.potentialWarnings.insert({q.nopt, q.projectileZA, q.targetZA}).second)
    eng.rt.Console() << "Warning: potential " << q.nopt << " is not built in; zero potential\n";
}

void SetPotential(ReactionEngine& eng, const OverrideVector& o, float E) {
  // The sets write only some of the words: 2503 assigns no Wd, for instance, so without this reset
  // the surface term of a preceding 4189 would remain.
  eng.potential = PotentialBlock();
  // The set of the channel being set up, whose options BINDEN has stored: the exit channel
  // of a direct reaction takes its own set, not the entrance channel's.
  const std::vector<int>& known = eng.profile.potentials.known;
  if (std::find(known.begin(), known.end(), eng.channel.nopt) == known.end()) return;
  switch (eng.channel.nopt) {
    case 2503:
      OPT2503(eng);
      break;
    case 4189:
      OPT4189(eng);
      break;
    case 6101:
      OPT6101(eng, o, E);
      break;
    case 6107:
      if (eng.profile.potentials.set6107) {
        OPT6107(eng, o);
      } else {
        WarnZeroPotential(eng);
      }
      break;
    // A known number without a set of its own ends here with the cleared block and no message.
    default:
      break;
  }
}

}  // namespace

OverrideVector Overrides(const ParameterChanges& changes) {
  OverrideVector o{};
  const int n = changes.last;
  // The range test on n comes before the record is indexed; an n of 0 means no record, as records
  // count from 1.
  if (changes.fitMode != 0 && n > 0 && n <= ParameterChanges::kRecords &&
      changes.records[static_cast<std::size_t>(n)].applied)
    for (int i = 1; i <= ParameterChanges::kValues; ++i)
      o[static_cast<std::size_t>(i)] = changes.Value(n, i);
  return o;
}

OverrideVector Overrides(const FitState& fit, int ifit) {
  OverrideVector o{};
  const int n = fit.lastSet;
  if (ifit != 0 && n > 0 && n <= FitState::kSets && fit.present[static_cast<std::size_t>(n)]) {
    const std::vector<float>& set = fit.data[static_cast<std::size_t>(n)];
    // Copying starts at element 0, so element i of the set becomes override i without a shift.
    std::copy(set.begin(), set.end(), o.begin());
  }
  return o;
}

void OPTSET(ReactionEngine& eng, float E) {
  SetPotential(eng, Overrides(eng.fit, eng.run.ifit), E);
}

void OPTSET(ReactionEngine& eng, const ParameterChanges& changes, float E) {
  SetPotential(eng, Overrides(changes), E);
}

void OPT2503(ReactionEngine& eng) {
  PotentialBlock& p = eng.potential;
  p.Vv = 51.3f;
  p.rvv = 1.325f;
  p.avv = 0.5f;
  p.Vsor = 9.65f;
  p.rsor = 1.325f;
  p.asor = 0.5f;
  p.rcou = 1.25f;
}

void OPT4189(ReactionEngine& eng) {
  PotentialBlock& p = eng.potential;
  p.Vv = 57.32f;
  p.rvv = 1.25f;
  p.avv = 0.425f;
  p.Wd = 7.7f;
  p.rwd = 1.207f;
  p.awd = 0.254f;
  p.rcou = 1.25f;
}

void OPT6101(ReactionEngine& eng, const OverrideVector& o, float E) {
  const PotentialRules& rules = eng.profile.potentials;
  const bool own = rules.set6101 == Set6101::OpticalEngine;
  PotentialBlock& p = eng.potential;
  Fill(p, own ? std::span<const Word>(kOwnSet6101) : std::span<const Word>(kSet6101), o);
  const int Z = static_cast<int>(eng.channel.Z2);
  const int A = static_cast<int>(eng.channel.A);
  // Carbon-12 keeps the energy-independent table just filled; oxygen-16 replaces some of its
  // words, and other targets either keep the table or stop the run.
  if (Z == 6 && A == 12) return;
  if (Z == 8 && A == 16) {
    FillLinear(p,
               own ? std::span<const Linear>(kOwnOxygen6101) : std::span<const Linear>(kOxygen6101),
               o, E);
    return;
  }
  if (rules.only6101Targets) Stop6101Target(Z, A);
}

void OPT6107(ReactionEngine& eng, const OverrideVector& o) { Fill(eng.potential, kSet6107, o); }

void Stop6101Target(int Z, int A) {
  throw engine::EngineStop({engine::ListWrite({"izt=", Z, "  iat=", A})});
}

void AddLaterPotentials(ReactionProfile& profile) {
  // The lambda captures nothing and reads the changes from the engine passed in, so each call sees
  // the parameter changes current at that moment.
  profile.strategies.opticalPotential = [](ReactionEngine& eng, float E) {
    OPTSET(eng, eng.fit.changes, E);
  };
}

}  // namespace reaction
