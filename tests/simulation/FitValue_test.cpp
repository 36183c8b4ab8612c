// The fit as a value: a model of its own, without the program's model, its
// engine or its status bar; two fits at once, each as alone; the failures
// with their messages and the model put back; a fit on several threads
// tells its hooks only from the thread that called it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/ReplaceCrSecFiles.h"
#include "physics/nuclear/Stopping.h"
#include "physics/nuclear/Universal.h"
#include "physics/transport/StoppingMutexes.h"
#include "physics/transport/StoppingGenerators.h"
#include "physics/transport/Target.h"
#include "simulation/Fit.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace {

constexpr double TrueA = 2, TrueB = 40, TrueNdO = 1e12, TrueAmount = 150;

// A model of its own: 2000 keV helium-4, scattering angle 165 degrees,
// 15 keV resolution, nickel on silicon with Rutherford cross-sections; a
// cut-off of 1000 keV and fixed steps of 40 keV keep its runs short.
struct TPlainModel {
  TElement Projectile;
  TSetup Setup;
  TCalc Calc;
  TTarget Target{ttTarget}, Foil{ttFoil}, Window{ttWindow};
  TListOfCrSecs CrSecs;
  TRegions Regions;

  explicit TPlainModel(bool Nickel = true) {
    Projectile.Name = "He";
    Projectile.Z = 2;
    Projectile.M = 4.002603;
    Setup.Reset();
    Setup.E0 = 2000;
    Setup.SetBeta(0.2617993877991494);
    Setup.SetTheta(2.8797932657906435);
    Setup.Calibration.Seta(TrueA);
    Setup.Calibration.Setb(TrueB);
    Setup.SSDEnergyResolution.SetFWHM(15);
    Setup.BeamSpread.SetDelta(0);
    Setup.NdO = TrueNdO;
    Calc.Reset();
    Calc.LogFile = false;
    Calc.EMin = 1000;
    for (TIonMovement m : {IonMove_In, IonMove_Out}) {
      Calc.SetAutoStepWidth(m, false);
      Calc.SetStepWidth(m, 40);
    }
    if (Nickel) AddLayer(TrueAmount, 28);
    AddLayer(1e5, 14);
    Target.AddRBSRutherford(Projectile.Z, Projectile.M, TCrSecKind::RBS, CrSecs);
    Regions.Region[1].SetMinChannel(500);
    Regions.Region[1].SetMaxChannel(950);
  }
  void AddLayer(double D, int Z) {
    TLayer layer;
    TElement e(Z, false);
    e.c = 1;
    layer.AddElement(&e);
    layer.D = D;
    Target.AddLayer(&layer);
  }
  TRunModel Model() const {
    return {&Projectile, &Setup,  &Calc,
            &Target,     &Target, &Foil,
            &Window,     &CrSecs, TSimulationMode::Particles};
  }
  TSpectrum Simulated() const {
    TSimulate engine(Model());
    engine.RunSpectrum();
    TSpectrum s(engine.SimulatedSpectrum());
    engine.DoneSpectrum();
    return s;
  }
};

// What the hooks were told, and on which thread.
class TRecordingFitHooks final : public TFitHooks {
 public:
  void ServeEvents() override { Seen(); }
  void Progress(double, double) override { Seen(); }
  void DualScatteringProgress(double, double) override { Seen(); }
  void PileupProgress(int) override { Seen(); }
  bool Aborted() override {
    Seen();
    return AbortAt > 0 && ++Asked >= AbortAt;
  }
  void Error(const std::string&, const std::string&) override { Seen(); }
  void Status(const std::string& Text) override {
    Seen();
    const std::lock_guard<std::mutex> lock(FMutex);
    Texts.push_back(Text);
  }
  std::vector<std::string> Texts;
  std::vector<std::thread::id> Threads;
  int AbortAt = 0, Asked = 0;

 private:
  void Seen() {
    const std::lock_guard<std::mutex> lock(FMutex);
    Threads.push_back(std::this_thread::get_id());
  }
  std::mutex FMutex;
};

