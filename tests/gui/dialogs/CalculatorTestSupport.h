#pragma once
// The surroundings of the calculator tests: an element table of the
// fixtures, a cross-section data folder of the test's own with an index
// written by the program's list writer, the model globals that a showing
// copies (incident ion, setup, calculation settings), the message object
// with a recording presenter, and the hand calculations the tests compare
// with.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecListIO.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

inline constexpr double Deg = 0.017453292519943295;

// Masses of the fixture's element table (u).
inline constexpr double MH1 = 1.0078250, MH2 = 2.0141018, MHe4 = 4.0026032;
inline constexpr double MC12 = 12.0, MC13 = 13.0033548, MO16 = 15.9949146, MSi28 = 27.9769265;

// Energy of a particle of mass M1 and energy E0 scattered elastically by a
// resting nucleus of mass M2 into Theta, from momentum and energy
// conservation: p1'^2 (1/M1 + 1/M2)/2 - p1' p0 cos(Theta)/M2
// + p0^2 (1/M2 - 1/M1)/2 = 0, roots Plus (larger momentum) or not; 0 when
// the quadratic has no positive root.
inline double ElasticEnergy(double M1, double M2, double E0, double Theta, bool Plus) {
  const double p0 = std::sqrt(2.0 * M1 * E0);
  const double a = (1.0 / M1 + 1.0 / M2) / 2.0;
  const double b = -p0 * std::cos(Theta) / M2;
  const double c = p0 * p0 * (1.0 / M2 - 1.0 / M1) / 2.0;
  const double d = b * b - 4.0 * a * c;
  if (d < 0.0) return 0.0;
  const double p = (-b + (Plus ? 1.0 : -1.0) * std::sqrt(d)) / (2.0 * a);
  return p > 0.0 ? p * p / (2.0 * M1) : 0.0;
}

// Energy of the product of mass Mout emitted at Theta when a particle of
// mass Ma and energy E strikes a resting nucleus, the other product of mass
// Mother taking the rest: p^2/(2 Mout) + |pa - p|^2/(2 Mother) = E + Q,
// the larger root.
inline double TwoBodyEnergy(double Ma, double E, double Mout, double Mother, double Q,
                            double Theta) {
  const double pa = std::sqrt(2.0 * Ma * E);
  const double a = (1.0 / Mout + 1.0 / Mother) / 2.0;
  const double b = -pa * std::cos(Theta) / Mother;
  const double c = pa * pa / (2.0 * Mother) - E - Q;
  const double p = (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
  return p * p / (2.0 * Mout);
}

// An index item of a nuclear reaction ZAA(ZA,ZB)ZBB.
inline TCrSecData* NewReaction(TCrSecData& D, const char* File, const char* Reaction, int ZAA,
                               double MAA, int ZA, double MA, int ZB, double MB, int ZBB,
                               double MBB, double Q, TCrSecKind Typ = TCrSecKind::NRA) {
  D.FileName = File;
  D.Reaction = Reaction;
  D.Source = "Source: Institute of Imaginary Nuclei";
  D.Typ = Typ;
  D.DataTyp = 2;
  D.ZAA = ZAA;
  D.MAA = MAA;
  D.ZA = ZA;
  D.MA = MA;
  D.ZB = ZB;
  D.MB = MB;
  D.ZBB = ZBB;
  D.MBB = MBB;
  D.Q = Q;
  D.EMin = 500.0;
  D.EMax = 3000.0;
  return &D;
}

class CalculatorEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    OldPath = ::Path;
    ::Path = &ThePath;
    ThePath.CrSecDataPath = Data.Dir();
    OldElements = ListOfElements;
    ListOfElements = &Table;
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/r33/ATOMDATA.DAT"));
    OldProjectile = ::Projectile;
    OldSetup = ::Setup;
    OldCalc = ::Calc;
    ::Projectile = &TheProjectile;
    ::Setup = &TheSetup;
    ::Calc = &TheCalc;
    TheProjectile.GetAtomData(2, true);
    TheProjectile.M = MHe4;
    TheSetup.E0 = 2000.0;
    TheSetup.SetTheta(165.0 * Deg);
    TheCalc.Isotopes = true;
    TheCalc.ScreeningModel = TScreeningModel::None;
    CreatingListOfCrossSections = false;
  }
  void TearDown() override {
    CreatingListOfCrossSections = false;
    ::Projectile = OldProjectile;
    ::Setup = OldSetup;
    ::Calc = OldCalc;
    ListOfElements = OldElements;
    ::Path = OldPath;
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }

  std::string IndexFileName() const { return Data.Dir() + "CRSEC.LST"; }
  // The index of the data folder, written by the program's list writer.
  void WriteIndex(const std::vector<const TCrSecData*>& Items) const {
    std::ofstream out(IndexFileName(), std::ios::binary);
    for (const TCrSecData* item : Items) WriteItemInCrSecList(out, *item);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }

  TIsolatedSettings Settings;
  TTestFolder Data{"crsec"};
  zorvik::platform::RecordingMessagePresenter Boxes;
  TPath ThePath;
  TListOfElements Table;
  TElement TheProjectile;
  TSetup TheSetup;
  TCalc TheCalc;

 private:
  TPath* OldPath = nullptr;
  TListOfElements* OldElements = nullptr;
  TElement* OldProjectile = nullptr;
  TSetup* OldSetup = nullptr;
  TCalc* OldCalc = nullptr;
};

}  // namespace zorvik::test
