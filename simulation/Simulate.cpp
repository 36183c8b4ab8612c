#include "simulation/Simulate.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "core/Calc.h"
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
  // Limit then names a capacity that was reached (its message goes to Hooks).
  bool Bind(const TRunStacks& R, const TListOfCrSecs& CrSecs, const TCalc& C, TRunHooks& Hooks,
            double& StoppingEMin, std::string& Limit) {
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
      if (!Limit.empty()) Hooks.Error("Problem initialising target, foil or window", Limit);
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

TSimulate::TSimulate(const TRunModel& Model)
    : Spectrum(FOwnSpectrum),
      SpectrumElements(FOwnElements),
      PileupSpectrum(FOwnPileup),
      DSBackground(FOwnDSBackground),
      FModel(Model),
      FOwnPIGEList(std::make_unique<TPIGEList>()) {
  StartingStraggling.SetDelta(0);
  NumberOfScatters = 1;
  PIGEList = FOwnPIGEList.get();
}

TSimulate::TSimulate(std::function<TRunModel()> ModelOf, const TSpectrumSlots& Slots,
                     TRunHooks& Hooks)
    : Spectrum(Slots.Total),
      SpectrumElements(Slots.Elements),
      PileupSpectrum(Slots.Pileup),
      DSBackground(Slots.DSBackground),
      PIGEList(&Slots.GammaLines),
      FHooks(&Hooks),
      FModelOf(std::move(ModelOf)) {
  StartingStraggling.SetDelta(0);
  NumberOfScatters = 1;
}

void TSimulate::BindModel() {
  const TRunModel m = FModelOf ? FModelOf() : FModel;
  Projectile = m.Projectile;
  if (FRunStacksBound) FEarlierSetup = std::move(FRunSetup);
  FRunSetup = std::make_unique<TSetup>(m.Setup);
  Setup = FRunSetup.get();
  FRunCalc.SetEqual(m.Calc);
  Calc = &FRunCalc;
  // The run's copies of the stacks; the last bound ones lend their summed
  // stopping to the next binding.
  const std::array<const TTarget*, NumRunStacks> stacks{
      m.Target, m.TargetOut != m.Target ? m.TargetOut : nullptr, m.Foil, m.Window};
  if (FRunStacksBound) FEarlierStacks = std::move(FRunStacks);
  FRunStacksBound = false;
  for (std::size_t i = 0; i < NumRunStacks; ++i)
    FRunStacks[i] = stacks[i] != nullptr ? std::make_unique<TTarget>(stacks[i]) : nullptr;
  Target = FRunStacks[0].get();
  TargetOut = FRunStacks[1] ? FRunStacks[1].get() : Target;
  Foil = FRunStacks[2].get();
  Window = FRunStacks[3].get();
  ListOfCrSecs = m.ListOfCrSecs;
  SimulationMode = m.SimulationMode;
}

void TSimulate::BindRunStackGrids() {
  for (std::size_t i = 0; i < NumRunStacks; ++i)
    if (FRunStacks[i]) FRunStacks[i]->BindGrid(*Calc, FEarlierStacks[i].get());
  Setup->DetectorLayer.BindGrid(*Calc, FEarlierSetup ? &FEarlierSetup->DetectorLayer : nullptr);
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
  Spectrum = NewRunSpectrum("Simulated");
  if (Calc->ElementSpectrum || Calc->IsotopeSpectrum) {
    const auto make = [this](std::string Name, int Z, int iso) {
      return NewRunSpectrum(std::move(Name), Z, iso);
    };
    int n = 0;
    TElementZList list;
    Target->MakeListOfElements(n, list, 0);
    for (int i = 1; i <= n; ++i)
      AddElementSpectra(SpectrumElements, list[i], Calc->IsotopeSpectrum, make);
    const int external = std::clamp(NumExternalZ, 0, TElementZList::Capacity);
    for (int i = 1; i <= external; ++i)
      AddElementSpectra(SpectrumElements, ExternalZList[i], Calc->IsotopeSpectrum, make);
  }
  PIGEList->Reset();
  PileupSpectrum = Setup->CalculatePileup ? NewRunSpectrum("") : nullptr;
  DSBackground = nullptr;
}

TSpectrum* TSimulate::NewRunSpectrum(std::string Name, int Z, int iso) {
  if (FSpareSpectra.empty()) return new TSpectrum(std::move(Name), Z, iso);
  TSpectrum* S = FSpareSpectra.back().release();
  FSpareSpectra.pop_back();
  S->Reset();
  S->Name = std::move(Name);
  S->Z = Z;
  S->iso = iso;
  return S;
}

void TSimulate::SetAside(TSpectrum*& S) {
  if (S == nullptr) return;
  FSpareSpectra.emplace_back(S);
  S = nullptr;
}

void TSimulate::ResetSpectrumData(bool ResetPileUpSpectrum, bool ResetDSBackground) {
  if (Spectrum != nullptr) Spectrum->ResetData();
  ForEachElementSpectrum(SpectrumElements, [](TSpectrum* S) {
    if (S != nullptr) S->ResetData();
  });
  if (PIGEList != nullptr) PIGEList->Reset();
  if (ResetPileUpSpectrum && PileupSpectrum != nullptr) PileupSpectrum->ResetData();
  if (ResetDSBackground && DSBackground != nullptr) DSBackground->ResetData();
}

void TSimulate::DoneSpectrum() {
  SetAside(Spectrum);
  ForEachElementSpectrum(SpectrumElements, [this](TSpectrum*& S) { SetAside(S); });
  SetAside(PileupSpectrum);
  SetAside(DSBackground);
}

void TSimulate::RunSpectrum() {
  const TRunScope scope(*this);
  CreateSpectrum(0, TElementZList{});
  DataOverflow = false;
  SimulationAborted = false;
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
  const TNumericsGuard numerics(*Calc, KernelRule);
  CheckFixedStepWidths(*Calc, *FHooks);
  if (Calc->MultipleScattering) {
    const std::string text = MSModelError(*Calc);
    if (!text.empty()) {
      FHooks->Error(MSModelErrorCaption, text);
      throw EMathError(text);
    }
  }
  TSharedDataUse shared;
  const TRunStacks stacks{{Target, TargetOut != Target ? TargetOut : nullptr, Foil, Window},
                          Setup->DetectorLayer};
  std::string limit;
  if (!shared.Bind(stacks, *ListOfCrSecs, *Calc, *FHooks, FStoppingEMin, limit))
    throw EMathError("Problem initialising target, foil or window" +
                     (limit.empty() ? std::string() : ": " + limit));
  BindRunStackGrids();

  Target->ReadLayerRoughnessFromFile();
  Foil->ReadLayerRoughnessFromFile();
  Window->ReadLayerRoughnessFromFile();

  FLastRunRespreadable = false;
  const bool rough = Calc->DualScatteringRoughness == 1 && CalculateDSBackgroundRough();
  const bool single = !Target->HasDDistribution() && !Foil->HasDDistribution() &&
                      !Window->HasDDistribution() &&
                      Target->SubstrateRoughness == TSubstrateRoughness::None;
  {
    TRunSettingsGuard guard(*Calc, rough, FStoppingEMin);
    CalculateSpectrum();
  }
  if (Calc->DualScatteringRoughness == 1 && DSBackground != nullptr) Spectrum->Add(*DSBackground);
  if (DataOverflow) FHooks->TooManyPoints(MaxSpectrumChannel);
  if (SimulationAborted) return;

  FLastRunRespreadable = single && !rough && !Calc->DualScattering && !Setup->CalculatePileup &&
                         SimulationMode == 0 && Calc->CreateSpectrum && !DataOverflow;
  if (Setup->CalculatePileup && PileupSpectrum != nullptr &&
      !CalculatePileup(*Spectrum, *PileupSpectrum, Calc->PUModel, true, *Setup, FHooks)) {
    SimulationAborted = true;
    PileupSpectrum->Reset();
  }
  CalculateLifeTimeCorrection();
}

void TSimulate::CalculateSpectrum() {
  const TRunScope scope(*this);
  if (SimulationAborted) return;
  if (Target->HasDDistribution() || Foil->HasDDistribution() || Window->HasDDistribution())
    CalculateSpectrumDDistribution();
  else if (Target->SubstrateRoughness != TSubstrateRoughness::None)
    CalculateSpectrumAlphaDistribution();
  else
    CalculateSpectrumSingle();
}

void TSimulate::SpreadSlabRecords(const std::vector<TSlabRecord>& Records) {
  const TRunScope scope(*this);
  CreateSpectrum(0, TElementZList{});
  SimulationAborted = false;
  DataOverflow = false;
  AccumulateSlabRecords({*Setup, *Calc, Spectrum, &SpectrumElements}, Records, 0, KernelRule,
                        DataOverflow);
  CalculateLifeTimeCorrection();
}

void TSimulate::CalculateLifeTimeCorrection() {
  const TRunScope scope(*this);
  if (!Setup->CalculateLiveTimeCorrection) return;
  const double live = Setup->TLive, real = Setup->TReal;
  CorrectLiveTime(Spectrum, live, real);
  ForEachElementSpectrum(SpectrumElements, [&](TSpectrum* S) { CorrectLiveTime(S, live, real); });
  CorrectLiveTime(PileupSpectrum, live, real);
  CorrectLiveTime(DSBackground, live, real);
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
