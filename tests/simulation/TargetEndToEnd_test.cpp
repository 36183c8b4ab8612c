// First check of the physics core end to end, with the installed data and
// the default calculation settings: 2000 keV helium-4 enters silicon at
// normal incidence, is stepped to 100e15 atoms/cm^2, backscattered at 28Si
// through 165 degrees and carried out to the surface.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "simulation/Startup.h"
#include "tests/common/TestEnvironment.h"

namespace {

constexpr double Pi = 3.141592653589793;

// The installed data, with a stopping folder of the test that holds the
// installed stopping data but no generated Ziegler-Biersack table, so that
// the run generates the one it needs.
class TargetEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    SimulationStartup();
    MessageDlgX->ShowMessage = false;
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(Path->StopDataPath))
      if (entry.is_regular_file() && entry.path().filename().string().rfind("ZB_", 0) != 0)
        fs::copy_file(entry.path(), Stop.Path() / entry.path().filename());
    Path->StopDataPath = Stop.Dir();
  }
  void TearDown() override { SimulationShutdown(); }

  zorvik::test::TTestFolder Stop{"stop"};
};

// Energy after the path length s from E0 along dE/ds = -S(E), by classical
// Runge-Kutta steps of 0.01e15 atoms/cm^2.
double Integrate(const std::function<double(double)>& S, double E0, double s) {
  const int n = static_cast<int>(std::ceil(s / 0.01));
  const double h = s / n;
  double E = E0;
  for (int i = 0; i < n; ++i) {
    const double k1 = -S(E);
    const double k2 = -S(E + 0.5 * h * k1);
    const double k3 = -S(E + 0.5 * h * k2);
    const double k4 = -S(E + h * k3);
    E += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  return E;
}

TEST_F(TargetEndToEnd, BackscatteredHeliumLeavesSiliconWithTheIntegratedEnergy) {
  const TCalc calc;
  ASSERT_EQ(calc.ElectronicStoppingModel, TElectronicStoppingModel::ZieglerBiersack)
      << "generated Ziegler-Biersack tables";
  ASSERT_EQ(calc.ElectronicStragglingModel, TElectronicStragglingModel::Chu) << "Chu straggling";
  ASSERT_TRUE(calc.Straggling);
  const double MHe = ListOfElements->IsotopeM(2, 4);
  ASSERT_GT(MHe, 4.0);

  TTarget target;
  {
    TLayer si;
    TElement e(14, true);
    e.c = 1;
    ASSERT_TRUE(si.AddElement(&e));
    si.D = 1e6;
    ASSERT_TRUE(target.AddLayer(&si));
  }
  TListOfCrSecs crsecs;
  target.AddRBSRutherford(2, MHe, TCrSecKind::RBS, crsecs);
  ASSERT_TRUE(target.Init(crsecs, *ListOfStops, *ListOfStraggs, calc))
      << MessageDlgX->GetLastMessage();
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  EXPECT_TRUE(std::filesystem::exists(Stop.Path() / ZBStoppingFileName(2, MHe, 14)));
  const TElement& si = *target.Layer[1]->Element[1];
  ASSERT_EQ(std::nearbyint(si.Isotope[1]->M()), 28);
  ASSERT_GE(si.Isotope[1]->NumCrSecs, 1);

  TIonState ion(2, MHe);
  ion.EInitial = 2000;
  ion.ElStraggling.SetDelta(2000);
  target.Layer[1]->MoveIon(ion, 100, -1, IonMove_In, calc, false);
  ASSERT_EQ(ion.x, 100);

  const double theta = 165 * Pi / 180;
  const double cosOut = std::cos(Pi - theta);
  target.Scatter(1, 1, 1, 1, ion, theta);
  target.EnergyAtSurface(ion, cosOut, calc, false);
  EXPECT_EQ(ion.x, 0);

  // The same stopping integrated independently: in along the normal,
  // elastic scattering, out along the exit path.
  const auto S = [&](double E) { return target.Stopping(50, 2, MHe, E, calc); };
  const double Ein = Integrate(S, 2000, 100);
  const double K = si.Isotope[1]->K_Projectile1(MHe, theta);
  const double Eout = Integrate(S, K * Ein, 100 / cosOut);
  // About 49 eV per 1e15 atoms/cm^2 near 2 MeV: some 5 keV lost on the
  // way in and 6 keV on the longer, slower way out.
  EXPECT_NEAR(2000 - Ein, 4.9, 0.5);
  EXPECT_NEAR(K * Ein - Eout, 6.3, 0.7);
  EXPECT_NEAR(ion.EMean(), Eout, 1e-3 * Eout);
  // The whole loss, not only the energy, agrees to 1e-3.
  EXPECT_NEAR(K * 2000 - ion.EMean(), K * 2000 - Eout, 1e-3 * (K * 2000 - Eout));
  EXPECT_GT(ion.FWHM(), 0);
  EXPECT_LT(ion.FWHM(), 20);
}

}  // namespace
