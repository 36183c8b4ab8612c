// Spectra at grazing exit with the installed data: multiple scattering and
// geometrical straggling make the detected width grow by orders of magnitude
// over the first slabs, and still no channel of a total spectrum is negative.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Calc.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

using zorvik::test::TComposition;

constexpr double kDeg = 3.141592653589793 / 180;

class GrazingExit : public zorvik::test::SlabRunTest {};

TEST_F(GrazingExit, NoTotalSpectrumHasANegativeChannel) {
  struct TLayerCase {
    double D;  // 1e15 atoms/cm^2
    int Z;
  };
  const struct {
    const char* name;
    std::vector<TLayerCase> layers;
    double E0, alpha, beta, theta;  // keV, degrees
    bool multiple, geometrical;
    int shape;
  } cases[] = {
      {"gold on silicon, exit 89.5", {{590, 79}, {1e6, 14}}, 2000, 60, 89.5, 30.5, true, true, 1},
      {"gold on silicon, exit 90.5", {{590, 79}, {1e6, 14}}, 2000, 60, 90.5, 29.5, true, true, 1},
      {"thick nickel", {{1e6, 28}}, 3921, 7.5, 87.75, 137.51, true, false, 1},
      {"thick silicon", {{1e6, 14}}, 1549, 22.57, 86.45, 39.72, true, true, 1},
      {"nickel on silver", {{66, 28}, {1e6, 47}}, 3312, 14.9, 85.19, 35.01, true, false, 0},
      {"nickel on gold", {{6, 28}, {384, 79}}, 1734, 34.89, 89.9, 49.71, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target->DeleteAllLayers();
    for (const TLayerCase& l : c.layers) AddLayer(*Target, l.D, TComposition{{l.Z, 1}});
    ChooseRutherford();
    ::Setup->E0 = c.E0;
    ::Setup->SetAlpha(c.alpha * kDeg);
    ::Setup->SetBeta(c.beta * kDeg);
    ::Setup->SetTheta(c.theta * kDeg);
    Calc->MultipleScattering = c.multiple;
    Calc->GeometricalStraggling = c.geometrical;
    Calc->StragglingShape = c.shape;
    Run();
    for (int i = 0; i <= Spectrum->HighChannel(); ++i)
      ASSERT_GE(Spectrum->Get_Data(i), 0) << "channel " << i;
    if (c.beta < 90) EXPECT_GT(Spectrum->Sum(), 0);
    Simulate->DoneSpectrum();
  }
}

}  // namespace
