// The run series end to end with the real main program: an angle series on
// the gold-on-silicon example at a depth inside the gold layer, compared
// with single runs at the same angles, the setup put back afterwards, the
// input check's messages once per series, and a small grid over angle and
// energy.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/drevolta/model/RunDialogModel.h"
#include "apps/drevolta/model/RunSeries.h"
#include "apps/drevolta/model/ZorvikConnection.h"
#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "tests/automation/ZorvikServerFixture.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;
namespace fs = std::filesystem;

class RunSeriesReal : public TZorvikServerTest {
 protected:
  void SetUp() override {
    TZorvikServerTest::SetUp();
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
    fs::copy_file(ZORVIK_EXAMPLE, File);
    ASSERT_TRUE(Z.Connect());
    for (pa::TAutoObject* o : {&Z.ZORVIK, &Z.Setup, &Z.Calc, &Z.Target, &Z.Foil, &Z.Window})
      if (!o->Empty()) o->SetCallTimeout(300000);
    FPids.insert(PidOf(Endpoint(Z.ZORVIK)));
    ASSERT_TRUE(Z.OpenDataFile(File));
  }
  void TearDown() override {
    Z.Disconnect();
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    TZorvikServerTest::TearDown();
  }
  // The final depth resolution of gold.
  static int GoldColumn(const TSimData& d) {
    for (int i = 0; i < d.NumberOfColums(); ++i)
      if (d.ColumnIsFinalResolution(i) && d.Get_Reaction(i).find("Au") != std::string::npos)
        return i;
    return -1;
  }
  int Count(const std::string& Title) const {
    int n = 0;
    for (const auto& b : Boxes.Boxes()) n += b.Title == Title;
    return n;
  }

  mp::RecordingMessagePresenter Boxes;
  std::string File = FWork.Dir() + "AuOnSi.xzvk";
  TZorvikConnection Z;
};

TEST_F(RunSeriesReal, AngleSeriesInsideTheGoldLayer) {
  Put(Z.Calc, "DualScattering", {pa::TVariant(true)});
  const double e0 = Get(Z.Setup, "Energy").AsDouble();
  const double a0 = Get(Z.Setup, "Alpha").AsDouble();
  const double b0 = Get(Z.Setup, "Beta").AsDouble();
  TRunDialogModel dialog(TRunKind::Angle);
  dialog.Setup = &Z;
  dialog.Remember();
  TIntervalStep grid;
  grid.SetValues(0, 60, 3);
  TSimData curves;
  const TSeriesResult r = CalculateAngleSeries(Z, grid, Geometry_Cornell, 200, curves);
  dialog.RestoreInitial();
  EXPECT_EQ(r.Failed, 0) << (Boxes.Boxes().empty() ? "" : Boxes.Boxes().back().Text);
  EXPECT_EQ(Get(Z.Setup, "Energy").AsDouble(), e0);
  EXPECT_EQ(Get(Z.Setup, "Alpha").AsDouble(), a0);
  EXPECT_EQ(Get(Z.Setup, "Beta").AsDouble(), b0);
  // The input check spoke once, at the first run.
  EXPECT_EQ(Count("Dual scattering switched off"), 1);

  const int k = GoldColumn(curves);
  ASSERT_GE(k, 0);
  const TDataColumn& gold = *curves.Column[k];
  ASSERT_EQ(gold.NumPoints, 3);
  // Silicon lies below 590: nothing of it at 200.
  for (int i = 0; i < curves.NumberOfColums(); ++i)
    EXPECT_NE(curves.Get_Reaction(i).find("Au"), std::string::npos) << curves.GetTitle(i);
  for (int p = 0; p < 3; ++p) {
    Put(Z.Setup, "Alpha", {pa::TVariant(30.0 * p)});
    Call(Z.Setup, "SetBeta", {pa::TVariant(std::int32_t{1})});
    TSimData single;
    ASSERT_TRUE(Z.CalculateDepthResolution(single, 200));
    const int s = GoldColumn(single);
    ASSERT_GE(s, 0);
    EXPECT_DOUBLE_EQ(gold.x[p], 30.0 * p);
    EXPECT_DOUBLE_EQ(gold.y[p], single.Column[s]->Interpolate(200)) << p;
    EXPECT_GT(gold.y[p], 0);
  }
  // A steeper incidence resolves the depth better.
  EXPECT_GT(gold.y[0], gold.y[2]);
}

TEST_F(RunSeriesReal, AngleAndEnergyGiveAGoldMatrixOfFourCells) {
  TIntervalStep energies, angles;
  energies.SetValues(1500, 2000, 2);
  angles.SetValues(0, 45, 2);
  TSimMatrixData m;
  const TSeriesResult r = CalculateAngleEnergySeries(Z, energies, angles, Geometry_Cornell, 200, m);
  EXPECT_EQ(r.Points, 4);
  EXPECT_EQ(r.Failed, 0);
  int gold = -1;
  for (int i = 0; i < m.Count(); ++i)
    if (m.MatrixIsFinalResolution(i) && m.Get_Reaction(i).find("Au") != std::string::npos) gold = i;
  ASSERT_GE(gold, 0);
  const TDataMatrix& g = m.Matrix[gold];
  ASSERT_EQ(g.x.size(), 2u);
  ASSERT_EQ(g.y.size(), 2u);
  std::set<double> cells;
  for (const TVector& row : g.z)
    for (double z : row) cells.insert(z);
  EXPECT_EQ(cells.size(), 4u) << "four distinct resolutions, none left unset";
  EXPECT_GT(*cells.begin(), 0);
}

}  // namespace
}  // namespace zorvik::test
