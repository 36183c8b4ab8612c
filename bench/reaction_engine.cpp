// Reaction engine: reading a deck of 3000 energies and 50 reactions, and ground-state
// lookups in the shipped table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engines/reaction/main/Rxnmain.h"

namespace {

namespace fs = std::filesystem;

// A working folder with the deck "bench  .inp" and the ground-state table.
fs::path PrepareFolder() {
  fs::path dir = fs::temp_directory_path() / ("reaction-bench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream deck(dir / "bench  .inp");
  deck << "Benchmark deck\n\n\n";
  char line[128];
  // The seventh field is the number of energies and the thirteenth the number of reactions, so
  // 3000 and 50 must stay equal to the bounds of the two loops below.
  std::snprintf(line, sizeof line, "%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", 0, 0, 0, 0, 0,
                0, 3000, -1, 0, 0, 0, 0, 50, 0, 0);
  deck << line << "\n\n";
  // Six values of ten columns make one record. Since 3000 is a multiple of 6, the last value also
  // ends its line; another count could leave the next record on the same line.
  for (int i = 1; i <= 3000; ++i) {
    std::snprintf(line, sizeof line, "%10.5f", 1.0 + 0.001 * i);
    deck << line << (i % 6 == 0 ? "\n" : "");
  }
  deck << "      10.0     170.0       1.0\n";
  // Odd k gives elastic scattering 1001 + 6012, even k the pair 2004 + 5009. The fifth field is 0
  // for each third reaction and 1 otherwise.
  for (int k = 1; k <= 50; ++k) {
    std::snprintf(line, sizeof line, "%5d%5d%5d%5d%5d%5d%5d%10.5f%10.5f%10.5f\n", 1001, 6012,
                  k % 2 ? 1001 : 2004, k % 2 ? 6012 : 5009, k % 3 ? 1 : 0, 0, 0, 1.0, 0.0, 0.0);
    deck << line;
  }
  fs::copy_file(fs::path(ZORVIK_DATA_SOURCE) / "tape1300.txt", dir / "tape1300.txt",
                fs::copy_options::overwrite_existing);
  return dir;
}

// Members are initialised before the constructor body, so the old folder is recorded before the
// change. The destructor goes back first, because it then deletes the folder it was working in.
struct Folder {
  fs::path dir = PrepareFolder();
  fs::path previous = fs::current_path();
  Folder() { fs::current_path(dir); }
  ~Folder() {
    fs::current_path(previous);
    fs::remove_all(dir);
  }
};

void BM_ReadDeck(benchmark::State& state) {
  Folder folder;
  for (auto _ : state) {
    engine::RunTime rt;
    reaction::ReactionEngine eng(rt, reaction::DwbaEngineProfile());
    reaction::StartUp(eng, {"dwba-engine", "bench", "30.0", "bench.out"});
    reaction::ReadDeck(eng);
    // Reactions count from 1, so index 50 is the last record of the deck.
    benchmark::DoNotOptimize(eng.run.reactions[50].angle);
  }
}
BENCHMARK(BM_ReadDeck)->Unit(benchmark::kMillisecond);

void BM_GroundStateLookups(benchmark::State& state) {
  Folder folder;
  std::ostream quiet(nullptr);  // the repair lines of unknown spins are not measured
  engine::RunTime rt(quiet);
  rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  reaction::GroundStates gs;
  float first = 1001;
  // This first lookup stays outside the loop so that reading the file is not timed.
  reaction::GSDATA(gs, rt, first);  // loads the table
  const std::vector<int> all = gs.za;
  for (auto _ : state) {
    float sum = 0;
    for (std::size_t i = 0; i < 10000; ++i) {
      // The stride scatters the lookups over the table instead of walking it in order: with 3000
      // entries, i = 1 gives index 1919 and i = 2 gives 838.
      float za = static_cast<float>(all[(i * 7919) % all.size()]);
      sum += reaction::GSDATA(gs, rt, za) + gs.GSSPIN;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GroundStateLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
