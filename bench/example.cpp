// The main job of scripts/run-example: the shipped data file of a typical
// measurement (examples/AuOnSi.xzvk: 2000 keV helium-4 at normal incidence,
// scattering angle 165 degrees, 100 nm gold on silicon, with a measured
// spectrum) is opened as the open command does, its spectrum is simulated
// as the simulate command does, and the data file is saved with the
// simulated total and element spectra into the program folder of the build
// (AuOnSi-simulated.xzvk). Reported: the time of one simulation and the
// chi-square of the measured against the simulated spectrum over the file's
// regions (channel by channel, with chi-square per degree of freedom).
//
//   --example=<file>       another data file to open
//   --output=<file>        where the saved data file goes
//   --make-example=<file>  writes the example data file itself: the model
//                          above is written with the program's writer and
//                          opened again, its spectrum simulated, and the
//                          measured spectrum made of Poisson-distributed
//                          counts about the simulation (std::mt19937 with
//                          seed 20251217 and std::poisson_distribution of
//                          the GNU C++ library), then the file is written.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecIO.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

namespace {

constexpr unsigned kNoiseSeed = 20251217;

// The open data file: the global model and the file's spectra and chart.
struct TDocument {
  TListOfSpectra Spectra;
  TSpectrumGraphic Graphic;
  TIDFParameters P;

