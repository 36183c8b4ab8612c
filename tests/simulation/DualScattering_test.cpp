#include "simulation/DualScattering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <ios>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "platform/StatusSink.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

struct TVec {
  double x, y, z;
};
double Dot(const TVec& a, const TVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Direction of polar angle Psi against +z (out of the surface) and azimuth Phi.
TVec Direction(double Psi, double Phi) {
  return {std::sin(Psi) * std::cos(Phi), std::sin(Psi) * std::sin(Phi), std::cos(Psi)};
}
double AngleBetween(const TVec& a, const TVec& b) {
  return std::acos(std::clamp(Dot(a, b), -1.0, 1.0));
}

// The beam enters along (0, sin a, -cos a); the first scattering angle is
// the angle between the beam and the intermediate direction, the second the
// angle between the intermediate direction and the detector.
TEST(DualScatteringGeometry, ScatteringAnglesAreTheAnglesBetweenTheDirections) {
  const struct {
    double Alpha, Beta, Phi0, Psi, Phi;
  } cases[] = {
      {0, 0, kPi / 2, 0, 0},
      {0, 15 * kDeg, kPi / 2, 30 * kDeg, 1},
      {30 * kDeg, 45 * kDeg, 80 * kDeg, 100 * kDeg, 4},
      {60 * kDeg, 170 * kDeg, 10 * kDeg, 179 * kDeg, 2.5},
      {89 * kDeg, 1 * kDeg, kPi, 90 * kDeg, kPi / 2},
  };
  for (const auto& c : cases) {
    const TVec beam{0, std::sin(c.Alpha), -std::cos(c.Alpha)};
    const TVec detector{std::sin(c.Beta) * std::cos(c.Phi0), std::sin(c.Beta) * std::sin(c.Phi0),
                        std::cos(c.Beta)};
    const TVec mid = Direction(c.Psi, c.Phi);
    EXPECT_NEAR(Theta1(c.Alpha, c.Psi, c.Phi), AngleBetween(beam, mid), 1e-12);
    EXPECT_NEAR(Theta2(c.Beta, c.Phi0, c.Psi, c.Phi), AngleBetween(mid, detector), 1e-12);
  }
  // Normal incidence, straight back out: a full backscattering.
  EXPECT_NEAR(Theta1(0, 0, 0), kPi, 1e-12);
  // Rounding beyond the cosine's range stays defined.
  EXPECT_FALSE(std::isnan(Theta1(kPi / 2, kPi / 2, kPi / 2)));
}

TEST(DualScatteringGeometry, CellsCoverTheSphereInEqualSolidAngles) {
  constexpr int N = 10;
  double previousHigh = 0;
  for (int i = 1; i <= N; ++i) {
    double lo, hi, centre;
    DSPsiCell(i, N, lo, hi, centre);
    EXPECT_DOUBLE_EQ(lo, previousHigh);
    EXPECT_NEAR(std::cos(lo) - std::cos(hi), 2.0 / N, 1e-12);
    EXPECT_NEAR(std::cos(centre), (std::cos(lo) + std::cos(hi)) / 2, 1e-12);
    previousHigh = hi;
  }
  EXPECT_NEAR(previousHigh, kPi, 1e-12);

  double lo, hi, centre;
  DSPhiCell(0, 12, lo, hi, centre);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(hi, kPi / 6, 1e-15);
  EXPECT_NEAR(centre, kPi / 12, 1e-15);
  DSPhiCell(11, 12, lo, hi, centre);
  EXPECT_NEAR(hi, 2 * kPi, 1e-12);
}

TEST(DualScatteringGeometry, IBMGeometryRunsHalfTheAzimuthsTwice) {
  const struct {
    int NumPhi;
    bool IBM;
    int First, Last;
    double Weight;
  } cases[] = {
      {36, true, 9, 26, 2}, {36, false, 0, 35, 1},
      {12, true, 3, 8, 2},  {10, true, 2, 6, 2},  // integer division of 900 and 2700 by 360
      {1, false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const TDSPhiRange r = DSPhiRange(c.NumPhi, c.IBM);
    EXPECT_EQ(r.First, c.First) << c.NumPhi;
    EXPECT_EQ(r.Last, c.Last) << c.NumPhi;
    EXPECT_EQ(r.Weight, c.Weight) << c.NumPhi;
  }
}

TEST(DualScatteringGeometry, DirectionsAlongTheSurfaceRunAtNearNormalIncidence) {
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2), 0.001);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2 + 0.0009), 0.001);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2 - 0.0009), 0.001);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(kPi / 2 + 0.0011), kPi / 2 - 0.0011);
  EXPECT_DOUBLE_EQ(DSSecondIncidence(0.3), kPi - 0.3);
}

