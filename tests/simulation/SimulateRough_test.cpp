#include "simulation/SimulateRough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ios>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "physics/transport/Target.h"
#include "platform/StatusSink.h"
#include "simulation/CalcLog.h"
#include "simulation/Setup.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

// ---------------------------------------------------------------------------
// Thickness distributions

// A stack of layers of the given areal densities; the layers named in
// Rough get a gamma thickness distribution of standard deviation 20 % of D.
void MakeStack(TTarget& T, const std::vector<double>& D, const std::vector<int>& Rough) {
  for (double d : D) {
    TLayer layer;
    layer.D = d;
    ASSERT_TRUE(T.AddLayer(&layer));
  }
  for (int lay : Rough) {
    T.Layer[lay]->s2 = std::pow(0.2 * T.Layer[lay]->D, 2);
    T.Layer[lay]->LayerRoughness.RoughnessType = RoughnessGamma;
  }
}

struct TSubRun {
  double NdO;
  std::vector<double> D;       // target, foil, window: thickness of the first layer of each
  std::vector<double> Layers;  // thicknesses of the target layers
};

std::vector<double> Thicknesses(const TTarget& T) {
  std::vector<double> D;
  for (int lay = 1; lay <= T.NumberOfLayers(); ++lay) D.push_back(T.Layer[lay]->D);
  return D;
}

class ThicknessDistribution : public ::testing::Test {
 protected:
  // A run of the dispatcher: further distributions first, else a plain run.
  void Dispatch() {
    if (!RunThicknessDistribution(Target, Foil, Window, Num, Setup, [this] { Dispatch(); })) {
      for (TTarget* T : {&Target, &Foil, &Window})
        for (int lay = 1; lay <= T->NumberOfLayers(); ++lay)
          EXPECT_EQ(T->Layer[lay]->LayerRoughness.RoughnessType, RoughnessNone);
      Runs.push_back({Setup.NdO,
                      {Target.Layer[1]->D, Foil.NumberOfLayers() ? Foil.Layer[1]->D : 0,
                       Window.NumberOfLayers() ? Window.Layer[1]->D : 0},
                      Thicknesses(Target)});
    }
  }

  TTarget Target{ttTarget}, Foil{ttFoil}, Window{ttWindow};
  TSetup Setup;
  int Num = 20;
  std::vector<TSubRun> Runs;
};

