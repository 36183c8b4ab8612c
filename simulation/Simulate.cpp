#include "simulation/Simulate.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "core/Calc.h"
#include "core/MessageCapture.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "simulation/PIGEList.h"
#include "simulation/Pileup.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumAccumulation.h"
#include "simulation/StragglingGeom.h"

namespace {

constexpr std::string_view kCRLF = "\r\n";

template <class F>
void ForEachElementSpectrum(TSpectrumElements& SpectrumElements, F f) {
  for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
    for (int iso = 0; iso <= MaxSpectrumIsotopes; ++iso) f(SpectrumElements[Z][iso]);
}

// The element spectrum of Z and, when asked for, the spectra of its natural
// isotopes, each from NewSpectrum(name, Z, iso); nothing when the element
// spectrum exists already.
template <class F>
void AddElementSpectra(TSpectrumElements& SpectrumElements, int Z, bool Isotopes, F NewSpectrum) {
  if (Z < 1 || Z > MaxSpectrumZ || SpectrumElements[Z][0] != nullptr) return;
  SpectrumElements[Z][0] = NewSpectrum(ListOfElements->ElementName(Z), Z, 0);
  if (!Isotopes) return;
  const TElement* entry = ListOfElements->Entry(Z);
  if (entry == nullptr) return;
  const int n = std::min(entry->NumIsotopes, MaxSpectrumIsotopes);
  for (int iso = 1; iso <= n; ++iso)
    SpectrumElements[Z][iso] = NewSpectrum(entry->IsotopeName(iso, true), Z, iso);
}

// A fixed energy step of zero never ends the transport loops, whichever
// file or client set it.
void CheckFixedStepWidths(const TCalc& C, TRunHooks& Hooks) {
  static constexpr struct {
    TIonMovement Movement;
    const char* Label;
  } kSteps[] = {{IonMove_In, "Stepwidth incident particles"},
                {IonMove_Out, "Stepwidth outgoing particles"}};
  for (const auto& s : kSteps) {
    const double w = C.GetStepWidth(s.Movement);
    if (C.GetAutoStepWidth(s.Movement) || w >= MinFixedStepWidth) continue;
    std::string text =
        ConcatWords(DQuotedStr("", s.Label, ""), "of", FloatToStrX(3, w), "keV cannot be used.");
    text = ConcatWords(text, "It must be larger or equal than 0.001 keV.");
    text += kCRLF;
    text += ConcatWords("Change it in", DQuotedStr("", "Setup > Calculation : Stepwidths", "."));
    Hooks.Error("Invalid stepwidth", text);
    throw EMathError(text);
  }
}

// The stacks of a run: sample, outgoing-side sample (null when it is the
// sample), foil and window, and the detector's dead layer.
struct TRunStacks {
  std::array<TTarget*, 4> Stacks;
  TLayer& Detector;
};

// The stacks get their stopping, straggling and cross-section data from the
// shared lists ...
bool InitStacks(const TRunStacks& R, const TListOfCrSecs& CrSecs, const TCalc& C) {
  bool ok = true;
  for (TTarget* t : R.Stacks)
    if (ok && t != nullptr) ok = t->InitData(CrSecs, *ListOfStops, *ListOfStraggs, C);
  if (ok) ok = R.Detector.InitData(CrSecs, *ListOfStops, *ListOfStraggs, C);
  return ok;
}

// ... and then, outside the lists' lock, their layers' summed stopping
// (TSimulate::BindRunStackGrids).

bool StoppingListFull() { return ListOfStops->NumberOfStops() >= TListOfStops::MaxStops; }

// Every moving particle (the incident ion and each detected recoil or
// product isotope) needs stopping data in every element it passes: with
// many elements in an elastic-recoil setup the pairs exceed the list, with
// many particles those of one element. The limit reached and the number
// needed are named; empty when no limit was reached.
std::string StoppingLimitReached(const TRunStacks& R, const TListOfCrSecs& CrSecs) {
  int particles = 0;
  TZandMList projectiles;
  CrSecs.MakeListOfProjectiles(particles, projectiles);
  std::vector<bool> present(MaxElementZ + 1, false);
  const auto collect = [&](int n, const TElementZList& list) {
    for (int i = 1; i <= n; ++i)
      if (list[i] >= 0 && list[i] <= MaxElementZ) present[static_cast<std::size_t>(list[i])] = true;
  };
  for (const TTarget* t : R.Stacks) {
    if (t == nullptr) continue;
    int n = 0;
    TElementZList list;
    t->MakeListOfElements(n, list, 0);
    collect(n, list);
  }
  int n = 0;
  TElementZList list;
  R.Detector.MakeListOfElements(n, list, 0);
  collect(n, list);
  const auto elements = std::count(present.begin(), present.end(), true);
  const bool perElement = particles > MaxElementStops;
  if (!perElement && !StoppingListFull()) return {};
  std::string text = ConcatWords(
      "The calculation needs the stopping of", std::to_string(particles),
      "moving particles in each of", std::to_string(elements),
      "elements of target, foil, window and detector, more than the stopping data sets that "
      "can be held.");
  text += kCRLF;
  text += perElement ? ConcatWords(
                           "The maximum number of particles with stopping data in one "
                           "element is",
                           std::to_string(MaxElementStops), ".")
                     : ConcatWords("The maximum number of stopping data sets is",
                                   std::to_string(TListOfStops::MaxStops), ".");
  return text;
}

// The stopping and straggling lists are shared by every engine: a run binds
// its stacks to them under this lock, and data that no run asked for is
// deleted only when no other run is under way (another run's bindings point
// into the lists).
std::mutex SharedDataLock;
int ActiveRuns = 0;  // under SharedDataLock

// One run using the shared lists from its binding to its end.
class TSharedDataUse {
 public:
  TSharedDataUse() = default;
  ~TSharedDataUse() {
    if (!FActive) return;
    const std::lock_guard<std::mutex> lock(SharedDataLock);
    if (--ActiveRuns > 0) return;
    ListOfStops->DeleteUnusedData();
    ListOfStraggs->DeleteUnusedData();
  }
  TSharedDataUse(const TSharedDataUse&) = delete;
  TSharedDataUse& operator=(const TSharedDataUse&) = delete;