class AverageCrSecTest : public ::testing::Test {
 protected:
  // A nucleus of the mean mass of natural gold.
  AverageCrSecTest() {
    Au.Z = 79;
    Au.M = 196.966569;
  }
  TElement Au;
  static constexpr int ZHe = 2;
  static constexpr double MHe = 4.0026032497;
};

TEST_F(AverageCrSecTest, CellBeyondTheCutOffAveragesRutherfordOverTheWholeCell) {
  // A small cell around the backward direction at normal incidence.
  const double psiLo = 20 * kDeg, psiHi = 21 * kDeg, phiLo = 1.0, phiHi = 1.1;
  double crsec = 0, omega = 0;
  AverageCrSec(Au, ZHe, MHe, TScreeningModel::None, 0.01, 0, psiLo, psiHi, phiLo, phiHi, 2000,
               crsec, omega);
  EXPECT_NEAR(omega, (std::cos(psiLo) - std::cos(psiHi)) * (phiHi - phiLo), 1e-15);
  // At normal incidence the scattering angle is pi - Psi in the whole cell.
  const double lo = Au.CrossSecRutherford(ZHe, MHe, 2000, kPi - psiLo, TScreeningModel::None);
  const double hi = Au.CrossSecRutherford(ZHe, MHe, 2000, kPi - psiHi, TScreeningModel::None);
  EXPECT_GT(crsec, std::min(lo, hi));
  EXPECT_LT(crsec, std::max(lo, hi));
}

TEST_F(AverageCrSecTest, OnlyPointsBeyondTheCutOffWithAKinematicFactorCount) {
  const double alpha = 40 * kDeg;
  const double psiLo = 100 * kDeg, psiHi = 140 * kDeg, phiLo = 0.5, phiHi = 2.0;
  std::vector<double> angles;
  for (int i = 0; i < 10; ++i) {
    const double c = std::cos(psiLo) + i * (std::cos(psiHi) - std::cos(psiLo)) / 9;
    for (int j = 0; j < 10; ++j)
      angles.push_back(Theta1(alpha, std::acos(c), phiLo + j * (phiHi - phiLo) / 9));
  }
  std::sort(angles.begin(), angles.end());
  const double cellOmega = std::fabs(std::cos(psiLo) - std::cos(psiHi)) * (phiHi - phiLo);

  double crsec = -1, omega = -1;
  // Every point beyond the cut-off.
  AverageCrSec(Au, ZHe, MHe, TScreeningModel::None, angles.front() / 2, alpha, psiLo, psiHi, phiLo,
               phiHi, 1500, crsec, omega);
  EXPECT_NEAR(omega, cellOmega, 1e-14);
  EXPECT_GT(crsec, 0);
  // Half of the points: half the solid angle.
  AverageCrSec(Au, ZHe, MHe, TScreeningModel::None, (angles[49] + angles[50]) / 2, alpha, psiLo,
               psiHi, phiLo, phiHi, 1500, crsec, omega);
  EXPECT_NEAR(omega, 0.5 * cellOmega, 1e-14);
  // A single point: its solid angle counts, but no mean cross-section.
  AverageCrSec(Au, ZHe, MHe, TScreeningModel::None, (angles[98] + angles[99]) / 2, alpha, psiLo,
               psiHi, phiLo, phiHi, 1500, crsec, omega);
  EXPECT_EQ(crsec, 0);
  EXPECT_NEAR(omega, 0.01 * cellOmega, 1e-15);
  // None.
  AverageCrSec(Au, ZHe, MHe, TScreeningModel::None, angles.back() + 0.01, alpha, psiLo, psiHi,
               phiLo, phiHi, 1500, crsec, omega);
  EXPECT_EQ(crsec, 0);
  EXPECT_EQ(omega, 0);

  // Oxygen cannot be scattered backwards by carbon: no kinematic factor.
  TElement C;
  C.Z = 6;
  C.M = 12.011;
  AverageCrSec(C, 8, 15.995, TScreeningModel::None, 0.01, 0, 5 * kDeg, 30 * kDeg, 0, 1, 1500, crsec,
               omega);
  EXPECT_EQ(crsec, 0);
  EXPECT_EQ(omega, 0);
}

