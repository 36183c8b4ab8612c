/*
 * Reads the resonance level records and builds tables of pairs, phases and angles from them.
 * READLEV settles the channels and their partial-wave limits first, because LPAIRS needs those
 * limits to tell which pairs a level has. It then reads the headers with their entrance pairs,
 * followed by the exit pairs of one direct level after another, in a single pass, so the order of
 * the reads must match the deck. The largest l met on the way fixes the length of the phase
 * tables, which are filled last.
 */
#include "engines/reaction/core/LevelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engines/reaction/core/AngleConversion.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/RunData.h"

namespace reaction {

namespace {
constexpr int kLevelUnit = 28;
constexpr const char* kHeaderFormat = "(2F10.5,4I5)";
constexpr const char* kTwoPoleHeaderFormat = "(4F10.5,2I5)";
constexpr const char* kPairFormat = "(2F5.1,(5E10.5))";
constexpr const char* kSeparatorFormat = "(2I5,4X,A1,I2,F10.5)";

int ParityIndex(const std::string& parity) { return parity.find('-') != std::string::npos ? 2 : 1; }

// Channel 1's particles for an inelastic or elastic exit.
bool EntranceParticles(const WorkingSet& ch1, int ejectile, int residual) {
  return ejectile == ch1.projectileZA && residual == ch1.targetZA;
}

// za is 1000 Z + A: 6012 gives Z = 6 and N = 6012 - 6000 - 6 = 6.
void SplitZA(int za, int& Z, int& N) {
  Z = za / 1000;
  N = za - 1000 * Z - Z;
}

// Lists the pairs of one level in one channel; more than the build's tables hold (11,
// the pair table of 80 places, or fewer) end the run.
struct PairList {
  std::vector<int> l2, j2;
  int n = 0;
};
PairList ListPairs(int ts, int nlm, int tI, int piI, int tJ, int piJ, int maxPairs) {
  // Room for every value of 2l and 2j that LPAIRS tries.
  const int llow = std::abs(std::max(ts % 2, std::abs(tI - tJ)) - ts);
  const int lhigh = std::min(ts + tJ + tI, 2 * nlm - 2);
  // 2l moves in steps of 4, since parity allows only every second l, and each l has at most ts + 1
  // values of j. The max keeps one row when nlm pushes lhigh below llow.
  const auto room = static_cast<std::size_t>(std::max((lhigh - llow) / 4 + 1, 1)) *
                    static_cast<std::size_t>(ts + 1);
  PairList p;
  p.l2.assign(room, 0);
  p.j2.assign(room, 0);
  LPAIRS(p.n, ts, nlm, tI, piI, tJ, piJ, p.l2.data(), p.j2.data());
  if (p.n > std::min(maxPairs, LevelTables::kMaxPairs))
    throw engine::EngineStop({"", "",
                              "Stop in READLEV because npair > " +
                                  std::to_string(std::min(maxPairs, LevelTables::kMaxPairs))});
  return p;
}

// Channel quantities of a working set, as the mesh choice reads them.
void Prepare(ReactionEngine& eng, const WorkingSet& w) {
  BINDEN(eng, w.nopt, w.irad, w.irel, w.ires9, w.ispo, w.projectileZA, w.targetZA);
}

// Slot 0 holds the entrance pairs, slot j those of direct level j. One record fills seven places
// from value 1 on, so a pair's values must lie next to each other; values 1 and 2 are 2l and 2j.
void ReadPair(ReactionEngine& eng, int lev, int slot, int n) {
  float* v = &eng.levels.PairValue(lev, slot, n, 1);
  eng.rt.Read(kLevelUnit, kPairFormat, engine::InList()(v, 7));
}

// Channel phases at the laboratory energy E: Coulomb phases into sigma (room for
// nlwave + 1), hard-sphere phases into phi.
void Phases(ReactionEngine& eng, double E, int nlwave, double m1, double m2, double R, double Z1Z2,
            double& Ecm, double& k, double& eta, double* sigma, double* phi) {
  if (eng.profile.resonance.penfacPhases)
    PENFAC(eng, E, nlwave, 0, m1, m2, R, Z1Z2, Ecm, k, eta, sigma, phi);
  else
    CHPHAS(eng, E, nlwave, 0, m1, m2, R, Z1Z2, Ecm, k, eta, sigma, phi);
}

// Phase tables of nphases values per energy (PENFAC fills one Coulomb phase more).
void SizeTables(LevelTables& t, int nener, int nreac, int nphases) {
  const auto n = static_cast<std::size_t>(nener) + 1;
  const auto waves = std::vector<double>(static_cast<std::size_t>(nphases), 0.0);
  for (auto* v : {&t.elab, &t.ecm, &t.k, &t.eta, &t.ex}) v->assign(n, 0.0);
  t.coulomb.assign(n, waves);
  t.hardSphere.assign(n, waves);
  for (auto& e : t.exit) {
    e.k.assign(n, 0.0);
    e.ecm.assign(n, 0.0);
    e.coulomb.assign(n, waves);
    e.hardSphere.assign(n, waves);
  }
  const auto r = static_cast<std::size_t>(std::max(nreac, 0)) + 1;
  t.cmAngle.assign(r, std::vector<double>(n, 0.0));
  t.labFactor.assign(r, std::vector<float>(n, 0.0f));
}
}  // namespace

// Lists the (2l, 2j) that couple projectile spin ts and target spin tI to level spin tJ; tI and tJ
// bound j, and the parities decide whether l is even or odd. For ts = 1, tI = 0 positive, tJ = 3
// negative and nlm = 10, j2 must be 3 and l2 lies within 2 to 4; l is odd, so the one pair is (2,
// 3).
void LPAIRS(int& npair, int ts, int nlm, int tI, int piI, int tJ, int piJ, int* l2list,
            int* j2list) {
  const int jlow = std::max(ts % 2, std::abs(tI - tJ));
  const int jhigh = tJ + tI;
  const int llow = std::abs(jlow - ts);
  const int lhigh = std::min(ts + tJ + tI, 2 * nlm - 2);
  const int nl = (lhigh - llow) / 4 + 1;
  const int sign = (llow / 2) % 2 == 0 ? 1 : -1;
  const bool same = piI == piJ;
  // llow is taken if its own parity (-1)^l fits the two given ones, otherwise the next l. That
  // shift can carry the last step past lhigh, which the range test in the inner loop drops.
  int l2 = (sign == 1 && same) || (sign == -1 && !same) ? llow : llow + 2;
  npair = 0;
  for (int il = 0; il < nl; ++il, l2 += 4) {
    int j2 = std::abs(l2 - ts);
    for (int ij = 0; ij <= ts; ++ij, j2 += 2) {
      if (j2 < jlow || j2 > jhigh) continue;
      // For l below the spin the ts + 1 steps overshoot: l2 = 0 with ts = 1 tries j2 = 1 and 3,
      // and 3 is dropped because |3 - 1| exceeds 0.
      if (l2 < std::max(llow, std::abs(j2 - ts)) || l2 > std::min(ts + j2, lhigh)) continue;
      l2list[npair] = l2;
      j2list[npair] = j2;
      ++npair;
    }
  }
}

int DirectLevelCount(const ReactionEngine& eng) {
  const int n = eng.run.nsel;
  // nsel = -3 gives 3 when the build counts by size, otherwise 0.
  return eng.profile.deck.selectionCountBySize ? std::abs(n) : std::max(n, 0);
}

// A negative nlev asks for generated pairs: the headers are still read, but the pairs are made up
// here. nlev comes back positive and cut to the table size.
void READLEV(ReactionEngine& eng, int& nlev, float emaxab) {
  RunData& run = eng.run;
  LevelTables& t = eng.levels;
  const ResonanceRules& rules = eng.profile.resonance;
  const int nsel = DirectLevelCount(eng);
  const bool generated = nlev < 0;
  if (generated) nlev = -nlev;
  nlev = std::min(nlev, LevelTables::kLevels);
  t.nlev = nlev;

  loadcn(eng, 1, 1);
  WorkingSet& ch1 = eng.sets.first;
  const float ecmMax = ch1.massFraction * emaxab;
  int Zp, Np, Zt, Nt;
  SplitZA(ch1.projectileZA, Zp, Np);
  SplitZA(ch1.targetZA, Zt, Nt);
  const float S = SEPEN(Zp, Np, Zp + Zt, Np + Nt);

  // A positive NLM is kept together with its mesh. Prepare must come before RADMESH, which reads
  // the quantities it sets.
  if (ch1.NLM <= 0) {
    double Elab, Ecm, h, k, eta;
    int NRA = ch1.NRA, NLM = 0;
    Prepare(eng, ch1);
    RADMESH(eng, ch1.NRA, run.nlmres, ch1.step(), emaxab, Elab, Ecm, h, k, eta, NRA, NLM,
            ch1.projectileMass, ch1.targetMass);
    ch1.NRA = NRA;
    ch1.NLM = NLM;
    ch1.step() = static_cast<float>(h);
  }
  const int targetParity = ParityIndex(ch1.targetParity);
  const auto isElastic = [&](int ejectile, int residual, float ex) {
    return EntranceParticles(ch1, ejectile, residual) && ex == 0.0f;
  };
  const auto matches = [](const ReactionRecord& rec, const LevelSelection& sel) {
    return sel.ejectile == rec.field[3] && sel.residual == rec.field[4] &&
           std::fabs(sel.ex - rec.ex) <= 0.001f;
  };
  // The exit reference is channel 2; a table of one channel has none, which is enough
  // while every direct level and every reaction matched with one is elastic.
  bool exitNeeded = eng.channels.count >= 2;
  for (int j = 1; j <= nsel; ++j) {
    const LevelSelection& sel = run.selections[static_cast<std::size_t>(j)];
    exitNeeded = exitNeeded || !isElastic(sel.ejectile, sel.residual, sel.ex);
    for (int kr = 1; kr <= run.nreac; ++kr) {
      const ReactionRecord& rec = run.reactions[static_cast<std::size_t>(kr)];
      exitNeeded =
          exitNeeded || (matches(rec, sel) && !isElastic(rec.field[3], rec.field[4], rec.ex));
    }
  }
  WorkingSet& ch2 = eng.sets.second;
  float Q = 0.0f;
  if (exitNeeded) {
    loadcn(eng, 2, 2);
    int Ze, Ne;
    SplitZA(ch2.projectileZA, Ze, Ne);
    Q = QVALUE(Zp, Np, Zt, Nt, Ze, Ne);
  }
  // Highest excitation energy the exit can reach at emaxab; Q stays 0 when channel 2 is not
  // needed.
  const float exMax = Q + ecmMax;

  int largest = 0;
  for (int i = 1; i <= nlev; ++i) {
    LevelTables::Level& lv = t.level[static_cast<std::size_t>(i)];
    int spin = 0, npairs = 0;
    if (rules.twoPoleLevels)
      eng.rt.Read(kLevelUnit, kTwoPoleHeaderFormat,
                  engine::InList()(lv.Er)(lv.Gamma)(lv.E2)(lv.Gamma2)(spin)(npairs));
    else
      eng.rt.Read(kLevelUnit, kHeaderFormat,
                  engine::InList()(lv.Er)(lv.Gamma)(spin)(npairs)(lv.field5)(lv.field6));
    // The sign of the doubled spin carries the parity: -3 means 3/2 with negative parity. A spin
    // of 0 comes out positive.
    lv.twoJ = std::abs(spin);
    lv.parity = spin < 0 ? 2 : 1;
    // The number of pair records to read follows from the coupling rules; the npairs of the header
    // is read but not used.
    const PairList in =
        ListPairs(ch1.twoS, ch1.NLM, ch1.twoJ, targetParity, lv.twoJ, lv.parity, rules.maxPairs);
    lv.entrancePairs = in.n;
    t.pairs[static_cast<std::size_t>(i)][0].fill(0.0f);
    for (int n = 1; n <= lv.entrancePairs; ++n) {
      if (generated) {
        t.PairValue(i, 0, n, 1) = static_cast<float>(in.l2[static_cast<std::size_t>(n) - 1]);
        t.PairValue(i, 0, n, 2) = static_cast<float>(in.j2[static_cast<std::size_t>(n) - 1]);
        // The first pair gets the main share, the others tiny values that are not zero: a Gamma of
        // 0.4 gives the first pair 0.1 here and 0.004 in value 5.
        t.PairValue(i, 0, n, 3) = n == 1 ? lv.Gamma / 4.0f : 0.00001f;
        t.PairValue(i, 0, n, 5) = n == 1 ? lv.Gamma / 100.0f : 0.000001f;
      } else {
        ReadPair(eng, i, 0, n);
      }
      largest = std::max(largest, static_cast<int>(t.PairValue(i, 0, n, 1)));
    }
  }

  for (int j = 1; j <= nsel; ++j) {
    const LevelSelection& sel = run.selections[static_cast<std::size_t>(j)];
    // An elastic direct level has neither a separator nor exit pairs in the deck.
    if (isElastic(sel.ejectile, sel.residual, sel.ex)) continue;
    if (!generated) {
      int first = 0;
      eng.rt.Read(kLevelUnit, kSeparatorFormat, engine::InList()(first));
    }
    ch2.twoJ = sel.twoJ;
    const int finalParity = ParityIndex(sel.parity);
    const float eexit = exMax - sel.ex;
    // The separator is already consumed at this point; for a level out of reach no pair records
    // are read.
    if (eexit < 0.0f) continue;
    double Elab, Ecm, h, k, eta;
    int NRA = ch2.NRA, NLM = 0;
    Prepare(eng, ch2);
    RADMESH(eng, ch2.NRA, run.nlmres, ch2.step(), eexit / ch1.massFraction, Elab, Ecm, h, k, eta,
            NRA, NLM, ch2.projectileMass, ch2.targetMass);
    // Only NLM is taken over from this mesh choice; the new NRA and h are dropped.
    ch2.NLM = NLM;
    for (int i = 1; i <= nlev; ++i) {
      const LevelTables::Level& lv = t.level[static_cast<std::size_t>(i)];
      int& count = t.exitPairs[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      const PairList out =
          ListPairs(ch2.twoS, ch2.NLM, ch2.twoJ, finalParity, lv.twoJ, lv.parity, rules.maxPairs);
      // A positive count set beforehand wins over the listed one. In generated mode the pairs
      // beyond out.n then stay 0.
      if (count <= 0) count = out.n;
      t.pairs[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].fill(0.0f);
      for (int n = 1; n <= count; ++n) {
        if (generated && n <= out.n) {
          t.PairValue(i, j, n, 1) = static_cast<float>(out.l2[static_cast<std::size_t>(n) - 1]);
          t.PairValue(i, j, n, 2) = static_cast<float>(out.j2[static_cast<std::size_t>(n) - 1]);
        } else if (!generated) {
          ReadPair(eng, i, j, n);
        }
        largest = std::max(largest, static_cast<int>(t.PairValue(i, j, n, 1)));
      }
    }
  }
  // largest is a doubled l: 6 gives 3 + 2 = 5 waves, enough for l = 0 to 4, one above the highest
  // in use.
  t.nlwave = largest / 2 + 2;

  const int nener = run.nener;
  const long long phases = static_cast<long long>(nener) * t.nlwave;
  if (rules.phaseTableLimit > 0 && phases > rules.phaseTableLimit)
    throw engine::EngineStop({"", "",
                              "Stop in READLEV because NEN*nL > " +
                                  std::to_string(rules.phaseTableLimit) +
                                  ": NEN*nL = " + std::to_string(phases)});
  SizeTables(t, nener, run.nreac, t.nlwave + (rules.penfacPhases ? 1 : 0));
  const double r1 = 1.25 * static_cast<double>(ch1.targetCubeRoot);
  const double z1 = static_cast<double>(ch1.projectileZ) * ch1.targetZ;
  for (int i = 1; i <= nener; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    double Ecm = 0, k = 0, eta = 0;
    t.elab[ii] = run.E[ii];
    Phases(eng, run.E[ii], t.nlwave, ch1.projectileMass, ch1.targetMass, r1, z1, Ecm, k, eta,
           t.coulomb[ii].data(), t.hardSphere[ii].data());
    t.ecm[ii] = Ecm;
    t.k[ii] = k;
    t.eta[ii] = eta;
    // Excitation energy of the compound nucleus: CM energy plus the projectile's separation
    // energy.
    t.ex[ii] = Ecm + static_cast<double>(S);
  }

  const double r1ratio = static_cast<double>(ch1.projectileMass / ch1.targetMass);
  const double r2ratio =
      exitNeeded ? static_cast<double>(ch2.projectileMass / ch2.targetMass) : 0.0;
  // This radius serves the non-elastic exits, even where the particles are channel 1's.
  const double r2 = 1.5 * static_cast<double>(ch2.targetCubeRoot);
  const double z2 = static_cast<double>(ch2.projectileZ) * ch2.targetZ;
  for (int kr = 1; kr <= run.nreac; ++kr) {
    const ReactionRecord& rec = run.reactions[static_cast<std::size_t>(kr)];
    for (int j = 1; j <= nsel; ++j) {
      const LevelSelection& sel = run.selections[static_cast<std::size_t>(j)];
      // Exit tables belong to the direct level and angles to the reaction, so two reactions that
      // differ only in angle fill the same exit tables again.
      if (!matches(rec, sel)) continue;
      LevelTables::ExitTables& out = t.exit[static_cast<std::size_t>(j)];
      const bool elastic = isElastic(rec.field[3], rec.field[4], rec.ex);
      const bool inelastic = EntranceParticles(ch1, rec.field[3], rec.field[4]);
      // Particles of the exit phases: channel 1's for an exit into its own particles,
      // unless the build takes channel 2's for every exit.
      const bool own = inelastic && !rules.exitOfChannel2;
      for (int i = 1; i <= nener; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        const double ecmIn = t.ecm[ii];
        double ecmOut = ecmIn, r = r1ratio;
        if (elastic) {
          // The elastic exit has the entrance channel's quantities (it has no exit
          // pairs, so only the angle below uses them).
          out.ecm[ii] = ecmIn;
          out.k[ii] = t.k[ii];
          out.coulomb[ii] = t.coulomb[ii];
          out.hardSphere[ii] = t.hardSphere[ii];
        } else {
          const double mf = inelastic ? ch1.massFraction : ch2.massFraction;
          // Q = -1, Ecm = 5 and ex = 2 leave 2 MeV in the CM frame; with mf = 0.8 that is 2.5 MeV,
          // the laboratory energy that Phases takes.
          const double eout = (static_cast<double>(Q) + ecmIn - rec.ex) / mf;
          // Set before the test so that a closed exit is marked by k = 0; its angle and factor
          // keep the 0 from SizeTables.
          out.k[ii] = 0.0;
          if (!(eout > 0.0)) continue;
          double k = 0, eta = 0;
          Phases(eng, eout, t.nlwave, own ? ch1.projectileMass : ch2.projectileMass,
                 own ? ch1.targetMass : ch2.targetMass, r2, own ? z1 : z2, ecmOut, k, eta,
                 out.coulomb[ii].data(), out.hardSphere[ii].data());
          out.ecm[ii] = ecmOut;
          out.k[ii] = k;
          r = r2ratio;
        }
        // The reaction's angle is a laboratory angle when its frame flag is 1.
        const double gamma = std::sqrt(r1ratio * (ecmIn / ecmOut) * r);
        // gamma is the speed of the center of mass over that of the outgoing particle within it.
        // For elastic scattering it reduces to the mass ratio, 0.25 for mass 1 on mass 4.
        double angle = rec.angle, cm = 0, lab = 0, fac = 0;
        ANGCM(rec.field[5] == 1 ? 2 : 3, 2, 1, gamma, &angle, &cm, &lab, &fac);
        t.cmAngle[static_cast<std::size_t>(kr)][ii] =
            rules.doubleCmAngles ? cm : static_cast<double>(static_cast<float>(cm));
        t.labFactor[static_cast<std::size_t>(kr)][ii] = static_cast<float>(fac);
      }
    }
  }
}

}  // namespace reaction
