// Stopping and straggling of an element: model choice, the analytic forms
// of Andersen-Ziegler, Ziegler-Biersack and KKKNS, nuclear stopping,
// effective charges, table interpolation and the straggling models.
//
// The coefficients below are made up for the tests; the expected values were
// evaluated independently from the published formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "tests/nuclear/ElementTestSupport.h"
#include "tests/nuclear/StoppingTestSupport.h"

namespace {

using zorvik::test::DataFileTest;
using zorvik::test::TSmallElementTable;

TCalc Settings(int ElectronicModel, int NuclearModel = 0, bool HighE = false) {
  TCalc calc;
  // By stored number, numbers that name no model included.
  calc.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(ElectronicModel);
  calc.NuclearStoppingModel = static_cast<TNuclearStoppingModel>(NuclearModel);
  calc.HighEStopping = HighE;
  return calc;
}

void SetCoefficients(TArray1<double, 12>& A, const std::vector<double>& Values) {
  for (std::size_t k = 0; k < Values.size(); ++k) A[static_cast<int>(k + 1)] = Values[k];
}

// Andersen-Ziegler hydrogen and helium coefficients, Ziegler-Biersack proton
// coefficients with a Fermi velocity of 1, a screening-length table linear
// in q (1 + q/2) and a Fermi-velocity correction linear in log10 E.
std::unique_ptr<TStopData> MakeStopData(int Z1, double M1, int Z2, double vFermi = 1.0) {
  auto d = std::make_unique<TStopData>(Z1, M1, Z2);
  if (Z1 == 2)
    SetCoefficients(d->A_AZ, {3.0, 0.45, 500.0, 50.0, 0.02});
  else
    SetCoefficients(d->A_AZ,
                    {2.5, 3.0, 600.0, 150.0, 0.012, 0.01, 1.0e5, 0.5, -0.1, 0.01, 0.0, 0.0});
  SetCoefficients(d->A_ZB,
                  {1.6, 0.45, 1.9, 0.38, 2000.0, 0.9, 3000.0, 0.015, 1.0, 500.0, -1.0e4, 2.0e-3});
  d->vFermi = vFermi;
  for (std::size_t k = 0; k < d->IonLambda.x.size(); ++k) {
    d->IonLambda.x[k] = static_cast<double>(k) / 17.0;
    d->IonLambda.y[k] = 1.0 + 0.5 * d->IonLambda.x[k];
  }
  d->IonLambda.Init();
  const double energies[14] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 9999, 20000};
  for (std::size_t k = 0; k < 14; ++k) {
    d->vFermiCorr.x[k] = energies[k];
    d->vFermiCorr.y[k] = 1.0 + 0.01 * std::log10(energies[k]);
  }
  d->vFermiCorr.Init();
  return d;
}

class ElementStoppingTest : public ::testing::Test {
 protected:
  // Attaches data of projectile (Z1, M1) in silicon.
  TStopData& Attach(TElement& Target, std::unique_ptr<TStopData> Data) {
    Owned.push_back(std::move(Data));
    Target.StopData[++Target.NumStops] = Owned.back().get();
    return *Owned.back();
  }

  TSmallElementTable Table;
  TElement Si{14, true};
  TElement C{6, true};
  std::vector<std::unique_ptr<TStopData>> Owned;
};

TEST_F(ElementStoppingTest, NoStoppingWithoutDataOrForNeutralParticles) {
  for (int model : {0, 1, 2, 3, 4, 7}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(Si.Stopping(1, 1.008, 1000, Settings(model, 1)), 0.0);
  }
  Attach(Si, MakeStopData(0, 1.00866491597, 14));
  Attach(Si, MakeStopData(0, 0.0, 14));
  Attach(Si, MakeStopData(1, 1.008, 14));
  for (int model : {0, 1, 2, 3, 4, 7}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(Si.Stopping(0, 1.00866491597, 1000, Settings(model, 1)), 0.0);
    EXPECT_EQ(Si.Stopping(0, 0.0, 1000, Settings(model, 1)), 0.0);
    EXPECT_EQ(Si.Stopping(1, 1.008, 0.0, Settings(model, 1)), 0.0);
    EXPECT_EQ(Si.Stopping(1, 1.008, -5.0, Settings(model, 1)), 0.0);
    // Data of another mass number do not serve.
    EXPECT_EQ(Si.Stopping(1, 2.014, 1000, Settings(model, 1)), 0.0);
  }
  EXPECT_GT(Si.Stopping(1, 1.008, 1000, Settings(0)), 0.0);
  EXPECT_EQ(Si.Stopping_n(*Owned[0], 1000), 0.0);
  EXPECT_EQ(Si.Stopping_Gamma(*Owned[1], 1000), 0.0);
  EXPECT_EQ(Si.Stopping_ZB(*Owned[0], 1000), 0.0);
}

