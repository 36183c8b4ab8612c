// The fit end to end with the installed data and the program defaults
// (2000 keV helium-4, scattering angle 165 degrees, 15 keV resolution,
// Rutherford backscattering): a 150e15 atoms/cm^2 nickel film on silicon,
// 2 keV per channel with an offset of 40 keV, simulated with 40 keV fixed
// steps and mean masses above a cut-off of 1000 keV, so that one evaluation
// of chi-square stays a few milliseconds. The measured spectra are
// simulations with the known values. The runs of a fit are counted by the
// event pump: a run of this sample has fewer slabs than one hand-over
// interval, so it hands over exactly once.

#include "simulation/Fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "simulation/ProgramFit.h"

#ifdef __linux__
#include <sched.h>
#endif

#include "core/Calc.h"
#include "core/Gamma.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/StatusSink.h"
#include "simulation/FitResults.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"
#include "tests/common/TestEnvironment.h"

namespace {

using zorvik::test::TTestFolder;

std::size_t Ix(int i) { return static_cast<std::size_t>(i); }
namespace pf = zorvik::platform;

constexpr double TrueA = 2, TrueB = 40, TrueNdO = 1e12, TrueAmount = 150;

struct TModel {
  double a, b, NdO, Amount;
};
constexpr TModel Known{TrueA, TrueB, TrueNdO, TrueAmount};
// 5 to 8 % off the known values.
constexpr TModel Start{1.05 * TrueA, 0.925 * TrueB, 0.92 * TrueNdO, 1.08 * TrueAmount};

struct TOutcome {
  double Chi2 = 123;  // the value before the fit
  bool Failed = false;
  std::string Msg = "not set";
};

class FitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimulationStartup();
    MessageDlgX->ShowMessage = false;
    Path->LogFilePath = Folder.Dir();
    Calc->LogFile = false;
    Calc->Isotopes = false;
    Calc->ElementSpectrum = true;
    Calc->IsotopeSpectrum = false;
    Calc->EMin = 1000;
    for (TIonMovement m : {IonMove_In, IonMove_Out}) {
      Calc->SetAutoStepWidth(m, false);
      Calc->SetStepWidth(m, 40);
    }
    Target->DeleteAllLayers();
    AddLayer(TrueAmount, 28);
    AddLayer(1e5, 14);
    ChooseRutherford();
    Regions->Region[1].SetMinChannel(500);
    Regions->Region[1].SetMaxChannel(950);
    SetModel(Known);
    Status->StatusPanel = &Panel;
    pf::InstallEventPump(&Pump);
    // One thread: the fit runs the program's engine, whose hand-overs the
    // tests count.
    SetFitThreads(1);
  }
  void TearDown() override {
    SetFitThreads(0);
    pf::InstallEventPump(nullptr);
    Status->StatusPanel = nullptr;
    SimulationShutdown();
  }

  static void AddLayer(double D, int Z) {
    TLayer layer;
    TElement e(Z, false);
    e.c = 1;
    ASSERT_TRUE(layer.AddElement(&e));
    layer.D = D;
    ASSERT_TRUE(Target->AddLayer(&layer));
  }
  static void ChooseRutherford() {
    ListOfCrSecs->Reset();
    Target->AddRBSRutherford(Projectile->Z, Projectile->M, TCrSecKind::RBS, *ListOfCrSecs);
  }

  static void SetModel(const TModel& M) {
    ::Setup->Calibration.Seta(M.a);
    ::Setup->Calibration.Setb(M.b);
    ::Setup->NdO = M.NdO;
    Target->Layer[1]->SetElementAmount(1, M.Amount);
  }
  static TModel Model() {
    return {::Setup->Calibration.Geta(), ::Setup->Calibration.Getb(), ::Setup->NdO,
            Target->Layer[1]->GetElementAmount(1)};
  }
  static void ExpectModel(const TModel& M, const char* What) {
    const TModel now = Model();
    EXPECT_EQ(now.a, M.a) << What;
    EXPECT_EQ(now.b, M.b) << What;
    EXPECT_EQ(now.NdO, M.NdO) << What;
    EXPECT_NEAR(now.Amount, M.Amount, 1e-12 * M.Amount) << What;
  }

  // The total spectrum of the current model.
  static TSpectrum SimulatedSpectrum() {
    Simulate->RunSpectrum();
    TSpectrum s(Spectrum);
    Simulate->DoneSpectrum();
    return s;
  }
  // The spectrum of the known model, with Poisson noise when a seed is given.
  static TSpectrum Measured(std::optional<unsigned> Seed = std::nullopt) {
    const TModel before = Model();
    SetModel(Known);
    TSpectrum s = SimulatedSpectrum();
    SetModel(before);
    if (Seed) {
      std::mt19937 random(*Seed);
      for (int c = 0; c <= s.HighChannel(); ++c)
        if (s.Get_Data(c) > 0)
          s.Set_Data(c,
                     static_cast<double>(std::poisson_distribution<long>(s.Get_Data(c))(random)));
    }
    return s;
  }

  // Degrees of freedom of a fit's chi-square: channels of Min..Max (up to
  // the spectra's end) with at least one count measured or simulated at
  // the model the fit left, less the fitted parameters.
  static int DegreesOfFreedom(const TSpectrum& Exp, int Min, int Max, int Parameters) {
    const TSpectrum sim = SimulatedSpectrum();
    const int high = std::min({Max, Exp.HighChannel(), sim.HighChannel()});
    int channels = 0;
    for (int c = Min; c <= high; ++c)
      if (Exp.Get_Data(c) >= 1 || sim.Get_Data(c) >= 1) ++channels;
    return channels - Parameters;
  }
  // The chi-square line of the result record.
  static std::string Chi2Line(double Chi2, int Nu, const std::string& Q) {
    return "Chi\xC2\xB2: " + FloatToStrX(4, Chi2) + "   Chi\xC2\xB2/dof: " +
           (Nu > 0 ? FloatToStrX(4, Chi2 / Nu) + " (" + std::to_string(Nu) + " dof)"
                   : std::string("unknown")) +
           "   Quality of fit Q: " + Q;
  }

  // The weights of the reported chi-square.
  static TSpectrum Weights(const TSpectrum& Exp) {
    TSpectrum w;
    for (int c = 0; c <= Exp.HighChannel(); ++c)
      w.Set_Data(c, Exp.Get_Data(c) > 4 ? 1 / Exp.Get_Data(c) : 0.25);
    return w;
  }

  static TOutcome RunFit(bool Calibration, bool NdO, bool Composition, const TSpectrum& Exp,
                         int MaxIterations = 500, double Accuracy = 1e-3,
                         bool CalculateErrors = false, int FixedParameter = 0) {
    TOutcome o;
    FitProgramModel(Calibration, NdO, false, Composition, 1, Chi2Evaluation_Channels, Exp,
                    MaxIterations, Accuracy, CalculateErrors, FixedParameter, o.Chi2, o.Failed,
                    o.Msg);
    return o;
  }

  // Runs of the simulation since the pump was last reset: the one hand-over
  // of a run turns the pump twice, at the hand-over and with the status.
  int Runs() const { return (Pump.Count() - PumpStart + 1) / 2; }
  void ResetRuns() { PumpStart = Pump.Count(); }

  bool StatusShown(const std::string& Text) const {
    for (const std::string& t : Panel.History())
      if (t == Text) return true;
    return false;
  }

  pf::RecordingStatusPanel Panel;
  pf::RecordingEventPump Pump;
  int PumpStart = 0;
  TTestFolder Folder{"fit"};
};