  // Binds the stacks and counts the run as under way; the first energy of
  // the stopping data in use. False when the stacks cannot be bound;
  // Limit then names a capacity that was reached, if one was.
  bool Bind(const TRunStacks& R, const TListOfCrSecs& CrSecs, const TCalc& C, double& StoppingEMin,
            std::string& Limit) {
    const std::lock_guard<std::mutex> lock(SharedDataLock);
    const bool alone = ActiveRuns == 0;
    if (alone) {
      ListOfStops->SetUnused();
      ListOfStraggs->SetUnused();
    }
    bool ok = InitStacks(R, CrSecs, C);
    if (!ok && alone && StoppingListFull()) {
      // Stopping data of earlier runs that this one has not asked for make room.
      ListOfStops->DeleteUnusedData();
      ok = InitStacks(R, CrSecs, C);
    }
    if (!ok) {
      Limit = StoppingLimitReached(R, CrSecs);
      return false;
    }
    StoppingEMin = ListOfStops->EMin();
    ++ActiveRuns;
    FActive = true;
    return true;
  }

 private:
  bool FActive = false;
};

}  // namespace

namespace {

// Calc.EarlierNumerics follows the engine's kernel rule for one run.
class TNumericsGuard {
 public:
  TNumericsGuard(TCalc& ACalc, TKernelRule Rule) : FCalc(ACalc), FEarlier(ACalc.EarlierNumerics) {
    FCalc.EarlierNumerics = Rule == TKernelRule::ProductRule5x5;
  }
  ~TNumericsGuard() { FCalc.EarlierNumerics = FEarlier; }
  TNumericsGuard(const TNumericsGuard&) = delete;
  TNumericsGuard& operator=(const TNumericsGuard&) = delete;

 private:
  TCalc& FCalc;
  bool FEarlier;
};

}  // namespace

// ---------------------------------------------------------------------------
// TSimulate

TSimulate::TSimulate(const TRunModel& Model) : FModel(Model) {}

TSimulate::TSimulate(std::function<TRunModel()> ModelOf, const TSpectrumSlots& Slots,
                     TRunHooks& Hooks)
    : FWork(Slots), FHooks(&Hooks), FModelOf(std::move(ModelOf)) {}

void TSimulate::BindModel() {
  const TRunModel m = FModelOf ? FModelOf() : FModel;
  FContext.Projectile = m.Projectile;
  if (FRunStacksBound) FEarlierSetup = std::move(FRunSetup);
  FRunSetup = std::make_unique<TSetup>(m.Setup);
  FContext.Setup = FRunSetup.get();
  FRunCalc.SetEqual(m.Calc);
  FContext.Calc = &FRunCalc;
  // The run's copies of the stacks; the last bound ones lend their summed
  // stopping to the next binding.
  const std::array<const TTarget*, NumRunStacks> stacks{
      m.Target, m.TargetOut != m.Target ? m.TargetOut : nullptr, m.Foil, m.Window};
  if (FRunStacksBound) FEarlierStacks = std::move(FRunStacks);
  FRunStacksBound = false;
  for (std::size_t i = 0; i < NumRunStacks; ++i)
    FRunStacks[i] = stacks[i] != nullptr ? std::make_unique<TTarget>(stacks[i]) : nullptr;
  FContext.Target = FRunStacks[0].get();
  FContext.TargetOut = FRunStacks[1] ? FRunStacks[1].get() : FContext.Target;
  FContext.Foil = FRunStacks[2].get();
  FContext.Window = FRunStacks[3].get();
  FContext.ListOfCrSecs = m.ListOfCrSecs;
  FContext.SimulationMode = m.SimulationMode;
}

