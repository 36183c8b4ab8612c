// Straggling propagation through a layer (symmetric and asymmetric Gaussian,
// single steps and step control) against the exact solution for a stopping
// linear in energy, and the multiple-scattering angle and energy spread.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/Calc.h"
#include "physics/transport/Layer.h"
#include "tests/transport/LayerTestSupport.h"

namespace {

using zorvik::test::StopTable;

constexpr int ZH = 1;
constexpr double MH = 1.00782503207;
constexpr int ZC = 6;
// Bohr straggling of protons in carbon, keV^2 per 1e15 atoms/cm^2.
constexpr double OmegaB2 = 2.605e-4 * ZC;

double TwoPieceVariance(double slow, double sup) {
  return slow * sup + 0.3633802276325 * (sup - slow) * (sup - slow);
}

class LayerStraggling : public zorvik::test::FixtureElementTable {
 protected:
  void SetUp() override {
    FixtureElementTable::SetUp();
    Calc.ElectronicStoppingModel = TElectronicStoppingModel::XY;
    Calc.ElectronicStragglingModel = TElectronicStragglingModel::Bohr;
    Calc.EMin = 10;
  }

  // Carbon layer whose proton stopping is a + b E between 1 keV and 3 MeV
  // (0 below 1 keV).
  void LinearCarbon(double a, double b) {
    Stop = StopTable(ZH, MH, ZC, {{1, a + b}, {3000, a + b * 3000}});
    L.Reset();
    Add(L, ZC, 1.0, Stop.get());
  }

  TIonState Proton(double E, double slow, double sup) const {
    TIonState ion(ZH, MH);
    ion.ElStraggling.SetEqual(E, slow, sup);
    ion.EInitial = ion.ElStraggling.Mean();
    return ion;
  }

  void Propagate(int Shape, TIonState& Ion, double E1, double E2, TStragglingType ST) const {
    if (Shape == 0)
      L.PropagateStraggling_Gaussian(Ion, E1, E2, IonMove_In, ST, Calc);
    else
      L.PropagateStraggling_asymGaussian(Ion, E1, E2, IonMove_In, ST, Calc);
  }

