// Reading a large calculation log: 10 layers with 3 reactions each and 2000
// rows per layer, in the writer's layout and number formats, about 65 MB.
// Prints the reading rate in MB/s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/drevolta/model/ReadLogFile.h"
#include "simulation/CalcLog.h"

namespace {

constexpr int kLayers = 10, kReactions = 3, kRows = 2000;

// Writes the log once per process; its name and size.
const std::string& LogFile(std::uintmax_t& Size) {
  // The initialiser of a static runs once, so later calls reuse the file and only ask for its size
  // again.
  static const std::string name = [] {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("zorvik-bench-" + std::to_string(::getpid()) + ".log"))
                                 .string();
    // Binary mode keeps the written \r\n unchanged on every platform.
    std::ofstream out(file, std::ios::binary);
    out << "ZORVIK 9.99 \r\nGeneration: 1\r\n";
    double depth = 0;
    for (int lay = 1; lay <= kLayers; ++lay) {
      // "End data" closes the layer before this one; after the last layer the line with the
      // calculation time follows instead.
      if (lay > 1) out << "End data\r\n";
      out << "\r\nLayer " << lay << "\r\nProjectile data\r\n";
      // Column numbers restart in each layer and run on through the ion columns and the three
      // reactions, so k ends as the layer's column count.
      int k = 0;
      for (int j = 1; j <= LogIonColumns; ++j)
        out << "Column " << ++k << LogIonCaption(j) << "\r\n";
      for (int r = 1; r <= kReactions; ++r) {
        out << "\r\nX-" << 10 * lay + r << "(He-4,He-4)\r\n";
        for (int j = 1; j <= LogReactionColumns; ++j)
          out << "Column " << ++k << LogReactionCaption(j) << "\r\n";
      }
      out << "\r\nBegin data\r\n";
      for (int i = 1; i <= k; ++i) out << "     " << i << "     ";
      out << "\r\n";
      // The depth is not reset between layers: each adds 2000 x 0.25 = 500, so layer 2 starts at
      // 500.
      for (int row = 0; row < kRows; ++row, depth += 0.25) {
        std::string line = LogFixed(depth, 12) + " ";
        // Starts at 1 because the depth already fills the first of the k columns.
        for (int c = 1; c < k; ++c) {
          // The sine varies the digits from row to row, so the parser does not meet the same
          // number again and again.
          const double v = 2000 - 0.5 * depth + c + std::sin(row + c);
          line += (c % 4 == 0 ? LogExp(v, 23) : LogFixed(v, 12)) + " ";
        }
        out << line << "\r\n";
      }
    }
    out << "Time needed for calculation (Sim): 1 ms\r\n";
    return file;
  }();
  // The stream was closed when the lambda returned, so the size covers all that was written.
  Size = std::filesystem::file_size(name);
  return name;
}

void BM_ReadLogFile(benchmark::State& state) {
  std::uintmax_t size = 0;
  const std::string& file = LogFile(size);
  // One object takes every reading, which keeps its construction out of the timing.
  TSimData data;
  for (auto _ : state) {
    ReadLogFile(file, data);
    benchmark::DoNotOptimize(data.Column.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  // "MB=<rate>/s": megabytes of the log read per second.
  state.counters["MB"] = benchmark::Counter(static_cast<double>(size) / 1e6,
                                            benchmark::Counter::kIsIterationInvariantRate);
  state.counters["size_MB"] = static_cast<double>(size) / 1e6;
  state.counters["columns"] = data.NumberOfColums();
}
BENCHMARK(BM_ReadLogFile)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the large log can be deleted after the last
// benchmark. If a filter skipped the benchmark, LogFile first creates the file and it is then
// removed.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::uintmax_t size = 0;
  std::remove(LogFile(size).c_str());
  return 0;
}