TEST_F(ThicknessDistribution, SubRunsShareTheParticlesByTheLayerDistribution) {
  MakeStack(Target, {100, 1000, 50}, {2});
  Setup.NdO = 1e12;
  Dispatch();
  ASSERT_EQ(Runs.size(), 20u);

  double portions = 0, NdO = 0;
  for (int i = 1; i <= 20; ++i) {
    double thickness, portion;
    Target.Layer[2]->DDistribution(i, 20, thickness, portion);
    const TSubRun& r = Runs[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(r.Layers, (std::vector<double>{100, thickness, 50}));
    EXPECT_DOUBLE_EQ(r.NdO, 1e12 * portion);
    portions += portion;
    NdO += r.NdO;
  }
  EXPECT_NEAR(NdO, 1e12 * portions, 1e-3);
  EXPECT_NEAR(portions, 1, 0.02);
  EXPECT_LT(Runs.front().Layers[1], 800);
  EXPECT_GT(Runs.back().Layers[1], 1200);
  // Everything back, the boundaries included.
  EXPECT_EQ(Setup.NdO, 1e12);
  EXPECT_EQ(Target.Layer[2]->D, 1000);
  EXPECT_EQ(Target.Layer[2]->LayerRoughness.RoughnessType, RoughnessGamma);
  EXPECT_EQ(Target.Layer[3]->x0, 1100);
  EXPECT_EQ(Target.D, 1150);
}

TEST_F(ThicknessDistribution, RoughLayersNestInTheOrderTargetFoilWindow) {
  Num = 10;
  MakeStack(Target, {1000}, {1});
  MakeStack(Foil, {2000}, {1});
  Setup.NdO = 1;
  Dispatch();
  ASSERT_EQ(Runs.size(), 100u);
  // The foil is varied inside every target sub-run.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const TSubRun& r = Runs[static_cast<std::size_t>(10 * i + j)];
      EXPECT_EQ(r.D[0], Runs[static_cast<std::size_t>(10 * i)].D[0]);
      EXPECT_EQ(r.D[1], Runs[static_cast<std::size_t>(j)].D[1]);
    }
  EXPECT_LT(Runs[0].D[0], Runs[99].D[0]);
  EXPECT_LT(Runs[0].D[1], Runs[9].D[1]);

  // Three stacks: the window innermost.
  Runs.clear();
  Num = 2;
  MakeStack(Window, {300}, {1});
  Dispatch();
  ASSERT_EQ(Runs.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(Runs[k].D[0] < 1000, k < 4) << k;
    EXPECT_EQ(Runs[k].D[1] < 2000, k % 4 < 2) << k;
    EXPECT_EQ(Runs[k].D[2] < 300, k % 2 == 0) << k;
  }
  // The shares multiply.
  double NdO = 0;
  for (const TSubRun& r : Runs) NdO += r.NdO;
  double p1, p2, t;
  Target.Layer[1]->DDistribution(1, 2, t, p1);
  Target.Layer[1]->DDistribution(2, 2, t, p2);
  EXPECT_NEAR(Runs[0].NdO / (Runs[4].NdO), p1 / p2, 1e-12);
}

TEST_F(ThicknessDistribution, ZeroWidthRunsTheNominalThicknessWithEqualShares) {
  MakeStack(Target, {1000}, {1});
  Target.Layer[1]->s2 = 0;
  Setup.NdO = 3;
  ASSERT_TRUE(RunThicknessDistribution(Target, Foil, Window, 4, Setup, [this] {
    Runs.push_back({Setup.NdO, {Target.Layer[1]->D}, {}});
  }));
  ASSERT_EQ(Runs.size(), 4u);
  for (const TSubRun& r : Runs) {
    EXPECT_EQ(r.D[0], 1000);
    EXPECT_DOUBLE_EQ(r.NdO, 0.75);
  }
}

TEST_F(ThicknessDistribution, ACountBelowOneRunsTheLayerOnceAtItsThickness) {
  MakeStack(Target, {1000}, {1});
  Setup.NdO = 2;
  for (int n : {0, -3}) {
    Runs.clear();
    ASSERT_TRUE(RunThicknessDistribution(Target, Foil, Window, n, Setup, [this] {
      Runs.push_back({Setup.NdO, {Target.Layer[1]->D}, {}});
    }));
    ASSERT_EQ(Runs.size(), 1u) << n;
    EXPECT_EQ(Runs[0].D[0], 1000);
    EXPECT_EQ(Runs[0].NdO, 2);
  }
}

TEST_F(ThicknessDistribution, AFailingSubRunPutsTheModelBack) {
  MakeStack(Target, {1000, 10}, {1});
  Setup.NdO = 5;
  int calls = 0;
  EXPECT_THROW(RunThicknessDistribution(Target, Foil, Window, 10, Setup,
                                        [&] {
                                          if (++calls == 3) throw std::runtime_error("failed");
                                        }),
               std::runtime_error);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Setup.NdO, 5);
  EXPECT_EQ(Target.Layer[1]->D, 1000);
  EXPECT_EQ(Target.Layer[1]->LayerRoughness.RoughnessType, RoughnessGamma);
  EXPECT_EQ(Target.D, 1010);

  // Without any rough layer nothing runs.
  Target.SetNoDDistribution();
  EXPECT_FALSE(RunThicknessDistribution(Target, Foil, Window, 10, Setup, [&] { ++calls; }));
  EXPECT_EQ(calls, 3);
}

