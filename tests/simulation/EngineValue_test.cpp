// Engines of models of their own: a run reads its model and changes none of
// it, and two engines of one model or of different models run on two
// threads give the spectra each gives alone.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/Stopping.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "tests/common/NoMessageObject.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace zorvik::test {
namespace {

// A model of its own, started from the program's defaults.
struct TOwnModel {
  TElement Projectile;
  TSetup Setup;
  TCalc Calc;
  TTarget Target{ttTarget}, Foil{ttFoil}, Window{ttWindow};
  TListOfCrSecs CrSecs;

  // After the program's start-up.
  void Start() {
    Projectile.SetEqual(::Projectile, false);
    Setup.SetEqual(::Setup);
    Calc.SetEqual(::Calc);
  }
  TRunModel Model() {
    return {&Projectile, &Setup,  &Calc,
            &Target,     &Target, &Foil,
            &Window,     &CrSecs, TSimulationMode::Particles};
  }
  void Rutherford() {
    Target.AddRBSRutherford(Projectile.Z, Projectile.M, TCrSecKind::RBS, CrSecs);
  }
};

// What a run could change in a stack: its layers and their boundaries, the
// thickness distributions, the surface-reach cache, and the elements' and
// isotopes' bindings to the stopping, straggling and cross-section data.
void ExpectSameStack(const TTarget& Before, const TTarget& After, const std::string& What) {
  ASSERT_EQ(After.NumLayers, Before.NumLayers) << What;
  EXPECT_EQ(After.D, Before.D) << What;
  EXPECT_EQ(After.SubstrateRoughness, Before.SubstrateRoughness) << What;
  EXPECT_EQ(After.RoughnessFWHM, Before.RoughnessFWHM) << What;
  EXPECT_EQ(After.TargetOutShift, Before.TargetOutShift) << What;
  EXPECT_EQ(After.ReachSurfaceCache().Count(), Before.ReachSurfaceCache().Count()) << What;
  for (int lay = 1; lay <= Before.NumLayers; ++lay) {
    const TLayer &b = *Before.Layer[lay], &a = *After.Layer[lay];
    const std::string where = What + ", layer " + std::to_string(lay);
    EXPECT_EQ(a.D, b.D) << where;
    EXPECT_EQ(a.x0, b.x0) << where;
    EXPECT_EQ(a.x1, b.x1) << where;
    EXPECT_EQ(a.s2, b.s2) << where;
    EXPECT_EQ(a.LayerRoughness.RoughnessType, b.LayerRoughness.RoughnessType) << where;
    EXPECT_EQ(a.LayerRoughness.x, b.LayerRoughness.x) << where;
    EXPECT_EQ(a.LayerRoughness.y, b.LayerRoughness.y) << where;
    ASSERT_EQ(a.NumElements, b.NumElements) << where;
    for (int el = 1; el <= b.NumElements; ++el) {
      const TElement &eb = *b.Element[el], &ea = *a.Element[el];
      EXPECT_EQ(ea.Z, eb.Z) << where;
      EXPECT_EQ(ea.c, eb.c) << where;
      EXPECT_EQ(ea.StraggData, eb.StraggData) << where;
      ASSERT_EQ(ea.NumStops, eb.NumStops) << where << ": stopping bound by the run";
      for (int s = 1; s <= eb.NumStops; ++s) EXPECT_EQ(ea.StopData[s], eb.StopData[s]) << where;
      ASSERT_EQ(ea.NumIsotopes, eb.NumIsotopes) << where;
      for (int iso = 1; iso <= eb.NumIsotopes; ++iso) {
        const TIsotope &ib = *eb.Isotope[iso], &ia = *ea.Isotope[iso];
        EXPECT_EQ(ia.M(), ib.M()) << where;
        EXPECT_EQ(ia.c, ib.c) << where;
        ASSERT_EQ(ia.NumCrSecs, ib.NumCrSecs) << where;
        for (int k = 1; k <= ib.NumCrSecs; ++k)
          EXPECT_EQ(ia.CrSecData[k], ib.CrSecData[k]) << where;
      }
    }
  }
}

std::vector<double> Channels(const TSpectrum& S) {
  return {S.DataPointer(), S.DataPointer() + S.HighChannel() + 1};
}

// The total and the element spectra of one run of Engine.
struct TRunResult {
  std::vector<double> Total;
  std::vector<std::vector<double>> Elements;
};

TRunResult RunOnce(TSimulate& Engine, const std::vector<int>& Zs) {
  Engine.RunSpectrum();
  TRunResult r;
  r.Total = Channels(*Engine.SimulatedSpectrum());
  for (const int Z : Zs) r.Elements.push_back(Channels(*Engine.ElementSpectra()[Z][0]));
  Engine.DoneSpectrum();
  return r;
}

class EngineValue : public SlabRunTest {
 protected:
  // 300e15 at/cm2 of gold on silicon with element spectra, made a run of the kind.
  template <class Kind>
  static void StartGoldOnSilicon(TOwnModel& m, const Kind& kind) {
    m.Start();
    m.Calc.ElementSpectrum = true;
    AddLayer(m.Target, 300, {{79, 1}});
    AddLayer(m.Target, 20000, {{14, 1}});
    m.Rutherford();
    kind.Make(m);
  }