class FitValue : public ::testing::Test {
 protected:
  // The physics data alone; the program's model, its engine and its status
  // bar are never made. The generator locks are the engine's own: a fresh
  // program folder has no tables yet, and the fit's first run writes them.
  void SetUp() override {
    using zorvik::platform::TNamedLock;
    FSrimLock = TNamedLock::Create("Global\\ZORVIKSRIMMutex");
    FZbLock = TNamedLock::Create("Global\\ZORVIKZBMutex");
    FDpassLock = TNamedLock::Create("Global\\ZORVIKDPASSMutex");
    RegisterStoppingMutexes({FSrimLock.get(), FZbLock.get(), FDpassLock.get()});
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    PathInitialization();
    MSInitialization();
    ReplaceCrSecFilesInitialization();
    UniversalInitialization();
    StoppingInitialization();
    StoppingGeneratorsInitialization();
    ElementInitialization();
    ASSERT_EQ(::Setup, nullptr);
    ASSERT_EQ(::Target, nullptr);
    ASSERT_EQ(::Regions, nullptr);
    ASSERT_EQ(::Simulate, nullptr);
  }
  void TearDown() override {
    RegisterStoppingMutexes({});
    ElementFinalization();
    StoppingGeneratorsFinalization();
    StoppingFinalization();
    UniversalFinalization();
    ReplaceCrSecFilesFinalization();
    MSFinalization();
    PathFinalization();
    MessageDlgXFinalization();
  }

  // The calibration and particles * sr of M fitted to Exp from 4 to 8 % off.
  static TFitResult FitCalibration(TPlainModel& M, const TSpectrum& Exp, TFitHooks& Hooks,
                                   int Threads) {
    M.Setup.Calibration.Seta(1.04 * TrueA);
    M.Setup.Calibration.Setb(0.95 * TrueB);
    M.Setup.NdO = 0.92 * TrueNdO;
    TFitRequest r;
    r.EnergyCalibration = true;
    r.ParticlesSr = true;
    r.ExpSpectrum = &Exp;
    r.Regions = &M.Regions;
    r.MaxIterations = 400;
    r.Accuracy = 1e-4;
    r.Threads = Threads;
    return Fit(M.Model(), r, Hooks);
  }

 private:
  std::unique_ptr<zorvik::platform::TNamedLock> FSrimLock, FZbLock, FDpassLock;
};

// Simulations: the counts compare too (fits on as many threads).
void ExpectSameResult(const TFitResult& A, const TFitResult& B, const std::string& What,
                      bool Simulations = true) {
  EXPECT_EQ(A.a, B.a) << What;
  EXPECT_EQ(A.b, B.b) << What;
  EXPECT_EQ(A.NdO, B.NdO) << What;
  EXPECT_EQ(A.Chi2, B.Chi2) << What;
  EXPECT_EQ(A.Failed, B.Failed) << What;
  EXPECT_EQ(A.Msg, B.Msg) << What;
  if (Simulations) {
    EXPECT_EQ(A.Simulations, B.Simulations) << What;
  }
}

TEST_F(FitValue, TwoFitsAtOnceOnTwoThreadsGiveTheResultOfEachAlone) {
  TPlainModel truth;
  const TSpectrum exp = truth.Simulated();
  TPlainModel m1, m2;
  TRecordingFitHooks h1, h2;
  const TFitResult alone = FitCalibration(m1, exp, h1, 1);
  ASSERT_FALSE(alone.Failed) << alone.Msg;
  EXPECT_NEAR(alone.a, TrueA, 1e-3 * TrueA);
  EXPECT_NEAR(alone.b, TrueB, 0.5);
  EXPECT_NEAR(alone.NdO, TrueNdO, 1e-3 * TrueNdO);
  EXPECT_TRUE(alone.Chi2Computed);
  EXPECT_GE(alone.Simulations, 1);
  EXPECT_GT(alone.Simulations + alone.RespreadEvaluations + alone.RescaledEvaluations, 10);
  // The fit moved its copy, not the model it was given.
  EXPECT_EQ(m1.Setup.Calibration.Geta(), 1.04 * TrueA);
  EXPECT_EQ(m1.Setup.NdO, 0.92 * TrueNdO);
  EXPECT_FALSE(h1.Texts.empty());
  EXPECT_EQ(h1.Texts.front(), "Fitting step 0...");

  TFitResult side[2];
  TRecordingFitHooks k1, k2;
  std::thread t1([&] { side[0] = FitCalibration(m1, exp, k1, 1); });
  std::thread t2([&] { side[1] = FitCalibration(m2, exp, k2, 2); });
  t1.join();
  t2.join();
  ExpectSameResult(side[0], alone, "first, one thread");
  ExpectSameResult(side[1], alone, "second, two threads", false);

  // The fitted values into the model.
  WriteFitResult(alone, 1, m2.Setup, m2.Target);
  EXPECT_EQ(m2.Setup.Calibration.Geta(), alone.a);
  EXPECT_EQ(m2.Setup.Calibration.Getb(), alone.b);
  EXPECT_EQ(m2.Setup.NdO, alone.NdO);
  EXPECT_EQ(m2.Target.Layer[1]->D, TrueAmount) << "the layer was not fitted";
}

