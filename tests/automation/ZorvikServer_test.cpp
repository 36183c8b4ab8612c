// The main program as automation server: a real process started hidden on
// Qt's offscreen platform, claimed, and driven through App and Fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/automation/ZorvikServerFixture.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TAutoObject;
using pa::TVariant;

class ZorvikServer : public TZorvikServerTest {};

TEST_F(ZorvikServer, ClaimOpenCalculateSaveAndEndAtTheLastRelease) {
  std::string endpoint;
  {
    TAutoObject app = Create("Zorvik.App");
    ASSERT_FALSE(app.Empty());
    endpoint = Endpoint(app);
    // An automation start: nobody holds the process, boxes are recorded.
    EXPECT_EQ(Get(app, "OLEUser").AsString(), "");
    EXPECT_FALSE(Get(app, "ShowMessages").AsBool());
    EXPECT_FALSE(Call(app, "Standalone").AsBool());
    Put(app, "OLEUser", {TVariant("ZorvikServer test")});
    EXPECT_EQ(Get(app, "OLEUser").AsString(), "ZorvikServer test");

    // One pass over the classes gives objects of one process.
    std::vector<TAutoObject> others;
    for (const char* progId :
         {"Zorvik.Setup", "Zorvik.Calc", "Zorvik.Target", "Zorvik.Foil", "Zorvik.Window"}) {
      others.push_back(Create(progId));
      EXPECT_EQ(Endpoint(others.back()), endpoint) << progId;
    }
    TAutoObject fit = Create("Zorvik.Fit");
    EXPECT_EQ(Endpoint(fit), endpoint);

    // Open by extension; the file type argument of Open is not used.
    ASSERT_TRUE(Call(app, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).AsBool())
        << Get(app, "LastMessage").AsString();
    EXPECT_EQ(Get(app, "FileName").AsString(), ZORVIK_EXAMPLE);
    ASSERT_TRUE(Call(app, "Open", {TVariant(ZORVIK_EXAMPLE), TVariant(2)}).AsBool());
    EXPECT_EQ(Get(app, "FileName").AsString(), ZORVIK_EXAMPLE);

    Put(app, "SpectrumChanged", {TVariant(false)});
    ASSERT_TRUE(Call(app, "CalculateSpectrum").AsBool()) << Get(app, "LastMessage").AsString();
    EXPECT_TRUE(Get(app, "SpectrumChanged").AsBool());
    EXPECT_FALSE(Get(app, "CalculatingSpectrum").AsBool());
    const double chi2 = Call(fit, "Chi2").AsDouble();
    EXPECT_GT(chi2, 0.0) << "the example holds a measured spectrum";

    // The depth limit holds for one calculation.
    EXPECT_TRUE(Call(app, "CalculateSpectrumToDepth", {TVariant(500.0)}).AsBool());
    EXPECT_TRUE(Call(app, "CalculateSpectrumFast").AsBool());
    const double saved = Call(fit, "Chi2").AsDouble();

    // SaveAs with a file type writes as SaveAs without one.
    const std::string a = (FWork.Path() / "a.xzvk").string(),
                      b = (FWork.Path() / "b.xzvk").string();
    EXPECT_TRUE(Call(app, "SaveAs", {TVariant(a)}).AsBool()) << Get(app, "LastMessage").AsString();
    EXPECT_TRUE(Call(app, "SaveAs", {TVariant(b), TVariant(0)}).AsBool());
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(Get(app, "FileName").AsString(), b);
    EXPECT_TRUE(Call(app, "OpenAs", {TVariant(a), TVariant(-1)}).AsBool());
    EXPECT_EQ(Get(app, "FileName").AsString(), a);
    EXPECT_NEAR(Call(fit, "Chi2").AsDouble(), saved, 1e-6 * saved)
        << "the saved file holds both spectra";
  }
  // The last release ends the automation run.
  const int pid = PidOf(endpoint);
  EXPECT_TRUE(WaitForProcessEnd(pid, 60000)) << "server " << pid << " still runs";
  EXPECT_FALSE(fs::exists(endpoint));
}

