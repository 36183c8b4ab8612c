// Cross-sections of a data set as the simulation calls them per depth step:
// the point value, the moments over an energy distribution (Rutherford and
// tabulated, also with one side of the distribution at its floor) and the
// scattering event's weighting of the distribution.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/Calc.h"
#include "core/IonState.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Isotope.h"

namespace {

constexpr double M4He = 4.0026, M28Si = 27.9769, Theta = 2.8797933;

// 28Si with a Rutherford set (1) and a 200-point table (2) of 4He.
struct TSilicon {
  TSilicon() : Iso(14, M28Si), Rbs(0, false), Table(2, false) {
    Rbs.SetRBSRutherford(2, M4He, 14, M28Si, TCrSecKind::RBS);
    Table.Typ = TCrSecKind::EBS;
    Table.ZA = 2;
    Table.MA = M4He;
    for (int k = 0; k < 200; ++k)
      Table.AddDataPoint(500.0 + 15.0 * k, 200.0 + (k % 7), 0, 0, false);
    Table.EMin = 500.0;
    Table.EMax = 500.0 + 15.0 * 199;
    Iso.NumCrSecs = 2;
    Iso.CrSecData[1] = &Rbs;
    Iso.CrSecData[2] = &Table;
  }
  TIsotope Iso;
  TCrSecData Rbs, Table;
};

void CrossSecPoint(benchmark::State& state) {
  const TSilicon si;
  const int set = static_cast<int>(state.range(0));
  double E = 600;
  for (auto _ : state) {
    benchmark::DoNotOptimize(si.Iso.CrossSec(E, Theta, set, TScreeningModel::Andersen));
    E = E > 3000 ? 600 : E + 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}

void CrossSecMoments(benchmark::State& state) {
  const TSilicon si;
  const int set = static_cast<int>(state.range(0));
  // Widths in eV: range(1) below, range(2) above the mode.
  const double slow = 1e-3 * static_cast<double>(state.range(1));
  const double sup = 1e-3 * static_cast<double>(state.range(2));
  double E = 1000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        si.Iso.CrossSec_aGauss4(Theta, set, TScreeningModel::Andersen, E, slow, sup));
    E = E > 2500 ? 1000 : E + 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}

void StragglingByCrossSec(benchmark::State& state) {
  const TSilicon si;
  TCalc calc;
  calc.AccuracyCrSecStragg = 2;
  calc.ScreeningModel = TScreeningModel::Andersen;
  const int set = static_cast<int>(state.range(0));
  double E = 1000;
  for (auto _ : state) {
    TIonState ion(2, M4He);
    ion.ElStraggling.SetEqual(E, 12.0, 15.0);
    ion.MSStraggling.EPara.SetEqual(0.0, 3.0, 4.0);
    double cs = 0.0;
    si.Iso.StragglingByCrossSec(ion, Theta, cs, set, calc);
    benchmark::DoNotOptimize(cs);
    E = E > 2500 ? 1000 : E + 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(CrossSecPoint)->Arg(1)->Arg(2);
// Symmetric 10 keV; one side at 1 eV beside 30 keV, the narrow-side case.
BENCHMARK(CrossSecMoments)
    ->Args({1, 10000, 10000})
    ->Args({2, 10000, 10000})
    ->Args({2, 1, 30000})
    ->Args({2, 60000, 1});
BENCHMARK(StragglingByCrossSec)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