TEST_F(ElementStoppingTest, TableModelsInterpolate) {
  TStopData& d = Attach(Si, MakeStopData(2, 4.0026, 14));
  d.NumXY = 3;
  d.StoppingXY_E = {10, 20, 40};
  d.StoppingXY_S = {5, 7, 6};
  d.Create_dSdE();
  struct Case {
    double E0, S;
  } const cases[] = {{9.999, 0}, {10, 5}, {15, 6}, {30, 6.5}, {40, 6}, {40.001, 0}, {1e6, 0}};
  for (int model : {1, 2, 3, 4, 7})
    for (const Case& c : cases)
      EXPECT_DOUBLE_EQ(Si.Stopping(2, 4.0026, c.E0, Settings(model, 1)), c.S)
          << "model " << model << " at " << c.E0;
  for (int model : {5, 6, 8, -1}) EXPECT_EQ(Si.Stopping(2, 4.0026, 15, Settings(model)), 0.0);

  TStopData empty(2, 4.0026, 14);
  EXPECT_EQ(Si.Stopping_All_XY(empty, 15), 0.0);
}

TEST_F(ElementStoppingTest, AndersenZieglerHydrogenBranches) {
  const auto d = MakeStopData(1, 1.008, 14);
  struct Case {
    double E;
    bool HighE;
    double S;
  } const cases[] = {
      {5, false, 0.005590169943749474},          // A1 sqrt(E)
      {10, true, 0.00790569415042095},           // still A1 sqrt(E)
      {10.000001, false, 0.008047240645202028},  // two-term form
      {500, true, 0.002275065183333847},
      {1000, false, 0.0015110728330303457},  // two-term form without the high-energy option
      {1000, true, 0.02367392866617619},     // Bethe form from 1000 keV/amu
      {3000, true, 0.009513152856433933},
      {0, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Si.Stopping_H_AZ(*d, c.E, c.HighE), c.S, 1e-12 * std::abs(c.S))
        << c.E << (c.HighE ? " high" : "");
}

TEST_F(ElementStoppingTest, AndersenZieglerByParticle) {
  Attach(Si, MakeStopData(1, 1.008, 14));
  Attach(Si, MakeStopData(2, 3.016, 14));
  Attach(Si, MakeStopData(6, 12.0, 14));
  const TStopData& h = *Owned[0];
  const TStopData& he3 = *Owned[1];
  const TStopData& c12 = *Owned[2];

  EXPECT_NEAR(Si.Stopping_He_AZ(*MakeStopData(2, 4.0026, 14), 2000, 4.0026), 0.08246164954826819,
              1e-14);
  EXPECT_NEAR(Si.Stopping_HI_AZ(c12, 6000, 12.0, false), 0.043123189139932835, 1e-14);

  // Protons at E/M1; helium-3 at the energy of helium-4 of the same velocity;
  // heavy ions scaled from hydrogen; nuclear stopping added on request.
  const double E0 = 1500;
  EXPECT_DOUBLE_EQ(Si.Stopping(1, 1.008, E0, Settings(0)), Si.Stopping_H_AZ(h, E0 / 1.008, false));
  EXPECT_DOUBLE_EQ(Si.Stopping(1, 1.008, E0, Settings(0, 0, true)),
                   Si.Stopping_H_AZ(h, E0 / 1.008, true));
  EXPECT_DOUBLE_EQ(Si.Stopping(2, 3.016, E0, Settings(0)),
                   Si.Stopping_He_AZ(he3, 4.0026032497 * E0 / 3.016, 3.016));
  EXPECT_DOUBLE_EQ(Si.Stopping(6, 12.0, E0, Settings(0)), Si.Stopping_HI_AZ(c12, E0, 12.0, false));
  EXPECT_DOUBLE_EQ(Si.Stopping(6, 12.0, E0, Settings(0, 1)),
                   Si.Stopping_HI_AZ(c12, E0, 12.0, false) + Si.Stopping_Nuclear(E0, 6, 12.0));
}

TEST_F(ElementStoppingTest, ZieglerBiersackProtons) {
  const auto d = MakeStopData(1, 1.008, 14);
  // Below 10 keV/amu the value at 10 scales with E^0.35 up to Z2 = 6, E^0.45 above.
  EXPECT_NEAR(C.Stopping_H_ZB(*d, 5) / C.Stopping_H_ZB(*d, 10), std::pow(0.5, 0.35), 1e-14);
  EXPECT_NEAR(Si.Stopping_H_ZB(*d, 5) / Si.Stopping_H_ZB(*d, 10), std::pow(0.5, 0.45), 1e-14);
  TElement o(8, true);
  EXPECT_NEAR(o.Stopping_H_ZB(*d, 2.5) / o.Stopping_H_ZB(*d, 10), std::pow(0.25, 0.45), 1e-14);

  EXPECT_NEAR(Si.Stopping_H_ZB(*d, 100), 0.019439800931547103, 1e-15);
  EXPECT_NEAR(Si.Stopping_H_ZB(*d, 10000), 0.0024801200158099906, 1e-15);
  EXPECT_NEAR(Si.Stopping_H_ZB(*d, 20000), 0.005284116408219948, 1e-15);  // polynomial
  EXPECT_EQ(Si.Stopping_H_ZB(*d, 0), 0.0);
  EXPECT_DOUBLE_EQ(Si.Stopping_ZB(*d, 500), Si.Stopping_H_ZB(*d, 500 / 1.008));
}

TEST_F(ElementStoppingTest, ZieglerBiersackHelium) {
  const auto d = MakeStopData(2, 4.0026, 14);
  EXPECT_NEAR(Si.Stopping_He_ZB(*d, 100, 4.0026), 0.05277523462196562, 1e-15);
  // Below 1 keV/amu proportional to sqrt(E).
  const double s1 = Si.Stopping_He_ZB(*d, 1, 4.0026);
  for (double E : {0.81, 0.25, 0.01})
    EXPECT_NEAR(Si.Stopping_He_ZB(*d, E, 4.0026), s1 * std::sqrt(E), 1e-15 * s1) << E;
  EXPECT_EQ(Si.Stopping_He_ZB(*d, 0, 4.0026), 0.0);
  EXPECT_DOUBLE_EQ(Si.Stopping_ZB(*d, 400), Si.Stopping_He_ZB(*d, 400 / 4.0026, 4.0026));
}

TEST_F(ElementStoppingTest, ZieglerBiersackHeavyIons) {
  const auto c12 = MakeStopData(6, 12.0, 14);
  EXPECT_NEAR(Si.Stopping_HI_ZB(*c12, 1000, 12.0), 0.31810596105471456, 1e-13);
  EXPECT_DOUBLE_EQ(Si.Stopping_ZB(*c12, 12000), Si.Stopping_HI_ZB(*c12, 1000, 12.0));

  // At low velocity the stopping grows with E^p; lithium has 0.55 in every target.
  struct Case {
    int Z1, Z2;
    double p;
  } const cases[] = {{3, 6, 0.55},    {3, 14, 0.55},  {3, 79, 0.55},  {6, 6, 0.375},
                     {6, 14, 0.375},  {6, 32, 0.375}, {20, 14, 0.47}, {6, 79, 0.47},
                     {17, 32, 0.375}, {18, 32, 0.47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Z1) + " in " + std::to_string(c.Z2));
    TElement target;
    target.Z = c.Z2;
    target.M = 2.0 * c.Z2;
    const auto d = MakeStopData(c.Z1, 2.0 * c.Z1, c.Z2);
    const double s1 = target.Stopping_HI_ZB(*d, 1.0, 2.0 * c.Z1);
    ASSERT_GT(s1, 0.0);
    EXPECT_NEAR(target.Stopping_HI_ZB(*d, 2.0, 2.0 * c.Z1) / s1, std::pow(2.0, c.p), 1e-12);
  }
  EXPECT_EQ(Si.Stopping_HI_ZB(*c12, 0, 12.0), 0.0);
}

