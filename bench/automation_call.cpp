// One CalculateSpectrum of the shipped example (examples/AuOnSi.xzvk)
// through the automation beside the engine's own run of the same spectrum:
//
//   AutomationCall: a main program started as automation server (Qt's
//                   offscreen platform) has opened the example; one
//                   iteration is one call of CalculateSpectrum by the C++
//                   client over the socket, the reply included;
//   EngineRun:      the example opened in this process; one iteration is
//                   the engine's run as the simulate command makes it
//                   (element and isotope spectra, the normal accuracy).
//
// The difference of the two is what a scripted run pays beyond the physics.
// The counter "differing_channels" of AutomationCall compares the server's
// simulated spectrum (read back through the automation) with this
// process's run, channel by channel: 0 when both are the same spectrum.
// Processor times beside the wall times: "server_cpu_ms" per call, and
// "cpu_over_engine", the server's and the client's processor time per call
// over the engine's per run (a loaded machine stretches the wall times).
// Both are measured in turns; on one core with the server there too:
//
//   taskset -c 2 bench_automation_call
//
// (nine repetitions in random order, medians; --benchmark_repetitions and
// the other options of the benchmark library override these defaults).
//
//   --server=<program>  another build of the main program as the server,
//                       for a comparison of two builds

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/AutomationBenchSupport.h"
#include "bench/BenchOptions.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "platform/ProgramIdentity.h"
#include "platform/automation/Client.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

namespace {

namespace pa = zorvik::platform::automation;

const std::string Example = ZORVIK_EXAMPLES_DIR "/AuOnSi.xzvk";

// The counts of this process's last run of the example.
std::vector<double> EngineCounts;

// One run of the simulate command on the global model; the counts of the
// simulated spectrum. A failure of the run propagates.
std::vector<double> EngineRunOnce() {
  Calc->Accuracy = 0;
  Calc->ElementSpectrum = true;
  Calc->IsotopeSpectrum = true;
  Simulate->CreateSpectrum(0, TElementZList{});
  Simulate->Workspace().DataOverflow = false;
  Simulate->Workspace().SimulationAborted = false;
  Simulate->OpenLogFile();
  Simulate->StartCalculateSpectrum();
  std::vector<double> counts = Spectrum->GetVarArray();
  Simulate->DoneSpectrum();
  return counts;
}

// Processor time of this thread, in ms.
double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Processor time of the engine's last run, in ms per run.
double EngineCpuMs = 0;

void EngineRun(benchmark::State& state) {
  const double start = ThreadCpuMs();
  try {
    for (auto _ : state) EngineCounts = EngineRunOnce();
  } catch (const std::exception& e) {
    Simulate->DoneSpectrum();
    state.SkipWithError(e.what());
    return;
  }
  EngineCpuMs = (ThreadCpuMs() - start) / static_cast<double>(state.iterations());
}
BENCHMARK(EngineRun)->Unit(benchmark::kMillisecond);

// The server with the example open, and its spectrum object; empty when
// the server could not be started or did not open the example.
struct TServer {
  pa::TAutoObject App, Spectrum;
};

TServer& Server() {
  static TServer server = [] {
    TServer s;
    pa::TAutomationError error;
    s.App = pa::CreateOleObject("Zorvik.App", error, 120000);
    if (s.App.Empty()) return s;
    s.App.Put("OLEUser", {pa::TVariant("bench_automation_call")});
    s.App.Put("ShowMessages", {pa::TVariant(false)});
    s.Spectrum = pa::CreateOleObject("Zorvik.Spectrum", error, 120000);
    if (s.Spectrum.Empty() || !s.App.Call("OpenAs", {pa::TVariant(Example)}).Value.AsBool())
      s.App.Clear();
    return s;
  }();
  return server;
}

// Channels where the server's simulated spectrum differs from Counts (a
// different length counts as one more), or -1 when it cannot be read.
int DifferingChannels(const std::vector<double>& Counts) {
  const pa::TCallResult r = Server().Spectrum.Call("GetDataArray", {pa::TVariant(2)});
  if (!r || r.Value.Type() != pa::TVarType::Array) return -1;
  const std::vector<pa::TVariant>& data = r.Value.Array().Elements();
  int differing = data.size() == Counts.size() ? 0 : 1;
  for (std::size_t i = 0; i < data.size() && i < Counts.size(); ++i)
    if (data[i].AsDouble() != Counts[i]) ++differing;
  return differing;
}

// Processor time of the server process so far, in ms (from the scheduler's
// record, in ns); -1 when it cannot be read. The server is the one process
// whose socket is in this program's runtime folder.
double ServerCpuMs() {
  static const std::string stat = [] {
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime)
      for (const auto& e :
           std::filesystem::directory_iterator(std::string(runtime) + "/zorvik", ec))
        if (const std::string name = e.path().filename().string();
            name.rfind("Zorvik-", 0) == 0 && e.path().extension() == ".sock")
          return "/proc/" + name.substr(7, name.size() - 12) + "/schedstat";
    return std::string();
  }();
  std::ifstream in(stat);
  double ns = -1;
  return in >> ns ? ns * 1e-6 : -1;
}