void TSimulate::BindRunStackGrids() {
  for (std::size_t i = 0; i < NumRunStacks; ++i)
    if (FRunStacks[i]) FRunStacks[i]->BindGrid(*FContext.Calc, FEarlierStacks[i].get());
  FContext.Setup->DetectorLayer.BindGrid(*FContext.Calc,
                                         FEarlierSetup ? &FEarlierSetup->DetectorLayer : nullptr);
  FEarlierStacks = {};
  FEarlierSetup.reset();
  FRunStacksBound = true;
}

bool TSimulate::AbortRequested() const {
  return Abort.load(std::memory_order_relaxed) || FHooks->Aborted();
}

TSimulate::~TSimulate() {
  FreeDualScattering();
  if (!FModelOf) DoneSpectrum();
}

void TSimulate::CreateSpectrum(int NumExternalZ, const TElementZList& ExternalZList) {
  const TRunScope scope(*this);
  // Spectra left over from a run that was not finished are set aside, not lost.
  DoneSpectrum();
  FWork.Spectrum = FWork.NewRunSpectrum("Simulated");
  if (FContext.Calc->ElementSpectrum || FContext.Calc->IsotopeSpectrum) {
    const auto make = [this](std::string Name, int Z, int iso) {
      return FWork.NewRunSpectrum(std::move(Name), Z, iso);
    };
    int n = 0;
    TElementZList list;
    FContext.Target->MakeListOfElements(n, list, 0);
    for (int i = 1; i <= n; ++i)
      AddElementSpectra(FWork.SpectrumElements, list[i], FContext.Calc->IsotopeSpectrum, make);
    const int external = std::clamp(NumExternalZ, 0, TElementZList::Capacity);
    for (int i = 1; i <= external; ++i)
      AddElementSpectra(FWork.SpectrumElements, ExternalZList[i], FContext.Calc->IsotopeSpectrum,
                        make);
  }
  FWork.PIGEList->Reset();
  FWork.PileupSpectrum = FContext.Setup->CalculatePileup ? FWork.NewRunSpectrum("") : nullptr;
  FWork.DSBackground = nullptr;
}

void TSimulate::ResetSpectrumData(bool ResetPileUpSpectrum, bool ResetDSBackground) {
  if (FWork.Spectrum != nullptr) FWork.Spectrum->ResetData();
  ForEachElementSpectrum(FWork.SpectrumElements, [](TSpectrum* S) {
    if (S != nullptr) S->ResetData();
  });
  if (FWork.PIGEList != nullptr) FWork.PIGEList->Reset();
  if (ResetPileUpSpectrum && FWork.PileupSpectrum != nullptr) FWork.PileupSpectrum->ResetData();
  if (ResetDSBackground && FWork.DSBackground != nullptr) FWork.DSBackground->ResetData();
}

void TSimulate::DoneSpectrum() { FWork.SetAsideSpectra(); }

void TSimulate::RunSpectrum() {
  const TRunScope scope(*this);
  CreateSpectrum(0, TElementZList{});
  FWork.DataOverflow = false;
  FWork.SimulationAborted = false;
  try {
    StartCalculateSpectrum();
  } catch (...) {
    DoneSpectrum();
    throw;
  }
}