// ---------------------------------------------------------------------------
// Tilt table

const TTiltRow& Row(const TTiltTable& T, int Psi) { return T[static_cast<std::size_t>(Psi + 90)]; }

double SumOfPortions(const TTiltTable& T) {
  return std::accumulate(T.begin(), T.end(), 0.0,
                         [](double s, const TTiltRow& r) { return s + r.Portion; });
}

TEST(TiltTable, PortionsFollowTheTiltDistributionTimesTheLocalCosine) {
  // At normal incidence the local incidence angle is the tilt itself; half
  // the full width away the density has fallen to one half.
  for (TSubstrateRoughness type : {TSubstrateRoughness::Lorentz, TSubstrateRoughness::Gaussian}) {
    TTiltTable T;
    ASSERT_TRUE(
        MakeTiltTable(0, 10 * kDeg, 170 * kDeg, type, 10 * kDeg, TSubstrateRoughnessDim::TwoD, T));
    EXPECT_NEAR(SumOfPortions(T), 1, 1e-12);
    EXPECT_NEAR(Row(T, 5).Portion / Row(T, 0).Portion, 0.5 * std::cos(5 * kDeg), 0.01)
        << ModeNumber(type);
    EXPECT_NEAR(Row(T, -5).Portion, Row(T, 5).Portion, 1e-12);
    EXPECT_NEAR(Row(T, 20).Alpha, 20 * kDeg, 1e-6);
    EXPECT_NEAR(Row(T, -20).Alpha, 20 * kDeg, 1e-6);
    // A surface tilted by 90 degrees is seen edge on.
    EXPECT_EQ(Row(T, 90).Portion, 0);
  }
  // Lorentz tails reach much further than Gaussian ones.
  TTiltTable L, G;
  MakeTiltTable(0, 0, kPi, TSubstrateRoughness::Lorentz, 10 * kDeg, TSubstrateRoughnessDim::TwoD,
                L);
  MakeTiltTable(0, 0, kPi, TSubstrateRoughness::Gaussian, 10 * kDeg, TSubstrateRoughnessDim::TwoD,
                G);
  EXPECT_GT(Row(L, 40).Portion, 5e-4);
  EXPECT_LT(Row(G, 40).Portion, 1e-15);
}

TEST(TiltTable, TwoDimensionsUseTheIncidencePlaneOnly) {
  const double alpha = 30 * kDeg, beta = 20 * kDeg, theta = 150 * kDeg;
  TTiltTable T2, T25;
  ASSERT_TRUE(MakeTiltTable(alpha, beta, theta, TSubstrateRoughness::Gaussian, 40 * kDeg,
                            TSubstrateRoughnessDim::TwoD, T2));
  ASSERT_TRUE(MakeTiltTable(alpha, beta, theta, TSubstrateRoughness::Gaussian, 40 * kDeg,
                            TSubstrateRoughnessDim::TwoAndHalfD, T25));
  // A tilt of the incidence angle in the plane of incidence faces the beam.
  EXPECT_NEAR(Row(T2, 30).Alpha, 0, 1e-3);
  EXPECT_NEAR(Row(T2, 30).Beta, LocalBeta(alpha, beta, theta, 0, 30 * kDeg), 1e-7);
  // "3D" is not computed: a run takes the plane of incidence as "2D" does.
  TTiltTable T3;
  ASSERT_TRUE(MakeTiltTable(alpha, beta, theta, TSubstrateRoughness::Gaussian, 40 * kDeg,
                            TSubstrateRoughnessDim::ThreeD, T3));
  for (int psi = -90; psi <= 90; ++psi) {
    EXPECT_EQ(Row(T3, psi).Alpha, Row(T2, psi).Alpha) << psi;
    EXPECT_EQ(Row(T3, psi).Beta, Row(T2, psi).Beta) << psi;
    EXPECT_EQ(Row(T3, psi).Portion, Row(T2, psi).Portion) << psi;
  }

  // "2.5D": the cosine-weighted mean over the 91 tilt axes 0..90 degrees.
  for (int psi : {30, -45, 60}) {
    double W = 0, A = 0;
    const double s = std::sin(psi * kDeg), c = std::cos(psi * kDeg);
    for (int phi = 0; phi <= 90; ++phi) {
      // Normal of the tilted element against the beam direction.
      const double cosLocal = std::sin(alpha) * s * std::cos(phi * kDeg) + std::cos(alpha) * c;
      if (cosLocal < 0) continue;
      W += cosLocal;
      A += cosLocal * std::acos(cosLocal);
    }
    EXPECT_NEAR(Row(T25, psi).Alpha, A / W, 1e-6) << psi;
  }
  EXPECT_NEAR(SumOfPortions(T25), 1, 1e-12);
}