TEST(DualScatteringObject, InitCopiesTheSampleAsMeanIsotopesWithRutherfordCrossSections) {
  TTarget sample;
  TLayer layer;
  TElement Au;
  Au.Z = 79;
  Au.M = 196.966569;
  Au.c = 1;
  {
    TIsotope a(79, 197), b(79, 195);
    a.c = 0.5;
    b.c = 0.5;
    ASSERT_TRUE(Au.AddIsotope(&a));
    ASSERT_TRUE(Au.AddIsotope(&b));
  }
  ASSERT_TRUE(layer.AddElement(&Au));
  layer.D = 500;
  ASSERT_TRUE(sample.AddLayer(&layer));

  TElement He;
  He.Z = 2;
  He.M = 4.0026032497;
  TDualScattering ds;
  EXPECT_EQ(ds.DSTarget->NumberOfLayers(), 0);
  ds.Init(He, &sample);
  ASSERT_EQ(ds.DSTarget->NumberOfLayers(), 1);
  EXPECT_EQ(ds.DSTarget->D, 500);
  const TElement& el = *ds.DSTarget->Layer[1]->Element[1];
  ASSERT_EQ(el.NumIsotopes, 1);
  EXPECT_NEAR(el.Isotope[1]->M(), 196, 1e-12);
  EXPECT_EQ(el.Isotope[1]->NumCrSecs, 1);
  EXPECT_EQ(ds.DSListOfCrSecs->NumberOfCrSecs, 1);
  // The sample itself keeps its isotopes.
  EXPECT_EQ(sample.Layer[1]->Element[1]->NumIsotopes, 2);

  TTarget* T = &sample;
  TListOfCrSecs list;
  TListOfCrSecs* L = &list;
  TDualScattering::SwapTarget(T, ds.DSTarget, L, ds.DSListOfCrSecs);
  EXPECT_EQ(ds.DSTarget, &sample);
  EXPECT_EQ(ds.DSListOfCrSecs, &list);
  EXPECT_EQ(T->Layer[1]->Element[1]->NumIsotopes, 1);
  TDualScattering::SwapTarget(T, ds.DSTarget, L, ds.DSListOfCrSecs);
  EXPECT_EQ(T, &sample);
  EXPECT_EQ(L, &list);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dual scattering in the run

namespace engine {

// A status panel that keeps every text it takes and calls back after each.
class CallbackPanel : public zorvik::platform::StatusPanel {
 public:
  void SetText(std::string_view Text) override {
    FHistory.emplace_back(Text);
    if (OnText) OnText();
  }
  std::string Text() const override { return FHistory.empty() ? std::string() : FHistory.back(); }
  const std::vector<std::string>& History() const { return FHistory; }
  void Clear() { FHistory.clear(); }
  std::function<void()> OnText;

 private:
  std::vector<std::string> FHistory;
};

class DualScatteringRun : public zorvik::test::SlabRunTest {
 protected:
  void SetUp() override {
    SlabRunTest::SetUp();
    Status->AuxiliaryPanel = &Cells;
  }
  void TearDown() override {
    Status->AuxiliaryPanel = nullptr;
    Status->StatusMinorPanel = nullptr;
    SlabRunTest::TearDown();
  }
  // Few, large cells: the second generation is coarse but quick.
  static void CoarseCells(int NumPsi, int NumPhi) {
    ::Setup->DS_PsiIntervals = NumPsi;
    ::Setup->DS_PhiIntervals = NumPhi;
  }
  // The dual-scattering contribution of the present model, as a spectrum.
  static TSpectrum Background() {
    TSpectrum ds;
    EXPECT_TRUE(Simulate->CalculateDSBackground(ds));
    return ds;
  }
  int CountLines(const std::string& Prefix) const {
    int n = 0;
    for (const std::string& line : LogLines())
      if (line.rfind(Prefix, 0) == 0) ++n;
    return n;
  }
  CallbackPanel Cells;  // one text per cell
};

// 2000 keV helium in a thick gold sample: ions that reach the detector after
// two scatterings lie below the gold edge, a small fraction of the single
// scattering just below it that grows with depth.
TEST_F(DualScatteringRun, ThickGoldHasASmallPositiveBackgroundBelowTheEdge) {
  AddLayer(*Target, 5000, {{79, 1}});
  ChooseRutherford();
  Calc->SetAutoStepWidth(IonMove_In, false);
  Calc->SetStepWidth(IonMove_In, 25);
  CoarseCells(4, 4);
  Run();
  const TSpectrum single(Spectrum);
  const TSpectrum ds = Background();
  for (int ch = 1000; ch <= 1800; ch += 50) {
    EXPECT_GT(ds.Get_Data(ch), 0) << ch;
    EXPECT_LT(ds.Get_Data(ch), (ch >= 1500 ? 0.02 : 0.1) * single.Get_Data(ch)) << ch;
  }
  EXPECT_GT(ds.Get_Data(1000) / single.Get_Data(1000),
            3 * ds.Get_Data(1700) / single.Get_Data(1700));
  for (int ch = 1900; ch <= 2000; ch += 10) EXPECT_LT(std::fabs(ds.Get_Data(ch)), 1) << ch;
  // The background calculation leaves its settings and no spectra behind;
  // the program's model is the run's model, unchanged.
  EXPECT_FALSE(Simulate->RunCalc()->DualScattering);
  EXPECT_FALSE(Simulate->RunCalc()->ElementSpectrum);
  EXPECT_FALSE(Simulate->RunCalc()->IsotopeSpectrum);
  EXPECT_EQ(Spectrum, nullptr);
  EXPECT_EQ(Simulate->RunSetup()->NdO, 1e12);
  EXPECT_EQ(::Setup->NdO, 1e12);
}

TEST_F(DualScatteringRun, TheBackgroundIsTheRunWithDualScatteringMinusTheRunWithout) {
  AddLayer(*Target, 500, {{79, 1}});
  ChooseRutherford();
  CoarseCells(2, 4);
  Calc->DualScattering = true;
  Run();
  const TSpectrum with(Spectrum);
  EXPECT_EQ(::Setup->NdO, 1e12) << "the cells' share of the beam is given back";
  EXPECT_EQ(Simulate->Workspace().DualScattering, nullptr);
  Calc->DualScattering = false;
  Run();
  const TSpectrum without(Spectrum);
  const TSpectrum ds = Background();
  ASSERT_GT(ds.Sum(), 0);
  EXPECT_LT(ds.Sum(), 0.1 * without.Sum());
  for (int ch = 0; ch <= std::max(with.HighChannel(), ds.HighChannel()); ++ch)
    ASSERT_EQ(ds.Get_Data(ch), with.Get_Data(ch) - without.Get_Data(ch)) << ch;
}

// One slab of a thin gold film in IBM geometry: with 36 azimuth cells only
// the half 90..270 degrees is computed, each cell twice, and the result is
// that of all 36 cells in a geometry just off IBM. The middle one of three
// polar cells runs parallel to the surface, and so at 0.001 rad incidence.
TEST_F(DualScatteringRun, IBMGeometryComputesHalfTheAzimuthCellsTwice) {
  AddLayer(*Target, 10, {{79, 1}});
  ChooseRutherford();
  CoarseCells(3, 36);
  Calc->LogFile = true;
  Calc->DualScattering = true;
  ASSERT_TRUE(::Setup->IsIBMGeometry());
  Run();
  std::vector<std::string> expected;
  for (const char* psi : {"48", "90", "132"})
    for (int phi = 95; phi <= 265; phi += 10)
      expected.push_back(std::string("Dual scattering: Altitude ") + psi + "\u00B0    Azimuth " +
                         std::to_string(phi) + "\u00B0");
  EXPECT_EQ(Cells.History(), expected);

  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(CountLines("Dual scattering: Cut-off angle " + LogFixed(20, 10)), 1);
  EXPECT_EQ(CountLines("Dual scattering: IBM geometry detected"), 1);
  const int secondRuns = CountLines("Generation: 2");
  EXPECT_GT(secondRuns, 18);
  EXPECT_EQ(CountLines("Dual scattering: Phi, Psi : "), secondRuns);
  EXPECT_EQ(CountLines("Dual scattering: Number of counts "), secondRuns);
  EXPECT_GT(CountLines("Alpha, Beta, Theta, Phi, PhiAlphaBeta [deg]:      0.057 "), 0);
  EXPECT_EQ(CountLines("--------- Start dual scattering calculation ---------"), 1);

  Calc->LogFile = false;
  const double ibm = Background().Sum();
  ASSERT_GT(ibm, 0);
  ::Setup->SetBeta(15.5 * kDeg);
  ASSERT_FALSE(::Setup->IsIBMGeometry());
  Cells.Clear();
  const double general = Background().Sum();
  EXPECT_EQ(Cells.History().size(), 3 * 36u) << "every azimuth, in the run with dual scattering";
  EXPECT_NEAR(ibm, general, 0.03 * general);
}

// An abort seen at a cell ends the dual scattering of the slab, a failure
// inside a second-generation run propagates; either way the second-generation
// sample and cross-sections give way to the run's own, and the settings,
// the setup and the window come back.
TEST_F(DualScatteringRun, AnAbortOrAFailurePutsTheModelBack) {
  AddLayer(*Target, 10, {{79, 1}});
  AddLayer(*Window, 10, {{6, 1}});
  ChooseRutherford();
  CoarseCells(2, 4);
  Calc->DualScattering = true;
  Calc->GeometricalStraggling = true;
  Calc->StragglingShape = TStragglingShape::AsymmetricGaussian;
  Calc->AccuracyCrSecStragg = 2;
  Calc->Accuracy = 0;
  Calc->SetStepWidth(IonMove_In, 7);
  TTarget* const sample = Target;
  TListOfCrSecs* const crossSections = ListOfCrSecs;
  const double alpha = ::Setup->Alpha(), beta = ::Setup->Beta(), theta = ::Setup->Theta(),
               phi = ::Setup->Phi(), E0 = ::Setup->E0;
  const auto modelIsBack = [&](const char* what) {
    EXPECT_EQ(Target, sample) << what;
    EXPECT_EQ(ListOfCrSecs, crossSections) << what;
    EXPECT_EQ(Target->Layer[1]->Element[1]->NumIsotopes, 1) << what << ": gold has one isotope";
    EXPECT_EQ(Simulate->Workspace().NumberOfScatters, 1) << what;
    EXPECT_EQ(Simulate->Workspace().DualScattering, nullptr) << what;
    EXPECT_EQ(::Setup->Alpha(), alpha) << what;
    EXPECT_EQ(::Setup->Beta(), beta) << what;
    EXPECT_EQ(::Setup->Theta(), theta) << what;
    EXPECT_EQ(::Setup->Phi(), phi) << what;
    EXPECT_EQ(::Setup->E0, E0) << what;
    EXPECT_EQ(::Setup->NdO, 1e12) << what;
    EXPECT_TRUE(Calc->DualScattering) << what;
    EXPECT_TRUE(Calc->GeometricalStraggling) << what;
    EXPECT_EQ(Calc->StragglingShape, TStragglingShape::AsymmetricGaussian) << what;
    EXPECT_EQ(Calc->AccuracyCrSecStragg, 2) << what;
    EXPECT_EQ(Calc->Accuracy, 0) << what;
    EXPECT_EQ(Calc->GetStepWidth(IonMove_In), 7) << what;
    EXPECT_TRUE(Calc->ElementSpectrum) << what;
    ASSERT_EQ(Window->NumberOfLayers(), 1) << what;
    EXPECT_EQ(Window->D, 10) << what;
  };

  Cells.OnText = [&] {
    if (Cells.History().size() == 2) Status->AbortCalculation = true;
  };
  Run();
  EXPECT_TRUE(Simulate->Workspace().SimulationAborted);
  EXPECT_EQ(Cells.History().size(), 2u);
  EXPECT_GT(Spectrum->Sum(), 0) << "the single scattering of the slab stays";
  modelIsBack("abort");

  // The log can no longer be opened once the first cell is shown: the
  // second-generation run fails at its first line.
  Calc->LogFile = true;
  Cells.Clear();
  Cells.OnText = [&] { Path->LogFilePath = Folder.Dir() + "no-such-folder/"; };
  EXPECT_THROW(Run(), std::ios_base::failure);
  EXPECT_EQ(Cells.History().size(), 1u);
  modelIsBack("failure");
}

// A slab whose incident ion ends below the cut-off, or a beam without
// particles, adds nothing and shows no cell; a slab above it takes the
// cells' ions out of the beam of the primary run.
TEST_F(DualScatteringRun, ASlabBelowTheCutOffOrWithoutParticlesAddsNothing) {
  AddLayer(*Target, 10, {{79, 1}});
  ChooseRutherford();
  ASSERT_TRUE(Target->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
  CoarseCells(2, 4);
  Simulate->CreateSpectrum(0, TElementZList());
  const struct {
    const char* what;
    double E1, NdO, NdOAfter;
  } cases[] = {
      {"ion below the cut-off at the back", 9, 1e12, 1e12},
      {"no particles", 1990, 0, 0},
      {"negative particles*sr", 1990, -5, 0},
  };
  ASSERT_EQ(Calc->EMin, 10);
  for (const auto& c : cases) {
    ::Setup->NdO = c.NdO;
    Simulate->CalculateDualScattering(1, 1, 0, 10, 2000, c.E1, 1, 1);
    EXPECT_EQ(Spectrum->Sum(), 0) << c.what;
    EXPECT_TRUE(Cells.History().empty()) << c.what;
    EXPECT_EQ(Simulate->RunSetup()->NdO, c.NdOAfter) << c.what;
    EXPECT_EQ(::Setup->NdO, c.NdO) << c.what;
  }
  ::Setup->NdO = 1e12;
  Simulate->CalculateDualScattering(1, 1, 0, 10, 2000, 1990, 1, 1);
  EXPECT_GT(Spectrum->Sum(), 0);
  EXPECT_EQ(Cells.History().size(), 4u);
  EXPECT_LT(Simulate->RunSetup()->NdO, 1e12);
  EXPECT_GT(Simulate->RunSetup()->NdO, 0.99e12);
  EXPECT_EQ(::Setup->NdO, 1e12);
  EXPECT_EQ(Simulate->Workspace().NumberOfScatters, 1);
  Simulate->FreeDualScattering();
  Simulate->DoneSpectrum();
}

// Rough samples with the fast background: the background of the smooth
// sample is computed once and added to the rough sample without dual
// scattering.
TEST_F(DualScatteringRun, ARoughSampleGetsTheBackgroundOfTheSmoothOne) {
  AddLayer(*Target, 500, {{79, 1}});
  ChooseRutherford();
  CoarseCells(2, 4);
  // The layer objects are those of the restored copy afterwards.
  const auto film = [] { return Target->Layer[1].get(); };
  film()->LayerRoughness.RoughnessType = RoughnessGamma;
  film()->s2 = 100 * 100;
  Calc->NumDVariation = 5;
  Calc->DualScattering = true;
  ASSERT_EQ(Calc->DualScatteringRoughness, TDualScatteringRoughness::Fast);
  Run();
  ASSERT_NE(DSBackground, nullptr);
  EXPECT_EQ(DSBackground->Name, "Dual scattering");
  const TSpectrum total(Spectrum), background(DSBackground);
  EXPECT_TRUE(Calc->DualScattering);
  EXPECT_EQ(film()->LayerRoughness.RoughnessType, RoughnessGamma);
  EXPECT_EQ(film()->s2, 100 * 100);
  EXPECT_TRUE(Calc->ElementSpectrum);

  Calc->DualScattering = false;
  Run();
  EXPECT_EQ(DSBackground, nullptr);
  const TSpectrum rough(Spectrum);
  ASSERT_GT(background.Sum(), 0);
  EXPECT_LT(background.Sum(), 0.1 * rough.Sum());
  for (int ch = 0; ch <= total.HighChannel(); ++ch)
    ASSERT_EQ(total.Get_Data(ch), rough.Get_Data(ch) + background.Get_Data(ch)) << ch;

  // A failure in the background's runs puts the sample and settings back.
  Calc->DualScattering = true;
  Calc->LogFile = true;
  CallbackPanel progress;
  progress.OnText = [&] { Path->LogFilePath = Folder.Dir() + "no-such-folder/"; };
  Status->StatusMinorPanel = &progress;
  EXPECT_THROW(Run(), std::ios_base::failure);
  EXPECT_EQ(film()->LayerRoughness.RoughnessType, RoughnessGamma);
  EXPECT_EQ(film()->s2, 100 * 100);
  EXPECT_TRUE(Calc->DualScattering);
  EXPECT_TRUE(Calc->ElementSpectrum);
  EXPECT_EQ(Simulate->Workspace().DualScattering, nullptr);
}

// The fast background holds the second-generation counts only: the beam
// that the cells take out of the primary run belongs to the smooth sample's
// single scattering, and subtracted from the rough sample's it left the
// total below zero at the edges.
TEST_F(DualScatteringRun, TheFastBackgroundOfARoughSampleIsNeverNegative) {
  struct {
    const char* what;
    double s2;
    TSubstrateRoughness substrate;
  } const cases[] = {{"rough layer", 150 * 150, TSubstrateRoughness::None},
                     {"rough substrate", 0, TSubstrateRoughness::Gaussian}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Target->DeleteAllLayers();
    AddLayer(*Target, 500, {{79, 1}});
    AddLayer(*Target, 3000, {{14, 1}});
    ChooseRutherford();
    CoarseCells(2, 4);
    if (c.s2 > 0) {
      Target->Layer[1]->LayerRoughness.RoughnessType = RoughnessGamma;
      Target->Layer[1]->s2 = c.s2;
    }
    Target->SubstrateRoughness = c.substrate;
    Target->RoughnessFWHM = 20 * kDeg;
    Calc->NumDVariation = 5;
    Calc->NumAlphaVariation = 4;
    Calc->DualScattering = true;
    Run();
    ASSERT_NE(DSBackground, nullptr);
    ASSERT_GT(DSBackground->Sum(), 0);
    for (int ch = 0; ch <= Spectrum->HighChannel(); ++ch) {
      ASSERT_GE(Spectrum->Get_Data(ch), 0) << ch;
      ASSERT_GE(DSBackground->Get_Data(ch), 0) << ch;
    }
  }
}

TEST_F(DualScatteringRun, NoFastBackgroundForASmoothSampleOrWithoutDualScattering) {
  AddLayer(*Target, 500, {{79, 1}});
  ChooseRutherford();
  Simulate->CreateSpectrum(0, TElementZList());
  DSBackground = new TSpectrum("kept");
  DSBackground->Set_Data(10, 3);
  TSpectrum* const kept = DSBackground;
  Calc->DualScattering = true;
  EXPECT_FALSE(Simulate->CalculateDSBackgroundRough());
  Calc->DualScattering = false;
  Target->SubstrateRoughness = TSubstrateRoughness::Lorentz;
  EXPECT_FALSE(Simulate->CalculateDSBackgroundRough());
  EXPECT_EQ(DSBackground, kept);
  EXPECT_EQ(DSBackground->Get_Data(10), 3);
  EXPECT_EQ(Spectrum->Sum(), 0);
  Simulate->DoneSpectrum();
}

}  // namespace engine