  TCalc Calc;
  TLayer L;
  std::unique_ptr<TStopData> Stop;
};

bool SameShape(const TaGauss& A, const TaGauss& B) {
  return A.E0 == B.E0 && A.slow == B.slow && A.sup == B.sup;
}

TEST_F(LayerStraggling, OnlyTheSelectedPartsArePropagated) {
  struct Case {
    const char* name;
    bool straggling, porous;
    bool electronic, porosity;  // expected to change
  } const cases[] = {
      {"straggling off", false, false, false, false},
      {"straggling off, porous layer", false, true, false, false},
      {"no porosity", true, false, true, false},
      {"porous layer", true, true, true, true},
  };
  LinearCarbon(0.1, -2e-5);
  L.Porosity.Set_cV(0.2);
  L.Porosity.Set_D(100);
  ASSERT_GT(L.Porosity.V(), 0);
  for (int shape : {0, 1}) {
    for (const Case& k : cases) {
      const std::string what = std::string(k.name) + ", shape " + std::to_string(shape);
      Calc.Straggling = k.straggling;
      L.Porosity.HasPorosity = k.porous;
      EXPECT_EQ(L.DoCalculateStraggling(ElStraggling_Type, Calc), k.electronic) << what;
      EXPECT_EQ(L.DoCalculateStraggling(PorosityStraggling_Type, Calc), k.porosity) << what;

      TIonState ion = Proton(1500, 2, 3);
      ion.PorosityStraggling.SetEqual(0, 1, 1);
      const TIonState before(ion);
      Propagate(shape, ion, 1500, 1200, ElStraggling_Type);
      Propagate(shape, ion, 1500, 1200, PorosityStraggling_Type);
      EXPECT_EQ(!SameShape(ion.ElStraggling, before.ElStraggling), k.electronic) << what;
      EXPECT_EQ(!SameShape(ion.PorosityStraggling, before.PorosityStraggling), k.porosity) << what;
      EXPECT_TRUE(SameShape(ion.MSStraggling.EPara, before.MSStraggling.EPara)) << what;
      EXPECT_EQ(ion.x, before.x) << what;
      if (k.electronic) {
        EXPECT_EQ(ion.ElStraggling.E0, before.ElStraggling.E0) << what;  // placed by the caller
        EXPECT_GT(ion.ElStraggling.Variance(), before.ElStraggling.Variance()) << what;
      }
      if (k.porosity) {
        EXPECT_GT(ion.PorosityStraggling.Variance(), before.PorosityStraggling.Variance()) << what;
      }
    }
  }

  // Both shapes carry the parts alike; the porosity part of the asymmetric
  // shape is carried at the electronic energy although it is held around 0.
  Calc.Straggling = true;
  L.Porosity.HasPorosity = true;
  double variance[2][2];
  for (int shape : {0, 1}) {
    TIonState ion = Proton(1500, 2, 2);
    ion.PorosityStraggling.SetEqual(0, 5, 5);
    Propagate(shape, ion, 1500, 1200, ElStraggling_Type);
    Propagate(shape, ion, 1500, 1200, PorosityStraggling_Type);
    variance[shape][0] = ion.ElStraggling.Variance();
    variance[shape][1] = ion.PorosityStraggling.Variance();
  }
  EXPECT_NEAR(variance[1][0], variance[0][0], 0.01 * variance[0][0]);
  EXPECT_NEAR(variance[1][1], variance[0][1], 0.01 * variance[0][1]);
}

TEST_F(LayerStraggling, ConstantStoppingAddsTheStragglingOfThePath) {
  constexpr double S = 0.08;
  LinearCarbon(S, 0);
  const double path = 100 / S;  // 1500 -> 1400 keV

  double err = 1;
  const double V =
      L.PropagateStraggling_Gaussian_Single(ZH, MH, 1500, 4, 1400, ElStraggling_Type, Calc, err);
  EXPECT_NEAR(V, 4 + OmegaB2 * path, 1e-12 * V);
  EXPECT_NEAR(err, 0, 1e-12 * V);

  // Automatic and fixed steps: the variances simply add up.
  for (bool automatic : {true, false}) {
    Calc.SetAutoStepWidth(IonMove_In, automatic);
    TIonState ion = Proton(1500, 2, 2);
    L.PropagateStraggling_Gaussian(ion, 1500, 1400, IonMove_In, ElStraggling_Type, Calc);
    EXPECT_NEAR(ion.ElStraggling.Variance(), 4 + OmegaB2 * path, 1e-9) << automatic;
    EXPECT_EQ(ion.ElStraggling.slow, ion.ElStraggling.sup);
    EXPECT_NEAR(ion.ElStraggling.StraggErr2, 0, 1e-12) << automatic;
  }

  // A delta through the asymmetric step: the straggling of the path, skewed
  // towards low energies by the third moment only.
  // (500 keV, far from the one-sided limit where the moment fit smooths.)
  double slow = 0, sup = 0;
  TaGauss delta;
  delta.SetDelta(1500);
  L.PropagateStraggling_asymGaussian_Single(ZH, MH, delta, 1000, ElStraggling_Type, slow, sup, err,
                                            Calc);
  EXPECT_NEAR(TwoPieceVariance(slow, sup), OmegaB2 * 500 / S, 1e-9);
  EXPECT_GT(slow, sup);
  EXPECT_NEAR(err, 0, 1e-12);
}

TEST_F(LayerStraggling, DeltaThroughAnAsymmetricStepWithChangingStopping) {
  constexpr double a = 0.1, b = -2e-5;
  LinearCarbon(a, b);
  const double S1 = a + b * 1000, S2 = a + b * 800;
  const double path = std::log(S2 / S1) / -b;  // exact path length from 1000 to 800 keV
  TaGauss delta;
  delta.SetDelta(1000);
  double slow = 0, sup = 0, err = 0;
  L.PropagateStraggling_asymGaussian_Single(ZH, MH, delta, 800, ElStraggling_Type, slow, sup, err,
                                            Calc);
  const double expected = (1 + (S2 / S1) * (S2 / S1)) / 2 * OmegaB2 * path;
  EXPECT_NEAR(TwoPieceVariance(slow, sup), expected, 1e-4 * expected);
  EXPECT_GT(slow, sup);
  // The error estimate is that of the symmetric step: the stopping rises.
  double gaussErr = 0;
  L.PropagateStraggling_Gaussian_Single(ZH, MH, 1000, 0, 800, ElStraggling_Type, Calc, gaussErr);
  EXPECT_EQ(err, gaussErr);
  EXPECT_LT(err, 0);
}

TEST_F(LayerStraggling, EndOfRangeAndZeroLengthSteps) {
  // No stopping below 100 keV: the particle reaches the end of its range.
  Stop = StopTable(ZH, MH, ZC, {{100, 0.1}, {3000, 0.05}});
  L.Reset();
  Add(L, ZC, 1.0, Stop.get());
  double err = 1;
  EXPECT_EQ(L.PropagateStraggling_Gaussian_Single(ZH, MH, 500, 4, 50, ElStraggling_Type, Calc, err),
            0);
  EXPECT_EQ(err, 0);
  TaGauss G;
  G.SetEqual(500, 2, 3);
  double slow = 1, sup = 1;
  err = 1;
  L.PropagateStraggling_asymGaussian_Single(ZH, MH, G, 50, ElStraggling_Type, slow, sup, err, Calc);
  EXPECT_EQ(slow, 0);
  EXPECT_EQ(sup, 0);
  EXPECT_EQ(err, 0);
  for (int shape : {0, 1}) {
    TIonState ion = Proton(500, 2, 2);
    Propagate(shape, ion, 500, 0, ElStraggling_Type);
    EXPECT_EQ(ion.ElStraggling.Variance(), 0) << shape;
  }

  // E1 = E2: the variance stays.
  TIonState ion = Proton(500, 2, 2);
  L.PropagateStraggling_Gaussian(ion, 500, 500, IonMove_In, ElStraggling_Type, Calc);
  EXPECT_DOUBLE_EQ(ion.ElStraggling.Variance(), 4);
  EXPECT_EQ(ion.ElStraggling.StraggErr2, 0);
}

// Tschalar's propagation for S = a + b E and a constant straggling rate has
// the exact solution V2 = V1 r + Omega^2 / (2 b) (1 - r), r = (S2 / S1)^2.
TEST_F(LayerStraggling, LinearStoppingAgainstTheExactPropagation) {
  struct Case {
    const char* name;
    double a, b, E1, E2;
  } const cases[] = {
      {"stopping rising towards the maximum", 0.1, -2e-5, 2000, 400},
      {"stopping falling below the maximum", 0.02, 5e-5, 1000, 150},
  };
  for (const Case& k : cases) {
    LinearCarbon(k.a, k.b);
    const double S1 = k.a + k.b * k.E1, S2 = k.a + k.b * k.E2;
    const double r = (S2 / S1) * (S2 / S1);
    const double V1 = 4;
    const double exact = V1 * r + OmegaB2 / (2 * k.b) * (1 - r);
    double gaussErr2[2] = {};
    for (int shape : {0, 1})
      for (bool automatic : {true, false}) {
        const std::string what = std::string(k.name) + ", shape " + std::to_string(shape) +
                                 (automatic ? ", automatic step" : ", fixed step");
        Calc.SetAutoStepWidth(IonMove_In, automatic);
        TIonState ion = Proton(k.E1, 2, 2);
        Propagate(shape, ion, k.E1, k.E2, ElStraggling_Type);
        EXPECT_NEAR(ion.ElStraggling.Variance(), exact, 0.005 * exact) << what;
        // The error sum bounds the deviation of the variance; the asymmetric
        // shape sums the error estimates of the symmetric steps.
        const double err2 = ion.ElStraggling.StraggErr2;
        EXPECT_LT(std::fabs(err2), 0.01 * exact) << what;
        EXPECT_GT(std::fabs(err2), std::fabs(ion.ElStraggling.Variance() - exact)) << what;
        if (shape == 0) gaussErr2[automatic] = err2;
        if (shape == 1) {
          EXPECT_NEAR(err2, gaussErr2[automatic], 0.1 * std::fabs(gaussErr2[automatic])) << what;
        }
      }
  }
}

// --- Multiple scattering ---------------------------------------------------

class LayerMultipleScattering : public LayerStraggling {
 protected:
  void SetUp() override {
    LayerStraggling::SetUp();
    LinearCarbon(0.1, -2e-5);
  }

