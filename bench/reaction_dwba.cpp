// Reaction engine, DWBA: the depth searches of the four lowest neutron states of
// calcium-40 in the 2503 well on 200 points (and, in the later build, a proton
// resonance beside them), one outgoing Coulomb wave on a complex line
// (50 segments of 4 steps), and the form factors of a quadrupole level of d + 40Ca by
// angular integration of the deformed potential with its Coulomb term (300 points), and the
// radial integrals of an unbound f-wave neutron state of d + 40Ca -> p (20 partial waves,
// 300 points, with the contour tail); and one whole run of the alpha + 12C inelastic deck
// (derivative form factors with Coulomb excitation) over 100 energies and 36 angles.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ReactionBenchSupport.h"
#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/ContourWaves.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/dwba/FormFactorTables.h"
#include "engines/reaction/dwba/RadialIntegrals.h"
#include "engines/reaction/dwba/SingleParticle.h"
#include "engines/reaction/main/Rxnmain.h"

namespace {

struct Engine {
  std::ostringstream console;
  engine::RunTime rt{console};
  reaction::ReactionEngine eng{rt, reaction::DwbaEngineProfile()};
  std::string file;
  Engine() {
    char name[] = "/tmp/bench_dwba_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    file = name;
    char text[128];
    std::snprintf(text, sizeof text, "%7d\n%7d%11.6f%7.1f%7d%11.6f%7.1f%7d%11.6f%7.1f\n", 3, 1,
                  8.071318, 100.5, 1001, 7.288971, 100.5, 20040, -34.846, 100.0);
    std::ofstream(file) << text;
    rt.Open(13, file, engine::FileStatus::Unknown);
  }
  ~Engine() { std::remove(file.c_str()); }
};

// A bound or resonant state of 40Ca in the 2503 well: particle, nodes, l, 2j, energy.
struct Level {
  int particle, nodes, l, twoJ;
  double energy;
};

// The depth searches of the levels on 200 points of 0.1 fm, the depths summed.
void SearchDepths(benchmark::State& state, Engine& e, const std::vector<Level>& levels) {
  std::vector<double> kLocal(200), wave(400);
  for (auto _ : state) {
    double sum = 0;
    for (const Level& s : levels) {
      reaction::StateRecord record;
      int n = 200, kind = 0;
      reaction::SPWAVE(e.eng, 0, s.energy, 0.1, 20040, s.particle, 2503, s.nodes, s.l, s.twoJ, n,
                       kLocal.data(), wave.data(), record, kind, 0.0);
      sum += record[1];
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_NeutronStatesCa40(benchmark::State& state) {
  Engine e;
  SearchDepths(
      state, e,
      {{1, 0, 0, 1, -35.0}, {1, 0, 1, 3, -25.0}, {1, 0, 2, 5, -15.0}, {1, 1, 0, 1, -12.0}});
}
BENCHMARK(BM_NeutronStatesCa40)->Unit(benchmark::kMicrosecond);

// The later build's searches: the same four neutron states and a proton d5/2 resonance
// at 1 MeV, whose passes each take four evaluations of the Coulomb functions at two radii.
void BM_LaterBuildStatesCa40(benchmark::State& state) {
  Engine e;
  e.eng.profile = reaction::DwbaEngine2Profile();
  SearchDepths(state, e,
               {{1, 0, 0, 1, -35.0},
                {1, 0, 1, 3, -25.0},
                {1, 0, 2, 5, -15.0},
                {1, 1, 0, 1, -12.0},
                {1001, 0, 2, 5, 1.0}});
}
BENCHMARK(BM_LaterBuildStatesCa40)->Unit(benchmark::kMicrosecond);

void BM_OutgoingWaveOnComplexLine(benchmark::State& state) {
  std::vector<std::complex<double>> table(102);
  for (auto _ : state) {
    reaction::UNBWAV(2, 50, 4, table.data(), 0.0, 1.0, 0.8, 0.5, 0.05, 6.0, 1);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_OutgoingWaveOnComplexLine)->Unit(benchmark::kMicrosecond);

void BM_CollectiveFormFactors(benchmark::State& state) {
  Engine e;
  reaction::ChannelEntry c;
  c.projectileZA = 1002;
  c.targetZA = 20040;
  c.nopt = 4189;
  c.step = 0.1f;
  reaction::DeriveChannel(c, e.eng.groundStates, e.rt);
  e.eng.channels.entry[1] = c;
  e.eng.channels.count = 1;
  reaction::loadcn(e.eng, 1, 1);
  reaction::DwbaInput& d = e.eng.dwba;
  d.itype = 1;
  d.iffang = 1;
  d.icoul = 3;  // Fermi charge density
  d.NRA = 300;
  d.params[0] = 0.1f;
  d.levels[2].T[1] = d.levels[2].T[2] = d.levels[2].T[3] = 0.25f;
  reaction::FormFactorTables tables;
  e.eng.profile.strategies.opticalPotential = [](reaction::ReactionEngine& eng, float E) {
    reaction::OPTSET(eng, E);
    eng.potential.acou = 0.55f;
    eng.potential.Vd = 5.0f, eng.potential.rvd = 1.25f, eng.potential.avd = 0.6f;
  };
  for (auto _ : state) {
    reaction::loadfm(e.eng, tables, 0, 2, 2, 20.0);
    benchmark::DoNotOptimize(tables.angular.data());
  }
}
BENCHMARK(BM_CollectiveFormFactors)->Unit(benchmark::kMicrosecond);

// Free waves of the slot's spin indices and partial waves: F_l + t H+ with H+ = G + i F,
// sampled as sin and cos of the phase-shifted argument.
struct BenchSlot {
  std::vector<double> N, chi, C1, T5;
  reaction::SlotWaves w;
  BenchSlot(int twoS, int NLM, int NRA, double h, double k) {
    const int E = (twoS + 1) * NLM;
    N.assign(2 * static_cast<std::size_t>(E), 0.0);
    chi.assign(2 * static_cast<std::size_t>(E) * NRA, 0.0);
    C1.assign(5 * static_cast<std::size_t>(NLM), 0.0);
    T5.assign(2 * static_cast<std::size_t>(E), 0.0);
    for (int e = 0; e < E; ++e) {
      const int l = e % NLM;
      const double delta = 0.8 / (1.0 + l);
      N[2 * static_cast<std::size_t>(e)] = 1.0;
      T5[2 * static_cast<std::size_t>(e)] = std::sin(delta) * std::cos(delta);
      T5[2 * static_cast<std::size_t>(e) + 1] = std::sin(delta) * std::sin(delta);
      for (int i = 1; i <= NRA; ++i) {
        const std::complex<double> u = std::polar(1.0, delta) * std::sin(k * i * h + delta);
        chi[2 * (static_cast<std::size_t>(e) * NRA + i - 1)] = u.real();
        chi[2 * (static_cast<std::size_t>(e) * NRA + i - 1) + 1] = u.imag();
      }
    }
    for (int l = 0; l < NLM; ++l) {
      C1[2 * static_cast<std::size_t>(NLM) + l] = std::sin(k * NRA * h);
      C1[4 * static_cast<std::size_t>(NLM) + l] = std::cos(k * NRA * h);
    }
    w.twoS = twoS;
    w.h = h;
    w.k = k;
    w.N = N.data();
    w.chi = chi.data();
    w.C1 = C1.data();
    w.T5 = T5.data();
  }
};

void BM_UnboundTransferIntegrals(benchmark::State& state) {
  const int NLM = 20, NRA = 300, L = 3;
  const double h = 0.1, MA = 40.0, MB = 41.0, kx = 0.3;
  reaction::LogFactorials F;
  reaction::FACLOG(F, 550);
  const BenchSlot a(2, NLM, NRA, h, 1.4), b(1, NLM, NRA, h * MA / MB, 0.6);
  reaction::TransferState x;
  x.kind = 2;
  x.hx = h;
  x.k2x = kx * kx;
  x.kx = kx;
  x.C5 = std::polar(std::sin(0.7), 0.7);
  x.C6 = {std::cos(kx * NRA * h), std::sin(kx * NRA * h)};
  x.MA = MA;
  x.MB = MB;
  std::vector<double> Fre(NRA), Fim(NRA, 0.0), R(2 * 3 * 2 * (L + 1) * NLM);
  for (int i = 1; i <= NRA; ++i)
    Fre[static_cast<std::size_t>(i - 1)] = std::sin(kx * i * h + 0.7) / (i * h);
  for (auto _ : state) {
    reaction::UNBIND(F, 2 * L, 4, 1, NLM, NRA, a.w, b.w, Fre.data(), Fim.data(), R.data(), x);
    benchmark::DoNotOptimize(R.data());
  }
}
BENCHMARK(BM_UnboundTransferIntegrals)->Unit(benchmark::kMicrosecond);

// The alpha + 12C -> alpha' + 12C(2+, 4.439 MeV) deck: 100 energies from 20 to 29.9 MeV
// and 36 angles from 5 to 180 degrees, potential set 6101 in both channels, 200 points
// and 25 partial waves, derivative form factors with the Coulomb term of a uniform charge.
std::string AlphaCarbonDeck() {
  std::string s = "Alpha inelastic scattering on carbon 12, benchmark deck\n\n\n";
  s += "    0    0    0    1    0    2    0  -36    0    3    0    0    0    0    0\n\n\n";
  s += "  20.00000  29.90000   0.10000\n";
  s += "   5.00000 180.00000   5.00000\n";
  for (int k = 0; k < 2; ++k)
    s += "      6012 2004 6101  200   25    0    0    0    0\n   0.10000\n";
  s += "    1    1    0    1    0    0    0    1\n    4\n    4\n";
  s += "   0.00000   0.00000   0.00000   0.00000   0.00000   0.10000\n";
  s += "   4.43900   2.00000   0.60000   0.60000   0.60000\n";
  return s;
}

// Whole runs of the deck `base`.inp with the ground states `tape`, in a folder of their
// own, by the program `program` on the engine of `profile`; the counters tell the
// energies, angles and (with `transitions`) DWBA transitions of the last run.
void RunDeck(benchmark::State& state, const char* folderStem, const std::string& base,
             const std::string& deck, const std::string& tape, const char* program,
             reaction::ReactionProfile (*profile)(), bool transitions) {
  reaction::bench::BenchFolder folder(folderStem);
  std::ofstream(base + ".inp") << deck;
  std::ofstream("tape1300.txt") << tape;
  int energies = 0, angles = 0, ndwl = 0;
  for (auto _ : state) {
    std::ostringstream console;
    engine::RunTime rt(console);
    reaction::ReactionEngine eng(rt, profile());
    reaction::StartUp(eng, {program, base, "30.0", "result.out"});
    reaction::ReadDeck(eng);
    reaction::Evaluate(eng);
    energies = eng.run.nener;
    angles = eng.run.nangl;
    ndwl = eng.dwba.ndwl;
    rt.Discard();
  }
  state.counters["energies"] = energies;
  state.counters["angles"] = angles;
  if (transitions) state.counters["transitions"] = ndwl;
}

// dwba-engine's profile with its DWBA steps.
reaction::ReactionProfile DwbaSteps() {
  reaction::ReactionProfile profile = reaction::DwbaEngineProfile();
  reaction::AddDwbaSteps(profile);
  return profile;
}

void BM_AlphaCarbonDwbaDeck(benchmark::State& state) {
  char table[160];
  std::snprintf(table, sizeof table,
                "%7d\n%7d%11.6f%7.1f%7d%11.6f%7.1f%7d%11.6f%7.1f%7d%11.6f%7.1f\n", 4, 1, 8.071318,
                100.5, 1001, 7.288971, 100.5, 2004, 2.424916, 100.0, 6012, 0.0, 100.0);
  RunDeck(state, "bench_dwba_deck_", "ac12ben", AlphaCarbonDeck(), table, "dwba-engine", DwbaSteps,
          false);
}
BENCHMARK(BM_AlphaCarbonDwbaDeck)->Unit(benchmark::kMillisecond)->Iterations(1);

// dwba-engine-2 on the (d,p) deck of oxygen 16: 100 energies from 7 to 16.9 MeV and 36
// angles from 5 to 180 degrees through the DWBA energy loop, two transfer transitions
// (the 5/2+ ground state and the 1/2+ level of 17O) with bound neutron states in 2503.
std::string DeuteronOxygenDeck() {
  std::string s = "Deuterons on oxygen 16, (d,p), benchmark deck\n\n\n";
  s += "    0    0    0    1    0    2    0  -36    0    1    0    0    1    0    0\n\n\n";
  s += "   7.00000  16.90000   0.10000\n";
  s += "   5.00000 180.00000   5.00000\n";
  s += " 1002 8016 1001 8017    0    0    0     5.000   0.00000  30.00000\n";
  s += "      8016 1002 4189    0    0    0    0    0    0\n   0.10000\n";
  s += "      8017 1001 2503    0    0    0    0    0    0\n   0.10000\n";
  s += "    4    2   15    0  200    0    0    0\n";
  s += "   0.54000   0.85000   0.85000   0.62100   1.55000   0.10000\n";
  s += "   0.00000   2.50000   1.00000\n-4.143 0.1 2.5 8016 1 2503 0 2 5 200\n";
  s += "   0.87100   0.50000   1.00000\n-3.272, 0.1, 0.5, 8016, 1, 2503, 1, 0, 1, 200\n";
  return s;
}

// dwba-engine-2's profile with the later potentials and DWBA steps.
reaction::ReactionProfile LaterDwbaSteps() {
  reaction::ReactionProfile profile = reaction::DwbaEngine2Profile();
  reaction::AddLaterPotentials(profile);
  reaction::AddLaterDwbaSteps(profile);
  return profile;
}

void BM_DeuteronOxygenLaterDwbaDeck(benchmark::State& state) {
  RunDeck(state, "bench_dwba2_deck_", "dpo16be", DeuteronOxygenDeck(),
          "      4\n   1001   7.288971  100.5   1002  13.135722  101.0   8016  -4.737002  100.0"
          "   8017  -0.808763  102.5\n",
          "dwba-engine-2", LaterDwbaSteps, true);
}
BENCHMARK(BM_DeuteronOxygenLaterDwbaDeck)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
