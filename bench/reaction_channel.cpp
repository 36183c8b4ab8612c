// Reaction engine: the set-up of one channel per energy, as the optical-model solution
// does it: kinematics, radial mesh and the seven potential terms on 3000 points, over
// 1000 energies.
#include <benchmark/benchmark.h>

#include <vector>

#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/PotentialShapes.h"

namespace {

constexpr double kProton = 1.007825, kFe56 = 55.934942;
constexpr int kEnergies = 1000;
constexpr int kPoints = 3000;

// One engine with the proton on iron-56 channel bound and its well set. rt is declared before eng
// because eng's initialiser takes it, and members are built in declaration order.
struct Engine {
  engine::RunTime rt;
  reaction::ReactionEngine eng{rt, reaction::DwbaEngineProfile()};
  Engine() {
    // Cube root of the target mass kFe56: 3.8243802 cubed is about 55.9349. BM_PotentialTerms
    // repeats it as R13.
    eng.channel.radiusScale = 3.8243802f;
    reaction::BINDEN(eng, 4189, 0, 1, 0, 0, 1001, 26056);
    reaction::PotentialBlock& p = eng.potential;
    p.Vv = 50.0f, p.rvv = 1.17f, p.avv = 0.75f;
    p.Wv = 2.0f, p.rwv = 1.26f, p.awv = 0.58f;
    p.Wd = 8.0f, p.rwd = 1.32f, p.awd = 0.6f;
    p.Vsor = 6.2f, p.rsor = 1.01f, p.asor = 0.75f;
  }
};

// Evenly spaced energies: i = 0 gives 0.5 and i = 999 gives 50.45.
double Energy(int i) { return 0.5 + 0.05 * i; }

void BM_KinematicsAndMesh(benchmark::State& state) {
  // Built outside the timed loop, so its set-up is not measured and its state carries over between
  // passes.
  Engine e;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kEnergies; ++i) {
      double Elab, Ecm, h, k, eta;
      int NRA, NLM;
      reaction::RADMESH(e.eng, 0, 0, 0.0, Energy(i), Elab, Ecm, h, k, eta, NRA, NLM, kProton,
                        kFe56);
      // Folding each energy's results into one sum gives DoNotOptimize a value that depends on
      // every call.
      sum += h + NRA + NLM;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_KinematicsAndMesh)->Unit(benchmark::kMicrosecond);

void BM_PotentialTerms(benchmark::State& state) {
  Engine e;
  const double R13 = 3.8243802, h = 0.01;
  // Room for seven values at each of the 3000 points; the last-but-one argument of FORMWS picks a
  // term from 1 to 7.
  std::vector<double> table(7 * kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kEnergies; ++i) {
      double Elab, Ecm, k, eta;
      reaction::KINEM(e.eng, Energy(i), Elab, Ecm, k, eta, kProton, kFe56);
      std::fill(table.begin(), table.end(), 0.0);
      // Real volume, real surface, spin-orbit, imaginary volume and surface, Coulomb,
      // imaginary spin-orbit: the seven terms of a channel's potential.
      reaction::FORMWS(1, kPoints, h, -50.0, 1.17 * R13, 0.75, 1, table.data());
      reaction::FORMWS(2, kPoints, h, -1.0, 1.17 * R13, 0.75, 1, table.data());
      reaction::FORMWS(5, kPoints, h, 6.2, 1.01 * R13, 0.75, 2, table.data());
      reaction::FORMWS(1, kPoints, h, -2.0, 1.26 * R13, 0.58, 3, table.data());
      reaction::FORMWS(2, kPoints, h, 32.0, 1.32 * R13, 0.6, 4, table.data());
      // The one strength that changes with energy, through the eta and k that KINEM has just set.
      reaction::FORMWS(0, kPoints, h, 2 * eta * k, 1.25 * R13, 0.0, 6, table.data());
      reaction::FORMWS(5, kPoints, h, 0.5, 1.01 * R13, 0.75, 7, table.data());
    }
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_PotentialTerms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
