// Import of an energy/counts file whose energies are not equidistant: the
// counts are re-binned onto channels of equal width, whole counts placed by
// largest remainders. A channel of 3e9 counts (above what 32 bits hold)
// must take no longer than one of 3 counts.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "formats/spectra/SpectrumImportFile.h"
#include "physics/nuclear/Element.h"
#include "simulation/Setup.h"

namespace {

// Energies 0.1, 0.2 and 0.4 MeV; the middle count as given.
std::string WriteFile(const std::string& Count) {
  char dir[] = "/tmp/zorvik-bench-energy-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  const std::string name = std::string(dir) + "/energies.txt";
  std::ofstream(name) << "# E (MeV) counts\n0.1 1000\n0.2 " << Count << "\n0.4 5\n";
  return name;
}

void Import(benchmark::State& state, const std::string& Count) {
  const std::string name = WriteFile(Count);
  for (auto _ : state) {
    TSetup setup;
    TElement projectile;
    TSpectrum spectrum;
    int change = 0;
    if (ImportSpectrumFile(name, SpectrumDataFormat_Energy, setup, projectile, spectrum, change) !=
        TImportResult::Imported) {
      state.SkipWithError("the file was not imported");
      break;
    }
    benchmark::DoNotOptimize(spectrum.Sum());
  }
  std::filesystem::remove_all(std::filesystem::path(name).parent_path());
}

void ThreeCounts(benchmark::State& state) { Import(state, "3"); }
void ThreeBillionCounts(benchmark::State& state) { Import(state, "3e9"); }

BENCHMARK(ThreeCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeBillionCounts)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