TEST(TiltTable, NoWeightAtAllIsReported) {
  TTiltTable T;
  // An unknown roughness type weighs nothing.
  EXPECT_FALSE(MakeTiltTable(0, 0, kPi, static_cast<TSubstrateRoughness>(3), 10 * kDeg,
                             TSubstrateRoughnessDim::TwoD, T));
  EXPECT_EQ(SumOfPortions(T), 0);
  // Grazing beyond 90 degrees with a sharp distribution: no tilt faces the beam.
  EXPECT_FALSE(MakeTiltTable(95 * kDeg, 0, kPi / 2, TSubstrateRoughness::Gaussian, 0,
                             TSubstrateRoughnessDim::TwoD, T));
  for (const TTiltRow& r : T) EXPECT_FALSE(std::isnan(r.Portion));
}

TEST(TiltTable, GroupsCollectConsecutiveTilts) {
  TTiltTable T;
  ASSERT_TRUE(MakeTiltTable(20 * kDeg, 30 * kDeg, 130 * kDeg, TSubstrateRoughness::Lorentz,
                            30 * kDeg, TSubstrateRoughnessDim::TwoD, T));

  const std::vector<TTiltGroup> ten = GroupTiltTable(T, 10);
  ASSERT_EQ(ten.size(), 10u);
  for (int g = 0; g < 9; ++g) {
    EXPECT_EQ(ten[static_cast<std::size_t>(g)].FirstPsi, 19 * g - 90);
    EXPECT_EQ(ten[static_cast<std::size_t>(g)].LastPsi, 19 * g - 72);
  }
  EXPECT_EQ(ten[9].FirstPsi, 81);
  EXPECT_EQ(ten[9].LastPsi, 90);
  double W = 0, A = 0;
  for (int psi = 81; psi <= 90; ++psi) {
    W += Row(T, psi).Portion;
    A += Row(T, psi).Portion * Row(T, psi).Alpha;
  }
  EXPECT_NEAR(ten[9].Portion, W, 1e-15);
  EXPECT_NEAR(ten[9].Alpha, A / W, 1e-12);
  double total = 0;
  for (const TTiltGroup& g : ten) total += g.Portion;
  EXPECT_NEAR(total, 1, 1e-12);

  const std::vector<TTiltGroup> each = GroupTiltTable(T, 181);
  ASSERT_EQ(each.size(), 181u);
  for (int psi = -90; psi <= 90; ++psi) {
    const TTiltGroup& g = each[static_cast<std::size_t>(psi + 90)];
    EXPECT_EQ(g.FirstPsi, psi);
    EXPECT_EQ(g.LastPsi, psi);
    EXPECT_EQ(g.Portion, Row(T, psi).Portion);
  }

  // More groups than tilts: the surplus holds nothing and stays at 0.
  const std::vector<TTiltGroup> many = GroupTiltTable(T, 200);
  EXPECT_LT(many[190].LastPsi, many[190].FirstPsi);
  EXPECT_EQ(many[190].Portion, 0);
  EXPECT_EQ(many[190].Alpha, 0);
  EXPECT_EQ(GroupTiltTable(T, 0).size(), 1u);
}