  TDocument() {
    PointAtGlobalModel(P);
    P.Spectra = &Spectra;
    P.Graphic = &Graphic;
  }
};

TDocument* Document = nullptr;

// One run of the simulate command; the total and element spectra replace
// the simulated spectra of the document. A failure of the run propagates.
void SimulateIntoDocument() {
  Calc->ElementSpectrum = true;
  Simulate->RunSpectrum();
  TListOfSpectra& S = Document->Spectra;
  S.SimSpectrum = std::make_unique<TSpectrum>(Spectrum);
  S.PileupSpectrum = PileupSpectrum ? std::make_unique<TSpectrum>(PileupSpectrum)
                                    : std::make_unique<TSpectrum>("Pile-up");
  S.Spectrum.clear();
  for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
    if (const TSpectrum* e = SpectrumElements[Z][0]) S.AddSpectrum(e)->Name = Trim(e->Name);
  Simulate->DoneSpectrum();
}

// Chi-square of the measured against the simulated spectrum over the
// regions, as the chart shows it, and per degree of freedom.
void EvaluateChi2() {
  const std::vector<double> exp = Document->Spectra.ExpSpectrum->GetVarArray();
  const std::vector<double> sim = Document->Spectra.SimSpectrum->GetVarArray();
  int channels = 0;
  Regions->GetChi2(exp, sim, Regions->Chi2, channels);
  Regions->Chi2Red =
      ReducedChi2(Regions->Chi2, Regions->DegreesOfFreedom(Chi2Evaluation_Channels, exp, sim, 0));
}

void Example(benchmark::State& state) {
  try {
    for (auto _ : state) SimulateIntoDocument();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  EvaluateChi2();
  state.counters["chi2"] = Regions->Chi2;
  state.counters["chi2_reduced"] = Regions->Chi2Red;
  state.counters["counts"] = Document->Spectra.SimSpectrum->Sum();
}
BENCHMARK(Example)->Unit(benchmark::kMillisecond);

// The model of the example: the program defaults with 100 nm gold
// (590e15 atoms/cm^2) on thick silicon, 5e10 particles*sr, 600 s real and
// 590 s live time, Rutherford backscattering on every isotope.
void MakeExampleModel() {
  Target->DeleteAllLayers();
  for (const auto& [Z, D] : {std::pair{79, 590.0}, std::pair{14, 1e6}}) {
    TLayer layer;
    TElement element(Z, true);
    element.c = 1;
    layer.AddElement(&element);
    layer.D = D;
    Target->AddLayer(&layer);
  }
  Target->Description = "100 nm Au on Si";
  Setup->NdO = 5e10;
  Setup->TReal = 600;
  Setup->TLive = 590;
  int n = 0;
  TZandMList isotopes;
  Target->MakeListOfIsotopes(n, isotopes, 0);
  MakeListOfCrSecs(*Projectile, isotopes, n, Setup->Theta(), Calc->Isotopes, SimulationMode,
                   *ListOfCrSecs);
  Document->Spectra.CreateEmptySpectra();
  Document->P.XMin = 0;
  Document->P.XMax = 2000;
  Document->P.YMin = 0;
  Document->P.YMax = 5000;
  Document->P.AutoScaling = true;
  Document->P.LegendOutside = true;
  // The chart's own look for a new document: measured red circles, the
  // smoothed spectrum red (drawn twice as wide), simulated blue, pile-up
  // green; smoothed and pile-up hidden until made. Element spectra take the
  // chart's colours by their place.
  TSpectrumGraphic& g = Document->Graphic;
  g.ExpColor = 1;   // red
  g.ExpSymbol = 1;  // circles
  g.ExpSymbolVisible = true;
  g.SmoothColor = 1;  // red
  g.SmoothSymbol = 1;
  g.SmoothActive = false;
  g.SimColor = 2;  // blue
  g.SimSymbol = 1;
  g.PileupColor = 3;  // green
  g.PileupSymbol = 1;
  g.PileupActive = false;
}

int MakeExample(const std::string& FileName) {
  MakeExampleModel();
  const std::string templ = Path->IDFTemplateFileName();
  // The measured spectrum is simulated from the model as it is read back.
  if (!WriteIDFToFile(templ, FileName, Document->P, false)) return 1;
  if (!ReadIDFFromFile(FileName, Document->P)) return 1;
  SimulateIntoDocument();
  const TSpectrum& simulated = *Document->Spectra.SimSpectrum;
  auto measured = std::make_unique<TSpectrum>("Au on Si, 2 MeV He-4, 165 degrees");
  measured->Set_HighChannel(simulated.HighChannel());
  std::mt19937 generator(kNoiseSeed);
  for (int i = 0; i <= simulated.HighChannel(); ++i) {
    const double mean = simulated.Get_Data(i);
    if (mean <= 0) continue;
    std::poisson_distribution<long> counts(mean);
    measured->Set_Data(i, static_cast<double>(counts(generator)));
  }
  // 20 June 2025, 10:15 to 10:25.
  measured->StartAcquisition = 45828 + 10.25 / 24;
  measured->EndAcquisition = measured->StartAcquisition + 600.0 / 86400;
  TListOfSpectra& S = Document->Spectra;
  S.ExpSpectrum = std::move(measured);
  S.SimSpectrum = std::make_unique<TSpectrum>("Simulated");
  S.PileupSpectrum = std::make_unique<TSpectrum>("Pile-up");
  S.Spectrum.clear();
  Regions->Reset();
  return WriteIDFToFile(templ, FileName, Document->P, false) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  zorvik::platform::SetProgramArguments(argc, argv);
  std::string example = TakeOption(argc, argv, "example");
  std::string output = TakeOption(argc, argv, "output");
  const std::string make = TakeOption(argc, argv, "make-example");
  if (example.empty()) example = ZORVIK_EXAMPLES_DIR "/AuOnSi.xzvk";

  ZorvikStartup();
  MessageDlgX->ShowMessage = false;
  // The first start of a build writes the default files, with a warning
  // that is no failure of the job.
  if (const std::string startup = MessageDlgX->GetLastMessage(); !startup.empty())
    std::printf("bench_example: %s\n", startup.c_str());
  Document = new TDocument;
  int result = 0;
  if (!make.empty()) {
    result = MakeExample(make);
  } else if (!ReadIDFFromFile(example, Document->P) || !Document->Spectra.ExpSpectrum) {
    std::fprintf(stderr, "bench_example: cannot open %s\n", example.c_str());
    result = 1;
  } else {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      result = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (output.empty()) output = Path->ProgramPath + "AuOnSi-simulated.xzvk";
      if (WriteIDFToFile(Path->IDFTemplateFileName(), output, Document->P, false)) {
        std::printf("bench_example: %s saved; chi-square %.6g, reduced %.4g\n", output.c_str(),
                    Regions->Chi2, Regions->Chi2Red);
      } else {
        std::fprintf(stderr, "bench_example: cannot save %s\n", output.c_str());
        result = 1;
      }
    }
  }
  const std::string last = MessageDlgX->GetLastMessage();
  delete Document;
  Document = nullptr;
  ZorvikShutdown();
  if (!last.empty()) {
    std::fprintf(stderr, "bench_example: %s\n", last.c_str());
    return 1;
  }
  return result;
}
