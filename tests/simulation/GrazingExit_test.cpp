// Spectra at grazing exit with the installed data: multiple scattering and
// geometrical straggling make the detected width grow by orders of magnitude
// over the first slabs, and still no channel of a total spectrum is negative
// and a thin film keeps the counts of its Rutherford cross-section.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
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
    Calc->StragglingShape = static_cast<TStragglingShape>(c.shape);
    Run();
    for (int i = 0; i <= Spectrum->HighChannel(); ++i) {
      ASSERT_GE(Spectrum->Get_Data(i), 0) << "channel " << i;
    }
    if (c.beta < 90) {
      EXPECT_GT(Spectrum->Sum(), 0);
    }
    Simulate->DoneSpectrum();
  }
}

// Rutherford cross-section (mb/sr) in the laboratory for projectile (Z1,
// M1) at E (keV) on (Z2, M2), scattering angle Theta.
double Rutherford(int Z1, double M1, int Z2, double M2, double E, double Theta) {
  const double e2 = 1.439964e-10;  // keV cm
  const double a = Z1 * Z2 * e2 / (4 * E);
  const double r = M1 / M2 * std::sin(Theta), root = std::sqrt(1 - r * r);
  const double s2 = std::sin(Theta) * std::sin(Theta);
  return a * a * 4 / (s2 * s2) * (root + std::cos(Theta)) * (root + std::cos(Theta)) / root / 1e-27;
}

TEST_F(GrazingExit, AThinFilmKeepsItsRutherfordCounts) {
  // 10e15 gold atoms/cm^2 alone, without screening: the counts are
  // Q Omega N t / cos(alpha) times the cross-section at the film's energy.
  const struct {
    double alpha, beta, theta;  // degrees
    bool multiple;
  } cases[] = {
      {0, 15, 165, false},    {0, 15, 165, true},    {60, 89.5, 30.5, false},
      {60, 89.5, 30.5, true}, {0, 89.5, 90.5, true}, {30, 88, 62, true},
  };
  const double D = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "exit " << c.beta << ", multiple scattering " << c.multiple);
    Target->DeleteAllLayers();
    AddLayer(*Target, D, TComposition{{79, 1}});
    ChooseRutherford();
    Calc->ScreeningModel = TScreeningModel::None;
    ::Setup->E0 = 2000;
    ::Setup->NdO = 1e12;
    ::Setup->SetAlpha(c.alpha * kDeg);
    ::Setup->SetBeta(c.beta * kDeg);
    ::Setup->SetTheta(c.theta * kDeg);
    Calc->MultipleScattering = c.multiple;
    Run();
    double expected = 0;  // over the isotopes of natural gold (one)
    const TElement gold(79, true);
    for (int iso = 1; iso <= gold.NumIsotopes; ++iso)
      expected += gold.Isotope[iso]->c *
                  Rutherford(2, Projectile->M, 79, gold.Isotope[iso]->M(), 2000, c.theta * kDeg);
    expected *= ::Setup->NdO * 1e-12 * D / std::cos(c.alpha * kDeg);
    EXPECT_NEAR(Spectrum->Sum() / expected, 1, 0.03);
    Simulate->DoneSpectrum();
  }
}

}  // namespace
