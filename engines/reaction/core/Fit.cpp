/*
 * Turns a parameter vector into one evaluation of the objective. FITFUN picks the point, either x
 * itself or a trial point that STEPPAR builds in the workspace, and hands it to CALCHI2. That
 * routine writes the values into the fit state through the main entry list and then the second
 * one, and only afterwards starts the resonance sums or the DWBA driver, so that they run with the
 * new values. In fit mode the deviations held in the fit state are then squared and summed.
 */
#include "engines/reaction/core/Fit.h"

#include <algorithm>

#include "engines/reaction/core/ResonanceSum.h"
#include "engines/reaction/core/RunData.h"

namespace reaction {

namespace {
constexpr int kHi2Unit = 19;
constexpr const char* kHi2Format = "(5X,'Total Hi2=',1P,D12.4,'  npoint=',I4)";
constexpr int kModelBlock = 2048;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Places are 1-based: a = 2, c = 3 gives 2048 + 3 = 2051. The product is formed in long long so
// that a large a cannot wrap. Only the final index is checked, so a c above 2048 reaches into the
// next block.
void ModelValue(FitState& fit, int a, int c, float x) {
  const long long index = static_cast<long long>(a - 1) * kModelBlock + c;
  if (index >= 1 && index <= FitState::kModelTable) fit.model[static_cast<std::size_t>(index)] = x;
}

// A set or place out of range changes nothing, not even the present flag. With last false the set
// is stored without becoming lastSet.
void DataValue(FitState& fit, int set, int c, float x, bool last) {
  if (!InRange(set, 1, FitState::kSets) || !InRange(c, 1, FitState::kSetValues)) return;
  fit.data[static_cast<std::size_t>(set)][static_cast<std::size_t>(c)] = x;
  fit.present[static_cast<std::size_t>(set)] = true;
  if (last) fit.lastSet = set;
}

// nrecorded is the highest position used, not a count: recording positions 2 and 5 leaves it at 5.
void Record(FitState& fit, int position, const FitState::Entry& e) {
  if (!InRange(position, 1, FitState::kParameters)) return;
  fit.recorded[static_cast<std::size_t>(position)] = e;
  fit.nrecorded = std::max(fit.nrecorded, position);
}

// One entry of the parameter list with value x at vector position i.
void Apply(ReactionEngine& eng, int i, const FitState::Entry& e, double xd) {
  FitState& fit = eng.fit;
  const auto x = static_cast<float>(xd);
  switch (e.code) {
    case 1:  // through an index table that no input fills: addresses nothing
    case 3:
      break;
    case 4:
      DataValue(fit, e.a, e.c, x, true);
      break;
    case 5:
      fit.scalar = x;
      break;
    case 86:
    case 87:
    case 88:
    case 89:
    case 96:
    case 98:
      Record(fit, i, e);
      if (InRange(i, 1, FitState::kParameters))
        fit.stagedByPosition[static_cast<std::size_t>(i)] = x;
      break;
    case 91:
    case 94:
    case 95:
      Record(fit, i, e);
      if (InRange(e.c, 1, FitState::kSetValues)) fit.stagedByC[static_cast<std::size_t>(e.c)] = x;
      break;
    case 97:
      Record(fit, i, e);
      if (e.a == 3 && InRange(e.c, 1, FitState::kSetValues))
        fit.stagedByC[static_cast<std::size_t>(e.c)] = x;
      else if (InRange(e.a, 1, 5) && e.a != 3)
        fit.stagedByA[static_cast<std::size_t>(e.a)] = x;
      break;
    case 99:
      Record(fit, i, e);
      // The mark 99 survives because DataValue is called with false and so does not put the set
      // number over it.
      fit.lastSet = 99;
      DataValue(fit, e.a, e.c, x, false);
      break;
    default:  // code 2 and every other code
      if (e.b == 1) {
        // Through two index tables that no input fills: addresses nothing; the sign
        // flag records a value that is not positive.
        if (InRange(i, 1, FitState::kParameters))
          fit.nonPositive[static_cast<std::size_t>(i)] = !(x > 0.0f);
      } else {
        ModelValue(fit, e.a, e.c, x);
      }
      break;
  }
}

// One entry with the later builds' codes: code 4 changes word c of potential set a
// (the set becomes the last changed record); every other code is recorded with its
// value for the sums, which take up 85 (background) and 86 to 89 (level data).
void ApplyLater(ReactionEngine& eng, int i, const FitState::Entry& e, double xd) {
  FitState& fit = eng.fit;
  const auto x = static_cast<float>(xd);
  if (e.code == 4) {
    ParameterChanges& ch = fit.changes;
    if (!InRange(e.a, 1, ParameterChanges::kRecords) || !InRange(e.c, 1, ParameterChanges::kValues))
      return;
    ch.Value(e.a, e.c) = x;
    ch.records[static_cast<std::size_t>(e.a)] = {e.code, e.a, e.b, e.c, true};
    ch.last = e.a;
    ch.count = std::max(ch.count, e.a);
    return;
  }
  Record(fit, i, e);
  if (InRange(i, 1, FitState::kParameters)) fit.stagedByPosition[static_cast<std::size_t>(i)] = x;
}

void ApplySecond(ReactionEngine& eng, const FitState::SecondEntry& s, const double* x, int n) {
  if (!InRange(s.position, 1, n)) return;
  const double v = x[s.position - 1];
  const FitState::Entry& e = s.e;
  if (eng.profile.resonance.laterObjective) {
    ApplyLater(eng, s.position, e, v);
    return;
  }
  // Codes act differently here than in the main list: 4 leaves lastSet alone, 6 does nothing, and
  // the rest, 86 or 99 included, go on as code 2, so they reach the model table or, with b = 1,
  // the sign flags.
  switch (e.code) {
    case 1:
    case 3:
    case 5:
      Apply(eng, s.position, e, v);
      break;
    case 4:
      DataValue(eng.fit, e.a, e.c, static_cast<float>(v), false);
      break;
    case 6:
      break;
    default:
      Apply(eng, s.position, FitState::Entry{2, e.a, e.b, e.c}, v);
      break;
  }
}
}  // namespace

void CALCHI2(ReactionEngine& eng, int n, int /*m*/, const double* x, double* /*fvec*/, double& f) {
  FitState& fit = eng.fit;
  RunData& run = eng.run;
  // The later build's deviation list belongs to sums it does not contain: it is empty.
  if (eng.profile.resonance.laterObjective) fit.deviations.clear();
  fit.changes.fitMode = run.ifit;
  // Without this clearing, changes from the previous point would stay in force where the new one
  // sets nothing. The model table and the staged values are not cleared.
  if (run.ifit != 0) {
    fit.changes.Clear();
    fit.nrecorded = 0;
    std::fill(fit.recorded.begin(), fit.recorded.end(), FitState::Entry{});
    fit.lastSet = 0;
    std::fill(fit.present.begin(), fit.present.end(), false);
    for (auto& set : fit.data) std::fill(set.begin(), set.end(), 0.0f);
  }
  int iprnt = run.iprnt;
  // FITFUN raises the counter after this call, so the first evaluation of a fit still prints and
  // later ones do not.
  if (run.ifit > 0 && run.objectiveCalls > 0) iprnt = 0;

  if (run.ifit == -2 || run.ifit > 0) {
    const bool later = eng.profile.resonance.laterObjective;
    for (int i = 1; i <= std::min(n, FitState::kParameters); ++i)
      (later ? ApplyLater : Apply)(eng, i, fit.params[static_cast<std::size_t>(i)], x[i - 1]);
    for (const auto& s : fit.second) ApplySecond(eng, s, x, n);
  }

  ResonanceState& rs = eng.resonance;
  rs.resonanceSum = false;
  // optical-engine's objective runs its sums whatever the direct-level count.
  if (run.nsel != 0 || eng.profile.resonance.elasticSums) {
    rs.sigma.assign(static_cast<std::size_t>(eng.profile.limits.reactions) + 1,
                    std::vector<float>(static_cast<std::size_t>(eng.profile.limits.energies) + 1));
    rs.resonanceSum = true;
    CALCSUM(eng, iprnt);
  } else if (run.idwba != 0) {
    if (!eng.profile.strategies.dwbaDriver) {
      // A later build ends its run normally before a step it does not have yet.
      if (eng.profile.deck.missingStepEndsRun) throw engine::EngineEnd();
      throw engine::EngineStop(
          {"", "", "Stop in CALCHI2 because the DWBA calculation is not part of this build"});
    }
    run.iprnt = iprnt;
    eng.profile.strategies.dwbaDriver(eng);
  }
  if (run.ifit == 0) return;

  f = 0.0;
  for (float d : fit.deviations) f += static_cast<double>(d) * d;
  // A parameter on or outside its limits replaces the sum by 1E27: with limits 0 and 1, x = 1
  // already counts as outside. The negated test catches a NaN too, and a position without stored
  // limits is not tested.
  if (fit.bounds && run.ifit != -2) {
    for (int i = 1; i <= n; ++i) {
      const auto xi = static_cast<double>(static_cast<float>(x[i - 1]));
      const auto ui = static_cast<std::size_t>(i);
      if (ui < fit.lower.size() && ui < fit.upper.size() &&
          !(xi > fit.lower[ui] && xi < fit.upper[ui])) {
        f = static_cast<double>(1.0E27f);
        break;
      }
    }
  }
  if (run.ifit < 0) {
    const engine::OutList line = {f, static_cast<int>(fit.deviations.size())};
    eng.rt.Write(engine::kConsole, kHi2Format, line);
    eng.rt.Write(kHi2Unit, kHi2Format, line);
    eng.rt.Write(engine::kDefaultUnit, kHi2Format, line);
    fit.derivativeOrder = 0;
  }
}

void STEPPAR(ReactionEngine& eng, int n, int /*m*/, const double* x, double* /*fvec*/, double* w,
             double& /*f*/) {
  const int p = eng.fit.directionOffset, q = eng.fit.stride;
  // With p = 1, q = 4 and i = 1 this is w[8] = w[0] * x[0] + w[4]. Direction, base point and trial
  // point lie q places apart, so q must be at least n or they overlap.
  for (int i = 1; i <= n; ++i) w[p + 2 * q + i - 2] = w[p + i - 2] * x[i - 1] + w[p + q + i - 2];
}

void FITFUN(ReactionEngine& eng, int /*iflag0*/, int n, int m, double* x, double* fvec, double* w,
            double& f) {
  FitState& fit = eng.fit;
  double* point = x;
  if (fit.stepping) {
    STEPPAR(eng, n, m, x, fvec, w, f);
    point = w + (fit.directionOffset + 2 * fit.stride - 1);
  }
  CALCHI2(eng, n, m, point, fvec, f);
  ++eng.run.objectiveCalls;
  // When stepping, point is the very area STEPPAR writes, which works because each element is read
  // before it is replaced.
  if (fit.derivativeOrder > 1) STEPPAR(eng, n, m, point, fvec, w, f);
}

// The one-place workspace has no room for three separate vectors, so this call relies on stepping
// being off.
void EvaluateObjective(ReactionEngine& eng) {
  double x[1] = {0.0}, fvec[1] = {0.0}, w[1] = {0.0}, f = 0.0;
  eng.fit.params[1] = FitState::Entry{};
  FITFUN(eng, 1, 1, 1, x, fvec, w, f);
}

}  // namespace reaction
