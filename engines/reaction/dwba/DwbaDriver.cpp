/*
 * Runs the DWBA calculation over the energy grid and supplies single-level amplitudes on request.
 * For an energy, DWENER solves the entrance channel into slot 1; DWCHAN then takes the levels in
 * turn, solves the exit channel into slot 2, scales and recouples the amplitudes into the work
 * area, and has RESUME turn them into cross-sections. Slot 2 and the amplitude area are reused
 * from level to level, so results must be copied out before the next one. In the result tables row
 * 0 is the elastic ratio, row 1 the elastic cross-section and row k + 1 level k.
 */
#include "engines/reaction/dwba/DwbaDriver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/Masses.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaRecords.h"
#include "engines/reaction/optical/OpticalDriver.h"

namespace reaction {

namespace {

constexpr int kLevelUnit = 51;       // ".lv1"; DWBA level k on unit 51 + k
constexpr int kRutherfordUnit = 47;  // ".rut"
constexpr int kIntegralUnit = 49;
constexpr int kOpenedLevels = 9;  // ".lv2" .. ".l10"
constexpr float kLevelTolerance = 0.00001f;

std::size_t Z(long long v) { return static_cast<std::size_t>(v); }
double F(float v) { return static_cast<double>(v); }

// Connects a unit of the driver in the working folder; the file is made anew.
void OpenOutput(ReactionEngine& eng, int unit, const char* extension) {
  eng.rt.Open(unit, OutputFileName(eng, extension), engine::FileStatus::Unknown);
  eng.rt.StartWrite(unit);
}

// Ground state and DWBA levels as the headings of the level files name them.
void LevelHeadings(const DwbaInput& d, IntegralTables& tab) {
  // Entry 1 is the ground state and level k sits at k + 1, hence ndwl + 1 entries, cut to what the
  // tables can hold.
  const int last = std::min(d.ndwl + 1, IntegralTables::kStates - 1);
  for (int I = 1; I <= last; ++I) {
    const DwbaLevel& l = d.levels[Z(I)];
    tab.state[Z(I)] = StateData{l.J, l.parity.substr(0, 1), l.ex};
  }
}

}  // namespace

DwbaRun::DwbaRun(const ReactionEngine& eng)
    : ws(eng),
      work(eng.profile.angular.elasticAmplitudes),
      ecm(Z(eng.profile.limits.energies) + 1, 0.0f) {}

// Returns the factor whose square root scales the amplitudes. Type 4 carries the squared ratio of
// the radial steps: ha = 0.1 and hb = 0.05 multiply the result by 4. With inDouble false the
// default branch rounds c0 and fiv to single precision before multiplying, so its last digits
// differ from the double form.
double DwbaNormalisation(int itype, double c0, float T1, double D, double ha, double hb, double fiv,
                         bool inDouble) {
  switch (itype) {
    case 1:
    case 3:
    case 5:
      return c0;
    case 4:
      return (ha / hb) * (ha / hb) * F(T1) * D * c0;
    default:  // 2 and every other type
      if (inDouble) return c0 * F(T1) * fiv;
      return F(T1 * static_cast<float>(c0) * static_cast<float>(fiv));
  }
}

void CALCDW(ReactionEngine& eng, DwbaRun& run, int iflag) {
  // A flag of 0 or less silences the run; any positive flag gives the run's own print level, not
  // the flag's value.
  const int level = iflag > 0 ? eng.run.iprnt : 0;
  const DwbaInput& d = eng.dwba;
  if (eng.run.nangl > 0) {
    OpenOutput(eng, kLevelUnit, ".lv1");
    OpenOutput(eng, kLevelUnit + 1, ".lv2");
    for (int k = 2; k <= kOpenedLevels; ++k) {
      if (d.ndwl < k) break;
      // The extension number runs one ahead of the level: k = 2 writes .lv3 on unit 53, and k = 9
      // writes .l10 on unit 60, which keeps the extension at three characters.
      const std::string ext = k == kOpenedLevels ? ".l10" : ".lv" + std::to_string(k + 1);
      OpenOutput(eng, kLevelUnit + k, ext.c_str());
    }
    loadcn(eng, 1, 1);
    if (eng.sets.first.projectileZ != 0) OpenOutput(eng, kRutherfordUnit, ".rut");
  }
  // Cleared once before the loop, because each energy fills its own entry ie and INTOUT reads them
  // together at the end.
  run.tables.ClearEnergyTables();
  for (int ie = 1; ie <= eng.run.nener; ++ie) {
    run.ie = ie;
    run.E = eng.run.E[Z(ie)];
    loadcn(eng, 1, 1);
    DWENER(eng, run, level, run.E, 0, 0);
  }
  // DWCHAN leaves with the exit partition loaded last, so the entrance one is loaded again before
  // its names and charge go to INTOUT.
  loadcn(eng, 1, 1);
  const WorkingSet& a = eng.sets.first;
  INTOUT(eng, run.tables, kIntegralUnit, 0, a.projectileZ, a.projectileSymbol, a.targetSymbol,
         a.targetA, 0);
}

// Solves one energy. With ione nonzero only level ilev is treated; otherwise all levels are.
void DWENER(ReactionEngine& eng, DwbaRun& run, int iprint, float E, int ilev, int ione) {
  // Print levels 1 and 2 count as 0 here, so the EXCOUT listings appear from level 3 up.
  const int L = iprint > 2 ? iprint : 0;
  loadcn(eng, 1, 1);
  WorkingSet& a = eng.sets.first;
  DwbaWork& w = run.work;
  IntegralTables& tab = run.tables;
  w.twoSa = a.twoS;
  w.twoSa1 = a.twoS + 1;
  w.twoJA = a.twoJ;
  w.twoJA1 = a.twoJ + 1;
  const int nth = eng.run.nangl;
  if (nth != 0) {
    for (int t = 1; t <= IntegralTables::kAngles; ++t) {
      a.angle(t) = eng.run.angles[Z(t)];
      tab.angle[Z(t)] = eng.run.angles[Z(t)];
    }
    // Only the elastic rows are reset here; DWCHAN overwrites or zeroes the rows of the levels.
    for (auto* v : {&tab.xs[0], &tab.xs[1], &tab.rutherford}) std::fill(v->begin(), v->end(), 0.0f);
  }
  // Keeps the index inside ecm and the energy tables even when run.ie was not set by the energy
  // loop.
  const std::size_t ie = Z(std::clamp(run.ie, 0, eng.profile.limits.energies));
  run.ecm[ie] = a.massFraction * E;
  float sigang = 0;
  SPHOPT(eng, run.ws, L, 4, 1, a.twoS, a.targetParity, a.targetA, a.projectileSymbol,
         a.targetSymbol, nth, a.projectileMass / a.targetMass, a.targetCubeRoot,
         a.projectileCubeRoot, a.irad, a.ispo, E, &a.stepAndAngles[1], sigang);
  const SlotResults& r1 = run.ws.slot[1];
  LevelHeadings(eng.dwba, tab);
  if (nth != 0) {
    // Slot arrays count angles from 0 and the tables from 1, hence t - 1; the bound protects the
    // tables when nth exceeds kAngles.
    for (int t = 1; t <= std::min(nth, IntegralTables::kAngles); ++t) {
      tab.xs[1][Z(t)] = static_cast<float>(r1.sigma()[t - 1]);
      tab.xs[0][Z(t)] = static_cast<float>(r1.ratio()[t - 1]);
      tab.rutherford[Z(t)] = static_cast<float>(r1.rutherford()[t - 1]);
    }
    if (L > 0) {
      EXCOUT(eng, tab, E, run.ecm[ie], 1, 0, 0, 0, nth, a.projectileZ, a.projectileSymbol,
             a.targetSymbol, a.targetA);
    }
  }
  // From here the entrance multiplicity is the one the solved slot reports; DwbaDirectAmplitudes
  // later uses it as a stride through V.
  w.twoSa1 = r1.M;
  tab.shapeElastic[ie] = static_cast<float>(r1.sigse);
  tab.reaction[ie] = static_cast<float>(r1.sigR);
  tab.total[ie] = static_cast<float>(r1.sigtot);
  // Must follow the entrance solution, since DWCHAN takes wave number, energy and radial grid from
  // slot 1.
  DWCHAN(eng, run, L, static_cast<double>(E), ilev, ione);
  if (nth != 0 && L > 0) {
    const WorkingSet& b = eng.sets.second;
    EXCOUT(eng, tab, E, run.ecm[ie], 0, eng.dwba.ndwl, 0, 0, nth, b.projectileZ, b.projectileSymbol,
           b.targetSymbol, b.targetA);
  }
}

void DWCHAN(ReactionEngine& eng, DwbaRun& run, int iprint, double E, int ilev, int ione) {
  const DwbaInput& d = eng.dwba;
  loadcn(eng, 2, 2);
  const WorkingSet& a = eng.sets.first;
  const WorkingSet& b = eng.sets.second;
  DwbaWork& w = run.work;
  IntegralTables& tab = run.tables;
  OpticalWorkspace& ws = run.ws;
  w.twoSb = b.twoS;
  w.twoSb1 = b.twoS + 1;

  const double ga = std::sqrt(2.0 * F(a.s) + 1.0);
  const int At = a.targetA, Zt = a.targetZ;
  // The isovector factor vanishes for N = Z; for A = 208, Z = 82 it is 16 pi * 44 / 43264, about
  // 0.0511.
  const double fiv = 16.0 * DPI() * (At - 2.0 * Zt) / (static_cast<double>(At) * At);
  const double D = 10000.0 * F(d.params[5]);
  const double ha = F(a.step());
  const SlotResults& r1 = ws.slot[1];
  const int NLM = r1.NLM, NRA = r1.NRA;
  const double Q = F(QVALUE(a.projectileZ, a.projectileA - a.projectileZ, a.targetZ,
                            a.targetA - a.targetZ, b.projectileZ, b.projectileA - b.projectileZ));
  const int nth = eng.run.nangl;
  const int first = ione != 0 ? ilev : 1;
  const int last = ione != 0 ? ilev : d.ndwl;
  for (int k = first; k <= last; ++k) {
    const int i = k + 1;
    if (i < 1 || i > DwbaInput::kLevels) continue;
    const DwbaLevel& level = d.levels[Z(i)];
    w.twoJB = level.twoJ;
    w.twoJB1 = level.twoJ + 1;
    // Exit laboratory energy: with Ecm = 10, Q = -2, a level at 3 and mass fraction 0.8 it is 5 /
    // 0.8 = 6.25. A level exactly at threshold gives 0 and counts as closed.
    const double Eb = (r1.Ecm + Q - F(level.ex)) / F(b.massFraction);
    if (Eb <= 0.0) {
      // A closed level has no cross-section and no amplitudes at this energy.
      if (nth > 0 && i < IntegralTables::kStates)
        std::fill(tab.xs[Z(i)].begin(), tab.xs[Z(i)].end(), 0.0f);
      std::fill(w.V.begin(), w.V.end(), 0.0);
      // A zero count is what tells DwbaDirectAmplitudes to return zeros without reading V.
      w.Nres = 0;
      run.integrated[Z(i)] = 0.0;
      if (ione > 0) return;
      continue;
    }
    float sigang = 0;
    const DwbaModuleRules& rules = eng.profile.dwbaModule;
    const float mratio =
        rules.exitOwnMassRatio ? b.projectileMass / b.targetMass : a.projectileMass / a.targetMass;
    SPHOPT(eng, ws, iprint, 4, 2, b.twoS, b.targetParity, b.targetA, b.projectileSymbol,
           b.targetSymbol, nth, mratio, b.targetCubeRoot, b.projectileCubeRoot, b.irad, b.ispo,
           static_cast<float>(Eb), &a.stepAndAngles[1], sigang);
    const SlotResults& r2 = ws.slot[2];
    // Needs both slots solved, as it combines their wave numbers and centre-of-mass energies.
    const double c0 = (2.5 / DPI()) * (r2.k / r1.k) / (r2.Ecm * r1.Ecm);
    const double c =
        DwbaNormalisation(d.itype, c0, level.T[1], D, ha, r2.h, fiv, rules.normalisationInDouble);
    // ga is the square root of 2s + 1, so the squared amplitude carries c (2s + 1); for s = 1/2
    // that doubles c.
    const double Are = std::sqrt(c) * ga, Aim = 0.0;
    zmatrdw(eng, ws, w, iprint, E, i, k, NLM, NRA, ha, Are, Aim);
    // A single-level request wants only the amplitudes in w.V, so it leaves before the angular
    // distribution and the integrated cross-section is not updated.
    if (ione > 0) return;
    // The angular distribution of the level into the exit slot's tables.
    SlotResults& o = ws.slot[2];
    const AngularOutputs outputs{o.dist[0].data(), o.dist[1].data(), o.dist[2].data(),
                                 o.dist[3].data(), o.dist[4].data(), o.dist[5].data(),
                                 o.dist[6].data(), o.dist[7].data()};
    double& signuc = run.integrated[Z(i)];
    RESUME(eng, ws.angular, nullptr, 0, w.twoSa, w.twoJA, w.twoSb, w.twoJB, NLM, r2.k, r2.eta,
           w.V.data(), w.lezmatr, signuc, nth, &a.stepAndAngles[1], outputs);
    // The distribution lives in slot 2, which the next level solves into again, so it is copied to
    // the level's row now.
    if (nth > 0 && i < IntegralTables::kStates) {
      for (int t = 1; t <= std::min(nth, IntegralTables::kAngles); ++t)
        tab.xs[Z(i)][Z(t)] = static_cast<float>(o.sigma()[t - 1]);
    }
  }
}

// Returns the first level with the same doubled spin and an energy closer than 0.00001, or 0 if
// none fits: 2.000005 matches a level at 2.0, 2.0001 does not.
int DwbaLevelOf(const ReactionEngine& eng, int twoJ, float ex) {
  const DwbaInput& d = eng.dwba;
  for (int k = 1; k <= std::min(d.ndwl, DwbaInput::kLevels - 1); ++k) {
    const DwbaLevel& l = d.levels[Z(k + 1)];
    if (l.twoJ == twoJ && std::fabs(l.ex - ex) < kLevelTolerance) return k;
  }
  return 0;
}

// Runs the one level k at energy E and repacks its amplitudes from the strides of V into those of
// the resonance state. The returned pointer belongs to run.direct and holds until the next call,
// which refills that array.
const double* DwbaDirectAmplitudes(ReactionEngine& eng, DwbaRun& run, float E, int k) {
  DWENER(eng, run, 0, E, k, 1);
  const ResonanceState& rs = eng.resonance;
  const DwbaWork& w = run.work;
  const int nl = rs.nlwave;
  const long long length =
      2LL * nl * rs.iMult * static_cast<long long>(rs.sMult) * rs.sbMult * rs.jbMult;
  // Starting from zeros leaves partial waves and substates that V does not have at zero.
  run.direct.assign(Z(std::max(length, 0LL)), 0.0);
  if (w.Nres == 0) return run.direct.data();
  const int NLM = run.ws.slot[1].NLM;
  const int MTI = w.twoJA1, NSI = w.twoSa1, NSF = w.twoSb1, MTF = w.twoJB1;
  for (int mB = 0; mB < std::min(rs.jbMult, MTF); ++mB)
    for (int mb = 0; mb < std::min(rs.sbMult, NSF); ++mb)
      for (int ms = 0; ms < std::min(rs.sMult, NSI); ++ms)
        for (int mI = 0; mI < std::min(rs.iMult, MTI); ++mI)
          for (int l = 0; l < std::min(nl, NLM); ++l) {
            // Real and imaginary parts are adjacent and l runs fastest. With NLM = 30, nl = 10 and
            // target multiplicity 1, l = 3 and ms = 1 (the rest 0) move from 2 * (3 + 30) = 66 to
            // 2 * (3 + 10) = 26.
            const long long from = 2 * (l + NLM * (mI + MTI * (ms + NSI * (mb + NSF * mB))));
            const long long to =
                2 * (l + nl * (mI + rs.iMult * (ms + rs.sMult * (mb + rs.sbMult * mB))));
            run.direct[Z(to)] = w.V[Z(from)];
            run.direct[Z(to) + 1] = w.V[Z(from) + 1];
          }
  return run.direct.data();
}

void AddDwbaSteps(ReactionProfile& profile) {
  // One DWBA run per engine built from this profile, made at its first use.
  auto state = std::make_shared<std::unique_ptr<DwbaRun>>();
  // Both steps below hold copies of this function that share one holder, so they work on the same
  // DwbaRun. It is sized from the engine of the first call and returned to every later one.
  const auto get = [state](ReactionEngine& eng) -> DwbaRun& {
    if (!*state) *state = std::make_unique<DwbaRun>(eng);
    return **state;
  };
  ReactionStrategies& s = profile.strategies;
  s.readDwba = READDW;
  // The print level itself serves as the flag, so CALCDW prints at that level when it is positive
  // and not otherwise.
  s.dwbaDriver = [get](ReactionEngine& eng) { CALCDW(eng, get(eng), eng.run.iprnt); };
  s.dwbaState = DwbaLevelOf;
  s.dwbaEnergy = [get](ReactionEngine& eng, float E, int k) {
    return DwbaDirectAmplitudes(eng, get(eng), E, k);
  };
}

void AddLaterDwbaSteps(ReactionProfile& profile) { AddDwbaSteps(profile); }

}  // namespace reaction
