// The estimate tables the program writes itself: the stopping maximum of
// the Andersen-Ziegler stopping found on the grid and refined, the tables
// read back by the estimates, and the tables of the installation.

#include "validation/EstimateTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Calc.h"
#include "tests/validation/ValidationTestSupport.h"
#include "validation/Estimates.h"
#include "validation/Startup.h"

namespace {

using zorvik::test::kInstalledDir;
using zorvik::test::MHe;

class EstimateTables : public zorvik::test::InstalledPhysics {
 protected:
  // Andersen-Ziegler electronic stopping at e keV/amu through the estimate.
  static double AZ(int Z1, double M1, int Z2, double e) {
    // Nuclear stopping is switched off so that the curve probed has only the electronic part. The
    // factor M1 turns keV/amu into the keV that StoppingInElement takes.
    TCalc calc;
    calc.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
    calc.NuclearStoppingModel = TNuclearStoppingModel::None;
    return StoppingInElement(Z1, M1, e * M1, Z2, calc);
  }
};

TEST_F(EstimateTables, StoppingMaximumIsTheLargestStopping) {
  for (int z1 : {1, 2})
    for (int z2 : {1, 6, 14, 29, 79, 92}) {
      const double m1 = z1 == 1 ? 1.00782503207 : MHe;
      const double e = AndersenZieglerStoppingMaximum(z1, z2);
      // A return of 0 would make the comparisons below meaningless, so the range is asserted
      // first.
      ASSERT_GT(e, 10) << z1 << " " << z2;
      ASSERT_LT(e, 2000) << z1 << " " << z2;
      const double s = AZ(z1, m1, z2, e);
      // Factors close to 1 test that the maximum is local and refined; 0.5 and 2 look for a larger
      // value further away.
      for (double f : {0.99, 0.999, 1.001, 1.01, 0.5, 2.0})
        EXPECT_GE(s, AZ(z1, m1, z2, e * f)) << z1 << " " << z2 << " " << f;
    }
  EXPECT_EQ(AndersenZieglerStoppingMaximum(3, 14), 0);
}

TEST_F(EstimateTables, WrittenTablesReadBack) {
  ASSERT_TRUE(WriteStoppingMaximumTable(Stop.Dir() + "StopMax_H.dat", 1));
  ASSERT_TRUE(WriteStoppingMaximumTable(Stop.Dir() + "StopMax_He.dat", 2));
  // Set before TCBData is constructed below, so that it reads the file just written.
  Path->AtomDataPath = Stop.Dir();
  ASSERT_TRUE(WriteCoulombBarrierTable(Stop.Dir() + "CoulombBarriers.dat"));
  // A table that cannot be read raises a box and falls back to defaults, so the count must stay
  // the same until the end.
  const int boxes = NumberOfBoxes();

  TStoppingMaxima maxima;
  for (int z2 : {1, 14, 92}) {
    // StoppingMaximum returns keV for the given mass; dividing by it gives back keV/amu.
    EXPECT_NEAR(maxima.StoppingMaximum(2, MHe, z2) / MHe, AndersenZieglerStoppingMaximum(2, z2),
                0.0005);
    EXPECT_NEAR(maxima.StoppingMaximum(1, 1.0078, z2) / 1.0078,
                AndersenZieglerStoppingMaximum(1, z2), 0.0005);
  }
  TCBData barriers;
  EXPECT_EQ(static_cast<int>(barriers.CBTable.size()), 13 * ListOfElements->HighestElement());
  for (TZMZ key : {TZMZ{2, 4, 14}, TZMZ{8, 16, 79}, TZMZ{1, 1, 1}, TZMZ{7, 14, 100}}) {
    // Asserted because at() throws on a missing key.
    ASSERT_EQ(barriers.CBTable.count(key), 1u);
    EXPECT_NEAR(barriers.CBTable.at(key), TCBData::CBFit(key), 1e-3);
  }
  EXPECT_EQ(NumberOfBoxes(), boxes);
}

TEST_F(EstimateTables, InstalledTablesAreComplete) {
  Path->AtomDataPath = kInstalledDir + "Atom/";
  Path->StopDataPath = kInstalledDir + "Stop/";
  // The barrier table is read once, here, so the paths must already be set.
  ValidationStartup();
  TStoppingMaxima maxima;
  EXPECT_EQ(NumberOfBoxes(), 0) << (NumberOfBoxes() ? LastBox().Text : "");
  for (int z2 = 1; z2 <= 92; ++z2) {
    EXPECT_GT(maxima.StoppingMaximum(1, 1.0078, z2), 0) << z2;
    EXPECT_GT(maxima.StoppingMaximum(2, MHe, z2), 0) << z2;
  }
  // The fit gives 0.249 * 14 - 0.08 = 3.406 MeV; the mass factor 32.0026 / 28 raises it to about
  // 3893 keV in the laboratory frame.
  EXPECT_NEAR(CoulombBarrier(2, MHe, 14, 28), (0.249 * 14 - 0.08) * 1000 * (MHe + 28) / 28, 1e-3);
  ValidationShutdown();
}

}  // namespace
