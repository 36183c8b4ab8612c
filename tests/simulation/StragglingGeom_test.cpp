#include "simulation/StragglingGeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "physics/nuclear/CrossSec.h"
#include "simulation/GeoMSStraggling.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "tests/simulation/SimulationTestSupport.h"

namespace {

// The program's model as the straggling model.
TStragglingModel ProgramStragglingModel() { return {*::Setup, *::Calc, *::Target, *::TargetOut}; }

using zorvik::test::kDeg;
using zorvik::test::kMHe;

constexpr double kFWHMToSigma = 0.424660900146;
constexpr double kHWHMToSigma = 0.849321800292;

TEST(StragglingWidths, NegativeWidthsAreNormalised) {
  const struct {
    double slow, sup, expSlow, expSup;
  } cases[] = {
      {2, 3, 2, 3},    // nothing to do
      {-2, -3, 3, 2},  // both negative: sides exchanged
      {-3, 4, 0, 5},   // one-sided above
      {3, -4, 5, 0},   // one-sided below
      {0, 0, 0, 0},    //
      {0, -2, 2, 0},   // a zero counts as either sign
  };
  for (const auto& c : cases) {
    TaGauss G;
    G.SetEqual(7, c.slow, c.sup);
    NormaliseWidths(G);
    EXPECT_DOUBLE_EQ(G.slow, c.expSlow) << c.slow << " " << c.sup;
    EXPECT_DOUBLE_EQ(G.sup, c.expSup) << c.slow << " " << c.sup;
    EXPECT_EQ(G.E0, 7);
  }
}

TEST(StragglingWidths, SignFollowsTheLargerPartAndNearCancellationAverages) {
  const struct {
    double dA, dE, wp, wm, expWp, expWm;
  } cases[] = {
      {3, 1, 2, 4, 2, 4},         // same signs, positive
      {-3, -1, 2, 4, -2, -4},     // same signs, negative
      {-3, 0, 2, 4, -2, -4},      // the angular part leads
      {1, -3, 2, 4, -2, -4},      // the energy part leads
      {2, -2, 2, 4, -3, -3},      // exact cancellation: the average, the energy part's sign
      {-2, 2, 2, 4, 3, 3},        //
      {2, -1, 2, 4, 2, 4},        // sum at a third of the magnitudes: no mixing
      {9, -7, 2, 4, 2.5, 3.5},    // sum at 1/8 of the magnitudes: L = 3/4
      {-9, 7, 2, 4, -2.5, -3.5},  //
      {-7, 9, 2, 4, 2.5, 3.5},    //
  };
  for (const auto& c : cases) {
    double wp = c.wp, wm = c.wm;
    CombineMSWidths(c.dA, c.dE, wp, wm);
    EXPECT_NEAR(wp, c.expWp, 1e-12) << c.dA << " " << c.dE;
    EXPECT_NEAR(wm, c.expWm, 1e-12) << c.dA << " " << c.dE;
  }
}

// Helium in silicon with a constant stopping of 0.5 keV per 1e15 atoms/cm^2:
// a particle of energy E at depth x leaves along the exit angle beta with
// E - 0.5 x / cos(beta), so every exit energy is known in closed form.
class StragglingGeomTest : public zorvik::test::SimulationTest {
 protected:
  static constexpr double S = 0.5;

