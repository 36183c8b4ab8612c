// Fits of many spectra side by side, as a user of a micro-beam map fits
// them: N client processes, each with a main program of its own started as
// automation server, open the shipped example and fit its calibration,
// particles * sr and the amounts of its gold layer at the fit window's
// other settings, FitsPerProcess times each. The time is the wall time
// of all N; the counters give the fits per second and that rate over the
// rate of one process (the first benchmark, N = 1, sets it).
//
// The machine should be otherwise idle: a loaded machine measures the load.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/AutomationBenchSupport.h"
#include "platform/automation/Client.h"

namespace {

namespace pa = zorvik::platform::automation;

constexpr int FitsPerProcess = 4;

// One client: a main program of its own, the example fitted Fits times.
// 0 when every fit succeeded, else the failure (see below).
int FitInOwnServer(int Fits) {
  pa::TAutomationError error;
  pa::TAutoObject app = pa::CreateOleObject("Zorvik.App", error, 120000);
  if (app.Empty()) return 2;
  app.Put("OLEUser", {pa::TVariant("bench_fit_processes")});
  app.Put("ShowMessages", {pa::TVariant(false)});
  // The fit of the example: calibration, particles * sr and the amounts of
  // the gold layer's elements. The Fit object comes from the same process.
  pa::TAutoObject fit = pa::CreateOleObject("Zorvik.Fit", error, 120000);
  if (fit.Empty()) return 2;
  fit.Put("EnergyCalibration", {pa::TVariant(true)});
  fit.Put("ParticlesSr", {pa::TVariant(true)});
  fit.Put("LayerComposition", {pa::TVariant(true)});
  fit.Put("LayerRoughness", {pa::TVariant(false)});
  fit.Put("LayerNr", {pa::TVariant(1)});
  const std::string example = std::string(ZORVIK_EXAMPLES_DIR) + "/AuOnSi.xzvk";
  for (int k = 0; k < Fits; ++k) {
    if (!app.Call("OpenAs", {pa::TVariant(example)}).Value.AsBool()) return 3;
    if (!app.Call("FitSpectrum", {}).Value.AsBool()) return 4;
  }
  return 0;
}

double OneProcessRate = 0;

void FitProcessesSideBySide(benchmark::State& state) {
  static TServerSetup setup(ZORVIK_PROGRAM);
  if (!setup.Registered) {
    state.SkipWithError("the main program could not be registered");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  double rate = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) ::_exit(FitInOwnServer(FitsPerProcess));
      if (pid > 0) children.push_back(pid);
    }
    // The first failure: 1 no process, 2 no server, 3 not opened, 4 not
    // fitted, -1 a client that did not end normally.
    int failure = static_cast<int>(children.size()) != n ? 1 : 0;
    for (pid_t pid : children) {
      int status = 0;
      const bool ended = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
      if (failure == 0) failure = ended ? WEXITSTATUS(status) : -1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (failure != 0) {
      state.SkipWithError(("a client failed: " + std::to_string(failure)).c_str());
      return;
    }
    rate = n * FitsPerProcess / seconds;
  }
  if (n == 1) OneProcessRate = rate;
  state.counters["fits_per_second"] = rate;
  if (OneProcessRate > 0) state.counters["over_one_process"] = rate / OneProcessRate;
}
BENCHMARK(FitProcessesSideBySide)
    ->Arg(1)
    ->Arg(4)
    ->Arg(14)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