void AutomationCall(benchmark::State& state) {
  const pa::TAutoObject& app = Server().App;
  if (app.Empty()) {
    state.SkipWithError("the main program could not be started or did not open the example");
    return;
  }
  const double server = ServerCpuMs(), client = ThreadCpuMs();
  for (auto _ : state) {
    if (!app.Call("CalculateSpectrum").Value.AsBool()) {
      state.SkipWithError("CalculateSpectrum failed");
      return;
    }
  }
  // Processor time per call: the server's, and the server's and the
  // client's over the engine's run.
  const double calls = static_cast<double>(state.iterations());
  const double serverMs = (ServerCpuMs() - server) / calls;
  const double clientMs = (ThreadCpuMs() - client) / calls;
  if (server >= 0) state.counters["server_cpu_ms"] = serverMs;
  if (server >= 0 && EngineCpuMs > 0)
    state.counters["cpu_over_engine"] = (serverMs + clientMs) / EngineCpuMs;
  if (EngineCounts.empty()) EngineCounts = EngineRunOnce();
  state.counters["differing_channels"] = DifferingChannels(EngineCounts);
}
BENCHMARK(AutomationCall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zorvik::platform::SetProgramArguments(argc, argv);
  std::string program = TakeOption(argc, argv, "server");
  if (program.empty()) program = ZORVIK_PROGRAM;
  // The environment of the servers first: this program's start-up reads
  // the same settings store.
  TServerSetup setup(program.c_str());
  if (!setup.Registered) {
    std::fprintf(stderr, "bench_automation_call: the main program could not be registered\n");
    return 1;
  }
  ZorvikStartup();
  MessageDlgX->ShowMessage = false;
  // The first start of a build writes the default files, with a warning
  // that is no failure of the job.
  if (const std::string startup = MessageDlgX->GetLastMessage(); !startup.empty())
    std::printf("bench_automation_call: %s\n", startup.c_str());
  int result = 0;
  TListOfSpectra spectra;
  TSpectrumGraphic graphic;
  TIDFParameters document;
  PointAtGlobalModel(document);
  document.Spectra = &spectra;
  document.Graphic = &graphic;
  if (!ReadIDFFromFile(Example, document)) {
    std::fprintf(stderr, "bench_automation_call: cannot open %s\n", Example.c_str());
    result = 1;
  } else {
    // Defaults first: the caller's options come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) {
      result = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  // The server ends with its last object.
  Server().Spectrum.Clear();
  Server().App.Clear();
  const std::string last = MessageDlgX->GetLastMessage();
  ZorvikShutdown();
  if (!last.empty()) {
    std::fprintf(stderr, "bench_automation_call: %s\n", last.c_str());
    return 1;
  }
  return result;
}