void TSimulate::StartCalculateSpectrum() {
  const TRunScope scope(*this);
  // The compatibility rule brings the earlier numerics throughout.
  const TNumericsGuard numerics(*FContext.Calc, KernelRule);
  CheckFixedStepWidths(*FContext.Calc, *FHooks);
  if (FContext.Calc->MultipleScattering) {
    const std::string text = MSModelError(*FContext.Calc);
    if (!text.empty()) {
      FHooks->Error(MSModelErrorCaption, text);
      throw EMathError(text);
    }
  }
  TSharedDataUse shared;
  const TRunStacks stacks{
      {FContext.Target, FContext.TargetOut != FContext.Target ? FContext.TargetOut : nullptr,
       FContext.Foil, FContext.Window},
      FContext.Setup->DetectorLayer};
  std::string limit;
  bool bound = false;
  std::vector<TMessageCapture::TMessage> messages;
  {
    // The readers of the stopping data report through the run's hooks, on
    // the thread that gave them, not through the program's message object.
    TMessageCapture readers;
    bound =
        shared.Bind(stacks, *FContext.ListOfCrSecs, *FContext.Calc, FContext.StoppingEMin, limit);
    messages = readers.Messages();
  }
  for (const TMessageCapture::TMessage& m : messages) FHooks->Error(m.Title, m.Text);
  if (!bound) {
    if (!limit.empty()) FHooks->Error("Problem initialising target, foil or window", limit);
    throw EMathError("Problem initialising target, foil or window" +
                     (limit.empty() ? std::string() : ": " + limit));
  }
  BindRunStackGrids();

  FContext.Target->ReadLayerRoughnessFromFile();
  FContext.Foil->ReadLayerRoughnessFromFile();
  FContext.Window->ReadLayerRoughnessFromFile();

  FLastRunRespreadable = false;
  const bool rough = FContext.Calc->DualScatteringRoughness == TDualScatteringRoughness::Fast &&
                     CalculateDSBackgroundRough();
  const bool single = !FContext.Target->HasDDistribution() && !FContext.Foil->HasDDistribution() &&
                      !FContext.Window->HasDDistribution() &&
                      FContext.Target->SubstrateRoughness == TSubstrateRoughness::None;
  {
    TRunSettingsGuard guard(*FContext.Calc, rough, FContext.StoppingEMin);
    CalculateSpectrum();
  }
  if (FContext.Calc->DualScatteringRoughness == TDualScatteringRoughness::Fast &&
      FWork.DSBackground != nullptr)
    FWork.Spectrum->Add(*FWork.DSBackground);
  if (FWork.DataOverflow) FHooks->TooManyPoints(MaxSpectrumChannel);
  if (FWork.SimulationAborted) return;

  FLastRunRespreadable = single && !rough && !FContext.Calc->DualScattering &&
                         !FContext.Setup->CalculatePileup &&
                         FContext.SimulationMode == TSimulationMode::Particles &&
                         FContext.Calc->CreateSpectrum && !FWork.DataOverflow;
  if (FContext.Setup->CalculatePileup && FWork.PileupSpectrum != nullptr &&
      !CalculatePileup(*FWork.Spectrum, *FWork.PileupSpectrum, FContext.Calc->PUModel, true,
                       *FContext.Setup, FHooks)) {
    FWork.SimulationAborted = true;
    FWork.PileupSpectrum->Reset();
  }
  CalculateLifeTimeCorrection();
}

void TSimulate::CalculateSpectrum() {
  const TRunScope scope(*this);
  if (FWork.SimulationAborted) return;
  if (FContext.Target->HasDDistribution() || FContext.Foil->HasDDistribution() ||
      FContext.Window->HasDDistribution())
    CalculateSpectrumDDistribution();
  else if (FContext.Target->SubstrateRoughness != TSubstrateRoughness::None)
    CalculateSpectrumAlphaDistribution();
  else
    CalculateSpectrumSingle();
}

void TSimulate::SpreadSlabRecords(const std::vector<TSlabRecord>& Records) {
  const TRunScope scope(*this);
  CreateSpectrum(0, TElementZList{});
  FWork.SimulationAborted = false;
  FWork.DataOverflow = false;
  AccumulateSlabRecords({*FContext.Setup, *FContext.Calc, FWork.Spectrum, &FWork.SpectrumElements},
                        Records, 0, KernelRule, FWork.DataOverflow);
  CalculateLifeTimeCorrection();
}

void TSimulate::CalculateLifeTimeCorrection() {
  const TRunScope scope(*this);
  if (!FContext.Setup->CalculateLiveTimeCorrection) return;
  const double live = FContext.Setup->TLive, real = FContext.Setup->TReal;
  CorrectLiveTime(FWork.Spectrum, live, real);
  ForEachElementSpectrum(FWork.SpectrumElements,
                         [&](TSpectrum* S) { CorrectLiveTime(S, live, real); });
  CorrectLiveTime(FWork.PileupSpectrum, live, real);
  CorrectLiveTime(FWork.DSBackground, live, real);
}

// ---------------------------------------------------------------------------
// TRunSettingsGuard

TRunSettingsGuard::TRunSettingsGuard(TCalc& ACalc, bool Rough, double StoppingEMin)
    : FCalc(ACalc), FDualScattering(ACalc.DualScattering), FEMin(ACalc.EMin) {
  if (Rough) FCalc.DualScattering = false;
  FCalc.EMin = std::max(FCalc.EMin, StoppingEMin);
}

TRunSettingsGuard::~TRunSettingsGuard() {
  FCalc.DualScattering = FDualScattering;
  FCalc.EMin = FEMin;
}
