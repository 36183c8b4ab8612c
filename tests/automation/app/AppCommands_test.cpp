// The automation's calculate and fit reach the engine through the program's
// commands alone: with a recording view in place of the main window's, the
// engine's spectra and the fitted model change while the main window's
// chart stays as it was.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "gui/main/Commands.h"
#include "gui/main/MainFormLogic.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumSeries.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"
#include "tests/automation/app/AppFixture.h"

namespace zorvik::test {
namespace {

using pa::TVariant;

// Records what the commands ask of the user interface and answers from
// values of its own.
class TRecordingView : public gui::TCommandView {
 public:
  // The commands' run state, separate from the main window's own; a test can preset a flag here to
  // pose as a run in progress.
  gui::TMainFormState State;
  // Every recorded call in order, so tests can check the first, the last and the number of each.
  std::vector<std::string> Calls;
  TSpectrum Measured;
  // The engine's spectrum as the last run handed it over to be shown.
  TSpectrum Simulated;
  gui::TFitSettings Settings;

  gui::TMainFormState& RunState() override { return State; }
  void ChooseReactions() override { Calls.push_back("ChooseReactions"); }
  // The text depends on the state at the moment of the call, so entering and leaving a run can be
  // counted apart.
  void RunStateChanged() override {
    Calls.push_back(State.Busy() ? "RunStateChanged busy" : "RunStateChanged idle");
  }
  void ShowWaitCursor(bool On) override { Calls.push_back(On ? "Cursor on" : "Cursor off"); }
  std::vector<int> ShownElementZ() override {
    Calls.push_back("ShownElementZ");
    return {};
  }
  void ShownToSimulated() override { Calls.push_back("ShownToSimulated"); }
  // The one place where Simulated is filled: a run that never gets here leaves the spectrum of the
  // run before.
  void ShowSimulated() override {
    Calls.push_back("ShowSimulated");
    Simulated.SetEqual(::Spectrum);
  }
  void ShowDSBackground(const TSpectrum&, bool) override { Calls.push_back("ShowDSBackground"); }
  void GammaLinesChanged() override { Calls.push_back("GammaLinesChanged"); }
  bool MeasuredSpectrum(TSpectrum& S) override {
    Calls.push_back("MeasuredSpectrum");
    S.SetEqual(&Measured);
    return true;
  }
  // False for both chart queries: this view has no chart values to offer, so the tests work out
  // chi-square themselves.
  bool ShownChi2(double&, double&) override { return false; }
  bool ShownCounts(std::vector<double>&, std::vector<double>&) override { return false; }
  // ErrorsOff shows up only in the recorded text; Settings goes back as the test set it.
  std::optional<gui::TFitSettings> FitSettings(bool ErrorsOff) override {
    Calls.push_back(ErrorsOff ? "FitSettings errors off" : "FitSettings");
    return Settings;
  }
  void RunFinished() override { Calls.push_back("RunFinished"); }
  void RunEnded() override { Calls.push_back("RunEnded"); }
  void FocusForClient() override { Calls.push_back("FocusForClient"); }

  // Compares whole strings: "FitSettings" does not count "FitSettings errors off".
  int Count(const std::string& Call) const {
    return static_cast<int>(std::count(Calls.begin(), Calls.end(), Call));
  }
};

// HighChannel is itself a channel, hence <=: a highest channel of 3 gives 4 values.
std::vector<double> Channels(const TSpectrum& S) {
  std::vector<double> v;
  for (int i = 0; i <= S.HighChannel(); ++i) v.push_back(S.Get_Data(i));
  return v;
}

class AppCommandsInProcess : public TAppInProcess {
 protected:
  void SetUp() override {
    TAppInProcess::SetUp();
    // A fatal failure inside OpenExample leaves only that function; the macro makes SetUp stop
    // too.
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    gui::SeriesToSpectrum(Form().RBSChart()->ExpSeries, &View.Measured);
    ASSERT_GT(View.Measured.Max(), 0) << "the example holds a measured spectrum";
    // Swapped last, so that opening the example adds nothing to View.Calls.
    Saved = gui::ProgramCommands;
    gui::ProgramCommands = &Recorded;
  }
  // The global pointer goes back before the fixture, which owns Recorded, is destroyed; otherwise
  // it would dangle.
  void TearDown() override {
    gui::ProgramCommands = Saved;
    TAppInProcess::TearDown();
  }
  // Chi-square between the measured spectrum and the engine's last one.
  double EngineChi2() const {
    // Needs a finished run, since Simulated holds what ShowSimulated last took over.
    const std::vector<double> e = Channels(View.Measured), s = Channels(View.Simulated);
    double chi2 = 0, red = 0;
    gui::Chi2(e, s, *::Regions, chi2, red);
    return chi2;
  }

