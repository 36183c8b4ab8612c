// The import's share of opening a CAM spectrum: GetSpectrum of a file of
// 16384 channels through the real Brisolt, from a client of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ProcessRunner.h"
#include "platform/automation/Client.h"
#include "tests/apps/readers/CAMTestFile.h"

namespace {

namespace fs = std::filesystem;
namespace pa = zorvik::platform::automation;

// A runtime folder and settings store of the benchmark's own, Brisolt
// registered there, and a generated file of 16384 channels.
struct TBrisoltSetup {
  TBrisoltSetup() {
    char name[] = "/tmp/zbb-XXXXXX";
    Folder = ::mkdtemp(name);
    ::setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
    ::setenv("ZORVIK_SETTINGS_DIR", (Folder + "/settings").c_str(), 1);
    int exitCode = -1, err = 0;
    zorvik::platform::RunProcessAndWait(BRISOLT_PROGRAM, {BRISOLT_PROGRAM, "-RegServerPerUser"}, "",
                                        exitCode, err);
    zorvik::test::TCAMTestSpectrum s;
    s.Counts = zorvik::test::PatternCounts(16384);
    s.LiveTime = 3540;
    s.RealTime = 3600;
    s.StartTicks = zorvik::test::CAMTicks(zorvik::test::kMjd2000);
    File = Folder + "/bench.cnf";
    zorvik::test::WriteCAMFile(File, s);
  }
  ~TBrisoltSetup() {
    std::error_code ec;
    fs::remove_all(Folder, ec);
  }
  std::string Folder, File;
};

void BM_BrisoltGetSpectrum16384(benchmark::State& state) {
  static TBrisoltSetup setup;
  pa::TAutomationError error;
  pa::TAutoObject o = pa::CreateOleObject("Brisolt.CAMRuvanto", error, 30000);
  if (o.Empty()) {
    state.SkipWithError(error.Description.c_str());
    return;
  }
  if (!o.Call("OpenFileDataSource", {pa::TVariant(setup.File)}).Value.AsBool()) {
    state.SkipWithError("the file did not open");
    return;
  }
  for (auto _ : state) {
    pa::TCallResult r = o.Call("GetSpectrum", {pa::TVariant()});
    if (!r.Value.AsBool() || r.Args[0].Array().Size() != 16385) state.SkipWithError("no spectrum");
    benchmark::DoNotOptimize(r);
  }
  o.Call("CloseFileDataSource", {});
}
BENCHMARK(BM_BrisoltGetSpectrum16384)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