TEST(FitParameters, PositionsFollowTheSlotsWithoutTheFixedOne) {
  struct Case {
    const char* What;
    bool Calibration, NdO, Roughness, Composition, LayerExists;
    int Elements, Fixed;
    std::vector<int> Positions;  // of slots 1 .. 4 + Elements
  } cases[] = {
      {"every group", true, true, true, true, true, 3, 0, {1, 2, 3, 4, 5, 6, 7}},
      {"a fixed", true, true, false, false, true, 2, 1, {0, 1, 2, 0, 0, 0}},
      {"NdO fixed among the amounts", false, true, false, true, true, 2, 1, {0, 0, 0, 0, 1, 2}},
      {"first amount fixed", false, true, false, true, true, 2, 2, {0, 0, 1, 0, 0, 2}},
      {"no such layer", true, false, true, true, false, 3, 0, {1, 2, 0, 0, 0, 0, 0}},
      {"fixed beyond n", false, true, true, false, true, 0, 5, {0, 0, 1, 2}},
      {"nothing", false, false, false, false, true, 2, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TFitParameters p(c.Calibration, c.NdO, c.Roughness, c.Composition, c.LayerExists,
                           c.Elements, c.Fixed);
    int n = 0;
    for (std::size_t i = 0; i < c.Positions.size(); ++i) {
      const int slot = static_cast<int>(i) + 1, pos = c.Positions[i];
      EXPECT_EQ(p.PosInParameter(slot), pos) << c.What << ", slot " << slot;
      if (pos > 0) {
        EXPECT_EQ(p.SlotOfPosition(pos), slot) << c.What << ", position " << pos;
      }
      n = std::max(n, pos);
    }
    EXPECT_EQ(p.NumParameters(), n) << c.What;
    EXPECT_EQ(p.SlotOfPosition(n + 1), 0) << c.What;
  }
  // The largest simplex: 4 + 40 slots.
  const TFitParameters all(true, true, true, true, true, 40, 0);
  EXPECT_EQ(all.NumParameters(), MaxFitParameters);
  EXPECT_EQ(all.PosInParameter(MaxFitParameters), MaxFitParameters);
}

// Counts outside the regions do not take part.
TEST_F(FitTest, ParticlesTimesSolidAngleAloneIsScaledInOneRun) {
  TSpectrum exp = Measured();
  for (int c = 0; c < Regions->Region[1].MinChannel(); ++c) exp.Set_Data(c, 3 * exp.Get_Data(c));
  ::Setup->NdO = 0.8 * TrueNdO;
  FitResults->Visible = false;
  ResetRuns();
  const TOutcome o = RunFit(false, true, false, exp, 100, 1e-3, true);
  EXPECT_EQ(Runs(), 1);
  EXPECT_NEAR(::Setup->NdO, TrueNdO, 1e-9 * TrueNdO);
  EXPECT_FALSE(o.Failed);
  EXPECT_EQ(o.Msg, "");
  EXPECT_EQ(o.Chi2, 123) << "no chi-square";
  EXPECT_FALSE(FitResults->Visible) << "no result record";
  EXPECT_EQ(Panel.History(), std::vector<std::string>{"Fitting step 0..."});
}

// An evaluation that changes only particles * sr rescales the last run: the
// counts are proportional to NdO also with dual scattering, a rough layer
// and the live-time correction, and a fit with its error estimate uses it.
TEST_F(FitTest, AChangeOfParticlesTimesSolidAngleAloneRescalesTheLastRun) {
  struct Case {
    const char* Name;
    void (*Change)();
  } const cases[] = {
      {"plain", [] {}},
      {"dual scattering", [] { Calc->DualScattering = true; }},
      {"rough layer",
       [] {
         Target->Layer[1]->s2 = 400;
         Target->Layer[1]->LayerRoughness.RoughnessType = RoughnessGamma;
       }},
      {"live-time correction",
       [] {
         ::Setup->CalculateLiveTimeCorrection = true;
         ::Setup->TLive = 90;
         ::Setup->TReal = 100;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetModel(Known);
    c.Change();
    const TSpectrum base = SimulatedSpectrum();
    ::Setup->NdO = 1.37 * TrueNdO;
    const TSpectrum scaled = SimulatedSpectrum();
    ASSERT_EQ(base.HighChannel(), scaled.HighChannel());
    double peak = 0;
    for (int ch = 0; ch <= base.HighChannel(); ++ch) peak = std::max(peak, base.Get_Data(ch));
    ASSERT_GT(peak, 0);
    // Exact to rounding: within 1e-12 of the spectrum's peak (a run adds
    // terms in another order than the scaling multiplies them).
    for (int ch = 0; ch <= base.HighChannel(); ++ch)
      ASSERT_NEAR(scaled.Get_Data(ch), 1.37 * base.Get_Data(ch), 1e-12 * 1.37 * peak) << ch;
    Calc->DualScattering = false;
    Target->Layer[1]->s2 = 0;
    Target->Layer[1]->LayerRoughness.RoughnessType = RoughnessNone;
    ::Setup->CalculateLiveTimeCorrection = false;
  }

  const TSpectrum exp = Measured(11u);
  SetModel({TrueA, TrueB, Start.NdO, Start.Amount});
  const TOutcome o = RunFit(false, true, true, exp, 500, 1e-3, true);
  ASSERT_FALSE(o.Failed) << o.Msg;
  EXPECT_GT(FitRescaledEvaluations(), 0);
  EXPECT_NEAR(::Setup->NdO, TrueNdO, 0.05 * TrueNdO);
  EXPECT_NEAR(Target->Layer[1]->GetElementAmount(1), TrueAmount, 0.05 * TrueAmount);
}

// With the energy-loss accuracy held, the slab records of one run spread
// with another calibration give that calibration's run; a calibration fit
// with its error estimate uses it. Runs that the records do not hold alone
// (dual scattering, a rough layer, pile-up) are not respread.
TEST_F(FitTest, ACalibrationChangeAloneSpreadsTheLastRunsRecordsAnew) {
  Simulate->HeldAccuracyRK = 0.002;
  Simulate->RunSpectrum();
  ASSERT_TRUE(Simulate->LastRunRespreadable());
  const std::vector<TSlabRecord> records = Simulate->Workspace().SlabRecords;
  Simulate->DoneSpectrum();
  ::Setup->Calibration.Seta(1.03 * TrueA);
  ::Setup->Calibration.Setb(0.8 * TrueB);
  const TSpectrum full = SimulatedSpectrum();
  Simulate->SpreadSlabRecords(records);
  const TSpectrum spread(Spectrum);
  Simulate->DoneSpectrum();
  ASSERT_EQ(spread.HighChannel(), full.HighChannel());
  double peak = 0;
  for (int ch = 0; ch <= full.HighChannel(); ++ch) peak = std::max(peak, full.Get_Data(ch));
  ASSERT_GT(peak, 0);
  // Exact to rounding in every channel.
  for (int ch = 0; ch <= full.HighChannel(); ++ch)
    ASSERT_NEAR(spread.Get_Data(ch), full.Get_Data(ch), 1e-12 * full.Get_Data(ch)) << ch;
  Simulate->HeldAccuracyRK = 0;

  struct Case {
    const char* Name;
    void (*Change)(bool);
  } const others[] = {
      {"dual scattering", [](bool On) { Calc->DualScattering = On; }},
      {"rough layer",
       [](bool On) {
         Target->Layer[1]->s2 = On ? 400 : 0;
         Target->Layer[1]->LayerRoughness.RoughnessType = On ? RoughnessGamma : RoughnessNone;
       }},
      {"pile-up", [](bool On) { ::Setup->CalculatePileup = On; }},
  };
  for (const Case& c : others) {
    c.Change(true);
    Simulate->RunSpectrum();
    EXPECT_FALSE(Simulate->LastRunRespreadable()) << c.Name;
    Simulate->DoneSpectrum();
    c.Change(false);
  }

  SetModel(Known);
  const TSpectrum exp = Measured(13u);
  SetModel({Start.a, Start.b, TrueNdO, TrueAmount});
  const TOutcome o = RunFit(true, false, false, exp, 500, 1e-3, true);
  ASSERT_FALSE(o.Failed) << o.Msg;
  // One transport, the first vertex's: every other evaluation of the
  // search and of the error estimate spreads its records.
  EXPECT_EQ(FitSimulations(), 1);
  EXPECT_GT(FitRespreadEvaluations(), 20);
  EXPECT_NEAR(::Setup->Calibration.Geta(), TrueA, 0.01 * TrueA);
  EXPECT_NEAR(::Setup->Calibration.Getb(), TrueB, 2 * TrueA);
  EXPECT_EQ(Simulate->HeldAccuracyRK, 0) << "released after the fit";
}

TEST_F(FitTest, NothingToFitRunsNoSimulation) {
  const TSpectrum exp = Measured();
  SetModel(Start);
  struct Case {
    bool NdO;
    int Fixed;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    ResetRuns();
    const TOutcome o = RunFit(false, c.NdO, false, exp, 100, 1e-3, false, c.Fixed);
    EXPECT_EQ(Runs(), 0);
    EXPECT_TRUE(o.Failed);
    EXPECT_EQ(o.Msg, "Nothing to fit. All parameters are fixed.");
    EXPECT_EQ(o.Chi2, 123);
    ExpectModel(Start, "unchanged");
  }
}

// Noise-free, from realistic starts: the simplex reaches the known values
// and a chi-square far below its start, also for an offset started at 0.
TEST_F(FitTest, NoiseFreeFitsReachTheKnownValues) {
  const TSpectrum exp = Measured();
  struct Case {
    const char* What;
    TModel From;
  } cases[] = {
      {"5 to 8 % off", Start},
      {"b 0 keV", {TrueA, 0, TrueNdO, TrueAmount}},
      {"amount 10 % off", {TrueA, TrueB, TrueNdO, 1.1 * TrueAmount}},
      {"a 2 % off", {1.02 * TrueA, TrueB, TrueNdO, TrueAmount}},
  };
  for (const Case& c : cases) {
    SetModel(c.From);
    const double chiStart = Chi2(exp, SimulatedSpectrum(), Weights(exp), *Regions);
    const TOutcome o = RunFit(true, true, true, exp, 2000, 3e-5);
    EXPECT_FALSE(o.Failed) << c.What << ": " << o.Msg;
    EXPECT_EQ(o.Msg, "") << c.What;
    EXPECT_GE(o.Chi2, 0) << c.What;
    EXPECT_LT(o.Chi2, 1e-6 * chiStart) << c.What;
    const TModel m = Model();
    EXPECT_NEAR(m.a, TrueA, 5e-4 * TrueA) << c.What;
    EXPECT_NEAR(m.b, TrueB, 5e-4 * TrueB) << c.What;
    EXPECT_NEAR(m.NdO, TrueNdO, 5e-4 * TrueNdO) << c.What;
    EXPECT_NEAR(m.Amount, TrueAmount, 5e-4 * TrueAmount) << c.What;
  }
  EXPECT_TRUE(StatusShown("Fitting step 1..."));
}

// Fits of the calibration, particles * sr and the nickel amount on spectra
// simulated with the known values: never above the chi-square it minimises
// at its start. A fit that converges does so at the minimum: a fine fit
// from its result lowers chi-square by no more than the tolerance; noise-
// free it is at the known values within 5e-4 at accuracy 1e-3 (the
// tolerance of chi-square grows with the accuracy, a parameter's distance
// from the minimum with its square root: 1.6e-3 at 0.01), over Poisson
// copies (high counts and a tenth of them) its mean values are within two
// standard errors of the known ones. From 5 to 8 % off at accuracy 1e-3, and at
// 0.01, where agreeing parameters alone are still far from the minimum. At
// the fit window's defaults (50 iterations, accuracy 0.01) the simplex of
// 2 % steps spans thousands of chi-square units of these high-count
// spectra: from the truth a noise-free fit converges, a Poisson one may
// confirm its minimum within 50 iterations or say it could not, and from
// 5 to 8 % off none gets there: each of these says so.
TEST_F(FitTest, ATableOfFitsConvergesNeverAboveItsStart) {
  struct Case {
    const char* What;
    double Counts;  // particles * sr of the measured spectrum over the known
    TModel From;
    int Copies;  // 0: noise-free
    int MaxIterations = 500;
    double Accuracy = 1e-3;
    enum { Converges, MayConverge, Fails } Verdict = Converges;
  } cases[] = {
      {"noise-free, 5 to 8 % off", 1, Start, 0},
      {"noise-free, at the truth", 1, Known, 0},
      {"Poisson, from 5 to 8 % off", 1, Start, 6},
      {"Poisson, a tenth of the counts, 5 to 8 % off", 0.1, Start, 6},
      {"Poisson, at the truth", 1, Known, 6},
      {"accuracy 0.01, noise-free, 5 to 8 % off", 1, Start, 0, 500, 0.01},
      {"accuracy 0.01, Poisson, 5 to 8 % off", 1, Start, 6, 500, 0.01},
      {"defaults, noise-free, at the truth", 1, Known, 0, 50, 0.01},
      {"defaults, Poisson, at the truth", 1, Known, 4, 50, 0.01, Case::MayConverge},
      {"defaults, noise-free, 5 to 8 % off", 1, Start, 0, 50, 0.01, Case::Fails},
      {"defaults, Poisson, 5 to 8 % off", 1, Start, 4, 50, 0.01, Case::Fails},
  };
  for (const Case& c : cases) {
    std::vector<TModel> fitted;
    for (int k = 0; k < std::max(c.Copies, 1); ++k) {
      SetModel({TrueA, TrueB, c.Counts * TrueNdO, TrueAmount});
      TSpectrum exp = SimulatedSpectrum();
      if (c.Copies > 0) {
        std::mt19937 random(500u + static_cast<unsigned>(k));
        for (int ch = 0; ch <= exp.HighChannel(); ++ch)
          if (exp.Get_Data(ch) > 0)
            exp.Set_Data(
                ch, static_cast<double>(std::poisson_distribution<long>(exp.Get_Data(ch))(random)));
      }
      SetModel({c.From.a, c.From.b, c.Counts * c.From.NdO, c.From.Amount});
      const TOutcome o = RunFit(true, true, true, exp, c.MaxIterations, c.Accuracy);
      const TFitResult r = LatestFitResult();
      EXPECT_LE(r.Objective, r.StartObjective) << c.What << " " << k;
      TModel m = Model();
      if (c.Verdict == Case::Fails || (c.Verdict == Case::MayConverge && o.Failed)) {
        EXPECT_TRUE(o.Failed) << c.What << " " << k;
        EXPECT_EQ(o.Msg, "Fit failed to reach desired accuracy") << c.What << " " << k;
        continue;
      }
      EXPECT_FALSE(o.Failed) << c.What << " " << k << ": " << o.Msg;
      // A restart confirmed the minimum to the tolerance; the check fit, a
      // search of its own from there, may still creep a little lower.
      const TOutcome fine = RunFit(true, true, true, exp, 500, 1e-3);
      EXPECT_FALSE(fine.Failed) << c.What << " " << k << ": " << fine.Msg;
      EXPECT_GE(LatestFitResult().Objective, r.Objective - 2 * FitChi2Tolerance(c.Accuracy))
          << c.What << " " << k << ": converged above the minimum";
      m.NdO /= c.Counts;
      fitted.push_back(m);
    }
    if (c.Verdict != Case::Converges) continue;
    const auto check = [&](double TModel::*Value, double Truth, const char* Name) {
      double mean = 0, var = 0;
      for (const TModel& m : fitted) mean += m.*Value / static_cast<double>(fitted.size());
      if (c.Copies == 0) {
        const double within = 5e-4 * std::sqrt(std::max(c.Accuracy / 1e-3, 1.0));
        EXPECT_NEAR(mean, Truth, within * std::fabs(Truth)) << c.What << ": " << Name;
        return;
      }
      for (const TModel& m : fitted) var += (m.*Value - mean) * (m.*Value - mean) / (c.Copies - 1);
      EXPECT_NEAR(mean, Truth, 2 * std::sqrt(var / c.Copies)) << c.What << ": " << Name;
    };
    check(&TModel::a, TrueA, "a");
    check(&TModel::b, TrueB, "b");
    check(&TModel::NdO, TrueNdO, "particles * sr");
    check(&TModel::Amount, TrueAmount, "amount");
  }
}

// Poisson copies of the model's own spectrum over the default region
// 0..8192, which also covers the empty channels above the nickel edge and
// below the cut-off: chi-square per degree of freedom (channels with counts
// less the parameters) is about 1 for every seed.
TEST_F(FitTest, ReducedChi2OfTheModelsOwnPoissonSpectrumIsAboutOne) {
  Regions->Reset();
  Calc->EMin = 100;  // the substrate's continuum over some 500 channels
  SetModel({TrueA, TrueB, 1e4 * TrueNdO, TrueAmount});
  const TSpectrum model = SimulatedSpectrum();
  const std::span<const double> sim(model.DataPointer(), Ix(model.HighChannel() + 1));
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    std::vector<double> exp(sim.begin(), sim.end());
    std::mt19937 random(seed);
    for (double& e : exp)
      e = e > 0 ? static_cast<double>(std::poisson_distribution<long>(e)(random)) : 0;
    double chi2 = 0;
    int inRange = 0;
    Regions->GetChi2(exp, sim, chi2, inRange);
    const int nu = Regions->DegreesOfFreedom(Chi2Evaluation_Channels, exp, sim, 4);
    EXPECT_LT(nu, inRange - 50) << "empty channels in the region";
    EXPECT_GT(ReducedChi2(chi2, nu), 0.9) << seed;
    EXPECT_LT(ReducedChi2(chi2, nu), 1.1) << seed;
  }
}

// The quoted errors against the scatter: over Poisson copies of the known
// spectrum (fixed seeds) the standard deviation of each of the four fitted
// values and the mean of its quoted error agree within 30 %. The strongly
// correlated calibration and the amount, which moves with particles * sr,
// need the correlations in the errors.
TEST_F(FitTest, QuotedErrorsMatchTheScatterOverPoissonCopies) {
  const int copies = 40;
  struct TStats {
    std::vector<double> Values, Errors;
  };
  std::array<TStats, 5> stats;
  for (int k = 0; k < copies; ++k) {
    SetModel(Known);
    TSpectrum exp = SimulatedSpectrum();
    std::mt19937 random(7000u + static_cast<unsigned>(k));
    for (int ch = 0; ch <= exp.HighChannel(); ++ch)
      if (exp.Get_Data(ch) > 0)
        exp.Set_Data(
            ch, static_cast<double>(std::poisson_distribution<long>(exp.Get_Data(ch))(random)));
    SetModel({1.002 * TrueA, TrueB - 1, 0.97 * TrueNdO, 1.03 * TrueAmount});
    const TOutcome o = RunFit(true, true, true, exp, 500, 1e-4, true);
    ASSERT_FALSE(o.Failed) << k << ": " << o.Msg;
    const TFitResult& r = LatestFitResult();
    ASSERT_TRUE(r.ErrorsEstimated);
    for (int j = 1; j <= r.Parameters.NumParameters(); ++j) {
      stats[Ix(j)].Values.push_back(r.Mean.Param[Ix(j)]);
      stats[Ix(j)].Errors.push_back(r.Mean.Error[Ix(j)]);
    }
  }
  for (int j = 1; j <= 4; ++j) {
    const TStats& st = stats[Ix(j)];
    ASSERT_EQ(st.Values.size(), Ix(copies));
    double mean = 0, error = 0, var = 0;
    for (int k = 0; k < copies; ++k) {
      mean += st.Values[Ix(k)] / copies;
      error += st.Errors[Ix(k)] / copies;
    }
    for (double v : st.Values) var += (v - mean) * (v - mean) / (copies - 1);
    const double sd = std::sqrt(var);
    EXPECT_NEAR(error / sd, 1, 0.3)
        << "position " << j << ": quoted " << error << ", scatter " << sd;
  }
}

// About 150 counts in the nickel peak: the mean amount of many Poisson
// copies is the known one, within two standard errors of that mean.
TEST_F(FitTest, LowCountAmountsAreUnbiased) {
  Calc->ElementSpectrum = false;
  Regions->Region[1].SetMinChannel(700);
  Regions->Region[1].SetMaxChannel(800);
  const TSpectrum noiseFree = Measured();
  double peak = 0;
  for (int c = 700; c <= 800; ++c) peak += noiseFree.Get_Data(c);
  ASSERT_GT(peak, 0);
  const double NdO = TrueNdO * 150 / peak;
  const int copies = 50;
  std::vector<double> amounts;
  for (int k = 1; k <= copies; ++k) {
    ::Setup->NdO = NdO;
    TSpectrum exp = SimulatedSpectrum();
    std::mt19937 random(1000u + static_cast<unsigned>(k));
    for (int c = 0; c <= exp.HighChannel(); ++c)
      exp.Set_Data(c, static_cast<double>(std::poisson_distribution<long>(
                          std::max(exp.Get_Data(c), 1e-300))(random)));
    Target->Layer[1]->SetElementAmount(1, 1.05 * TrueAmount);
    const TOutcome o = RunFit(false, false, true, exp, 500, 1e-4);
    ASSERT_FALSE(o.Failed) << k << ": " << o.Msg;
    amounts.push_back(Target->Layer[1]->GetElementAmount(1));
    Target->Layer[1]->SetElementAmount(1, TrueAmount);
  }
  double mean = 0;
  for (double x : amounts) mean += x / copies;
  double var = 0;
  for (double x : amounts) var += (x - mean) * (x - mean) / (copies - 1);
  const double se = std::sqrt(var / copies);
  EXPECT_GT(se * std::sqrt(copies), 0.03 * TrueAmount) << "about 5 % per copy";
  EXPECT_NEAR(mean, TrueAmount, 2 * se);
}

// Poisson noise: the known values within three estimated errors, a
// chi-square near the degrees of freedom, and the result record.
TEST_F(FitTest, NoisyFitReturnsTheKnownValuesWithinThreeErrors) {
  const TSpectrum exp = Measured(20240611u);
  SetModel(Start);
  FitResults->Visible = false;
  const TOutcome o = RunFit(true, true, true, exp, 2000, 3e-5, true);
  ASSERT_FALSE(o.Failed) << o.Msg;
  ASSERT_TRUE(FitResults->Visible);
  EXPECT_TRUE(StatusShown("Calculating fit errors..."));

  const TModel m = Model();
  const double values[] = {m.a, m.b, m.NdO, m.Amount};
  const double known[] = {TrueA, TrueB, TrueNdO, TrueAmount};
  const std::string prefixes[] = {
      "Energy/channel: ", "Calib. offset: ", "Particles*sr: ", "Amount Ni: "};
  for (int j = 1; j <= 4; ++j) {
    const std::string& line = FitResults->ResultLabel[j].Text;
    EXPECT_TRUE(FitResults->ResultLabel[j].Visible);
    ASSERT_EQ(line.rfind(prefixes[j - 1], 0), 0u) << line;
    const std::size_t pm = line.find(" +- ");
    ASSERT_NE(pm, std::string::npos) << line;
    ASSERT_EQ(line.find("unknown"), std::string::npos) << line;
    const double error = std::stod(line.substr(pm + 4));
    EXPECT_GT(error, 0) << line;
    EXPECT_LE(std::fabs(values[j - 1] - known[j - 1]), 3 * error) << line;
    EXPECT_EQ(line.substr(prefixes[j - 1].size(), pm - prefixes[j - 1].size()),
              FloatToStrX(4, values[j - 1]))
        << line;
  }
  EXPECT_EQ(FitResults->Label1, "Number of fit parameters: 4   Layer: 1");
  const int nu = DegreesOfFreedom(exp, 500, 950, 4);
  EXPECT_LT(nu, Regions->NumChannels() - 4) << "empty channels between the edges";
  int counted = 0;  // channels with more than 4 counts, each about 1 to chi-square
  for (int c = Regions->Region[1].MinChannel(); c <= Regions->Region[1].MaxChannel(); ++c)
    if (exp.Get_Data(c) > 4) ++counted;
  EXPECT_NEAR(o.Chi2, counted, 5 * std::sqrt(2.0 * counted));
  const std::optional<double> q = gammq(nu / 2.0, o.Chi2 / 2);
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(FitResults->Label2, Chi2Line(o.Chi2, nu, FloatToStrX(4, *q)));
}

// Measured: the bare substrate. The nickel amount heads for 0, the
// expansion steps below it, and the fit ends out of bounds.
TEST_F(FitTest, NegativeAmountEndsOutOfBoundsWithTheModelRestored) {
  Target->DeleteLayer(1, true);
  const TSpectrum exp = SimulatedSpectrum();
  Target->DeleteAllLayers();
  AddLayer(TrueAmount, 28);
  AddLayer(1e5, 14);
  const TModel start{TrueA, TrueB, TrueNdO, 0.5};
  SetModel(start);
  const double eMin = Calc->EMin;
  const TOutcome o = RunFit(false, false, true, exp, 100, 1e-3);
  EXPECT_TRUE(o.Failed);
  EXPECT_EQ(o.Chi2, -1);
  EXPECT_EQ(o.Msg,
            "Fit ran out of bounds. Initial values restored. Try again with better parameters.");
  ExpectModel(start, "restored, NdO without its first scaling");
  EXPECT_EQ(Calc->EMin, eMin);
}

// An abort in the first run, in the simplex and in the error estimate ends
// the fit at once with the start values back in the model.
TEST_F(FitTest, AbortEndsTheFitWithTheModelRestored) {
  const TSpectrum exp = Measured(7u);
  SetModel(Start);
  ResetRuns();
  ASSERT_FALSE(RunFit(true, true, true, exp, 500, 1e-3, false).Failed);
  const int simplexRuns = Runs();

  // Runs: 1 the counts of particles * sr (the first vertex rescales it),
  // 2..5 the other vertices of the first simplex, then the iterations.
  const int abortAt[] = {1, 2, 4, 9, simplexRuns + 3};
  for (int at : abortAt) {
    SetModel(Start);
    ResetRuns();
    Pump.OnProcessMessages = [&] {
      if (Runs() == at) Status->AbortCalculation = true;
    };
    const TOutcome o = RunFit(true, true, true, exp, 500, 1e-3, true);
    Pump.OnProcessMessages = nullptr;
    EXPECT_EQ(Runs(), at) << "no run after the abort";
    EXPECT_TRUE(o.Failed) << "abort in run " << at;
    EXPECT_EQ(o.Chi2, -1) << "abort in run " << at;
    EXPECT_EQ(o.Msg, "Fit was aborted. Initial values restored.") << "abort in run " << at;
    ExpectModel(Start, "restored");
  }
}

// A simulation that raises in the middle of the simplex leaves neither the
// trial vertex in the model nor spectra behind.
TEST_F(FitTest, ASimulationThatRaisesLeavesTheModelRestored) {
  const TSpectrum exp = Measured();
  SetModel(Start);
  Calc->ElementSpectrum = true;
  ResetRuns();
  Pump.OnProcessMessages = [&] {
    if (Runs() == 7) throw std::runtime_error("stopping table lost");
  };
  EXPECT_THROW(RunFit(true, true, true, exp), std::runtime_error);
  Pump.OnProcessMessages = nullptr;
  ExpectModel(Start, "restored");
  EXPECT_TRUE(Calc->ElementSpectrum);
  EXPECT_EQ(Spectrum, nullptr);
  // The model runs again.
  EXPECT_GT(SimulatedSpectrum().Sum(), 0);
}

// FixedParameter 1 holds a at its model value and fits b and NdO in
// positions 1 and 2; a negative offset b is no bound. An offset started at
// 0 keV moves to the known one. The fitted values are checked loosely: what
// counts here is what moves.
TEST_F(FitTest, CalibrationFitsHoldTheFixedPositionAndAZeroOffset) {
  struct Case {
    const char* What;
    double KnownB, StartB;
    int Fixed;
  } cases[] = {{"a fixed, negative b", -30, -33, 1}, {"b from 0", 40, 0, 0}};
  for (const Case& c : cases) {
    ::Setup->Calibration.Setb(c.KnownB);
    SetModel({TrueA, c.KnownB, TrueNdO, TrueAmount});
    const TSpectrum exp = SimulatedSpectrum();
    const double startA = c.Fixed == 1 ? TrueA : 0.995 * TrueA;
    SetModel({startA, c.StartB, 0.95 * TrueNdO, TrueAmount});
    const TOutcome o = RunFit(true, true, false, exp, 2000, 3e-5, false, c.Fixed);
    EXPECT_FALSE(o.Failed) << c.What << ": " << o.Msg;
    const TModel m = Model();
    if (c.Fixed == 1) {
      EXPECT_EQ(m.a, startA) << c.What;
    } else {
      EXPECT_NEAR(m.a, TrueA, 1e-3 * TrueA) << c.What;
    }
    EXPECT_NEAR(m.b, c.KnownB, 1e-3 * std::fabs(c.KnownB)) << c.What;
    EXPECT_NEAR(m.NdO, TrueNdO, 1e-3 * TrueNdO) << c.What;
  }
}

// Particles * sr held by FixedParameter is not scaled to the counts either;
// the amount alone meets the counts of the nickel peak, here by the integral
// chi-square of the peak's region.
TEST_F(FitTest, AHeldParticlesTimesSolidAngleIsNotScaled) {
  const TSpectrum exp = Measured();
  Regions->Region[1].SetMinChannel(700);
  Regions->Region[1].SetMaxChannel(800);
  SetModel({TrueA, TrueB, 0.9 * TrueNdO, TrueAmount});
  TOutcome o;
  FitProgramModel(false, true, false, true, 1, Chi2Evaluation_Integrals, exp, 500, 1e-4, false, 1,
                  o.Chi2, o.Failed, o.Msg);
  EXPECT_FALSE(o.Failed) << o.Msg;
  EXPECT_EQ(::Setup->NdO, 0.9 * TrueNdO);
  EXPECT_NEAR(Model().Amount, TrueAmount / 0.9, 0.01 * TrueAmount);
  EXPECT_LT(o.Chi2, 0.1);
}

// Particles * sr and the amount by the integral chi-square of two regions,
// the nickel peak (particles * sr times the amount) and the silicon below
// it (particles * sr alone): once near, the search takes each vertex's
// particles * sr from the integrals' counts, and both reach the known
// values.
TEST_F(FitTest, AnIntegralFitOfParticlesTimesSolidAngleAndAmountReachesTheKnownValues) {
  const TSpectrum exp = Measured();
  Regions->SetNumRegions(2);
  Regions->Region[1].SetMinChannel(700);
  Regions->Region[1].SetMaxChannel(800);
  Regions->Region[2].SetMinChannel(450);
  Regions->Region[2].SetMaxChannel(560);
  SetModel({TrueA, TrueB, 1.1 * TrueNdO, 0.9 * TrueAmount});
  TOutcome o;
  FitProgramModel(false, true, false, true, 1, Chi2Evaluation_Integrals, exp, 500, 1e-4, false, 0,
                  o.Chi2, o.Failed, o.Msg);
  EXPECT_FALSE(o.Failed) << o.Msg;
  EXPECT_NEAR(::Setup->NdO, TrueNdO, 1e-3 * TrueNdO);
  EXPECT_NEAR(Model().Amount, TrueAmount, 1e-3 * TrueAmount);
  EXPECT_LT(o.Chi2, 0.1);
}

// One iteration and the stop: not converged, the model at the mean vertex,
// whose chi-square is returned.
TEST_F(FitTest, MaxIterationsOneMakesExactlyOneIteration) {
  const TSpectrum exp = Measured();
  SetModel(Start);
  FitResults->Visible = false;
  const TOutcome o = RunFit(true, true, true, exp, 1, 1e-3, true);
  EXPECT_TRUE(o.Failed);
  EXPECT_EQ(o.Msg, "Fit failed to reach desired accuracy");
  EXPECT_TRUE(StatusShown("Fitting step 0..."));
  EXPECT_TRUE(StatusShown("Fitting step 1..."));
  EXPECT_FALSE(StatusShown("Fitting step 2..."));
  EXPECT_FALSE(StatusShown("Calculating fit errors..."));
  EXPECT_FALSE(FitResults->Visible);

  const double chi2 = Chi2(exp, SimulatedSpectrum(), Weights(exp), *Regions);
  EXPECT_NEAR(o.Chi2, chi2, 1e-9 * chi2);
  EXPECT_GT(o.Chi2, 1);
}

// The quality of fit needs degrees of freedom: channels in the regions less
// the fitted parameters (1).
TEST_F(FitTest, QualityOfFitIsUnknownWithoutDegreesOfFreedom) {
  const TSpectrum exp = Measured(11u);
  struct Case {
    int Min, Max;
    bool Known;
  } cases[] = {{500, 950, true}, {745, 745, false}, {744, 745, true}};
  for (const Case& c : cases) {
    Regions->Region[1].SetMinChannel(c.Min);
    Regions->Region[1].SetMaxChannel(c.Max);
    SetModel({TrueA, TrueB, TrueNdO, 1.05 * TrueAmount});
    const TOutcome o = RunFit(false, false, true, exp, 500, 1e-3, true);
    ASSERT_FALSE(o.Failed) << o.Msg;
    const int nu = DegreesOfFreedom(exp, c.Min, c.Max, 1);
    EXPECT_EQ(nu > 0, c.Known) << c.Min << ".." << c.Max;
    std::string q = "unknown";
    if (c.Known) q = FloatToStrX(4, gammq(nu / 2.0, o.Chi2 / 2).value());
    EXPECT_EQ(FitResults->Label2, Chi2Line(o.Chi2, nu, q)) << c.Min << ".." << c.Max;
    EXPECT_EQ(FitResults->Label1, "Number of fit parameters: 1   Layer: 1");
    EXPECT_EQ(FitResults->ResultLabel[1].Text.rfind("Amount Ni: ", 0), 0u);
  }
}

// The regions count the channels that hold data, here of a 700-channel
// spectrum. Poisson counts of the model in the substrate continuum,
// channels 490..540, give a chi-square near the degrees of freedom and a
// middling Q; with the default region 0..8192 a flat background the model
// lacks gives a chi-square far above them and no probability.
TEST_F(FitTest, QualityOfFitCountsTheChannelsWithData) {
  ASSERT_GE(SimulatedSpectrum().HighChannel(), 699);
  struct Case {
    int Min, Max;
    double Background;
    double QMin, QMax;
  } cases[] = {{490, 540, 0, 0.01, 0.99}, {0, MaxSpectrumChannel, 25, 0, 1e-6}};
  for (const Case& c : cases) {
    Regions->Region[1].SetMinChannel(c.Min);
    Regions->Region[1].SetMaxChannel(c.Max);
    SetModel({TrueA, TrueB, 100 * TrueNdO, TrueAmount});
    TSpectrum exp = SimulatedSpectrum();
    exp.Set_HighChannel(699);
    std::mt19937 random(13u);
    for (int ch = 0; ch <= 699; ++ch)
      exp.Set_Data(ch, c.Background + static_cast<double>(std::poisson_distribution<long>(
                                          std::max(exp.Get_Data(ch), 1e-300))(random)));
    SetModel({TrueA, TrueB, 100 * TrueNdO, 1.05 * TrueAmount});
    FitResults->Visible = false;
    const TOutcome o = RunFit(false, false, true, exp, 500, 1e-4, true);
    ASSERT_FALSE(o.Failed) << o.Msg;
    ASSERT_TRUE(FitResults->Visible);
    const int nu = DegreesOfFreedom(exp, c.Min, c.Max, 1);
    const double q = gammq(nu / 2.0, o.Chi2 / 2).value();
    EXPECT_GE(q, c.QMin) << c.Min << ": chi-square " << o.Chi2;
    EXPECT_LE(q, c.QMax) << c.Min << ": chi-square " << o.Chi2;
    EXPECT_EQ(FitResults->Label2, Chi2Line(o.Chi2, nu, FloatToStrX(4, q))) << c.Min;
  }
}

// The fit's result does not depend on the number of threads: the same
// values, chi-square, errors and quality of fit with 1, 2 and 8 (with 2 the
// simplex evaluates reflection and contraction at once; with 8 reflection,
// expansion and contraction and the likely trials of the next step, the
// start simplex, shrink steps and error steps side by side).
TEST_F(FitTest, TheResultIsTheSameWithOneTwoAndEightThreads) {
  // The search's runs stop at their cut-off above the program's.
  Calc->EMin = 10;
  const TSpectrum exp = Measured(11u);
  struct TResult {
    TModel Values;
    TOutcome Outcome;
    std::vector<std::string> Labels;
    int Simulations = 0;
  };
  const auto fit = [&](int Threads) {
    SetFitThreads(Threads);
    SetModel(Start);
    TResult r;
    r.Outcome = RunFit(true, true, true, exp, 500, 1e-4, true);
    r.Values = Model();
    r.Labels.push_back(FitResults->Label2);
    for (int k = 1; k <= FitResults->NumResults; ++k)
      r.Labels.push_back(FitResults->ResultLabel[k].Text);
    r.Simulations = FitSimulations();
    return r;
  };
  const TResult one = fit(1);
  ASSERT_FALSE(one.Outcome.Failed) << one.Outcome.Msg;
  EXPECT_NEAR(one.Values.Amount, TrueAmount, 0.02 * TrueAmount);
  for (const int threads : {2, 8}) {
    const TResult more = fit(threads);
    ASSERT_FALSE(more.Outcome.Failed) << more.Outcome.Msg;
    EXPECT_EQ(more.Values.a, one.Values.a) << threads;
    EXPECT_EQ(more.Values.b, one.Values.b) << threads;
    EXPECT_EQ(more.Values.NdO, one.Values.NdO) << threads;
    EXPECT_EQ(more.Values.Amount, one.Values.Amount) << threads;
    EXPECT_EQ(more.Outcome.Chi2, one.Outcome.Chi2) << threads;
    EXPECT_EQ(more.Labels, one.Labels) << threads;
    EXPECT_GT(more.Simulations, one.Simulations) << threads << ": some evaluations are run ahead";
  }
  EXPECT_EQ(Spectrum, nullptr);
}

// Far too many counts: chi-square moves by more than 1 for the smallest step
// the error estimate tries, so it gives up after its step reductions and the
// error is unknown.
TEST_F(FitTest, ErrorStepReductionsAreBounded) {
  SetModel({TrueA, TrueB, 1e22, TrueAmount});
  const TSpectrum exp = SimulatedSpectrum();
  const auto fitOnce = [&](bool errors) {
    SetModel({TrueA, TrueB, 1e22, 1.05 * TrueAmount});
    ResetRuns();
    const TOutcome o = RunFit(false, false, true, exp, 500, 1e-3, errors);
    EXPECT_FALSE(o.Failed) << o.Msg;
    return Runs();
  };
  const int withoutErrors = fitOnce(false);
  const int withErrors = fitOnce(true);
  EXPECT_EQ(withErrors - withoutErrors, MaxErrorStepReductions)
      << "the step reductions; the mean's chi-square is that of its kept transport";
  EXPECT_EQ(FitResults->ResultLabel[1].Text.substr(FitResults->ResultLabel[1].Text.size() - 11),
            " +- unknown");
}

// The texts of the result record.
class FitResultTexts : public ::testing::Test {
 protected:
  void SetUp() override { SetUserDecimalSeparator("."); }
  void TearDown() override { SetUserDecimalSeparator(""); }
};

TEST_F(FitResultTexts, HeadlineLinesAndUnknownErrors) {
  TLayer layer;
  TElement si;
  si.Name = "Si";
  si.Z = 14;
  si.M = 28.0855;
  TElement neutron;
  neutron.Name = "neutron";
  neutron.Z = 0;
  neutron.M = 1.008665;
  ASSERT_TRUE(layer.AddElement(&si));
  ASSERT_TRUE(layer.AddElement(&neutron));

  TFitResults r;
  for (int i = 1; i <= MaxFitResults; ++i) r.ResultLabel[i] = {"earlier fit", true};

  const TFitParameters calibrationAndLayer(true, false, false, true, true, 2, 0);
  TVertex v;
  v.Param = {0, 2.05, 35, 120, 7.5};
  v.Error = {0, 1.5, -1, 2, 0};
  v.Chi2 = 12.34567;
  v.Q = 0.5;
  v.DegreesOfFreedom = 10;
  CreateFitResults(r, calibrationAndLayer, true, 2, &layer, v);
  EXPECT_EQ(r.Label1, "Number of fit parameters: 4   Layer: 2");
  EXPECT_EQ(r.Label2,
            "Chi\xC2\xB2: 12.3457   Chi\xC2\xB2/dof: 1.2346 (10 dof)   Quality of fit Q: 0.50000");
  EXPECT_EQ(r.NumResults, 5);
  const std::vector<std::string> lines = {
      "Energy/channel: 2.0500 +- 1.5000", "Calib. offset: 35.0000 +- unknown",
      "Amount Si: 120.0000 +- 2.0000", "Amount n: 7.5000 +- 0.0000"};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(r.ResultLabel[i].Text, lines[static_cast<std::size_t>(i - 1)]);
    EXPECT_TRUE(r.ResultLabel[i].Visible);
  }
  EXPECT_EQ(r.ResultLabel[5].Text, "") << "no value of an earlier fit";
  for (int i = 6; i <= MaxFitResults; ++i) EXPECT_FALSE(r.ResultLabel[i].Visible) << i;

  // Without composition: no layer, the lines after n hidden; Q unknown.
  const TFitParameters ndoAndRoughness(false, true, true, false, true, 2, 0);
  v.Param = {0, 3e12, 40};
  v.Error = {0, -1, -1};
  v.Q = -1;
  v.DegreesOfFreedom = 0;
  CreateFitResults(r, ndoAndRoughness, false, 2, &layer, v);
  EXPECT_EQ(r.Label1, "Number of fit parameters: 2");
  EXPECT_EQ(r.Label2,
            "Chi\xC2\xB2: 12.3457   Chi\xC2\xB2/dof: unknown   Quality of fit Q: unknown");
  EXPECT_EQ(r.NumResults, 2);
  EXPECT_EQ(r.ResultLabel[1].Text, "Particles*sr: " + FloatToStrX(4, 3e12) + " +- unknown");
  EXPECT_EQ(r.ResultUnit[1], "particles x sr");
  EXPECT_EQ(r.ResultLabel[2].Text, "Layer roughness: 40.0000 +- unknown");
  EXPECT_EQ(r.ResultUnit[2], "(10\xC2\xB9\xE2\x81\xB5 atoms/cm\xC2\xB2)\xC2\xB2");
  EXPECT_FALSE(r.ResultLabel[3].Visible);
}

TEST(FitResultRecord, ShowMakesItVisibleThroughItsPresenter) {
  TFitResults r;
  EXPECT_EQ(r.Caption, "Fit Results");
  int shown = 0;
  r.OnShow = [&] { ++shown; };
  r.Show();
  EXPECT_TRUE(r.Visible);
  EXPECT_EQ(shown, 1);
}

}  // namespace