  TRecordingView View;
  // Declared after View because it is built from it, and members are constructed in order of
  // declaration.
  gui::TCommands Recorded{View};
  gui::TCommands* Saved = nullptr;
};

TEST_F(AppCommandsInProcess, CalculateRunsTheEngineThroughTheCommands) {
  ASSERT_TRUE(Call(App, "CalculateSpectrumFast").AsBool()) << LastMessage();
  EXPECT_GT(View.Simulated.Max(), 0) << "the engine ran";
  EXPECT_EQ(View.Calls.front(), "FocusForClient");
  for (const char* c :
       {"RunStateChanged busy", "Cursor on", "Cursor off", "ShowSimulated", "RunFinished"})
    EXPECT_EQ(View.Count(c), 1) << c;
  EXPECT_EQ(View.Calls.back(), "RunEnded");
  EXPECT_FALSE(View.State.Busy());
  EXPECT_TRUE(View.State.SpectrumChanged);
  // The main window was on no part of the road.
  EXPECT_FALSE(Form().RBSChart()->SimSeriesExists());
  // The flag was set in the view's state alone.
  EXPECT_FALSE(Form().SpectrumChanged);
}

TEST_F(AppCommandsInProcess, FitRunsTheFitThroughTheCommandsWithoutFitErrors) {
  ASSERT_TRUE(Call(App, "CalculateSpectrumFast").AsBool()) << LastMessage();
  // Only particles * sr from a start 20% off.
  View.Settings.ParticlesSr = true;
  View.Settings.MaxIterations = 200;
  View.Settings.MaxError = 1e-4;
  const double ndo = ::Setup->NdO;
  ::Setup->NdO = 0.8 * ndo;
  // Brings Simulated up to the lowered NdO, so that start is the chi-square the fit has to beat.
  ASSERT_TRUE(Call(App, "CalculateSpectrumFast").AsBool()) << LastMessage();
  const double start = EngineChi2();
  // Without this the two calculations above would count as well, and ShowSimulated would stand at
  // 3 instead of 1.
  View.Calls.clear();
  EXPECT_TRUE(Call(App, "FitSpectrum").AsBool()) << LastMessage();
  EXPECT_EQ(View.Count("FitSettings errors off"), 1);
  EXPECT_EQ(View.Count("MeasuredSpectrum"), 1);
  EXPECT_EQ(View.Count("ShowSimulated"), 1) << "the final simulation";
  EXPECT_EQ(View.Calls.back(), "RunEnded");
  EXPECT_FALSE(View.State.FittingSpectrum);
  EXPECT_NE(::Setup->NdO, 0.8 * ndo);
  // A changed NdO alone could also be a worse one; the lower chi-square shows the fit improved it.
  EXPECT_LT(EngineChi2(), start);
  EXPECT_FALSE(Form().RBSChart()->SimSeriesExists());
}

TEST_F(AppCommandsInProcess, AFitWhileOneRunsIsRefusedAndChangesNothing) {
  View.State.FittingSpectrum = true;
  // Gives the fit a free parameter, so the refusal cannot come from having nothing to fit.
  View.Settings.ParticlesSr = true;
  const double ndo = ::Setup->NdO;
  EXPECT_FALSE(Call(App, "FitSpectrum").AsBool());
  // The refusal comes before the measured spectrum is even asked for.
  EXPECT_EQ(View.Count("MeasuredSpectrum"), 0);
  EXPECT_EQ(::Setup->NdO, ndo);
}

}  // namespace
}  // namespace zorvik::test