TEST(TiltTable, GroupsRunAtTheirAnglesAndTheSetupComesBack) {
  TSetup S;
  S.SetAlpha(10 * kDeg);
  S.SetBeta(20 * kDeg);
  S.SetTheta(155 * kDeg);
  S.SetPhi(1.0);  // set apart from the angles
  S.NdO = 2;
  TTarget T;
  T.SubstrateRoughness = TSubstrateRoughness::Lorentz;

  const std::vector<TTiltGroup> groups = {
      {-90, -60, 0, 0, 0},                  // no weight: runs with nothing
      {-59, 0, 15 * kDeg, 25 * kDeg, 0.5},  //
      {1, 30, 95 * kDeg, 25 * kDeg, 0.2},   // incidence beyond 90 degrees
      {31, 60, 40 * kDeg, 90 * kDeg, 0.2},  // exit at 90 degrees
      {61, 90, 60 * kDeg, 70 * kDeg, 0.1},
  };
  std::vector<std::array<double, 3>> runs;
  RunTiltGroups(groups, S, T, [&] {
    EXPECT_EQ(T.SubstrateRoughness, TSubstrateRoughness::None);
    runs.push_back({S.Alpha(), S.Beta(), S.NdO});
  });
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0][2], 0);
  EXPECT_EQ(runs[1][0], 15 * kDeg);
  EXPECT_EQ(runs[1][1], 25 * kDeg);
  EXPECT_EQ(runs[1][2], 1.0);
  EXPECT_DOUBLE_EQ(runs[2][2], 0.2);
  EXPECT_EQ(S.Alpha(), 10 * kDeg);
  EXPECT_EQ(S.Beta(), 20 * kDeg);
  EXPECT_EQ(S.Phi(), 1.0);
  EXPECT_EQ(S.cosAlpha, std::cos(10 * kDeg));
  EXPECT_EQ(S.NdO, 2);
  EXPECT_EQ(T.SubstrateRoughness, TSubstrateRoughness::Lorentz);

  EXPECT_THROW(RunTiltGroups(groups, S, T, [] { throw std::runtime_error("failed"); }),
               std::runtime_error);
  EXPECT_EQ(S.Alpha(), 10 * kDeg);
  EXPECT_EQ(S.Beta(), 20 * kDeg);
  EXPECT_EQ(S.NdO, 2);
  EXPECT_EQ(T.SubstrateRoughness, TSubstrateRoughness::Lorentz);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sub-runs of the engine