TEST_F(ZorvikServer, FailuresGiveFalseAndTheRecordedMessage) {
  TAutoObject app = Create("Zorvik.App");
  ASSERT_FALSE(app.Empty());
  const std::string missing = (FWork.Path() / "missing.xzvk").string();
  EXPECT_FALSE(Call(app, "OpenAs", {TVariant(missing)}).AsBool());
  EXPECT_NE(Get(app, "LastMessage").AsString(), "");
  EXPECT_EQ(Get(app, "LastMessage").AsString(), "") << "reading empties the record";

  // Priority: classes outside the list change nothing.
  const unsigned before = static_cast<unsigned>(Get(app, "Priority").AsDouble());
  Put(app, "Priority", {TVariant::UI4(256)});
  EXPECT_EQ(Get(app, "LastMessage").AsString(),
            "Problem setting priority class Unknown priority class. 256 is none of 64 (idle), "
            "16384 (below normal), 32 (normal), 32768 (above normal) and 128 (high).");
  EXPECT_EQ(static_cast<unsigned>(Get(app, "Priority").AsDouble()), before);
  // Lowering the priority is always allowed.
  Put(app, "Priority", {TVariant::UI4(16384)});
  EXPECT_EQ(Get(app, "LastMessage").AsString(), "");
  EXPECT_EQ(static_cast<unsigned>(Get(app, "Priority").AsDouble()), 16384u);

  // Flags read back what was put.
  Put(app, "DeleteSpectrumOnCalculate", {TVariant(false)});
  EXPECT_FALSE(Get(app, "DeleteSpectrumOnCalculate").AsBool());
  Put(app, "IncidentIonEnergyIsZero", {TVariant(true)});
  EXPECT_TRUE(Get(app, "IncidentIonEnergyIsZero").AsBool());
  Put(app, "SimulationMode", {TVariant(1)});
  EXPECT_EQ(Get(app, "SimulationMode").AsInteger(), 1);
  // A number that names no simulation mode is refused and leaves the mode.
  for (int refused : {2, -1}) {
    EXPECT_FALSE(app.Put("SimulationMode", {TVariant(refused)}).Ok) << refused;
    EXPECT_EQ(Get(app, "SimulationMode").AsInteger(), 1);
  }
  Put(app, "SimulationMode", {TVariant(0)});
  Put(app, "ShowMessages", {TVariant(true)});
  EXPECT_TRUE(Get(app, "ShowMessages").AsBool());
  Put(app, "ShowMessages", {TVariant(false)});
  EXPECT_NE(Get(app, "Version").AsString(), "");
}

TEST_F(ZorvikServer, FitSettingsReachTheFitWindowAndTheRegions) {
  TAutoObject fit = Create("Zorvik.Fit");
  ASSERT_FALSE(fit.Empty());
  struct TCase {
    const char* Member;
    TVariant Value;
  };
  for (const TCase& c :
       {TCase{"EnergyCalibration", TVariant(true)}, TCase{"ParticlesSr", TVariant(true)},
        TCase{"LayerRoughness", TVariant(true)}, TCase{"LayerNr", TVariant(3)},
        TCase{"MaxIterations", TVariant(120)}, TCase{"Accuracy", TVariant(0.005)}}) {
    Put(fit, c.Member, {c.Value});
    EXPECT_EQ(Get(fit, c.Member).AsDouble(), c.Value.AsDouble()) << c.Member;
  }
  // Composition and thickness are one check box.
  Put(fit, "LayerComposition", {TVariant(true)});
  EXPECT_TRUE(Get(fit, "LayerThickness").AsBool());
  Put(fit, "LayerThickness", {TVariant(false)});
  EXPECT_FALSE(Get(fit, "LayerComposition").AsBool());

  Put(fit, "NumberOfRegions", {TVariant(2)});
  EXPECT_EQ(Get(fit, "NumberOfRegions").AsInteger(), 2);
  Put(fit, "RegionMinChannel", {TVariant(2), TVariant(100)});
  Put(fit, "RegionMaxChannel", {TVariant(2), TVariant(400)});
  EXPECT_EQ(Get(fit, "RegionMinChannel", {TVariant(2)}).AsInteger(), 100);
  EXPECT_EQ(Get(fit, "RegionMaxChannel", {TVariant(2)}).AsInteger(), 400);
  // Out of range: neutral values, puts ignored.
  EXPECT_EQ(Get(fit, "RegionMinChannel", {TVariant(0)}).AsInteger(), 0);
  EXPECT_EQ(Get(fit, "RegionMaxChannel", {TVariant(0)}).AsInteger(), 8192);
  Put(fit, "RegionMaxChannel", {TVariant(3), TVariant(50)});
  EXPECT_EQ(Get(fit, "RegionMaxChannel", {TVariant(3)}).AsInteger(), 8192);
  Put(fit, "NumberOfRegions", {TVariant(3)});
  EXPECT_NE(Get(fit, "RegionMaxChannel", {TVariant(3)}).AsInteger(), 50);

  // Chi-square evaluation: above 1 the last item, below 0 no item.
  Put(fit, "Chi2Evaluation", {TVariant(5)});
  EXPECT_EQ(Get(fit, "Chi2Evaluation").AsInteger(), 1);
  Put(fit, "Chi2Evaluation", {TVariant(-3)});
  EXPECT_EQ(Get(fit, "Chi2Evaluation").AsInteger(), -1);
  Put(fit, "Chi2Evaluation", {TVariant(0)});
  EXPECT_EQ(Get(fit, "Chi2Evaluation").AsInteger(), 0);
}

}  // namespace
}  // namespace zorvik::test
