/*
 * Computes differential cross-sections by adding resonance amplitudes of the level records to
 * direct amplitudes and squaring the sum at the reaction angles. CALCSUM takes groups of reactions
 * and energy blocks; SetSizes fixes the strides, MATIDX files the DWBA part in rs.direct, ANGCOEF
 * adds the resonance part to rs.total, and RESFUNE turns the total into rs.sigma. ElasticSums
 * follows the same path with optical-model and Coulomb amplitudes. The steps share the packed
 * layout of ResonanceState::Index, so multiplicities, block and strides must be set before an
 * amplitude is touched. Results go to one result file that is rewound for each table.
 */
#include "engines/reaction/core/ResonanceSum.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/LevelRecords.h"
#include "engines/reaction/core/RunData.h"

namespace reaction {

namespace {
constexpr int kResultUnit = 77;
constexpr const char* kResultFormat = "(F11.4,2(1P,E11.4))";
// In MeV, applied to level excitation energies by Within.
constexpr float kGroupTolerance = 0.00001f;
constexpr double kTinyPart = 1e-60;
constexpr double kTinySquare = 1e-35;
constexpr double kZeroSine = 1e-35;  // |sin(theta/2)| at or below: no Coulomb amplitude
constexpr const char* kElasticResultFormat = "(2F12.4)";
constexpr int kSmallRemainder = 10;

// Ejectile multiplicity 2sb+1: alpha 1, deuteron 3, any other ejectile 2.
int EjectileMultiplicity(int za) {
  // The code reads as 1000 Z + A. Callers derive 2sb as the result minus 1, so the three cases
  // give 2sb = 0, 2 and 1.
  if (za == 2004) return 1;
  if (za == 1002) return 3;
  return 2;
}

// Staged fit values of codes 87 to 89 into the level data.
void ApplyRecorded(ReactionEngine& eng) {
  const FitState& fit = eng.fit;
  LevelTables& t = eng.levels;
  for (int i = 1; i <= fit.nrecorded; ++i) {
    const FitState::Entry& e = fit.recorded[static_cast<std::size_t>(i)];
    const float v = fit.stagedByPosition[static_cast<std::size_t>(i)];
    // Indices outside the tables are passed over without a message, so a staged value can never
    // write past the level or pair arrays.
    const bool level = e.a >= 1 && e.a <= LevelTables::kLevels;
    const bool value = e.c >= 1 && e.c <= LevelTables::kPairValues;
    LevelTables::Level* lv = level ? &t.level[static_cast<std::size_t>(e.a)] : nullptr;
    switch (e.code) {
      case 87:
        // c is the flat 1-based position in the pair list, 7 (n - 1) + v. For example c = 10 is
        // value 3, the width, of pair 2.
        if (level && value && e.b >= 1 && e.b <= LevelTables::kExitChannels)
          t.pairs[static_cast<std::size_t>(e.a)][static_cast<std::size_t>(e.b)]
                 [static_cast<std::size_t>(e.c)] = v;
        break;
      case 88:
        // Slot 0 is the entrance channel, so b plays no part in this code.
        if (level && value)
          t.pairs[static_cast<std::size_t>(e.a)][0][static_cast<std::size_t>(e.c)] = v;
        break;
      case 89:  // the energies and widths of the level record; E2, Gamma2 only two-pole
        if (!level) break;
        if (e.c == 1) lv->Er = v;
        if (e.c == 2) lv->Gamma = v;
        if (e.c == 3) lv->E2 = v;
        if (e.c == 4) lv->Gamma2 = v;
        break;
      default:  // 86 sets a table of the DWBA input, which owns it
        break;
    }
  }
}

// Staged fit values of code 85: coefficient c of the background of direct level b.
void ApplyBackgroundCodes(ReactionEngine& eng) {
  const FitState& fit = eng.fit;
  for (int i = 1; i <= fit.nrecorded; ++i) {
    const FitState::Entry& e = fit.recorded[static_cast<std::size_t>(i)];
    // b picks the direct level and c the coefficient that Background reads as B[c]. Other codes
    // share the recorded list and are skipped here; i still counts them, because the staged values
    // are filed by list position.
    if (e.code != 85 || e.b < 1 || e.b > eng.profile.limits.selections || e.c < 1 ||
        e.c > LevelSelection::kBackground)
      continue;
    eng.run.selections[static_cast<std::size_t>(e.b)].background[static_cast<std::size_t>(e.c)] =
        fit.stagedByPosition[static_cast<std::size_t>(i)];
  }
}

bool Within(float a, float b, bool strict) {
  // The strict form matches a reaction to a direct level, the inclusive one gathers a group, so a
  // difference of exactly the tolerance joins a group but finds no direct level.
  const float d = std::fabs(a - b);
  return strict ? d < kGroupTolerance : d <= kGroupTolerance;
}

// Every reaction of the list with r's projectile, target and level energy (within
// 0.00001 MeV, inclusive), r included, in list order; each is marked done.
std::vector<int> Group(ReactionEngine& eng, ReactionRecord& r) {
  std::vector<int> group;
  for (int g : eng.run.reaction) {
    ReactionRecord& m = eng.run.reactions[static_cast<std::size_t>(g)];
    // The result does not depend on the done marks, so calling this again for the next energy
    // block gives the same members in the same order. The marks are what makes CALCSUM's outer
    // loop pass over the other members later.
    if (m.Projectile() == r.Projectile() && m.Target() == r.Target() && Within(m.ex, r.ex, false)) {
      group.push_back(g);
      eng.resonance.done[static_cast<std::size_t>(g)] = true;
    }
  }
  return group;
}

// A build without the DWBA amplitudes of the sums.
[[noreturn]] void MissingDwbaAmplitudes(const ReactionEngine& eng) {
  // Both ways out are exceptions, so a caller needs no code for a return: the first ends the run
  // normally, the second is a stop with a message.
  if (eng.profile.deck.missingStepEndsRun) throw engine::EngineEnd();
  throw engine::EngineStop(
      {"", "", "Stop in CALCSUM because the DWBA amplitudes are not part of this build"});
}

// The result table of every group member, rewinding the result file before each.
void WriteTables(ReactionEngine& eng, const std::vector<int>& group, int& ncount) {
  ResonanceState& rs = eng.resonance;
  const RunData& run = eng.run;
  for (int g : group) {
    eng.rt.Rewind(kResultUnit);
    // The rewind gives up the table written before, so its reaction is noted as lost; 0 means none
    // has been written yet. A group of reactions 3 and 7 ends with 3 in the list and 7 in the
    // file.
    if (rs.resultReaction != 0) rs.lostTables.push_back(rs.resultReaction);
    rs.resultReaction = g;
    const auto& energies = run.energiesByReaction[static_cast<std::size_t>(g)];
    const auto& sigma = rs.sigma[static_cast<std::size_t>(g)];
    for (int i = 1; i <= run.nener; ++i)
      eng.rt.Write(kResultUnit, kResultFormat,
                   {energies[static_cast<std::size_t>(i)], sigma[static_cast<std::size_t>(i)]});
    ++ncount;
  }
}
}  // namespace

int BlockSize(int nen, int start) {
  // Without a starting size the whole grid is one block.
  if (start <= 0) return std::max(nen, 0);
  int nb = start;
  while (nb > 1 && nen % nb >= kSmallRemainder) --nb;
  // The size shrinks until the last, partial block would hold fewer than kSmallRemainder energies.
  // With 100 energies and a start of 40 the remainders run 20, 22, 24 and so on up to 32 at size
  // 34, then 1 at size 33, which is returned. The loop ends at the latest at size 10, where no
  // remainder can reach the bound.
  return nb;
}

std::vector<EnergyBlock> EnergyBlocks(int nen, int start) {
  const int nb = BlockSize(nen, start);
  // 100 energies in blocks of 33 give 1-33, 34-66, 67-99 and 100-100. When the size divides the
  // grid exactly, the extra block is empty, with first = last + 1; an empty grid likewise gives
  // the single block 1-0. Users must therefore accept a block of no energies, as CALCSUM does by
  // clamping its length to 0.
  const int count = nb >= nen ? 1 : nen / nb + 1;
  std::vector<EnergyBlock> blocks(static_cast<std::size_t>(count));
  for (int b = 0; b < count; ++b)
    blocks[static_cast<std::size_t>(b)] = {b * nb + 1, std::min((b + 1) * nb, nen)};
  return blocks;
}

float Background(const LevelSelection& level, float E, float theta) {
  const auto& B = level.background;
  const float v =
      B[1] * (1.0f + B[2] * E + B[3] * E * E) * (1.0f + B[4] * theta + B[5] * theta * theta);
  // The background is added to a cross-section, so a negative polynomial counts as 0. With B1 = 2,
  // B2 = 0.1, the other coefficients 0 and E = 5 the value is 2 x 1.5 = 3.
  return v > 0.0f ? v : 0.0f;
}

namespace {
// Strides and sizes of the packed arrays for the current block and direct level, for a
// group of `members` reactions; the packed array beyond its capacity ends the run.
void SetSizes(ReactionEngine& eng, long long members) {
  ResonanceState& rs = eng.resonance;
  const ResonanceRules& rules = eng.profile.resonance;
  // Strides count doubles, with two per complex value and energy running fastest, then l', mI, ms,
  // mb and mB. For 100 energies, 20 waves, iMult 1, sMult 2, sbMult 1 and jbMult 3 they are 200,
  // 4000, 4000, 8000 and 8000, and the array holds 24000 values. Each stride builds on the one
  // before, so the order of these lines matters, and a change here must be matched in Index.
  rs.S1 = 2LL * rs.nener;
  rs.S2 = rs.nlwave * rs.S1;
  rs.S3 = rs.iMult * rs.S2;
  rs.S4 = rs.sMult * rs.S3;
  rs.S5 = rs.sbMult * rs.S4;
  rs.amplitudeValues = rs.jbMult * rs.S5;
  // The angular array has the group members in place of the partial waves: the same example with
  // two members gives 2 x 2 x 100 x 2 x 3 = 2400. This number decides in the callers whether
  // amplitudes are computed at all, and RESFUNE tests it again.
  rs.lenmatr = 2LL * rs.sMult * rs.nener * members * rs.jbMult * rs.sbMult * rs.iMult;
  if (rules.amplitudeCapacity > 0 && rs.amplitudeValues > rules.amplitudeCapacity)
    throw engine::EngineStop({"", "",
                              "Stop in CALCSUM because the amplitude array needs " +
                                  std::to_string(rs.amplitudeValues) + " > " +
                                  std::to_string(rules.amplitudeCapacity) + " values"});
}

// Channel 1 as the entrance channel of the sums: its spins and multiplicities.
void LoadEntrance(ReactionEngine& eng) {
  ResonanceState& rs = eng.resonance;
  loadcn(eng, 1, 1);
  const WorkingSet& ch1 = eng.sets.first;
  rs.twoS = ch1.twoS;
  rs.sMult = ch1.twoS + 1;
  rs.twoI = ch1.twoJ;
  rs.iMult = ch1.twoJ + 1;
}

// Sums of the elastic reactions over the whole grid, one direct level after the other:
// the optical-model amplitudes of the channel filed by the optical step, the resonance
// amplitudes with the Coulomb-amplitude switch set, their sum, the cross-sections with
// the Coulomb amplitude, and for each listed reaction (rewinding the result file before
// each) one line "(2F12.4)" per grid energy.
void ElasticSums(ReactionEngine& eng, int& iprnt) {
  RunData& run = eng.run;
  ResonanceState& rs = eng.resonance;
  // iprnt is a reference, so the zero also reaches the caller.
  if (run.objectiveCalls > 1) iprnt = 0;
  rs.coulomb = false;
  rs.nlwave = eng.levels.nlwave;
  LoadEntrance(eng);
  rs.lostTables.clear();
  rs.resultReaction = 0;
  if (rs.sigma.empty())
    rs.sigma.assign(static_cast<std::size_t>(eng.profile.limits.reactions) + 1,
                    std::vector<float>(static_cast<std::size_t>(eng.profile.limits.energies) + 1));
  rs.jfirst = 1;
  rs.jlast = run.nener;
  rs.nener = std::max(run.nener, 0);
  const int nsel = DirectLevelCount(eng);
  int ncount = 0;  // RESFUNE's call counter, which it does not use
  for (int k = 1; k <= nsel; ++k) {
    const LevelSelection& sel = run.selections[static_cast<std::size_t>(k)];
    rs.sbMult = EjectileMultiplicity(sel.ejectile);
    rs.twoSb = rs.sbMult - 1;
    rs.twoJB = sel.twoJ;
    rs.jbMult = sel.twoJ + 1;
    const std::vector<int> list = run.elastic;
    // The final spin and ejectile may change with the direct level, so the strides and both arrays
    // are set up afresh on each pass.
    SetSizes(eng, static_cast<long long>(list.size()));
    const auto length = static_cast<std::size_t>(rs.amplitudeValues);
    // Zeroed before the optical step fills it, so values of the previous direct level cannot
    // remain.
    rs.direct.assign(length, 0.0);
    // Must be set before ANGCOEF and RESFUNE, which both read it: the first then uses the entrance
    // pairs as exit pairs, the second adds the Coulomb amplitude.
    rs.coulomb = true;
    // Beyond the angular work array there is nothing to sum; RESFUNE reports it.
    if (rs.lenmatr <= eng.profile.resonance.leamat) {
      if (!eng.profile.strategies.opticalAmplitudes)
        throw engine::EngineStop(
            {"", "",
             "Stop in CALCSUM because the optical-model amplitudes are not part of this build"});
      eng.profile.strategies.opticalAmplitudes(eng);
      rs.total.assign(length, 0.0);
      ANGCOEF(eng, iprnt, k, rs.jfirst, rs.jlast);
      // Amplitudes are added before squaring, which keeps the interference of the optical and
      // resonance parts. ANGCOEF accumulates into the total, hence the zero fill ahead of it.
      for (std::size_t n = 0; n < length; ++n) rs.total[n] += rs.direct[n];
    }
    if (RESFUNE(eng, ncount, iprnt, k, static_cast<int>(list.size()), list.data(), rs.total.data(),
                rs.jfirst, rs.jlast))
      WriteElasticTables(eng, list);
  }
}
}  // namespace

void WriteElasticTables(ReactionEngine& eng, const std::vector<int>& list) {
  const RunData& run = eng.run;
  ResonanceState& rs = eng.resonance;
  for (int r : list) {
    // Each table replaces the one before, so the file ends with the last reaction of the list.
    eng.rt.Rewind(kResultUnit);
    rs.resultReaction = r;
    const auto& energies = run.energiesByReaction[static_cast<std::size_t>(r)];
    const auto& sigma = rs.sigma[static_cast<std::size_t>(r)];
    for (int j = 1; j <= run.nener; ++j)
      eng.rt.Write(kResultUnit, kElasticResultFormat,
                   {energies[static_cast<std::size_t>(j)], sigma[static_cast<std::size_t>(j)]});
  }
}

void CALCSUM(ReactionEngine& eng, int& iprnt) {
  RunData& run = eng.run;
  ResonanceState& rs = eng.resonance;
  const ResonanceRules& rules = eng.profile.resonance;
  if (rules.elasticSums) {
    ElasticSums(eng, iprnt);
    return;
  }
  // Has to come before ANGCOEF, which reads energies, widths and phases straight from the level
  // tables.
  if (run.ifit != 0 && eng.fit.nrecorded > 0) ApplyRecorded(eng);
  if (run.objectiveCalls > 1) iprnt = 0;

  LoadEntrance(eng);
  // The switch lives in shared state; left on, it would make ANGCOEF ignore the exit channel.
  rs.coulomb = false;
  rs.done.fill(false);
  rs.lostTables.clear();
  rs.resultReaction = 0;
  // Allocated on the first call and kept for later ones; RESFUNE overwrites the entries of the
  // reactions and energies it computes.
  if (rs.sigma.empty())
    rs.sigma.assign(static_cast<std::size_t>(eng.profile.limits.reactions) + 1,
                    std::vector<float>(static_cast<std::size_t>(eng.profile.limits.energies) + 1));
  if (run.reaction.empty() || (rules.sumsNeedDwbaSwitch && run.idwba == 0)) return;

  const int nsel = DirectLevelCount(eng);
  // A negative direct-level count leaves out the DWBA energies where the build says so.
  const bool dwba = run.nsel >= 0 || !rules.negativeCountSkipsDwba;
  const std::vector<EnergyBlock> blocks = EnergyBlocks(run.nener, rules.blockSize);
  int ncount = 0;
  std::vector<int> lastGroup;  // the group computed last, whose tables a build may write
  for (int k : run.reaction) {
    if (rs.done[static_cast<std::size_t>(k)]) continue;
    ReactionRecord& r = run.reactions[static_cast<std::size_t>(k)];
    // The sums need both particles to change, so elastic and inelastic reactions are passed over.
    if (r.Ejectile() == r.Projectile() || r.Residual() == r.Target()) continue;
    rs.done[static_cast<std::size_t>(k)] = true;
    int jsel = 0;
    // The first match wins. jsel is more than a selection number: ANGCOEF uses it as the exit
    // channel slot of the pair lists and exit tables.
    for (int j = 1; j <= nsel && jsel == 0; ++j) {
      const LevelSelection& s = run.selections[static_cast<std::size_t>(j)];
      if (s.ejectile == r.Ejectile() && s.residual == r.Residual() && Within(s.ex, r.ex, true))
        jsel = j;
    }
    if (jsel == 0) continue;

    rs.sbMult = EjectileMultiplicity(r.Ejectile());
    rs.twoSb = rs.sbMult - 1;
    rs.twoJB = r.twoJ;
    rs.jbMult = r.twoJ + 1;
    rs.nlwave = eng.levels.nlwave;

    std::vector<int> group;
    bool computed = true;
    for (const EnergyBlock& block : blocks) {
      rs.jfirst = block.first;
      rs.jlast = block.last;
      rs.nener = std::max(block.last - block.first + 1, 0);
      // Must precede SetSizes, since the member count enters the size of the angular work array.
      group = Group(eng, r);
      SetSizes(eng, static_cast<long long>(group.size()));
      int state = 0;
      if (dwba) {
        state = eng.profile.strategies.dwbaState
                    ? eng.profile.strategies.dwbaState(eng, rs.twoJB, r.ex)
                    : 0;
        // Index 0 means that no DWBA state fits the final spin and energy. The run stops instead
        // of giving cross-sections without their direct part.
        if (state == 0)
          throw engine::EngineStop({engine::ListWrite({"Stop in CALCSUM before 3300"})});
        if (!eng.profile.strategies.dwbaEnergy) MissingDwbaAmplitudes(eng);
      }
      // Beyond the angular work array there is nothing to sum; RESFUNE reports it.
      if (rs.lenmatr <= rules.leamat) {
        const auto length = static_cast<std::size_t>(rs.amplitudeValues);
        rs.direct.assign(length, 0.0);
        rs.total.assign(length, 0.0);
        if (dwba) {
          for (int j = block.first; j <= block.last; ++j) {
            // The store holds one energy at a time, so MATIDX copies it to its place in the block
            // before the next energy is asked for. For a block 34-66, grid energy 36 goes to
            // position 3.
            rs.dwbaStore =
                eng.profile.strategies.dwbaEnergy(eng, run.E[static_cast<std::size_t>(j)], state);
            MATIDX(eng, j - block.first + 1);
          }
        }
        ANGCOEF(eng, iprnt, jsel, block.first, block.last);
        if (dwba)
          for (std::size_t n = 0; n < length; ++n) rs.total[n] += rs.direct[n];
      }
      // Called even when the amplitudes were left out above: it then reports the size and returns
      // false before reading the total. The group gets neither background nor table.
      if (!RESFUNE(eng, ncount, iprnt, jsel, static_cast<int>(group.size()), group.data(),
                   rs.total.data(), block.first, block.last)) {
        computed = false;
        break;
      }
    }
    if (!computed) continue;

    const LevelSelection& sel = run.selections[static_cast<std::size_t>(jsel)];
    // Done after the block loop because it runs over the whole grid, and on the cross-section, so
    // it does not interfere with the amplitudes. sel is a reference and thus sees the coefficients
    // that ApplyBackgroundCodes has just stored.
    if (rules.background && sel.backgroundFlag != 0) {
      if (run.ifit != 0) ApplyBackgroundCodes(eng);
      for (int g : group) {
        const float theta = run.reactions[static_cast<std::size_t>(g)].angle;
        auto& sigma = rs.sigma[static_cast<std::size_t>(g)];
        for (int j = 1; j <= run.nener; ++j)
          sigma[static_cast<std::size_t>(j)] +=
              Background(sel, run.E[static_cast<std::size_t>(j)], theta);
      }
    }
    if (rules.resultTables == ResultTables::LastGroupAlways) {
      // The tables of an earlier group are never written.
      rs.lostTables.insert(rs.lostTables.end(), lastGroup.begin(), lastGroup.end());
      lastGroup = group;
    } else if (!rules.tablesNeedOutputSwitch || iprnt >= 1) {
      WriteTables(eng, group, ncount);
    }
  }
  // Runs after the outer loop because only then is it known which group was the last. WriteTables
  // itself adds all members but the final one to the lost tables.
  if (!lastGroup.empty()) WriteTables(eng, lastGroup, ncount);

  if (!rs.lostTables.empty()) {
    std::string line = " Result file holds reaction " + std::to_string(rs.resultReaction) +
                       " only; tables not kept of reactions";
    for (int g : rs.lostTables) line += " " + std::to_string(g);
    eng.rt.Console() << line << '\n';
  }
}

void ANGCOEF(ReactionEngine& eng, int /*iprnt*/, int jsel, int jfirst, int jlast) {
  const LevelTables& t = eng.levels;
  ResonanceState& rs = eng.resonance;
  const LogFactorials& F = eng.faclog;
  const bool twoPoles = eng.profile.resonance.twoPoleLevels;
  // With k in 1/fm, 1/(2k) is a length in fm, and sqrt(10) turns fm into sqrt(mb), as 1 fm^2 is 10
  // mb. The squared amplitudes are thus in mb.
  const double c0 = std::sqrt(10.0) / 2.0;
  const int nE = jlast - jfirst + 1;
  const LevelTables::ExitTables& out = t.exit[static_cast<std::size_t>(jsel)];
  // Without level records there are no channel tables and no resonance amplitude.
  if (nE <= 0 || out.k.size() <= static_cast<std::size_t>(jlast) ||
      t.ex.size() <= static_cast<std::size_t>(jlast))
    return;
  std::vector<double> re(static_cast<std::size_t>(nE) + 1), im(re.size());
  // With the Coulomb-amplitude switch the exit channel is the entrance channel: its
  // pairs are the entrance pairs without phases of their own, no energy is closed and
  // the Coulomb phases cancel.
  const bool elastic = rs.coulomb;
  // Adds beta a e^{i phi} / (d + i h) of one pole at every open energy of the block.
  const auto pole = [&](double a, double E, double h, double phase0, int l, int lo) {
    if (a == 0.0) return;
    for (int e = 1; e <= nE; ++e) {
      const auto j = static_cast<std::size_t>(jfirst + e - 1);
      // A closed exit channel has no positive wave number and contributes nothing at that energy.
      if (!elastic && !(out.k[j] > 0.0)) continue;
      const double phi = elastic ? phase0
                                 : t.coulomb[j][static_cast<std::size_t>(l)] -
                                       out.coulomb[j][static_cast<std::size_t>(lo)] + phase0;
      const double d = t.ex[j] - E;
      // Multiplying e^{i phi} / (d + i h) by (d - i h) above and below gives the two sums that
      // follow. On resonance, with d = 0, phi = 0 and h = 0.05, the factor is 1 / (0.05 i) = -20
      // i.
      const double scale = c0 * a / t.k[j] / (d * d + h * h);
      re[static_cast<std::size_t>(e)] += scale * (d * std::cos(phi) + h * std::sin(phi));
      im[static_cast<std::size_t>(e)] += scale * (d * std::sin(phi) - h * std::cos(phi));
    }
  };

  for (int lev = 1; lev <= t.nlev; ++lev) {
    const LevelTables::Level& L = t.level[static_cast<std::size_t>(lev)];
    // An exit pair's phase W7 of 0 stands for the next level's energy (the last
    // level's own plus 0.5).
    const double next = lev < t.nlev
                            ? static_cast<double>(t.level[static_cast<std::size_t>(lev) + 1].Er)
                            : static_cast<double>(L.Er) + 0.5;
    // Both values must be positive; a level with just one of them set is treated as having one
    // pole.
    const bool second = twoPoles && L.E2 > 0.0f && L.Gamma2 > 0.0f;
    const auto& in = t.pairs[static_cast<std::size_t>(lev)][0];
    const int nExit =
        elastic ? L.entrancePairs
                : t.exitPairs[static_cast<std::size_t>(lev)][static_cast<std::size_t>(jsel)];
    const auto& ex =
        elastic ? in : t.pairs[static_cast<std::size_t>(lev)][static_cast<std::size_t>(jsel)];
    const auto W = [](const LevelTables::PairValues& v, int pair, int w) {
      return v[static_cast<std::size_t>(7 * (pair - 1) + w)];
    };
    for (int q = 1; q <= nExit; ++q) {
      // The pair lists store 2l and 2j as floats, while the Clebsch-Gordan calls need doubled
      // integers. Negative widths count as 0, which keeps the square root of the width product
      // real.
      const int l2o = static_cast<int>(W(ex, q, 1));
      const int j2o = static_cast<int>(W(ex, q, 2));
      const double Go = std::max(0.0f, W(ex, q, 3)), po = elastic ? 0.0 : W(ex, q, 4);
      const double Go2 = std::max(0.0f, W(ex, q, 5)), po2 = W(ex, q, 6);
      const double phix = !twoPoles ? 0.0 : W(ex, q, 7) == 0.0f ? next : W(ex, q, 7);
      const int lo = l2o / 2;
      for (int p = 1; p <= L.entrancePairs; ++p) {
        const int l2 = static_cast<int>(W(in, p, 1));
        const int j2 = static_cast<int>(W(in, p, 2));
        const double G = std::max(0.0f, W(in, p, 3)), ph = W(in, p, 4);
        const double G2 = std::max(0.0f, W(in, p, 5)), ph2 = W(in, p, 6);
        // The energy dependence belongs to the pair (p, q) and is the same for all spin
        // projections, so it is computed once here and merely scaled by w in the loops below.
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        pole(std::sqrt(G * Go), L.Er, L.Gamma / 2.0, ph - po + phix, l2 / 2, lo);
        if (second) pole(std::sqrt(Go2 * G2), L.E2, L.Gamma2 / 2.0, ph2 - po2 + phix, l2 / 2, lo);

        for (int mB = 1; mB <= rs.jbMult; ++mB) {
          // Projections are doubled and run downwards from the highest: twoJB = 4 gives 4, 2, 0,
          // -2, -4. RESFUNE recomputes them from the same indices, so both must keep this order.
          const int tmB = rs.twoJB - 2 * (mB - 1);
          for (int ms = 1; ms <= rs.sMult; ++ms) {
            const int tms = rs.twoS - 2 * (ms - 1);
            if (std::abs(tms) > j2) continue;
            for (int mI = 1; mI <= rs.iMult; ++mI) {
              const int tmI = rs.twoI - 2 * (mI - 1);
              // The beam direction is the axis, so the entrance wave has projection 0 and M comes
              // from the two spins alone. Exit projections then follow by subtraction: tmj = M -
              // tmB and tml = tmj - tmb.
              const int M = tms + tmI;
              if (std::abs(M) > L.twoJ) continue;
              const int tmj = M - tmB;
              if (std::abs(tmj) > j2o) continue;
              // The coefficients couple jo with the final spin to J, l' with the ejectile spin to
              // jo, l with the projectile spin to j, and j with the target spin to J. A zero one
              // ends the branch early. A projectile without spin has j = l, so its coefficient is
              // 1.
              const double C1 = CLEBG(F, j2o, rs.twoJB, L.twoJ, tmj, tmB, M);
              if (C1 == 0.0) continue;
              for (int mb = 1; mb <= rs.sbMult; ++mb) {
                const int tmb = rs.twoSb - 2 * (mb - 1);
                const int tml = tmj - tmb;
                if (std::abs(tml) > l2o) continue;
                const double C2 = C1 * CLEBG(F, l2o, rs.twoSb, j2o, tml, tmb, tmj);
                if (C2 == 0.0) continue;
                const double C3 = rs.twoS > 0 ? CLEBG(F, l2, rs.twoS, j2, 0, tms, tms) : 1.0;
                if (C3 == 0.0) continue;
                const double C4 = CLEBG(F, j2, rs.twoI, L.twoJ, tms, tmI, M);
                const double w = C4 * C3 * std::sqrt(l2 + 1.0) * C2;
                if (w == 0.0) continue;
                const auto base = static_cast<std::size_t>(rs.Index(1, lo, mI, ms, mb, mB));
                // Points at the first energy of this substate; e then steps through real and
                // imaginary parts in pairs. The block given to ANGCOEF must be the one SetSizes
                // used, since 2 nE values have to fill one S1 stride.
                double* a = rs.total.data() + base;
                for (int e = 1; e <= nE; ++e) {
                  a[2 * e - 2] += w * re[static_cast<std::size_t>(e)];
                  a[2 * e - 1] += w * im[static_cast<std::size_t>(e)];
                }
              }
            }
          }
        }
      }
    }
  }
}

void MATIDX(ReactionEngine& eng, int ie) {
  ResonanceState& rs = eng.resonance;
  // Without a store the direct array keeps the zeros it was filled with.
  if (rs.dwbaStore == nullptr) return;
  for (int l = 1; l <= rs.nlwave; ++l)
    for (int ms = 1; ms <= rs.sMult; ++ms)
      for (int mB = 1; mB <= rs.jbMult; ++mB)
        for (int mI = 1; mI <= rs.iMult; ++mI)
          for (int mb = 1; mb <= rs.sbMult; ++mb) {
            // The source has l' fastest and a single energy, the target has energy fastest. With
            // 20 waves, iMult 1, sMult 2 and S3 = 4000, the element l' = 0, ms = 2 and all else 1
            // moves from 40 to 4004 when ie is 3.
            const long long from =
                2LL * ((l - 1) +
                       rs.nlwave *
                           ((mI - 1) +
                            rs.iMult * ((ms - 1) + rs.sMult * ((mb - 1) + rs.sbMult * (mB - 1)))));
            const auto to = static_cast<std::size_t>(rs.Index(ie, l - 1, mI, ms, mb, mB));
            rs.direct[to] = rs.dwbaStore[from];
            rs.direct[to + 1] = rs.dwbaStore[from + 1];
          }
}

bool RESFUNE(ReactionEngine& eng, int& /*ncount*/, int /*iprnt*/, int /*jsel*/, int ngroup,
             const int* group, const double* amp, int jfirst, int jlast) {
  ResonanceState& rs = eng.resonance;
  const ResonanceRules& rules = eng.profile.resonance;
  // The one case that returns false. It is tested before anything reads amp, which may then hold
  // no amplitudes of this group.
  if (rs.lenmatr > rules.leamat) {
    eng.rt.Write(engine::kConsole, "(/,/,'Stop in RESFUNE because LENMATR =',I10,' > LEAMAT=',I10)",
                 {rs.lenmatr, rules.leamat});
    // The later builds stop here, so that no table of zeros stands for a result.
    if (rules.overLimit == WorkspaceAction::Stop) throw engine::EngineStop({});
    return false;
  }
  const int nl = rs.nlwave;
  // The largest projection the four spins allow, capped because m cannot exceed l. Doubled spins
  // 4, 1, 0 and 1 give 3. With no partial waves the cap is -1 and the tables stay empty.
  const int mmax = std::min((rs.twoJB + rs.twoSb + rs.twoI + rs.twoS) / 2, nl - 1);
  const LogFactorials& F = eng.faclog;
  const auto part = [](double v) { return std::fabs(v) < kTinyPart ? 0.0 : v; };
  const double norm = static_cast<double>(rs.sMult) * rs.iMult;
  // Angle-independent factor of each (l, m): sqrt(2l + 1) sqrt((l - m)! / (l + m)!).
  const std::size_t waves = static_cast<std::size_t>(std::max(nl, 0));
  const std::size_t orders = static_cast<std::size_t>(std::max(mmax + 1, 0));
  std::vector<double> P(waves * orders), norms(P.size());
  for (int m = 0; m <= mmax; ++m)
    for (int l = m; l < nl; ++l) {
      // F(n + 1) stands for ln n!, so the ratio is taken in logarithms and large factorials are
      // never formed. For l = 2, m = 1 the result is sqrt(5) sqrt(1/6) = 0.913.
      double c = std::sqrt(2.0 * l + 1.0);
      if (l > 0 && m > 0) c *= std::exp((F(l - m + 1) - F(l + m + 1)) / 2.0);
      norms[static_cast<std::size_t>(l + nl * m)] = c;
    }

  for (int gi = 0; gi < ngroup; ++gi) {
    const int g = group[gi];
    auto& sigma = rs.sigma[static_cast<std::size_t>(g)];
    for (int j = jfirst; j <= jlast; ++j) {
      const int e = j - jfirst + 1;
      const auto& angles = eng.levels.cmAngle;
      const double theta = static_cast<std::size_t>(g) < angles.size()
                               ? angles[static_cast<std::size_t>(g)][static_cast<std::size_t>(j)]
                               : 0.0;
      // Refilled at each energy because the c.m. angle of a reaction changes with it. P must share
      // the l + nl m layout of norms.
      if (nl >= 1) LEGEND(nl - 1, mmax, theta, P.data());  // no partial waves: no terms
      // Coulomb amplitude of the elastic sums at the angle, in sqrt(mb).
      double cr = 0.0, ci = 0.0;
      if (rs.coulomb) {
        const double s = std::sin(theta / RADDEG() / 2.0);
        if (std::fabs(s) > kZeroSine) {
          const auto jj = static_cast<std::size_t>(j);
          const double eta = eng.levels.eta[jj], s2 = s * s;
          // The square of a is the Rutherford cross-section: eta = 1, k = 1 and 90 degrees give s2
          // = 0.5, a = sqrt(10) and 10 mb/sr. The amplitude is -a e^{-i psi}; close to 0 degrees
          // it is left at 0, as the division by s2 would diverge.
          const double a = std::sqrt(10.0) / 2.0 * eta / (eng.levels.k[jj] * s2);
          const double psi = eta * std::log(s2);
          cr = -a * std::cos(psi);
          ci = a * std::sin(psi);
        }
      }
      double sum = 0.0;
      for (int mB = 1; mB <= rs.jbMult; ++mB)
        for (int mb = 1; mb <= rs.sbMult; ++mb)
          for (int ms = 1; ms <= rs.sMult; ++ms)
            for (int mI = 1; mI <= rs.iMult; ++mI) {
              // Twice the projection carried by the outgoing wave, entrance minus exit spins, the
              // same value as tml in ANGCOEF. For 2I = 0, 2s projection 1, 2JB projection 0 and
              // 2sb projection -1 it is 2, so m = 1 and the sign below is -1.
              const int m2 = (rs.twoI - 2 * (mI - 1)) + (rs.twoS - 2 * (ms - 1)) -
                             (rs.twoJB - 2 * (mB - 1)) - (rs.twoSb - 2 * (mb - 1));
              const int m = std::abs(m2) / 2;
              double fr = 0.0, fi = 0.0;
              if (std::abs(m2) <= 2 * nl && m <= mmax) {
                const double sign = m2 > 0 && m % 2 == 1 ? -1.0 : 1.0;
                const auto pos = static_cast<std::size_t>(rs.Index(e, 0, mI, ms, mb, mB));
                // Waves below l = m have no such projection. Partial waves are added as
                // amplitudes, so they interfere.
                for (int l = m; l < nl; ++l) {
                  const auto lm = static_cast<std::size_t>(l + nl * m);
                  const double Y = sign * norms[lm] * P[lm];
                  const std::size_t at = pos + static_cast<std::size_t>(l * rs.S1);
                  fr += part(amp[at]) * Y;
                  fi += part(amp[at + 1]) * Y;
                }
              }
              // On the amplitudes whose final and target projections, and ejectile and
              // projectile projections, stand at the same places of their ranges.
              if (rs.coulomb && mB == mI && mb == ms) {
                fr += cr;
                fi += ci;
              }
              // Squared after the Coulomb part has joined, so that it interferes with the nuclear
              // one. Different spin projections are distinct outcomes and add as squares.
              if (std::fabs(fr) > kTinySquare) sum += fr * fr;
              if (std::fabs(fi) > kTinySquare) sum += fi * fi;
            }
      // Dividing by (2s + 1)(2I + 1) averages over the entrance spins, while the exit spins stay
      // summed.
      sigma[static_cast<std::size_t>(j)] = static_cast<float>(sum / norm);
    }
  }
  return true;
}

}  // namespace reaction