TEST_F(ElementStoppingTest, ZieglerBiersackWithoutFermiVelocityIsTheLimit) {
  const auto none = MakeStopData(6, 12.0, 14, 0.0);
  const auto tiny = MakeStopData(6, 12.0, 14, 1e-4);
  for (double E : {1.0, 30.0, 1000.0}) {
    const double s = Si.Stopping_HI_ZB(*none, E, 12.0);
    ASSERT_TRUE(std::isfinite(s)) << E;
    EXPECT_GT(s, 0.0);
    EXPECT_NEAR(s, Si.Stopping_HI_ZB(*tiny, E, 12.0), 1e-6 * s) << E;
  }
}

TEST_F(ElementStoppingTest, KKKNS) {
  TStopData h(1, 1.008, 14);
  h.ReadCoeff_KKKNS();
  EXPECT_NEAR(Si.Stopping_H_He_KKKNS(h, 500, 1.008), 0.011953161467175245, 1e-15);
  TStopData gold(2, 4.0026, 79);
  gold.ReadCoeff_KKKNS();
  EXPECT_EQ(Si.Stopping_H_He_KKKNS(gold, 500, 4.0026), 0.0);
  EXPECT_EQ(Si.Stopping_H_He_KKKNS(h, 0, 1.008), 0.0);
}

