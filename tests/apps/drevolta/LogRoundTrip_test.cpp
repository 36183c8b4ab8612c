// The reader against the simulation's own log: the example's gold on
// silicon read by the program's reader, simulated with the log on, and its
// log read into columns over depth; then the gold layer split in two.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "apps/drevolta/model/ReadLogFile.h"
#include "core/Calc.h"
#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;

class LogRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    MessageDlgX->GetLastMessage();
    P.Spectra = &Spectra;
    P.Graphic = &Graphic;
    PointAtGlobalModel(P);
  }
  void TearDown() override {
    Spectra.DeleteSpectra();
    ZorvikShutdown();
  }
  // Opens FileName and simulates it with the log on; the log as read.
  void Simulate(const std::string& FileName, TSimData& Data) {
    ASSERT_TRUE(ReadIDFFromFile(FileName, P)) << MessageDlgX->GetLastMessage();
    Path->LogFilePath = Folder.Dir();
    ::Calc->LogFile = true;
    ::Simulate->RunSpectrum();
    const TTarget& run = *::Simulate->RunTarget();
    // The [S] factor at the surface: K S(E0) / cos(alpha) + S(K E0) / |cos(beta)|.
    const TLayer& gold = *run.Layer[1];
    const double K = gold.Element[1]->K_Projectile(Projectile->M, ::Setup->Theta());
    const auto S = [&](double E) {
      return gold.Stopping(Projectile->Z, Projectile->M, E, *::Calc);
    };
    SurfaceFactor = K * S(::Setup->E0) / std::cos(::Setup->Alpha()) +
                    S(K * ::Setup->E0) / std::fabs(std::cos(::Setup->Beta()));
    ::Simulate->DoneSpectrum();
    ReadLogFile(Folder.Dir() + LogFileName, Data);
  }
  std::string Copy() const {
    const std::string copy = Folder.Dir() + "AuOnSi.xzvk";
    fs::copy_file(ZORVIK_EXAMPLE, copy, fs::copy_options::overwrite_existing);
    return copy;
  }
  // The final resolutions: gold's and the silicon isotopes'.
  static void FinalColumns(const TSimData& d, std::vector<const TDataColumn*>& au,
                           std::vector<const TDataColumn*>& si) {
    for (int i = 0; i < d.NumberOfColums(); ++i) {
      if (!d.ColumnIsFinalResolution(i) || d.Get_DataType(i) != FinalResolutionTitle) continue;
      (d.Get_Reaction(i).find("Au") != std::string::npos ? au : si).push_back(d.Column[i].get());
    }
  }

  TTestFolder Folder{"roundtrip"};
  TListOfSpectra Spectra;
  TSpectrumGraphic Graphic;
  TIDFParameters P;
  double SurfaceFactor = 0;
};

TEST_F(LogRoundTrip, GoldOnSiliconOneColumnPerReaction) {
  TSimData d;
  ASSERT_NO_FATAL_FAILURE(Simulate(Copy(), d));
  EXPECT_EQ(::Setup->E0, 2000);
  std::vector<const TDataColumn*> au, si;
  FinalColumns(d, au, si);
  ASSERT_EQ(au.size(), 1u);
  ASSERT_GE(si.size(), 1u);
  EXPECT_EQ(static_cast<int>(au.size() + si.size()), d.NumberOfFinalResolutionColums());
  EXPECT_EQ(au[0]->MinX(), 0);
  EXPECT_NEAR(au[0]->MaxX(), 590, 1e-6);
  EXPECT_FALSE(au[0]->HasBreak()) << "gold is in one layer only";
  for (const TDataColumn* c : si) {
    EXPECT_NEAR(c->MinX(), 590, 1e-6) << c->Title;
    EXPECT_GT(c->MaxX(), 590) << c->Title;
    EXPECT_FALSE(c->HasBreak()) << c->Title;
  }
  // The resolution grows with depth in gold.
  EXPECT_GT(au[0]->y[au[0]->NumPoints - 1], au[0]->y[0]);
  EXPECT_GT(au[0]->y[0], 0);

  const std::string reaction = TitleReaction(au[0]->Title);
  const int s = d.Index(reaction + " : Effective stopping power at surface [keV/1E15 at./cm2]");
  ASSERT_GE(s, 0);
  ASSERT_EQ(d.Column[s]->x[0], 0);
  EXPECT_NEAR(d.Column[s]->y[0], SurfaceFactor, 0.02 * SurfaceFactor);
  // 2 MeV helium in gold loses about 0.11 keV per 1E15 at/cm2 on either way.
  EXPECT_GT(SurfaceFactor, 0.15);
  EXPECT_LT(SurfaceFactor, 0.3);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "") << "no incompatibility";
}

TEST_F(LogRoundTrip, SplitGoldLayerGivesOneBreakAtTheInterface) {
  const std::string copy = Copy();
  ASSERT_TRUE(ReadIDFFromFile(copy, P));
  ASSERT_EQ(::Target->NumLayers, 2);
  ::Target->Layer[1]->D = 300;
  TLayer second(::Target->Layer[1].get());
  second.D = 290;
  ASSERT_TRUE(::Target->InsertLayer(2, &second));
  ::Target->SetLayerBoundary();
  const std::string split = Folder.Dir() + "AuAuOnSi.xzvk";
  ASSERT_TRUE(WriteIDFToFile(Path->IDFTemplateFileName(), split, P, false));

  TSimData d;
  ASSERT_NO_FATAL_FAILURE(Simulate(split, d));
  ASSERT_EQ(::Target->NumLayers, 3);
  std::vector<const TDataColumn*> au, si;
  FinalColumns(d, au, si);
  ASSERT_EQ(au.size(), 1u);
  const TDataColumn& c = *au[0];
  int breaks = 0;
  for (int k = 0; k < c.NumPoints; ++k)
    if (c.Break[k]) {
      ++breaks;
      EXPECT_NEAR(c.x[k], 300, 1e-6);
      ASSERT_LT(k + 1, c.NumPoints);
      EXPECT_NEAR(c.x[k + 1], 300, 1e-6) << "the second layer starts where the first ends";
    }
  EXPECT_EQ(breaks, 1);
  EXPECT_NEAR(c.MaxX(), 590, 1e-6);
  for (const TDataColumn* s : si) EXPECT_FALSE(s->HasBreak());
  // Every reaction quantity of gold carries the break.
  const int energy = d.Index(TitleReaction(c.Title) + " : Detected energy [keV]");
  ASSERT_GE(energy, 0);
  EXPECT_TRUE(d.Column[energy]->HasBreak());
}

}  // namespace
}  // namespace zorvik::test