// A fit with pile-up runs on worker threads; every hook is called from the
// thread that called the fit.
TEST_F(FitValue, AFitWithPileupOnWorkersTellsOnlyTheCallingThread) {
  TPlainModel truth;
  truth.Setup.CalculatePileup = true;
  truth.Setup.PulseRiseTime = 1e-6;
  truth.Setup.TReal = 100;
  truth.Setup.TLive = 90;
  const TSpectrum exp = truth.Simulated();
  TPlainModel m1, m3;
  for (TPlainModel* m : {&m1, &m3}) m->Setup.SetEqual(&truth.Setup);
  TRecordingFitHooks serial, workers;
  const TFitResult one = FitCalibration(m1, exp, serial, 1);
  const TFitResult three = FitCalibration(m3, exp, workers, 3);
  ASSERT_FALSE(one.Failed) << one.Msg;
  // Three threads evaluate trials ahead: more simulations, the same result.
  ExpectSameResult(three, one, "three threads", false);
  EXPECT_GT(three.Simulations, 3);
  EXPECT_FALSE(workers.Texts.empty());
  ASSERT_FALSE(workers.Threads.empty());
  for (const std::thread::id& id : workers.Threads) ASSERT_EQ(id, std::this_thread::get_id());
}

// The failures of a fit on a model of its own: their messages, the chi-square
// of -1 where the fit ran, and the start values in the model afterwards.
TEST_F(FitValue, FailuresGiveTheirMessagesAndTheStartValues) {
  // The measured spectrum of silicon alone: the nickel of the model goes
  // below zero. And that of the model itself.
  TPlainModel withoutNickel(false), truth;
  const TSpectrum bare = withoutNickel.Simulated(), exp = truth.Simulated();
  struct TCase {
    const char* What;
    bool Calibration, NdO, Composition;
    const TSpectrum& Exp;
    int AbortAt;  // the hooks' question that aborts
    const char* Msg;
    bool Chi2Computed;
  };
  const TCase cases[] = {
      {"nothing to fit", false, false, false, exp, 0, FitNothingToFit, false},
      {"a negative amount", false, false, true, bare, 0, FitOutOfBounds, true},
      {"aborted in its first run", false, true, true, exp, 1, FitAborted, true},
      {"aborted in the simplex", false, true, true, exp, 5, FitAborted, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TPlainModel m;
    const double a = c.Calibration ? 1.04 * TrueA : TrueA;
    m.Setup.Calibration.Seta(a);
    const double NdO = c.AbortAt > 0 ? 0.92 * TrueNdO : TrueNdO;
    m.Setup.NdO = NdO;
    TFitRequest r;
    r.EnergyCalibration = c.Calibration;
    r.ParticlesSr = c.NdO;
    r.LayerComposition = c.Composition;
    r.ExpSpectrum = &c.Exp;
    r.Regions = &m.Regions;
    r.MaxIterations = 100;
    r.Accuracy = 0.1;
    r.Threads = 1;
    TRecordingFitHooks hooks;
    hooks.AbortAt = c.AbortAt;
    const TFitResult f = Fit(m.Model(), r, hooks);
    EXPECT_TRUE(f.Failed);
    EXPECT_EQ(f.Msg, c.Msg);
    EXPECT_EQ(f.Chi2Computed, c.Chi2Computed);
    if (c.Chi2Computed) {
      EXPECT_EQ(f.Chi2, -1);
    }
    EXPECT_EQ(f.a, a);
    EXPECT_EQ(f.NdO, NdO);
    EXPECT_EQ(f.LayerD, TrueAmount);
    EXPECT_FALSE(f.ErrorsEstimated);
  }
}

}  // namespace