TEST_F(ElementStoppingTest, NuclearStopping) {
  // He-4 in silicon at the energies of the reduced energies 1 and 100.
  EXPECT_NEAR(Si.Stopping_Nuclear(2.95783361131698, 2, 4.0026), 0.003088204293811003, 1e-16);
  EXPECT_NEAR(Si.Stopping_Nuclear(295.78336113169803, 2, 4.0026), 0.00022626029456095572, 1e-17);
  EXPECT_EQ(Si.Stopping_Nuclear(0, 2, 4.0026), 0.0);
  EXPECT_EQ(Si.Stopping_Nuclear(100, 0, 1.0087), 0.0);

  // The two branches of the reduced stopping differ by 1 % at 30; the bridge
  // from 27 to 33 joins them continuously and smoothly.
  const double E30 = 2.95783361131698 * 30;
  const auto S = [&](double eps) { return Si.Stopping_Nuclear(E30 * eps / 30, 2, 4.0026); };
  for (double eps : {27.0, 30.0, 33.0}) {
    const double below = S(eps * (1 - 1e-10)), above = S(eps * (1 + 1e-10));
    EXPECT_NEAR(below, above, 1e-8 * above) << eps;
  }
  const double h = 0.01;
  const double left = (S(30) - S(30 - h)) / h, right = (S(30 + h) - S(30)) / h;
  EXPECT_NEAR(left, right, 1e-3 * std::abs(left));
}

TEST_F(ElementStoppingTest, EffectiveCharges) {
  struct Case {
    double E0, q;
  } const helium[] = {{0.05, 0},
                      {0, 0},
                      {-1, 0},
                      {0.1, 0.244948974278318},
                      {std::pow(10, 0.269022334729234), 0.553443764080868},
                      {std::pow(10, 0.5 * (0.269022334729234 + 0.522157217406418)),
                       0.5 * (0.553443764080868 + 0.604979338490167)},
                      {1e4, 1},
                      {20000, 1}};
  for (const Case& c : helium) EXPECT_NEAR(Si.QeffHe(c.E0), c.q, 1e-12) << c.E0;

  LambdaCorr = nullptr;  // correction factor 1
  EXPECT_NEAR(Si.Qeff(6, 500), 0.7256166895037655, 1e-12);
  EXPECT_NEAR(Si.Qeff(6, 1e6), 1.0, 1e-3);
  EXPECT_EQ(Si.Qeff(0, 500), 0.0);
  for (double E : {0.0, 1.0, 500.0}) EXPECT_TRUE(std::isfinite(Si.Qeff(8, E))) << E;

  // Without a density the charge is the limit of a vanishing electron density.
  TElement thin(&Si);
  thin.Rho = 1e-10;
  TElement none(&Si);
  none.Rho = 0;
  for (double E : {1.0, 100.0, 5000.0}) {
    const double q = none.Qeff(6, E);
    ASSERT_TRUE(std::isfinite(q)) << E;
    EXPECT_NEAR(q, thin.Qeff(6, E), 1e-6 * q) << E;
  }
}