  zorvik::test::TTestMSTables Tables;
};

TEST_F(LayerMultipleScattering, AngleOfOneElement) {
  const TElement& C = *L.Element[1];
  for (TMSModel model : {TMSModel::Szilagyi, TMSModel::Amsel}) {
    TIonState one = Proton(1000, 0, 0);
    L.MultipleScattering(one, 2000, model);
    EXPECT_NEAR(one.MSStraggling.AngleMS, C.MS_DeltaPhi(ZH, 1000, 2000, model),
                1e-9 * one.MSStraggling.AngleMS)
        << ModeNumber(model);
    EXPECT_GT(one.MSStraggling.AngleMS, 0);
    EXPECT_DOUBLE_EQ(one.MSStraggling.Mu_eff, C.Mu(ZH, 1000));
    // Tau_eff: the reduced thickness that gives the angle.
    EXPECT_NEAR(one.MSStraggling.Tau_eff, C.DToTau(ZH, 2000), 2e-3 * C.DToTau(ZH, 2000))
        << ModeNumber(model);

    // Two halves give the angle of the whole path; the sums accumulate.
    TIonState halves = Proton(1000, 0, 0);
    L.MultipleScattering(halves, 1000, model);
    L.MultipleScattering(halves, 1000, model);
    EXPECT_NEAR(halves.MSStraggling.AngleMS, one.MSStraggling.AngleMS,
                2e-3 * one.MSStraggling.AngleMS)
        << ModeNumber(model);
    EXPECT_DOUBLE_EQ(halves.MSStraggling.Mu_Sum2, one.MSStraggling.Mu_Sum2);
  }
}

TEST_F(LayerMultipleScattering, NeutralParticlesAndUnknownModels) {
  TIonState neutron(0, 1.00866491595);
  neutron.ElStraggling.SetDelta(1000);
  L.MultipleScattering(neutron, 2000, TMSModel::Amsel);
  EXPECT_EQ(neutron.MSStraggling.AngleMS, 0);
  EXPECT_EQ(neutron.MSStraggling.Mu_Sum1, 0);
  EXPECT_EQ(neutron.MSStraggling.Mu_Sum2, 0);

  TIonState ion = Proton(1000, 0, 0);
  ion.MSStraggling.AngleMS = 0.01;
  ion.MSStraggling.Tau_eff = 3;
  ion.MSStraggling.Mu_eff = 50;
  L.MultipleScattering(ion, 2000, TMSModel::Unknown);
  EXPECT_EQ(ion.MSStraggling.AngleMS, 0);
  EXPECT_EQ(ion.MSStraggling.Tau_eff, 0);
}

TEST_F(LayerMultipleScattering, EnergySpreadByShape) {
  // 100 keV lost on a path of 1500e15 atoms/cm^2.
  auto spread = [&](int shape, double cosAngle) {
    Calc.StragglingShape = static_cast<TStragglingShape>(shape);
    TIonState ion = Proton(1500, 0, 0);
    ion.ElStraggling.SetMean(1400);
    const double E0 = ion.ElStraggling.E0;
    L.MSStraggling(1500, 1500, cosAngle, ion, Calc);
    EXPECT_GT(ion.MSStraggling.AngleMS, 0);
    EXPECT_EQ(ion.ElStraggling.E0, E0);
    return ion.MSStraggling;
  };
  for (double cosAngle : {1.0, 0.5, -0.5}) {
    const TMSStraggling gauss = spread(0, cosAngle);
    EXPECT_EQ(gauss.EPara.E0, 0);
    EXPECT_GT(gauss.EPara.slow, 0);
    EXPECT_EQ(gauss.EPara.slow, gauss.EPara.sup);
    EXPECT_EQ(gauss.EPerp.E0, 0);
    EXPECT_GT(gauss.EPerp.slow, 0);
    EXPECT_EQ(gauss.EPerp.slow, gauss.EPerp.sup);

    // Asymmetric: the perpendicular part one-sided towards low energies with
    // sqrt(2) times the width.
    const TMSStraggling asym = spread(1, cosAngle);
    EXPECT_EQ(asym.EPerp.sup, 0);
    EXPECT_NEAR(asym.EPerp.slow, std::sqrt(2.0) * gauss.EPerp.slow, 1e-12);
    if (cosAngle == 1) {
      // At normal incidence both tilted paths are longer: one-sided as well.
      EXPECT_EQ(asym.EPara.sup, 0);
      EXPECT_GT(asym.EPara.slow, 0);
    } else {
      // Tilted: longer paths lose more than shorter ones save.
      EXPECT_GT(asym.EPara.sup, 0);
      EXPECT_GT(asym.EPara.slow, asym.EPara.sup);
    }
  }

  // Without energy loss there is no spread.
  Calc.StragglingShape = TStragglingShape::AsymmetricGaussian;
  TIonState ion = Proton(1500, 0, 0);
  L.MSStraggling(1500, 1500, 0.5, ion, Calc);
  EXPECT_EQ(ion.MSStraggling.Variance(), 0);
}

}  // namespace