namespace engine {

using zorvik::test::SlabRunTest;

// The model as a sub-run sees it (the engine's stacks and the program's
// setup), taken at the progress display of its
// first slab (every first-generation calculation hands over there at once,
// then every 50th slab; a later display of the same run sees the same model
// and is not taken again).
struct TSeen {
  double TargetD, FoilD, WindowD, NdO, Alpha, Beta;
  TSubstrateRoughness SubstrateRoughness;
  bool operator==(const TSeen&) const = default;
};

class SeeingPanel : public zorvik::platform::StatusPanel {
 public:
  void SetText(std::string_view) override {
    const auto first = [](const TTarget* T) {
      return T->NumberOfLayers() > 0 ? T->Layer[1]->D : 0.0;
    };
    const TSeen now{first(::Simulate->RunTarget()),
                    first(::Simulate->RunFoil()),
                    first(::Simulate->RunWindow()),
                    ::Simulate->RunSetup()->NdO,
                    ::Simulate->RunSetup()->Alpha(),
                    ::Simulate->RunSetup()->Beta(),
                    ::Simulate->RunTarget()->SubstrateRoughness};
    if (!Seen.empty() && Seen.back() == now) return;
    Seen.push_back(now);
    if (OnSeen) OnSeen();
  }
  std::string Text() const override { return {}; }
  std::vector<TSeen> Seen;
  std::function<void()> OnSeen;
};

class RoughRun : public SlabRunTest {
 protected:
  void SetUp() override {
    SlabRunTest::SetUp();
    Status->StatusMinorPanel = &Panel;
  }
  void TearDown() override {
    Status->StatusMinorPanel = nullptr;
    SlabRunTest::TearDown();
  }
  // A gamma distribution of the layer's thickness with a standard deviation
  // of Fraction times its thickness.
  static void MakeRough(TLayer& L, double Fraction) {
    L.LayerRoughness.RoughnessType = RoughnessGamma;
    L.s2 = std::pow(Fraction * L.D, 2);
  }
  SeeingPanel Panel;
};

// A rough gold film on silicon: 20 runs share the particles by the thickness
// distribution; the film's counts are those of its mean thickness and the
// back edge of the film is smeared out below that of the smooth film.
TEST_F(RoughRun, ThicknessVariationsShareTheParticlesAndSmearTheBackEdge) {
  AddLayer(*Target, 1000, {{79, 1}});
  AddLayer(*Target, 3000, {{14, 1}});
  ChooseRutherford();
  Run();
  const TSpectrum smooth(SpectrumElements[79][0]);
  ASSERT_EQ(Panel.Seen.size(), 1u);

  MakeRough(*Target->Layer[1], 0.3);
  Calc->NumDVariation = 20;
  Panel.Seen.clear();
  Run();
  ASSERT_EQ(Panel.Seen.size(), 20u);
  double portions = 0, NdO = 0, meanD = 0;
  for (int i = 1; i <= 20; ++i) {
    double D = 0, portion = 0;
    Target->Layer[1]->DDistribution(i, 20, D, portion);
    const TSeen& s = Panel.Seen[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(s.TargetD, D);
    EXPECT_DOUBLE_EQ(s.NdO, 1e12 * portion);
    portions += portion;
    meanD += portion * D;
    NdO += s.NdO;
  }
  EXPECT_NEAR(NdO, 1e12 * portions, 1);
  EXPECT_EQ(::Setup->NdO, 1e12);
  EXPECT_EQ(Target->Layer[1]->D, 1000);
  EXPECT_EQ(Target->Layer[2]->x0, 1000);
  EXPECT_EQ(Target->Layer[1]->LayerRoughness.RoughnessType, RoughnessGamma);

  // The counts of a thin film grow with its thickness.
  const TSpectrum& rough = *SpectrumElements[79][0];
  EXPECT_NEAR(rough.Sum(), smooth.Sum() * meanD / 1000, 0.01 * smooth.Sum());
  // Below the smooth film's back edge (the last channel with half its
  // plateau) the rough film still counts; above the surface edge both agree.
  int back = 0;
  const double plateau = smooth.Get_Data(1800);
  ASSERT_GT(plateau, 0);
  for (int ch = 1800; ch > 0 && smooth.Get_Data(ch) > plateau / 2; --ch) back = ch;
  EXPECT_GT(rough.Get_Data(back - 40), 0.1 * plateau);
  EXPECT_LT(smooth.Get_Data(back - 40), 0.01 * plateau);
  EXPECT_NEAR(rough.Get_Data(1800), smooth.Get_Data(1800), 0.01 * plateau);
}

TEST_F(RoughRun, ARoughLayerOfZeroWidthGivesTheSmoothSpectrum) {
  AddLayer(*Target, 300, {{79, 1}});
  ChooseRutherford();
  Run();
  const TSpectrum smooth(Spectrum);
  Target->Layer[1]->LayerRoughness.RoughnessType = RoughnessGamma;
  Target->Layer[1]->s2 = 0;
  Panel.Seen.clear();
  Run();
  EXPECT_EQ(Panel.Seen.size(), 1u);
  ASSERT_EQ(Spectrum->HighChannel(), smooth.HighChannel());
  for (int ch = 0; ch <= smooth.HighChannel(); ++ch)
    ASSERT_EQ(Spectrum->Get_Data(ch), smooth.Get_Data(ch)) << ch;
}

// Target, foil and window layers nest: each is varied inside every sub-run
// of the ones before it.
TEST_F(RoughRun, RoughLayersOfTargetFoilAndWindowNestInThatOrder) {
  AddLayer(*Target, 50, {{79, 1}});
  AddLayer(*Foil, 500, {{6, 1}});
  ChooseRutherford();
  MakeRough(*Target->Layer[1], 0.3);
  MakeRough(*Foil->Layer[1], 0.2);
  Calc->NumDVariation = 10;
  Run();
  ASSERT_EQ(Panel.Seen.size(), 100u);
  for (std::size_t i = 0; i < 10; ++i)
    for (std::size_t j = 0; j < 10; ++j) {
      const TSeen& s = Panel.Seen[10 * i + j];
      EXPECT_EQ(s.TargetD, Panel.Seen[10 * i].TargetD);
      EXPECT_EQ(s.FoilD, Panel.Seen[j].FoilD);
    }
  EXPECT_LT(Panel.Seen[0].TargetD, Panel.Seen[99].TargetD);
  EXPECT_LT(Panel.Seen[0].FoilD, Panel.Seen[9].FoilD);

  AddLayer(*Window, 100, {{6, 1}});
  MakeRough(*Window->Layer[1], 0.2);
  Calc->NumDVariation = 2;
  Panel.Seen.clear();
  Run();
  ASSERT_EQ(Panel.Seen.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) {
    const TSeen& s = Panel.Seen[k];
    EXPECT_EQ(s.TargetD < 50, k < 4) << k;
    EXPECT_EQ(s.FoilD < 500, k % 4 < 2) << k;
    EXPECT_EQ(s.WindowD < 100, k % 2 == 0) << k;
  }
  EXPECT_EQ(Foil->Layer[1]->D, 500);
  EXPECT_EQ(Window->Layer[1]->D, 100);
  EXPECT_EQ(Window->Layer[1]->LayerRoughness.RoughnessType, RoughnessGamma);
}

// A rough silicon substrate seen at 10 degrees incidence: the groups of the
// tilt table run at their mean local angles with their portions, the table
// goes into the log, and the setup comes back.
TEST_F(RoughRun, SubstrateRoughnessRunsTheGroupsOfTheTiltTable) {
  AddLayer(*Target, 500, {{14, 1}});
  ChooseRutherford();
  ::Setup->SetAlpha(10 * kDeg);
  const double alpha = ::Setup->Alpha(), beta = ::Setup->Beta(), theta = ::Setup->Theta();
  Target->SubstrateRoughness = TSubstrateRoughness::Lorentz;
  Target->RoughnessFWHM = 20 * kDeg;
  Calc->NumAlphaVariation = 10;
  Calc->LogFile = true;
  for (const TSubstrateRoughnessDim dim :
       {TSubstrateRoughnessDim::TwoD, TSubstrateRoughnessDim::TwoAndHalfD}) {
    Calc->SubstrateRoughnessDim = dim;
    Panel.Seen.clear();
    Run();
    TTiltTable table;
    ASSERT_TRUE(
        MakeTiltTable(alpha, beta, theta, TSubstrateRoughness::Lorentz, 20 * kDeg, dim, table));
    std::vector<TTiltGroup> run;
    for (const TTiltGroup& g : GroupTiltTable(table, 10))
      if (g.Alpha >= 0 && g.Alpha < kPi / 2 && g.Beta < kPi / 2) run.push_back(g);
    ASSERT_EQ(Panel.Seen.size(), run.size()) << ModeNumber(dim);
    ASSERT_GE(run.size(), 5u);
    for (std::size_t k = 0; k < run.size(); ++k) {
      const TSeen& s = Panel.Seen[k];
      EXPECT_EQ(s.Alpha, run[k].Alpha);
      EXPECT_EQ(s.Beta, run[k].Beta);
      EXPECT_DOUBLE_EQ(s.NdO, 1e12 * run[k].Portion);
      EXPECT_EQ(s.SubstrateRoughness, TSubstrateRoughness::None);
    }
    for (const TSetup* S : {static_cast<const TSetup*>(::Setup), Simulate->RunSetup()}) {
      EXPECT_EQ(S->Alpha(), alpha);
      EXPECT_EQ(S->Beta(), beta);
      EXPECT_EQ(S->Theta(), theta);
      EXPECT_EQ(S->NdO, 1e12);
    }
    EXPECT_EQ(Target->SubstrateRoughness, TSubstrateRoughness::Lorentz);

    // The table in the log: heading, 181 rows, an empty line.
    const std::vector<std::string> lines = LogLines();
    const auto heading =
        std::find(lines.begin(), lines.end(), "Calculation of substrate roughness");
    ASSERT_NE(heading, lines.end());
    ASSERT_GT(lines.end() - heading, 3 + TiltRows + 1);
    EXPECT_EQ(heading[1], "Distribution of incident and exit angles [deg]");
    EXPECT_EQ(heading[2], "Psi Alpha   Beta     Portion");
    for (int psi : {-90, -1, 0, 17, 90}) {
      const TTiltRow& r = Row(table, psi);
      EXPECT_EQ(heading[3 + psi + 90],
                std::to_string(psi) + " " + LogFixed(r.Alpha * 57.29577951308232, 6) + " " +
                    LogFixed(r.Beta * 57.29577951308232, 6) + " " + LogExp(r.Portion, 23));
    }
    EXPECT_EQ(heading[3 + TiltRows], "");
  }
}

// An abort at the hand-over of the second sub-run ends the sequence there;
// a failure in the third propagates. The model comes back either way.
TEST_F(RoughRun, AnAbortOrAFailureInASubRunPutsTheModelBack) {
  AddLayer(*Target, 300, {{79, 1}});
  AddLayer(*Target, 1000, {{14, 1}});
  ChooseRutherford();
  MakeRough(*Target->Layer[1], 0.3);
  Target->SubstrateRoughness = TSubstrateRoughness::Gaussian;
  Target->RoughnessFWHM = 10 * kDeg;
  Calc->NumDVariation = 3;
  Calc->NumAlphaVariation = 4;
  Calc->LogFile = true;
  const double alpha = ::Setup->Alpha(), beta = ::Setup->Beta();
  const auto modelIsBack = [&](const char* what) {
    EXPECT_EQ(Target->Layer[1]->D, 300) << what;
    EXPECT_EQ(Target->Layer[1]->LayerRoughness.RoughnessType, RoughnessGamma) << what;
    EXPECT_EQ(Target->Layer[2]->x0, 300) << what;
    EXPECT_EQ(Target->SubstrateRoughness, TSubstrateRoughness::Gaussian) << what;
    for (const TSetup* S : {static_cast<const TSetup*>(::Setup), Simulate->RunSetup()}) {
      EXPECT_EQ(S->NdO, 1e12) << what;
      EXPECT_EQ(S->Alpha(), alpha) << what;
      EXPECT_EQ(S->Beta(), beta) << what;
    }
  };

  Panel.OnSeen = [&] {
    if (Panel.Seen.size() == 2) Status->AbortCalculation = true;
  };
  Run();
  EXPECT_TRUE(Simulate->Workspace().SimulationAborted);
  EXPECT_EQ(Panel.Seen.size(), 2u);
  modelIsBack("abort");

  Panel.Seen.clear();
  Panel.OnSeen = [&] {
    if (Panel.Seen.size() == 2) Path->LogFilePath = Folder.Dir() + "no-such-folder/";
  };
  EXPECT_THROW(Run(), std::ios_base::failure);
  EXPECT_EQ(Panel.Seen.size(), 2u);
  modelIsBack("failure");
}

}  // namespace engine
