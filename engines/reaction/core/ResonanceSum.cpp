#include "engines/reaction/core/ResonanceSum.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/RunData.h"

namespace reaction {

namespace {
constexpr int kResultUnit = 77;
constexpr float kGroupTolerance = 0.00001f;
constexpr double kTinyPart = 1e-60;
constexpr double kTinySquare = 1e-35;

// Ejectile multiplicity 2sb+1: alpha 1, deuteron 3, any other ejectile 2.
int EjectileMultiplicity(int za) {
  if (za == 2004) return 1;
  if (za == 1002) return 3;
  return 2;
}

// Staged fit values of codes 86 to 89 into the model.
void ApplyRecorded(ReactionEngine& eng) {
  const FitState& fit = eng.fit;
  LevelTables& t = eng.levels;
  for (int i = 1; i <= fit.nrecorded; ++i) {
    const FitState::Entry& e = fit.recorded[static_cast<std::size_t>(i)];
    const float v = fit.stagedByPosition[static_cast<std::size_t>(i)];
    const bool level = e.a >= 1 && e.a <= LevelTables::kLevels;
    const bool value = e.c >= 1 && e.c <= LevelTables::kPairValues;
    switch (e.code) {
      case 87:
        if (level && value && e.b >= 1 && e.b <= LevelTables::kExitChannels)
          t.pairs[static_cast<std::size_t>(e.a)][static_cast<std::size_t>(e.b)]
                 [static_cast<std::size_t>(e.c)] = v;
        break;
      case 88:
        if (level && value)
          t.pairs[static_cast<std::size_t>(e.a)][0][static_cast<std::size_t>(e.c)] = v;
        break;
      case 89:
        if (level && e.c == 1) t.level[static_cast<std::size_t>(e.a)].Er = v;
        if (level && e.c == 2) t.level[static_cast<std::size_t>(e.a)].Gamma = v;
        break;
      default:  // 86 sets the DWBA level table, which the DWBA input owns
        break;
    }
  }
}

bool Within(float a, float b, bool strict) {
  const float d = std::fabs(a - b);
  return strict ? d < kGroupTolerance : d <= kGroupTolerance;
}
}  // namespace

void CALCSUM(ReactionEngine& eng, int& iprnt) {
  RunData& run = eng.run;
  ResonanceState& rs = eng.resonance;
  if (run.objectiveCalls > 1) iprnt = 0;
  if (run.ifit != 0 && eng.fit.nrecorded > 0) ApplyRecorded(eng);

  loadcn(eng, 1, 1);
  const WorkingSet& ch1 = eng.sets.first;
  rs.twoS = ch1.twoS;
  rs.sMult = ch1.twoS + 1;
  rs.twoI = ch1.twoJ;
  rs.iMult = ch1.twoJ + 1;
  rs.done.fill(false);
  rs.lostTables.clear();
  rs.resultReaction = 0;
  if (rs.sigma.empty())
    rs.sigma.assign(static_cast<std::size_t>(eng.profile.limits.reactions) + 1,
                    std::vector<float>(static_cast<std::size_t>(eng.profile.limits.energies) + 1));
  if (run.reaction.empty() || run.idwba == 0) return;

  int ncount = 0;
  const auto rec = [&](int k) -> ReactionRecord& {
    return run.reactions[static_cast<std::size_t>(k)];
  };
  for (int k : run.reaction) {
    if (rs.done[static_cast<std::size_t>(k)]) continue;
    ReactionRecord& r = rec(k);
    if (r.Ejectile() == r.Projectile() || r.Residual() == r.Target()) continue;
    rs.done[static_cast<std::size_t>(k)] = true;
    int jsel = 0;
    for (int j = 1; j <= run.nsel && jsel == 0; ++j) {
      const LevelSelection& s = run.selections[static_cast<std::size_t>(j)];
      if (s.ejectile == r.Ejectile() && s.residual == r.Residual() && Within(s.ex, r.ex, true))
        jsel = j;
    }
    if (jsel == 0) continue;

    rs.sbMult = EjectileMultiplicity(r.Ejectile());
    rs.twoSb = rs.sbMult - 1;
    rs.twoJB = r.twoJ;
    rs.jbMult = r.twoJ + 1;
    rs.nener = run.nener;
    rs.nlwave = eng.levels.nlwave;

    std::vector<int> group;
    for (int g : run.reaction) {
      ReactionRecord& m = rec(g);
      if (m.Projectile() == r.Projectile() && m.Target() == r.Target() &&
          Within(m.ex, r.ex, false)) {
        group.push_back(g);
        rs.done[static_cast<std::size_t>(g)] = true;
      }
    }
    rs.lenmatr = 2LL * rs.sMult * rs.nener * static_cast<long long>(group.size()) * rs.jbMult *
                 rs.sbMult * rs.iMult;

    const int state = eng.profile.strategies.dwbaState
                          ? eng.profile.strategies.dwbaState(eng, rs.twoJB, r.ex)
                          : 0;
    if (state == 0) throw engine::EngineStop({engine::ListWrite({"Stop in CALCSUM before 3300"})});

    // A group beyond the workspace gets no result; RESFUNE reports it.
    if (rs.lenmatr <= ResonanceState::kLEAMAT) {
      rs.S1 = 2LL * rs.nener;
      rs.S2 = rs.nlwave * rs.S1;
      rs.S3 = rs.iMult * rs.S2;
      rs.S4 = rs.sMult * rs.S3;
      rs.S5 = rs.sbMult * rs.S4;
      const auto length = static_cast<std::size_t>(rs.jbMult * rs.S5);
      rs.direct.assign(length, 0.0);
      rs.total.assign(length, 0.0);
      for (int i = 1; i <= run.nener; ++i) {
        rs.dwbaStore =
            eng.profile.strategies.dwbaEnergy
                ? eng.profile.strategies.dwbaEnergy(eng, run.E[static_cast<std::size_t>(i)], state)
                : nullptr;
        MATIDX(eng, i);
      }
      ANGCOEF(eng, iprnt, jsel);
      for (std::size_t n = 0; n < length; ++n) rs.total[n] += rs.direct[n];
    }
    RESFUNE(eng, ncount, iprnt, jsel, static_cast<int>(group.size()), group.data(),
            rs.total.data());
  }

  if (!rs.lostTables.empty()) {
    std::string line = " Result file holds reaction " + std::to_string(rs.resultReaction) +
                       " only; tables not kept of reactions";
    for (int g : rs.lostTables) line += " " + std::to_string(g);
    eng.rt.Console() << line << '\n';
  }
}

void ANGCOEF(ReactionEngine& eng, int /*iprnt*/, int jsel) {
  const LevelTables& t = eng.levels;
  ResonanceState& rs = eng.resonance;
  const LogFactorials& F = eng.faclog;
  const double c0 = std::sqrt(10.0) / 2.0;
  const int nener = rs.nener;
  const LevelTables::ExitTables& out = t.exit[static_cast<std::size_t>(jsel)];
  // Without level records there are no channel tables and no resonance amplitude.
  if (out.k.size() <= static_cast<std::size_t>(nener) ||
      t.ex.size() <= static_cast<std::size_t>(nener))
    return;
  std::vector<double> re(static_cast<std::size_t>(nener) + 1), im(re.size());

  for (int lev = 1; lev <= t.nlev; ++lev) {
    const LevelTables::Level& L = t.level[static_cast<std::size_t>(lev)];
    const int nExit = t.exitPairs[static_cast<std::size_t>(lev)][static_cast<std::size_t>(jsel)];
    const auto& in = t.pairs[static_cast<std::size_t>(lev)][0];
    const auto& ex = t.pairs[static_cast<std::size_t>(lev)][static_cast<std::size_t>(jsel)];
    const double h = static_cast<double>(L.Gamma) / 2.0;
    for (int np = 1; np <= nExit; ++np) {
      const int b = 7 * (np - 1);
      const int l2o = static_cast<int>(ex[static_cast<std::size_t>(b + 1)]);
      const int j2o = static_cast<int>(ex[static_cast<std::size_t>(b + 2)]);
      const double Go = std::max(0.0f, ex[static_cast<std::size_t>(b + 3)]);
      const double po = ex[static_cast<std::size_t>(b + 4)];
      const int lo = l2o / 2;
      for (int n = 1; n <= L.entrancePairs; ++n) {
        const int a = 7 * (n - 1);
        const int l2 = static_cast<int>(in[static_cast<std::size_t>(a + 1)]);
        const int j2 = static_cast<int>(in[static_cast<std::size_t>(a + 2)]);
        const double G = std::max(0.0f, in[static_cast<std::size_t>(a + 3)]);
        const double p = in[static_cast<std::size_t>(a + 4)];
        const double g = std::sqrt(G * Go);
        for (int i = 1; i <= nener; ++i) {
          const auto ii = static_cast<std::size_t>(i);
          re[ii] = im[ii] = 0.0;
          if (!(out.k[ii] > 0.0)) continue;
          const double phi = t.coulomb[ii][static_cast<std::size_t>(l2 / 2)] -
                             out.coulomb[ii][static_cast<std::size_t>(lo)] + p - po;
          const double x = t.ex[ii] - static_cast<double>(L.Er);
          const double scale = c0 * g / t.k[ii] / (x * x + h * h);
          re[ii] = scale * (x * std::cos(phi) + h * std::sin(phi));
          im[ii] = scale * (x * std::sin(phi) - h * std::cos(phi));
        }
        for (int mB = 1; mB <= rs.jbMult; ++mB) {
          const int tmB = rs.twoJB - 2 * (mB - 1);
          for (int ms = 1; ms <= rs.sMult; ++ms) {
            const int tms = rs.twoS - 2 * (ms - 1);
            if (std::abs(tms) > j2) continue;
            for (int mI = 1; mI <= rs.iMult; ++mI) {
              const int tmI = rs.twoI - 2 * (mI - 1);
              const int M = tms + tmI;
              if (std::abs(M) > L.twoJ) continue;
              const int tmj = M - tmB;
              if (std::abs(tmj) > j2o) continue;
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
                for (int i = 1; i <= nener; ++i) {
                  const auto ii = static_cast<std::size_t>(i);
                  const auto pos = static_cast<std::size_t>(rs.Index(i, lo, mI, ms, mb, mB));
                  rs.total[pos] += w * re[ii];
                  rs.total[pos + 1] += w * im[ii];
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
  if (rs.dwbaStore == nullptr) return;
  for (int l = 1; l <= rs.nlwave; ++l)
    for (int ms = 1; ms <= rs.sMult; ++ms)
      for (int mB = 1; mB <= rs.jbMult; ++mB)
        for (int mI = 1; mI <= rs.iMult; ++mI)
          for (int mb = 1; mb <= rs.sbMult; ++mb) {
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

void RESFUNE(ReactionEngine& eng, int& ncount, int /*iprnt*/, int /*jsel*/, int ngroup,
             const int* group, const double* amp) {
  ResonanceState& rs = eng.resonance;
  RunData& run = eng.run;
  if (rs.lenmatr > ResonanceState::kLEAMAT) {
    eng.rt.Write(engine::kConsole, "(/,/,'Stop in RESFUNE because LENMATR =',I10,' > LEAMAT=',I10)",
                 {rs.lenmatr, ResonanceState::kLEAMAT});
    return;
  }
  const int nl = rs.nlwave;
  const int mmax = std::min((rs.twoJB + rs.twoSb + rs.twoI + rs.twoS) / 2, nl - 1);
  const LogFactorials& F = eng.faclog;
  std::vector<double> P(static_cast<std::size_t>(nl) * static_cast<std::size_t>(mmax + 1));
  const auto part = [](double v) { return std::fabs(v) < kTinyPart ? 0.0 : v; };
  const double norm = static_cast<double>(rs.sMult) * rs.iMult;

  for (int gi = 0; gi < ngroup; ++gi) {
    const int g = group[gi];
    auto& sigma = rs.sigma[static_cast<std::size_t>(g)];
    for (int i = 1; i <= rs.nener; ++i) {
      const auto& angles = eng.levels.cmAngle;
      const double theta = static_cast<std::size_t>(g) < angles.size()
                               ? angles[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)]
                               : 0.0;
      LEGEND(nl - 1, mmax, theta, P.data());
      double sum = 0.0;
      for (int mB = 1; mB <= rs.jbMult; ++mB)
        for (int mb = 1; mb <= rs.sbMult; ++mb)
          for (int ms = 1; ms <= rs.sMult; ++ms)
            for (int mI = 1; mI <= rs.iMult; ++mI) {
              const int m2 = (rs.twoI - 2 * (mI - 1)) + (rs.twoS - 2 * (ms - 1)) -
                             (rs.twoJB - 2 * (mB - 1)) - (rs.twoSb - 2 * (mb - 1));
              if (std::abs(m2) > 2 * nl) continue;
              const int m = std::abs(m2) / 2;
              if (m > mmax) continue;
              double fr = 0.0, fi = 0.0;
              for (int l = m; l < nl; ++l) {
                double Y = std::sqrt(2.0 * l + 1.0) * P[static_cast<std::size_t>(l + nl * m)];
                if (m2 > 0 && m % 2 == 1) Y = -Y;
                if (l > 0 && m > 0) Y *= std::exp((F(l - m + 1) - F(l + m + 1)) / 2.0);
                const auto pos = static_cast<std::size_t>(rs.Index(i, l, mI, ms, mb, mB));
                fr += part(amp[pos]) * Y;
                fi += part(amp[pos + 1]) * Y;
              }
              if (std::fabs(fr) > kTinySquare) sum += fr * fr;
              if (std::fabs(fi) > kTinySquare) sum += fi * fi;
            }
      sigma[static_cast<std::size_t>(i)] = static_cast<float>(sum / norm);
    }
  }

  for (int gi = 0; gi < ngroup; ++gi) {
    const int g = group[gi];
    eng.rt.Rewind(kResultUnit);
    if (rs.resultReaction != 0) rs.lostTables.push_back(rs.resultReaction);
    rs.resultReaction = g;
    for (int i = 1; i <= rs.nener; ++i)
      eng.rt.Write(
          kResultUnit, "(F11.4,2(1P,E11.4))",
          {run.energiesByReaction[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)],
           rs.sigma[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)]});
    ++ncount;
  }
}

}  // namespace reaction