// The fit of the ionisation fraction falls below 0 for slow heavy ions; the
// effective charge must neither turn negative nor pass through zero there, and
// the Andersen-Ziegler stopping of such ions must not dip.
TEST_F(ElementStoppingTest, SlowHeavyIonsKeepAPositiveEffectiveCharge) {
  LambdaCorr = nullptr;  // correction factor 1
  for (int Z1 : {17, 53, 79, 92}) {
    double previous = 0.0;
    for (double E = 0.5; E <= 2000.0; E *= 1.1) {
      const double q = Si.Qeff(Z1, E);
      EXPECT_GT(q, 0.0) << Z1 << " at " << E;
      EXPECT_GE(q, previous) << Z1 << " at " << E;
      previous = q;
    }
  }
  // Gold in silicon: the hydrogen stopping at the same velocity rises up to
  // 25 keV/amu, and so must the scaled one (it fell to almost 0 near 40 keV/amu).
  const auto gold = MakeStopData(79, 196.97, 14);
  double previous = 0.0;
  for (double E = 1.0; E <= 25.0; E += 1.0) {
    const double s = Si.Stopping_HI_AZ(*gold, E * 196.97, 196.97, false);
    EXPECT_GT(s, previous) << E;
    previous = s;
  }
}

class ElementStragglingTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    Temp.CopyFixture("CHU_CORR.DAT");
  }
  void Attach(TElement& Target, TStraggData& Data) {
    Data.Z2 = Target.Z;
    ASSERT_TRUE(Data.ReadData());
    Target.StraggData = &Data;
  }

  TSmallElementTable Table;
  TElement Si{14, true};
  TElement O{8, true};
};

TEST_F(ElementStragglingTest, ChuFactorInterpolation) {
  TElement c(6, true);
  TStraggData data;
  Attach(c, data);  // factors 1.01 at 10000 .. 1.14 at 10 keV/amu
  struct Case {
    double E, factor;
  } const cases[] = {{20000, 1.01}, {10000, 1.01}, {5000, 1.02}, {4000, 1.025},
                     {15, 1.135},   {10, 1.14},    {1, 1.14}};
  for (const Case& k : cases) EXPECT_NEAR(c.Factor_Chu(k.E), k.factor, 1e-12) << k.E;
  EXPECT_NEAR(c.ElStraggling_Chu(2, 4.0, 16000), c.ElStraggling_Bohr(2) * 1.025, 1e-15);
}

TEST_F(ElementStragglingTest, ModelsAndBohr) {
  TStraggData data;
  Attach(O, data);  // the file has no row for oxygen: factors 1
  EXPECT_DOUBLE_EQ(O.ElStraggling_Bohr(2), 2.605e-4 * 4 * 8);
  for (double E0 : {10.0, 1000.0, 50000.0})
    EXPECT_DOUBLE_EQ(O.ElStraggling(2, 4.0026, E0, TElectronicStragglingModel::Chu),
                     O.ElStraggling(2, 4.0026, E0, TElectronicStragglingModel::Bohr))
        << E0;
  for (int model : {0, 4, -1})
    EXPECT_EQ(O.ElStraggling(2, 4.0026, 1000, static_cast<TElectronicStragglingModel>(model)), 0.0)
        << model;

  // Without straggling data Chu is Bohr too.
  EXPECT_DOUBLE_EQ(Si.ElStraggling_Chu(1, 1.008, 500), Si.ElStraggling_Bohr(1));
}

TEST_F(ElementStragglingTest, Yang) {
  TStraggDataYang yang;
  yang.a1[14] = 0.2;
  yang.a2[14] = -0.5;
  yang.a3[14] = 0.1;
  yang.A4[14] = 0.3;
  StraggDataYang = &yang;
  LambdaCorr = nullptr;
  struct Case {
    int Z1;
    double M1, E0, variance;
  } const cases[] = {
      {1, 1.008, 1000, 0.003229107770264375},
      {2, 4.0026, 2000, 0.013266454743435782},
      {3, 7.016, 7000, 0.032211539681889362},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Si.ElStraggling_Yang(c.Z1, c.M1, c.E0), c.variance, 1e-12 * c.variance) << c.Z1;
    EXPECT_DOUBLE_EQ(Si.ElStraggling(c.Z1, c.M1, c.E0, TElectronicStragglingModel::Yang),
                     Si.ElStraggling_Yang(c.Z1, c.M1, c.E0));
  }
  EXPECT_EQ(Si.ElStraggling_Yang(2, 4.0026, 1e-7), 0.0);
  EXPECT_EQ(Si.ElStraggling_Yang(0, 1.0087, 1000), 0.0);
  StraggDataYang = nullptr;
}

}  // namespace