  // Gold on silicon at 2000 keV, and nickel, SiO2 and nickel on carbon at
  // 1500 keV with a 30 degree tilt and the multiple scattering on.
  void SetUp() override {
    SlabRunTest::SetUp();
    for (TOwnModel* m : {&A, &B}) {
      m->Start();
      m->Calc.ElementSpectrum = true;
      m->Calc.IsotopeSpectrum = false;
    }
    AddLayer(A.Target, 300, {{79, 1}});
    AddLayer(A.Target, 20000, {{14, 1}});
    A.Rutherford();
    B.Setup.E0 = 1500;
    B.Setup.SetAlpha(0.5235987755982988);
    B.Calc.MultipleScattering = true;
    AddLayer(B.Target, 100, {{28, 1}});
    AddLayer(B.Target, 600, {{14, 1.0 / 3}, {8, 2.0 / 3}});
    AddLayer(B.Target, 80, {{28, 1}});
    AddLayer(B.Target, 30000, {{6, 1}});
    B.Rutherford();
  }

  TOwnModel A, B;
  const std::vector<int> ZA{79, 14}, ZB{28, 14, 8, 6};
};

TEST_F(EngineValue, ARunChangesNothingOfItsModelAndRepeatsItsSpectra) {
  const double E0 = A.Setup.E0, NdO = A.Setup.NdO, EMin = A.Calc.EMin;
  const double AccuracyRK = A.Calc.AccuracyRK;
  TSimulate engine(A.Model());
  const TRunResult first = RunOnce(engine, ZA);
  ASSERT_GT(first.Elements[0].size(), 1000u);
  EXPECT_GT(first.Elements[0][1830], 0) << "gold counts below its edge";
  EXPECT_EQ(A.Setup.E0, E0);
  EXPECT_EQ(A.Setup.NdO, NdO);
  EXPECT_EQ(A.Calc.EMin, EMin);
  EXPECT_EQ(A.Calc.AccuracyRK, AccuracyRK);
  EXPECT_FALSE(A.Calc.EarlierNumerics);
  EXPECT_EQ(Spectrum, nullptr) << "an engine of its own model keeps its spectra to itself";
  const TRunResult again = RunOnce(engine, ZA);
  EXPECT_EQ(again.Total, first.Total);
  EXPECT_EQ(again.Elements, first.Elements);
}

// The kinds of run over Au/Si whose sub-runs or auxiliary stacks change the
// stacks during the run: none, a thickness distribution of the gold layer,
// a rough substrate, dual scattering on a coarse grid of directions.
struct TRunKind {
  const char* What;
  std::function<void(TOwnModel&)> Make;
};
const std::vector<TRunKind>& RunKinds() {
  static const std::vector<TRunKind> kinds = {
      {"plain", [](TOwnModel&) {}},
      {"thickness distribution",
       [](TOwnModel& m) {
         TLayer& gold = *m.Target.Layer[1];
         gold.LayerRoughness.RoughnessType = RoughnessGamma;
         gold.s2 = std::pow(0.2 * gold.D, 2);
         m.Calc.NumDVariation = 4;
       }},
      {"rough substrate",
       [](TOwnModel& m) {
         m.Target.SubstrateRoughness = TSubstrateRoughness::Lorentz;
         m.Target.RoughnessFWHM = 0.2;
         m.Calc.NumAlphaVariation = 4;
       }},
      {"dual scattering",
       [](TOwnModel& m) {
         m.Calc.DualScattering = true;
         m.Setup.DS_PsiIntervals = 2;
         m.Setup.DS_PhiIntervals = 4;
       }},
  };
  return kinds;
}

TEST_F(EngineValue, ARunLeavesTheStacksOfItsModelAsTheyWere) {
  for (const TRunKind& kind : RunKinds()) {
    TOwnModel m;
    StartGoldOnSilicon(m, kind);
    const TTarget target(&m.Target), foil(&m.Foil), window(&m.Window);
    TSimulate engine(m.Model());
    const TRunResult r = RunOnce(engine, ZA);
    ASSERT_GT(std::accumulate(r.Total.begin(), r.Total.end(), 0.0), 0) << kind.What;
    ExpectSameStack(target, m.Target, std::string(kind.What) + ", sample");
    ExpectSameStack(foil, m.Foil, std::string(kind.What) + ", foil");
    ExpectSameStack(window, m.Window, std::string(kind.What) + ", window");
  }
  // The program's engine leaves the program's stacks as they were too.
  AddLayer(*::Target, 300, {{79, 1}});
  AddLayer(*::Target, 20000, {{14, 1}});
  ChooseRutherford();
  const TTarget target(::Target);
  Simulate->RunSpectrum();
  ASSERT_NE(Spectrum, nullptr);
  EXPECT_GT(Spectrum->Sum(), 0);
  Simulate->DoneSpectrum();
  ExpectSameStack(target, *::Target, "program's sample");
}

// Two engines of the same model object on two threads at once, in every
// kind of run.
TEST_F(EngineValue, OneModelOnTwoThreadsGivesTheSpectraOfARunAlone) {
  std::vector<double> plain;
  for (const TRunKind& kind : RunKinds()) {
    TOwnModel m;
    StartGoldOnSilicon(m, kind);
    TRunResult alone;
    {
      TSimulate engine(m.Model());
      alone = RunOnce(engine, ZA);
    }
    if (plain.empty())
      plain = alone.Total;
    else
      EXPECT_NE(alone.Total, plain) << kind.What << " runs as the plain sample";
    TRunResult side[2];
    {
      TSimulate a(m.Model()), b(m.Model());
      std::thread ta([&] { side[0] = RunOnce(a, ZA); });
      std::thread tb([&] { side[1] = RunOnce(b, ZA); });
      ta.join();
      tb.join();
    }
    for (const TRunResult& r : side) {
      EXPECT_EQ(r.Total, alone.Total) << kind.What;
      EXPECT_EQ(r.Elements, alone.Elements) << kind.What;
    }
  }
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(EngineValue, TwoModelsOnTwoThreadsGiveTheSpectraOfEachAlone) {
  TRunResult aloneA, aloneB;
  {
    TSimulate a(A.Model()), b(B.Model());
    aloneA = RunOnce(a, ZA);
    aloneB = RunOnce(b, ZB);
  }
  ASSERT_NE(aloneA.Total, aloneB.Total);
  // Several runs each, so that the two threads overlap in the shared
  // stopping data.
  constexpr int Runs = 3;
  std::vector<TRunResult> sideA(Runs), sideB(Runs);
  {
    TSimulate a(A.Model()), b(B.Model());
    std::thread ta([&] {
      for (TRunResult& r : sideA) r = RunOnce(a, ZA);
    });
    std::thread tb([&] {
      for (TRunResult& r : sideB) r = RunOnce(b, ZB);
    });
    ta.join();
    tb.join();
  }
  for (int i = 0; i < Runs; ++i) {
    EXPECT_EQ(sideA[i].Total, aloneA.Total) << "run " << i;
    EXPECT_EQ(sideA[i].Elements, aloneA.Elements) << "run " << i;
    EXPECT_EQ(sideB[i].Total, aloneB.Total) << "run " << i;
    EXPECT_EQ(sideB[i].Elements, aloneB.Elements) << "run " << i;
  }
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// Dual scattering on both sides: the second generation of each engine runs
// on that engine's own auxiliary sample and list of cross-sections.
TEST_F(EngineValue, TwoModelsWithDualScatteringOnTwoThreads) {
  TRunResult withoutA;
  {
    TSimulate a(A.Model());
    withoutA = RunOnce(a, ZA);
  }
  for (TOwnModel* m : {&A, &B}) {
    m->Calc.DualScattering = true;
    m->Setup.DS_PsiIntervals = 2;
    m->Setup.DS_PhiIntervals = 4;
  }
  TRunResult aloneA, aloneB;
  {
    TSimulate a(A.Model()), b(B.Model());
    aloneA = RunOnce(a, ZA);
    aloneB = RunOnce(b, ZB);
  }
  const auto sum = [](const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
  };
  ASSERT_GT(sum(aloneA.Total), sum(withoutA.Total)) << "the second generation adds counts";
  TRunResult sideA, sideB;
  {
    TSimulate a(A.Model()), b(B.Model());
    std::thread ta([&] { sideA = RunOnce(a, ZA); });
    std::thread tb([&] { sideB = RunOnce(b, ZB); });
    ta.join();
    tb.join();
  }
  EXPECT_EQ(sideA.Total, aloneA.Total);
  EXPECT_EQ(sideA.Elements, aloneA.Elements);
  EXPECT_EQ(sideB.Total, aloneB.Total);
  EXPECT_EQ(sideB.Elements, aloneB.Elements);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// The program's run and an engine of a copy of the program's model on
// another thread, over the kinds of run: the same total, element, pile-up
// spectra and gamma lines, bit for bit. The dual-scattering cases change the
// run's accuracy for the second generation and step the incident ion with a
// calibration of 2 keV per channel: a step that read the program's
// calculation settings instead of the run's gave other spectra there.
struct TCopyKind {
  const char* What;
  // Applied to the program's model and to the copy alike.
  std::function<void(TElement&, TSetup&, TCalc&, TTarget&, TListOfCrSecs&, TSimulationMode& Mode)>
      Make;
};

struct TFullResult {
  TRunResult Spectra;
  std::vector<double> Pileup;
  std::vector<double> Gammas;
};

TFullResult Collect(const TSpectrum* Total, const TSpectrumElements& Elements,
                    const TSpectrum* Pileup, const TPIGEList* Gammas, const std::vector<int>& Zs) {
  TFullResult r;
  if (Total != nullptr) r.Spectra.Total = Channels(*Total);
  for (const int Z : Zs)
    if (Elements[Z][0] != nullptr) r.Spectra.Elements.push_back(Channels(*Elements[Z][0]));
  if (Pileup != nullptr) r.Pileup = Channels(*Pileup);
  if (Gammas != nullptr)
    for (int i = 1; i <= Gammas->NumGammas; ++i) {
      r.Gammas.push_back(Gammas->EGamma[i]);
      r.Gammas.push_back(Gammas->CountsGamma[i]);
    }
  return r;
}

class EngineCopy : public EngineValue {
 protected:
  static void GoldOnSilicon(TElement& P, TTarget& T, TListOfCrSecs& L) {
    AddLayer(T, 300, {{79, 1}});
    AddLayer(T, 20000, {{14, 1}});
    T.AddRBSRutherford(P.Z, P.M, TCrSecKind::RBS, L);
  }

  static const std::vector<TCopyKind>& CopyKinds() {
    using E = TElement;
    using S = TSetup;
    using C = TCalc;
    using T = TTarget;
    using L = TListOfCrSecs;
    static const std::vector<TCopyKind> kinds = {
        {"the example", [](E& p, S&, C&, T& t, L& l, TSimulationMode&) { GoldOnSilicon(p, t, l); }},
        {"multilayer",
         [](E& p, S& s, C& c, T& t, L& l, TSimulationMode&) {
           s.E0 = 1500;
           s.SetAlpha(0.5235987755982988);
           c.MultipleScattering = true;
           AddLayer(t, 100, {{28, 1}});
           AddLayer(t, 600, {{14, 1.0 / 3}, {8, 2.0 / 3}});
           AddLayer(t, 80, {{28, 1}});
           AddLayer(t, 30000, {{6, 1}});
           t.AddRBSRutherford(p.Z, p.M, TCrSecKind::RBS, l);
         }},
        {"thickness distribution",
         [](E& p, S&, C& c, T& t, L& l, TSimulationMode&) {
           GoldOnSilicon(p, t, l);
           TLayer& gold = *t.Layer[1];
           gold.LayerRoughness.RoughnessType = RoughnessGamma;
           gold.s2 = std::pow(0.2 * gold.D, 2);
           c.NumDVariation = 4;
         }},
        {"rough substrate",
         [](E& p, S&, C& c, T& t, L& l, TSimulationMode&) {
           GoldOnSilicon(p, t, l);
           t.SubstrateRoughness = TSubstrateRoughness::Lorentz;
           t.RoughnessFWHM = 0.2;
           c.NumAlphaVariation = 4;
         }},
        {"dual scattering",
         [](E& p, S& s, C& c, T& t, L& l, TSimulationMode&) {
           GoldOnSilicon(p, t, l);
           s.Calibration.Seta(2);
           c.Accuracy = 3;
           c.DualScattering = true;
           s.DS_PsiIntervals = 2;
           s.DS_PhiIntervals = 4;
         }},
        {"dual scattering, multilayer at a tilt",
         [](E& p, S& s, C& c, T& t, L& l, TSimulationMode&) {
           s.E0 = 1500;
           s.SetAlpha(0.5235987755982988);
           s.Calibration.Seta(2);
           c.Accuracy = 3;
           c.DualScattering = true;
           s.DS_PsiIntervals = 2;
           s.DS_PhiIntervals = 4;
           AddLayer(t, 100, {{28, 1}});
           AddLayer(t, 600, {{14, 1.0 / 3}, {8, 2.0 / 3}});
           AddLayer(t, 30000, {{6, 1}});
           t.AddRBSRutherford(p.Z, p.M, TCrSecKind::RBS, l);
         }},
        {"dual scattering, rough substrate",
         [](E& p, S& s, C& c, T& t, L& l, TSimulationMode&) {
           GoldOnSilicon(p, t, l);
           s.Calibration.Seta(2);
           c.Accuracy = 3;
           c.DualScattering = true;
           s.DS_PsiIntervals = 2;
           s.DS_PhiIntervals = 4;
           t.SubstrateRoughness = TSubstrateRoughness::Lorentz;
           t.RoughnessFWHM = 0.2;
           c.NumAlphaVariation = 3;
         }},
        {"fast dual scattering of a rough substrate",
         [](E& p, S& s, C& c, T& t, L& l, TSimulationMode&) {
           GoldOnSilicon(p, t, l);
           c.DualScattering = true;
           c.DualScatteringRoughness = TDualScatteringRoughness::Fast;
           s.DS_PsiIntervals = 2;
           s.DS_PhiIntervals = 4;
           t.SubstrateRoughness = TSubstrateRoughness::Lorentz;
           t.RoughnessFWHM = 0.2;
           c.NumAlphaVariation = 3;
         }},
        {"pile-up",
         [](E& p, S& s, C&, T& t, L& l, TSimulationMode&) {
           GoldOnSilicon(p, t, l);
           s.CalculatePileup = true;
           s.PulseRiseTime = 1e-6;
           s.TReal = 100;
           s.TLive = 90;
         }},
        {"recoil detection",
         [](E& p, S& s, C&, T& t, L& l, TSimulationMode&) {
           s.E0 = 3000;
           s.SetAlpha(1.3089969389957472);  // 75 degrees
           s.SetTheta(0.5235987755982988);  // 30 degrees
           s.SetBeta(1.3089969389957472);
           AddLayer(t, 2000, {{6, 1.0 / 3}, {1, 2.0 / 3}});
           AddLayer(t, 20000, {{14, 1}});
           t.AddERDRutherford(p.Z, p.M, l);
         }},
        {"gamma yields",
         [](E& p, S&, C&, T& t, L& l, TSimulationMode& mode) {
           mode = TSimulationMode::GammaLines;
           GoldOnSilicon(p, t, l);
         }},
    };
    return kinds;
  }
};

TEST_F(EngineCopy, TheProgramsRunAndAnEngineOnACopyOnAnotherThreadAgreeBitForBit) {
  const std::vector<int> Zs{79, 28, 14, 8, 6, 1};
  for (const TCopyKind& kind : CopyKinds()) {
    SCOPED_TRACE(kind.What);
    // The program's model, from the defaults.
    PresetProgramModel();
    ::Target->DeleteAllLayers();
    ::SimulationMode = TSimulationMode::Particles;
    ListOfCrSecs->Reset();
    ::Calc->ElementSpectrum = true;
    ::Calc->IsotopeSpectrum = false;
    kind.Make(*::Projectile, *::Setup, *::Calc, *::Target, *ListOfCrSecs, ::SimulationMode);
    // A copy of it, made before the program runs.
    TOwnModel m;
    m.Start();
    m.Target.SetEqual(::Target);
    m.CrSecs.SetEqual(*ListOfCrSecs);
    TSimulationMode mode = ::SimulationMode;

    Simulate->RunSpectrum();
    const TFullResult program = Collect(Spectrum, SpectrumElements, PileupSpectrum, ::PIGEList, Zs);
    Simulate->DoneSpectrum();
    ::SimulationMode = TSimulationMode::Particles;

    TFullResult copy;
    {
      TRunModel model = m.Model();
      model.SimulationMode = mode;
      TSimulate engine(model);
      std::thread worker([&] {
        engine.RunSpectrum();
        copy = Collect(engine.SimulatedSpectrum(), engine.ElementSpectra(),
                       engine.PileupSpectrumOfRun(), engine.GammaLines(), Zs);
        engine.DoneSpectrum();
      });
      worker.join();
    }
    if (mode == TSimulationMode::GammaLines)
      EXPECT_FALSE(program.Gammas.empty());
    else
      EXPECT_GT(std::accumulate(program.Spectra.Total.begin(), program.Spectra.Total.end(), 0.0),
                0);
    EXPECT_EQ(copy.Spectra.Total, program.Spectra.Total);
    EXPECT_EQ(copy.Spectra.Elements, program.Spectra.Elements);
    EXPECT_EQ(copy.Pileup, program.Pileup);
    EXPECT_EQ(copy.Gammas, program.Gammas);
  }
}

// The failures of a run, as its command is told them.
class TRecordingRunHooks final : public TRunHooks {
 public:
  void Error(const std::string& Caption, const std::string& Text) override {
    Errors.push_back({Caption, Text, std::this_thread::get_id()});
  }
  struct TError {
    std::string Caption, Text;
    std::thread::id Thread;
  };
  std::vector<TError> Errors;
};

// A stopping data file that cannot be read while a run on a worker binds
// its stacks: its message reaches the run's hooks on the worker, nothing
// reaches the program's message object, and the run fails; the same before
// any start-up of the program, without its message object.
TEST_F(EngineValue, TheStoppingReadersOfARunReportThroughItsHooks) {
  TTestFolder empty{"nostop"};
  struct TRestore {
    std::string& Folder;
    const std::string Former;
    ~TRestore() { Folder = Former; }
  } const restore{Path->StopDataPath, Path->StopDataPath};
  Path->StopDataPath = empty.Dir();
  MessageDlgX->GetLastMessage();
  const int errors = MessageDlgX->ErrorCount();
  for (const bool programObject : {true, false}) {
    SCOPED_TRACE(programObject ? "with the message object" : "without it");
    TRecordingRunHooks hooks;
    bool failed = false;
    std::thread::id worker;
    {
      std::optional<zorvik::test::TNoMessageObject> none;
      if (!programObject) none.emplace();
      TSimulate engine(A.Model());
      engine.SetHooks(&hooks);
      std::thread t([&] {
        worker = std::this_thread::get_id();
        try {
          engine.RunSpectrum();
        } catch (const EMathError&) {
          failed = true;
        }
      });
      t.join();
    }
    EXPECT_TRUE(failed);
    ASSERT_FALSE(hooks.Errors.empty());
    EXPECT_EQ(hooks.Errors.front().Caption, "Unable to read file");
    EXPECT_NE(hooks.Errors.front().Text.find("SCOEF.95A"), std::string::npos)
        << hooks.Errors.front().Text;
    for (const TRecordingRunHooks::TError& e : hooks.Errors) EXPECT_EQ(e.Thread, worker) << e.Text;
  }
  EXPECT_EQ(MessageDlgX->ErrorCount(), errors);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// The abort flag of an engine of its own model ends its run; the program's
// status is not read.
TEST_F(EngineValue, TheAbortFlagEndsTheRun) {
  TSimulate engine(A.Model());
  engine.Abort = true;
  engine.RunSpectrum();
  EXPECT_TRUE(engine.Workspace().SimulationAborted);
  engine.DoneSpectrum();
  engine.Abort = false;
  engine.RunSpectrum();
  EXPECT_FALSE(engine.Workspace().SimulationAborted);
}

// What a caller sees of one spectrum of a run: where the engine holds it,
// its name, element, isotope, times and channels up to its HighChannel.
struct TSeenSpectrum {
  std::string Where, Name;
  int Z = 0, iso = 0;
  double StartAcquisition = 0, EndAcquisition = 0;
  std::vector<double> Channels;
};

std::vector<TSeenSpectrum> SeenSpectra(const TSimulate& Engine) {
  std::vector<TSeenSpectrum> seen;
  const auto add = [&](const std::string& Where, const TSpectrum* S) {
    if (S != nullptr)
      seen.push_back(
          {Where, S->Name, S->Z, S->iso, S->StartAcquisition, S->EndAcquisition, Channels(*S)});
  };
  add("total", Engine.SimulatedSpectrum());
  add("pile-up", Engine.PileupSpectrumOfRun());
  for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
    for (int iso = 0; iso <= MaxSpectrumIsotopes; ++iso)
      add("Z " + std::to_string(Z) + " isotope " + std::to_string(iso),
          Engine.ElementSpectra()[Z][iso]);
  return seen;
}

void ExpectSameSpectra(const std::vector<TSeenSpectrum>& Got,
                       const std::vector<TSeenSpectrum>& Fresh) {
  ASSERT_EQ(Got.size(), Fresh.size()) << "spectra present";
  for (std::size_t i = 0; i < Fresh.size(); ++i) {
    const TSeenSpectrum &g = Got[i], &f = Fresh[i];
    ASSERT_EQ(g.Where, f.Where);
    EXPECT_EQ(g.Name, f.Name) << f.Where;
    EXPECT_EQ(g.Z, f.Z) << f.Where;
    EXPECT_EQ(g.iso, f.iso) << f.Where;
    EXPECT_EQ(g.StartAcquisition, f.StartAcquisition) << f.Where;
    EXPECT_EQ(g.EndAcquisition, f.EndAcquisition) << f.Where;
    EXPECT_EQ(g.Channels.size(), f.Channels.size()) << f.Where << ": HighChannel";
    EXPECT_EQ(g.Channels, f.Channels) << f.Where;
  }
}

// One engine runs models one after another whose spectra shrink and grow,
// gain and lose element, isotope and pile-up spectra, whose layers,
// compositions and stopping change: after each run its spectra are exactly
// those of a fresh engine of the same model, whatever the earlier runs of
// the engine left in its spectra and its stacks.
TEST_F(EngineValue, RunsInARowGiveTheSpectraOfAFreshEngine) {
  struct TStep {
    const char* What;
    std::function<void(TOwnModel&)> Make;
    bool Shrinks = false;  // the total spectrum ends lower than the last one
  };
  const auto goldOnSilicon = [](TOwnModel& m) {
    AddLayer(m.Target, 300, {{79, 1}});
    AddLayer(m.Target, 20000, {{14, 1}});
  };
  const auto thinGold = [](TOwnModel& m) {
    m.Setup.E0 = 1000;
    m.Calc.IsotopeSpectrum = false;
    AddLayer(m.Target, 50, {{79, 1}});
  };
  const std::vector<TStep> steps = {
      {"thick gold on silicon with isotope and pile-up spectra",
       [&](TOwnModel& m) {
         goldOnSilicon(m);
         m.Setup.CalculatePileup = true;
         m.Setup.PulseRiseTime = 1e-6;
         m.Setup.TReal = 100;
         m.Setup.TLive = 90;
       }},
      {"thin gold film at 1000 keV", thinGold, true},
      {"nickel, SiO2 and nickel on carbon with isotope spectra",
       [](TOwnModel& m) {
         m.Setup.E0 = 1500;
         AddLayer(m.Target, 100, {{28, 1}});
         AddLayer(m.Target, 600, {{14, 1.0 / 3}, {8, 2.0 / 3}});
         AddLayer(m.Target, 80, {{28, 1}});
         AddLayer(m.Target, 30000, {{6, 1}});
       }},
      {"gold on silicon without element spectra, live-time corrected",
       [&](TOwnModel& m) {
         goldOnSilicon(m);
         m.Calc.ElementSpectrum = false;
         m.Calc.IsotopeSpectrum = false;
         m.Setup.CalculateLiveTimeCorrection = true;
         m.Setup.TReal = 100;
         m.Setup.TLive = 80;
       }},
      {"thin gold film at 1000 keV again", thinGold, true},
      // A change of stopping model empties the list of stopping tables, as
      // the program does; new tables may take the places of the old ones.
      {"gold on silicon without nuclear stopping",
       [&](TOwnModel& m) {
         goldOnSilicon(m);
         m.Calc.NuclearStoppingModel = TNuclearStoppingModel::None;
         ListOfStops->Reset();
       }},
  };
  TOwnModel m;
  TSimulate engine(m.Model());
  int earlierHigh = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    m.Start();
    m.Calc.ElementSpectrum = true;
    m.Calc.IsotopeSpectrum = true;
    m.Target.DeleteAllLayers();
    m.CrSecs.Reset();
    step.Make(m);
    m.Rutherford();
    engine.RunSpectrum();
    ASSERT_FALSE(engine.Workspace().SimulationAborted);
    const std::vector<TSeenSpectrum> got = SeenSpectra(engine);
    const int high = engine.SimulatedSpectrum()->HighChannel();
    EXPECT_GT(engine.SimulatedSpectrum()->Sum(), 0);
    engine.DoneSpectrum();
    EXPECT_EQ(engine.SimulatedSpectrum(), nullptr);
    EXPECT_EQ(engine.PileupSpectrumOfRun(), nullptr);
    EXPECT_EQ(engine.ElementSpectra()[79][0], nullptr);
    if (step.Shrinks) {
      EXPECT_LT(high, earlierHigh);
    }
    earlierHigh = high;

    TSimulate fresh(m.Model());
    fresh.RunSpectrum();
    ExpectSameSpectra(got, SeenSpectra(fresh));
    fresh.DoneSpectrum();
  }
}

}  // namespace
}  // namespace zorvik::test