// The search's runs stop at the cut-off the first full run's records give:
// fewer records, and the same counts in the compared channels as the full
// run.
TEST_F(FitTest, RunsStoppedAtTheCutOffGiveTheComparedChannelsOfTheFullRun) {
  Calc->EMin = 10;
  constexpr int Lowest = 400;  // 840 keV
  Regions->Region[1].SetMinChannel(Lowest);
  const auto run = [](std::vector<TSlabRecord>& Records) {
    Simulate->RunSpectrum();
    EXPECT_TRUE(Simulate->LastRunRespreadable());
    TSpectrum s(Spectrum);
    Records = Simulate->Workspace().SlabRecords;
    Simulate->DoneSpectrum();
    return s;
  };
  std::vector<TSlabRecord> fullRecords, cutRecords;
  const TSpectrum full = run(fullRecords);
  const double lowest = ::Setup->Energy(Lowest, Projectile->Z);
  const double cut =
      FitCutOffEnergy(ProductReach(fullRecords), [](int Z) { return ::Setup->Energy(Lowest, Z); });
  EXPECT_GT(cut, 0.5 * lowest);
  EXPECT_LT(cut, (1 - FitCutOffMargin) * lowest);
  Calc->EMin = cut;
  const TSpectrum stopped = run(cutRecords);
  EXPECT_LT(cutRecords.size(), 0.8 * static_cast<double>(fullRecords.size()));
  ASSERT_EQ(stopped.HighChannel(), full.HighChannel());
  for (int c = Lowest; c <= full.HighChannel(); ++c)
    ASSERT_NEAR(stopped.Get_Data(c), full.Get_Data(c), 1e-9 * full.Get_Data(c)) << "channel " << c;
}