  void SetUp() override {
    SimulationTest::SetUp();
    UseTableStopping();
    WriteStoppingTable(2, 4, 14, {{1, S}, {5000, S}});
    Target->DeleteAllLayers();
    AddLayer(*Target, 4000, {{14, 1}});
    Target->AddRBSRutherford(2, kMHe, TCrSecKind::RBS, *ListOfCrSecs);
    ASSERT_TRUE(Target->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
    Calc->MSModel = TMSModel::Szilagyi;
  }

  double K(double Theta) const {
    return Target->Layer[1]->Element[1]->Isotope[1]->K_Projectile1(kMHe, Theta);
  }
  // Exit energy of a backscattering at depth x of an ion of energy E.
  static double Exit(double KE, double x, double Beta) { return KE - S * x / std::cos(Beta); }

  static TIonState Incident(double x, double E) {
    TIonState ion(2, kMHe);
    ion.x = x;
    ion.EInitial = E;
    ion.ElStraggling.SetDelta(E);
    return ion;
  }

  // The product at the surface with the angular spread A of its way out.
  static TIonState Outgoing(double A) {
    TIonState out(2, kMHe);
    out.MSStraggling.AngleMS = A;
    out.MSStraggling.Tau_eff = 2;
    return out;
  }
  // Scattering angles of exit directions turned by +-A/2 in the scattering plane.
  static std::pair<double, double> ExitShiftedAngles(double A) {
    const double theta = ::Setup->Theta();
    return {theta + ::Setup->DeltaThetaDeltaBetaParallel(A / 2),
            theta + ::Setup->DeltaThetaDeltaBetaParallel(-A / 2)};
  }

  static bool IsDelta(const TaGauss& G) { return G.E0 == 0 && G.slow == 0 && G.sup == 0; }

  TStragglingModel Model() const { return {*::Setup, *Calc, *Target, *TargetOut}; }
};

TEST_F(StragglingGeomTest, GeometricalSpreadFollowsTheShiftedExitAndScatteringAngles) {
  // IBM geometry (the program's defaults): beam spot and aperture spread
  // the exit angle in the width direction only.
  ::Setup->DetectorGeometry.BeamWidth = 2;
  ::Setup->DetectorGeometry.ApertureWidth = 6;
  ::Setup->DetectorGeometry.Distance = 40;
  ASSERT_EQ(::Setup->Geometry(), Geometry_IBM1);
  const double x = 500, E = 1700;
  const double beta = ::Setup->Beta(), theta = ::Setup->Theta();
  const double w = ::Setup->DeltaBetaWidth() * kFWHMToSigma;
  ASSERT_GT(w, 0.01);
  const double dBeta = ::Setup->BetaDerivBetaWidth() * w;
  const double dTheta = ::Setup->ThetaDerivBetaWidth() * w;
  const double Enom = Exit(K(theta) * E, x, beta);
  const double Ep = Exit(K(theta + dTheta) * E, x, beta + dBeta);
  const double Em = Exit(K(theta - dTheta) * E, x, beta - dBeta);
  // The path length grows faster than linearly with the exit angle.
  ASSERT_GT(std::fabs((Ep + Em) / 2 - Enom), 0.01);

  for (const int shape : {0, 1}) {
    Calc->StragglingShape = static_cast<TStragglingShape>(shape);
    TaGauss G;
    StragglingGeometrical(ProgramStragglingModel(), 1, 1, 1, 1, Incident(x, E), G);
    const double half = std::fabs(Ep - Em) / 2;
    if (shape == 0) {
      EXPECT_EQ(G.E0, 0);
      EXPECT_NEAR(G.slow, half, 1e-6);
      EXPECT_NEAR(G.sup, half, 1e-6);
    } else {
      EXPECT_NEAR(G.E0, (Ep + Em) / 2 - Enom, 1e-6);
      EXPECT_NEAR(G.slow, half, 1e-6);
      EXPECT_NEAR(G.sup, half, 1e-6);
    }
  }
}

TEST_F(StragglingGeomTest, CornellGeometrySpreadsInTheHeightDirection) {
  ::Setup->SetAlpha(30 * kDeg);
  ::Setup->SetTheta(160 * kDeg);
  ::Setup->SetBeta(std::acos(-std::cos(160 * kDeg) * std::cos(30 * kDeg)));
  ASSERT_EQ(::Setup->Geometry(), Geometry_Cornell);
  ::Setup->DetectorGeometry.BeamHeight = 1;
  ::Setup->DetectorGeometry.ApertureHeight = 4;
  ::Setup->DetectorGeometry.Distance = 50;
  ASSERT_EQ(::Setup->DeltaBetaWidth(), 0);
  const double x = 300, E = 1800;
  const double beta = ::Setup->Beta(), theta = ::Setup->Theta();
  const double w = ::Setup->DeltaBetaHeight() * kFWHMToSigma;
  const double dBeta = ::Setup->BetaDerivBetaHeight() * w;
  const double dTheta = ::Setup->ThetaDerivBetaHeight() * w;
  const double Ep = Exit(K(theta + dTheta) * E, x, beta + dBeta);
  const double Em = Exit(K(theta - dTheta) * E, x, beta - dBeta);

  Calc->StragglingShape = TStragglingShape::Gaussian;
  TaGauss G;
  StragglingGeometrical(ProgramStragglingModel(), 1, 1, 1, 1, Incident(x, E), G);
  EXPECT_GT(G.slow, 0.1);
  EXPECT_NEAR(G.slow, std::fabs(Ep - Em) / 2, 1e-6);
}

TEST_F(StragglingGeomTest, NoGeometricalSpreadWithoutAnAngularSpread) {
  const struct {
    const char* what;
    double distance, alpha;
  } cases[] = {
      {"detector closer than 0.001 mm", 0.0009, 0},
      {"incidence within 0.1 degree of 90 degrees", 50, 89.95 * kDeg},
  };
  for (const auto& c : cases) {
    ::Setup->SetAlpha(c.alpha);
    ::Setup->SetBeta(15 * kDeg);
    ::Setup->SetTheta(165 * kDeg);
    ::Setup->DetectorGeometry.BeamWidth = 2;
    ::Setup->DetectorGeometry.ApertureWidth = 6;
    ::Setup->DetectorGeometry.Distance = c.distance;
    for (const int shape : {0, 1, 2}) {
      Calc->StragglingShape = static_cast<TStragglingShape>(shape);
      TaGauss G;
      G.SetEqual(1, 2, 3);
      StragglingGeometrical(ProgramStragglingModel(), 1, 1, 1, 1, Incident(200, 1900), G);
      EXPECT_TRUE(IsDelta(G)) << c.what << ", shape " << shape;
    }
  }
  // An unknown shape gives a delta even with a spread.
  ::Setup->SetAlpha(0);
  ::Setup->DetectorGeometry.Distance = 50;
  Calc->StragglingShape = static_cast<TStragglingShape>(2);
  TaGauss G;
  StragglingGeometrical(ProgramStragglingModel(), 1, 1, 1, 1, Incident(200, 1900), G);
  EXPECT_TRUE(IsDelta(G));
}

TEST_F(StragglingGeomTest, TinyMultipleScatteringAnglesGiveDeltas) {
  TIonState in = Incident(200, 1900);
  in.MSStraggling.AngleMS = 1e-7;
  in.MSStraggling.Tau_eff = 1;
  in.MSStraggling.EPara.SetEqual(0, 5000, 5000);  // would reach below zero
  TIonState out(in);
  for (const int shape : {0, 1}) {
    Calc->StragglingShape = static_cast<TStragglingShape>(shape);
    TaGauss Gin, Gout;
    Gin.SetEqual(1, 2, 3);
    Gout.SetEqual(1, 2, 3);
    bool below = false;
    StragglingMSIn(ProgramStragglingModel(), 1, 1, 1, 1, in, ::Setup->cosBeta, Gin, below);
    StragglingMSOut(ProgramStragglingModel(), 1, 1, 1, 1, in, out, ::Setup->cosBeta, Gout, below);
    EXPECT_TRUE(IsDelta(Gin));
    EXPECT_TRUE(IsDelta(Gout));
    EXPECT_FALSE(below);
  }
}

TEST_F(StragglingGeomTest, MultipleScatteringOnTheWayInShiftsTheScatteringAngle) {
  // Only the angular part: the energy spread of the multiple scattering is a delta.
  const double x = 400, E = 1800, A = 0.05;
  TIonState in = Incident(x, E);
  in.MSStraggling.AngleMS = A;
  in.MSStraggling.Tau_eff = 2;
  const double theta = ::Setup->Theta(), beta = ::Setup->Beta();
  const double tp = theta + ::Setup->DeltaThetaDeltaAlphaParallel(A / 2);
  const double tm = theta + ::Setup->DeltaThetaDeltaAlphaParallel(-A / 2);
  // With constant stopping the exit energies move by the shifts at the depth.
  const double hp = std::fabs(K(tp) - K(theta)) * E * kHWHMToSigma;
  const double hm = std::fabs(K(theta) - K(tm)) * E * kHWHMToSigma;
  ASSERT_GT(hp + hm, 1);
  // Across the scattering plane the angle changes in second order only.
  const double tq = theta + ::Setup->DeltaThetaDeltaAlphaPerpendicular(A / 2);
  ASSERT_LT(std::fabs(tq - theta), 0.1 * std::fabs(tp - theta));

  Calc->StragglingShape = TStragglingShape::AsymmetricGaussian;
  TaGauss par;
  bool below = false;
  StragglingMSIn(ProgramStragglingModel(), 1, 1, 1, 1, in, std::cos(beta), par, below);
  EXPECT_FALSE(below);
  // The perpendicular part adds little: the widths are those of the plane.
  EXPECT_NEAR(par.slow + par.sup, hp + hm, 0.05 * (hp + hm));

  // The symmetric shape takes the mean of the two widths.
  Calc->StragglingShape = TStragglingShape::Gaussian;
  TaGauss sym;
  StragglingMSIn(ProgramStragglingModel(), 1, 1, 1, 1, in, std::cos(beta), sym, below);
  EXPECT_NEAR(sym.slow, sym.sup, 1e-12);
  EXPECT_NEAR(2 * sym.slow, hp + hm, 0.05 * (hp + hm));
}

TEST_F(StragglingGeomTest, MultipleScatteringOnTheWayOutShiftsTheExitAngle) {
  const double x = 400, E = 1800, A = 0.05;
  const TIonState in = Incident(x, E);
  TIonState out = Outgoing(A);
  const double theta = ::Setup->Theta(), beta = ::Setup->Beta();
  const auto [tp, tm] = ExitShiftedAngles(A);
  // wp and wm are twice the exit-energy shifts; a width is wm or wp as FWHM.
  const double wp = 2 * std::fabs(K(tp) - K(theta)) * E;
  const double wm = 2 * std::fabs(K(theta) - K(tm)) * E;

  Calc->StragglingShape = TStragglingShape::AsymmetricGaussian;
  TaGauss G;
  bool below = false;
  StragglingMSOut(ProgramStragglingModel(), 1, 1, 1, 1, in, out, std::cos(beta), G, below);
  EXPECT_FALSE(below);
  EXPECT_NEAR(G.slow + G.sup, (wp + wm) * kFWHMToSigma, 0.05 * (wp + wm) * kFWHMToSigma);
  Calc->StragglingShape = TStragglingShape::Gaussian;
  StragglingMSOut(ProgramStragglingModel(), 1, 1, 1, 1, in, out, std::cos(beta), G, below);
  EXPECT_NEAR(G.slow, G.sup, 1e-12);
  EXPECT_NEAR(2 * G.slow, (wp + wm) * kFWHMToSigma, 0.05 * (wp + wm) * kFWHMToSigma);

  // An energy spread wider than the energy reaches below zero.
  out.MSStraggling.EPara.SetEqual(0, 1000, 1000);
  below = false;
  Calc->StragglingShape = TStragglingShape::AsymmetricGaussian;
  StragglingMSOut(ProgramStragglingModel(), 1, 1, 1, 1, in, out, std::cos(beta), G, below);
  EXPECT_TRUE(below);
}

TEST_F(StragglingGeomTest, ATrajectoryThatStopsIsMirroredAroundTheNominalExit) {
  // A large angular spread and a cut-off just below the nominal exit energy:
  // the trajectory of lower energy stops inside the sample.
  const double E = 1800, A = 0.4;
  const TIonState out = Outgoing(A);
  const double theta = ::Setup->Theta(), beta = ::Setup->Beta();
  const auto [tp, tm] = ExitShiftedAngles(A);
  const double Khigh = std::max(K(tp), K(tm)), Klow = std::min(K(tp), K(tm));
  ASSERT_LT(Klow, K(theta));
  const double x = 1000;
  const double Enom = Exit(K(theta) * E, x, beta);
  const double Ehigh = Exit(Khigh * E, x, beta);
  Calc->EMin = Enom - 0.2 * (K(theta) - Klow) * E;  // the lower one stops
  ASSERT_GT(Exit(Klow * E, x, beta), 0) << "stops at the cut-off, not by its energy";

  Calc->StragglingShape = TStragglingShape::AsymmetricGaussian;
  TaGauss G;
  bool below = false;
  StragglingMSOut(ProgramStragglingModel(), 1, 1, 1, 1, Incident(x, E), out, std::cos(beta), G,
                  below);
  EXPECT_TRUE(std::isfinite(G.slow) && std::isfinite(G.sup));
  // Both widths come from the trajectory that leaves.
  const double width = 2 * (Ehigh - Enom) * kFWHMToSigma;
  EXPECT_LT(G.slow + G.sup, 3 * width);
  EXPECT_GT(G.slow + G.sup, width);
}

TEST_F(StragglingGeomTest, MultipleScatteringWithoutAModelIsRefused) {
  Calc->MSModel = TMSModel::Unknown;
  TIonState in = Incident(200, 1900);
  in.MSStraggling.AngleMS = 0.01;
  TaGauss G;
  bool below = false;
  for (const bool way_in : {true, false}) {
    Boxes.Clear();
    std::string failure;
    try {
      if (way_in)
        StragglingMSIn(ProgramStragglingModel(), 1, 1, 1, 1, in, ::Setup->cosBeta, G, below);
      else
        StragglingMSOut(ProgramStragglingModel(), 1, 1, 1, 1, in, in, ::Setup->cosBeta, G, below);
    } catch (const EMathError& e) {
      failure = e.what();
    }
    EXPECT_NE(failure.find("without a multiple scattering model"), std::string::npos);
    EXPECT_TRUE(BoxTitles().empty()) << "the straggling itself shows no box";
  }
  // A run refuses it before it starts: the program's run through its hooks
  // with the box, an engine of its own model without one.
  Calc->MultipleScattering = true;
  for (const bool program : {true, false}) {
    Boxes.Clear();
    std::string failure;
    TSimulate own(ProgramModel());
    try {
      (program ? *Simulate : own).RunSpectrum();
    } catch (const EMathError& e) {
      failure = e.what();
    }
    EXPECT_NE(failure.find("without a multiple scattering model"), std::string::npos) << program;
    EXPECT_EQ(BoxTitles(), program ? std::vector<std::string>{"Invalid multiple scattering model"}
                                   : std::vector<std::string>{})
        << program;
  }
}

}  // namespace