// Records near the lowest compared energy set the cut-off; none near it, no
// cut-off.
TEST(FitCutOffTest, TheLowestRecordWithinReachSetsTheCutOff) {
  const std::vector<TProductReach> reach{{100, 200, 10, 2}, {300, 400, 10, 2}};
  const double width = FitReachWidths * 10;
  struct TCase {
    double Lowest, CutOff;
  };
  const double none = -std::numeric_limits<double>::infinity();
  for (const TCase& c :
       {TCase{400 + width, 300 - FitCutOffMargin * (400 + width)},
        TCase{200 + width, 100 - FitCutOffMargin * (200 + width)}, TCase{401 + width, none}}) {
    const double cut = FitCutOffEnergy(reach, [&](int) { return c.Lowest; });
    EXPECT_DOUBLE_EQ(cut, c.CutOff) << "lowest compared energy " << c.Lowest;
  }
}

#ifdef __linux__
// By default a fit runs as many simulations at once as the program has cores
// to run on, not the machine's count.
// Workers beyond the first only on idle cores: a table of loads.
TEST(FitThreadsTest, TheDefaultFollowsTheIdleCores) {
  struct Case {
    int Cores, Online;
    double Load;
    int Threads;
  } cases[] = {
      {15, 15, 0, 15}, {15, 15, 0.4, 15}, {15, 15, 3.6, 11}, {15, 15, 14, 1},
      {15, 15, 40, 1}, {4, 16, 8, 2},     {1, 15, 0, 1},     {8, 8, -1, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitThreadsForLoad(c.Cores, c.Online, c.Load), c.Threads)
        << c.Cores << " of " << c.Online << " at load " << c.Load;
}

TEST(FitThreadsTest, TheDefaultIsTheCoresTheProgramMayRunOn) {
  SetFitThreads(0);
  int onOneCore = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    onOneCore = FitThreads();
  }).join();
  EXPECT_EQ(onOneCore, 1);
  SetFitThreads(3);
  EXPECT_EQ(FitThreads(), 3);
  SetFitThreads(0);
}
#endif
